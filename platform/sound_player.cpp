// The sound thread: takes the newest request, writes its frames a slice at a time and looks for a
// newer request between slices, so a new sound or a stop cuts the current one short.
#include "platform/sound_player.h"

#include <algorithm>

#include "platform/platform.h"

namespace mivo::platform {

ThreadedSoundService::ThreadedSoundService(std::unique_ptr<PcmSink> sink, FileReader read)
    : sink_(std::move(sink)), read_(std::move(read)), thread_([this] { Run(); }) {}

ThreadedSoundService::~ThreadedSoundService() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        ++requested_;
    }
    wake_.notify_one();
    thread_.join();
}

void ThreadedSoundService::ReportDeviceMiss() {
    if (!miss_reported_ && device_missed_.load()) {
        miss_reported_ = true;
        Report("sound.no-device");
    }
}

bool ThreadedSoundService::Play(const std::filesystem::path& wav) {
    ReportDeviceMiss();
    std::optional<std::string> file = read_ ? read_(wav) : std::nullopt;
    std::optional<Wave> wave = file ? ParseWave(*file) : std::nullopt;
    const bool playable = wave.has_value();
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(wave);
        ++requested_;  // an unplayable file still stops the sound playing now
    }
    wake_.notify_one();
    return playable;
}

void ThreadedSoundService::Stop() {
    {
        std::lock_guard lock(mutex_);
        next_.reset();
        ++requested_;
    }
    wake_.notify_one();
}

bool ThreadedSoundService::WaitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return finished_ == requested_; });
}

int ThreadedSoundService::Interrupted() {
    std::lock_guard lock(mutex_);
    return interrupted_;
}

void ThreadedSoundService::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return quit_ || finished_ != requested_; });
        if (quit_) break;
        const uint64_t request = requested_;
        std::optional<Wave> wave = std::move(next_);
        next_.reset();
        if (!wave) {  // a stop, or a file that could not be played: nothing plays now
            finished_ = request;
            idle_.notify_all();
            continue;
        }
        lock.unlock();
        bool cut = false;
        if (!sink_->Open(wave->format)) {
            device_missed_ = true;
        } else {
            const size_t frame = wave->format.frame_bytes();
            const size_t total = wave->samples.size() / frame;
            // About 20 ms a slice: a newer request waits no longer than that for the device.
            const size_t slice = std::max<size_t>(1, wave->format.rate / 50);
            size_t done = 0;
            auto newer = [&] {
                std::lock_guard check(mutex_);
                return quit_ || requested_ != request;
            };
            while (done < total && !(cut = newer())) {
                const long took = sink_->Write(wave->samples.data() + done * frame, std::min(slice, total - done));
                if (took < 0) break;  // the device failed: the rest of this sound is lost
                done += static_cast<size_t>(took);
            }
            // Let the end be heard, unless a newer request comes meanwhile.
            if (!cut) {
                std::unique_lock wait(mutex_);
                cut = wake_.wait_for(wait, std::chrono::milliseconds(std::max(0, sink_->PendingMs())),
                                     [&] { return quit_ || requested_ != request; });
            }
            if (cut) sink_->Drop();
            sink_->Close();
        }
        lock.lock();
        if (cut) ++interrupted_;
        finished_ = request;
        idle_.notify_all();
    }
}

}  // namespace mivo::platform

// A sound service that plays WAV files on a thread of its own through a PCM sink, so the caller
// never waits on the sound device; the sink (a system's audio output) is all a backend adds.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/sound.h"
#include "platform/wave.h"

namespace mivo::platform {

// One audio output, used only from the player's thread. Each call may block on the device.
class PcmSink {
public:
    virtual ~PcmSink() = default;
    // Opens the device for this format; false when there is none or it refuses the format.
    virtual bool Open(const WaveFormat& format) = 0;
    // Hands over up to `frames` frames; the number taken, or a negative number on failure.
    virtual long Write(const char* data, size_t frames) = 0;
    // Milliseconds of sound handed over and not yet heard.
    virtual int PendingMs() = 0;
    // Ends the sound at once, discarding what has not been heard yet.
    virtual void Drop() = 0;
    virtual void Close() = 0;
};

class ThreadedSoundService final : public SoundService {
public:
    // Reads the file Play names, at most a bounded size; the whole file or nullopt.
    using FileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;
    ThreadedSoundService(std::unique_ptr<PcmSink> sink, FileReader read);
    // Stops the sound and joins the thread.
    ~ThreadedSoundService() override;
    ThreadedSoundService(const ThreadedSoundService&) = delete;
    ThreadedSoundService& operator=(const ThreadedSoundService&) = delete;

    // Reads and checks the file here, then hands its samples to the thread and returns; the
    // sound playing now stops. False only when the file cannot be read or is no PCM WAV file. A
    // missing sound device is not a failure of the call: the sound is simply not heard, and the
    // first such miss is reported (as "sound.no-device") by the next call, from the caller's thread.
    bool Play(const std::filesystem::path& wav) override;
    void Stop() override;

    // For tests: waits until the thread has nothing left to play; false when `limit` passes first.
    bool WaitIdle(std::chrono::milliseconds limit);
    // For tests: sounds the thread ended early because a newer call came.
    int Interrupted();

private:
    void Run();
    void ReportDeviceMiss();

    std::unique_ptr<PcmSink> sink_;
    FileReader read_;
    std::mutex mutex_;
    std::condition_variable wake_;    // the thread: a new request, a stop or the end
    std::condition_variable idle_;    // tests: the thread has finished its request
    uint64_t requested_ = 0;          // bumped by every Play and Stop
    uint64_t finished_ = 0;           // the request the thread finished last
    std::optional<Wave> next_;        // the sound of the newest request, if it is a Play
    bool quit_ = false;
    int interrupted_ = 0;
    std::atomic<bool> device_missed_{false};
    bool miss_reported_ = false;      // the caller's thread only
    std::thread thread_;              // last: started once everything above exists
};

}  // namespace mivo::platform

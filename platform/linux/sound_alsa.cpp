// The ALSA sink: one snd_pcm call per operation, on the sound service's thread.
#include "platform/linux/sound_alsa.h"

#include <alsa/asoundlib.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "base/file_io.h"
#include "platform/linux/dynamic_library.h"

namespace mivo::platform::linux_backend {

namespace {

// libasound, opened when the first sound plays: runs without sound never load it.
#define MIVO_ALSA_FUNCTIONS(X)                                                                          \
    X(snd_lib_error_set_handler) X(snd_pcm_close) X(snd_pcm_delay) X(snd_pcm_drain) X(snd_pcm_drop) \
    X(snd_pcm_open) X(snd_pcm_recover) X(snd_pcm_set_params) X(snd_pcm_writei)
MIVO_DYNAMIC_TABLE(Alsa, "libasound.so.2", MIVO_ALSA_FUNCTIONS)

// A click sound is short: a file above this is not one.
constexpr size_t kMaxWaveBytes = 16u << 20;

snd_pcm_format_t FormatOf(uint16_t bits) {
    switch (bits) {
        case 8: return SND_PCM_FORMAT_U8;
        case 16: return SND_PCM_FORMAT_S16_LE;
        case 24: return SND_PCM_FORMAT_S24_3LE;
        default: return SND_PCM_FORMAT_S32_LE;
    }
}

// ALSA prints its errors on standard error; a missing device is no news to the user.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

class AlsaSink final : public PcmSink {
public:
    explicit AlsaSink(std::string device) : device_(std::move(device)) {}
    ~AlsaSink() override { Close(); }
    AlsaSink(const AlsaSink&) = delete;
    AlsaSink& operator=(const AlsaSink&) = delete;

    bool Open(const WaveFormat& format) override {
        Close();
        if (!alsa_) {
            alsa_ = Alsa::Get();
            if (!alsa_) return false;  // no libasound: no sound device
            alsa_->snd_lib_error_set_handler(Quiet);
        }
        if (alsa_->snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
            pcm_ = nullptr;
            return false;
        }
        // Resampled and converted as needed; 100 ms of latency is plenty for a click.
        if (alsa_->snd_pcm_set_params(pcm_, FormatOf(format.bits), SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                               format.rate, 1, 100000) < 0) {
            dropped_ = true;  // nothing to let play out
            Close();
            return false;
        }
        rate_ = format.rate;
        dropped_ = false;
        return true;
    }

    long Write(const char* data, size_t frames) override {
        snd_pcm_sframes_t n = alsa_->snd_pcm_writei(pcm_, data, frames);
        if (n < 0) n = alsa_->snd_pcm_recover(pcm_, static_cast<int>(n), 1) < 0 ? n : 0;  // an underrun: go on
        return static_cast<long>(n);
    }

    int PendingMs() override {
        snd_pcm_sframes_t delay = 0;
        if (!pcm_ || alsa_->snd_pcm_delay(pcm_, &delay) < 0 || delay <= 0 || rate_ == 0) return 0;
        return static_cast<int>(delay * 1000 / rate_);
    }

    void Drop() override {
        if (pcm_) alsa_->snd_pcm_drop(pcm_);
        dropped_ = true;
    }

    void Close() override {
        if (!pcm_) return;
        if (!dropped_) alsa_->snd_pcm_drain(pcm_);  // what is left is only the last few milliseconds
        alsa_->snd_pcm_close(pcm_);
        pcm_ = nullptr;
    }

private:
    std::string device_;
    const Alsa* alsa_ = nullptr;
    snd_pcm_t* pcm_ = nullptr;
    unsigned rate_ = 0;
    bool dropped_ = false;
};

}  // namespace

std::unique_ptr<ThreadedSoundService> OpenAlsaSound(const std::string& device) {
    try {
        return std::make_unique<ThreadedSoundService>(std::make_unique<AlsaSink>(device),
                                                      [](const std::filesystem::path& path) {
                                                          return fileio::ReadFileAtMost(path, kMaxWaveBytes).bytes;
                                                      });
    } catch (const std::system_error&) {
        // No thread for the sound to be had: the program goes on silent, as without a sound service.
        return nullptr;
    }
}

}  // namespace mivo::platform::linux_backend

// Reading a WAV file's PCM samples: the RIFF chunks a click sound needs, bounded against hostile files.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mivo::platform {

struct WaveFormat {
    uint16_t channels = 0;      // 1-8
    uint32_t rate = 0;          // frames per second, 1000-384000
    uint16_t bits = 0;          // 8 (unsigned), 16, 24 or 32 (signed little-endian)
    uint32_t frame_bytes() const { return channels * (bits / 8u); }
    bool operator==(const WaveFormat&) const = default;
};

struct Wave {
    WaveFormat format;
    std::string samples;  // whole frames only, interleaved, as in the file
};

// The first "fmt " and "data" chunks of a RIFF WAVE file holding integer PCM (format 1, or the
// extensible format 0xFFFE). A data chunk that claims more than the file holds keeps what is
// there; a trailing part frame is dropped. Nullopt for anything else: no RIFF header, another
// encoding, a format outside the ranges above, no samples.
std::optional<Wave> ParseWave(std::string_view file);

}  // namespace mivo::platform

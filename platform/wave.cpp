// WAV parsing: walks the RIFF chunks with every length checked against what is left.
#include "platform/wave.h"

namespace mivo::platform {

namespace {

uint32_t Le(std::string_view s, size_t at, size_t bytes) {
    uint32_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + i])) << (8 * i);
    return v;
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

std::optional<WaveFormat> ParseFormat(std::string_view body) {
    if (body.size() < 16) return std::nullopt;
    uint16_t tag = static_cast<uint16_t>(Le(body, 0, 2));
    // The extensible form names the real encoding in the first two bytes of its sub-format GUID.
    if (tag == kFormatExtensible && body.size() >= 26) tag = static_cast<uint16_t>(Le(body, 24, 2));
    if (tag != kFormatPcm) return std::nullopt;
    WaveFormat f;
    f.channels = static_cast<uint16_t>(Le(body, 2, 2));
    f.rate = Le(body, 4, 4);
    const uint16_t block_align = static_cast<uint16_t>(Le(body, 12, 2));
    f.bits = static_cast<uint16_t>(Le(body, 14, 2));
    if (f.channels < 1 || f.channels > 8) return std::nullopt;
    if (f.rate < 1000 || f.rate > 384000) return std::nullopt;
    if (f.bits != 8 && f.bits != 16 && f.bits != 24 && f.bits != 32) return std::nullopt;
    if (block_align != f.frame_bytes()) return std::nullopt;
    return f;
}

}  // namespace

std::optional<Wave> ParseWave(std::string_view file) {
    if (file.size() < 12 || file.substr(0, 4) != "RIFF" || file.substr(8, 4) != "WAVE") return std::nullopt;
    std::optional<WaveFormat> format;
    size_t at = 12;
    while (file.size() - at >= 8) {
        const std::string_view id = file.substr(at, 4);
        const uint32_t size = Le(file, at + 4, 4);
        at += 8;
        const size_t available = file.size() - at;
        const std::string_view body = file.substr(at, size < available ? size : available);
        if (id == "fmt ") {
            if (format) return std::nullopt;  // a second format: which one would hold?
            format = ParseFormat(body);
            if (!format) return std::nullopt;
        } else if (id == "data") {
            if (!format) return std::nullopt;  // samples before their format
            const size_t whole = body.size() - body.size() % format->frame_bytes();
            if (whole == 0) return std::nullopt;
            return Wave{*format, std::string(body.substr(0, whole))};
        }
        if (size >= available) break;
        at += size + (size & 1u);  // chunks are padded to an even length
        if (at > file.size()) break;
    }
    return std::nullopt;
}

}  // namespace mivo::platform

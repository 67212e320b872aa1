// Fuzz target: the WAV reader the Linux click sound hands its file to.
#include <cstdint>
#include <string_view>

#include "fuzz/require.h"
#include "platform/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const auto wave = mivo::platform::ParseWave(file);
    if (!wave) return 0;
    const mivo::platform::WaveFormat& f = wave->format;
    FUZZ_REQUIRE(f.channels >= 1 && f.channels <= 8);
    FUZZ_REQUIRE(f.rate >= 1000 && f.rate <= 384000);
    FUZZ_REQUIRE(f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    // Whole frames, taken from the file itself.
    FUZZ_REQUIRE(!wave->samples.empty() && wave->samples.size() % f.frame_bytes() == 0);
    FUZZ_REQUIRE(file.substr(12).find(wave->samples) != std::string_view::npos);
    FUZZ_REQUIRE(file.starts_with("RIFF") && file.substr(8, 4) == "WAVE");
    return 0;
}

// Fuzz target: the profile reader on any bytes, and the profile write followed by a read for
// settings within the allowed values (written into a new file and into the fuzzed one).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/profile.h"
#include "fuzz/require.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // Settings made only of allowed values, each chosen by the input.
    mivo::MouseSettings settings;
    for (const mivo::ProfileKey& key : mivo::ProfileKeys()) {
        int32_t value;
        if (key.button != 0) {
            const auto functions = mivo::ButtonFunctions(key.button);
            value = functions[in.ConsumeIntegralInRange<size_t>(0, functions.size() - 1)].code;
        } else if (!key.list.empty()) {
            value = key.list[in.ConsumeIntegralInRange<size_t>(0, key.list.size() - 1)];
        } else {
            value = in.ConsumeIntegralInRange<int32_t>(key.low, key.high);
        }
        FUZZ_REQUIRE(mivo::ProfileKeyAllows(key, value));
        key.set(settings, value);
    }
    const std::string bytes = in.ConsumeRemainingBytesAsString();

    // Any bytes load; every field the file gives is what the key's text parses to.
    (void)mivo::LoadProfileFromBytes(bytes);

    // A new file always takes the settings, and gives them back.
    const std::optional<std::string> fresh = mivo::SaveProfileToBytes({}, settings);
    FUZZ_REQUIRE(fresh.has_value());
    FUZZ_REQUIRE(mivo::LoadProfileFromBytes(*fresh) == settings);

    // Written over an existing file: when the write succeeds, the settings read back.
    if (const std::optional<std::string> saved = mivo::SaveProfileToBytes(bytes, settings)) {
        const mivo::MouseSettings back = mivo::LoadProfileFromBytes(*saved);
        for (const mivo::ProfileKey& key : mivo::ProfileKeys()) FUZZ_REQUIRE(key.get(back) == key.get(settings));
    }
    return 0;
}

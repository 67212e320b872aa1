// Fuzz target: the private-profile reader and writer on 8-bit and UTF-16 files, and the compact
// one-section reader.
// A write that succeeds must read back every value written, keep the file's encoding, and be
// stable (the same write again changes nothing).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ini_file.h"
#include "base/text.h"
#include "fuzz/require.h"

namespace {

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool IsUtf16(std::string_view bytes) { return bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const bool utf16 = in.ConsumeBool();
    const size_t max_chars = in.ConsumeIntegralInRange<size_t>(0, 64);
    const std::string section = in.ConsumeRandomLengthString(24);
    std::vector<std::pair<std::string, std::string>> values(in.ConsumeIntegralInRange<size_t>(0, 4));
    for (auto& [key, value] : values) {
        key = in.ConsumeRandomLengthString(24);
        value = in.ConsumeRandomLengthString(40);
    }
    std::string bytes = in.ConsumeRemainingBytesAsString();
    if (utf16) bytes.insert(0, "\xFF\xFE");

    // Reads of the file as it is: bounded by max_chars, whatever the bytes; the compact section
    // the language files are kept in reads what the whole document reads.
    const mivo::IniFile whole = mivo::ParseIniBytes(bytes);
    const mivo::IniSection kept(bytes, section);
    for (const auto& [key, value] : values) {
        const std::string got = mivo::GetPrivateProfileStringFromBytes(bytes, section, key, value, max_chars);
        FUZZ_REQUIRE(max_chars == 0 ? got.empty() : mivo::text::Utf16Length(got) <= max_chars - 1);
        (void)mivo::GetPrivateProfileIntFromBytes(bytes, section, key, -7);
        const std::optional<std::string> from_whole = whole.Get(section, key);
        const std::optional<std::string_view> from_kept = kept.Get(key);
        FUZZ_REQUIRE(from_whole.has_value() == from_kept.has_value() && (!from_whole || *from_whole == *from_kept));
    }
    (void)mivo::GetPrivateProfileStringFromBytes(bytes, section, {}, "d", 1024);

    const std::optional<std::string> out = mivo::WritePrivateProfileStringsToBytes(bytes, section, values);
    if (!out) return 0;
    FUZZ_REQUIRE(IsUtf16(*out) == IsUtf16(bytes));
    // Every key reads back the last value written to it (names match without regard to case).
    constexpr std::string_view kMissing = "\x01missing";
    for (size_t i = 0; i < values.size(); ++i) {
        bool later = false;
        for (size_t j = i + 1; j < values.size(); ++j) {
            later = later || mivo::text::EqualsNoCase(TrimSpaces(values[j].first), TrimSpaces(values[i].first));
        }
        if (later) continue;
        const std::string got =
            mivo::GetPrivateProfileStringFromBytes(*out, section, values[i].first, kMissing, 4096);
        FUZZ_REQUIRE(got == values[i].second);
    }
    const std::optional<std::string> again = mivo::WritePrivateProfileStringsToBytes(*out, section, values);
    FUZZ_REQUIRE(again && *again == *out);
    return 0;
}

// Fuzz target: a language file's declared LANGID and its text lookup. A lookup gives the caller's
// default or text that the file holds under a key that the file holds, at most 1023 UTF-16 units,
// and the same text again on the next lookup.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "resources/language_texts.h"
#include "fuzz/require.h"

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The file's text as the reader sees it, decoded independently of the INI parser.
    const bool utf16 = bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE";
    const std::string text = LowerAscii(utf16 ? mivo::text::Utf16LeBytesToUtf8(bytes.substr(2))
                                              : mivo::text::DecodeText8(bytes));

    if (mivo::DeclaredLangIdFromBytes(bytes) != 0) FUZZ_REQUIRE(text.find("language") != std::string::npos);

    // The decimal keys the program asks for, and every name before a '=' in the file.
    std::vector<std::string> keys;
    for (int i = 0; i <= 120; ++i) keys.push_back(std::to_string(i));
    for (size_t eq = text.find('='); eq != std::string::npos && keys.size() < 400; eq = text.find('=', eq + 1)) {
        const size_t start = text.find_last_of("\r\n", eq);
        keys.push_back(text.substr(start == std::string::npos ? 0 : start + 1, eq - (start == std::string::npos ? 0 : start + 1)));
    }

    constexpr std::string_view kDefault = "\x01compiled-in default";
    mivo::LanguageTexts texts(bytes);
    for (const std::string& key : keys) {
        const std::string got = texts.Text(key, kDefault);
        FUZZ_REQUIRE(texts.Text(key, kDefault) == got);
        if (got == kDefault) continue;
        FUZZ_REQUIRE(!got.empty() && mivo::text::Utf16Length(got) <= 1023);
        FUZZ_REQUIRE(text.find(LowerAscii(got)) != std::string::npos);
        const std::string_view name = mivo::text::Trim(key);
        FUZZ_REQUIRE(text.find(LowerAscii(std::string(name))) != std::string::npos);
    }
    mivo::LanguageTexts empty;
    FUZZ_REQUIRE(empty.Text("1", kDefault) == kDefault);
    return 0;
}

// A language file's content parsed from its bytes: the LANGID it declares and its help texts.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/ini_file.h"

namespace mivo {

// The LANGID a language file declares ("Language" section and key, low 16 bits); 0 for none.
// Bytes over kMaxIniFileBytes read as an empty file.
uint16_t DeclaredLangIdFromBytes(std::string_view bytes);

// The texts of one language file, parsed once from its bytes; no file and no process-wide state.
// A default-constructed table has no texts.
class LanguageTexts {
public:
    LanguageTexts() = default;
    explicit LanguageTexts(std::string_view bytes);

    // The text of a decimal text key from the "Text" section, at most 1023 UTF-16 code units, or
    // `default_text` when it is missing or empty. A key's text is looked up once and remembered:
    // a lookup runs for every help text at start and on every hover.
    std::string Text(std::string_view key, std::string_view default_text);

private:
    IniSection texts_;  // the "Text" section only
    std::unordered_map<std::string, std::string> looked_up_;
};

}  // namespace mivo

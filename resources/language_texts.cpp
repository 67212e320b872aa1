// Language file parsing and text lookup on bytes.
#include "resources/language_texts.h"

#include <optional>

#include "base/text.h"

namespace mivo {

namespace {
constexpr std::string_view kLanguageKey = "Language";
constexpr std::string_view kTextSection = "Text";
// The lookup buffer's 1024 characters, terminator included.
constexpr size_t kTextChars = 1024;
}  // namespace

uint16_t DeclaredLangIdFromBytes(std::string_view bytes) {
    return static_cast<uint16_t>(GetPrivateProfileIntFromBytes(bytes, kLanguageKey, kLanguageKey, 0));
}

LanguageTexts::LanguageTexts(std::string_view bytes) : texts_(bytes, kTextSection) {}

std::string LanguageTexts::Text(std::string_view key, std::string_view default_text) {
    std::string lookup(key);
    auto found = looked_up_.find(lookup);
    if (found == looked_up_.end()) {
        // As GetPrivateProfileString with an empty default: at most kTextChars - 1 UTF-16 units.
        const std::optional<std::string_view> value = texts_.Get(key);
        std::string text = value ? std::string(text::TruncateUtf16(*value, kTextChars - 1)) : std::string();
        found = looked_up_.emplace(std::move(lookup), std::move(text)).first;
    }
    if (found->second.empty()) return std::string(default_text);
    return found->second;
}

}  // namespace mivo

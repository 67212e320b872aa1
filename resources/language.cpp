// Language table, language files and help-text lookup.
#include "resources/language.h"

#include <algorithm>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/ini_file.h"
#include "base/text.h"
#include "platform/locale.h"
#include "platform/platform.h"
#include "resources/language_texts.h"
#include "resources/control_ids.h"
#include "resources/paths.h"

namespace mivo {

namespace {

constexpr std::array<LanguageEntry, 17> kLanguages = {{
    {63, "Danish", "DAN", 0x0406},
    {64, "English", "ENG", 0},
    {65, "Finnish", "FIN", 0x040B},
    {66, "French", "FRE", 0x040C},
    {67, "German", "GER", 0x0407},
    {68, "Italian", "ITA", 0x0410},
    {69, "Japanese", "JAP", 0x0411},
    {70, "Korean", "KOR", 0x0412},
    {71, "Polish", "POL", 0x0415},
    {72, "Russian", "RUS", 0x0419},
    {73, "SimplChinese", "SCHIN", 0x0804},
    {74, "Spanish", "SPA", 0x0C0A},
    {75, "Swedish", "SWE", 0x041D},
    {76, "Thai", "THAI", 0x041E},
    {77, "TradChinese", "TCHIN", 0x0404},
    {78, "Turkey", "TUR", 0x041F},
    {79, "Vietnamese", "VIET", 0x042A},
}};

// The rows follow the language menu's rows 63-79 one to one, in order.
static_assert(kLanguages.front().item_id == ctrl::kFirstLanguageRow + 1);
static_assert(kLanguages.back().item_id == ctrl::kLastLanguageRow);
static_assert(kLanguages.size() == ctrl::kLastLanguageRow - ctrl::kFirstLanguageRow);

constexpr std::string_view kMainSection = "Main";
constexpr std::string_view kLanguageKey = "Language";

// The run's language state, used on the user-interface thread only.
struct LanguageState {
    std::optional<std::filesystem::path> ini_path;
    std::filesystem::path active_file;
    // The active file parsed once when it became active: a lookup must not read the file again.
    LanguageTexts active_texts;
};

LanguageState& State() { return platform::CurrentRun().State<LanguageState>(); }

// Makes `file` the active language file and parses it (a missing file reads as empty).
void Activate(const std::filesystem::path& file) {
    LanguageState& state = State();
    state.active_file = file;
    state.active_texts =
        file.empty() ? LanguageTexts() : LanguageTexts(ReadIniFileBytes(file).value_or(std::string()));
}

uint16_t UserLangId() {
    platform::Locale* locale = platform::Current().locale;
    if (!locale) {
        platform::Report("locale.unavailable");
        return 0;
    }
    return locale->UserDefaultLangId();
}

uint16_t DeclaredLangId(const std::filesystem::path& file) {
    return DeclaredLangIdFromBytes(ReadIniFileBytes(file).value_or(std::string()));
}

// A file of the user's folder (beside the program, or the configuration folder of an installed
// copy); empty (no such file) when the folder is unknown, so that the file is never looked for in
// the current directory.
std::filesystem::path InConfigDir(std::string_view name) {
    const std::filesystem::path dir = GetConfigDir();
    return dir.empty() ? std::filesystem::path() : dir / name;
}

bool HasLngExtension(const std::filesystem::path& p) {
    return text::EqualsNoCase(p.extension().string(), ".lng");
}

}  // namespace

const std::array<LanguageEntry, 17>& LanguageTable() { return kLanguages; }

const LanguageEntry& LanguageForLangId(uint16_t lang_id) {
    for (const LanguageEntry& e : kLanguages) {
        if (e.default_lang_id != 0 && e.default_lang_id == lang_id) return e;
    }
    return *LanguageForItemId(kEnglishItemId);
}

const LanguageEntry* LanguageForItemId(int item_id) {
    for (const LanguageEntry& e : kLanguages) {
        if (e.item_id == item_id) return &e;
    }
    return nullptr;
}

std::filesystem::path LanguageIniPath() {
    const LanguageState& state = State();
    return state.ini_path ? *state.ini_path : InConfigDir("language.ini");
}

std::filesystem::path ModuleLanguageIniPath() { return InConfigDir("Language.ini"); }

void SetLanguageIniPath(const std::filesystem::path& path) { State().ini_path = path; }

std::filesystem::path ActiveLanguageFile() { return State().active_file; }

void InitLanguage() {
    const uint16_t user_lang_id = UserLangId();
    const std::filesystem::path ini = LanguageIniPath();
    if (ini.empty()) platform::Report("language.no-ini", "read");
    const auto id = static_cast<uint16_t>(
        ini.empty() ? user_lang_id : GetPrivateProfileInt(kMainSection, kLanguageKey, user_lang_id, ini));
    if (id == 0) return;

    // Sorted by file name so the first match does not depend on the file system's order.
    std::vector<std::filesystem::path> candidates;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(GetModuleDir(), ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec) && HasLngExtension(it->path())) candidates.push_back(it->path());
    }
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });

    for (const std::filesystem::path& file : candidates) {
        if (DeclaredLangId(file) == id) {
            Activate(file);
            ApplyLanguage(id);
            return;
        }
    }
}

void ApplyLanguage(uint16_t lang_id) {
    const std::filesystem::path ini = LanguageIniPath();
    if (ini.empty()) {
        platform::Report("language.no-ini", "write");
        return;
    }
    // The configuration folder of an installed copy is made by its first write.
    if (ini.parent_path() == GetFolders().config) MakeConfigDir();
    WritePrivateProfileString(kMainSection, kLanguageKey, std::to_string(lang_id), ini);
}

void SelectLanguageFile(std::string_view name) {
    std::string file_name(name);
    file_name += ".lng";
    Activate(GetModuleDir() / file_name);
    ApplyLanguage(DeclaredLangId(State().active_file));
}

void SelectDefaultLanguage(const std::function<void(int)>& click) {
    const LanguageEntry& entry = LanguageForLangId(UserLangId());
    if (click) click(entry.item_id);
}

std::string GetLangText(std::string_view key, std::string_view default_text) {
    LanguageState& state = State();
    if (state.active_file.empty()) return std::string(default_text);
    return state.active_texts.Text(key, default_text);
}

std::string GetLangText(int key, std::string_view default_text) {
    return GetLangText(std::to_string(key), default_text);
}

}  // namespace mivo

// Language files, "Language.ini", the language table and the help-text lookup.
#include "resources/language.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <random>

#include "base/ini_file.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_services.h"
#include "resources/language_texts.h"
#include "resources/paths.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override { paths_.executable = dir_ / "mivo-config"; }
    // The next start of the program: a new run, with no language state.
    void NextRun() {
        run_.reset();
        run_.emplace(platform::Services{.paths = &paths_, .locale = &locale_, .diagnostics = &log_});
    }

    // A language file as a translator would deliver it: UTF-16 with byte-order mark, or 8-bit.
    void WriteLng(const std::string& name, const std::string& body, bool utf16) const {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << (utf16 ? "\xFF\xFE" + text::Utf8ToUtf16LeBytes(body) : body);
    }
    void WriteLng(const std::string& name, int lang_id, bool utf16 = true) const {
        WriteLng(name, "[Language]\r\nLanguage=" + std::to_string(lang_id) + "\r\n", utf16);
    }
    // The start-up order of the program.
    void StartUp() const {
        const fs::path ini = ModuleLanguageIniPath();
        MakeDirs(ini);
        SetLanguageIniPath(ini);
        InitLanguage();
    }
    std::string IniText() const {
        std::ifstream in(dir_ / "Language.ini", std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    test::ScratchDir scratch_{"mivo-lang"};
    fs::path dir_ = scratch_.path();
    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::sim::SimPaths paths_;
    platform::sim::SimLocale locale_;
    std::optional<platform::ScopedRun> run_{
        std::in_place, platform::Services{.paths = &paths_, .locale = &locale_, .diagnostics = &log_}};
};

TEST_F(LanguageTest, FirstRunPicksTheFileOfTheUsersLanguageAndRemembersIt) {
    locale_.lang_id = 0x0407;
    WriteLng("English.lng", 1033);
    WriteLng("German.lng", 1031);
    EXPECT_EQ(LanguageIniPath(), dir_ / "language.ini");
    StartUp();
    EXPECT_EQ(ActiveLanguageFile(), dir_ / "German.lng");
    EXPECT_EQ(IniText(), "[Main]\r\nLanguage=1031\r\n");
}

TEST_F(LanguageTest, InitLanguageChoosesByDeclaredLangId) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int>> files;  // written in this order
        std::string ini;                                 // "" = no Language.ini
        uint16_t user;
        std::string active;                              // "" = none
    } cases[] = {
        {"remembered language wins over the user's", {{"German.lng", 1031}, {"French.lng", 1036}},
         "[Main]\nLanguage=1036\n", 0x0407, "French.lng"},
        {"remembered 0 means none", {{"German.lng", 1031}}, "[Main]\nLanguage=0\n", 0x0407, ""},
        {"only the low 16 bits count", {{"German.lng", 1031}}, "[Main]\nLanguage=66567\n", 0x0409,
         "German.lng"},
        {"two files declare it: first by name", {{"b.lng", 1031}, {"a.lng", 1031}}, "", 0x0407, "a.lng"},
        {"name need not be the table's", {{"Deutsch.lng", 1031}}, "", 0x0407, "Deutsch.lng"},
        {"extension case ignored", {{"GERMAN.LNG", 1031}}, "", 0x0407, "GERMAN.LNG"},
        {"no match: none", {{"German.lng", 1031}}, "", 0x0409, ""},
        {"no files: none", {}, "", 0x0407, ""},
        {"other extensions ignored", {{"German.txt", 1031}}, "", 0x0407, ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        NextRun();
        for (const auto& [name, id] : c.files) WriteLng(name, id, name != "b.lng");
        if (!c.ini.empty()) std::ofstream(dir_ / "Language.ini", std::ios::binary) << c.ini;
        locale_.lang_id = c.user;
        StartUp();
        EXPECT_EQ(ActiveLanguageFile(), c.active.empty() ? fs::path() : dir_ / c.active) << c.what;
        if (c.active.empty() && c.ini.empty()) {
            EXPECT_FALSE(fs::exists(dir_ / "Language.ini")) << c.what;
        }
    }
}

TEST_F(LanguageTest, TextLookupFallsBackToTheDefault) {
    EXPECT_EQ(GetLangText(57, "English text"), "English text");  // no active file

    const std::string chinese = "\xE5\x8D\x95";  // one UTF-16 unit
    std::string long_text;
    for (int i = 0; i < 1500; ++i) long_text += chinese;
    WriteLng("SimplChinese.lng",
             "[Language]\r\nLanguage=2052\r\n[Text]\r\n2=" + chinese + "\r\n57=\r\n58=" + long_text + "\r\n",
             true);
    SelectLanguageFile("SimplChinese");
    EXPECT_EQ(GetLangText(2, "Close"), chinese);
    EXPECT_EQ(GetLangText("2", "Close"), chinese);
    EXPECT_EQ(GetLangText(57, "English text"), "English text");  // empty value
    EXPECT_EQ(GetLangText(99, "Missing"), "Missing");
    const std::string cut = GetLangText(58, "");
    EXPECT_EQ(text::Utf16Length(cut), 1023u);
    EXPECT_EQ(cut, long_text.substr(0, 1023 * chinese.size()));

    // 8-bit files: UTF-8, with Windows-1252 for other bytes.
    WriteLng("French.lng", "[Language]\nLanguage=1036\n[Text]\n2=Fermer \xE9\n3=d\xC3\xA9j\xC3\xA0\n", false);
    SelectLanguageFile("French");
    EXPECT_EQ(GetLangText(2, "Close"), "Fermer \xC3\xA9");
    EXPECT_EQ(GetLangText(3, ""), "d\xC3\xA9j\xC3\xA0");
    EXPECT_EQ(GetLangText(4, "Four"), "Four");  // the switch applies at once, fallbacks too
}

TEST_F(LanguageTest, SelectLanguageFileRemembersTheDeclaredLangId) {
    SetLanguageIniPath(dir_ / "Language.ini");
    WriteLng("Turkey.lng", 1055);
    SelectLanguageFile("Turkey");
    EXPECT_EQ(ActiveLanguageFile(), dir_ / "Turkey.lng");
    EXPECT_EQ(GetPrivateProfileInt("Main", "Language", -1, dir_ / "Language.ini"), 1055);

    // A missing file stays active (every text falls back) and 0 is remembered.
    SelectLanguageFile("Danish");
    EXPECT_EQ(ActiveLanguageFile(), dir_ / "Danish.lng");
    EXPECT_EQ(GetLangText(2, "Close"), "Close");
    EXPECT_EQ(GetPrivateProfileInt("Main", "Language", -1, dir_ / "Language.ini"), 0);
    locale_.lang_id = 0x0406;
    InitLanguage();  // next start: 0 means no language file
    EXPECT_EQ(ActiveLanguageFile(), dir_ / "Danish.lng");
    NextRun();
    SetLanguageIniPath(dir_ / "Language.ini");
    InitLanguage();
    EXPECT_EQ(ActiveLanguageFile(), fs::path());
}

TEST_F(LanguageTest, DefaultLanguageMatchesAllSixteenBits) {
    struct Case {
        uint16_t lang_id;
        int item;
    } cases[] = {{0x0809, 64}, {0x0409, 64}, {0x0807, 64}, {0x040A, 64}, {0x0C04, 64}, {0x0C0A, 74},
                 {0x0804, 73}, {0x0407, 67}, {0x041F, 78}, {0x042A, 79}, {0x0404, 77}, {0, 64}};
    for (const Case& c : cases) {
        locale_.lang_id = c.lang_id;
        std::vector<int> clicks;
        SelectDefaultLanguage([&](int id) { clicks.push_back(id); });
        EXPECT_EQ(clicks, std::vector<int>{c.item}) << std::hex << c.lang_id;
    }
    ASSERT_NE(LanguageForItemId(78), nullptr);
    EXPECT_EQ(LanguageForItemId(78)->file_name, "Turkey");
    EXPECT_EQ(LanguageForItemId(80), nullptr);
}

TEST_F(LanguageTest, WithoutTheLocaleServiceNoLanguageFileIsChosen) {
    platform::ScopedRun no_locale(platform::Services{.paths = &paths_, .diagnostics = &log_});
    WriteLng("German.lng", 1031);
    StartUp();
    EXPECT_EQ(ActiveLanguageFile(), fs::path());
    std::vector<int> clicks;
    SelectDefaultLanguage([&](int id) { clicks.push_back(id); });
    EXPECT_EQ(clicks, std::vector<int>{kEnglishItemId});
    EXPECT_EQ(log_.Lines("locale.unavailable").size(), 2u);
}

// The active language file is parsed when it becomes active, not on every lookup (a lookup runs
// for every help text at start and on every hover): a change on disk shows at the next selection.
TEST_F(LanguageTest, TheActiveFileIsParsedOncePerSelection) {
    SetLanguageIniPath(dir_ / "Language.ini");
    WriteLng("French.lng", "[Language]\r\nLanguage=1036\r\n[Text]\r\n2=Fermer\r\n", true);
    SelectLanguageFile("French");
    EXPECT_EQ(GetLangText(2, "Close"), "Fermer");
    WriteLng("French.lng", "[Language]\r\nLanguage=1036\r\n[Text]\r\n2=Quitter\r\n3=Trois\r\n", true);
    EXPECT_EQ(GetLangText(2, "Close"), "Fermer");
    EXPECT_EQ(GetLangText(3, "Three"), "Three");
    SelectLanguageFile("French");
    EXPECT_EQ(GetLangText(2, "Close"), "Quitter");
    EXPECT_EQ(GetLangText(3, "Three"), "Trois");

    // InitLanguage makes a file active the same way.
    WriteLng("French.lng", "[Language]\r\nLanguage=1036\r\n[Text]\r\n2=Sortir\r\n", true);
    InitLanguage();
    EXPECT_EQ(ActiveLanguageFile(), dir_ / "French.lng");
    EXPECT_EQ(GetLangText(2, "Close"), "Sortir");
    // A file that is not there yet reads as empty until it is selected again.
    SelectLanguageFile("Danish");
    WriteLng("Danish.lng", "[Language]\r\nLanguage=1030\r\n[Text]\r\n2=Luk\r\n", false);
    EXPECT_EQ(GetLangText(2, "Close"), "Close");
    SelectLanguageFile("Danish");
    EXPECT_EQ(GetLangText(2, "Close"), "Luk");
}

// Without a module folder (an executable path with no folder) there is no "Language.ini": the
// choice is read from and written to no file, and never to one in the current directory.
TEST_F(LanguageTest, EmptyModuleFolderMeansNoLanguageIni) {
    paths_.executable = "mivo-config";
    const fs::path cwd = fs::current_path();
    fs::current_path(dir_);
    std::ofstream(dir_ / "language.ini", std::ios::binary) << "[Main]\nLanguage=1036\n";
    locale_.lang_id = 0x0407;

    EXPECT_TRUE(LanguageIniPath().empty());
    StartUp();
    ApplyLanguage(1031);
    fs::current_path(cwd);
    EXPECT_EQ(test::ReadBytes(dir_ / "language.ini"), "[Main]\nLanguage=1036\n");
    // Nothing else was created beside it (on a case-insensitive file system "Language.ini" is it).
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    EXPECT_EQ(log_.Lines("language.no-ini"), (std::vector<std::string>{"0 language.no-ini read",
                                                                         "0 language.no-ini write"}));
}

// Language files parsed from bytes, with no services and no active language: two tables side by
// side answer each from its own bytes.
TEST(LanguageTexts, ParseBytesWithoutProcessState) {
    const std::string german = "\xFF\xFE" + text::Utf8ToUtf16LeBytes(
                                          "[Language]\r\nLanguage=66567\r\n[Text]\r\n2=Schlie\xC3\x9F"
                                          "en\r\n");
    LanguageTexts de(german);
    LanguageTexts fr("[Text]\n2=Fermer\n3=\n");
    EXPECT_EQ(de.Text("2", "Close"), "Schlie\xC3\x9F" "en");
    EXPECT_EQ(fr.Text("2", "Close"), "Fermer");
    EXPECT_EQ(fr.Text("3", "Three"), "Three");
    EXPECT_EQ(LanguageTexts().Text("2", "Close"), "Close");
    EXPECT_EQ(DeclaredLangIdFromBytes(german), 0x0407);  // the low 16 bits of 0x10407
    EXPECT_EQ(DeclaredLangIdFromBytes("[Text]\n2=x\n"), 0);
    const std::string padded = "[Language]\nLanguage=1031\n" + std::string(kMaxIniFileBytes, '\n');
    EXPECT_EQ(DeclaredLangIdFromBytes(padded), 0);
    EXPECT_EQ(ActiveLanguageFile(), fs::path());
}

// Language files and "Language.ini" padded past the INI size bound read as missing, reported.
TEST_F(LanguageTest, OversizedLanguageFilesReadAsMissing) {
    const std::string blank_lines(2u << 20, '\n');
    locale_.lang_id = 0x0407;
    WriteLng("German.lng", "[Language]\nLanguage=1031\n[Text]\n2=Schliessen\n" + blank_lines, false);
    WriteLng("English.lng", "[Language]\nLanguage=1033\n[Text]\n2=Close\n", false);
    StartUp();
    EXPECT_EQ(ActiveLanguageFile(), fs::path());  // German no longer declares its LANGID
    SelectLanguageFile("German");
    EXPECT_EQ(GetLangText(2, "Close"), "Close");
    EXPECT_FALSE(log_.Lines("ini.too-large").empty());

    // A padded "Language.ini" forgets the remembered choice: the user's language is taken.
    log_.Clear();
    NextRun();
    std::ofstream(dir_ / "Language.ini", std::ios::binary) << "[Main]\nLanguage=1033\n" << blank_lines;
    locale_.lang_id = 0x0407;
    StartUp();
    EXPECT_EQ(ActiveLanguageFile(), fs::path());  // 1031 (the user's) has no readable file
    EXPECT_FALSE(log_.Lines("ini.too-large").empty());
}

}  // namespace
}  // namespace mivo

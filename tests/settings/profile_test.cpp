// The profile file "1.cfg": defaults, number conversion, the file written, and the key table.
#include "settings/profile.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "base/file_io.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_services.h"
#include "resources/paths.h"
#include "support/settings_fixtures.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

// SetUp places the simulated executable in the scratch folder, so ProfilePath() resolves to
// dir_/1.cfg. Only paths and diagnostics are installed as services.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths_.executable = dir_ / "mivo-config";
        path_ = dir_ / "1.cfg";
    }

    void WriteRaw(const std::string& bytes) const { test::WriteBytes(path_, bytes); }
    std::string ReadRaw() const { return test::ReadBytes(path_); }

    test::ScratchDir scratch_{"mivo-profile"};
    // This member is initialized from scratch_, so it must stay declared after scratch_.
    fs::path dir_ = scratch_.path();
    fs::path path_;
    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::sim::SimPaths paths_;
    platform::ScopedRun services_{platform::Services{.paths = &paths_, .diagnostics = &log_}};
};

TEST_F(ProfileTest, MissingFileGivesTheDefaultTexts) {
    MouseSettings s;
    s.CurDPI = 250;
    s.PointerSpeed = 1;
    s.DPISwitch = {0, 0, 0, 0, 0, 0, 0};
    s.Key = {0, 0, 0, 0, 0, 0};
    // A missing file overwrites every field, including the non-default ones set above, with the
    // defaults.
    LoadProfile(path_, s);

    MouseSettings expected = DefaultSettings;
    expected.Key[5] = keycode::kDisabled;  // unlike the construction value 0x81
    expected.Language = 64;
    EXPECT_EQ(s, expected);
}

TEST_F(ProfileTest, ReadsNumbersLikeTheCLibrary) {
    struct Case {
        std::string key, text;
        int32_t MouseSettings::*field;  // null: Key4
        int32_t expected;
    } cases[] = {
        {"Key4", "130", nullptr, 0x82},
        {"Key4", "0x82", nullptr, 0x82},
        {"Key4", "386", nullptr, 0x82},
        {"Key4", "-126", nullptr, 0x82},
        {"Key4", "0X82", nullptr, 0},  // only the lower-case prefix is hexadecimal
        {"Key4", "abc", nullptr, 0},
        {"CurDPI", "abc", &MouseSettings::CurDPI, 0},
        {"CurDPI", " 1250dpi", &MouseSettings::CurDPI, 1250},
        {"CurDPI", "0x500", &MouseSettings::CurDPI, 0},  // hex only for button keys
        {"PollingRate", "-125", &MouseSettings::PollingRate, -125},
        {"PollingRate", "99999999999", &MouseSettings::PollingRate, INT32_MAX},
        {"curdpi", "500", &MouseSettings::CurDPI, 500},  // key names ignore case
    };
    for (const Case& c : cases) {
        WriteRaw("[ConfigData]\r\n" + c.key + "=" + c.text + "\r\n");
        MouseSettings s;
        LoadProfile(path_, s);
        // A null member pointer selects Key[3], which is Key4.
        const int32_t got = c.field ? s.*c.field : s.Key[3];
        EXPECT_EQ(got, c.expected) << c.key << "=" << c.text;
    }
}

TEST_F(ProfileTest, SaveWritesEveryKeyInDecimal) {
    // Default fields with Language 64 are written in table order, each as a decimal number with
    // \r\n line endings. Key4's 0x82 appears as 130 and Key6's 0x81 as 129.
    ASSERT_TRUE(SaveProfile(path_, [] {
        MouseSettings s;
        s.Language = 64;
        return s;
    }()));
    EXPECT_EQ(ReadRaw(),
              "[ConfigData]\r\nCurDPI=1000\r\nScrollSpeed=3\r\nMouseWheel=1\r\n1Page=0\r\n"
              "PollingRate=1000\r\nDPISwitch250=1\r\nDPISwitch500=1\r\nDPISwitch1000=1\r\n"
              "DPISwitch1250=1\r\nDPISwitch1500=1\r\nDPISwitch1750=1\r\nDPISwitch2000=1\r\n"
              "PointerSpeed=6\r\nMouseAcceleration=0\r\nDisplayPointerTrails=0\r\nDClickSpeed=7\r\n"
              "HandedMode=2\r\nAdjustEffect=2\r\nKey1=1\r\nKey2=2\r\nKey3=4\r\nKey4=130\r\n"
              "Key5=131\r\nKey6=129\r\nLanguage=64\r\n");
}

TEST_F(ProfileTest, SaveThenLoadRestoresEveryField) {
    const MouseSettings saved = test::EveryFieldChanged();
    // A hand-edited file keeps its other content.
    WriteRaw("; mine\n[Other]\nx=1\n[ConfigData]\nCurDPI=500\n");
    ASSERT_TRUE(SaveProfile(path_, saved));
    MouseSettings loaded;
    LoadProfile(path_, loaded);
    EXPECT_EQ(loaded, saved);
    // The other content stays first. The existing CurDPI is replaced in place, and the added keys
    // follow it with the file's own \n endings.
    EXPECT_TRUE(ReadRaw().starts_with("; mine\n[Other]\nx=1\n[ConfigData]\nCurDPI=1750\nScrollSpeed=7\n"));
}

TEST_F(ProfileTest, FailedSaveKeepsTheOldFile) {
    // The profile's folder replaced by a file of the same name: no temporary file can be made.
    WriteRaw("[ConfigData]\nCurDPI=500\n");
    // blocked is a plain file, so blocked/1.cfg cannot be written. The save returns false, both
    // files keep their bytes, ini.write-failed is logged once and profile.save is not logged.
    const fs::path blocked = dir_ / "blocked";
    test::WriteBytes(blocked, "x");
    EXPECT_FALSE(SaveProfile(blocked / "1.cfg", MouseSettings{}));
    EXPECT_EQ(ReadRaw(), "[ConfigData]\nCurDPI=500\n");
    EXPECT_EQ(test::ReadBytes(blocked), "x");
    EXPECT_EQ(log_.Lines("ini.write-failed").size(), 1u);
    EXPECT_TRUE(log_.Lines("profile.save").empty());
}

TEST_F(ProfileTest, SaveIntoAUtf16FileWithAnOddLastByteReadsBack) {
    // The file starts with a UTF-16LE byte order mark and ends with one odd byte. Saving twice
    // checks that the second save reads the first save's output, and loading checks that the
    // values come back.
    WriteRaw("\xFF\xFE" + text::Utf8ToUtf16LeBytes("[ConfigData]\r\nNote=1") + "X");
    MouseSettings saved;
    saved.CurDPI = 500;
    saved.PollingRate = 250;
    ASSERT_TRUE(SaveProfile(path_, saved));
    ASSERT_TRUE(SaveProfile(path_, saved));
    MouseSettings loaded;
    LoadProfile(path_, loaded);
    EXPECT_EQ(loaded, saved);
}

// The bytes entry points are what the path functions do to the file, without the file or the
// save's report.
TEST_F(ProfileTest, BytesEntryPointsAreTheFileFunctionsWithoutTheFile) {
    const std::string before = "; mine\n[ConfigData]\nCurDPI=500\nKey6=0x85\n";
    MouseSettings s;
    s.CurDPI = 250;
    s.Key[5] = 0x10;
    s.Language = 70;
    const std::optional<std::string> bytes = SaveProfileToBytes(before, s);
    ASSERT_TRUE(bytes.has_value());
    // The bytes entry point logs nothing, where the path entry point reports its save.
    EXPECT_TRUE(log_.Lines().empty());
    EXPECT_EQ(LoadProfileFromBytes(*bytes), s);

    WriteRaw(before);
    ASSERT_TRUE(SaveProfile(path_, s));
    // Saving over the same starting bytes through the path gives exactly the bytes of
    // SaveProfileToBytes.
    EXPECT_EQ(ReadRaw(), *bytes);
    MouseSettings from_file;
    LoadProfile(path_, from_file);
    EXPECT_EQ(from_file, s);
    // Key6=0x85 does not survive the load: the field comes back as keycode::kDisabled. An empty
    // input gives Language 64, as a missing file does.
    EXPECT_EQ(LoadProfileFromBytes(before).Key[5], keycode::kDisabled);
    EXPECT_EQ(LoadProfileFromBytes("").Language, 64);
}

TEST_F(ProfileTest, ProfilePathFollowsTheModuleFolder) {
    EXPECT_EQ(ProfilePath(), dir_ / "1.cfg");
    // The override replaces the executable's folder until it is cleared, and then the path goes
    // back to the scratch folder.
    SetModuleDirOverride(dir_ / "data");
    EXPECT_EQ(ProfilePath(), dir_ / "data" / "1.cfg");
    ClearModuleDirOverride();
    EXPECT_EQ(ProfilePath(), dir_ / "1.cfg");
}

TEST(ProfileKeys, TableDrivesEditingByName) {
    const auto& keys = ProfileKeys();
    EXPECT_EQ(keys.front().name, "CurDPI");
    EXPECT_EQ(keys.back().name, "Language");

    MouseSettings s;
    for (const ProfileKey& key : keys) {
        // FindProfileKey returns the address of the table entry itself, not a copy.
        ASSERT_EQ(FindProfileKey(key.name), &key);
        // Every key writes its own field: set it through the table and read it back.
        SetProfileValue(key, s, "77");
        EXPECT_EQ(FormatProfileValue(key, s), "77") << key.name;
    }
    const ProfileKey* key6 = FindProfileKey("key6");
    ASSERT_NE(key6, nullptr);
    // Key names are matched without regard to case. The hexadecimal "0x81" is read, stored as
    // keycode::kDpiCycle and formatted back in decimal as 129.
    SetProfileValue(*key6, s, "0x81");
    EXPECT_EQ(s.Key[5], keycode::kDpiCycle);
    EXPECT_EQ(FormatProfileValue(*key6, s), "129");
    EXPECT_EQ(FindProfileKey("Key7"), nullptr);

    // Distinct fields: setting one key leaves all the others alone.
    MouseSettings one;
    // DPISwitch1250 is the fourth switch, so only DPISwitch[3] may change.
    SetProfileValue(*FindProfileKey("DPISwitch1250"), one, "0");
    MouseSettings expected;
    expected.DPISwitch[3] = 0;
    EXPECT_EQ(one, expected);
}

// The table is where the allowed values live: a few values on and just off each key's edges, and
// the text a missing key reads as is always allowed.
TEST(ProfileKeys, AllowedValuesOfEveryKey) {
    struct Case {
        const char* key;
        std::vector<int64_t> allowed;
        std::vector<int64_t> refused;
    };
    // The allowed check sees the whole 64-bit value. Key1 refuses 0x101 and -255 even though the
    // low byte of each is 0x01, which Key1 allows.
    const Case cases[] = {
        {"CurDPI", {250, 1000, 2000}, {0, 249, 750, 2250}},
        {"ScrollSpeed", {1, 10}, {0, 11}},
        {"MouseWheel", {0, 1}, {-1, 2}},
        {"1Page", {0, 1}, {2}},
        {"PollingRate", {125, 250, 500, 1000}, {0, 300, 2000}},
        {"DPISwitch2000", {0, 1}, {2}},
        {"PointerSpeed", {1, 11}, {0, 12}},
        {"DClickSpeed", {1, 11}, {0, 12}},
        {"HandedMode", {1, 2}, {0, 3}},
        {"AdjustEffect", {1, 3}, {0, 4}},
        {"Language", {63, 79}, {62, 80}},
        {"Key1", {0x01, 0x02, 0x81}, {0x00, 0x03, 0x101, -255}},
        {"Key3", {0x04, 0x85}, {0x01, 0x02, 0x104}},
    };
    for (const Case& c : cases) {
        const ProfileKey* key = FindProfileKey(c.key);
        ASSERT_NE(key, nullptr) << c.key;
        for (int64_t v : c.allowed) EXPECT_TRUE(ProfileKeyAllows(*key, v)) << c.key << " " << v;
        for (int64_t v : c.refused) EXPECT_FALSE(ProfileKeyAllows(*key, v)) << c.key << " " << v;
    }
    for (const ProfileKey& key : ProfileKeys()) {
        // Every key's default text, once parsed, passes its own check.
        EXPECT_TRUE(ProfileKeyAllows(key, ParseProfileValue(key, key.default_text))) << key.name;
    }
    // Only the keys whose values reach the mouse unencoded are checked before an apply.
    std::vector<std::string> checked;
    for (const ProfileKey& key : ProfileKeys()) {
        if (key.checked_before_apply) checked.emplace_back(key.name);
    }
    // Exactly these seven keys are checked before an apply, listed in table order.
    EXPECT_EQ(checked, (std::vector<std::string>{"HandedMode", "Key1", "Key2", "Key3", "Key4", "Key5", "Key6"}));
}

}  // namespace
}  // namespace mivo

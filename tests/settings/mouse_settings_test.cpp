// The settings record: factory values, copying, dpi slot codes and the values the mouse accepts.
#include "settings/mouse_settings.h"
#include "support/settings_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>

namespace mivo {
namespace {

// A default-constructed record carries the factory button codes and handedness 2, and it equals
// DefaultSettings.
TEST(MouseSettings, FactoryButtonsAndHandedness) {
    const MouseSettings s;
    EXPECT_EQ(s.Key, (std::array<uint8_t, 6>{0x01, 0x02, 0x04, 0x82, 0x83, 0x81}));
    EXPECT_EQ(s.HandedMode, 2);
    EXPECT_EQ(s, DefaultSettings);
}

// Every byte on every button: a code outside the button's list takes that button's factory code,
// and only those are named.
TEST(MouseSettings, ButtonCodesOutsideTheirButtonsListTakeTheFactoryCode) {
    // Buttons 1 and 2 accept all nine codes. Buttons 3 to 6 accept the same set without 0x01 and
    // 0x02.
    const std::set<int> all = {0x01, 0x02, 0x04, 0x85, 0x10, 0x08, 0x82, 0x83, 0x81};
    const std::set<int> no_click_or_menu = {0x04, 0x85, 0x10, 0x08, 0x82, 0x83, 0x81};
    // This gives 6 buttons times 256 codes, 1536 cases. Each case starts from a fresh factory
    // record, so only the byte under test can be refused.
    for (int button = 1; button <= 6; ++button) {
        const std::set<int>& accepted = button <= 2 ? all : no_click_or_menu;
        for (int code = 0; code <= 0xFF; ++code) {
            MouseSettings s;
            s.Key[button - 1] = static_cast<uint8_t>(code);
            const auto replaced = ReplaceUnacceptedValues(s);
            const bool refused = !accepted.contains(code);
            EXPECT_EQ(ButtonAccepts(button, code), !refused) << button << " " << code;
            // ASSERT stops the case before replaced[0] is read when no entry was reported.
            ASSERT_EQ(replaced.size(), refused ? 1u : 0u) << button << " " << code;
            EXPECT_EQ(s.Key[button - 1], refused ? DefaultSettings.Key[button - 1] : code);
            if (refused) {
                EXPECT_EQ(replaced[0].key, "Key" + std::to_string(button));
                EXPECT_EQ(replaced[0].was, code);
                EXPECT_EQ(replaced[0].now, DefaultSettings.Key[button - 1]);
            }
        }
    }
    // Button numbers outside 1 to 6 have no function list.
    EXPECT_TRUE(ButtonFunctions(0).empty());
    EXPECT_TRUE(ButtonFunctions(7).empty());
}

// Only left (1) and right (2) are handedness values; fields the reports encode whatever they hold
// keep their odd values, and the names come in profile order.
TEST(MouseSettings, OnlyHandednessAndButtonCodesAreReplaced) {
    // Tracing the keys: 0x85 is accepted on buttons 1 and 2. 0x01 on button 3 is refused and
    // becomes 0x04, the factory code. 0x04 on button 4 is kept. 0x00 on button 5 becomes 0x83, and
    // 0xFF on button 6 becomes 0x81. The odd polling rate, dpi, effect, acceleration, switch and
    // scroll values are left as they are.
    for (int32_t mode : {0, 3, -1, INT_MIN, INT_MAX}) {
        MouseSettings s;
        s.HandedMode = mode;
        s.Key = {0x85, 0x85, 0x01, 0x04, 0x00, 0xFF};
        s.PollingRate = 300;
        s.CurDPI = 750;
        s.AdjustEffect = 9;
        s.MouseAcceleration = 2;
        s.DPISwitch[0] = -1;
        s.ScrollSpeed = 40;
        MouseSettings expected = s;
        expected.HandedMode = 2;
        expected.Key = {0x85, 0x85, 0x04, 0x04, 0x83, 0x81};
        const auto replaced = ReplaceUnacceptedValues(s);
        EXPECT_EQ(s, expected) << mode;
        std::vector<std::string> names;
        for (const ReplacedValue& r : replaced) names.emplace_back(r.key);
        EXPECT_EQ(names, (std::vector<std::string>{"HandedMode", "Key3", "Key5", "Key6"})) << mode;
        // HandedMode is reported first, with the exact value it held, including INT_MIN and
        // INT_MAX.
        EXPECT_EQ(replaced[0].was, mode);
    }
    for (int32_t mode : {1, 2}) {
        MouseSettings s;
        s.HandedMode = mode;
        EXPECT_TRUE(ReplaceUnacceptedValues(s).empty());
        EXPECT_EQ(s.HandedMode, mode);
    }
}

// Destination's Language of 73 survives the copy. After Language is made equal, whole-record
// equality shows that every other field, each changed by EveryFieldChanged, was copied.
TEST(MouseSettings, CopySettingsCopiesEverythingButLanguage) {
    const MouseSettings source = test::EveryFieldChanged();

    MouseSettings destination;
    destination.Language = 73;
    CopySettings(source, destination);
    EXPECT_EQ(destination.Language, 73);
    destination.Language = source.Language;
    EXPECT_EQ(destination, source);
}

TEST(MouseSettings, DpiSlotCodes) {
    // Slot codes are one-based, so the slot at index i has code i+1 and 0 is left to mean "not a
    // slot". Each of the listed values, including a negative one, gives 0.
    for (size_t i = 0; i < kDpiSlots.size(); ++i) EXPECT_EQ(DpiSlotCode(kDpiSlots[i]), static_cast<int>(i) + 1);
    for (int32_t dpi : {0, 249, 750, 2001, -250}) EXPECT_EQ(DpiSlotCode(dpi), 0) << dpi;
}

}  // namespace
}  // namespace mivo

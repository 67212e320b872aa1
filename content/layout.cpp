// Tables of the main window's controls.
#include "content/layout.h"

#include <array>

#include "auxiliary/support.h"
#include "resources/control_ids.h"

namespace mivo::content {

namespace {

using K = CtrlKind;

// Shared by the close and cancel buttons, which keep separate text keys, "3" and "9".
constexpr std::string_view kCloseText = "Close the application without saving changes.";
constexpr std::string_view kPollText =
    "Set the USB polling rate to 125Hz, 250Hz, 500Hz or 1000Hz (recommended).";
constexpr std::string_view kDpiText = "Select your desired dpi setting.";
constexpr std::string_view kScrollText = "Adjust your mouse wheel's vertical scroll speed.";
constexpr std::string_view kMailText = "Click here to send a support request via e-mail.";
// Shown for the support site button; compilation fails once this text no longer contains
// kMakerHost.
constexpr std::string_view kSupportText = "Go to www.korvex.example for on-line support.";
// The help text names the host the support buttons open.
static_assert(kSupportText.find(kMakerHost) != std::string_view::npos);

// Each row holds an id, a kind, a rectangle, a text key and the English text; the rectangle is
// ordered as LanguageRowRect builds {0, top, 100, top + 16}, that is left, top, right, bottom. An
// empty text key marks a row with no help text.
constexpr std::array kFrame = {
    ControlRow{ctrl::kMinimise, K::Button, {748, 7, 770, 28}, "2", "Minimize the application."},
    ControlRow{ctrl::kClose, K::Button, {769, 6, 798, 28}, "3", kCloseText},
    ControlRow{ctrl::kMainTab, K::Button, {4, 86, 166, 120}, "4", "Go to the main settings for the selected device."},
    ControlRow{ctrl::kAdvancedTab, K::Button, {165, 86, 322, 120}, "5", "=Go to advanced  options for lighting and sound settings."},
    ControlRow{ctrl::kSupportTab, K::Button, {324, 86, 483, 120}, "6", "Go to updates and support options."},
    ControlRow{ctrl::kLanguageButton, K::Button, {11, 462, 45, 479}, "10", ""},
    ControlRow{ctrl::kOk, K::Button, {584, 455, 643, 490}, "7", "Save your settings and close the application."},
    ControlRow{ctrl::kApply, K::Button, {642, 455, 714, 490}, "8", "Apply your settings to the device."},
    ControlRow{ctrl::kCancel, K::Button, {712, 455, 796, 488}, "9", kCloseText},
};

// The seven dpi selectors sit directly above their seven markers, each pair sharing left and right
// edges: the first selector spans x 28-56, y 161-193, and its marker y 193-211. Ids count up from
// kFirstDpiMarker and kFirstDpiSelector. The four rate selectors share kPollText under four keys.
constexpr std::array kMainPage = {
    ControlRow{ctrl::kScrollSpeedSlider, K::Slider, {453, 183, 687, 200}, "14", kScrollText},
    ControlRow{ctrl::kScrollByLines, K::Selector, {416, 179, 438, 198}, "17", kScrollText},
    ControlRow{ctrl::kScrollByPage, K::Selector, {418, 213, 603, 234}, "18", "Scrolls an entire page per turn of the mouse wheel."},
    ControlRow{ctrl::kScrollSpeedUp, K::Button, {727, 150, 752, 164}, "68", ""},
    ControlRow{ctrl::kScrollSpeedDown, K::Button, {727, 205, 752, 227}, "69", ""},
    ControlRow{ctrl::kRate125, K::Selector, {416, 335, 477, 355}, "29", kPollText},
    ControlRow{ctrl::kRate250, K::Selector, {480, 335, 541, 355}, "20", kPollText},
    ControlRow{ctrl::kRate500, K::Selector, {544, 335, 606, 355}, "21", kPollText},
    ControlRow{ctrl::kRate1000, K::Selector, {609, 335, 676, 355}, "22", kPollText},
    ControlRow{ctrl::kFirstDpiMarker, K::Marker, {28, 193, 56, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 1, K::Marker, {81, 193, 108, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 2, K::Marker, {130, 193, 163, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 3, K::Marker, {183, 193, 217, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 4, K::Marker, {234, 193, 267, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 5, K::Marker, {286, 193, 320, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiMarker + 6, K::Marker, {337, 193, 372, 211}, "", ""},
    ControlRow{ctrl::kFirstDpiSelector, K::Selector, {28, 161, 56, 193}, "30", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 1, K::Selector, {81, 161, 108, 193}, "31", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 2, K::Selector, {130, 161, 163, 193}, "32", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 3, K::Selector, {183, 161, 217, 193}, "33", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 4, K::Selector, {234, 161, 267, 193}, "34", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 5, K::Selector, {286, 161, 320, 193}, "35", kDpiText},
    ControlRow{ctrl::kFirstDpiSelector + 6, K::Selector, {337, 161, 372, 193}, "36", kDpiText},
    ControlRow{ctrl::kAcceleration, K::Selector, {25, 293, 204, 313}, "37",
             "Enable or disable mouse acceleration / enhanced pointer precision."},
    ControlRow{ctrl::kPointerTrails, K::Selector, {217, 293, 364, 313}, "38", "Enable or disable the display of pointer trails."},
    ControlRow{ctrl::kPointerSpeedSlider, K::Slider, {39, 271, 248, 294}, "15",
             "Assign a pointer speed in the same way as via the Control Panel."},
    ControlRow{ctrl::kDoubleClickSpeedSlider, K::Slider, {39, 383, 248, 402}, "16",
             "Select the buttons' double-click speed (from slow to fast)."},
    ControlRow{ctrl::kDoubleClickAnimation, K::Animation, {294, 375, 358, 410}, "63", ""},
    ControlRow{ctrl::kResetButton, K::Button, {678, 396, 774, 422}, "40", "Reset all mouse settings to their default positions."},
};

// The six key drop-downs stack in one column, x 437-596, starting at y 166 with rows about 24
// high; ids count up from kFirstKeyDropDown.
constexpr std::array kAdvancedPage = {
    ControlRow{ctrl::kRightHanded, K::Selector, {569, 402, 670, 423}, "43", "Switch to right-handed mode."},
    ControlRow{ctrl::kLeftHanded, K::Selector, {673, 402, 770, 423}, "44", "Switch to left-handed mode."},
    ControlRow{ctrl::kLightAlwaysOn, K::Selector, {24, 402, 125, 423}, "45", "Set the light to 'Always On'."},
    ControlRow{ctrl::kLightBreathing, K::Selector, {150, 402, 235, 423}, "46", "Activate the breathing effect."},
    ControlRow{ctrl::kBreathingAnimation, K::Animation, {155, 341, 252, 398}, "64", ""},
    ControlRow{ctrl::kLightOff, K::Selector, {274, 402, 408, 423}, "47", "Switch the light off."},
    ControlRow{ctrl::kAssignmentPicture, K::Picture, {595, 148, 783, 372}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown, K::DropDown, {437, 166, 596, 189}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown + 1, K::DropDown, {437, 189, 596, 213}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown + 2, K::DropDown, {437, 213, 596, 237}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown + 3, K::DropDown, {437, 237, 596, 261}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown + 4, K::DropDown, {437, 261, 596, 285}, "", ""},
    ControlRow{ctrl::kFirstKeyDropDown + 5, K::DropDown, {437, 285, 596, 309}, "", ""},
};

// Both mail buttons carry kMailText, under keys "58" and "60".
constexpr std::array kSupportPage = {
    ControlRow{ctrl::kUpdatesButton, K::Button, {27, 208, 226, 242}, "56", "Click here to check and download updates."},
    ControlRow{ctrl::kSupportSiteButton, K::Button, {418, 208, 597, 242}, "57", kSupportText},
    ControlRow{ctrl::kMailButton, K::Button, {27, 393, 112, 412}, "58", kMailText},
    ControlRow{ctrl::kSupportFormButton, K::Button, {417, 341, 500, 360}, "59",
             "Click here to send a support request via the support form."},
    ControlRow{ctrl::kSecondMailButton, K::Button, {417, 393, 504, 412}, "60", kMailText},
};

}  // namespace

// Each span views a constexpr array with static storage, so it stays valid for the whole run.
std::span<const ControlRow> FrameControls() { return kFrame; }
std::span<const ControlRow> MainPageControls() { return kMainPage; }
std::span<const ControlRow> AdvancedPageControls() { return kAdvancedPage; }
std::span<const ControlRow> SupportPageControls() { return kSupportPage; }

// Searches the frame, main, advanced and support tables in that order and returns the first row
// with the id, or null when none has it.
const ControlRow* FindControlRow(int id) {
    // The tables are spans held by value in an initializer list; copying a span copies no rows.
    for (auto table : {FrameControls(), MainPageControls(), AdvancedPageControls(), SupportPageControls()}) {
        for (const auto& c : table) {
            if (c.id == id) return &c;
        }
    }
    return nullptr;
}

// The first language row is 17 high at the top, and each later row is 16 high below it. Example:
// kFirstLanguageRow + 2 gives top 17 + 16 * 1 = 33, so {0, 33, 100, 49}.
gfx::Rect LanguageRowRect(int row_id) {
    if (row_id == ctrl::kFirstLanguageRow) return {0, 0, 100, 17};
    const int top = 17 + 16 * (row_id - ctrl::kFirstLanguageRow - 1);
    return {0, top, 100, top + 16};
}

// Uses the same table order as FindControlRow; rows with an empty key are skipped, so an empty or
// unknown key returns an empty view.
std::string_view EnglishText(std::string_view key) {
    for (auto table : {FrameControls(), MainPageControls(), AdvancedPageControls(), SupportPageControls()}) {
        for (const auto& c : table) {
            if (!c.text_key.empty() && c.text_key == key) return c.english;
        }
    }
    return {};
}

}  // namespace mivo::content

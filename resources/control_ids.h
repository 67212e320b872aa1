// Control IDs of the main window and the two small dialogs: the one table every layer names controls by.
#pragma once
#include <string_view>

namespace mivo::ctrl {

// A control's ID is also its skin image number and the text key its help line is looked up by, so
// these numbers are fixed by the skin sheets and the language files.

// Skin images that are no control: the three windows' backgrounds and the sliders' thumb.
inline constexpr int kMainBackground = 0;
inline constexpr int kSliderThumb = 1;
inline constexpr int kResetBackground = 80;
inline constexpr int kDeviceCheckBackground = 84;

// Frame buttons of the main window.
inline constexpr int kMinimise = 2;
inline constexpr int kClose = 3;  // title bar
inline constexpr int kMainTab = 4;
inline constexpr int kAdvancedTab = 5;
inline constexpr int kSupportTab = 6;
inline constexpr int kOk = 7;
inline constexpr int kApply = 8;
inline constexpr int kCancel = 9;  // bottom row
inline constexpr int kLanguageButton = 10;

// The three pages.
inline constexpr int kMainPage = 11;
inline constexpr int kAdvancedPage = 12;
inline constexpr int kSupportPage = 13;

// Main settings page.
inline constexpr int kScrollSpeedSlider = 14;
inline constexpr int kPointerSpeedSlider = 15;
inline constexpr int kDoubleClickSpeedSlider = 16;
inline constexpr int kScrollByLines = 17;  // pairs with kScrollByPage
inline constexpr int kScrollByPage = 18;
inline constexpr int kRate125 = 19;  // the polling-rate group, 125 to 1000 Hz in order
inline constexpr int kRate250 = 20;
inline constexpr int kRate500 = 21;
inline constexpr int kRate1000 = 22;
inline constexpr int kFirstDpiMarker = 23;    // markers 23-29: the dpi slot the mouse uses
inline constexpr int kFirstDpiSelector = 30;  // selectors 30-36: the slots in the dpi cycle
inline constexpr int kDpiSlotCount = 7;
inline constexpr int kAcceleration = 37;
inline constexpr int kPointerTrails = 38;
inline constexpr int kDoubleClickAnimation = 39;
inline constexpr int kResetButton = 40;
inline constexpr int kScrollSpeedUp = 41;
inline constexpr int kScrollSpeedDown = 42;

// Advanced page.
inline constexpr int kRightHanded = 43;  // pairs with kLeftHanded
inline constexpr int kLeftHanded = 44;
inline constexpr int kLightAlwaysOn = 45;  // the light group, in AdjustEffect order 1-3
inline constexpr int kLightBreathing = 46;
inline constexpr int kLightOff = 47;
inline constexpr int kBreathingAnimation = 48;
inline constexpr int kAssignmentPicture = 49;
inline constexpr int kFirstKeyDropDown = 50;  // drop-downs 50-55: the functions of mouse buttons 1-6
inline constexpr int kKeyDropDownCount = 6;

// Updates and support page.
inline constexpr int kUpdatesButton = 56;
inline constexpr int kSupportSiteButton = 57;
inline constexpr int kMailButton = 58;
inline constexpr int kSupportFormButton = 59;
inline constexpr int kSecondMailButton = 60;
inline constexpr int kFirmwareLabel = 87;
inline constexpr int kSoftwareLabel = 88;

// Language menu and its rows; rows 63-79 are languages, row 62 chooses nothing.
inline constexpr int kLanguageMenu = 61;
inline constexpr int kFirstLanguageRow = 62;
inline constexpr int kLastLanguageRow = 79;

// Driver-reset dialog.
inline constexpr int kResetConfirm = 81;  // lower left
inline constexpr int kResetCancel = 82;   // lower middle
inline constexpr int kResetClose = 83;    // top right corner

// Device-check dialog.
inline constexpr int kDeviceCheckClose = 85;  // top right corner
inline constexpr int kDeviceCheckOk = 86;     // lower middle

// The window a control lives in, as the headless script and the event log name it.
enum class ControlWindow { Main, DeviceCheck, Reset };

// Names for the controls that scripts and tools reach from outside the program (the shell include
// generated at build time offers each as `control_<name>`).
struct ControlName {
    int id;
    ControlWindow window;
    std::string_view name;
};

inline constexpr ControlName kControlNames[] = {
    {kMinimise, ControlWindow::Main, "minimise"},
    {kClose, ControlWindow::Main, "close"},
    {kMainTab, ControlWindow::Main, "main_tab"},
    {kAdvancedTab, ControlWindow::Main, "advanced_tab"},
    {kSupportTab, ControlWindow::Main, "support_tab"},
    {kOk, ControlWindow::Main, "ok"},
    {kApply, ControlWindow::Main, "apply"},
    {kCancel, ControlWindow::Main, "cancel"},
    {kLanguageButton, ControlWindow::Main, "language"},
    {kResetButton, ControlWindow::Main, "reset"},
    {kResetConfirm, ControlWindow::Reset, "reset_confirm"},
    {kResetCancel, ControlWindow::Reset, "reset_cancel"},
    {kResetClose, ControlWindow::Reset, "reset_close"},
    {kDeviceCheckClose, ControlWindow::DeviceCheck, "devcheck_close"},
    {kDeviceCheckOk, ControlWindow::DeviceCheck, "devcheck_ok"},
};

}  // namespace mivo::ctrl

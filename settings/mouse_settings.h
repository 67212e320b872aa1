// The settings record: every choice the user makes, with its factory values.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace mivo {

// Button-function codes, as stored in Key[] and sent to the mouse unchanged.
namespace keycode {
constexpr uint8_t kClick = 0x01;
constexpr uint8_t kMenu = 0x02;
constexpr uint8_t kUniversalScroll = 0x04;
constexpr uint8_t kBrowserBack = 0x08;
constexpr uint8_t kBrowserForward = 0x10;
constexpr uint8_t kDpiCycle = 0x81;
constexpr uint8_t kScrollUp = 0x82;
constexpr uint8_t kScrollDown = 0x83;
constexpr uint8_t kDisabled = 0x85;
}  // namespace keycode

// One function a mouse button can be given: the name mivoctl shows for it and the text of its
// entry in the window's drop-downs (the same in every language).
struct ButtonFunction {
    uint8_t code;
    std::string_view name;
    std::string_view menu_text;
};

// The functions mouse button 1-6 accepts, in menu order: buttons 1 and 2 take every one, buttons
// 3-6 every one but click and menu. Empty for any other button number.
std::span<const ButtonFunction> ButtonFunctions(int button);
bool ButtonAccepts(int button, int code);

// The seven dpi slots; slot code i+1 is kDpiSlots[i].
constexpr std::array<int32_t, 7> kDpiSlots = {250, 500, 1000, 1250, 1500, 1750, 2000};

struct MouseSettings {
    int32_t CurDPI = 1000;
    int32_t ScrollSpeed = 3;
    int32_t MouseWheel = 1;
    int32_t OnePage = 0;
    int32_t PollingRate = 1000;
    std::array<int32_t, 7> DPISwitch = {1, 1, 1, 1, 1, 1, 1};
    int32_t PointerSpeed = 6;
    int32_t MouseAcceleration = 0;
    int32_t DisplayPointerTrails = 0;
    int32_t DClickSpeed = 7;
    int32_t HandedMode = 2;  // 1 left-handed, 2 right-handed
    int32_t AdjustEffect = 2;  // 1 always on, 2 breathing, 3 off
    // Language item ID 63-79; unset (0) until a profile is loaded.
    int32_t Language = 0;
    std::array<uint8_t, 6> Key = {keycode::kClick, keycode::kMenu, keycode::kUniversalScroll,
                                  keycode::kScrollUp, keycode::kScrollDown, keycode::kDpiCycle};

    bool operator==(const MouseSettings&) const = default;
};

// Factory values (Language left unset).
inline constexpr MouseSettings DefaultSettings{};

// Copies every field except Language.
void CopySettings(const MouseSettings& source, MouseSettings& destination);

// Slot code 1-7 of a dpi value, or 0 when the value is no slot.
int DpiSlotCode(int32_t dpi);

// A field an apply set back to its factory value, named by its profile key.
struct ReplacedValue {
    std::string_view key;
    int32_t was;
    int32_t now;
};

// Gives the fields that would reach the mouse as values it does not accept their factory values:
// the profile keys marked checked_before_apply (a button code outside that button's list, a
// handedness other than 1 or 2, which would leave buttons 1 and 2 as they stand instead of forcing
// them). Fields the reports already encode whatever they hold (rate, dpi, light, on/off flags) are
// left alone. Returns the replaced fields in profile order, empty when the record was acceptable.
std::vector<ReplacedValue> ReplaceUnacceptedValues(MouseSettings& settings);

}  // namespace mivo

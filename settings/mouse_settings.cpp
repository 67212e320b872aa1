// Copy and dpi-slot helpers of the settings record.
#include "settings/mouse_settings.h"

#include <cstddef>

namespace mivo {

namespace {

constexpr ButtonFunction kButtonFunctions[] = {
    {keycode::kClick, "click"},
    {keycode::kMenu, "menu"},
    {keycode::kUniversalScroll, "universal scroll"},
    {keycode::kDisabled, "disabled"},
    {keycode::kBrowserForward, "browser forward"},
    {keycode::kBrowserBack, "browser back"},
    {keycode::kScrollUp, "scroll up"},
    {keycode::kScrollDown, "scroll down"},
    {keycode::kDpiCycle, "dpi cycle"},
};
// Buttons 3-6 are offered every function but click and menu, the first two of the list.
constexpr std::span<const ButtonFunction> kLongList(kButtonFunctions);
constexpr std::span<const ButtonFunction> kShortList = kLongList.subspan(2);

constexpr std::array<std::string_view, 6> kKeyNames = {"Key1", "Key2", "Key3", "Key4", "Key5", "Key6"};

}  // namespace

std::span<const ButtonFunction> ButtonFunctions(int button) {
    if (button == 1 || button == 2) return kLongList;
    if (button >= 3 && button <= 6) return kShortList;
    return {};
}

bool ButtonAccepts(int button, int code) {
    for (const ButtonFunction& f : ButtonFunctions(button)) {
        if (f.code == code) return true;
    }
    return false;
}

std::vector<ReplacedValue> ReplaceUnacceptedValues(MouseSettings& settings) {
    std::vector<ReplacedValue> replaced;
    if (settings.HandedMode != 1 && settings.HandedMode != 2) {
        replaced.push_back({"HandedMode", settings.HandedMode, DefaultSettings.HandedMode});
        settings.HandedMode = DefaultSettings.HandedMode;
    }
    for (std::size_t i = 0; i < settings.Key.size(); ++i) {
        if (ButtonAccepts(static_cast<int>(i) + 1, settings.Key[i])) continue;
        replaced.push_back({kKeyNames[i], settings.Key[i], DefaultSettings.Key[i]});
        settings.Key[i] = DefaultSettings.Key[i];
    }
    return replaced;
}

void CopySettings(const MouseSettings& source, MouseSettings& destination) {
    const int32_t language = destination.Language;
    destination = source;
    destination.Language = language;
}

int DpiSlotCode(int32_t dpi) {
    for (std::size_t i = 0; i < kDpiSlots.size(); ++i) {
        if (kDpiSlots[i] == dpi) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace mivo

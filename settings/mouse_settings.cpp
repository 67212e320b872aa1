// Button functions, the check before an apply, and the copy and dpi-slot helpers of the settings record.
#include "settings/mouse_settings.h"

#include <cstddef>

#include "settings/profile.h"

namespace mivo {

namespace {

// Entries are in drop-down order, and the two that only buttons 1 and 2 take must stay at the
// front, because kShortList is formed by dropping exactly the first two entries.
constexpr ButtonFunction kButtonFunctions[] = {
    {keycode::kClick, "click", "单击"},
    {keycode::kMenu, "menu", "选单"},
    {keycode::kUniversalScroll, "universal scroll", "通用滚动"},
    {keycode::kDisabled, "disabled", "禁用"},
    {keycode::kBrowserForward, "browser forward", "IE 前进"},
    {keycode::kBrowserBack, "browser back", "IE 后退"},
    {keycode::kScrollUp, "scroll up", "向上滚动"},
    {keycode::kScrollDown, "scroll down", "向下滚动"},
    {keycode::kDpiCycle, "dpi cycle", "DPI 循环"},
};
// Buttons 3-6 are offered every function but click and menu, the first two of the list.
constexpr std::span<const ButtonFunction> kLongList(kButtonFunctions);
constexpr std::span<const ButtonFunction> kShortList = kLongList.subspan(2);

}  // namespace

std::span<const ButtonFunction> ButtonFunctions(int button) {
    if (button == 1 || button == 2) return kLongList;
    if (button >= 3 && button <= 6) return kShortList;
    return {};
}

// A linear search of the button's list, so a button outside 1-6 accepts no code. For example,
// ButtonAccepts(3, 0x01) is false because kShortList begins at universal scroll.
bool ButtonAccepts(int button, int code) {
    for (const ButtonFunction& f : ButtonFunctions(button)) {
        if (f.code == code) return true;
    }
    return false;
}

// The factory value is read from DefaultSettings through the same getter that read the bad value.
// For example, Key3 holding 0x01 fails ButtonAccepts(3, 1), so it is set to DefaultSettings.Key[2]
// (0x04) and reported as {"Key3", 1, 4}.
std::vector<ReplacedValue> ReplaceUnacceptedValues(MouseSettings& settings) {
    std::vector<ReplacedValue> replaced;
    for (const ProfileKey& key : ProfileKeys()) {
        if (!key.checked_before_apply) continue;
        const int32_t value = key.get(settings);
        if (ProfileKeyAllows(key, value)) continue;
        const int32_t factory = key.get(DefaultSettings);
        replaced.push_back({key.name, value, factory});
        key.set(settings, factory);
    }
    return replaced;
}

// Language is read before the whole-record assignment and restored after it, so the destination
// keeps its own language, even when source and destination are the same record.
void CopySettings(const MouseSettings& source, MouseSettings& destination) {
    const int32_t language = destination.Language;
    destination = source;
    destination.Language = language;
}

// The slot position i gives code i+1. For example, 1250 is kDpiSlots[3] and gets code 4, while
// 1200 matches no slot and gives 0.
int DpiSlotCode(int32_t dpi) {
    for (std::size_t i = 0; i < kDpiSlots.size(); ++i) {
        if (kDpiSlots[i] == dpi) return static_cast<int>(i) + 1;
    }
    return 0;
}

}  // namespace mivo

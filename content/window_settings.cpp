// Settings record <-> main window controls, and loading the profile at start.
#include "content/window_settings.h"

#include <array>

#include "content/main_controls.h"
#include "resources/control_ids.h"
#include "settings/profile.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_image.h"
#include "toolkit/zyl_slider.h"

namespace mivo::content {

namespace {

// The rate selectors 19-22 stand for the polling rates the profile allows, in order.
std::span<const int32_t> Rates() { return FindProfileKey("PollingRate")->list; }
// Index i of this array pairs with Rates()[i]. When the profile lists fewer than four rates,
// ShowSettings never turns the extra selectors on, and an extra selector that is on stores
// nothing.
constexpr std::array kRateSelectors = {ctrl::kRate125, ctrl::kRate250, ctrl::kRate500, ctrl::kRate1000};
// Handedness 1 (left) and 2 (right), and light effect 1-3, by selector.
constexpr std::array kHandSelectors = {ctrl::kLeftHanded, ctrl::kRightHanded};
// The index plus 1 is the AdjustEffect value: always on is 1, breathing is 2 and off is 3.
constexpr std::array kLightSelectors = {ctrl::kLightAlwaysOn, ctrl::kLightBreathing, ctrl::kLightOff};
// The marker and selector loops add an index to the first id of each block, so the block sizes
// must match the tables and records they walk.
static_assert(ctrl::kDpiSlotCount == static_cast<int>(kDpiSlots.size()));
static_assert(ctrl::kKeyDropDownCount == static_cast<int>(MouseSettings{}.Key.size()));

// Controls the builder always creates; a missing one (a host built otherwise) is skipped.
template <class T>
T* Find(CZylDialog& host, int id) {
    // A control of another type registered under the id also gives null.
    return dynamic_cast<T*>(host.FindCtrl(id));
}

// A hand-edited profile can hold any number for an on/off setting: every non-zero value shows as
// on, and the selector holds 0 or 1, so what it stores back is 0 or 1 too.
void SetOn(CZylDialog& host, int id, int32_t on) {
    if (auto* s = Find<CZylSelector>(host, id)) s->m_bOn = on != 0 ? 1 : 0;
}

// A missing selector returns `fallback`; callers pass the field's current value, so that field
// stays as it was.
int32_t IsOn(CZylDialog& host, int id, int32_t fallback) {
    auto* s = Find<CZylSelector>(host, id);
    return s ? s->m_bOn : fallback;
}

// Out-of-range values are clamped: with bounds 1 to 10, a value of 15 is stored as 10. The max
// check runs before the min check.
void SetSlider(CZylDialog& host, int id, int32_t value) {
    auto* s = Find<CZylSlider>(host, id);
    if (!s) return;
    if (value > s->m_nMax) value = s->m_nMax;
    if (value < s->m_nMin) value = s->m_nMin;
    s->m_nPos = value;
}

int32_t SliderValue(CZylDialog& host, int id, int32_t fallback) {
    auto* s = Find<CZylSlider>(host, id);
    return s ? s->m_nPos : fallback;
}

// First selector among `ids` that is on, as its index; -1 when none.
template <size_t N>
int FirstOn(CZylDialog& host, const std::array<int, N>& ids) {
    // When several selectors are on, the one with the lowest index wins.
    for (size_t i = 0; i < N; ++i) {
        if (auto* s = Find<CZylSelector>(host, ids[i]); s && s->m_bOn) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace

void HideDpiMarkers(CZylDialog& host) {
    for (int i = 0; i < ctrl::kDpiSlotCount; ++i) {
        if (auto* marker = host.FindCtrl(ctrl::kFirstDpiMarker + i)) marker->SetVisible(0);
    }
}

void ShowSettings(CZylDialog& host, MouseSettings& settings) {
    SetSlider(host, ctrl::kScrollSpeedSlider, settings.ScrollSpeed);
    SetOn(host, ctrl::kScrollByLines, settings.MouseWheel);
    // These are two separate selectors, set independently, so both can be on at once.
    SetOn(host, ctrl::kScrollByPage, settings.OnePage);

    const auto rates = Rates();
    // Every rate selector is cleared first. A PollingRate that matches no listed rate therefore
    // leaves all of them off, and storing back then keeps PollingRate unchanged.
    for (int id : kRateSelectors) SetOn(host, id, 0);
    for (size_t i = 0; i < rates.size() && i < kRateSelectors.size(); ++i) {
        if (settings.PollingRate == rates[i]) SetOn(host, kRateSelectors[i], 1);
    }

    for (size_t i = 0; i < settings.DPISwitch.size(); ++i) {
        SetOn(host, ctrl::kFirstDpiSelector + static_cast<int>(i), settings.DPISwitch[i]);
    }

    SetSlider(host, ctrl::kPointerSpeedSlider, settings.PointerSpeed);
    SetOn(host, ctrl::kAcceleration, settings.MouseAcceleration);
    SetOn(host, ctrl::kPointerTrails, settings.DisplayPointerTrails);
    SetSlider(host, ctrl::kDoubleClickSpeedSlider, settings.DClickSpeed);

    for (int id : kHandSelectors) SetOn(host, id, 0);
    // For example, HandedMode 2 turns on kHandSelectors[1]. Values outside 1 to 2 leave both
    // selectors off, so HandedMode is kept on store.
    if (settings.HandedMode >= 1 && settings.HandedMode <= 2) SetOn(host, kHandSelectors[settings.HandedMode - 1], 1);

    for (int id : kLightSelectors) SetOn(host, id, 0);
    // An AdjustEffect outside 1 to 3 leaves all three selectors off, so storing back keeps the old
    // value.
    if (settings.AdjustEffect >= 1 && settings.AdjustEffect <= 3) SetOn(host, kLightSelectors[settings.AdjustEffect - 1], 1);

    for (size_t i = 0; i < settings.Key.size(); ++i) {
        // A code the drop-down does not offer leaves its choice as it was.
        if (auto* c = Find<CZylComboxButton>(host, ctrl::kFirstKeyDropDown + static_cast<int>(i))) {
            c->SelectById(settings.Key[i]);
        }
    }

    HideDpiMarkers(host);
    // DpiSlotCode gives a 1-based slot: code 3 shows the marker at kFirstDpiMarker + 2. Any other
    // code leaves every marker hidden, so CurDPI is kept on store.
    if (const int code = DpiSlotCode(settings.CurDPI); code >= 1 && code <= ctrl::kDpiSlotCount) {
        if (auto* marker = host.FindCtrl(ctrl::kFirstDpiMarker + code - 1)) marker->SetVisible(1);
    }

    // The result is ignored here. An unknown or unloadable language keeps the old faces and leaves
    // settings.Language as it was.
    SetLanguageButtonFaces(host, settings, settings.Language);
}

bool StoreFromControls(CZylDialog& host, MouseSettings& settings) {
    settings.ScrollSpeed = SliderValue(host, ctrl::kScrollSpeedSlider, settings.ScrollSpeed);
    settings.MouseWheel = IsOn(host, ctrl::kScrollByLines, settings.MouseWheel);
    settings.OnePage = IsOn(host, ctrl::kScrollByPage, settings.OnePage);

    const auto rates = Rates();
    // Nothing is stored when no rate selector is on, or when the first one that is on has no
    // listed rate.
    if (const int i = FirstOn(host, kRateSelectors); i >= 0 && static_cast<size_t>(i) < rates.size()) {
        settings.PollingRate = rates[static_cast<size_t>(i)];
    }

    for (size_t i = 0; i < settings.DPISwitch.size(); ++i) {
        settings.DPISwitch[i] = IsOn(host, ctrl::kFirstDpiSelector + static_cast<int>(i), settings.DPISwitch[i]);
    }

    settings.PointerSpeed = SliderValue(host, ctrl::kPointerSpeedSlider, settings.PointerSpeed);
    settings.MouseAcceleration = IsOn(host, ctrl::kAcceleration, settings.MouseAcceleration);
    settings.DisplayPointerTrails = IsOn(host, ctrl::kPointerTrails, settings.DisplayPointerTrails);
    settings.DClickSpeed = SliderValue(host, ctrl::kDoubleClickSpeedSlider, settings.DClickSpeed);

    if (const int i = FirstOn(host, kHandSelectors); i >= 0) settings.HandedMode = i + 1;
    if (const int i = FirstOn(host, kLightSelectors); i >= 0) settings.AdjustEffect = i + 1;

    for (size_t i = 0; i < settings.Key.size(); ++i) {
        if (auto* c = Find<CZylComboxButton>(host, ctrl::kFirstKeyDropDown + static_cast<int>(i))) {
            // m_nSelId is narrowed to uint8_t; it holds a code taken from ButtonFunctions.
            settings.Key[i] = static_cast<uint8_t>(c->m_nSelId);
        }
    }

    // The first visible marker sets CurDPI from kDpiSlots, and with none visible CurDPI is kept.
    for (size_t i = 0; i < kDpiSlots.size(); ++i) {
        auto* marker = host.FindCtrl(ctrl::kFirstDpiMarker + static_cast<int>(i));
        if (marker && marker->m_bVisible) {
            settings.CurDPI = kDpiSlots[i];
            break;
        }
    }

    // The record is updated whether or not the save succeeds; only the returned value tells the
    // two cases apart.
    return SaveProfile(ProfilePath(), settings);
}

void LoadAndShowProfile(CZylDialog& host, MouseSettings& settings) {
    // LoadProfile's result is not checked, so ShowSettings shows whatever the record holds
    // afterwards.
    LoadProfile(ProfilePath(), settings);
    ShowSettings(host, settings);
}

}  // namespace mivo::content

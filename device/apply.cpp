// Applying settings to the system and the mouse, and polling the mouse's current dpi step.
#include "device/apply.h"

#include <string>

#include "platform/platform.h"
#include "settings/pointer.h"

namespace mivo {

void ForceHandedness(MouseSettings& settings) {
    if (settings.HandedMode == 1) {
        settings.Key[0] = keycode::kMenu;
        settings.Key[1] = keycode::kClick;
    } else if (settings.HandedMode == 2) {
        settings.Key[0] = keycode::kClick;
        settings.Key[1] = keycode::kMenu;
    }
}

ApplyResult ApplySettings(DeviceLink& link, MouseSettings& settings, ApplyFlags& flags,
                          const StoreAndSave& store_and_save) {
    flags.ApplyBusy = 1;
    ApplyResult result;
    result.pointer_not_applied = ApplyPointerSettings(settings).not_applied;
    if (!EnsureOpen(link)) {
        flags.ApplyBusy = 0;
        platform::Report("device.apply", "nomouse");
        result.status = ApplyStatus::NoMouse;
        return result;
    }
    Pause(200);
    // Before the handedness step, so that a handedness the mouse has no use for still forces
    // buttons 1 and 2; the replacements are then saved with them, so the profile says what the
    // mouse got and the next apply has nothing to replace.
    result.replaced = ReplaceUnacceptedValues(settings);
    for (const ReplacedValue& r : result.replaced) {
        platform::Report("device.replaced",
                         std::string(r.key) + " " + std::to_string(r.was) + " " + std::to_string(r.now));
    }
    ForceHandedness(settings);
    if (store_and_save) store_and_save(settings);
    Pause(200);
    const SequenceResult sent = SendSettingsReports(link, settings);
    // Busy only while the apply runs: a failed apply must not suspend the dpi poll (and with it
    // the reopening of the link) for the rest of the run.
    flags.ApplyBusy = 0;
    if (!sent.accepted()) {
        result.status = ApplyStatus::Refused;
        result.refused = sent.refused;
        return result;
    }
    flags.ApplyDone = 1;
    result.status = ApplyStatus::Done;
    return result;
}

namespace {
// The last dpi answer of a run.
struct DpiPollState {
    uint8_t last_code = 0;
};
}  // namespace

uint8_t& LastDpiCode() { return platform::CurrentRun().State<DpiPollState>().last_code; }

PollResult PollDpi(DeviceLink& link, const ApplyFlags& flags, uint8_t& last_code, bool force) {
    if (flags.ApplyBusy != 0) return PollResult{PollStatus::Skipped};
    if (!EnsureOpen(link)) return PollResult{PollStatus::NoMouse};
    uint8_t code = 0;
    if (!QueryDpiCode(link, code)) return PollResult{PollStatus::QueryFailed};
    if (code == last_code && !force) return PollResult{PollStatus::Unchanged, code};
    last_code = code;
    return PollResult{PollStatus::Update, code, DpiOfSlotCode(code)};
}

}  // namespace mivo

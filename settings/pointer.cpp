// Writes the system pointer settings from the settings record through the platform service.
#include "settings/pointer.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

#include "platform/platform.h"
#include "platform/pointer_settings.h"

namespace mivo {

PointerValues ComputePointerValues(const MouseSettings& s) {
    PointerValues v{};
    v.trails = s.DisplayPointerTrails != 0 ? 3u : 0u;
    v.mouse_params = s.MouseAcceleration != 0 ? std::array<int, 3>{0, 1, 2} : std::array<int, 3>{0, 0, 0};
    // Hand-edited profiles are not range-checked: hold the steps to what the controls offer so a
    // stray value cannot become a negative (huge unsigned) double-click time or an invalid speed.
    const int64_t click_step = std::clamp<int64_t>(s.DClickSpeed, 1, 11);
    // Steps 1 to 11 give 1200 ms down to 200 ms. The factory step 7 gives 1300 - 700 = 600 ms.
    v.double_click_ms = static_cast<uint32_t>(1300 - 100 * click_step);
    // The arithmetic is done in 64 bits so extreme values cannot overflow before the clamp. The
    // factory PointerSpeed 6 gives 11, and 11 would give 21, which is held to 20.
    v.speed = static_cast<int>(std::clamp<int64_t>(2 * static_cast<int64_t>(s.PointerSpeed) - 1, 1, 20));
    // Line scrolling wins when both flags are set. When neither is set, write_wheel stays false
    // and the system's wheel setting is left untouched.
    if (s.MouseWheel != 0) {
        v.write_wheel = true;
        // A negative count would otherwise read as the page-scroll value.
        v.wheel_lines = static_cast<uint32_t>(std::max<int32_t>(s.ScrollSpeed, 0));
    } else if (s.OnePage != 0) {
        v.write_wheel = true;
        v.wheel_lines = platform::kWheelPageScroll;
    }
    return v;
}

DevicePointerValues ComputeDevicePointerValues(const MouseSettings& settings) {
    const PointerValues v = ComputePointerValues(settings);
    DevicePointerValues d{};
    // For example, speed 1 gives -0.9, speed 11 gives 0.1, and speed 20 gives 1.0.
    d.accel_speed = std::clamp((static_cast<float>(v.speed) - 10.0f) / 10.0f, -1.0f, 1.0f);
    d.adaptive = settings.MouseAcceleration != 0;
    if (d.adaptive) {
        // X's own default is twice as fast beyond 4 pixels; speed 10 gives that, 1 and 20 give
        // 1.1 and 3 times.
        const int numerator = 10 + v.speed;
        // The ratio is reduced to lowest terms. Speed 15 gives 25/10, stored as 5/2; speed 11
        // gives 21/10, which stays as it is.
        const int common = std::gcd(numerator, 10);
        d.core = {numerator / common, 10 / common, 4};
        d.core_has_speed = true;
    } else {
        // The 1/1 ratio with threshold 0 means no acceleration. It carries no speed, so a
        // core-only apply cannot count speed as written.
        d.core = {1, 1, 0};
        d.core_has_speed = false;
    }
    return d;
}

// Fewer than two profiles leaves no flat slot at index 1. For example, count 3 gives {1,0,0} when
// adaptive and {0,1,0} when flat.
std::optional<std::vector<uint8_t>> AccelProfileFlags(size_t count, bool adaptive) {
    if (count < 2) return std::nullopt;
    std::vector<uint8_t> flags(count, 0);
    flags[adaptive ? 0 : 1] = 1;
    return flags;
}

namespace {

// These texts are the entries of not_applied and of the "pointer.not-applied" report.
constexpr const char* kSpeed = "pointer speed";
constexpr const char* kAcceleration = "acceleration";
constexpr const char* kTrails = "trails";
constexpr const char* kDoubleClick = "double-click time";
constexpr const char* kWheel = "wheel lines";

// Speed and acceleration through the devices' properties or the core control; false for each
// that nothing took.
void ApplyToDevices(platform::PointerDevices& devices, const DevicePointerValues& d, bool& speed_ok, bool& accel_ok) {
    // A flag turns true if any one device accepted that write, so a single accepting device among
    // refusing ones still counts as applied.
    speed_ok = accel_ok = false;
    const std::vector<int> ids = devices.AccelDevices();
    for (const int id : ids) {
        const bool speed = devices.SetAccelSpeed(id, d.accel_speed);
        bool profile = false;
        // If the profile cannot be read, or the device names fewer than two profiles, profile
        // stays false and is reported as "refused".
        if (const auto current = devices.GetAccelProfile(id)) {
            if (const auto flags = AccelProfileFlags(current->size(), d.adaptive)) {
                profile = devices.SetAccelProfile(id, *flags);
            }
        }
        char args[64];
        std::snprintf(args, sizeof args, "%d %.2f %s %s %s", id, static_cast<double>(d.accel_speed),
                      d.adaptive ? "adaptive" : "flat", speed ? "ok" : "refused", profile ? "ok" : "refused");
        platform::Report("pointer.device", args);
        speed_ok = speed_ok || speed;
        accel_ok = accel_ok || profile;
    }
    // The core control is tried only when no device has the acceleration properties. Devices that
    // exist but refuse every write do not lead to the core control.
    if (!ids.empty()) return;
    const bool core = devices.SetCoreControl(d.core);
    platform::Report("pointer.core", std::to_string(d.core.numerator) + " " + std::to_string(d.core.denominator) + " " +
                                         std::to_string(d.core.threshold) + (core ? " ok" : " refused"));
    accel_ok = core;
    speed_ok = core && d.core_has_speed;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) out += (out.empty() ? "" : ",") + n;
    return out;
}

}  // namespace

PointerApplyResult ApplyPointerSettings(const MouseSettings& settings) {
    PointerApplyResult result;
    const PointerValues v = ComputePointerValues(settings);
    // With the settings service present, all five writes go through it and not_applied is returned
    // empty.
    platform::PointerSettings* pointer = platform::Current().pointer;
    if (pointer) {
        using platform::kPointerBroadcast;
        using platform::kPointerUpdateProfile;
        pointer->SetMouseTrails(v.trails, kPointerUpdateProfile);
        pointer->SetMouseParams(v.mouse_params, kPointerUpdateProfile);
        pointer->SetDoubleClickTime(v.double_click_ms, kPointerUpdateProfile);
        pointer->SetMouseSpeed(v.speed, kPointerUpdateProfile | kPointerBroadcast);
        if (v.write_wheel) pointer->SetWheelScrollLines(v.wheel_lines, kPointerUpdateProfile | kPointerBroadcast);
        return result;
    }
    platform::PointerDevices* devices = platform::Current().pointer_devices;
    bool speed_ok = false;
    bool accel_ok = false;
    if (devices) {
        ApplyToDevices(*devices, ComputeDevicePointerValues(settings), speed_ok, accel_ok);
    } else {
        platform::Report("pointer.unavailable", "apply");
    }
    // In the order the settings are written where they all exist.
    result.not_applied.push_back(kTrails);
    if (!accel_ok) result.not_applied.push_back(kAcceleration);
    result.not_applied.push_back(kDoubleClick);
    if (!speed_ok) result.not_applied.push_back(kSpeed);
    if (v.write_wheel) result.not_applied.push_back(kWheel);
    // With no device service, "pointer.unavailable" has already been reported, so no second report
    // is made.
    if (devices) platform::Report("pointer.not-applied", Joined(result.not_applied));
    return result;
}

void EnableDragFullWindows() {
    platform::PointerSettings* pointer = platform::Current().pointer;
    if (!pointer) {
        platform::Report("pointer.unavailable", "drag-full-windows");
        return;
    }
    // There is no device fallback here; without the settings service this only reports.
    pointer->SetDragFullWindows(true, platform::kPointerNoPersist);
}

}  // namespace mivo

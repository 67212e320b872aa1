// The system pointer settings that go with the mouse, written from the settings record.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/pointer_settings.h"

#include "settings/mouse_settings.h"

namespace mivo {

// The values the five writes of ApplyPointerSettings pass, computed from the record.
struct PointerValues {
    uint32_t trails;                  // 3 when trails are on, else 0
    std::array<int, 3> mouse_params;  // {0, 1, 2} with acceleration, else {0, 0, 0}
    uint32_t double_click_ms;         // 1300 - 100 x step, step held to 1-11
    int speed;                        // 2 x PointerSpeed - 1, held to 1-20
    bool write_wheel;                 // false when neither lines nor page scrolling is chosen
    uint32_t wheel_lines;             // ScrollSpeed (never negative), or the page-scroll value
};
PointerValues ComputePointerValues(const MouseSettings& settings);

// The profile's speed and acceleration as pointer devices take them (see platform::PointerDevices).
struct DevicePointerValues {
    float accel_speed;                     // (speed - 10) / 10: speed 10, the middle, is the driver's 0
    bool adaptive;                         // the adaptive profile with acceleration, else the flat one
    platform::CorePointerControl core;     // with acceleration (10 + speed) / 10 beyond 4 pixels, else none
    bool core_has_speed;                   // the core control holds a speed only as part of acceleration
};
DevicePointerValues ComputeDevicePointerValues(const MouseSettings& settings);

// A device's profile flags with only the adaptive (first) or the flat (second) profile enabled and
// any others cleared; nullopt when the device names fewer than two profiles.
std::optional<std::vector<uint8_t>> AccelProfileFlags(size_t count, bool adaptive);

// What ApplyPointerSettings could not write: names of the profile's pointer settings ("trails",
// "double-click time", ...) that stay in the profile only, in the order the settings are listed.
struct PointerApplyResult {
    std::vector<std::string> not_applied;
};

// Writes trails, acceleration, double-click time, pointer speed and wheel lines, in that order,
// through the platform's pointer settings service; results are not examined. Without it, through
// the pointer devices: speed and acceleration to every device with the acceleration properties,
// or to the core pointer control when there is none; trails, double-click time and wheel lines
// have no such setting and are listed as not applied, as is whatever a write refused. Without
// either service nothing is written, everything is listed and "pointer.unavailable" is reported.
PointerApplyResult ApplyPointerSettings(const MouseSettings& settings);

// Turns on showing window contents while dragging, for this session only (nothing persisted).
void EnableDragFullWindows();

}  // namespace mivo

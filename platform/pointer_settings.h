// Pointer settings service: the system-wide mouse parameters the utility writes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace mivo::platform {

// How a change is stored: bit 0 writes the user profile, bit 1 broadcasts the change.
enum PointerWriteFlags : unsigned {
    kPointerNoPersist = 0,
    kPointerUpdateProfile = 1,
    kPointerBroadcast = 2,
};

// The scroll-lines value that means "one page per notch".
constexpr uint32_t kWheelPageScroll = 0xFFFFFFFFu;

class PointerSettings {
public:
    virtual ~PointerSettings() = default;
    virtual bool SetMouseTrails(uint32_t length, unsigned flags) = 0;
    virtual bool SetMouseParams(const std::array<int, 3>& thresholds_and_accel, unsigned flags) = 0;
    virtual bool SetDoubleClickTime(uint32_t ms, unsigned flags) = 0;
    virtual bool SetMouseSpeed(int speed, unsigned flags) = 0;
    virtual bool SetWheelScrollLines(uint32_t lines, unsigned flags) = 0;
    virtual bool SetDragFullWindows(bool on, unsigned flags) = 0;
};

// The core pointer's acceleration as an X server keeps it: motion beyond `threshold` pixels at
// once is multiplied by numerator / denominator.
struct CorePointerControl {
    int numerator = 1;
    int denominator = 1;
    int threshold = 0;
    bool operator==(const CorePointerControl&) const = default;
};

// The pointer settings of a system that has none of the above: the pointer devices' acceleration
// properties where their driver has them (the X input properties "libinput Accel Speed" and
// "libinput Accel Profile Enabled"), and the core pointer control. Each call reads or writes one
// thing; what to write is the core's to decide.
class PointerDevices {
public:
    virtual ~PointerDevices() = default;
    // The pointer devices that have an acceleration speed property, by the system's device ID.
    virtual std::vector<int> AccelDevices() = 0;
    // The acceleration speed, -1 (slowest) to 1 (fastest); nullopt when it cannot be read.
    virtual std::optional<float> GetAccelSpeed(int device) = 0;
    virtual bool SetAccelSpeed(int device, float speed) = 0;
    // The enabled flag of each acceleration profile the driver knows, in its order (adaptive,
    // flat, then any newer ones); nullopt when it cannot be read.
    virtual std::optional<std::vector<uint8_t>> GetAccelProfile(int device) = 0;
    virtual bool SetAccelProfile(int device, const std::vector<uint8_t>& enabled) = 0;
    virtual std::optional<CorePointerControl> GetCoreControl() = 0;
    virtual bool SetCoreControl(const CorePointerControl& control) = 0;
};

}  // namespace mivo::platform

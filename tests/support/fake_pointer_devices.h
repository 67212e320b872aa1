// A pointer-device property layer in memory, as a driver keeps it: per device its acceleration
// speed and profile flags (a device can refuse writes), and the core pointer control.
#pragma once
#include <map>
#include <optional>
#include <vector>

#include "platform/pointer_settings.h"

namespace mivo::test {

// Every getter and setter looks its device up with map::at, so an unknown id throws
// std::out_of_range. The map keeps ids sorted, so AccelDevices lists them in ascending order.
class FakePointerDevices final : public platform::PointerDevices {
public:
    struct Device {
        float speed = 0;
        // SetAccelProfile accepts only a vector of the current length, so the number of slots set
        // here stays fixed for the device.
        std::vector<uint8_t> profile{1, 0};
        bool refuses = false;
    };
    std::map<int, Device> devices;
    platform::CorePointerControl core{2, 1, 4};
    bool core_refuses = false;
    // The count includes refused writes.
    int core_writes = 0;

    std::vector<int> AccelDevices() override {
        std::vector<int> ids;
        for (const auto& [id, d] : devices) ids.push_back(id);
        return ids;
    }
    std::optional<float> GetAccelSpeed(int id) override { return devices.at(id).speed; }
    bool SetAccelSpeed(int id, float speed) override {
        Device& d = devices.at(id);
        // A refusing device, or a speed outside -1..1, leaves the stored speed unchanged and
        // returns false.
        if (d.refuses || speed < -1 || speed > 1) return false;
        d.speed = speed;
        return true;
    }
    std::optional<std::vector<uint8_t>> GetAccelProfile(int id) override { return devices.at(id).profile; }
    bool SetAccelProfile(int id, const std::vector<uint8_t>& enabled) override {
        Device& d = devices.at(id);
        if (d.refuses || enabled.size() != d.profile.size()) return false;
        d.profile = enabled;
        return true;
    }
    std::optional<platform::CorePointerControl> GetCoreControl() override { return core; }
    bool SetCoreControl(const platform::CorePointerControl& c) override {
        ++core_writes;
        if (core_refuses) return false;
        core = c;
        return true;
    }
};

}  // namespace mivo::test

// A clock that unplugs the simulated mouse when a sleep reaches a set time, to cut an apply between reports.
#pragma once
#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_hid.h"

namespace mivo::test {

class UnplugClock final : public platform::Clock {
public:
    UnplugClock(platform::sim::SimClock& time, platform::sim::SimHidBus& bus) : time_(time), bus_(bus) {}

    // The first sleep that ends at or after `at_ms` unplugs the mouse (once).
    void UnplugAt(int64_t at_ms) { at_ = at_ms; }

    int64_t Now() override { return time_.Now(); }
    void Sleep(int64_t ms) override {
        time_.Sleep(ms);
        if (at_ && time_.Now() >= *at_) {
            at_.reset();
            bus_.Unplug();
        }
    }

private:
    platform::sim::SimClock& time_;
    platform::sim::SimHidBus& bus_;
    std::optional<int64_t> at_;
};

}  // namespace mivo::test

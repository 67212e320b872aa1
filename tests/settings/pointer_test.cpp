// System pointer settings written from the record: order, values and flags of each write.
#include "settings/pointer.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_services.h"
#include "support/fake_pointer_devices.h"

namespace mivo {
namespace {

// Each test gets a simulated clock and an event log on it, a simulated pointer-settings service
// that logs its writes there, and a ScopedRun that installs the service and the log as the current
// services. The members are declared in dependency order and are built in that order: log_ takes
// clock_, pointer_ takes log_, and services_ takes both.
class PointerTest : public ::testing::Test {
protected:
    // Event lines without their time stamps.
    std::vector<std::string> Events() const {
        std::vector<std::string> out;
        // Everything up to and including the first space is dropped, so the time stamp goes and
        // the event name and its values stay. A line with no space gives npos, and npos + 1 wraps
        // to 0, which keeps the whole line.
        for (const std::string& line : log_.Lines()) out.push_back(line.substr(line.find(' ') + 1));
        return out;
    }

    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::sim::SimPointerSettings pointer_{log_};
    platform::ScopedRun services_{platform::Services{.pointer = &pointer_, .diagnostics = &log_}};
};

// DefaultSettings gives five writes in this order, each with the flag number last. PointerSpeed 6
// becomes speed 2*6-1 = 11. DClickSpeed 7 becomes 600 ms. ScrollSpeed 3 becomes 3 wheel lines.
TEST_F(PointerTest, FactoryValuesInOrderWithTheirFlags) {
    ApplyPointerSettings(DefaultSettings);
    EXPECT_EQ(Events(), (std::vector<std::string>{"pointer.trails 0 1", "pointer.mouse 0 0 0 1",
                                                  "pointer.dclick 600 1", "pointer.speed 11 3",
                                                  "pointer.wheel 3 3"}));
}

TEST_F(PointerTest, ValuesOverTheControlRanges) {
    // Expected values for steps 1..11. The double-click time falls by 100 ms a step, from 1200 to
    // 200. The speed is 2*step-1, which for step 11 gives 21, and that is held to 20.
    const uint32_t dclick[] = {1200, 1100, 1000, 900, 800, 700, 600, 500, 400, 300, 200};
    const int speed[] = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20};
    for (int step = 1; step <= 11; ++step) {
        MouseSettings s;
        s.DClickSpeed = step;
        s.PointerSpeed = step;
        const PointerValues v = ComputePointerValues(s);
        EXPECT_EQ(v.double_click_ms, dclick[step - 1]) << step;
        EXPECT_EQ(v.speed, speed[step - 1]) << step;
    }
}

// The wheel takes ScrollSpeed lines whenever MouseWheel is set, even with OnePage on. Only OnePage
// alone gives kWheelPageScroll. With neither, nothing is written and wheel_lines stays empty.
TEST_F(PointerTest, SwitchesAndWheelModes) {
    struct Case {
        const char* what;
        int trails, accel, wheel, one_page, scroll;
        uint32_t expect_trails;
        std::array<int, 3> expect_params;
        std::optional<uint32_t> expect_wheel;
    } cases[] = {
        {"trails on", 1, 0, 1, 0, 3, 3, {0, 0, 0}, 3u},
        {"acceleration on", 0, 1, 1, 0, 3, 0, {0, 1, 2}, 3u},
        {"lines win over page", 0, 0, 1, 1, 7, 0, {0, 0, 0}, 7u},
        {"one page per notch", 0, 0, 0, 1, 7, 0, {0, 0, 0}, platform::kWheelPageScroll},
        {"neither: wheel left alone", 0, 0, 0, 0, 7, 0, {0, 0, 0}, std::nullopt},
        {"negative lines are not page scrolling", 0, 0, 1, 0, -1, 0, {0, 0, 0}, 0u},
    };
    for (const Case& c : cases) {
        // A fresh service for each case keeps its optional fields empty until this case writes
        // them. The nested ScopedRun replaces the fixture's services for the body of the loop.
        platform::sim::SimPointerSettings pointer(log_);
        platform::ScopedRun scoped(platform::Services{.pointer = &pointer, .diagnostics = &log_});
        MouseSettings s;
        s.DisplayPointerTrails = c.trails;
        s.MouseAcceleration = c.accel;
        s.MouseWheel = c.wheel;
        s.OnePage = c.one_page;
        s.ScrollSpeed = c.scroll;
        ApplyPointerSettings(s);
        EXPECT_EQ(pointer.trails, c.expect_trails) << c.what;
        EXPECT_EQ(pointer.mouse_params, c.expect_params) << c.what;
        EXPECT_EQ(pointer.wheel_lines, c.expect_wheel) << c.what;
        // A default MouseSettings has PointerSpeed 6, so every case writes speed 11.
        EXPECT_EQ(pointer.speed, 11) << c.what;
    }
}

// Values below step 1 (0 and -5) give 1200 ms and speed 1. Values above the top (14, 12 and
// INT32_MAX) give 200 ms and speed 20, and INT32_MAX does not wrap.
TEST_F(PointerTest, HandEditedValuesOutsideTheRangesAreHeldToThem) {
    struct Case {
        int dclick, pointer;
        uint32_t expect_ms;
        int expect_speed;
    } cases[] = {{0, 0, 1200, 1}, {-5, -5, 1200, 1}, {14, 12, 200, 20}, {INT32_MAX, INT32_MAX, 200, 20}};
    for (const Case& c : cases) {
        MouseSettings s;
        s.DClickSpeed = c.dclick;
        s.PointerSpeed = c.pointer;
        const PointerValues v = ComputePointerValues(s);
        EXPECT_EQ(v.double_click_ms, c.expect_ms) << c.dclick;
        EXPECT_EQ(v.speed, c.expect_speed) << c.pointer;
    }
}

TEST_F(PointerTest, DragFullWindowsIsNotPersisted) {
    EnableDragFullWindows();
    // The event carries value 1 with flag 0, unlike the flag 1 of the writes from
    // ApplyPointerSettings.
    EXPECT_EQ(Events(), (std::vector<std::string>{"pointer.drag-full 1 0"}));
}

// With services that have no pointer service, each entry point logs one pointer.unavailable line
// that names itself and writes nothing. The fixture's pointer_ is no longer current, so its trails
// stay unset.
TEST_F(PointerTest, WithoutTheServiceNothingIsWrittenAndItIsReported) {
    platform::ScopedRun none(platform::Services{.diagnostics = &log_});
    ApplyPointerSettings(DefaultSettings);
    EnableDragFullWindows();
    EXPECT_EQ(Events(), (std::vector<std::string>{"pointer.unavailable apply",
                                                  "pointer.unavailable drag-full-windows"}));
    EXPECT_FALSE(pointer_.trails.has_value());
}

// The profile's speed and acceleration as pointer devices take them: the driver's speed -1..1
// with its middle at the middle speed, the adaptive or flat profile, and the core control.
TEST(DevicePointerValues, SpeedAndAccelerationTable) {
    // The table gives accel_speed as (speed-10)/10, so speed 1 gives -0.9 and speed 20 gives 1.0.
    // With acceleration, the core control is (speed+10)/10 with threshold 4: speed 19 gives 29/10,
    // and speed 20 gives 30/10, reduced to 3/1. Without acceleration, the core is {1, 1, 0} and
    // carries no speed. PointerSpeed 0 reads as 1.
    const struct {
        int pointer_speed;  // the profile's PointerSpeed (speed 2 x it - 1, held to 1-20)
        int accel;
        float accel_speed;
        platform::CorePointerControl core;
        bool core_has_speed;
    } cases[] = {
        {1, 1, -0.9f, {11, 10, 4}, true},  {5, 1, -0.1f, {19, 10, 4}, true}, {6, 1, 0.1f, {21, 10, 4}, true},
        {10, 1, 0.9f, {29, 10, 4}, true},  {11, 1, 1.0f, {3, 1, 4}, true},   {0, 1, -0.9f, {11, 10, 4}, true},
        {6, 0, 0.1f, {1, 1, 0}, false},    {11, 0, 1.0f, {1, 1, 0}, false},
    };
    for (const auto& c : cases) {
        MouseSettings s;
        s.PointerSpeed = c.pointer_speed;
        s.MouseAcceleration = c.accel;
        const DevicePointerValues d = ComputeDevicePointerValues(s);
        EXPECT_NEAR(d.accel_speed, c.accel_speed, 1e-6) << c.pointer_speed;
        EXPECT_EQ(d.adaptive, c.accel != 0);
        EXPECT_EQ(d.core, c.core) << c.pointer_speed << ' ' << c.accel;
        EXPECT_EQ(d.core_has_speed, c.core_has_speed);
    }
    // The result has one flag per profile slot. Slot 0 is set for the adaptive profile, slot 1 for
    // the flat one, and any further slots stay 0. With fewer than two slots the result is nullopt.
    EXPECT_EQ(AccelProfileFlags(2, true), (std::vector<uint8_t>{1, 0}));
    EXPECT_EQ(AccelProfileFlags(2, false), (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(AccelProfileFlags(3, false), (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(AccelProfileFlags(1, true), std::nullopt);
    EXPECT_EQ(AccelProfileFlags(0, false), std::nullopt);
}

// Device 8 keeps the default two-slot profile. Device 11 has three slots. No pointer service is
// installed, so trails, double-click time and wheel lines are reported as not applied, all in a
// single pointer.not-applied log line.
TEST(DevicePointerApply, DevicesTakeSpeedAndAccelerationAndTheRestIsListed) {
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    test::FakePointerDevices fake;
    fake.devices[8] = {};
    fake.devices[11] = {0.5f, {1, 0, 0}};  // a driver with a third (custom) profile
    platform::ScopedRun run(platform::Services{.pointer_devices = &fake, .diagnostics = &log});
    MouseSettings s = DefaultSettings;
    s.PointerSpeed = 8;  // speed 15
    s.MouseAcceleration = 0;
    PointerApplyResult r = ApplyPointerSettings(s);
    EXPECT_EQ(r.not_applied, (std::vector<std::string>{"trails", "double-click time", "wheel lines"}));
    // PointerSpeed 8 gives speed 15, and (15-10)/10 = 0.5 reaches both devices.
    for (const int id : {8, 11}) EXPECT_FLOAT_EQ(fake.devices[id].speed, 0.5f) << id;
    EXPECT_EQ(fake.devices[8].profile, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(fake.devices[11].profile, (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(fake.core_writes, 0);  // the devices' own acceleration, not the core's on top
    EXPECT_EQ(log.Lines("pointer.not-applied").size(), 1u);

    // Without a wheel choice the wheel is not a setting left out; a refusing device lists nothing
    // more while another takes the values.
    s.MouseWheel = 0;
    s.OnePage = 0;
    // While device 11 still takes the speed and the profile, device 8 refusing adds nothing to the
    // not-applied list.
    fake.devices[8].refuses = true;
    r = ApplyPointerSettings(s);
    EXPECT_EQ(r.not_applied, (std::vector<std::string>{"trails", "double-click time"}));
    fake.devices[11].refuses = true;
    r = ApplyPointerSettings(s);
    // Only when every device refuses are acceleration and pointer speed reported as not applied.
    EXPECT_EQ(r.not_applied, (std::vector<std::string>{"trails", "acceleration", "double-click time", "pointer speed"}));
}

TEST(DevicePointerApply, WithoutDevicePropertiesTheCoreControlTakesAcceleration) {
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    test::FakePointerDevices fake;
    platform::ScopedRun run(platform::Services{.pointer_devices = &fake, .diagnostics = &log});
    MouseSettings s = DefaultSettings;
    s.MouseAcceleration = 1;
    s.PointerSpeed = 3;  // speed 5: 15/10 -> 3/2
    EXPECT_EQ(ApplyPointerSettings(s).not_applied, (std::vector<std::string>{"trails", "double-click time", "wheel lines"}));
    // The fake starts with no devices, so the core control takes the values. Speed 5 gives
    // (5+10)/10, which reduces to {3, 2} with threshold 4.
    EXPECT_EQ(fake.core, (platform::CorePointerControl{3, 2, 4}));
    // No acceleration: none on the core pointer either, and the speed has nowhere to go.
    s.MouseAcceleration = 0;
    EXPECT_EQ(ApplyPointerSettings(s).not_applied,
              (std::vector<std::string>{"trails", "double-click time", "pointer speed", "wheel lines"}));
    // Without acceleration the core is written {1, 1, 0}, and the pointer speed is listed because
    // nothing took it.
    EXPECT_EQ(fake.core, (platform::CorePointerControl{1, 1, 0}));
    fake.core_refuses = true;
    s.MouseAcceleration = 1;
    EXPECT_EQ(ApplyPointerSettings(s).not_applied,
              (std::vector<std::string>{"trails", "acceleration", "double-click time", "pointer speed", "wheel lines"}));
    // A refused core write is reported through not_applied and never as pointer.unavailable,
    // because the device service itself is present.
    EXPECT_EQ(log.Lines("pointer.unavailable").size(), 0u);
}

}  // namespace
}  // namespace mivo

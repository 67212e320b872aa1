// The X pointer settings on the test display: the core pointer control read back, and device
// acceleration properties put on the display's XTEST pointer, as the libinput driver has them.
// GoogleTest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/xinput_pointer.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "settings/pointer.h"

namespace mivo::platform::linux_backend {
namespace {

// A second connection of the test's own, to see what the backend did and to set the scene.
class XInputPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        if (!display_) GTEST_SKIP() << "no X display (run in Xvfb)";
        XGetPointerControl(display_, &saved_.numerator, &saved_.denominator, &saved_.threshold);
    }
    void TearDown() override {
        if (!display_) return;
        for (const int id : decorated_) {
            XIDeleteProperty(display_, id, XInternAtom(display_, "libinput Accel Speed", False));
            XIDeleteProperty(display_, id, XInternAtom(display_, "libinput Accel Profile Enabled", False));
        }
        XChangePointerControl(display_, True, True, saved_.numerator, saved_.denominator, saved_.threshold);
        XCloseDisplay(display_);
    }
    // Slave pointers of the display (Xvfb: the XTEST pointer).
    std::vector<int> SlavePointers() {
        std::vector<int> ids;
        int n = 0;
        XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &n);
        for (int i = 0; i < n; ++i) {
            if (info[i].use == XISlavePointer) ids.push_back(info[i].deviceid);
        }
        XIFreeDeviceInfo(info);
        return ids;
    }
    // Gives a device the two properties as the libinput driver lays them out.
    void Decorate(int id, float speed, std::vector<unsigned char> profile) {
        unsigned char item[sizeof speed];  // XI 2 takes 32-bit items as 32 bits
        std::memcpy(item, &speed, sizeof speed);
        XIChangeProperty(display_, id, XInternAtom(display_, "libinput Accel Speed", False),
                         XInternAtom(display_, "FLOAT", False), 32, PropModeReplace, item, 1);
        XIChangeProperty(display_, id, XInternAtom(display_, "libinput Accel Profile Enabled", False), XA_INTEGER, 8,
                         PropModeReplace, profile.data(), static_cast<int>(profile.size()));
        XSync(display_, False);
        decorated_.push_back(id);
    }
    CorePointerControl Core() {
        CorePointerControl c;
        XGetPointerControl(display_, &c.numerator, &c.denominator, &c.threshold);
        return c;
    }

    Display* display_ = nullptr;
    CorePointerControl saved_;
    std::vector<int> decorated_;
};

TEST_F(XInputPointerTest, CorePointerControlIsWrittenAndReadBack) {
    auto pointer = OpenXInputPointer();
    ASSERT_NE(pointer, nullptr);
    for (const CorePointerControl c : {CorePointerControl{3, 2, 4}, CorePointerControl{1, 1, 0}}) {
        ASSERT_TRUE(pointer->SetCoreControl(c));
        EXPECT_EQ(pointer->GetCoreControl(), c);
        EXPECT_EQ(Core(), c);  // as another client sees it
    }
    // The server refuses a zero denominator; the backend says so instead of dying of the X error.
    EXPECT_FALSE(pointer->SetCoreControl({1, 0, 4}));
    EXPECT_EQ(Core(), (CorePointerControl{1, 1, 0}));
    EXPECT_EQ(OpenXInputPointer(":59999"), nullptr);  // no such display
}

TEST_F(XInputPointerTest, AnApplyGoesToTheCoreControlWithoutDeviceProperties) {
    auto pointer = OpenXInputPointer();
    ASSERT_NE(pointer, nullptr);
    if (!pointer->AccelDevices().empty()) GTEST_SKIP() << "this display's pointers have acceleration properties";
    sim::SimClock clock;
    sim::EventLog log{clock};
    ScopedRun run(Services{.pointer_devices = pointer.get(), .diagnostics = &log});
    MouseSettings s = DefaultSettings;
    s.MouseAcceleration = 1;
    s.PointerSpeed = 3;  // speed 5
    EXPECT_EQ(ApplyPointerSettings(s).not_applied,
              (std::vector<std::string>{"trails", "double-click time", "wheel lines"}));
    EXPECT_EQ(Core(), (CorePointerControl{3, 2, 4}));
}

TEST_F(XInputPointerTest, DevicePropertiesAreWrittenAndReadBack) {
    const std::vector<int> slaves = SlavePointers();
    ASSERT_FALSE(slaves.empty());
    const int id = slaves.front();
    Decorate(id, 0.0f, {1, 0, 0});
    auto pointer = OpenXInputPointer();
    ASSERT_NE(pointer, nullptr);
    const std::vector<int> listed = pointer->AccelDevices();
    ASSERT_EQ(std::count(listed.begin(), listed.end(), id), 1);
    EXPECT_EQ(pointer->GetAccelSpeed(id), 0.0f);
    EXPECT_EQ(pointer->GetAccelProfile(id), (std::vector<uint8_t>{1, 0, 0}));

    XChangePointerControl(display_, True, True, 5, 1, 1);
    XSync(display_, False);
    sim::SimClock clock;
    sim::EventLog log{clock};
    ScopedRun run(Services{.pointer_devices = pointer.get(), .diagnostics = &log});
    MouseSettings s = DefaultSettings;
    s.MouseAcceleration = 0;
    s.PointerSpeed = 8;  // speed 15
    EXPECT_EQ(ApplyPointerSettings(s).not_applied,
              (std::vector<std::string>{"trails", "double-click time", "wheel lines"}));
    EXPECT_EQ(pointer->GetAccelSpeed(id), 0.5f);
    EXPECT_EQ(pointer->GetAccelProfile(id), (std::vector<uint8_t>{0, 1, 0}));
    EXPECT_EQ(Core(), (CorePointerControl{5, 1, 1}));  // the core control is left to the driver
    // A device without the properties reads as nothing.
    EXPECT_EQ(pointer->GetAccelSpeed(-5), std::nullopt);
}

}  // namespace
}  // namespace mivo::platform::linux_backend

// Opening the mouse among several interfaces, the broadcast name match, and reacting to plug events.
#include <gtest/gtest.h>

#include <string>

#include "device/device_link.h"
#include "platform/sim/sim_platform.h"

namespace mivo {
namespace {

using platform::DeviceBroadcast;
using platform::sim::SimHidBus;
using platform::sim::SimInterface;

// Checks how a DeviceLink finds and opens the mouse, and how it reacts to plug broadcasts, against
// the simulated platform. Each fixture test first shapes `sim.hid` (its interfaces, version, plug
// state, registration failure). It then drives `EnsureOpen`, `OpenDevice` or
// `RegisterHidNotification` and judges the result from `link`'s fields and the simulated log
// lines. `MatchesMouseName` and `ClassifyDeviceChange` are pure and are checked through case
// tables without the fixture.
class LinkTest : public ::testing::Test {
protected:
    platform::sim::SimPlatform sim;
    // Members are built in declaration order, so `sim` exists before `scope` takes its services;
    // `link` is built last.
    platform::ScopedRun scope{sim.services()};
    DeviceLink link;
};

// The first mouse interface refuses to open, which logs one `hid.open-failed`; enumeration goes on
// to the second, and the version the sim reports is copied into `link.Version`.
TEST_F(LinkTest, SkipsInterfaceWithoutReadWriteAccessAndRecordsVersion) {
    sim.hid.SetInterfaces({
        SimInterface{SimHidBus::MousePath(0), 0x5A2B, 0x4D71, /*openable=*/false, true},
        SimInterface{SimHidBus::MousePath(1), 0x5A2B, 0x4D71, true, true},
    });
    sim.hid.SetVersion(23);
    ASSERT_TRUE(EnsureOpen(link));
    EXPECT_EQ(link.Connected, 1);
    EXPECT_EQ(link.Version, 23u);
    EXPECT_EQ(sim.log.Lines("hid.open-failed").size(), 1u);
    // The clock is never advanced here, so every log line carries time 0.
    EXPECT_EQ(sim.log.Lines("hid.open"), std::vector<std::string>{"0 hid.open " + SimHidBus::MousePath(1)});
}

// The keyboard and the other product of the same vendor are passed over, and of the two mouse
// interfaces only the first, `MousePath(0)`, is opened.
TEST_F(LinkTest, SkipsOtherDevicesAndTakesTheFirstMatch) {
    sim.hid.SetInterfaces({
        SimInterface{"\\\\?\\hid#vid_1111&pid_2222#kbd", 0x1111, 0x2222, true, false},
        SimInterface{"\\\\?\\hid#vid_5a2b&pid_9999#other", 0x5A2B, 0x9999, true, false},
        SimInterface{SimHidBus::MousePath(0), 0x5A2B, 0x4D71, true, true},
        SimInterface{SimHidBus::MousePath(1), 0x5A2B, 0x4D71, true, true},
    });
    auto handle = OpenDevice(link);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(link.Version, 5u);  // the default release number
    EXPECT_EQ(link.Connected, 0);  // OpenDevice leaves Handle and Connected to its caller
    EXPECT_EQ(sim.log.Lines("hid.open").back(), "0 hid.open " + SimHidBus::MousePath(0));
}

// A failed `EnsureOpen` leaves nothing cached, so the next call enumerates again and succeeds once
// the mouse is plugged.
TEST_F(LinkTest, NoMouseLeavesLinkClosedAndRetriesEachTime) {
    sim.hid.Unplug();
    EXPECT_FALSE(EnsureOpen(link));
    EXPECT_EQ(link.Connected, 0);
    EXPECT_EQ(link.Handle, nullptr);
    sim.hid.Plug();
    EXPECT_TRUE(EnsureOpen(link));
}

// A second `EnsureOpen` on a connected link returns true without logging another `hid.open`.
TEST_F(LinkTest, EnsureOpenDoesNotReopenAConnectedLink) {
    ASSERT_TRUE(EnsureOpen(link));
    ASSERT_TRUE(EnsureOpen(link));
    EXPECT_EQ(sim.log.Lines("hid.open").size(), 1u);
}

// Per these cases, a name matches when the vendor digits are followed by the product digits, each
// group wholly upper or wholly lower case, and the vendor group is not at index 0; `4D7l` ends in
// a letter, not a digit.
TEST(MouseNameTest, Table) {
    struct Case {
        const char* name;
        bool matches;
    } cases[] = {
        {"\\\\?\\HID#VID_5A2B&PID_4D71&MI_00#7&1&0&0000#{guid}", true},
        {"\\\\?\\hid#vid_5a2b&pid_4d71&mi_00#7&1&0&0000#{guid}", true},  // all lower case
        {"x5A2B4D71", true},                                              // no prefix needed
        {"\\\\?\\hid#vid_5a2b&pid_4D71", true},                          // each group in one case
        {"\\\\?\\hid#vid_5A2b&pid_4d71", false},                         // mixed-case vendor digits
        {"\\\\?\\hid#vid_5a2b&pid_4D7l", false},
        {"\\\\?\\hid#vid_5a2b&pid_4e71", false},                         // another product
        {"\\\\?\\hid#vid_1234&pid_4d71", false},                         // another vendor
        {"4D71 then 5A2B", false},                                        // product digits at the very start
        {"5a2b4d71", false},                                              // vendor digits at the very start
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(MatchesMouseName(c.name), c.matches) << c.name;
}

// Only events 0x8000 and 0x8004 carrying interface data and a mouse name map to arrival or
// removal; every other combination is `Ignore`.
TEST(DeviceChangeTest, Classification) {
    const std::string mouse = SimHidBus::MousePath(0);
    struct Case {
        DeviceBroadcast broadcast;
        DeviceChange expected;
    } cases[] = {
        {{0x8000, true, mouse}, DeviceChange::MouseArrived},
        {{0x8004, true, mouse}, DeviceChange::MouseRemoved},
        {{0x8004, true, "\\\\?\\hid#vid_1111&pid_2222"}, DeviceChange::Ignore},
        {{0x0007, false, ""}, DeviceChange::Ignore},          // nodes changed, no data
        {{0x8001, true, mouse}, DeviceChange::Ignore},        // query remove
        {{0x8004, false, mouse}, DeviceChange::Ignore},       // not an interface broadcast
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyDeviceChange(c.broadcast), c.expected) << std::hex << c.broadcast.event << " " << c.broadcast.name;
    }
}

TEST_F(LinkTest, RemovalClosesLinkAndNextEnsureOpenRefreshesVersion) {
    ASSERT_TRUE(EnsureOpen(link));
    std::vector<DeviceChange> seen;
    // Each broadcast the sim emits, including those raised by `Unplug` and `Plug`, is classified
    // and applied to `link` by `HandleDeviceChange`, and its result is recorded in `seen`.
    ASSERT_TRUE(RegisterHidNotification([&](const DeviceBroadcast& b) { seen.push_back(HandleDeviceChange(link, b)); }));

    sim.hid.Broadcast({0x8004, true, "\\\\?\\hid#vid_1111&pid_2222"});
    EXPECT_EQ(link.Connected, 1);  // another device's removal changes nothing

    sim.hid.Unplug();
    EXPECT_EQ(link.Connected, 0);
    EXPECT_EQ(link.Handle, nullptr);
    // The new version is set while unplugged and only reaches `link.Version` on the reopen below.
    sim.hid.SetVersion(9);
    sim.hid.Plug();
    EXPECT_EQ(link.Connected, 0);  // arrival does not open the link
    ASSERT_TRUE(EnsureOpen(link));
    EXPECT_EQ(link.Version, 9u);
    EXPECT_EQ(seen, (std::vector<DeviceChange>{DeviceChange::Ignore, DeviceChange::MouseRemoved,
                                               DeviceChange::MouseArrived}));
}

TEST_F(LinkTest, FailedRegistrationIsReported) {
    sim.hid.FailRegistration();
    EXPECT_FALSE(RegisterHidNotification([](const DeviceBroadcast&) {}));
    EXPECT_EQ(sim.log.Lines("device.register-failed").size(), 1u);
}

// Without a registered listener the link keeps its old handle, and a report on it fails with
// `DeviceError`; the refused line names the command byte EE.
TEST_F(LinkTest, StaleHandleWithoutBroadcastFailsReports) {
    ASSERT_TRUE(EnsureOpen(link));
    sim.hid.Unplug();  // nobody registered: the link still believes it is connected
    sim.hid.Plug();
    EXPECT_EQ(link.Connected, 1);
    EXPECT_EQ(link.Handle->SetFeature({0x03, 0xEE, 0, 0, 0, 0, 0, 0xEE}), platform::HidStatus::DeviceError);
    EXPECT_EQ(sim.log.Lines("hid.refused").back(), "0 hid.refused EE unplugged");
}

}  // namespace
}  // namespace mivo

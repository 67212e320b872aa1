// The hidraw HID bus against a sysfs tree and /dev folder laid out by the test.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/mivoctl.h"
#include "device/device_link.h"
#include "platform/platform.h"
#include "platform/linux/hid_hidraw.h"
#include "platform/sim/sim_platform.h"
#include "platform/system.h"
#include "support/scratch_dir.h"

namespace mivo::platform::linux_backend {
namespace {

namespace fs = std::filesystem;
using test::ScratchDir;
using test::WriteBytes;

// sysfs as the kernel lays it out for the mouse (a USB device with a release number) and for a
// device of another bus (no release number), with the class folder linking to both nodes.
class HidrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path usb = sys() / "devices/pci0000:00/usb1/1-2";
        fs::create_directories(usb);
        WriteBytes(usb / "bcdDevice", "0105\n");
        mouse_ = usb / "1-2:1.1/0003:5A2B:4D71.0004/hidraw/hidraw10";
        other_ = sys() / "devices/virtual/misc/uhid/0005:046D:B33A.0002/hidraw/hidraw2";
        fs::create_directories(mouse_);
        fs::create_directories(other_);
        fs::create_directories(sys() / "class/hidraw");
        fs::create_symlink("../../devices/pci0000:00/usb1/1-2/1-2:1.1/0003:5A2B:4D71.0004/hidraw/hidraw10",
                           sys() / "class/hidraw/hidraw10");
        fs::create_symlink("../../devices/virtual/misc/uhid/0005:046D:B33A.0002/hidraw/hidraw2",
                           sys() / "class/hidraw/hidraw2");
        WriteBytes(sys() / "class/hidraw/README", "not a node");
        fs::create_directories(dev());
    }
    fs::path sys() const { return dir_.path() / "sys"; }
    fs::path dev() const { return dir_.path() / "dev"; }

    ScratchDir dir_;
    fs::path mouse_, other_;
};

TEST_F(HidrawTest, EnumeratesNodesInNumberOrderByTheirDeviceFolders) {
    HidrawBus bus(sys(), dev());
    const std::vector<std::string> paths = bus.Enumerate();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0], fs::canonical(other_).string());
    EXPECT_EQ(paths[1], fs::canonical(mouse_).string());
    // The folder names vendor and product, so the plug-event name rule recognises the mouse.
    EXPECT_TRUE(MatchesMouseName(paths[1]));
    EXPECT_FALSE(MatchesMouseName(paths[0]));
}

TEST_F(HidrawTest, NoHidrawClassFolderMeansNoInterfaces) {
    HidrawBus bus(dir_.path() / "empty-sys", dev());
    EXPECT_TRUE(bus.Enumerate().empty());
}

TEST_F(HidrawTest, ReleaseNumberComesFromTheUsbDeviceAboveTheNode) {
    EXPECT_EQ(FindReleaseNumber(mouse_), 0x0105);
    EXPECT_EQ(FindReleaseNumber(other_), 0);
}

TEST_F(HidrawTest, OpenFailsHonestly) {
    HidrawBus bus(sys(), dev());
    // No node under /dev, and a path whose last part is not a node name.
    EXPECT_EQ(bus.Open(mouse_.string()), nullptr);
    EXPECT_EQ(bus.Open((sys() / "devices").string()), nullptr);
    // A node that is not a hidraw device opens, but every request on it fails.
    WriteBytes(dev() / "hidraw10", "");
    auto device = bus.Open(mouse_.string());
    ASSERT_NE(device, nullptr);
    HidAttributes attributes;
    EXPECT_FALSE(device->GetAttributes(attributes));
    // A request the node does not know is refused; it does not mean the device is gone.
    EXPECT_EQ(device->SetFeature({0x03, 0xC0, 0, 0, 0, 0, 0, 0xC0}), HidStatus::Refused);
    FeatureReport report{0x03};
    EXPECT_EQ(device->GetFeature(report), HidStatus::Refused);
    EXPECT_EQ(report[0], 0x03);  // left as it was
}

// While the mouse is absent the link looks for it every poll: only nodes that sysfs shows as
// the mouse's vendor and product are opened, never another device's.
TEST_F(HidrawTest, LookingForTheMouseOpensOnlyItsNodes) {
    WriteBytes(dev() / "hidraw2", "");
    WriteBytes(dev() / "hidraw10", "");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, dev().c_str(), IN_OPEN), 0);

    HidrawBus bus(sys(), dev());
    platform::Services services;
    services.hid = &bus;
    platform::ScopedRun scope(services);
    DeviceLink link;
    EXPECT_FALSE(EnsureOpen(link));  // the test's node answers no ioctl, so it is not the mouse

    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            if (event->len > 0) opened.emplace_back(event->name);
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, std::vector<std::string>{"hidraw10"});
}

TEST_F(HidrawTest, UdevEventsBecomeTheBroadcastsThePlugRuleReads) {
    const std::string mouse = fs::canonical(mouse_).string();
    const std::string other = fs::canonical(other_).string();
    const struct {
        const char* action;
        std::string path;
        std::optional<DeviceChange> change;  // nullopt: no broadcast at all
    } cases[] = {{"add", mouse, DeviceChange::MouseArrived},
                 {"remove", mouse, DeviceChange::MouseRemoved},
                 {"add", other, DeviceChange::Ignore},
                 {"change", mouse, std::nullopt},
                 {"bind", mouse, std::nullopt}};
    for (const auto& c : cases) {
        const auto broadcast = HidrawBroadcast(c.action, c.path);
        ASSERT_EQ(broadcast.has_value(), c.change.has_value()) << c.action;
        if (!broadcast) continue;
        EXPECT_EQ(broadcast->name, c.path);
        EXPECT_EQ(ClassifyDeviceChange(*broadcast), *c.change) << c.action << ' ' << c.path;
    }
    // With no loop to watch the monitor there is nothing to register.
    HidrawBus bus(sys(), dev());
    EXPECT_FALSE(bus.RegisterNotifications([](const DeviceBroadcast&) {}));
}

// The test runs as root, whom no file mode stops, so the refusal is made by the opener: open(2)
// failing with EACCES (as for a user without the udev rule) for the nodes named, and the real
// open for the others.
HidrawBus::Opener RefusingOpener(std::vector<std::string> refused, int error = EACCES) {
    return [refused, error](const char* path, int flags) {
        for (const std::string& r : refused) {
            if (fs::path(path).filename() == r) {
                errno = error;
                return -1;
            }
        }
        return ::open(path, flags);
    };
}

TEST_F(HidrawTest, ARefusedNodeIsNotPermittedAndAMissingOneIsNot) {
    HidrawBus bus(sys(), dev());
    const std::string mouse = fs::canonical(mouse_).string();
    // No node under /dev at all (a dangling name: ENOENT): a failure, not a permission problem.
    HidOpenResult r = bus.TryOpen(mouse);
    EXPECT_EQ(r.status, HidOpenStatus::Failed);
    EXPECT_EQ(r.device, nullptr);

    WriteBytes(dev() / "hidraw10", "");
    for (const int error : {EACCES, EPERM}) {
        bus.SetOpener(RefusingOpener({"hidraw10"}, error));
        r = bus.TryOpen(mouse);
        EXPECT_EQ(r.status, HidOpenStatus::NotPermitted) << error;
        EXPECT_EQ(r.device, nullptr);
        EXPECT_EQ(r.node, (dev() / "hidraw10").string());
        ASSERT_TRUE(r.listed.has_value());
        EXPECT_EQ(r.listed->vendor_id, 0x5A2B);
        EXPECT_EQ(r.listed->product_id, 0x4D71);
    }
    bus.SetOpener(RefusingOpener({"hidraw10"}, EBUSY));
    EXPECT_EQ(bus.TryOpen(mouse).status, HidOpenStatus::Failed);
    bus.SetOpener(RefusingOpener({}));
    r = bus.TryOpen(mouse);
    EXPECT_EQ(r.status, HidOpenStatus::Ok);
    EXPECT_NE(r.device, nullptr);
}

// A host of the simulated parts whose HID bus is the hidraw bus on the test's sysfs tree, and
// without pointer settings, as on Linux.
class HidrawHost final : public System {
public:
    HidrawHost(sim::SimPlatform& parts, HidrawBus& bus) : parts_(parts), bus_(bus) {}
    Services services() override {
        Services s = parts_.services();
        s.hid = &bus_;
        s.pointer = nullptr;
        return s;
    }
    const char* name() const override { return "Linux"; }

private:
    sim::SimPlatform& parts_;
    HidrawBus& bus_;
};

TEST_F(HidrawTest, ARefusedMouseNodeIsSaidPlainlyAndLoggedOnce) {
    WriteBytes(dev() / "hidraw2", "");
    WriteBytes(dev() / "hidraw10", "");
    HidrawBus bus(sys(), dev());
    const std::string node = (dev() / "hidraw10").string();
    sim::SimPlatform parts;
    HidrawHost host(parts, bus);

    // Another device refused says nothing about the mouse; the mouse's own node refused does.
    const struct {
        std::vector<std::string> refused;
        int rc;
    } cases[] = {{{}, cli::kExitDevice}, {{"hidraw2"}, cli::kExitDevice}, {{"hidraw10"}, cli::kExitNoPermission}};
    for (const auto& c : cases) {
        bus.SetOpener(RefusingOpener(c.refused));
        for (const char* command : {"apply", "dpi"}) {
            std::ostringstream out, err;
            const int rc = cli::RunMivoctl({"--data-dir", dir_.path().string(), command}, out, err, nullptr, &host);
            EXPECT_EQ(rc, c.rc) << command << ": " << err.str();
            const bool named = err.str().find(node + " cannot be opened: permission denied") != std::string::npos;
            EXPECT_EQ(named, c.rc == cli::kExitNoPermission) << err.str();
            if (c.rc != cli::kExitNoPermission) continue;
            EXPECT_NE(err.str().find("70-korvex-mivo.rules"), std::string::npos) << err.str();
            EXPECT_NE(err.str().find("udevadm control --reload"), std::string::npos) << err.str();
        }
    }
    std::ostringstream help, none;
    EXPECT_EQ(cli::RunMivoctl({"--help"}, help, none), cli::kExitOk);
    EXPECT_NE(help.str().find("4 the mouse is there but"), std::string::npos) << help.str();

    // The window's poll looks every 700 ms: the refusal is logged once, not every poll, and again
    // after the mouse was opened in between.
    ScopedRun scope(host.services());
    bus.SetOpener(RefusingOpener({"hidraw10"}));
    parts.log.Clear();
    DeviceLink link;
    EXPECT_FALSE(EnsureOpen(link));
    EXPECT_FALSE(EnsureOpen(link));
    EXPECT_EQ(link.DeniedNode, node);
    ASSERT_EQ(parts.log.Lines("device.not-permitted").size(), 1u);
    EXPECT_NE(parts.log.Lines("device.not-permitted")[0].find(node), std::string::npos);
    bus.SetOpener(RefusingOpener({}));
    EXPECT_FALSE(EnsureOpen(link));  // opens, but the test's node answers no ioctl: not the mouse
    EXPECT_EQ(link.DeniedNode, "");
    bus.SetOpener(RefusingOpener({"hidraw10"}));
    EXPECT_FALSE(EnsureOpen(link));
    EXPECT_EQ(parts.log.Lines("device.not-permitted").size(), 2u);
}

TEST(HidrawText, NodeNamesAndReleaseNumbers) {
    const struct {
        const char* name;
        std::optional<unsigned> number;
    } nodes[] = {{"hidraw0", 0u}, {"hidraw12", 12u}, {"hidraw", std::nullopt},
                 {"hidrawx", std::nullopt}, {"hidraw1a", std::nullopt}, {"hid0", std::nullopt},
                 {"hidraw-1", std::nullopt}};
    for (const auto& c : nodes) EXPECT_EQ(HidrawNodeNumber(c.name), c.number) << c.name;

    const struct {
        const char* text;
        std::optional<uint16_t> value;
    } releases[] = {{"0105\n", 0x0105}, {"ffff", 0xFFFF}, {"1", 0x0001}, {"", std::nullopt},
                    {"\n", std::nullopt}, {"1.05", std::nullopt}, {"12345", std::nullopt},
                    {"zz", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& c : releases) EXPECT_EQ(ParseReleaseNumber(c.text), c.value) << '"' << c.text << '"';

    const struct {
        const char* name;
        std::optional<HidIds> ids;
    } folders[] = {{"0003:5A2B:4D71.0004", HidIds{0x5A2B, 0x4D71}}, {"0005:046D:B33A.000A", HidIds{0x046D, 0xB33A}},
                   {"0003:5A2B:4D71", std::nullopt},        {"0003:5A2B:4D71.", std::nullopt},
                   {"0003-5A2B:4D71.0004", std::nullopt},   {"0003:5A2B:4D7.10004", std::nullopt},
                   {"0003:5A2B:4D71.00x4", std::nullopt},   {"hidraw", std::nullopt},
                   {"0003:+A2B:4D71.0004", std::nullopt}};
    for (const auto& c : folders) EXPECT_EQ(HidDeviceIds(c.name), c.ids) << c.name;

    const struct {
        int error;
        HidStatus status;
    } errors[] = {{ENODEV, HidStatus::DeviceError}, {EIO, HidStatus::DeviceError}, {ESHUTDOWN, HidStatus::DeviceError},
                  {EBADF, HidStatus::DeviceError},  {EPIPE, HidStatus::Refused},    {EINVAL, HidStatus::Refused},
                  {ENOTTY, HidStatus::Refused},     {ETIMEDOUT, HidStatus::Refused}};
    for (const auto& c : errors) EXPECT_EQ(HidrawStatusOfError(c.error), c.status) << c.error;
}

}  // namespace
}  // namespace mivo::platform::linux_backend

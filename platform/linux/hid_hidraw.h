// Linux HID bus through hidraw: interfaces found in sysfs, feature reports through the hidraw ioctls,
// plug events from udev.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hid.h"
#include "platform/linux/hidraw_names.h"

namespace mivo::platform::linux_backend {

// An interface's path is the sysfs folder of its hidraw node, for example
// "/sys/devices/.../0003:4D71:5A2B.0004/hidraw/hidraw2": it names the vendor and product as a
// Windows interface path does, and its last part names the node under /dev.
class HidrawBus final : public HidBus {
public:
    // The roots are parameters so tests can lay out a sysfs tree of their own.
    explicit HidrawBus(std::filesystem::path sysfs = "/sys", std::filesystem::path dev = "/dev");

    // Every hidraw node in sysfs, in node-number order (hidraw2 before hidraw10).
    std::vector<std::string> Enumerate() override;
    // The nodes whose HID device folder names this vendor and product, and those whose folder
    // names no IDs at all; other devices' nodes are never opened while looking for the mouse.
    std::vector<std::string> Candidates(uint16_t vendor_id, uint16_t product_id) override;
    // Opens the node for reading and writing; null when it is missing or access is refused.
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    // Opens as Open does; a node the system refuses (EACCES, EPERM) is NotPermitted, with the
    // node's /dev path and the IDs its sysfs folder names.
    HidOpenResult TryOpen(const std::string& path) override;
    ~HidrawBus() override;
    HidrawBus(const HidrawBus&) = delete;
    HidrawBus& operator=(const HidrawBus&) = delete;

    // The owner's event loop, which watches a descriptor and calls back when it is readable.
    using FdWatcher = std::function<void(int fd, std::function<void()> on_readable)>;
    void SetFdWatcher(FdWatcher watcher);
    // The open(2) call the bus makes, replaceable by tests: a root test process opens any node,
    // so a refusal has to be made up. Returns a descriptor, or -1 with errno set.
    using Opener = std::function<int(const char* path, int flags)>;
    void SetOpener(Opener opener);
    // Listens to udev for hidraw nodes coming and going; the handler runs from the watcher's loop.
    // False without a watcher (no loop to serve the monitor) or when udev cannot be reached.
    bool RegisterNotifications(std::function<void(const DeviceBroadcast&)> handler) override;

private:
    void DispatchNotifications();

    std::filesystem::path sysfs_;
    std::filesystem::path dev_;
    FdWatcher watcher_;
    Opener opener_;
    std::function<void(const DeviceBroadcast&)> handler_;
    struct Monitor;
    std::unique_ptr<Monitor> monitor_;
};

// The release number of the USB device above a hidraw sysfs folder: the first ancestor folder
// with a "bcdDevice" file. 0 when there is none (a device on another bus).
uint16_t FindReleaseNumber(const std::filesystem::path& hidraw_folder);

}  // namespace mivo::platform::linux_backend

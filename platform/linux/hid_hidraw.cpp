// Linux HID bus through hidraw: each operation is one open or ioctl on the node; udev tells of plugs.
#include "platform/linux/hid_hidraw.h"

#include <fcntl.h>
#include <libudev.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace mivo::platform::linux_backend {

namespace fs = std::filesystem;

namespace {

// An open hidraw node; the descriptor closes with the object.
class HidrawDevice final : public HidDevice {
public:
    // Takes ownership of fd; folder is the sysfs hidraw folder, kept for the release-number
    // lookup.
    HidrawDevice(int fd, fs::path folder) : fd_(fd), folder_(std::move(folder)) {}
    ~HidrawDevice() override { ::close(fd_); }
    HidrawDevice(const HidrawDevice&) = delete;
    HidrawDevice& operator=(const HidrawDevice&) = delete;

    bool GetAttributes(HidAttributes& out) override {
        hidraw_devinfo info{};
        // HIDIOCGRAWINFO reports bus, vendor and product; vendor and product are cast to unsigned
        // 16 bits.
        if (::ioctl(fd_, HIDIOCGRAWINFO, &info) < 0) return false;
        out.vendor_id = static_cast<uint16_t>(info.vendor);
        out.product_id = static_cast<uint16_t>(info.product);
        // The release number comes from sysfs, not from the ioctl; 0 when no ancestor folder has
        // one.
        out.version = FindReleaseNumber(folder_);
        return true;
    }

    // Both ioctls take the report ID in the first byte, as the reports are laid out.
    HidStatus SetFeature(const FeatureReport& report) override {
        // A copy, because the ioctl takes a writable buffer.
        FeatureReport buffer = report;
        const int sent = ::ioctl(fd_, HIDIOCSFEATURE(buffer.size()), buffer.data());
        if (sent < 0) return HidrawStatusOfError(errno);
        // A short transfer counts as a refusal, not a success.
        return sent == static_cast<int>(buffer.size()) ? HidStatus::Ok : HidStatus::Refused;
    }

    HidStatus GetFeature(FeatureReport& report) override {
        // The ioctl fills a copy, so report stays as it was on any failure; its first byte names
        // the report to fetch.
        FeatureReport buffer = report;
        const int got = ::ioctl(fd_, HIDIOCGFEATURE(buffer.size()), buffer.data());
        if (got < 0) return HidrawStatusOfError(errno);
        if (got == 0) return HidStatus::Refused;
        // On success the whole buffer replaces report, even when fewer bytes than its size came
        // back.
        report = buffer;
        return HidStatus::Ok;
    }

private:
    int fd_;
    fs::path folder_;
};

}  // namespace

uint16_t FindReleaseNumber(const fs::path& hidraw_folder) {
    // Walks from the hidraw folder upward, stopping once only the root is left; folders without a
    // readable bcdDevice are passed over.
    for (fs::path at = hidraw_folder; at.has_relative_path(); at = at.parent_path()) {
        std::ifstream file(at / "bcdDevice");
        if (!file) continue;
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        // The first file found decides: a malformed value gives 0 without looking further up.
        return ParseReleaseNumber(text).value_or(0);
    }
    return 0;
}

// The udev connection and its monitor, released in reverse order.
struct HidrawBus::Monitor {
    struct UdevFree {
        void operator()(udev* u) const { udev_unref(u); }
    };
    struct MonitorFree {
        void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    };
    // Declared before monitor, so monitor is destroyed first.
    std::unique_ptr<udev, UdevFree> context;
    std::unique_ptr<udev_monitor, MonitorFree> monitor;
};

HidrawBus::HidrawBus(fs::path sysfs, fs::path dev) : sysfs_(std::move(sysfs)), dev_(std::move(dev)) {}

HidrawBus::~HidrawBus() = default;

void HidrawBus::SetFdWatcher(FdWatcher watcher) { watcher_ = std::move(watcher); }

bool HidrawBus::RegisterNotifications(std::function<void(const DeviceBroadcast&)> handler) {
    // The watcher must be set first, through SetFdWatcher.
    if (!watcher_) return false;
    // Built in a local so that on failure the handler and any earlier monitor stay as they were.
    auto m = std::make_unique<Monitor>();
    m->context.reset(udev_new());
    // The "udev" source delivers events after udev has processed them, rather than raw kernel
    // events.
    if (m->context) m->monitor.reset(udev_monitor_new_from_netlink(m->context.get(), "udev"));
    if (!m->monitor || udev_monitor_filter_add_match_subsystem_devtype(m->monitor.get(), "hidraw", nullptr) < 0 ||
        udev_monitor_enable_receiving(m->monitor.get()) < 0) {
        Report("hid.udev-failed");
        return false;
    }
    const int fd = udev_monitor_get_fd(m->monitor.get());
    // Handler and monitor are stored before the watcher gets the descriptor, so any callback finds
    // both set.
    handler_ = std::move(handler);
    monitor_ = std::move(m);
    // The callback holds this, so it relies on the bus outliving the watcher's use of it.
    watcher_(fd, [this] { DispatchNotifications(); });
    return true;
}

void HidrawBus::DispatchNotifications() {
    // The monitor's socket does not block: drain what has arrived.
    while (udev_device* device = udev_monitor_receive_device(monitor_->monitor.get())) {
        const char* action = udev_device_get_action(device);
        const char* syspath = udev_device_get_syspath(device);
        std::optional<DeviceBroadcast> broadcast;
        // Events other than add and remove, or lacking an action or path, give no broadcast.
        if (action && syspath) broadcast = HidrawBroadcast(action, syspath);
        // Released before the handler runs; the broadcast holds its own copy of the path.
        udev_device_unref(device);
        if (broadcast && handler_) handler_(*broadcast);
    }
}

std::vector<std::string> HidrawBus::Enumerate() {
    std::vector<std::pair<unsigned, std::string>> nodes;
    std::error_code ec;
    // The error_code form: a missing class folder sets ec instead of throwing.
    for (const auto& entry : fs::directory_iterator(sysfs_ / "class" / "hidraw", ec)) {
        const auto n = HidrawNodeNumber(entry.path().filename().string());
        if (!n) continue;
        // The class entry is a link to the node's folder under the device that owns it.
        std::error_code link_ec;
        // Resolves the class link to the device's folder; if that fails the class entry's own path
        // is used.
        const fs::path folder = fs::canonical(entry.path(), link_ec);
        nodes.emplace_back(*n, (link_ec ? entry.path() : folder).string());
    }
    // Without the hidraw class folder there is simply no node; any other error is a failure.
    if (ec && ec != std::errc::no_such_file_or_directory) {
        Report("hid.enumerate-failed", (sysfs_ / "class" / "hidraw").string());
    }
    // Sorting the pairs orders by node number first: hidraw2 before hidraw10, where text order
    // would put hidraw10 first.
    std::sort(nodes.begin(), nodes.end());
    std::vector<std::string> paths;
    paths.reserve(nodes.size());
    for (auto& node : nodes) paths.push_back(std::move(node.second));
    return paths;
}

std::vector<std::string> HidrawBus::Candidates(uint16_t vendor_id, uint16_t product_id) {
    std::vector<std::string> out;
    for (std::string& path : Enumerate()) {
        // ".../0003:5A2B:4D71.0004/hidraw/hidrawN": the HID device is two folders up.
        const auto ids = HidDeviceIds(fs::path(path).parent_path().parent_path().filename().string());
        if (!ids || *ids == HidIds{vendor_id, product_id}) out.push_back(std::move(path));
    }
    return out;
}

void HidrawBus::SetOpener(Opener opener) { opener_ = std::move(opener); }

// Drops the status and paths TryOpen reports, keeping only the device or null.
std::unique_ptr<HidDevice> HidrawBus::Open(const std::string& path) { return TryOpen(path).device; }

HidOpenResult HidrawBus::TryOpen(const std::string& path) {
    HidOpenResult result;
    const fs::path folder(path);
    // A path whose last part is not hidrawN gives the result as default-constructed, with no node
    // named.
    if (!HidrawNodeNumber(folder.filename().string())) return result;
    // The /dev node has the folder's name: .../hidraw2 opens /dev/hidraw2.
    result.node = (dev_ / folder.filename()).string();
    if (const auto ids = HidDeviceIds(folder.parent_path().parent_path().filename().string())) {
        // Release number 0, as the folder name carries none.
        result.listed = HidAttributes{ids->vendor_id, ids->product_id, 0};
    }
    const int flags = O_RDWR | O_CLOEXEC;
    // errno is read right after this call, before anything else can change it.
    const int fd = opener_ ? opener_(result.node.c_str(), flags) : ::open(result.node.c_str(), flags);
    if (fd < 0) {
        // Any other error, such as a missing node, is Failed.
        result.status = errno == EACCES || errno == EPERM ? HidOpenStatus::NotPermitted : HidOpenStatus::Failed;
        return result;
    }
    result.device = std::make_unique<HidrawDevice>(fd, folder);
    result.status = HidOpenStatus::Ok;
    return result;
}


}  // namespace mivo::platform::linux_backend

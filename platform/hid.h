// HID bus service: enumerate interfaces, open one, exchange 8-byte feature reports, hear arrivals and removals.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mivo::platform {

using FeatureReport = std::array<uint8_t, 8>;

struct HidAttributes {
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint16_t version = 0;  // release number of the device
};

// Outcome of one feature report. A refusal comes from a present device that answered no; a
// device error means the handle no longer reaches a working device (unplugged, I/O failure), so
// the handle is of no further use.
enum class HidStatus { Ok, Refused, DeviceError };

// One opened HID interface. Closing happens in the destructor.
class HidDevice {
public:
    virtual ~HidDevice() = default;
    virtual bool GetAttributes(HidAttributes& out) = 0;
    virtual HidStatus SetFeature(const FeatureReport& report) = 0;
    // `report[0]` holds the report ID on entry; the answer overwrites the buffer.
    virtual HidStatus GetFeature(FeatureReport& report) = 0;
};

// Device-change broadcast kinds, numbered as the system numbers them.
enum class DeviceEvent : uint32_t {
    Arrival = 0x8000,
    RemoveComplete = 0x8004,
    NodesChanged = 0x0007,
};

struct DeviceBroadcast {
    uint32_t event = 0;            // DeviceEvent value, or any other the system sends
    bool is_interface = false;     // a device-interface broadcast (carries a name)
    std::string name;              // interface path (UTF-8), empty when there is none
};

// How an attempt to open an interface ended. NotPermitted: the system lists the interface but
// refuses this user access to it (a permission problem, not an absent device).
enum class HidOpenStatus { Ok, Failed, NotPermitted };

struct HidOpenResult {
    std::unique_ptr<HidDevice> device;  // set when status is Ok
    HidOpenStatus status = HidOpenStatus::Failed;
    std::string node;                   // what the system opened ("/dev/hidraw3"), for messages; may be empty
    // The vendor and product the system shows for the interface without opening it, when it does.
    std::optional<HidAttributes> listed;
};

class HidBus {
public:
    virtual ~HidBus() = default;
    // Paths of the HID interfaces present now, in the system's enumeration order.
    virtual std::vector<std::string> Enumerate() = 0;
    // The interfaces worth opening when looking for one vendor and product. By default every
    // interface (the caller checks the attributes of what it opens); a bus that can tell an
    // interface's IDs without opening it leaves out those of other devices.
    virtual std::vector<std::string> Candidates(uint16_t /*vendor_id*/, uint16_t /*product_id*/) {
        return Enumerate();
    }
    // Opens one interface for reading and writing; null when the system refuses.
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
    // Opens as Open does and says why it failed. By default a failure is just Failed; a bus that
    // can tell a refused permission from a missing device says so.
    virtual HidOpenResult TryOpen(const std::string& path) {
        HidOpenResult result;
        result.device = Open(path);
        result.status = result.device ? HidOpenStatus::Ok : HidOpenStatus::Failed;
        return result;
    }
    // Registers for arrival/removal broadcasts; the handler runs on the UI thread. False on failure.
    virtual bool RegisterNotifications(std::function<void(const DeviceBroadcast&)> handler) = 0;
};

}  // namespace mivo::platform

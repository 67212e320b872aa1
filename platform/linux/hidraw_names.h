// What hidraw's sysfs and udev names mean: device IDs in folder names, node numbers, release
// numbers, udev actions, ioctl errors. Pure functions on text, apart from the code that talks to
// the system, so tests and fuzz targets reach them without libudev or a device.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/hid.h"

namespace mivo::platform::linux_backend {

// The broadcast a udev event of a hidraw node makes: "add" an arrival, "remove" a removal, each
// naming the node's sysfs folder as Enumerate does; nullopt for any other action.
std::optional<DeviceBroadcast> HidrawBroadcast(std::string_view action, std::string_view syspath);

// What a failed hidraw ioctl means by its errno: the device gone or failing (ENODEV, EIO,
// ESHUTDOWN, and a descriptor that is no longer valid) is a device error; any other is a refusal.
HidStatus HidrawStatusOfError(int error);

struct HidIds {
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    bool operator==(const HidIds&) const = default;
};
// The IDs in a HID device folder name as the kernel makes it, "BBBB:VVVV:PPPP.NNNN" (bus,
// vendor, product, instance, upper-case hex); nullopt for any other name.
std::optional<HidIds> HidDeviceIds(std::string_view folder_name);

// The node number of a name "hidrawN"; nullopt for any other name.
std::optional<unsigned> HidrawNodeNumber(std::string_view name);

// A sysfs "bcdDevice" value ("0105\n") as the release number 0x0105; nullopt when malformed.
std::optional<uint16_t> ParseReleaseNumber(std::string_view text);

}  // namespace mivo::platform::linux_backend

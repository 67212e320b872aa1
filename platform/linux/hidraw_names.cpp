// hidraw's sysfs and udev names read as IDs, node numbers, release numbers and events.
#include "platform/linux/hidraw_names.h"

#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>

namespace mivo::platform::linux_backend {

// Each listed errno is DeviceError; every other value, 0 included, is Refused.
HidStatus HidrawStatusOfError(int error) {
    switch (error) {
        case ENODEV:
        case EIO:
        case ESHUTDOWN:
        case EBADF:
            return HidStatus::DeviceError;
        default:
            return HidStatus::Refused;
    }
}

std::optional<HidIds> HidDeviceIds(std::string_view name) {
    // Exactly 4 hex digits, ':', 4, ':', 4, '.', then at least one hex digit.
    if (name.size() < 16 || name[4] != ':' || name[9] != ':' || name[14] != '.') return std::nullopt;
    const auto hex4 = [&](size_t at, uint16_t& out) {
        // All four characters must be hex digits, or the field fails.
        const auto [end, ec] = std::from_chars(name.data() + at, name.data() + at + 4, out, 16);
        return ec == std::errc() && end == name.data() + at + 4;
    };
    uint16_t bus = 0;
    HidIds ids;
    unsigned instance = 0;
    // The instance is only validated: the rest of the name must be hex and fit an unsigned.
    // "0003:4D71:5A2B.0004" gives vendor 0x4D71 and product 0x5A2B.
    const auto [end, ec] = std::from_chars(name.data() + 15, name.data() + name.size(), instance, 16);
    if (!hex4(0, bus) || !hex4(5, ids.vendor_id) || !hex4(10, ids.product_id) || ec != std::errc() ||
        end != name.data() + name.size()) {
        return std::nullopt;
    }
    return ids;
}

std::optional<unsigned> HidrawNodeNumber(std::string_view name) {
    constexpr std::string_view kPrefix = "hidraw";
    // "hidraw" alone has no digits and is rejected.
    if (name.size() <= kPrefix.size() || name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    const std::string_view digits = name.substr(kPrefix.size());
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // Trailing text rejects the name: "hidraw2x" is nullopt, while "hidraw02" is 2.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return n;
}

std::optional<uint16_t> ParseReleaseNumber(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    // At most four digits, so every accepted value fits 16 bits.
    if (text.empty() || text.size() > 4) return std::nullopt;
    uint16_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<DeviceBroadcast> HidrawBroadcast(std::string_view action, std::string_view syspath) {
    DeviceEvent event;
    if (action == "add") {
        event = DeviceEvent::Arrival;
    } else if (action == "remove") {
        event = DeviceEvent::RemoveComplete;
    } else {
        return std::nullopt;
    }
    // The event is sent as its numeric value; the path is copied.
    return DeviceBroadcast{static_cast<uint32_t>(event), true, std::string(syspath)};
}

}  // namespace mivo::platform::linux_backend

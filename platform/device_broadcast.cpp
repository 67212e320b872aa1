// Device-change broadcast records decoded from bytes, bounded by their stated size.
#include "platform/device_broadcast.h"

#include <algorithm>
#include <string>

namespace mivo::platform {

namespace {

uint32_t Word32(std::span<const uint8_t> b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 LE code units up to the first terminator, as UTF-8.
std::string NameToUtf8(std::span<const uint8_t> bytes) {
    std::string out;
    const size_t units = bytes.size() / 2;  // an odd last byte is half a unit: not read
    auto unit = [&](size_t i) { return static_cast<char16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8); };
    for (size_t i = 0; i < units; ++i) {
        const char16_t u = unit(i);
        if (u == 0) break;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace

DeviceBroadcast DecodeDeviceBroadcastRecord(uint32_t event, std::span<const uint8_t> record) {
    DeviceBroadcast out;
    out.event = event;
    if (event != static_cast<uint32_t>(DeviceEvent::Arrival) &&
        event != static_cast<uint32_t>(DeviceEvent::RemoveComplete)) {
        return out;
    }
    if (record.size() < kBroadcastHeaderBytes) return out;
    // The record is what the header says it is, and never more than the bytes given.
    record = record.first(std::min<size_t>(record.size(), Word32(record, 0)));
    if (record.size() < kBroadcastHeaderBytes || Word32(record, 4) != kBroadcastDeviceInterface) return out;
    out.is_interface = true;
    if (record.size() > kBroadcastNameOffset) out.name = NameToUtf8(record.subspan(kBroadcastNameOffset));
    return out;
}

}  // namespace mivo::platform

// Decoding of a device-change broadcast's record from its bytes, for every backend and test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/hid.h"

namespace mivo::platform {

// Layout of the record an arrival or removal broadcast points to, little-endian: a header of
// three 32-bit words (the record's size in bytes, the device type, a reserved word); a device
// interface record then has a 16-byte class GUID and the interface name in UTF-16, ended by a
// terminator or by the record's end.
inline constexpr size_t kBroadcastHeaderBytes = 12;
inline constexpr size_t kBroadcastNameOffset = 28;
inline constexpr uint32_t kBroadcastDeviceInterface = 5;

// The broadcast of `event` whose record is `record` (empty when the event carries none). Only
// arrivals and removals are decoded; nothing is read past the size the header states or past
// `record`, and a record too short for its header is no interface record. The name is converted
// to UTF-8, an unpaired surrogate becoming U+FFFD.
DeviceBroadcast DecodeDeviceBroadcastRecord(uint32_t event, std::span<const uint8_t> record);

}  // namespace mivo::platform

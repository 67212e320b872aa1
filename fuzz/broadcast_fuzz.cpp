// Fuzz target: the device-change broadcast record decoder. Records are copied into buffers of
// exactly their size, so AddressSanitizer catches any read past them; bytes past the size the
// header states must not change the result either.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/text.h"
#include "platform/device_broadcast.h"
#include "fuzz/require.h"

namespace {

bool Same(const mivo::platform::DeviceBroadcast& a, const mivo::platform::DeviceBroadcast& b) {
    return a.event == b.event && a.is_interface == b.is_interface && a.name == b.name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace mivo::platform;
    if (size < 1) return 0;
    // The first byte picks the event: arrival, removal, or another one.
    const uint32_t events[] = {static_cast<uint32_t>(DeviceEvent::Arrival),
                               static_cast<uint32_t>(DeviceEvent::RemoveComplete),
                               static_cast<uint32_t>(DeviceEvent::NodesChanged)};
    const uint32_t event = events[data[0] % 3];
    const size_t n = size - 1;
    const auto record = std::make_unique<uint8_t[]>(n);  // exactly n bytes: no slack to read into
    if (n) std::memcpy(record.get(), data + 1, n);

    const DeviceBroadcast decoded = DecodeDeviceBroadcastRecord(event, {record.get(), n});
    FUZZ_REQUIRE(decoded.event == event);
    if (!decoded.is_interface) FUZZ_REQUIRE(decoded.name.empty());
    FUZZ_REQUIRE(mivo::text::DecodeText8(decoded.name) == decoded.name);  // always UTF-8
    if (decoded.is_interface) {
        FUZZ_REQUIRE(event != events[2] && n >= kBroadcastHeaderBytes);
        FUZZ_REQUIRE(decoded.name.size() <= (n > kBroadcastNameOffset ? (n - kBroadcastNameOffset) / 2 * 3 : 0));
    }

    // Only the stated size counts: the bytes after it, changed, give the same broadcast.
    if (n >= 4) {
        const size_t stated = uint32_t{record[0]} | uint32_t{record[1]} << 8 | uint32_t{record[2]} << 16 |
                              uint32_t{record[3]} << 24;
        if (stated < n) {
            // (From the fifth byte at least: the first four are the stated size itself.)
            for (size_t i = std::max<size_t>(stated, 4); i < n; ++i) record[i] = static_cast<uint8_t>(~record[i]);
            FUZZ_REQUIRE(Same(DecodeDeviceBroadcastRecord(event, {record.get(), n}), decoded));
            // And a buffer cut to the stated size is read the same way.
            const size_t cut = stated;
            const auto shorter = std::make_unique<uint8_t[]>(cut ? cut : 1);
            if (cut) std::memcpy(shorter.get(), record.get(), cut);
            FUZZ_REQUIRE(Same(DecodeDeviceBroadcastRecord(event, {shorter.get(), cut}), decoded));
        }
    }
    return 0;
}

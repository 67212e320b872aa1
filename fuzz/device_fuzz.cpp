// Fuzz target: the device-change name match and decision, the dpi answer, and the settings reports
// encoded from any settings record (out-of-range fields included, as a hand-edited profile gives).
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/device_link.h"
#include "device/protocol.h"
#include "fuzz/require.h"

namespace {

// The match as documented: the first "4D71" in the name, or failing that the first "4d71", stands
// after the name's first character; likewise "5A2B" / "5a2b". (So a name that opens with an ID
// does not match even when the ID comes again later: the first occurrence decides.)
bool Documented(std::string_view name) {
    const auto after_first = [&](std::string_view upper, std::string_view lower) {
        size_t at = name.find(upper);
        if (at == std::string_view::npos) at = name.find(lower);
        return at != std::string_view::npos && at > 0;
    };
    return after_first("4D71", "4d71") && after_first("5A2B", "5a2b");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    mivo::FeatureReport answer{};
    for (uint8_t& b : answer) b = in.ConsumeIntegral<uint8_t>();
    const mivo::DpiAnswer dpi = mivo::DecodeDpiAnswer(answer);
    FUZZ_REQUIRE(dpi.code == answer[1]);
    FUZZ_REQUIRE(dpi.dpi == (answer[1] >= 1 && answer[1] <= 7 ? mivo::kDpiSlots[answer[1] - 1] : 0));

    mivo::MouseSettings s;
    for (int32_t* field : {&s.CurDPI, &s.PollingRate, &s.AdjustEffect, &s.DPISwitch[0], &s.DPISwitch[1],
                           &s.DPISwitch[2], &s.DPISwitch[3], &s.DPISwitch[4], &s.DPISwitch[5], &s.DPISwitch[6]}) {
        *field = in.ConsumeBool() ? in.ConsumeIntegral<int32_t>() : in.ConsumeIntegralInRange<int32_t>(-1, 2001);
    }
    for (uint8_t& key : s.Key) key = in.ConsumeIntegral<uint8_t>();
    const mivo::DpiTable table = mivo::BuildDpiTable(s);
    FUZZ_REQUIRE(table.count <= 7 && table.selected <= table.count);
    FUZZ_REQUIRE(std::is_sorted(table.entries.begin(), table.entries.begin() + table.count));
    for (size_t i = 0; i < table.entries.size(); ++i) {
        FUZZ_REQUIRE(i < table.count ? table.entries[i] >= 1 && table.entries[i] <= 7 : table.entries[i] == 0);
    }
    const auto reports = mivo::EncodeSettingsReports(s);
    constexpr uint8_t kOrder[] = {0xC0, 0xA0, 0xA1, 0xA2, 0xB0, 0xB1, 0xD0, 0xEE};
    for (size_t i = 0; i < reports.size(); ++i) {
        FUZZ_REQUIRE(reports[i][0] == mivo::report::kReportId && reports[i][1] == kOrder[i]);
        FUZZ_REQUIRE(reports[i][7] == mivo::CheckByte(reports[i]));
    }

    mivo::platform::DeviceBroadcast broadcast;
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: broadcast.event = static_cast<uint32_t>(mivo::platform::DeviceEvent::Arrival); break;
        case 1: broadcast.event = static_cast<uint32_t>(mivo::platform::DeviceEvent::RemoveComplete); break;
        case 2: broadcast.event = static_cast<uint32_t>(mivo::platform::DeviceEvent::NodesChanged); break;
        default: broadcast.event = in.ConsumeIntegral<uint32_t>(); break;
    }
    broadcast.is_interface = in.ConsumeBool();
    broadcast.name = in.ConsumeRemainingBytesAsString();
    const bool matches = mivo::MatchesMouseName(broadcast.name);
    FUZZ_REQUIRE(matches == Documented(broadcast.name));
    const mivo::DeviceChange change = mivo::ClassifyDeviceChange(broadcast);
    if (!matches || !broadcast.is_interface) FUZZ_REQUIRE(change == mivo::DeviceChange::Ignore);
    if (change == mivo::DeviceChange::MouseArrived) {
        FUZZ_REQUIRE(broadcast.event == static_cast<uint32_t>(mivo::platform::DeviceEvent::Arrival));
    }
    if (change == mivo::DeviceChange::MouseRemoved) {
        FUZZ_REQUIRE(broadcast.event == static_cast<uint32_t>(mivo::platform::DeviceEvent::RemoveComplete));
    }
    return 0;
}

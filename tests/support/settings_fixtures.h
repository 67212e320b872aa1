// Shared test data: the factory profile's eight reports as the mouse gets them, and a settings
// record in which every field differs from the factory one.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "settings/mouse_settings.h"

namespace mivo::test {

// One report of an apply: when it goes, counted from the first, and its bytes as the log writes them.
struct TimedReport {
    int64_t after_ms;
    const char* bytes;
};

// What an apply of the factory settings sends, with the fixed pauses between the reports.
inline constexpr std::array<TimedReport, 8> kFactoryReports = {{
    {0, "03 C0 00 00 00 00 00 C0"},
    {200, "03 A0 01 02 03 04 05 AF"},
    {300, "03 A1 06 07 07 00 00 B5"},
    {400, "03 A2 03 00 00 00 00 A5"},
    {600, "03 B0 01 02 04 81 82 BA"},
    {700, "03 B1 83 00 00 00 00 34"},
    {900, "03 D0 20 00 00 00 00 F0"},
    {1100, "03 EE 00 00 00 00 00 EE"},
}};

// The event-log lines of the factory reports when the first goes at `start` ms.
inline std::vector<std::string> FactoryReportLines(int64_t start) {
    std::vector<std::string> lines;
    for (const TimedReport& r : kFactoryReports) {
        lines.push_back(std::to_string(start + r.after_ms) + " hid.set " + r.bytes);
    }
    return lines;
}

// Every field away from its factory value, each within what the window's controls can show and
// the profile can hold, so a round trip through either must give it back whole.
inline MouseSettings EveryFieldChanged() {
    MouseSettings s = DefaultSettings;
    s.CurDPI = 1750;
    s.ScrollSpeed = 7;
    s.MouseWheel = 0;
    s.OnePage = 1;
    s.PollingRate = 250;
    s.DPISwitch = {1, 0, 1, 0, 1, 1, 0};
    s.PointerSpeed = 9;
    s.MouseAcceleration = 1;
    s.DisplayPointerTrails = 1;
    s.DClickSpeed = 2;
    s.HandedMode = 1;
    s.AdjustEffect = 3;
    s.Language = 64;
    s.Key = {0x02, 0x01, 0x85, 0x10, 0x08, 0x82};
    return s;
}

}  // namespace mivo::test

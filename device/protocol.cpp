// Encoding and sending of the mouse's feature reports.
#include "device/protocol.h"

#include <cstdio>

#include "platform/clock.h"
#include "platform/platform.h"

namespace mivo {

// The sum runs over the command and the five payload bytes only, leaving out the report ID and
// byte 7 itself. For example, command 0xC0 with payload 1, 0, 0, 0, 0 sums to 0xC1, so the check
// byte is 0xC1.
uint8_t CheckByte(const FeatureReport& r) {
    unsigned sum = 0;
    for (int i = 1; i <= 6; ++i) sum += r[i];
    return static_cast<uint8_t>(sum & 0xFF);
}

FeatureReport MakeReport(uint8_t command, const std::array<uint8_t, 5>& payload) {
    // Byte 7 is filled in only after the other seven bytes are in place. It is not part of its own
    // sum, so the starting 0 has no effect on the result.
    FeatureReport r{report::kReportId, command, payload[0], payload[1], payload[2], payload[3], payload[4], 0};
    r[7] = CheckByte(r);
    return r;
}

uint8_t RateCode(int32_t polling_rate) {
    switch (polling_rate) {
        case 500: return 1;
        case 250: return 2;
        case 125: return 3;
        default: return 0;  // 1000 Hz, and any value the mouse has no code for
    }
}

uint8_t LightCode(int32_t adjust_effect) {
    switch (adjust_effect) {
        case 1: return 0x11;
        case 2: return 0x20;
        default: return 0x10;
    }
}

// Slots are visited in index order, so entries come out ascending. Example: DPISwitch {1, 0, 1, 0,
// 0, 0, 0} with CurDPI equal to kDpiSlots[2] gives entries {1, 3}, count 2 and selected 2.
DpiTable BuildDpiTable(const MouseSettings& settings) {
    DpiTable table;
    for (size_t i = 0; i < settings.DPISwitch.size(); ++i) {
        // Any nonzero value enables a slot, negative values included.
        if (settings.DPISwitch[i] == 0) continue;
        const auto code = static_cast<uint8_t>(i + 1);
        table.entries[table.count++] = code;
        // Set after count is incremented, so selected is 1-based. If two enabled slots hold
        // CurDPI, the later one wins. If CurDPI's slot is disabled, selected stays as it was, 0
        // when no earlier slot matched.
        if (kDpiSlots[i] == settings.CurDPI) table.selected = table.count;
    }
    return table;
}

FeatureReport EncodePollingRate(const MouseSettings& s) { return MakeReport(report::kPollingRate, {RateCode(s.PollingRate)}); }

FeatureReport EncodeDpiTable1(const DpiTable& t) {
    return MakeReport(report::kDpiTable1, {t.entries[0], t.entries[1], t.entries[2], t.entries[3], t.entries[4]});
}

FeatureReport EncodeDpiTable2(const DpiTable& t) {
    // The second table report carries the sixth and seventh entries, then the number of enabled
    // slots.
    return MakeReport(report::kDpiTable2, {t.entries[5], t.entries[6], t.count, 0, 0});
}

FeatureReport EncodeDpiSelect(const DpiTable& t) { return MakeReport(report::kDpiSelect, {t.selected}); }

FeatureReport EncodeButtons1(const MouseSettings& s) {
    // Key[5] is sent before Key[3], and Key[4] goes alone in the second button report.
    return MakeReport(report::kButtons1, {s.Key[0], s.Key[1], s.Key[2], s.Key[5], s.Key[3]});
}

FeatureReport EncodeButtons2(const MouseSettings& s) { return MakeReport(report::kButtons2, {s.Key[4]}); }
FeatureReport EncodeLight(const MouseSettings& s) { return MakeReport(report::kLight, {LightCode(s.AdjustEffect)}); }
FeatureReport EncodeEnd() { return MakeReport(report::kEnd); }
FeatureReport EncodeDpiQuery() { return MakeReport(report::kDpiQuery); }

std::array<FeatureReport, 8> EncodeSettingsReports(const MouseSettings& s) {
    // The table is built once, so the two table reports and the select report describe the same
    // cycle.
    const DpiTable t = BuildDpiTable(s);
    return {EncodePollingRate(s), EncodeDpiTable1(t), EncodeDpiTable2(t), EncodeDpiSelect(t),
            EncodeButtons1(s),    EncodeButtons2(s),  EncodeLight(s),     EncodeEnd()};
}

namespace {

// True when the report went through. A device error closes the link: the removal broadcast may
// never come, and the next ensure-open step then opens the mouse afresh.
bool Settle(DeviceLink& link, platform::HidStatus status) {
    // Only a device error closes the link. Any other failing status returns false and leaves the
    // link open.
    if (status == platform::HidStatus::DeviceError) {
        platform::Report("device.lost");
        link.Connected = 0;
        link.Handle.reset();
    }
    return status == platform::HidStatus::Ok;
}

}  // namespace

bool SendFeature(DeviceLink& link, const FeatureReport& r) {
    // Once Settle has reset the handle, every later send returns false here without reaching the
    // device.
    if (link.Connected == 0 || !link.Handle) return false;
    return Settle(link, link.Handle->SetFeature(r));
}

void Pause(int64_t ms) {
    if (auto* clock = platform::Current().clock) clock->Sleep(ms);
}

SequenceResult SendSettingsReports(DeviceLink& link, const MouseSettings& s) {
    // Each step: the report, then the pause that follows it. The button reports are built
    // after the dpi select, which is why a further 100 ms precede the first of them.
    const std::array<FeatureReport, 8> reports = EncodeSettingsReports(s);
    // Entry i is the pause after report i. The end report has none, so a fully accepted sequence
    // waits 1100 ms in all.
    static constexpr std::array<int64_t, 8> kPauseAfter = {200, 100, 100, 100 + 100, 100, 200, 200, 0};
    for (size_t i = 0; i < reports.size(); ++i) {
        // On failure the remaining reports, the end report included, are never sent. All eight
        // commands are nonzero, so the result always reads as not accepted.
        if (!SendFeature(link, reports[i])) {
            char command[4];
            // Two hex digits and the terminating NUL fit in the four bytes.
            std::snprintf(command, sizeof command, "%02X", reports[i][1]);
            platform::Report("device.stopped", command);
            return SequenceResult{reports[i][1]};
        }
        Pause(kPauseAfter[i]);
    }
    return SequenceResult{};
}

int32_t DpiOfSlotCode(uint8_t code) {
    // Code 0 and codes past the slot count both give 0. Code n maps to kDpiSlots[n - 1].
    return code >= 1 && code <= kDpiSlots.size() ? kDpiSlots[code - 1] : 0;
}

DpiAnswer DecodeDpiAnswer(const FeatureReport& answer) { return {answer[1], DpiOfSlotCode(answer[1])}; }

bool QueryDpiCode(DeviceLink& link, uint8_t& code) {
    if (!SendFeature(link, EncodeDpiQuery())) return false;
    if (link.Connected == 0 || !link.Handle) return false;
    // Byte 0 carries the report ID for the read, and the other bytes start at zero.
    FeatureReport answer{report::kReportId};
    if (!Settle(link, link.Handle->GetFeature(answer))) return false;
    // On any failure above, code is left as the caller passed it.
    code = DecodeDpiAnswer(answer).code;
    return true;
}

}  // namespace mivo

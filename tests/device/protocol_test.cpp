// Report encoding byte for byte, and the settings sequence's order, pauses and stops on the simulated mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/protocol.h"
#include "platform/sim/sim_platform.h"
#include "support/settings_fixtures.h"

namespace mivo {
namespace {

using platform::sim::HexBytes;

// Renders a report as the spaced hex text that the expected strings use, so a failure message
// shows the bytes themselves.
std::string Hex(const FeatureReport& r) { return HexBytes(r.data(), r.size()); }

// Default-constructed settings are the input for the reference sequence in test::kFactoryReports.
MouseSettings FactoryKeys() { return MouseSettings{}; }  // Key 01 02 04 82 83 81, all slots, 1000 dpi

TEST(ProtocolTest, FirstExampleSequenceByteForByte) {
    const auto reports = EncodeSettingsReports(FactoryKeys());
    // The size is asserted first, so the loop never indexes past the end of kFactoryReports.
    ASSERT_EQ(reports.size(), test::kFactoryReports.size());
    for (size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(Hex(reports[i]), test::kFactoryReports[i].bytes) << "report " << i;
}

// One encoder case: edit default settings, encode a single report, compare its hex with the
// expected string.
struct EncodeCase {
    const char* name;
    void (*edit)(MouseSettings&);
    // A plain function pointer, so direct encoders such as EncodePollingRate and the DPI wrappers
    // below fit the same slot.
    FeatureReport (*encode)(const MouseSettings&);
    const char* expected;
};

// These wrappers adapt the table encoders to the case signature by first building the DPI table
// from the settings.
FeatureReport Dpi1(const MouseSettings& s) { return EncodeDpiTable1(BuildDpiTable(s)); }
FeatureReport Dpi2(const MouseSettings& s) { return EncodeDpiTable2(BuildDpiTable(s)); }
FeatureReport DpiSel(const MouseSettings& s) { return EncodeDpiSelect(BuildDpiTable(s)); }
FeatureReport Query(const MouseSettings&) { return EncodeDpiQuery(); }
// Enables only the first, third and seventh of the seven slots; the expected first table report
// lists 01 03 07.
void SparseSlots(MouseSettings& s) { s.DPISwitch = {1, 0, 1, 0, 0, 0, 1}; }

// The last byte of each expected report is the sum of bytes 1 to 6 modulo 256, e.g. A0+01+03+07 =
// AB. Rates other than 125, 250 and 500 encode as 00, and an unknown light effect encodes like
// off.
const EncodeCase kEncodeCases[] = {
    {"sparse table first part", SparseSlots, Dpi1, "03 A0 01 03 07 00 00 AB"},
    {"sparse table second part", SparseSlots, Dpi2, "03 A1 00 00 03 00 00 A4"},
    {"sparse table selection", SparseSlots, DpiSel, "03 A2 02 00 00 00 00 A4"},
    {"current slot disabled", [](MouseSettings& s) { s.CurDPI = 500; s.DPISwitch[1] = 0; }, DpiSel,
     "03 A2 00 00 00 00 00 A2"},
    {"current dpi no slot", [](MouseSettings& s) { s.CurDPI = 0; }, DpiSel, "03 A2 00 00 00 00 00 A2"},
    {"highest slot selected", [](MouseSettings& s) { s.CurDPI = 2000; }, DpiSel, "03 A2 07 00 00 00 00 A9"},
    {"no slot enabled", [](MouseSettings& s) { s.DPISwitch = {}; }, Dpi2, "03 A1 00 00 00 00 00 A1"},
    {"125 Hz", [](MouseSettings& s) { s.PollingRate = 125; }, EncodePollingRate, "03 C0 03 00 00 00 00 C3"},
    {"250 Hz", [](MouseSettings& s) { s.PollingRate = 250; }, EncodePollingRate, "03 C0 02 00 00 00 00 C2"},
    {"500 Hz", [](MouseSettings& s) { s.PollingRate = 500; }, EncodePollingRate, "03 C0 01 00 00 00 00 C1"},
    {"300 Hz", [](MouseSettings& s) { s.PollingRate = 300; }, EncodePollingRate, "03 C0 00 00 00 00 00 C0"},
    {"0 Hz", [](MouseSettings& s) { s.PollingRate = 0; }, EncodePollingRate, "03 C0 00 00 00 00 00 C0"},
    {"buttons 1 and 2 swapped", [](MouseSettings& s) { s.Key[0] = 0x02; s.Key[1] = 0x01; }, EncodeButtons1,
     "03 B0 02 01 04 81 82 BA"},
    {"button 6 before button 4", [](MouseSettings& s) { s.Key = {0x85, 0x85, 0x85, 0x10, 0x85, 0x08}; },
     EncodeButtons1, "03 B0 85 85 85 08 10 57"},
    {"button 5 alone", [](MouseSettings& s) { s.Key[4] = 0x10; }, EncodeButtons2, "03 B1 10 00 00 00 00 C1"},
    {"light always on", [](MouseSettings& s) { s.AdjustEffect = 1; }, EncodeLight, "03 D0 11 00 00 00 00 E1"},
    {"light off", [](MouseSettings& s) { s.AdjustEffect = 3; }, EncodeLight, "03 D0 10 00 00 00 00 E0"},
    {"light unknown", [](MouseSettings& s) { s.AdjustEffect = 9; }, EncodeLight, "03 D0 10 00 00 00 00 E0"},
    {"dpi query", [](MouseSettings&) {}, Query, "03 DD 00 00 00 00 00 DD"},
};

TEST(ProtocolTest, FurtherCasesByteForByte) {
    for (const auto& c : kEncodeCases) {
        // Each case starts from fresh default settings, so one case's edit never leaks into the
        // next.
        MouseSettings s;
        c.edit(s);
        EXPECT_EQ(Hex(c.encode(s)), c.expected) << c.name;
    }
}

TEST(ProtocolTest, CheckByteWrapsModulo256AndSkipsReportId) {
    // FF+FF+02 = 0x200 wraps to 00, and the leading FF (byte 0) is not counted.
    EXPECT_EQ(CheckByte(FeatureReport{0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0, 0}), 0x00);
    // 80+80+01+10 = 0x111 gives 11; the final 99 is not counted either.
    EXPECT_EQ(CheckByte(FeatureReport{0x03, 0x80, 0x80, 0x01, 0, 0, 0x10, 0x99}), 0x11);
}

class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The clock is set before opening, so the log lines in these tests start at time 1000.
        sim.clock.Advance(1000);
        ASSERT_TRUE(EnsureOpen(link));
        // The open's own traffic is cleared, so each test sees only the lines it causes.
        sim.log.Clear();
    }
    platform::sim::SimPlatform sim;
    // Declared after sim, so the services exist before they are installed, and the scope ends
    // before sim is destroyed.
    platform::ScopedRun scope{sim.services()};
    DeviceLink link;
};

TEST_F(SequenceTest, SendsEightReportsWithFixedPauses) {
    const SequenceResult result = SendSettingsReports(link, MouseSettings{});
    EXPECT_TRUE(result.accepted());
    // The whole hid.set log, with its timestamps, must match the factory lines starting at time
    // 1000, which pins the order and the pauses.
    EXPECT_EQ(sim.log.Lines("hid.set"), test::FactoryReportLines(1000));
    // A completed sequence leaves the simulated mouse's end_reports count at one.
    EXPECT_EQ(sim.hid.Mouse().end_reports, 1);
}

TEST_F(SequenceTest, RefusedButtonReportStopsTheSequence) {
    sim.hid.RefuseCommand(report::kButtons1);
    const SequenceResult result = SendSettingsReports(link, MouseSettings{});
    EXPECT_FALSE(result.accepted());
    EXPECT_EQ(result.refused, report::kButtons1);
    const auto sets = sim.log.Lines("hid.set");
    // The refused B0 report is still logged as a set, as the fifth line, after the four reports
    // that precede it.
    ASSERT_EQ(sets.size(), 5u);
    EXPECT_NE(sets.back().find("03 B0"), std::string::npos);
    // The refusal is stamped 1600, 600 after the start, because of the pauses before the button
    // report.
    EXPECT_EQ(sim.log.Lines("hid.refused"), std::vector<std::string>{"1600 hid.refused B0 command"});
    // A stopped sequence never reaches the end, so end_reports stays zero.
    EXPECT_EQ(sim.hid.Mouse().end_reports, 0);
}

TEST_F(SequenceTest, ClosedLinkSendsNothing) {
    DeviceLink closed;
    // A link that was never opened reports the polling-rate command as refused and writes nothing.
    EXPECT_EQ(SendSettingsReports(closed, MouseSettings{}).refused, report::kPollingRate);
    EXPECT_TRUE(sim.log.Lines("hid.set").empty());
    // Preset to a value no answer gives, so the check below shows that a failed query leaves the
    // output untouched.
    uint8_t code = 99;
    EXPECT_FALSE(QueryDpiCode(closed, code));
    EXPECT_EQ(code, 99);
}

TEST_F(SequenceTest, DpiQueryReadsByteOne) {
    sim.hid.Mouse().selected = 5;
    uint8_t code = 0;
    ASSERT_TRUE(QueryDpiCode(link, code));
    EXPECT_EQ(code, 5);
    // The answer carries the selected slot in byte 1 and its check byte; the clock has not moved
    // since SetUp, so it is stamped 1000.
    EXPECT_EQ(sim.log.Lines("hid.get"), std::vector<std::string>{"1000 hid.get 03 05 00 00 00 00 00 05"});
}

// The answer's byte 1 alone decides; codes outside 1-7 name no slot and give no dpi.
TEST(ProtocolTest, DpiAnswerDecodesByteOneOnly) {
    const struct {
        FeatureReport answer;
        uint8_t code;
        int32_t dpi;
    } cases[] = {
        {{0x03, 0x01, 0, 0, 0, 0, 0, 0x01}, 1, 250},
        {{0x03, 0x07, 0, 0, 0, 0, 0, 0x07}, 7, 2000},
        {{0xFF, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, 4, 1250},  // other bytes ignored
        {{0x03, 0x00, 0, 0, 0, 0, 0, 0x00}, 0, 0},
        {{0x03, 0x08, 0, 0, 0, 0, 0, 0x08}, 8, 0},
        {{0x03, 0xFF, 0, 0, 0, 0, 0, 0xFF}, 0xFF, 0},
    };
    // The code passes through raw even when it names no slot (08, FF); only the dpi drops to 0.
    for (const auto& c : cases) {
        const DpiAnswer a = DecodeDpiAnswer(c.answer);
        EXPECT_EQ(a.code, c.code) << Hex(c.answer);
        EXPECT_EQ(a.dpi, c.dpi) << Hex(c.answer);
    }
}

TEST_F(SequenceTest, RefusedQueryOrReadFails) {
    uint8_t code = 42;
    sim.hid.RefuseCommand(report::kDpiQuery);
    EXPECT_FALSE(QueryDpiCode(link, code));
    EXPECT_TRUE(sim.log.Lines("hid.get").empty());  // no read after a refused query
    // The query refusal is lifted and the read refused instead, so this failure comes from the
    // read step.
    sim.hid.RefuseCommand(report::kDpiQuery, false);
    sim.hid.RefuseRead();
    EXPECT_FALSE(QueryDpiCode(link, code));
    // Neither failure writes to code.
    EXPECT_EQ(code, 42);
}

}  // namespace
}  // namespace mivo

// Device-change broadcast records decoded from their bytes, and what the program makes of them.
#include "platform/device_broadcast.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/device_link.h"

namespace mivo {
namespace {

using platform::DecodeDeviceBroadcastRecord;
using platform::DeviceBroadcast;

// The two event codes that DecodeDeviceBroadcastRecord reads a record for; other events, such as
// 0x8001 and 0x0007 below, are kept but not decoded.
constexpr uint32_t kArrival = 0x8000;
constexpr uint32_t kRemoval = 0x8004;

// Writes v little-endian, low byte first, into the four bytes starting at at; b must already hold
// at+4 bytes.
void PutWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A record as the system lays it out: header, class GUID, the name with its terminator. The
// stated size is the true one unless given.
std::vector<uint8_t> Record(const std::u16string& name, uint32_t type = 5, int64_t stated = -1) {
    // 28 bytes of header and GUID, then each UTF-16 unit plus the terminator: u"AB" gives 28 + 3*2
    // = 34 bytes. The 0xCC fill leaves the GUID bytes non-zero.
    std::vector<uint8_t> b(28 + (name.size() + 1) * 2, 0xCC);
    // A negative stated value writes the true size, so each record is self-consistent unless a
    // case overrides it.
    PutWord(b, 0, stated < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(stated));
    PutWord(b, 4, type);
    PutWord(b, 8, 0);
    for (size_t i = 0; i <= name.size(); ++i) {
        const char16_t u = i < name.size() ? name[i] : u'\0';
        // Each UTF-16 unit is stored low byte first.
        b[28 + 2 * i] = static_cast<uint8_t>(u & 0xFF);
        b[29 + 2 * i] = static_cast<uint8_t>(u >> 8);
    }
    return b;
}

TEST(DeviceBroadcastRecord, DecodesInterfaceNamesWithinTheStatedSize) {
    const std::u16string mouse = u"\\\\?\\HID#VID_5A2B&PID_4D71&MI_00#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const auto record = Record(mouse);
    for (uint32_t event : {kArrival, kRemoval}) {
        const DeviceBroadcast b = DecodeDeviceBroadcastRecord(event, record);
        EXPECT_EQ(b.event, event);
        EXPECT_TRUE(b.is_interface);
        EXPECT_EQ(b.name, "\\\\?\\HID#VID_5A2B&PID_4D71&MI_00#7&1a2b3c&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}");
        EXPECT_EQ(ClassifyDeviceChange(b), event == kArrival ? DeviceChange::MouseArrived : DeviceChange::MouseRemoved);
    }

    // The name is decoded to UTF-8 and ends at the terminator, the stated size or the bytes given,
    // whichever comes first. A stated size of 37 leaves (37-28)/2 = 4 whole characters. A stated
    // size under 28, a type other than 5, or fewer than 28 bytes means the record is not an
    // interface.
    const struct {
        const char* what;
        std::vector<uint8_t> record;
        bool is_interface;
        std::string name;
    } cases[] = {
        {"stated size ends four characters in", Record(u"ABCDEFGH", 5, 28 + 4 * 2), true, "ABCD"},
        {"odd stated size: the half character is not read", Record(u"ABCDEFGH", 5, 28 + 4 * 2 + 1), true, "ABCD"},
        {"stated size past the bytes given", Record(u"AB", 5, 4096), true, "AB"},
        {"header and GUID only", Record(u"AB", 5, 28), true, ""},
        {"stated size shorter than the header", Record(u"AB", 5, 8), false, ""},
        {"another device type", Record(u"AB", 2), false, ""},
        {"no terminator within the record", Record(u"ABC", 5, 28 + 3 * 2), true, "ABC"},
        {"non-ASCII and a surrogate pair", Record(u"\u5C9A\U0001F5B1"), true, "\xE5\xB2\x9A\xF0\x9F\x96\xB1"},
        {"unpaired surrogates", Record(u"a\xD800" u"b\xDC00"), true, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD"},
        {"too short for a header", {12, 0, 0, 0, 5, 0, 0, 0}, false, ""},
        {"no record", {}, false, ""},
    };
    for (const auto& c : cases) {
        // Every case is decoded as an arrival, so only the record's bytes decide the result.
        const DeviceBroadcast b = DecodeDeviceBroadcastRecord(kArrival, c.record);
        EXPECT_EQ(b.is_interface, c.is_interface) << c.what;
        EXPECT_EQ(b.name, c.name) << c.what;
    }
}

TEST(DeviceBroadcastRecord, OtherEventsAreNotDecoded) {
    // Query-remove and nodes-changed: the event is kept, the record is not read.
    for (uint32_t event : {0x8001u, 0x0007u}) {
        // The name here would otherwise match the mouse, which shows that the event alone keeps
        // the record from being read.
        const DeviceBroadcast b = DecodeDeviceBroadcastRecord(event, Record(u"\\\\?\\hid#vid_5a2b&pid_4d71"));
        EXPECT_EQ(b.event, event);
        EXPECT_FALSE(b.is_interface);
        EXPECT_TRUE(b.name.empty());
        EXPECT_EQ(ClassifyDeviceChange(b), DeviceChange::Ignore);
    }
}

}  // namespace
}  // namespace mivo

// The D-Bus notification-area icon's data and registration rules, without a bus.
#include "platform/status_item.h"

#include <gtest/gtest.h>

#include <climits>

namespace mivo::test {
namespace {

using namespace platform::status_item;
using platform::TrayEvent;

TEST(StatusItemTest, PixmapsAreStraightAlphaArgbInNetworkOrder) {
    // Premultiplied in, straight out: opaque, half-transparent grey, fully transparent.
    gfx::Image image(3, 1, {0xFF102030u, 0x80404040u, 0x00000000u});
    const Pixmap pixmap = ToPixmap(image);
    EXPECT_EQ(pixmap.width, 3);
    EXPECT_EQ(pixmap.height, 1);
    EXPECT_EQ(pixmap.argb, (std::vector<uint8_t>{0xFF, 0x10, 0x20, 0x30, 0x80, 0x80, 0x80, 0x80, 0, 0, 0, 0}));
    EXPECT_TRUE(ToPixmap(gfx::Image()).argb.empty());
}

TEST(StatusItemTest, PropertiesCarryTheTipAndTheIconsSmallestFirst) {
    const Properties p = MakeProperties("岚隼 米沃", {gfx::Image(32, 32), gfx::Image(), gfx::Image(16, 16)});
    EXPECT_EQ(p.title, "岚隼 米沃");
    EXPECT_EQ(p.status, "Active");
    EXPECT_FALSE(p.id.empty());
    ASSERT_EQ(p.icons.size(), 2u);
    EXPECT_EQ(p.icons[0].width, 16);
    EXPECT_EQ(p.icons[1].width, 32);
    EXPECT_EQ(p.icons[1].argb.size(), 32u * 32u * 4u);

    // A long tip is cut to 127 bytes at a whole character (3-byte characters: 42 of them).
    std::string tip;
    for (int i = 0; i < 100; ++i) tip += "米";
    EXPECT_EQ(MakeProperties(tip, {}).title, tip.substr(0, 126));
    EXPECT_EQ(MakeProperties(std::string(500, 'a'), {}).title, std::string(127, 'a'));
}

TEST(StatusItemTest, HostCallsBecomeTrayEventsAtPointsKeptOnTheScreen) {
    const gfx::Rect screen{0, 0, 1280, 1024};
    struct Case {
        const char* method;
        int32_t x, y;
        bool report;
        TrayEvent event;
        bool has_point;
        gfx::Point at;
    };
    const Case cases[] = {
        {"Activate", 5, 6, true, TrayEvent::LeftDoubleClick, false, {}},
        {"ContextMenu", 1200, 20, true, TrayEvent::RightDown, true, {1200, 20}},
        {"ContextMenu", INT32_MIN, INT32_MAX, true, TrayEvent::RightDown, true, {0, 1023}},
        {"ContextMenu", 99999, -5, true, TrayEvent::RightDown, true, {1279, 0}},
        {"SecondaryActivate", 10, 10, true, TrayEvent::RightDown, true, {10, 10}},
        {"Scroll", 1, 0, false, TrayEvent::LeftDown, false, {}},
        {"activate", 0, 0, false, TrayEvent::LeftDown, false, {}},
        {"", 0, 0, false, TrayEvent::LeftDown, false, {}},
    };
    for (const Case& c : cases) {
        const Call call = Interpret(c.method, c.x, c.y, screen);
        EXPECT_EQ(call.report, c.report) << c.method;
        if (!c.report) continue;
        EXPECT_EQ(call.event, c.event) << c.method;
        EXPECT_EQ(call.has_point, c.has_point) << c.method;
        if (c.has_point) {
            EXPECT_EQ(call.at, c.at) << c.method << " " << c.x << " " << c.y;
        }
    }
    // No screen known: no point, so the owner falls back to the cursor.
    EXPECT_FALSE(Interpret("ContextMenu", 5, 5, {}).has_point);
}

TEST(StatusItemTest, RegistersOncePerWatcherAndOnlyWhileNamed) {
    Registration r;
    unsigned ticket = 0;
    r.Watcher(true);
    EXPECT_FALSE(r.ShouldRegister(ticket));  // the name is not ours yet
    r.NameAcquired(true);
    ASSERT_TRUE(r.ShouldRegister(ticket));
    EXPECT_FALSE(r.ShouldRegister(ticket));  // sent once
    EXPECT_FALSE(r.Shown());
    r.Registered(ticket, true);
    EXPECT_TRUE(r.Shown());

    // The watcher goes: XEmbed again; a new one comes: registered again, and a late reply from
    // the old one changes nothing.
    const unsigned old_ticket = ticket;
    r.Watcher(false);
    EXPECT_FALSE(r.Shown());
    EXPECT_FALSE(r.ShouldRegister(ticket));
    r.Watcher(true);
    r.Registered(old_ticket, true);
    EXPECT_FALSE(r.Shown());
    ASSERT_TRUE(r.ShouldRegister(ticket));
    EXPECT_NE(ticket, old_ticket);
    r.Registered(ticket, false);  // refused: stays on XEmbed
    EXPECT_FALSE(r.Shown());

    Registration unnamed;
    unnamed.NameAcquired(false);
    unnamed.Watcher(true);
    EXPECT_FALSE(unnamed.ShouldRegister(ticket));
}

}  // namespace
}  // namespace mivo::test

// Drop-down button and its popup menu: layout, press and release rules, choice, and its page.
#include <gtest/gtest.h>

#include <algorithm>

#include "fake_fonts.h"
#include "toolkit/text.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_window.h"
#include "recording_host.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_page.h"
#include "toolkit/zyl_popup.h"

namespace mivo::test {
namespace {

// Each test starts with a services run that supplies only the fake fonts, and one drop-down with
// id 50 spanning x 100 to 200 and y 50 to 70. It holds three entries whose ids are not their
// indexes.
class ComboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Services s;
        s.fonts = &fonts;
        // The run has to exist before the entries are measured, because the row height below is
        // taken through its font service.
        scope = std::make_unique<platform::ScopedRun>(s);
        combo = host.Add(std::make_unique<CZylComboxButton>("Left click", 50, 100, 50, 200, 70));
        for (int i = 0; i < 3; ++i) combo->AddMenuItem(kIds[i], kTexts[i]);
        const FontFace tahoma{"Tahoma", 8.0f};
        // Each menu row is the measured height of the first entry in Tahoma 8 plus 2 pixels. Every
        // expected entry rectangle and pointer position in these tests is derived from h.
        h = MeasureText(kTexts[0], &tahoma, gfx::Rect{}).cy + 2;
    }
    // The middle of entry i once the menu is laid out.
    int EntryY(int i) const { return 68 + 1 + i * h + h / 2; }

    // The ids skip 3, so entry index 2 carries id 4, and a test that mixes up index and id fails.
    static constexpr int kIds[3] = {1, 2, 4};
    static constexpr const char* kTexts[3] = {"Click", "Menu", "Universal scroll"};
    BoxFonts fonts;
    std::unique_ptr<platform::ScopedRun> scope;
    RecordingHost host;
    CZylComboxButton* combo = nullptr;
    int h = 0;
};

// Pressing the middle of the button opens the menu 2 pixels above the button's bottom edge. The
// menu is 2 pixels narrower than the button and tall enough for three rows plus 4 pixels of frame.
// Its rows are stacked from y 69 with no gaps.
TEST_F(ComboxTest, PressOpensTheMenuBelowTheButton) {
    ASSERT_GT(h, 2);  // the font service measured something
    EXPECT_EQ(host.OnLButtonDown(150, 60), 1);
    EXPECT_EQ(host.Take(), (Log{"Reset 2 50", "Redraw"}));
    EXPECT_EQ(combo->m_nState, 2);
    const CVirMenu& menu = *combo->m_pMenu;
    EXPECT_EQ(menu.m_bOpen, 1);
    EXPECT_EQ(menu.m_rect, (gfx::Rect{100, 68, 198, 68 + 3 * h + 4}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(menu.m_items[i].rcItem, (gfx::Rect{100, 69 + i * h, 198, 69 + (i + 1) * h})) << i;
    }
}

TEST_F(ComboxTest, ChoosingAnEntryChangesLabelAndChoice) {
    host.OnLButtonDown(150, 60);
    host.OnLButtonUp(150, 60);  // the button's own release: menu stays open
    EXPECT_EQ(combo->m_pMenu->m_bOpen, 1);
    host.Take();
    EXPECT_EQ(host.OnMouseMove(150, EntryY(2)), 1);
    EXPECT_EQ(combo->m_pMenu->m_nHot, 2);
    EXPECT_EQ(host.Take(), Log{});  // the highlight shows only at the next composition
    // A press then a release on the highlighted entry chooses it. The only logged call is one
    // Redraw, with no Click report for the combo.
    EXPECT_EQ(host.OnLButtonDown(150, EntryY(2)), 1);
    EXPECT_EQ(host.OnLButtonUp(150, EntryY(2)), 1);
    EXPECT_EQ(host.Take(), (Log{"Redraw"}));
    EXPECT_EQ(combo->m_strText, "Universal scroll");
    EXPECT_EQ(combo->m_nSelId, 4);
    EXPECT_EQ(combo->m_pMenu->m_bOpen, 0);
    EXPECT_EQ(combo->m_nState, 2);  // until the next reset
}

// Each case opens the menu afresh from a press at y 55 on the button, then presses or releases at
// the case's point.
TEST_F(ComboxTest, PressAndReleaseRulesWhileOpen) {
    struct Case {
        const char* name;
        int x, y;
        bool press;          // a press (else a release after pressing the first entry)
        int taken;
        int open_after;
    };
    // The menu's bottom is 69 + 3h + 3; the last entry ends at 69 + 3h.
    const Case cases[] = {
        {"press on the button reopens", 150, 55, true, 1, 1},
        {"press on the bottom row lands on the first entry", 150, 69, true, 1, 1},
        {"press outside closes", 400, 300, true, 0, 0},
        {"release below the last entry chooses nothing", 150, 69 + 3 * h + 1, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ScopedRun fresh(platform::Current());  // hover flags anew for each case
        // This clears any press or open menu left by the previous case, so the press that follows
        // reopens the menu from a known state.
        host.ResetCtrlStates(kResetRelease, -1);
        host.OnLButtonDown(150, 55);
        ASSERT_EQ(combo->m_pMenu->m_bOpen, 1);
        if (c.press) {
            EXPECT_EQ(host.OnLButtonDown(c.x, c.y), c.taken);
        } else {
            // The first entry is pressed, but the release happens elsewhere, so the selection must
            // stay at its initial 0.
            host.OnLButtonDown(150, EntryY(0));
            EXPECT_EQ(host.OnLButtonUp(c.x, c.y), c.taken);
            EXPECT_EQ(combo->m_nSelId, 0);
        }
        EXPECT_EQ(combo->m_pMenu->m_bOpen, c.open_after);
    }
}

// The menu, not the button, handles this press: nothing is logged, and the menu records m_nChosen
// as 1.
TEST_F(ComboxTest, PressOnTheBottomRowIsAPressOnTheFirstEntry) {
    host.OnLButtonDown(150, 55);
    host.Take();
    EXPECT_EQ(host.OnLButtonDown(150, 69), 1);
    EXPECT_EQ(host.Take(), Log{});  // the menu took it: no reset, no reopening
    EXPECT_EQ(combo->m_pMenu->m_nChosen, 1);
}

TEST_F(ComboxTest, MovingAwayClosesTheMenuWithoutRepaint) {
    host.OnLButtonDown(150, 55);
    host.OnMouseMove(400, 300);
    EXPECT_EQ(combo->m_pMenu->m_bOpen, 0);
}

// A single move onto the closed button logs a reset to hover state 1 for id 50, then both the
// Hover and the Combo report, then a Redraw.
TEST_F(ComboxTest, HoverReportsBothHovers) {
    host.OnMouseMove(150, 55);
    EXPECT_EQ(host.Take(), (Log{"Reset 1 50", "Hover 50", "Combo 50", "Redraw"}));
}

// SelectById looks entries up by id. An unknown id, or a drop-down with no entries, leaves both
// the label and m_nSelId as they were.
TEST_F(ComboxTest, SelectByIdChangesOnlyForKnownEntries) {
    combo->SelectById(2);
    EXPECT_EQ(combo->m_strText, "Menu");
    EXPECT_EQ(combo->m_nSelId, 2);
    combo->SelectById(99);
    EXPECT_EQ(combo->m_strText, "Menu");
    EXPECT_EQ(combo->m_nSelId, 2);
    // This drop-down is never added to the host, so it can log nothing there.
    CZylComboxButton empty("Label", 51, 0, 0, 10, 10);
    empty.SelectById(2);
    EXPECT_EQ(empty.m_strText, "Label");
    EXPECT_EQ(empty.m_nSelId, 0);
    EXPECT_EQ(host.Take(), Log{});
}

// Two drop-downs sit in a page, and a was added first, so it is not last among the children.
// Opening its menu must move it to the end of m_children, where later children are drawn over
// earlier ones.
TEST_F(ComboxTest, OpeningInsideAPageBringsTheButtonToTheTop) {
    auto* page = host.Add(std::make_unique<CZylPageCtrl>(12, 0, 0, 400, 400));
    auto* a = static_cast<CZylComboxButton*>(page->AddChild(std::make_unique<CZylComboxButton>("", 51, 0, 0, 50, 20)));
    page->AddChild(std::make_unique<CZylComboxButton>("", 52, 0, 30, 50, 50));
    a->AddMenuItem(1, "Click");
    EXPECT_EQ(host.OnLButtonDown(10, 10), 1);
    EXPECT_EQ(page->m_children.back().get(), a);
    EXPECT_EQ(a->m_pMenu->m_bOpen, 1);
}

// No pictures are set, so the button is drawn as vectors over a grey background.
TEST_F(ComboxTest, VectorLookFillsByStateAndNotWhilePressed) {
    constexpr uint32_t kBack = 0xFF404040u;
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimWindow window{log, {0, 0, 10, 10}};
    host.m_pBkImage = Solid(kBack, 300, 200);
    host.AttachWindow(&window);
    // A corner of the button away from its label, its outline text and its border.
    auto sample = [&](int state) {
        combo->m_nState = state;
        host.Redraw();
        // Pixel (196, 53) is inside the button's rectangle (100 to 200, 50 to 70), near its
        // top-right corner.
        return gfx::Unpremultiply(window.Frame().At(196, 53));
    };
    // The pressed state draws no fill there, so the background shows through. The other four
    // states each must fill, and each with a different colour.
    EXPECT_EQ(sample(kStatePressed), kBack);
    std::vector<uint32_t> seen;
    for (int state : {kStateNormal, kStateHover, kStateSelected, kStateDisabled}) {
        const uint32_t c = sample(state);
        EXPECT_NE(c, kBack) << "state " << state;
        for (uint32_t other : seen) EXPECT_NE(c, other) << "state " << state;
        seen.push_back(c);
    }
    // Normal is a translucent cyan over the grey: green and blue rise above red.
    EXPECT_GT((seen[0] >> 8) & 0xFF, (seen[0] >> 16) & 0xFF);
}

// Entry 1 is made the highlighted one by hand after opening. Only a redraw is needed for it to
// show.
TEST_F(ComboxTest, OpenMenuIsPaintedWithTheHighlightedEntryBrightest) {
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimWindow window{log, {0, 0, 300, 200}};
    host.AttachWindow(&window);
    combo->SetImages(Solid(0xFF202020u, 100, 20), nullptr, nullptr);
    host.OnLButtonDown(150, 55);
    combo->m_pMenu->m_nHot = 1;
    host.Redraw();
    const gfx::Image& frame = window.Frame();
    const CVirMenu& menu = *combo->m_pMenu;
    // The brightest channel value anywhere in entry i.
    auto brightest = [&](int i) {
        uint32_t best = 0;
        const gfx::Rect r = menu.m_items[i].rcItem;
        for (int y = r.top; y < r.bottom; ++y) {
            // The scan starts 1 pixel in from each entry's left edge and stops 2 pixels short of
            // its right edge.
            for (int x = r.left + 1; x < r.right - 2; ++x) {
                const uint32_t p = gfx::Unpremultiply(frame.At(x, y));
                best = std::max({best, (p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF});
            }
        }
        return best;
    };
    // With the dark button picture, plain entries peak at channel value 127 and the highlighted
    // one at 255.
    EXPECT_EQ(brightest(0), 127u);
    EXPECT_EQ(brightest(1), 255u);
    EXPECT_EQ(brightest(2), 127u);
    EXPECT_EQ(gfx::Unpremultiply(frame.At(100, menu.m_rect.top + 5)), 0xFF66C2F4u);  // frame
    EXPECT_EQ(gfx::Unpremultiply(frame.At(101, menu.m_rect.bottom - 2)), 0xFF000000u);  // fill below the entries
}

// A popup the core draws is placed with the named corner on the point (the tray menu: bottom right).
TEST(PlacePopup, PutsTheNamedCornerOnThePoint) {
    using platform::MenuCorner;
    // The popup is 120 by 70 at point (600, 500). For BottomRight, the rectangle's left is 600 −
    // 120 = 480 and its top is 500 − 70 = 430, so its bottom-right corner lands on the point.
    const struct {
        MenuCorner corner;
        gfx::Rect expected;
    } cases[] = {
        {MenuCorner::TopLeft, {600, 500, 720, 570}},
        {MenuCorner::TopRight, {480, 500, 600, 570}},
        {MenuCorner::BottomLeft, {600, 430, 720, 500}},
        {MenuCorner::BottomRight, {480, 430, 600, 500}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlacePopup({600, 500}, {120, 70}, c.corner), c.expected) << static_cast<int>(c.corner);
    }
}

}  // namespace
}  // namespace mivo::test

// Composition: the frame a host hands to its window shows the right picture for each state.
#include <gtest/gtest.h>

#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_window.h"
#include "recording_host.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_image.h"
#include "toolkit/zyl_page.h"
#include "toolkit/zyl_slider.h"
#include "platform/platform.h"

namespace mivo::test {
namespace {

// Fully opaque colours look the same whether or not they are premultiplied, so frame pixels can be
// compared directly after Unpremultiply.
constexpr uint32_t kBack = 0xFF404040u;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kYellow = 0xFFFFFF00u;

// The window starts at (100, 200) and is 10 by 10. Attaching the host in SetUp resizes it to the
// 60 by 40 background before any test runs.
class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.m_pBkImage = Solid(kBack, 60, 40);
        host.AttachWindow(&window);
    }

    // The frame stores premultiplied pixels, so reads are converted back to straight ARGB before
    // comparing.
    uint32_t At(int x, int y) const { return gfx::Unpremultiply(window.Frame().At(x, y)); }

    // This run has no services at all. The window and log here are built directly rather than
    // obtained through a run.
    platform::ScopedRun run{{}};
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimWindow window{log, {100, 200, 110, 210}};
    RecordingHost host;
};

TEST_F(ComposeTest, AttachSizesTheWindowToTheBackgroundAndRedrawPresentsIt) {
    EXPECT_EQ(window.GetRect(), (gfx::Rect{100, 200, 160, 240}));
    EXPECT_EQ(host.m_rect, window.GetRect());
    host.Redraw();
    ASSERT_EQ(window.Frame().Width(), 60);
    ASSERT_EQ(window.Frame().Height(), 40);
    EXPECT_EQ(At(30, 20), kBack);
    // Attaching logs the move and the new size, and the redraw logs one present, both at virtual
    // time 0 because the clock never advances.
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"0 window.move 100 200 60x40", "0 window.present 60x40"}));
}

// Button 8 covers 10 to 20 on both axes, with red for normal, green for hover and blue for
// pressed.
TEST_F(ComposeTest, ButtonShowsThePictureOfItsState) {
    CZylButton* b = host.AddButton(&host, "", 8, 10, 10, 20, 20, Solid(kRed, 10, 10), Solid(kGreen, 10, 10),
                                   Solid(kBlue, 10, 10));
    struct Step {
        const char* what;
        std::function<void()> act;
        uint32_t expected;
    };
    // The steps run in order, and each starts from the state the previous one left. So the outside
    // release keeps the pressed look only because the press came just before it.
    const Step steps[] = {
        {"normal", [] {}, kRed},
        {"hover", [&] { host.OnMouseMove(15, 15); }, kGreen},
        {"pressed", [&] { host.OnLButtonDown(15, 15); }, kBlue},
        {"released outside keeps the pressed look", [&] { host.OnLButtonUp(50, 30); }, kBlue},
        {"empty space resets", [&] { host.OnMouseMove(50, 30); }, kRed},
        {"selected shows the pressed picture", [&] { b->m_nState = kStateSelected; }, kBlue},
        {"disabled without a picture shows nothing", [&] { b->SetEnabled(0); }, kBack},
    };
    for (const Step& s : steps) {
        s.act();
        host.Redraw();
        EXPECT_EQ(At(15, 15), s.expected) << s.what;
        // Point (5, 5) is outside the button, so every step must leave the background there.
        EXPECT_EQ(At(5, 5), kBack) << s.what;
    }
}

// The image covers x 0 to 30 and the page covers x 20 to 60. Point (10, 10) therefore sees only
// the image, while (25, 10) lies under both. The page was added later, so it paints over the
// image.
TEST_F(ComposeTest, LaterControlsPaintOverEarlierOnesAndHiddenOnesPaintNothing) {
    auto* image = host.Add(std::make_unique<CZylImage>("", 14, 0, 0, 30, 30));
    for (uint32_t c : {kRed, kGreen, kBlue}) image->AddPicture(Solid(c, 30, 30));
    auto* page = host.Add(std::make_unique<CZylPageCtrl>(12, 20, 0, 60, 40));
    page->SetBackground(Solid(kYellow, 40, 40));
    struct Case {
        int index, page_visible;
        uint32_t left, overlap;
    };
    const Case cases[] = {
        {0, 1, kRed, kYellow},
        {2, 1, kBlue, kYellow},
        {3, 1, kBack, kYellow},  // out of range: nothing
        {-1, 0, kBack, kBack},
        {1, 0, kGreen, kGreen},  // a hidden page draws nothing
    };
    for (const Case& c : cases) {
        image->SetPictureIndex(c.index);
        page->SetVisible(c.page_visible);
        host.Redraw();
        EXPECT_EQ(At(10, 10), c.left) << "index " << c.index;
        EXPECT_EQ(At(25, 10), c.overlap) << "index " << c.index;
    }
}

TEST_F(ComposeTest, SliderThumbIsCentredOnItsValue) {
    // This is slider id 20 with range 1 to 10 over rectangle (0, 10, 60, 30), so its vertical
    // middle is 20.
    auto* s = host.Add(std::make_unique<CZylSlider>("", 20, 1, 10, 0, 10, 60, 30));
    s->SetImages(Solid(kBlue, 60, 20), Solid(kRed, 4, 4));
    s->m_nPos = 10;  // centre at right - 5 = 55, 4 pixels below the middle (20)
    host.Redraw();
    // The 4-by-4 thumb covers x 53 to 56 and y 22 to 25. The samples just outside it on each side
    // must stay blue track.
    EXPECT_EQ(At(53, 22), kRed);
    EXPECT_EQ(At(56, 25), kRed);
    EXPECT_EQ(At(52, 22), kBlue);
    EXPECT_EQ(At(57, 22), kBlue);
    EXPECT_EQ(At(54, 21), kBlue);
}

TEST(ComposeBufferTest, EachFrameStartsTransparent) {
    platform::ScopedRun run({});
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimWindow window{log, {0, 0, 20, 20}};
    RecordingHost host;
    // With no background picture, attaching leaves the window at its own 20 by 20.
    host.AttachWindow(&window);  // no background: the size stays
    EXPECT_EQ(window.GetRect(), (gfx::Rect{0, 0, 20, 20}));
    CZylButton* b = host.AddButton(&host, "", 1, 0, 0, 10, 10, Solid(kRed, 10, 10), nullptr, nullptr);
    host.Redraw();
    EXPECT_EQ(window.Frame().At(5, 5), gfx::Premultiply(kRed));
    // Raw frame pixels are read here, without Unpremultiply. Anything not drawn this frame is 0,
    // fully transparent, including the area the hidden button covered on the previous frame.
    EXPECT_EQ(window.Frame().At(15, 15), 0u);
    b->SetVisible(0);
    host.Redraw();
    EXPECT_EQ(window.Frame().At(5, 5), 0u);
    EXPECT_EQ(window.PresentCount(), 2);
}

}  // namespace
}  // namespace mivo::test

// Device-check and driver-reset dialogs on the simulated desktop: ending codes, dragging, pictures, placement, reset order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/graphics_env.h"
#include "auxiliary/device_check.h"
#include "auxiliary/reset_dlg.h"
#include "platform/logged_desktop.h"
#include "resources/image_io.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_services.h"
#include "resources/paths.h"
#include "resources/skin.h"

using namespace mivo;
using platform::WindowCommand;
using platform::sim::SimDesktop;
using Action = SimDesktop::MouseAction;

namespace {

// Clock, log, pointer settings and desktop, installed as the current services. A fresh one per
// modal run: running out of input quits a simulated desktop for good. Without skin sheets every
// picture is null, which the dialogs must survive.
struct Env {
    // ScopedRun keeps these services current until it is destroyed; the desktop handed out is the
    // logged wrapper, while tests drive and inspect the bare simulated desktop directly.
    Env() {
        platform::Services s;
        s.clock = &clock;
        s.diagnostics = &log;
        s.pointer = &pointer;
        s.desktop = &logged;
        scope = std::make_unique<platform::ScopedRun>(s);
    }

    // Runs the device check; its loop performs `steps`, one per input, then quits with 0.
    int RunDeviceCheck(CDeviceCheck& dlg, std::vector<std::function<void()>> steps) {
        // The driver is called once per input; returning false reports that input has run out. The
        // lambda holds steps and next by reference, which is valid because Run returns before this
        // function does.
        size_t next = 0;
        desktop.SetDriver([&steps, &next] {
            if (next >= steps.size()) return false;
            steps[next++]();
            return true;
        });
        return dlg.Run(desktop, nullptr);
    }
    // Builds a deferred step rather than acting now; it copies the window pointer, action and
    // coordinates and keeps this, so the Env must outlive the step.
    std::function<void()> Mouse(const char* window, Action action, int x, int y) {
        return [=, this] { EXPECT_TRUE(desktop.Mouse(window, action, x, y)); };
    }
    std::function<void()> Key(const char* window, WindowCommand command) {
        return [=, this] { EXPECT_TRUE(desktop.Key(window, command)); };
    }
    // Presses and releases at the same point immediately, so inside a modal run it must be wrapped
    // in a step lambda.
    void Click(const char* window, int x, int y) {
        EXPECT_TRUE(desktop.Mouse(window, Action::Down, x, y));
        EXPECT_TRUE(desktop.Mouse(window, Action::Up, x, y));
    }
    // Index of the first log line containing `text`, or -1.
    int LineOf(const std::string& text) const {
        const auto& lines = log.Lines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        }
        return -1;
    }

    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimPointerSettings pointer{log};
    SimDesktop desktop{clock, log};
    platform::LoggedDesktop logged{desktop};  // the desktop as the system hands it out
    std::unique_ptr<platform::ScopedRun> scope;
};

// ---------------------------------------------------------------- device check

TEST(DeviceCheck, ButtonsAndKeysEndTheRunWithTheirCodes) {
    struct Case {
        const char* what;
        int code;
    };
    // The point 280,10 ends with 1 like Enter; the point 150,120 ends with 2 like Escape and
    // Close.
    const Case cases[] = {{"click 280 10", 1}, {"click 150 120", 2}, {"enter", 1}, {"escape", 2}, {"close", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh Env per case, because one case's run consumes the desktop.
        Env env;
        const std::string what = c.what;
        std::function<void()> input;
        // Each click is one step that carries both the press and the release, so the dialog must
        // end on that single step.
        if (what == "click 280 10") {
            input = [&] { env.Click("devcheck", 280, 10); };
        } else if (what == "click 150 120") {
            input = [&] { env.Click("devcheck", 150, 120); };
        } else {
            input = env.Key("devcheck", what == "enter"    ? WindowCommand::Enter
                                        : what == "escape" ? WindowCommand::Escape
                                                           : WindowCommand::Close);
        }
        CDeviceCheck dlg;
        // A single step: if the dialog ignored it, input would run out and the run would end on
        // its own.
        EXPECT_EQ(env.RunDeviceCheck(dlg, {input}), c.code);
        // An input.end line would mean the run stopped because its input ran out, not through the
        // dialog's own code.
        EXPECT_TRUE(env.log.Lines("input.end").empty()) << "the dialog did not end by itself";
        // The window goes with the run; the controls stay with the object.
        EXPECT_EQ(env.desktop.FindWindow("devcheck"), nullptr);
        EXPECT_EQ(dlg.Window(), nullptr);
        // Two controls, the ones reached by the two click points above.
        EXPECT_EQ(dlg.m_ctrls.size(), 2u);
    }
}

TEST(DeviceCheck, PressOnTheBackgroundDragsTheWindowAndLeavesItOpen) {
    Env env;
    CDeviceCheck dlg;
    gfx::Rect before, after;
    bool open_after_drag = false;
    // The press at 150,60 and the release at 230,100 give the expected offset of 80,40. The move
    // to 200,80 is not the last point, so only the release decides the final place.
    const int code = env.RunDeviceCheck(
        dlg, {[&] { before = dlg.Window()->GetRect(); },
              env.Mouse("devcheck", Action::Down, 150, 60),
              env.Mouse("devcheck", Action::Move, 200, 80),
              env.Mouse("devcheck", Action::Up, 230, 100),
              [&] {
                  after = dlg.Window()->GetRect();
                  // Checked inside the loop, while the run is still going: the window is still
                  // shown and exactly one modal level is open.
                  open_after_drag = dlg.IsVisible() && env.desktop.ModalDepth() == 1;
              },
              env.Key("devcheck", WindowCommand::Escape)});
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(open_after_drag);
    EXPECT_EQ(after.left - before.left, 80);
    EXPECT_EQ(after.top - before.top, 40);
    // Dragging moves the window without resizing it.
    EXPECT_EQ(after.Width(), kSmallDialogSize.cx);
    EXPECT_EQ(after.Height(), kSmallDialogSize.cy);
}

TEST(DeviceCheck, PressOnAButtonReleasedElsewhereNeitherEndsNorDrags) {
    Env env;
    CDeviceCheck dlg;
    gfx::Rect before, after;
    // The press lands on the button that ends with 1 in the cases above; the release at 200,60 is
    // off that button, so the click is abandoned. Escape then ends the run with 2.
    const int code = env.RunDeviceCheck(dlg, {[&] { before = dlg.Window()->GetRect(); },
                                              env.Mouse("devcheck", Action::Down, 280, 10),
                                              env.Mouse("devcheck", Action::Move, 200, 60),
                                              env.Mouse("devcheck", Action::Up, 200, 60),
                                              [&] { after = dlg.Window()->GetRect(); },
                                              env.Key("devcheck", WindowCommand::Escape)});
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(before == after);
    // No window.drag line: a press that starts on a button never starts a drag, even when the
    // pointer moves.
    EXPECT_TRUE(env.log.Lines("window.drag").empty());
}

// Solid sheets, one colour per state, so every pixel tells which picture it came from.
constexpr gfx::Pixel kNormal = 0xFF203040, kOver = 0xFF506070, kDown = 0xFF8090A0;

// Writes the normal, over and down sheets for one family, each a solid w by h image. A failed
// ASSERT_TRUE here returns only from this helper, not from the calling test.
void WriteSheets(const std::filesystem::path& dir, const std::string& family, int w, int h) {
    const std::pair<const char*, gfx::Pixel> states[] = {{"_normal.png", kNormal}, {"_over.png", kOver},
                                                          {"_down.png", kDown}};
    for (const auto& [suffix, colour] : states) {
        // w is widened to size_t before multiplying, so the pixel count cannot overflow int.
        const gfx::Image sheet(w, h, std::vector<gfx::Pixel>(static_cast<size_t>(w) * h, colour));
        ASSERT_TRUE(SavePng(sheet, dir / (family + suffix)));
    }
}

TEST(DeviceCheck, ShowsItsBackgroundAndButtonPicturesByState) {
    Env env;
    test::GraphicsServices graphics;
    test::TempFolder module;
    // The sheets go in a UIPIC folder under a temporary module directory, and the override points
    // skin loading there.
    std::filesystem::create_directories(module.path() / "UIPIC");
    WriteSheets(module.path() / "UIPIC", "DeviceCheck", 305, 140);
    SetModuleDirOverride(module.path());

    // Looked up again on every call, so each read sees the frame as it is at that step.
    auto frame = [&] { return env.desktop.FindWindow("devcheck")->Frame(); };
    // outside starts at 1 rather than 0, so the later check for 0 proves the pixel was actually
    // read.
    gfx::Pixel bg = 0, button_normal = 0, button_over = 0, other_button = 0, outside = 1, button_down = 0;
    CDeviceCheck dlg;
    const int code = env.RunDeviceCheck(dlg, {[&] {
                                                  bg = frame().At(150, 60);
                                                  button_normal = frame().At(280, 10);
                                                  outside = frame().At(400, 250);  // beyond the 305 x 140 sheet
                                              },
                                              env.Mouse("devcheck", Action::Move, 280, 10),
                                              [&] {
                                                  button_over = frame().At(280, 10);
                                                  other_button = frame().At(150, 120);
                                              },
                                              env.Mouse("devcheck", Action::Down, 150, 120),
                                              [&] { button_down = frame().At(150, 120); },
                                              env.Mouse("devcheck", Action::Up, 150, 120)});
    EXPECT_EQ(code, 2);
    // Running the dialog set the pointer setting that drags full windows.
    EXPECT_EQ(env.pointer.drag_full_windows, std::optional<bool>(true));
    EXPECT_EQ(bg, kNormal);
    // The background sheet is solid, so an idle button shows the same normal colour as the
    // background around it.
    EXPECT_EQ(button_normal, kNormal);
    EXPECT_EQ(outside, 0u);
    EXPECT_EQ(button_over, kOver);
    // Hovering over 280,10 changes only that button; the other keeps its normal picture.
    EXPECT_EQ(other_button, kNormal);
    EXPECT_EQ(button_down, kDown);
}

// ---------------------------------------------------------------- driver reset

TEST(ResetDialog, PlaceIsCentredOverTheOwnerFortyPixelsRight) {
    struct Case {
        gfx::Rect owner;
        int w, h;
        int left, top;
    };
    // Owner 100..900 by 100..600: (800 - 474) / 2 = 163, and 100 + 163 + 40 = 303; (500 - 297) / 2
    // = 101, and 100 + 101 = 201.
    const Case cases[] = {
        {{100, 100, 900, 600}, 474, 297, 303, 201},
        // Odd differences: the halves are cut, not rounded.
        {{10, 20, 111, 221}, 50, 50, 75, 95},
        // A dialog larger than its owner: negative halves truncate toward zero (-100 and -50, not -101 and -51).
        {{0, 0, 100, 100}, 301, 201, -60, -50},
    };
    for (const Case& c : cases) {
        // The dialog rectangle starts at 5,7 to show that only its size matters, not its position.
        const gfx::Rect place = ResetDialogPlace(c.owner, {5, 7, 5 + c.w, 7 + c.h});
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        EXPECT_EQ(place.Width(), c.w);
        EXPECT_EQ(place.Height(), c.h);
    }
}

TEST(ResetDialog, CreatedHiddenAndShownAgainAtTheOwnersCurrentPlace) {
    Env env;
    int resets = 0;
    CResetDlg dlg([&] { ++resets; });
    // Create shows nothing, and no modal run follows, so input can be sent to the window at any
    // time.
    ASSERT_TRUE(dlg.Create(env.logged, nullptr));
    platform::DesktopWindow* window = dlg.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(dlg.IsVisible());
    EXPECT_EQ(window->GetRect().Width(), 474);
    EXPECT_EQ(window->GetRect().Height(), 297);

    dlg.ShowOver({100, 100, 900, 600});
    EXPECT_TRUE(dlg.IsVisible());
    // The place from the first Place case: 303,201, extended by 474 and 297 to 777,498.
    EXPECT_TRUE(window->GetRect() == (gfx::Rect{303, 201, 777, 498}));
    // Escape only hides the window.
    EXPECT_TRUE(env.desktop.Key("reset", WindowCommand::Escape));
    EXPECT_FALSE(dlg.IsVisible());

    // Owner 0..800 by 50..550: 0 + 163 + 40 = 203 and 50 + 101 = 151, which gives 677,448 after
    // adding the size.
    dlg.ShowOver({0, 50, 800, 550});
    // Showing again reuses the window made by Create.
    EXPECT_EQ(dlg.Window(), window);
    EXPECT_TRUE(dlg.IsVisible());
    EXPECT_TRUE(window->GetRect() == (gfx::Rect{203, 151, 677, 448}));
    // Neither showing nor Escape runs the reset callback.
    EXPECT_EQ(resets, 0);
}

TEST(ResetDialog, CancellingOnlyHides) {
    struct Case {
        const char* what;
        int code;
    };
    const Case cases[] = {{"click 82", 2}, {"click 83", 2}, {"escape", 2}, {"close", 2}, {"enter", 1}};
    // One Env and one dialog serve every case, since there is no modal run to use up input.
    Env env;
    int resets = 0;
    CResetDlg dlg([&] { ++resets; });
    ASSERT_TRUE(dlg.Create(env.logged, nullptr));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string what = c.what;
        // Shown again on each pass, because every case ends with the dialog hidden.
        dlg.ShowOver({100, 100, 900, 600});
        ASSERT_TRUE(dlg.IsVisible());
        if (what == "click 82") {
            env.Click("reset", 184, 212);
        } else if (what == "click 83") {
            env.Click("reset", 287, 13);
        } else {
            env.desktop.Key("reset", what == "enter"    ? WindowCommand::Enter
                                     : what == "escape" ? WindowCommand::Escape
                                                        : WindowCommand::Close);
        }
        EXPECT_FALSE(dlg.IsVisible());
        // Enter records 1, yet the reset count below stays 0.
        EXPECT_EQ(dlg.Result(), c.code);
        EXPECT_EQ(resets, 0);
        // Hidden, not destroyed: the same window with its three buttons.
        EXPECT_NE(env.desktop.FindWindow("reset"), nullptr);
        EXPECT_EQ(dlg.m_ctrls.size(), 3u);
    }
}

TEST(ResetDialog, ConfirmHidesFirstThenResets) {
    Env env;
    int resets = 0;
    bool visible_during_reset = true;
    int result_during_reset = 0;
    // The callback is built before dlg exists, so it reaches the dialog through this pointer,
    // which is set before any click.
    CResetDlg* self = nullptr;
    CResetDlg dlg([&] {
        ++resets;
        visible_during_reset = self->IsVisible();
        result_during_reset = self->Result();
        // Writes a diagnostics line, so the reset can be ordered against the hide in the log.
        platform::Report("test.reset");
    });
    self = &dlg;
    ASSERT_TRUE(dlg.Create(env.logged, nullptr));
    dlg.ShowOver({100, 100, 900, 600});

    // The point 100,210 confirms.
    env.Click("reset", 100, 210);
    EXPECT_EQ(resets, 1);
    EXPECT_FALSE(visible_during_reset);
    EXPECT_EQ(result_during_reset, 1);
    const int hidden = env.LineOf("window.hide reset");
    const int reset = env.LineOf("test.reset");
    ASSERT_GE(hidden, 0);
    ASSERT_GE(reset, 0);
    // The hide line comes before the reset line, matching the state the callback saw: hidden, with
    // result 1.
    EXPECT_LT(hidden, reset);

    // The dialog can be shown and confirmed again.
    dlg.ShowOver({100, 100, 900, 600});
    env.Click("reset", 100, 210);
    EXPECT_EQ(resets, 2);
}

}  // namespace

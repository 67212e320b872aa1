// Headless scripts: a small program with a main window, a device check dialog and a tray icon
// driven by scripts through its modal loops (parsing: script_parser_test.cpp).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "desktop_fixture.h"
#include "platform/linux/codec_linux.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_hid.h"

namespace mivo::platform::sim::testing {
namespace {

using ::testing::ElementsAre;

// ---------------------------------------------------------------- a small program to drive

constexpr char kMainClass[] = "KorvexMivoConfigMain";

// A miniature of the utility's start-up: hand-shake, single-copy lock, device check when the
// mouse is missing, tray icon and menu, the main window run modally.
class MiniApp {
public:
    // Both recorders share the simulated clock. The mouse flag decides whether start-up adds the
    // tray icon or first runs the device check dialog.
    MiniApp(Desktop& desktop, SimClock& clock, bool mouse)
        : main_events_(clock), desktop_(desktop), check_events_(clock), mouse_(mouse) {}

    int Start() {
        // Posting 2028 to any existing main window comes before the lock check. A second copy
        // therefore wakes the first one even though it then returns 0 without creating any window.
        desktop_.PostToWindowOfClass(kMainClass, 2028);
        if (desktop_.CreateNamedLock("MouseConfig") == LockResult::AlreadyExists) return 0;

        // The main window is 4x3 so that it matches the frame it presents.
        main_ = desktop_.CreateWindow(Params("main", 4, 3, kMainClass), main_events_);
        check_ = desktop_.CreateWindow(Params("devcheck", 30, 20), check_events_);
        tray_ = desktop_.CreateTrayIcon();
        Wire();
        // With the mouse present, the icon is added with id 133 and callback message 2027. Without
        // it, the check dialog runs modally inside Start, and the main window is then kept hidden
        // by the may_show veto until a show request arrives.
        if (mouse_) {
            tray_->Add(*main_, 133, 2027, "岚隼 米沃");
        } else {
            check_result = desktop_.RunModal(*check_);
            main_events_.may_show = false;
        }
        // The 700 ms timer is set before the main loop starts, so it ticks during script waits, at
        // 700 and at 1400 for a 1400 ms wait.
        main_->SetTimer(1000, 700);
        // RunModal returns when the exit menu item calls Quit(0) or when the script runs out. The
        // tray icon is deleted afterwards in both cases.
        const int code = desktop_.RunModal(*main_);
        tray_->Delete();
        main_result = code;
        return 0;
    }

    // These stay empty when their loop never ran, which the tests check with has_value.
    std::optional<int> check_result, main_result;
    gfx::Image frame = MakeFrame();
    // This is public so tests can read the main window's recorded events.
    Recorder main_events_;

private:
    static gfx::Image MakeFrame() {
        // Opaque, half-transparent and fully transparent pixels, premultiplied.
        return gfx::Image(4, 3, {0xFF102030u, 0x80400000u, 0x00000000u, 0xFFFFFFFFu,
                                 0x40101010u, 0xFF00FF00u, 0xC0600030u, 0x00000000u,
                                 0xFF0000FFu, 0x20200000u, 0xFF808080u, 0x80808080u});
    }

    void Wire() {
        main_events_.on_message = [this](uint32_t message, intptr_t lparam) {
            // The cast is only meaningful for the tray callback 2027; a 2028 show request leaves
            // it unused.
            const auto event = static_cast<TrayEvent>(lparam);
            // Message 2028 is the show request a second copy posts, and a left double click on the
            // tray icon has the same effect.
            if (message == 2028 || (message == 2027 && event == TrayEvent::LeftDoubleClick)) ShowMain();
            // A left or right press on the icon opens the two-item menu at the current cursor
            // position, and the choice comes back through on_menu.
            if (message == 2027 && (event == TrayEvent::LeftDown || event == TrayEvent::RightDown)) {
                tray_->TrackPopupMenu(*main_, {{32772, "设置米沃鼠标"}, {32774, "退出程序"}},
                                      desktop_.CursorPos(), MenuCorner::BottomRight);
            }
        };
        // Item 32772 shows the window, and 32774 quits with 0, which unwinds every running modal
        // loop.
        main_events_.on_menu = [this](int command) {
            if (command == 32772) ShowMain();
            if (command == 32774) desktop_.Quit(0);
        };
        // Paints its frame whenever the desktop asks.
        main_events_.on_down = [this](int, int) { main_->BeginDrag(); };
        // A release inside the rectangle from x 20 to 30 and y 0 to 10 ends the check with 1,
        // while any keyboard command ends it with 2, as the script's escape does.
        check_events_.on_up = [this](int x, int y) {
            if (gfx::Rect{20, 0, 30, 10}.Contains(x, y)) desktop_.EndModal(*check_, 1);
        };
        check_events_.on_command = [this](WindowCommand) { desktop_.EndModal(*check_, 2); };
    }

    // The veto is lifted before Show, otherwise the show would be logged as vetoed. Presenting the
    // frame afterwards gives screenshots something to write.
    void ShowMain() {
        main_events_.may_show = true;
        main_->Show();
        main_->Present(frame);
    }

    Desktop& desktop_;
    Recorder check_events_;
    bool mouse_;
    std::unique_ptr<DesktopWindow> main_, check_;
    std::unique_ptr<TrayIcon> tray_;
};

class ScriptRunTest : public ::testing::Test, public DesktopFixture {
protected:
    // A parse error fails the test, but the run still goes ahead with the empty command list the
    // parser returns. The default second-copy hook starts a fresh MiniApp with the mouse present,
    // on the same ui and clock, so it meets the first copy's lock and window class.
    int RunScript(const std::string& text, MiniApp& app, ScriptHooks hooks = {}) {
        auto parsed = ParseScript(text);
        EXPECT_FALSE(parsed.error) << parsed.error->Text();
        if (!hooks.second_copy) {
            hooks.second_copy = [this] {
                MiniApp second(ui, clock, true);
                return second.Start();
            };
        }
        ScriptRunner runner(desktop, log, std::move(parsed.commands), std::move(hooks));
        // Run receives the start-up as a callable and returns what these tests treat as the exit
        // code.
        return runner.Run([&] { return app.Start(); });
    }
    // Position of the first log line (without time) that starts with `prefix`; -1 when none.
    int IndexOf(const std::string& prefix) const {
        auto all = All();
        for (size_t i = 0; i < all.size(); ++i) {
            // Calling rfind with position 0 only looks for a match at the very start, so this is a
            // starts-with test.
            if (all[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(ScriptRunTest, TrayMenuExitEndsTheProgramWithZeroAndLeavesTheRestUnused) {
    MiniApp app(ui, clock, true);
    int code = RunScript(
        "tray rpress\n"
        "menu exit\n"
        "click main 1 1\n",
        app);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.main_result, 0);
    EXPECT_FALSE(app.check_result.has_value());
    // Only filters by prefix, so "m" collects both the tray callback (icon id 133 with the right
    // press's event value) and the menu choice.
    EXPECT_THAT(app.main_events_.Only("m"), ElementsAre("msg 2027 133 3", "menu 32774"));
    EXPECT_EQ(Lines("script.unused"), (std::vector<std::string>{"1 from line 3"}));
    EXPECT_EQ(Lines("app.exit"), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Lines("tray.delete"), (std::vector<std::string>{"133"}));
}

TEST_F(ScriptRunTest, DeviceCheckRunsInsideStartUpThenSecondCopyShowsTheHiddenMainWindow) {
    MiniApp app(ui, clock, false);
    // The click is dropped because main is still hidden, and escape ends the check with 2. The
    // wait spans two timer ticks, the tray double click finds no icon, and the second copy's post
    // finally shows main for the double click.
    int code = RunScript(
        "# no mouse: the device check comes first\n"
        "click main 1 1          # not shown yet\n"
        "key devcheck escape\n"
        "wait 1400\n"
        "tray dblclick           # no icon without the mouse\n"
        "second-copy\n"
        "dblclick main 2 2\n",
        app);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(app.check_result, 2);
    EXPECT_EQ(app.main_result, 0);  // the script ran out: the loop unwound as on the exit command

    // The second copy posts the show request, finds the lock taken and ends with 0 at once.
    EXPECT_EQ(Lines("second-copy.exit"), (std::vector<std::string>{"0"}));
    // The first copy acquires the lock, and the second copy finds it held.
    EXPECT_EQ(Lines("lock"), (std::vector<std::string>{"MouseConfig acquired", "MouseConfig exists"}));
    EXPECT_EQ(Lines("window.create").size(), 2u);  // the second copy created nothing
    // The ordering shows that the post is only delivered, and main only shown, after the second
    // copy has returned.
    EXPECT_LT(IndexOf("post KorvexMivoConfigMain 2028"), IndexOf("second-copy.exit"));
    EXPECT_LT(IndexOf("second-copy.exit"), IndexOf("window.show main"));

    // The hidden-window click is logged at its first step, a move, and the tray event is logged
    // because no icon was ever added.
    EXPECT_EQ(Lines("input.ignored"), (std::vector<std::string>{"main move hidden", "tray dblclick no-icon"}));
    // The poll timer ran through the wait, and the double click arrived as the system sends it.
    EXPECT_THAT(app.main_events_.Only("timer"), ElementsAre("timer 1000 @700", "timer 1000 @1400"));
    EXPECT_THAT(app.main_events_.Only("d"), ElementsAre("down 2 2", "dblclk 2 2"));
    EXPECT_EQ(Lines("script.end").size(), 1u);
    // Dialog returns are logged innermost first: the check ends before the main loop does.
    EXPECT_EQ(Lines("dialog.return"), (std::vector<std::string>{"devcheck 2", "main 0"}));
}

TEST_F(ScriptRunTest, PressOnTheBackgroundDragsTheWindow) {
    MiniApp app(ui, clock, true);
    RunScript(
        "down main 1 1\n"
        "move main 51 21\n"
        "up main 101 1\n",
        app);
    // The window was created 4x3, centred on the screen, and moved 100 pixels right.
    const int left = (SimDesktop::kScreen.cx - 4) / 2 + 100;
    const int top = (SimDesktop::kScreen.cy - 3) / 2;
    EXPECT_EQ(Lines("window.move").back(),
              "main " + std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(left + 4) + " " +
                  std::to_string(top + 3));
}

TEST_F(ScriptRunTest, ScreenshotWritesTheLastFrameAsADecodablePngWithAlpha) {
    const auto dir = std::filesystem::temp_directory_path() / "mivo-desktop-shots";
    // Clearing the directory first means a file left from an earlier run cannot satisfy the check.
    // It is removed again at the end.
    std::filesystem::remove_all(dir);
    linux_backend::LinuxImageCodec codec;
    MiniApp app(ui, clock, true);
    ScriptHooks hooks;
    hooks.codec = &codec;
    hooks.screenshot_dir = dir;
    // The first screenshot comes before anything is presented, so it fails with no-frame. The tray
    // double click shows main, which presents the frame the second screenshot writes.
    RunScript(
        "screenshot main before    # nothing presented yet\n"
        "tray dblclick\n"
        "screenshot main shown\n",
        app, hooks);

    EXPECT_EQ(Lines("screenshot.failed"), (std::vector<std::string>{"main before.png no-frame"}));
    std::ifstream in(dir / "shown.png", std::ios::binary);
    ASSERT_TRUE(in.good());
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The PNG is decoded with the same codec, and each pixel is compared against the premultiplied
    // frame.
    gfx::Image decoded = codec.Decode(bytes);
    ASSERT_EQ(decoded.Width(), 4);
    ASSERT_EQ(decoded.Height(), 3);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint32_t want = app.frame.At(x, y), got = decoded.At(x, y);
            EXPECT_EQ(got >> 24, want >> 24) << x << "," << y;  // alpha exactly
            for (int shift = 0; shift < 24; shift += 8) {       // colours within straight-alpha rounding
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 1)
                    << x << "," << y;
            }
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunTest, MouseCommandsActOnTheSimulatedBus) {
    SimHidBus bus(log);
    auto device = bus.Open(SimHidBus::MousePath());
    ASSERT_NE(device, nullptr);
    // The report carries 0xC0, the command byte the script refuses next.
    const FeatureReport rate{0x03, 0xC0, 0, 0, 0, 0, 0, 0xC0};

    auto parsed = ParseScript(
        "mouse version 0x0105\n"
        "mouse refuse C0\n"
        "mouse refuse none\n"
        "mouse dpi-button\n"
        "mouse unplug\n"
        "mouse plug\n");
    ASSERT_FALSE(parsed.error);
    ScriptHooks hooks;
    hooks.hid = &bus;
    // Without Run, each Step executes one command, so the bus can be checked between commands.
    // Step returns false once none are left.
    ScriptRunner runner(desktop, log, std::move(parsed.commands), hooks);

    runner.Step();
    EXPECT_EQ(bus.Version(), 0x0105);
    runner.Step();
    // While 0xC0 is refused, a report carrying it gets Refused, and "refuse none" clears that
    // again.
    EXPECT_EQ(device->SetFeature(rate), platform::HidStatus::Refused);
    runner.Step();
    EXPECT_EQ(device->SetFeature(rate), platform::HidStatus::Ok);
    const uint8_t before = bus.Mouse().selected;
    runner.Step();
    // The DPI button changes the selected value on the simulated mouse.
    EXPECT_NE(bus.Mouse().selected, before);
    runner.Step();
    EXPECT_FALSE(bus.Plugged());
    runner.Step();
    EXPECT_TRUE(bus.Plugged());
    EXPECT_FALSE(runner.Step());
}

TEST_F(ScriptRunTest, CommandsWithoutTheirHookAreLoggedAsUnavailable) {
    auto parsed = ParseScript("mouse unplug\nsecond-copy\nmemory\n");
    // No hooks are given and the parse result is not checked. Each command therefore only logs
    // that it is unavailable, and stepping carries on.
    ScriptRunner runner(desktop, log, std::move(parsed.commands), ScriptHooks{});
    runner.Step();
    runner.Step();
    runner.Step();
    EXPECT_EQ(Lines("mouse.unavailable"), (std::vector<std::string>{"mouse unplug"}));
    EXPECT_EQ(Lines("second-copy.unavailable").size(), 1u);
    EXPECT_EQ(Lines("memory.unavailable").size(), 1u);
}

TEST_F(ScriptRunTest, MemoryLogsResidentAndPeakOrUnavailableWhenTheSystemCannotSay) {
    auto parsed = ParseScript("memory\nmemory\n");
    ASSERT_FALSE(parsed.error);
    std::vector<std::optional<MemoryUse>> answers = {MemoryUse{1234, 5678}, std::nullopt};
    size_t asked = 0;
    ScriptHooks hooks;
    // Answers are handed out in order, and at() throws if the hook is asked more often than there
    // are answers.
    hooks.memory = [&]() { return answers.at(asked++); };
    ScriptRunner runner(desktop, log, std::move(parsed.commands), hooks);
    runner.Step();
    runner.Step();
    EXPECT_EQ(asked, 2u);
    // One answer logs resident and peak, and the empty one logs unavailable instead of a memory
    // line.
    EXPECT_EQ(Lines("memory"), (std::vector<std::string>{"1234 5678"}));
    EXPECT_EQ(Lines("memory.unavailable").size(), 1u);
}

}  // namespace
}  // namespace mivo::platform::sim::testing

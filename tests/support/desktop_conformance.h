// The rules every desktop backend keeps, as one typed test suite: each backend's test binary
// instantiates it with a rig that makes its desktop (simulated, X11, Windows).
//
// A rig provides:
//   platform::Desktop& Desktop();
//   int64_t NowMs();          // the desktop's clock (virtual for the simulated one)
//   void Busy(int ms);        // the UI thread works for `ms` without running the loop
//   void BeforeLoop();        // called before each outermost RunModal (the simulated desktop lets
//                             // its virtual time pass there, as a real loop waits)
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace mivo::test::conformance {

// Records what a window is told, one short line each, with the time of every timer tick.
class Events : public platform::WindowEvents {
public:
    std::vector<std::string> lines;
    std::vector<int64_t> ticks;  // times of the ticks of timer 1
    std::map<int, std::function<void()>> on_timer;
    std::function<void(uint32_t)> on_message;
    std::function<int64_t()> now;
    bool may_show = true;

    void OnTimer(int id) override {
        if (id == 1 && now) ticks.push_back(now());
        if (auto it = on_timer.find(id); it != on_timer.end()) {
            it->second();
        } else {
            lines.push_back("timer " + std::to_string(id));
        }
    }
    void OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        lines.push_back("msg " + std::to_string(message) + " " + std::to_string(wparam) + " " + std::to_string(lparam));
        if (on_message) on_message(message);
    }
    bool MayShow() override { return may_show; }
};

template <typename Rig>
class DesktopConformance : public ::testing::Test {
protected:
    static constexpr int kGuardTimer = 9998;
    static constexpr int kGuardCode = 99;

    platform::Desktop& D() { return rig_.Desktop(); }

    std::unique_ptr<platform::DesktopWindow> Make(Events& events, const std::string& name) {
        events.now = [this] { return rig_.NowMs(); };
        platform::WindowParams window_params;
        window_params.name = name;
        window_params.title = name;
        window_params.class_name = "MivoConformance" + name;
        window_params.size = {40, 30};
        return D().CreateWindow(window_params, events);
    }

    // Runs the loop of `window`; a guard ends every loop after 10 s with kGuardCode, so a rule that
    // does not hold fails the test instead of hanging it.
    int Run(platform::DesktopWindow& window, Events& events) {
        events.on_timer[kGuardTimer] = [this] { D().Quit(kGuardCode); };
        window.SetTimer(kGuardTimer, 10000);
        rig_.BeforeLoop();
        return D().RunModal(window);
    }

    Rig rig_;
};

TYPED_TEST_SUITE_P(DesktopConformance);

TYPED_TEST_P(DesktopConformance, PostedMessagesArriveInOrderAndDieWithTheirWindow) {
    Events events, gone_events;
    auto window = this->Make(events, "posted");
    auto gone = this->Make(gone_events, "gone");
    ASSERT_TRUE(window && gone);
    window->PostMessage(0x401, 7, -3);
    gone->PostMessage(0x402, 0, 0);
    window->PostMessage(2028, 0, 0);
    window->PostMessage(2027, 133, 0x203);
    gone.reset();
    events.on_message = [&](uint32_t message) {
        if (message == 2027) this->D().EndModal(*window, 4);
    };
    EXPECT_EQ(this->Run(*window, events), 4);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"msg 1025 7 -3", "msg 2028 0 0", "msg 2027 133 515"}));
    EXPECT_TRUE(gone_events.lines.empty());
}

TYPED_TEST_P(DesktopConformance, ALateTimerFiresOnceWhenTheLoopRunsAgainNeverInABurst) {
    Events events;
    auto window = this->Make(events, "late");
    ASSERT_TRUE(window);
    // Runs on for 100 ms after the late tick.
    events.on_timer[1] = [&] {
        if (events.ticks.back() - events.ticks.front() >= 100) this->D().EndModal(*window, 1);
    };
    const int64_t start = this->rig_.NowMs();
    window->SetTimer(1, 20);
    // The thread is busy (an apply in its pauses) for ten intervals before the loop runs.
    this->rig_.Busy(200);
    EXPECT_EQ(this->Run(*window, events), 1);
    ASSERT_FALSE(events.ticks.empty());
    EXPECT_GE(events.ticks[0] - start, 199);
    // A burst would bring the nine missed ticks back to back. Counted over 60 ms rather than
    // measured tick to tick: the handler's own clock readings jitter on a loaded machine (seen: 8 ms
    // apart for 20 under Wine), and Windows rounds timers to its own tick.
    const auto soon = std::count_if(events.ticks.begin(), events.ticks.end(),
                                    [&](int64_t t) { return t - events.ticks.front() < 60; });
    EXPECT_LE(soon, 5) << "the missed ticks came in a burst";
}

TYPED_TEST_P(DesktopConformance, SettingARunningTimerRestartsItAndKillingStopsIt) {
    Events events;
    auto window = this->Make(events, "restart");
    ASSERT_TRUE(window);
    int64_t restarted = -1, fired = -1;
    int fires = 0;
    events.on_timer[3] = [&] {
        // Set again before it fell due: timer 2 is pushed back by a whole interval.
        restarted = this->rig_.NowMs();
        window->SetTimer(2, 150);
        window->KillTimer(3);
    };
    events.on_timer[2] = [&] {
        ++fires;
        fired = this->rig_.NowMs();
        window->KillTimer(2);
    };
    events.on_timer[4] = [&] { this->D().EndModal(*window, 2); };
    const int64_t start = this->rig_.NowMs();
    window->SetTimer(2, 200);
    window->SetTimer(3, 100);
    window->SetTimer(4, 500);
    EXPECT_EQ(this->Run(*window, events), 2);
    EXPECT_EQ(fires, 1);
    EXPECT_GE(restarted - start, 99);
    EXPECT_GE(fired - restarted, 149);
    EXPECT_TRUE(events.lines.empty()) << events.lines.front();  // timer 3 never came again
}

TYPED_TEST_P(DesktopConformance, NestedLoopsEndInnermostFirstAndEachHidesItsWindow) {
    Events outer_events, inner_events;
    auto outer = this->Make(outer_events, "outer");
    auto inner = this->Make(inner_events, "inner");
    ASSERT_TRUE(outer && inner);
    int inner_code = -1;
    bool inner_shown = false;
    outer_events.on_timer[1] = [&] {
        outer->KillTimer(1);
        inner_code = this->D().RunModal(*inner);
        this->D().EndModal(*outer, 7);
    };
    inner_events.on_timer[2] = [&] {
        inner->KillTimer(2);
        inner_shown = inner->IsVisible();
        this->D().EndModal(*inner, 5);
    };
    outer->SetTimer(1, 10);
    inner->SetTimer(2, 30);
    EXPECT_EQ(this->Run(*outer, outer_events), 7);
    EXPECT_EQ(inner_code, 5);
    EXPECT_TRUE(inner_shown);  // a loop shows its window
    EXPECT_FALSE(outer->IsVisible());
    EXPECT_FALSE(inner->IsVisible());
}

TYPED_TEST_P(DesktopConformance, QuitFromANestedLoopEndsEveryLoopWithItsCode) {
    Events outer_events, inner_events;
    auto outer = this->Make(outer_events, "outer");
    auto inner = this->Make(inner_events, "inner");
    ASSERT_TRUE(outer && inner);
    int inner_code = -1;
    bool outer_ran_on = false;
    outer_events.on_timer[1] = [&] {
        outer->KillTimer(1);
        inner_code = this->D().RunModal(*inner);
        outer_ran_on = true;
    };
    inner_events.on_timer[2] = [&] {
        inner->KillTimer(2);
        this->D().Quit(3);
    };
    outer->SetTimer(1, 10);
    inner->SetTimer(2, 30);
    EXPECT_EQ(this->Run(*outer, outer_events), 3);
    EXPECT_EQ(inner_code, 3);
    EXPECT_TRUE(outer_ran_on);  // the outer handler goes on after the inner loop returns
    // Once quit, a new loop ends at once with the same code.
    EXPECT_EQ(this->D().RunModal(*inner), 3);
}

TYPED_TEST_P(DesktopConformance, MayShowVetoesAShowUntilItAllows) {
    Events events;
    auto window = this->Make(events, "veto");
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->IsVisible());  // created hidden
    events.may_show = false;
    window->Show();
    window->SetVisible(true);  // the host's way goes through the same gate
    EXPECT_FALSE(window->IsVisible());
    events.may_show = true;
    window->Show();
    EXPECT_TRUE(window->IsVisible());
    window->Hide();
    EXPECT_FALSE(window->IsVisible());
}

REGISTER_TYPED_TEST_SUITE_P(DesktopConformance, PostedMessagesArriveInOrderAndDieWithTheirWindow,
                            ALateTimerFiresOnceWhenTheLoopRunsAgainNeverInABurst,
                            SettingARunningTimerRestartsItAndKillingStopsIt,
                            NestedLoopsEndInnermostFirstAndEachHidesItsWindow,
                            QuitFromANestedLoopEndsEveryLoopWithItsCode, MayShowVetoesAShowUntilItAllows);

}  // namespace mivo::test::conformance

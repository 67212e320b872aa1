// The run context: each run's state is its own, ends with the run, and stays on its thread.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"

namespace mivo::platform {
namespace {

struct Counter {
    int value = 0;
};
struct Other {
    int value = 0;
};

// Reports its end, to see when and in which run a state ends.
struct Reporter {
    std::string name;
    // Only a named Reporter reports its end, so a default-constructed one ends silently; the
    // report goes to whichever run is current at that moment.
    ~Reporter() {
        if (!name.empty()) Report("state.end", name);
    }
};

TEST(RunContext, EachRunHasItsOwnStateAndServicesAndGivesBackThePreviousRun) {
    sim::SimClock clock;
    sim::EventLog outer_log{clock}, inner_log{clock};
    ScopedRun outer(Services{.diagnostics = &outer_log});
    CurrentRun().State<Counter>().value = 5;
    // Asking for the same type twice yields the same object, so the 5 written above persists in
    // the outer run.
    EXPECT_EQ(&CurrentRun().State<Counter>(), &CurrentRun().State<Counter>());
    EXPECT_EQ(CurrentRun().State<Other>().value, 0) << "one slot per type";
    {
        // Opening a run while another is current makes the new one current until it goes out of
        // scope.
        ScopedRun inner(Services{.diagnostics = &inner_log});
        EXPECT_EQ(&CurrentRun(), &inner.context());
        EXPECT_EQ(CurrentRun().State<Counter>().value, 0) << "a new run starts afresh";
        CurrentRun().State<Counter>().value = 7;
        Report("inner");
    }
    EXPECT_EQ(&CurrentRun(), &outer.context());
    EXPECT_EQ(CurrentRun().State<Counter>().value, 5);
    EXPECT_EQ(Current().diagnostics, &outer_log);
    // A report made inside the inner run lands only in the inner run's log.
    EXPECT_EQ(inner_log.Lines("inner").size(), 1u);
    EXPECT_TRUE(outer_log.Lines("inner").empty());
}

TEST(RunContext, StatesEndNewestFirstWhileTheirRunIsCurrent) {
    sim::SimClock clock;
    sim::EventLog outer_log{clock}, run_log{clock};
    ScopedRun outer(Services{.diagnostics = &outer_log});
    {
        ScopedRun run(Services{.diagnostics = &run_log});
        CurrentRun().State<Reporter>().name = "first";
        // Deriving Later gives a second distinct type and so a second slot; being created after
        // "first", it ends before it.
        struct Later : Reporter {};
        CurrentRun().State<Later>().name = "second";
    }
    // The leading 0 is the clock time, which never advances here; both ends land in run_log
    // because the inner run is still current when its states are destroyed.
    EXPECT_EQ(run_log.Lines("state.end"), (std::vector<std::string>{"0 state.end second", "0 state.end first"}));
    EXPECT_TRUE(outer_log.Lines("state.end").empty());
}

TEST(RunContext, AThreadNeverReachesTheRunOfTheThreadThatStartedIt) {
    sim::SimClock clock;
    sim::EventLog log{clock};
    ScopedRun run(Services{.diagnostics = &log});
    CurrentRun().State<Counter>().value = 3;
    RunContext* seen = nullptr;
    // Starting from non-null and -1 values lets the checks below show that the thread really saw
    // no services and a fresh Counter.
    Diagnostics* seen_diagnostics = &log;
    int seen_value = -1;
    int own_value = -1;
    std::thread([&] {
        seen = &CurrentRun();
        seen_diagnostics = Current().diagnostics;
        seen_value = CurrentRun().State<Counter>().value;
        // The thread's own run changes only its own Counter; the starting thread still reads 3
        // below.
        ScopedRun own(Services{});
        CurrentRun().State<Counter>().value = 9;
        own_value = CurrentRun().State<Counter>().value;
    }).join();
    EXPECT_NE(seen, &run.context());
    EXPECT_EQ(seen_diagnostics, nullptr);
    EXPECT_EQ(seen_value, 0);
    EXPECT_EQ(own_value, 9);
    EXPECT_EQ(CurrentRun().State<Counter>().value, 3);
}

}  // namespace
}  // namespace mivo::platform

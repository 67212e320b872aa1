// Support actions: pages handed to the shell, the support mail and its failure message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "auxiliary/support.h"
#include "platform/logged_desktop.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_shell.h"

using namespace mivo;

namespace {

// Members are built in declaration order: the log needs the clock, the desktop needs both, the
// logged wrapper needs the desktop, and the shell gets the log and the desktop. The constructor
// body runs after all of them exist, so the addresses it installs are valid. The scope is declared
// last, so it is destroyed first and uninstalls the services before the objects they point to go.
// Code under test reaches the desktop through the logged wrapper, while the tests inspect the
// simulated desktop directly.
struct Env {
    Env() {
        platform::Services s;
        s.clock = &clock;
        s.diagnostics = &log;
        s.desktop = &logged;
        s.shell = &shell;
        scope = std::make_unique<platform::ScopedRun>(s);
    }
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::sim::SimDesktop desktop{clock, log};
    platform::LoggedDesktop logged{desktop};  // the desktop as the system hands it out
    platform::sim::SimShell shell{log, &desktop};
    std::unique_ptr<platform::ScopedRun> scope;
};

// Each call goes to the shell on its own, so the same page opened twice gives two entries and two
// log lines, not one.
TEST(OpenUrl, EachClickHandsThePageToTheShell) {
    Env env;
    EXPECT_TRUE(OpenUrl(kProductPageUrl));
    EXPECT_TRUE(OpenUrl(kProductPageUrl));
    EXPECT_EQ(env.shell.Urls(), (std::vector<std::string>{kProductPageUrl, kProductPageUrl}));
    // The simulated shell logs on the UI thread, at its next pump.
    env.desktop.Pump();
    EXPECT_EQ(env.log.Lines("url.open").size(), 2u);
}

// Only diagnostics are installed here, so there is no shell; OpenUrl returns false and reports
// exactly once.
TEST(OpenUrl, WithoutAShellReportsAndStartsNothing) {
    platform::sim::SimClock clock;
    platform::sim::EventLog log{clock};
    platform::Services s;
    s.diagnostics = &log;
    platform::ScopedRun scope(s);

    EXPECT_FALSE(OpenUrl(kSupportFormUrl));
    ASSERT_EQ(log.Lines("shell.unavailable").size(), 1u);
}

// The mail client is switched on only here, and a successful send returns status 0 with no message
// box shown.
TEST(SupportMail, PreparedWithTheAddressAndEmptySubjectAndBody) {
    Env env;
    env.shell.SetMailClient(true);
    EXPECT_EQ(SendSupportMail(kSupportMailAddress), 0u);
    ASSERT_EQ(env.shell.Mails().size(), 1u);
    EXPECT_EQ(env.shell.Mails()[0].to, kSupportMailAddress);
    EXPECT_EQ(env.shell.Mails()[0].subject, "");
    EXPECT_EQ(env.shell.Mails()[0].body, "");
    EXPECT_TRUE(env.desktop.MessageBoxes().empty());
}

// In Env the mail client is left off, so the send returns this status, and the desktop shows it in
// lower-case hex.
TEST(SupportMail, WithoutAMailClientShowsTheDispatchMessage) {
    Env env;
    EXPECT_EQ(SendSupportMail(kSupportMailAddress), 0x800401F3u);
    EXPECT_EQ(env.desktop.MessageBoxes(), (std::vector<std::string>{"CreateDispatch() failed w/error 0x800401f3"}));
    EXPECT_TRUE(env.shell.Mails().empty());
}

// The services are copied from the ones Env installed, so the desktop stays reachable while the
// shell is removed; the nested scope overrides Env's for the rest of the test.
TEST(SupportMail, WithoutAShellServiceStillTellsTheUser) {
    Env env;
    platform::Services s = platform::Current();
    s.shell = nullptr;
    platform::ScopedRun scope(s);
    EXPECT_EQ(SendSupportMail(kSupportMailAddress), kNoShellStatus);
    EXPECT_EQ(env.desktop.MessageBoxes(), (std::vector<std::string>{"CreateDispatch() failed w/error 0x80004005"}));
}

// Every status is written as eight lower-case hex digits: 0x5 is padded to 0x00000005.
TEST(SupportMail, StatusIsEightLowerCaseHexDigits) {
    const std::pair<uint32_t, const char*> cases[] = {
        {0x5, "CreateDispatch() failed w/error 0x00000005"},
        {0x800401F3, "CreateDispatch() failed w/error 0x800401f3"},
        {0xFFFFFFFF, "CreateDispatch() failed w/error 0xffffffff"},
    };
    for (const auto& [status, text] : cases) EXPECT_EQ(DispatchErrorText(status), text);
}

}  // namespace

// What the main window's controls do: apply, dpi poll, tabs, radio groups, reset, support, animations.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/mouse_config_dlg.h"
#include "app_fixture.h"
#include "auxiliary/support.h"
#include "base/ini_file.h"
#include "platform/linux/fonts_linux.h"
#include "platform/sim/headless.h"
#include "resources/control_ids.h"
#include "resources/language.h"
#include "settings/profile.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_image.h"
#include "toolkit/zyl_slider.h"
#include "support/settings_fixtures.h"
#include "support/unplug_clock.h"
#include "support/profile_faults.h"

namespace mivo {
namespace {

using platform::sim::SimDesktop;
using Action = SimDesktop::MouseAction;
using Step = std::function<void(CMouseConfigDlg&)>;

// One event-log line split into its time and the rest.
struct Line {
    // Virtual milliseconds, read as the first whitespace-separated field of the raw log line. If
    // that field does not parse, it stays 0 from the value-initialised Line, and the empty event
    // name then drops the line.
    int64_t at;
    // Everything after the event name, with the separating whitespace skipped, e.g. "B0 command"
    // for a hid.refused line.
    std::string text;
};

// Every test here drives one modal window through a list of steps. Members are built in
// declaration order: env and fonts exist before headless is built from Host(env, fonts), and
// headless exists before desktop and shell bind to its members. Reordering these declarations
// would hand uninitialised objects to the constructor.
class Dispatch : public ::testing::Test {
public:
    // The headless set of the programs on the environment's simulated platform and paths.
    Dispatch() : headless(Host(env, fonts), &env.sim()), desktop(headless.desktop), shell(headless.shell) {
        // From here on, code run under the fixture gets the headless set's services rather than
        // those the environment started with.
        env.Install(headless.services());
    }

    // Steps run one per driver call, in order, each with the same dialog, so a step may only act.
    // Effects that need the event loop (timers, queued clicks) are checked in a later step. The
    // return value is whatever DoModal returns.
    int Run(std::vector<Step> steps, const std::string& command_line = "") {
        // A simulated desktop quits for good when its input runs out: a second session in the same
        // fixture would return at once and check nothing.
        EXPECT_FALSE(desktop.QuitRequested()) << "one window session per fixture";
        // Built before the driver is set; the driver lambda captures it, steps and next by
        // reference, and all three live until DoModal returns.
        CMouseConfigDlg dlg(command_line);
        size_t next = 0;
        // Each call of the driver runs exactly one step and returns true. The call after the last
        // step returns false, which ends the input and with it the session.
        desktop.SetDriver([&] {
            if (next >= steps.size()) return false;
            steps[next++](dlg);
            return true;
        });
        // The session ends when the driver runs dry or the window ends it. Steps not yet run are
        // then never called, which is why several tests set a flag in their last step.
        return dlg.DoModal();
    }

    // A press and a release in the middle of the control's rectangle.
    void ClickCtrl(CMouseConfigDlg& dlg, int id) {
        // A missing control fails here, but ASSERT only returns from ClickCtrl: the calling step
        // goes on.
        CBaseCtrl* ctrl = dlg.FindCtrl(id);
        ASSERT_NE(ctrl, nullptr) << id;
        // Integer midpoint, e.g. left 20 and right 221 give x = 120.
        const int x = (ctrl->m_rect.left + ctrl->m_rect.right) / 2;
        const int y = (ctrl->m_rect.top + ctrl->m_rect.bottom) / 2;
        // Both events go to the window named "main"; a press alone would leave the control in its
        // pressed state.
        desktop.Mouse("main", Action::Down, x, y);
        desktop.Mouse("main", Action::Up, x, y);
    }

    // The simulated clock, so timestamps compared with log lines and the waits in steps are exact
    // virtual milliseconds.
    int64_t Now() { return env.sim().clock.Now(); }

    // The settings reports written at or after `from`, without the dpi queries of the poll.
    std::vector<Line> SettingsReports(int64_t from = 0) {
        // The window is given because the log is not cleared here: from = 0 counts every report
        // since the fixture started.
        std::vector<Line> out = Events("hid.set", from);
        // Lines such as "03 DD ..." are dropped and lines such as "03 C0 03 ..." kept, so the
        // counts of 8 in the tests cover the settings alone.
        std::erase_if(out, [](const Line& l) { return l.text.starts_with("03 DD"); });
        return out;
    }

    // Log lines of one event at or after `from` (virtual ms), with their times.
    std::vector<Line> Events(std::string_view name, int64_t from = 0) {
        // The whole log is scanned on each call; `from` is inclusive, so a line stamped exactly at
        // the click time is kept.
        std::vector<Line> out;
        for (const std::string& raw : env.sim().log.Lines()) {
            std::istringstream in(raw);
            Line line{};
            std::string event;
            in >> line.at >> event;
            // The name must match the event field exactly; a prefix of another event name does not
            // match.
            if (event != name || line.at < from) continue;
            // std::ws drops the blanks between the event and its text; without it every text would
            // start with a space and starts_with checks would fail.
            std::getline(in >> std::ws, line.text);
            out.push_back(line);
        }
        return out;
    }

    // The id must name an existing control: the result of FindCtrl is used without a check.
    static int Visible(CMouseConfigDlg& dlg, int id) { return dlg.FindCtrl(id)->m_bVisible; }
    // Only for ids of selector controls; the dynamic_cast gives null for any other type of
    // control.
    static int On(CMouseConfigDlg& dlg, int id) { return dynamic_cast<CZylSelector*>(dlg.FindCtrl(id))->m_bOn; }
    // Scans the seven marker ids 23 to 29. It returns 0 when none shows, -1 when two or more show,
    // otherwise the one id shown, e.g. 27 when only 27 is visible.
    static int VisibleMarker(CMouseConfigDlg& dlg) {
        int shown = 0;
        for (int id = 23; id <= 29; ++id) {
            if (Visible(dlg, id)) {
                if (shown) return -1;  // more than one
                shown = id;
            }
        }
        return shown;
    }

    // The file's bytes as they are, with no text-mode line-end changes; a file that cannot be
    // opened gives an empty string.
    static std::string Slurp(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Reads the profile from disk on each call, so it shows what was saved, not what the window
    // holds. A missing section or key gives "", which the poll test uses to show nothing was
    // saved.
    std::string ProfileValue(const char* key) {
        IniFile ini;
        ini.Load(ProfilePath());
        return ini.Get("ConfigData", key).value_or("");
    }

    // Only the codec and the font service are filled in; every other member of the returned
    // Services keeps its default.
    static platform::Services Host(testing::AppEnvironment& env, platform::FontService& fonts) {
        platform::Services host;
        host.codec = env.services().codec;
        host.fonts = &fonts;
        return host;
    }

    // Must stay declared before fonts and headless: the constructor's initialiser reads it through
    // Host.
    testing::AppEnvironment env;
    platform::linux_backend::LinuxFontService fonts;
    platform::sim::HeadlessSet headless;
    // References into headless, valid as long as the fixture lives.
    SimDesktop& desktop;
    platform::sim::SimShell& shell;
};

constexpr int kApplyButton = ctrl::kApply;

// The factory profile is saved first, so the expected reports are exactly test::kFactoryReports.
TEST_F(Dispatch, ApplyButtonSendsTheFactoryProfileAndComesBack) {
    ASSERT_TRUE(SaveProfile(ProfilePath(), DefaultSettings));
    int64_t clicked = 0;
    Run({
        [&](CMouseConfigDlg& dlg) {
            // Cleared just before the click, so the counts below cover this apply only.
            env.sim().log.Clear();
            clicked = Now();
            ClickCtrl(dlg, kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            const std::vector<Line> sent = SettingsReports(clicked);
            // The reports start 400 ms after the click: the pointer settings, the ensure-open
            // step and its two pauses come first.
            ASSERT_EQ(sent.size(), test::kFactoryReports.size());
            for (size_t i = 0; i < sent.size(); ++i) {
                // Each report's time is checked exactly: a table entry with after_ms 0 must appear
                // 400 virtual ms after the click, never earlier or later.
                EXPECT_EQ(sent[i].at - clicked, 400 + test::kFactoryReports[i].after_ms) << i;
                EXPECT_EQ(sent[i].text, test::kFactoryReports[i].bytes) << i;
            }
            // Saved by the button and again inside the apply, after the handedness step.
            EXPECT_EQ(Events("profile.save").size(), 2u);
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
            EXPECT_EQ(dlg.m_apply.ApplyDone, 1);
            // The apply has finished but the button is only freed by the apply timer's next tick.
            EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 0) << "until the timer's tick";
            // Advances virtual time so that the apply timer ticks before the next step runs.
            desktop.Wait(60);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 1);
            // The tick that frees the button also removes its timer.
            EXPECT_FALSE(desktop.FindWindow("main")->TimerInterval(kApplyTimerId).has_value());
        },
    });
}

// Left-handed mode swaps the first two button functions: the fifth report carries 02 then 01, and
// the dropdowns of buttons 1 and 2 and the saved Key1 and Key2 follow.
TEST_F(Dispatch, LeftHandedApplyForcesButtonsOneAndTwo) {
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kAdvancedTab); },
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kLeftHanded); },
        [&](CMouseConfigDlg& dlg) {
            ASSERT_EQ(On(dlg, ctrl::kLeftHanded), 1);
            ASSERT_EQ(On(dlg, ctrl::kRightHanded), 0);
            ClickCtrl(dlg, kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            const std::vector<Line> sent = SettingsReports();
            // No clear was made, so these eight are every report since the window opened; a report
            // sent earlier would break the indices.
            ASSERT_EQ(sent.size(), 8u);
            EXPECT_TRUE(sent[4].text.starts_with("03 B0 02 01")) << sent[4].text;
            EXPECT_EQ(dynamic_cast<CZylComboxButton*>(dlg.FindCtrl(ctrl::kFirstKeyDropDown))->m_nSelId, 0x02);
            EXPECT_EQ(dynamic_cast<CZylComboxButton*>(dlg.FindCtrl(ctrl::kFirstKeyDropDown + 1))->m_nSelId, 0x01);
            EXPECT_EQ(ProfileValue("Key1"), "2");
            EXPECT_EQ(ProfileValue("Key2"), "1");
        },
    });
}

// A profile whose handedness is neither left nor right would leave buttons 1 and 2 as the file holds
// them (here both disabled, no click left): the Apply takes the factory handedness instead, shows it
// and forces the buttons from it.
TEST_F(Dispatch, ApplyNeverSendsAHandednessTheMouseDoesNotAccept) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // window reads it.
    std::ofstream(ProfilePath()) << "[ConfigData]\nHandedMode=0\nKey1=133\nKey2=133\n";
    Run({
        [&](CMouseConfigDlg& dlg) {
            // A sum of 0 shows that neither handedness selector starts on.
            EXPECT_EQ(On(dlg, ctrl::kRightHanded) + On(dlg, ctrl::kLeftHanded), 0);
            ClickCtrl(dlg, ctrl::kAdvancedTab);
        },
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, kApplyButton); },
        [&](CMouseConfigDlg& dlg) {
            const std::vector<Line> sent = SettingsReports();
            ASSERT_EQ(sent.size(), 8u);
            // The factory handedness is sent as 01 02, and both the window and the profile take
            // HandedMode 2 with Key1 1 and Key2 2.
            EXPECT_TRUE(sent[4].text.starts_with("03 B0 01 02")) << sent[4].text;
            EXPECT_EQ(On(dlg, ctrl::kRightHanded), 1);
            EXPECT_EQ(On(dlg, ctrl::kLeftHanded), 0);
            EXPECT_EQ(dlg.m_settings.HandedMode, 2);
            EXPECT_EQ(ProfileValue("HandedMode"), "2");
            EXPECT_EQ(ProfileValue("Key1"), "1");
            EXPECT_EQ(ProfileValue("Key2"), "2");
        },
    });
}

// A refused report ends the sequence; the poll and the Apply button must not stay suspended.
TEST_F(Dispatch, RefusedReportStopsTheSequenceButNotThePollOrTheButton) {
    // From now on the simulated mouse refuses reports with command byte B0. In factory order that
    // is the fifth report, so five are logged and the last starts "03 B0".
    env.sim().hid.RefuseCommand(0xB0);
    int64_t clicked = 0;
    Run({
        [&](CMouseConfigDlg& dlg) {
            clicked = Now();
            ClickCtrl(dlg, kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            const std::vector<Line> sent = SettingsReports(clicked);
            ASSERT_FALSE(sent.empty());
            EXPECT_TRUE(sent.back().text.starts_with("03 B0")) << "nothing after the refused report";
            EXPECT_EQ(sent.size(), 5u);
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
            // A refused report leaves the apply not busy and not done.
            EXPECT_EQ(dlg.m_apply.ApplyDone, 0);
            desktop.Wait(60);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 1) << "the apply has ended";
            EXPECT_FALSE(desktop.FindWindow("main")->TimerInterval(kApplyTimerId).has_value());
            // Changes the selected dpi on the mouse side. 700 virtual ms covers a poll tick, and
            // the poll shows the new marker.
            env.sim().hid.PressDpiButton();
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(VisibleMarker(dlg), 26) << "the poll goes on"; },
    });
}

// Once the mouse is unplugged, the Apply still writes the pointer settings and logs device.apply,
// but no report.
TEST_F(Dispatch, ApplyWithoutTheMouseSendsNothingAndFreesTheButton) {
    Run({
        [&](CMouseConfigDlg&) { env.sim().hid.Unplug(); },
        [&](CMouseConfigDlg& dlg) {
            // The poll hides the window when the mouse is gone (see PollHidesTheWindow below), so
            // it is shown again before the click.
            dlg.ShowMain();
            env.sim().log.Clear();
            // Called directly rather than through a click, so its effects can be checked in this
            // same step.
            dlg.OnCtrlClick(kApplyButton);
            EXPECT_TRUE(SettingsReports().empty());
            EXPECT_EQ(Events("pointer.speed").size(), 1u) << "the pointer settings are written";
            EXPECT_EQ(Events("device.apply").size(), 1u);
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
            desktop.Wait(60);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 1); },
    }, "");
}

// The mouse fails at each of the eight reports of an apply from the window's Apply, by refusing it
// or by being unplugged in the pause before it: nothing goes after it, the apply ends with the
// button free again and the profile as the window shows it, and the poll and a new apply work once
// the mouse is back.
struct ApplyFault {
    // Index into test::kFactoryReports, whose after_ms also sets the unplug time.
    size_t step;  // index in the factory reports
    // When true the mouse is unplugged just as the report falls due; when false, its command byte
    // is refused.
    bool unplug;  // false: the mouse refuses the report
};

class ApplyFaults : public Dispatch, public ::testing::WithParamInterface<ApplyFault> {
public:
    // The member clock is built before this body runs, so the installed pointer is valid; it
    // replaces the services' clock for the dialog to come.
    ApplyFaults() {
        platform::Services s = env.services();
        s.clock = &clock;
        env.Install(s);
    }
    // Built over the simulated clock and mouse; UnplugAt below sets the virtual time at which it
    // unplugs the mouse.
    test::UnplugClock clock{env.sim().clock, env.sim().hid};
};

TEST_P(ApplyFaults, NothingGoesAfterTheFaultAndTheWindowRecovers) {
    const ApplyFault fault = GetParam();
    // The table entry as text, e.g. "03 B0 ...".
    const std::string bytes = test::kFactoryReports[fault.step].bytes;
    // Characters 3 and 4 are the command byte in hex: "B0" parses to 176, the value RefuseCommand
    // takes.
    const uint8_t command = static_cast<uint8_t>(std::stoi(bytes.substr(3, 2), nullptr, 16));
    ASSERT_TRUE(SaveProfile(ProfilePath(), DefaultSettings));
    int64_t clicked = 0;
    int64_t back = 0;
    bool finished = false;
    Run({
        [&](CMouseConfigDlg& dlg) {
            // A change that is only on screen, so the profile must follow the window.
            ClickCtrl(dlg, ctrl::kRate125);
            env.sim().log.Clear();
            clicked = Now();
            // The unplug falls at the report's due time: for a step with after_ms 0 it is clicked
            // + 400.
            if (fault.unplug) clock.UnplugAt(clicked + 400 + test::kFactoryReports[fault.step].after_ms);
            else env.sim().hid.RefuseCommand(command);
            ClickCtrl(dlg, kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            // A refused report is the last one sent. The removal closes the link at once, so the
            // report due after the unplug is never tried.
            const std::vector<Line> sent = SettingsReports(clicked);
            // For step 4, an unplug leaves 4 reports (the due one is never tried) and a refusal
            // leaves 5 (the refused one is logged).
            const size_t expected = fault.unplug ? fault.step : fault.step + 1;
            EXPECT_EQ(sent.size(), expected) << "nothing after the fault";
            for (size_t i = 0; i < std::min(sent.size(), expected); ++i) {
                // Only the first five characters, "03" and the command byte, are compared: the 125
                // Hz choice changes the payload of some reports.
                EXPECT_EQ(sent[i].text.substr(0, 5), std::string(test::kFactoryReports[i].bytes).substr(0, 5)) << i;
            }
            const std::vector<Line> refused = Events("hid.refused", clicked);
            if (fault.unplug) {
                EXPECT_TRUE(refused.empty());
                EXPECT_EQ(Events("hid.unplug", clicked).size(), 1u);
            } else {
                ASSERT_EQ(refused.size(), 1u);
                // For example "B0 command" when the fifth report is refused.
                EXPECT_EQ(refused[0].text, bytes.substr(3, 2) + " command");
            }
            EXPECT_EQ(Events("device.stopped", clicked).size(), 1u);
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
            EXPECT_EQ(dlg.m_apply.ApplyDone, 0);
            MouseSettings saved;
            LoadProfile(ProfilePath(), saved);
            // The profile on disk equals the window's settings, including the 125 Hz that was
            // never sent.
            EXPECT_EQ(saved, dlg.m_settings);
            EXPECT_EQ(saved.PollingRate, 125);
            desktop.Wait(60);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 1) << "the apply has ended";
            EXPECT_FALSE(desktop.FindWindow("main")->TimerInterval(kApplyTimerId).has_value());
            // Plug() and RefuseCommand(command, false) undo the fault, so the mouse answers again.
            if (fault.unplug) env.sim().hid.Plug();
            else env.sim().hid.RefuseCommand(command, false);
            back = Now();
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            // Any dpi query logged after the mouse came back shows the poll timer survived the
            // fault.
            EXPECT_FALSE(Events("hid.get", back).empty()) << "the poll goes on";
            // Shown again, since the poll may have hidden the window while the mouse was gone.
            dlg.ShowMain();
            const int64_t again = Now();
            ClickCtrl(dlg, kApplyButton);
            EXPECT_EQ(SettingsReports(again).size(), 8u) << "a new apply goes through";
            EXPECT_EQ(dlg.m_apply.ApplyDone, 1);
            // The new apply carried the on-screen 125 Hz to the mouse.
            EXPECT_EQ(env.sim().hid.Mouse().rate_code, 3) << "125 Hz reached the mouse";
            finished = true;
        },
    });
    // Set only in the last step. An early return from a failed ASSERT in a step, or a session that
    // ended early, leaves it false.
    EXPECT_TRUE(finished) << "the window ran to its last step";
}

// Every report index twice: first all the refusals, then all the unplugs.
std::vector<ApplyFault> AllApplyFaults() {
    std::vector<ApplyFault> all;
    for (bool unplug : {false, true}) {
        for (size_t step = 0; step < test::kFactoryReports.size(); ++step) all.push_back({step, unplug});
    }
    return all;
}

// Names come from the command byte, e.g. "RefusedAtB0" and "UnpluggedAtB0". Two factory reports
// with the same command byte would give duplicate names, which gtest rejects.
INSTANTIATE_TEST_SUITE_P(EveryReport, ApplyFaults, ::testing::ValuesIn(AllApplyFaults()),
                         [](const ::testing::TestParamInfo<ApplyFault>& info) {
                             return std::string(info.param.unplug ? "Unplugged" : "Refused") + "At" +
                                    std::string(test::kFactoryReports[info.param.step].bytes).substr(3, 2);
                         });

// A profile that cannot be replaced (a folder stands at its path, every write fails, or the module
// folder is read-only): the Apply still sets the pointer and sends the mouse the window's settings,
// the failed write is logged, and the old profile stays as it was.
// One window per case: the simulated desktop runs one modal session per fixture.
class UnreplaceableProfile : public Dispatch, public ::testing::WithParamInterface<test::ProfileFaultKind> {};

// Each fault kind gets a fresh fixture and so a fresh window, as the comment above requires.
TEST_P(UnreplaceableProfile, ApplyStillReachesTheSystemAndTheMouse) {
    const test::ProfileFaultKind kind = GetParam();
    // Writes an old profile with PollingRate=500 in the way the fault kind needs, and returns its
    // bytes for the comparison at the end.
    const std::string old_bytes = test::PrepareProfile(kind, ProfilePath(), "[ConfigData]\r\nPollingRate=500\r\n");
    // Cleared so that has_value() below can show that the Apply wrote the pointer settings.
    env.sim().pointer.speed.reset();
    int64_t clicked = 0;
    bool finished = false;
    // Empty unless the host cannot make the fault; later steps then return at once and the test is
    // skipped.
    std::string cannot;  // why the host cannot make this fault
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kRate125); },
        [&](CMouseConfigDlg& dlg) {
            env.sim().log.Clear();
            clicked = Now();
            // Called directly: a queued click would be handled after the fault ends.
            test::ProfileFault fault(kind, ProfilePath());
            if (!fault.ready()) {
                cannot = fault.error;
                return;
            }
            // The direct call runs the whole apply while the fault stands.
            dlg.OnCtrlClick(kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            if (!cannot.empty()) return;
            const std::vector<Line> sent = SettingsReports(clicked);
            ASSERT_EQ(sent.size(), 8u);
            // The first report already carries the 125 Hz chosen in the first step.
            EXPECT_TRUE(sent[0].text.starts_with("03 C0 03")) << sent[0].text;
            EXPECT_EQ(env.sim().hid.Mouse().rate_code, 3);
            EXPECT_TRUE(Events("profile.save").empty()) << "no save went through";
            const std::vector<Line> failed = Events("ini.write-failed", clicked);
            ASSERT_FALSE(failed.empty()) << "the failed write is logged";
            // The failed write names the profile's path.
            EXPECT_EQ(failed[0].text, ProfilePath().string());
            EXPECT_TRUE(env.sim().pointer.speed.has_value()) << "the pointer settings are written";
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
            EXPECT_EQ(dlg.m_apply.ApplyDone, 1);
            // How "unchanged" is checked depends on the kind, so the helper is given it.
            EXPECT_TRUE(test::ProfileUnchanged(kind, ProfilePath(), old_bytes));
            desktop.Wait(60);
        },
        [&](CMouseConfigDlg& dlg) {
            if (!cannot.empty()) return;
            EXPECT_EQ(dlg.FindCtrl(kApplyButton)->m_bEnabled, 1);
            finished = true;
        },
    });
    // Skipped here, after Run: GTEST_SKIP inside a step lambda would only return from that lambda.
    if (!cannot.empty()) GTEST_SKIP() << cannot;
    EXPECT_TRUE(finished) << "the window ran to its last step";
}

// Each case is named after its fault kind.
INSTANTIATE_TEST_SUITE_P(Faults, UnreplaceableProfile, ::testing::ValuesIn(test::HostProfileFaults()),
                         [](const ::testing::TestParamInfo<test::ProfileFaultKind>& info) {
                             return std::string(test::Name(info.param));
                         });

// Each skin sheet in turn missing, empty or replaced by random bytes: the window still starts and its
// controls still take their clicks (Apply applies, a tab switches the page, a page control switches).
// One window per case: the simulated desktop runs one modal session per fixture.
enum class SheetFault { Missing, Empty, Corrupt };
// The number of regular files expected in UIPIC; the assertion below fails if the folder holds
// more or fewer.
constexpr size_t kSkinSheets = 22;

class BadSkinSheet : public Dispatch, public ::testing::WithParamInterface<std::tuple<size_t, SheetFault>> {};

TEST_P(BadSkinSheet, ControlsStillTakeTheirClicks) {
    namespace fs = std::filesystem;
    const auto [index, fault] = GetParam();
    std::vector<fs::path> sheets;
    // Only regular files count, so subfolders such as DClick_Animation are not taken for sheets.
    for (const auto& entry : fs::directory_iterator(env.module_dir() / "UIPIC")) {
        if (entry.is_regular_file()) sheets.push_back(entry.path());
    }
    // Sorted because directory order is unspecified; the index must name the same sheet on each
    // run.
    std::sort(sheets.begin(), sheets.end());
    ASSERT_EQ(sheets.size(), kSkinSheets);
    const fs::path sheet = sheets[index];
    SCOPED_TRACE(sheet.filename().string());
    // Removal alone makes the Missing case; Empty then writes a zero-length file, and Corrupt
    // writes 4096 bytes of noise.
    fs::remove(sheet);
    if (fault == SheetFault::Empty) std::ofstream(sheet, std::ios::binary).flush();
    if (fault == SheetFault::Corrupt) {
        std::string noise(4096, '\0');
        // Seeded by the index, so each sheet gets its own noise and each run the same. Each byte
        // is the top byte of a linear congruential step.
        uint32_t seed = 12345 + static_cast<uint32_t>(index);
        for (char& c : noise) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
        std::ofstream(sheet, std::ios::binary) << noise;
    }
    bool finished = false;
    Run({
        [&](CMouseConfigDlg& dlg) {
            // A failed ASSERT here returns from this step only; the finished flag catches a case
            // that goes no further.
            ASSERT_TRUE(dlg.Window()->IsVisible());
            ClickCtrl(dlg, kApplyButton);
        },
        [&](CMouseConfigDlg& dlg) {
            // Counted from the window's start, since the log is not cleared in this test.
            EXPECT_EQ(SettingsReports().size(), 8u) << "Apply still applies";
            EXPECT_EQ(Visible(dlg, ctrl::kAdvancedPage), 0);
            ClickCtrl(dlg, ctrl::kAdvancedTab);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kAdvancedPage), 1) << "the tab shows its page";
            ClickCtrl(dlg, ctrl::kLeftHanded);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(On(dlg, ctrl::kLeftHanded), 1);
            finished = true;
        },
    });
    EXPECT_TRUE(finished) << "the window ran to its last step";
}

// Every sheet index times every fault, with names such as "Sheet0Missing" or "Sheet21Corrupt".
INSTANTIATE_TEST_SUITE_P(EverySheet, BadSkinSheet,
                         ::testing::Combine(::testing::Range<size_t>(0, kSkinSheets),
                                            ::testing::Values(SheetFault::Missing, SheetFault::Empty, SheetFault::Corrupt)),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, SheetFault>>& info) {
                             const SheetFault f = std::get<1>(info.param);
                             return "Sheet" + std::to_string(std::get<0>(info.param)) +
                                    (f == SheetFault::Missing ? "Missing" : f == SheetFault::Empty ? "Empty" : "Corrupt");
                         });

// In both cases checked, the mouse selecting slot n shows marker 22 + n: 5 gives 27 and 2 gives
// 24. The poll updates CurDPI in memory, and only OK saves it.
TEST_F(Dispatch, PollFollowsTheMouseAndForceShowsAgain) {
    Run({
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(VisibleMarker(dlg), 25);
            env.sim().hid.Mouse().selected = 5;
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(VisibleMarker(dlg), 27);
            EXPECT_EQ(dlg.m_settings.CurDPI, 1500);
            // The poll changed CurDPI to 1500 in memory but wrote no CurDPI key.
            EXPECT_EQ(ProfileValue("CurDPI"), "") << "the poll saves nothing";
            // The same answer again: no recomposition, nothing changes.
            const int presents = desktop.FindWindow("main")->PresentCount();
            // Marker 23 + 4 = 27 is hidden by hand, to show whether the next poll touches the
            // markers at all.
            dlg.FindCtrl(ctrl::kFirstDpiMarker + 4)->SetVisible(0);
            desktop.Wait(700);
            // The same answer again draws nothing: the present count stays as it was.
            EXPECT_EQ(desktop.FindWindow("main")->PresentCount(), presents);
            EXPECT_EQ(VisibleMarker(dlg), 0) << "an unchanged answer does not touch the markers";
            // With its argument of 1 the poll acts even though the answer has not changed, and
            // shows marker 27 again.
            dlg.PollDpi(1);
            EXPECT_EQ(VisibleMarker(dlg), 27) << "a forced poll shows the marker again";
            // An answer of 0 shows no marker and leaves CurDPI at its last value.
            env.sim().hid.Mouse().selected = 0;  // answers 0
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(VisibleMarker(dlg), 0);
            EXPECT_EQ(dlg.m_settings.CurDPI, 1500);
            env.sim().hid.Mouse().selected = 2;
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(VisibleMarker(dlg), 24);
            ClickCtrl(dlg, ctrl::kOk);  // OK
        },
        [&](CMouseConfigDlg& dlg) {
            // OK saves the CurDPI of the slot the mouse last reported.
            EXPECT_EQ(ProfileValue("CurDPI"), "500");
            EXPECT_FALSE(dlg.Window()->IsVisible());
        },
    });
}

// A poll tick with no mouse hides the window. After Plug(), a later tick reconnects the link, and
// the tray icon is not duplicated.
TEST_F(Dispatch, PollHidesTheWindowWithoutTheMouseAndReopensTheLink) {
    Run({
        [&](CMouseConfigDlg& dlg) { env.sim().hid.Unplug(); },
        [&](CMouseConfigDlg& dlg) {
            dlg.ShowMain();
            ASSERT_TRUE(dlg.Window()->IsVisible());
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_FALSE(dlg.Window()->IsVisible()) << "the tick found no mouse";
            env.sim().hid.Plug();
        },
        [&](CMouseConfigDlg& dlg) {
            // Exactly one tray icon, however many ticks found no mouse.
            EXPECT_EQ(desktop.TrayIcons().size(), 1u);
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(dlg.m_link.Connected, 1); },
    });
}

// Clicks through the window's input on the main page; each row starts from a fresh window.
// One click sequence on the main page and what it must leave. Each row runs in a window of its
// own: a simulated desktop runs one window session per fixture.
struct MainPageRule {
    const char* what;
    std::vector<int> clicks;
    // Given the fixture as well as the dialog, so a check can read the log and the profile.
    std::function<void(Dispatch&, CMouseConfigDlg&)> check;
};

// A function-local static, built on its first call, which happens when the instantiation below
// takes its size. Each test then indexes the same vector, so the row order is the parameter order.
const std::vector<MainPageRule>& MainPageRules() {
    static const std::vector<MainPageRule> rules = {
        {"scroll by page", {18}, [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(Dispatch::On(d, ctrl::kScrollByLines) * 10 + Dispatch::On(d, ctrl::kScrollByPage), 1); }},
        {"scroll by lines", {18, 17}, [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(Dispatch::On(d, ctrl::kScrollByLines) * 10 + Dispatch::On(d, ctrl::kScrollByPage), 10); }},
        {"rate 125 after 1000", {22, 19},
         [](Dispatch&, CMouseConfigDlg& d) {
             EXPECT_EQ(Dispatch::On(d, ctrl::kRate125), 1);
             EXPECT_EQ(Dispatch::On(d, ctrl::kRate250) + Dispatch::On(d, ctrl::kRate500) + Dispatch::On(d, ctrl::kRate1000), 0);
         }},
        {"clicking the selected rate keeps it", {22},
         [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(Dispatch::On(d, ctrl::kRate1000), 1); }},
        {"marker of a switched-off slot", {32, 25},
         [](Dispatch&, CMouseConfigDlg& d) {
             EXPECT_EQ(Dispatch::On(d, ctrl::kFirstDpiSelector + 2), 1) << "the current slot turned back on";
             EXPECT_EQ(Dispatch::VisibleMarker(d), 25);
         }},
        {"marker of an off slot does nothing", {33, 26},
         [](Dispatch&, CMouseConfigDlg& d) {
             EXPECT_EQ(Dispatch::On(d, ctrl::kFirstDpiSelector + 3), 0);
             EXPECT_EQ(Dispatch::VisibleMarker(d), 25);
         }},
        {"marker of an on slot moves; CurDPI waits for a store", {27},
         [](Dispatch&, CMouseConfigDlg& d) {
             EXPECT_EQ(Dispatch::VisibleMarker(d), 27);
             EXPECT_EQ(d.m_settings.CurDPI, 1000);
         }},
        {"all other slots off is allowed", {30, 31, 33, 34, 35, 36},
         [](Dispatch&, CMouseConfigDlg& d) {
             for (int id = 30; id <= 36; ++id) EXPECT_EQ(Dispatch::On(d, id), id == 32 ? 1 : 0) << id;
         }},
        {"+ stops at 10", {41, 41, 41, 41, 41, 41, 41, 41, 41},
         [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(dynamic_cast<CZylSlider*>(d.FindCtrl(ctrl::kScrollSpeedSlider))->m_nPos, 10); }},
        {"- stops at 1", {42, 42, 42, 42},
         [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(dynamic_cast<CZylSlider*>(d.FindCtrl(ctrl::kScrollSpeedSlider))->m_nPos, 1); }},
        {"cancel hides and keeps the controls", {18, 9},
         [](Dispatch& t, CMouseConfigDlg& d) {
             EXPECT_FALSE(d.Window()->IsVisible());
             EXPECT_EQ(Dispatch::On(d, ctrl::kScrollByPage), 1);
             EXPECT_TRUE(t.Events("profile.save").empty());
             EXPECT_TRUE(t.SettingsReports().empty());
         }},
        {"close hides like cancel", {3},
         [](Dispatch& t, CMouseConfigDlg& d) {
             EXPECT_FALSE(d.Window()->IsVisible());
             EXPECT_TRUE(t.SettingsReports().empty());
         }},
        {"minimise", {2},
         [](Dispatch& t, CMouseConfigDlg& d) {
             EXPECT_TRUE(t.desktop.FindWindow("main")->IsMinimised());
             EXPECT_FALSE(t.Events("hid.get").empty()) << "a forced poll";
         }},
        {"OK stores, applies and hides", {19, 7},
         [](Dispatch& t, CMouseConfigDlg& d) {
             EXPECT_FALSE(d.Window()->IsVisible());
             EXPECT_EQ(d.m_settings.PollingRate, 125);
             EXPECT_EQ(t.ProfileValue("PollingRate"), "125");
             EXPECT_EQ(t.SettingsReports().size(), 8u);
         }},
        {"language button opens the menu", {10},
         [](Dispatch&, CMouseConfigDlg& d) { EXPECT_EQ(Dispatch::Visible(d, ctrl::kLanguageMenu), 1); }},
    };
    return rules;
}

class MainPageRulesTest : public Dispatch, public ::testing::WithParamInterface<size_t> {};

// Each row gets its own fixture and so its own window session.
TEST_P(MainPageRulesTest, TieTheControlsTogether) {
    const MainPageRule& c = MainPageRules()[GetParam()];
    SCOPED_TRACE(c.what);
    bool checked = false;
    std::vector<Step> steps;
    // The id is captured by value, since the loop variable ends before the steps run; this is safe
    // because Run is called within this same test body.
    for (int id : c.clicks) steps.push_back([this, id](CMouseConfigDlg& dlg) { ClickCtrl(dlg, id); });
    // The row and the flag are captured by reference, and both outlive Run.
    steps.push_back([this, &c, &checked](CMouseConfigDlg& dlg) {
        c.check(*this, dlg);
        checked = true;
    });
    Run(steps);
    // False when the session ended before the check step, so a row whose clicks close the window
    // too early still fails.
    EXPECT_TRUE(checked) << "the window ended before the check";
}

// Cases are named by row index only; SCOPED_TRACE shows the row's text on failure.
INSTANTIATE_TEST_SUITE_P(Dispatch, MainPageRulesTest, ::testing::Range<size_t>(0, MainPageRules().size()));

// The page flags are coded as main × 100 + advanced × 10 + support, so 10 means only the advanced
// page shows. The breathing preview's timer runs only while its page is shown.
TEST_F(Dispatch, TabsShowOnePageAndRunTheBreathingPreviewOnlyOnItsPage) {
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kAdvancedTab); },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kMainPage) * 100 + Visible(dlg, ctrl::kAdvancedPage) * 10 + Visible(dlg, ctrl::kSupportPage), 10);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kAdvancedTab)->m_nState, kStateSelected);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kMainTab)->m_nState, kStateNormal);
            auto* breathing = dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kBreathingAnimation));
            EXPECT_EQ(breathing->m_bRunning, 1);
            EXPECT_EQ(desktop.FindWindow("main")->TimerInterval(ctrl::kBreathingAnimation), 40);
            // 100 frames at 40 ms: after 4.2 s the preview has wrapped and still runs.
            desktop.Wait(4200);
        },
        [&](CMouseConfigDlg& dlg) {
            auto* breathing = dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kBreathingAnimation));
            EXPECT_EQ(breathing->m_bRunning, 1);
            EXPECT_LT(breathing->m_nCurFrame, 100);
            EXPECT_GT(breathing->m_nCurFrame, 0);
            ClickCtrl(dlg, ctrl::kSupportTab);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kMainPage) * 100 + Visible(dlg, ctrl::kAdvancedPage) * 10 + Visible(dlg, ctrl::kSupportPage), 1);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kSupportTab)->m_nState, kStateSelected);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kAdvancedTab)->m_nState, kStateNormal);
            // Stopped at once on leaving the page, but its timer stays until the next tick.
            EXPECT_EQ(dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kBreathingAnimation))->m_bRunning, 0);
            // One 40 ms period, so the timer ticks once and is killed.
            desktop.Wait(40);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_FALSE(desktop.FindWindow("main")->TimerInterval(ctrl::kBreathingAnimation).has_value()) << "killed at its next tick";
            ClickCtrl(dlg, ctrl::kMainTab);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kMainPage) * 100 + Visible(dlg, ctrl::kAdvancedPage) * 10 + Visible(dlg, ctrl::kSupportPage), 100);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kMainTab)->m_nState, kStateSelected);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kSupportTab)->m_nState, kStateNormal);
        },
    });
}

// The same coding as the tab test: 1 means only the last selector of the group is on, 10 or 100
// only the one before it.
TEST_F(Dispatch, RadioGroupsOfTheAdvancedPage) {
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kAdvancedTab); },
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kLeftHanded); },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(On(dlg, ctrl::kRightHanded) * 10 + On(dlg, ctrl::kLeftHanded), 1);
            ClickCtrl(dlg, ctrl::kRightHanded);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(On(dlg, ctrl::kRightHanded) * 10 + On(dlg, ctrl::kLeftHanded), 10);
            ClickCtrl(dlg, ctrl::kLightOff);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(On(dlg, ctrl::kLightAlwaysOn) * 100 + On(dlg, ctrl::kLightBreathing) * 10 + On(dlg, ctrl::kLightOff), 1);
            ClickCtrl(dlg, ctrl::kLightAlwaysOn);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(On(dlg, ctrl::kLightAlwaysOn) * 100 + On(dlg, ctrl::kLightBreathing) * 10 + On(dlg, ctrl::kLightOff), 100); },
    });
}

TEST_F(Dispatch, DoubleClickTestPlaysOnceAndRunsItsFrames) {
    // The folder is created first, since the four-byte file cannot be written into a folder that
    // does not exist.
    const auto wav = env.module_dir() / "UIPIC" / "DClick_Animation" / "DoubleClick_Sound.wav";
    std::filesystem::create_directories(wav.parent_path());
    std::ofstream(wav) << "RIFF";
    Run({
        [&](CMouseConfigDlg& dlg) {
            CBaseCtrl* anim = dlg.FindCtrl(ctrl::kDoubleClickAnimation);
            desktop.Mouse("main", Action::DoubleClick, anim->m_rect.left + 5, anim->m_rect.top + 5);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Events("sound.play").size(), 1u);
            // 52 frames at 40 ms is 2080 ms, after which the last frame, 52, shows and the
            // animation still counts as running.
            desktop.Wait(52 * 40);
        },
        [&](CMouseConfigDlg& dlg) {
            auto* anim = dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kDoubleClickAnimation));
            EXPECT_EQ(anim->m_bRunning, 1);
            EXPECT_EQ(anim->m_nCurFrame, 52) << "all 52 frames shown";
            // Two more periods, after which the animation has stopped and its timer is gone.
            desktop.Wait(80);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kDoubleClickAnimation))->m_bRunning, 0);
            EXPECT_FALSE(desktop.FindWindow("main")->TimerInterval(ctrl::kDoubleClickAnimation).has_value());
            EXPECT_EQ(Events("sound.play").size(), 1u) << "once per start";
        },
    });
}

// The dialog is centred on the main window and shifted 40 px to the right. Escape and the two
// other buttons close it without a reset, and only the confirm button resets and applies.
TEST_F(Dispatch, ResetDialogBlocksTheWindowAndRestoresTheFactoryProfile) {
    Run({
        [&](CMouseConfigDlg& dlg) {
            ASSERT_NE(dlg.ResetDialog(), nullptr);
            EXPECT_FALSE(dlg.ResetDialog()->IsVisible()) << "created hidden";
            ClickCtrl(dlg, ctrl::kRate125);  // 125 Hz, to be undone by the reset
        },
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kResetButton); },
        [&](CMouseConfigDlg& dlg) {
            ASSERT_TRUE(dlg.ResetDialog()->IsVisible());
            const gfx::Rect main = dlg.Window()->GetRect();
            const gfx::Rect box = dlg.ResetDialog()->Window()->GetRect();
            // Integer halving: a spare width of 301 px gives 150, then 40 is added.
            EXPECT_EQ(box.left, main.left + (main.Width() - box.Width()) / 2 + 40);
            EXPECT_EQ(box.top, main.top + (main.Height() - box.Height()) / 2);
            // The press goes to the main window while the dialog shows, so the tab must not
            // switch.
            ClickCtrl(dlg, ctrl::kSupportTab);  // blocked
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kSupportPage), 0) << "the press did not reach the tab";
            desktop.Key("reset", platform::WindowCommand::Escape);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_FALSE(dlg.ResetDialog()->IsVisible());
            EXPECT_EQ(On(dlg, ctrl::kRate125), 1) << "Escape resets nothing";
            ClickCtrl(dlg, ctrl::kResetButton);
        },
        [&](CMouseConfigDlg& dlg) {
            // Each of these buttons closes the dialog without a reset; the reset button opens it
            // again for the next button and, after the loop, for the confirm.
            for (int id : {82, 83}) {
                CBaseCtrl* button = dlg.ResetDialog()->FindCtrl(id);
                desktop.Mouse("reset", Action::Down, button->m_rect.left + 2, button->m_rect.top + 2);
                desktop.Mouse("reset", Action::Up, button->m_rect.left + 2, button->m_rect.top + 2);
                EXPECT_FALSE(dlg.ResetDialog()->IsVisible()) << id;
                EXPECT_EQ(On(dlg, ctrl::kRate125), 1) << id;
                ClickCtrl(dlg, ctrl::kResetButton);
            }
            // Cleared so the order check below sees only what the confirm caused.
            env.sim().log.Clear();
            CBaseCtrl* confirm = dlg.ResetDialog()->FindCtrl(ctrl::kResetConfirm);
            desktop.Mouse("reset", Action::Down, confirm->m_rect.left + 2, confirm->m_rect.top + 2);
            desktop.Mouse("reset", Action::Up, confirm->m_rect.left + 2, confirm->m_rect.top + 2);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_FALSE(dlg.ResetDialog()->IsVisible());
            const auto& lines = env.sim().log.Lines();
            // Both indices start at lines.size(), meaning not found. If neither line appears they
            // stay equal and EXPECT_LT fails, so a missing hide also fails.
            size_t hidden = lines.size(), first_report = lines.size();
            for (size_t i = 0; i < lines.size(); ++i) {
                if (hidden == lines.size() && lines[i].find("window.hide reset") != std::string::npos) hidden = i;
                if (first_report == lines.size() && lines[i].find("hid.set") != std::string::npos) first_report = i;
            }
            EXPECT_LT(hidden, first_report) << "hidden before the reset is applied";
            EXPECT_EQ(SettingsReports().size(), 8u);
            EXPECT_EQ(On(dlg, ctrl::kRate1000), 1);
            EXPECT_EQ(On(dlg, ctrl::kRate125), 0);
            EXPECT_EQ(dlg.m_settings.PollingRate, 1000);
            EXPECT_EQ(ProfileValue("PollingRate"), "1000");
            EXPECT_EQ(ProfileValue("Key6"), "129");
            // 64 is expected because, as the message says, no language file declares the user's
            // ID.
            EXPECT_EQ(ProfileValue("Language"), "64") << "English: no language declares the user's ID";
        },
    });
}

// The main window ignores presses while the reset dialog shows, so the dialog must stay in sight: a
// press on the main window (which the system takes as activating it) must not bury the dialog.
TEST_F(Dispatch, TheResetDialogStaysAboveTheMainWindow) {
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kResetButton); },
        [&](CMouseConfigDlg& dlg) {
            ASSERT_TRUE(dlg.ResetDialog()->IsVisible());
            // The dialog is owned by the main window, which keeps it above the main window when
            // the main window comes forward.
            EXPECT_EQ(desktop.FindWindow("reset")->Owner(), desktop.FindWindow("main"));
            ClickCtrl(dlg, ctrl::kSupportTab);  // ignored by the window, but it raises it
            // The main window is raised on purpose, as the system does on a press.
            desktop.FindWindow("main")->SetForeground();
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(Visible(dlg, ctrl::kSupportPage), 0) << "the press did not reach the tab";
            EXPECT_EQ(desktop.Stacking(), (std::vector<std::string>{"main", "reset"}));
            const gfx::Rect box = dlg.ResetDialog()->Window()->GetRect();
            // A point inside the dialog hits the dialog, so it is not covered.
            EXPECT_EQ(desktop.WindowAt({box.left + 10, box.top + 10}), desktop.FindWindow("reset"));
        },
    });
}

// Without the mouse nothing is sent, but the factory values and the language are still saved; the
// dialog follows the main window when it is shown again.
TEST_F(Dispatch, ResetWithoutTheMouseStillSavesAndTheDialogFollowsTheWindow) {
    Run({
        [&](CMouseConfigDlg& dlg) {
            ClickCtrl(dlg, ctrl::kRate125);
            // OK saves 125 Hz, so the reset below has a saved value to undo.
            ClickCtrl(dlg, ctrl::kOk);  // OK saves 125 Hz
        },
        [&](CMouseConfigDlg& dlg) {
            ASSERT_EQ(ProfileValue("PollingRate"), "125");
            // OK hid the window, so it is shown again before it is moved.
            dlg.ShowMain();
            dlg.Window()->Move({100, 100, 900, 600});
            ClickCtrl(dlg, ctrl::kResetButton);
        },
        [&](CMouseConfigDlg& dlg) {
            const gfx::Rect box = dlg.ResetDialog()->Window()->GetRect();
            // The position follows the moved main window, by the same centring rule as in the
            // reset test above.
            EXPECT_EQ(box.left, 303);
            EXPECT_EQ(box.top, 201);
            env.sim().hid.Unplug();
            env.sim().log.Clear();
            // Called directly on the dialog, so the reset runs with the mouse already gone.
            dlg.ResetDialog()->OnCtrlClick(ctrl::kResetConfirm);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_TRUE(SettingsReports().empty());
            // The factory rate and language are saved even though no report could be sent.
            EXPECT_EQ(ProfileValue("PollingRate"), "1000");
            EXPECT_EQ(ProfileValue("Language"), "64");
            EXPECT_EQ(dlg.m_apply.ApplyBusy, 0);
        },
    });
}

TEST_F(Dispatch, SupportButtonsOpenPagesAndTellAMissingMailClient) {
    Run({
        [&](CMouseConfigDlg& dlg) { ClickCtrl(dlg, ctrl::kSupportTab); },
        [&](CMouseConfigDlg& dlg) {
            ClickCtrl(dlg, ctrl::kSupportSiteButton);
            ClickCtrl(dlg, ctrl::kSupportSiteButton);
            ClickCtrl(dlg, ctrl::kUpdatesButton);
            ClickCtrl(dlg, ctrl::kSupportFormButton);
            const std::vector<std::string> all = shell.Urls();
            // Each click opens its page again: two clicks on the support site give two entries.
            EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kSupportPageUrl)), 2);
            EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kProductPageUrl)), 1);
            EXPECT_EQ(std::count(all.begin(), all.end(), std::string(kSupportFormUrl)), 1);
            ClickCtrl(dlg, ctrl::kMailButton);
            // There is no mail client yet, so each mail button shows a message box.
            ClickCtrl(dlg, ctrl::kSecondMailButton);
        },
        [&](CMouseConfigDlg&) {
            ASSERT_EQ(desktop.MessageBoxes().size(), 2u);
            // The first box holds this exact text.
            EXPECT_EQ(desktop.MessageBoxes()[0], "CreateDispatch() failed w/error 0x800401f3");
            // Once a mail client is present, the next mail click makes a mail instead of a box.
            shell.SetMailClient(true);
        },
        [&](CMouseConfigDlg& dlg) {
            ClickCtrl(dlg, ctrl::kSecondMailButton);
            ASSERT_EQ(shell.Mails().size(), 1u);
            // The mail goes to the support address.
            EXPECT_EQ(shell.Mails()[0].to, kSupportMailAddress);
        },
    });
}

}  // namespace
}  // namespace mivo

// The main window object run in-process on the simulated desktop, with test steps as its input.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/mouse_config_dlg.h"
#include "app_fixture.h"
#include "content/layout.h"
#include "gfx/canvas.h"
#include "toolkit/text.h"
#include "platform/linux/fonts_linux.h"
#include "platform/logged_desktop.h"
#include "platform/sim/sim_desktop.h"
#include "resources/control_ids.h"
#include "resources/language.h"
#include "resources/skin.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_image.h"

namespace mivo {
namespace {

using platform::sim::SimDesktop;
using Action = SimDesktop::MouseAction;
using Step = std::function<void(CMouseConfigDlg&)>;

// Fixture that runs CMouseConfigDlg on a SimDesktop. The constructor swaps the desktop and font
// services before any window exists, so every test's window talks to the simulation through a
// LoggedDesktop and uses the Linux font service.
class MainWindow : public ::testing::Test {
protected:
    // The desktop shares the simulation's clock and log, so its waits advance the clock that tests
    // read and its events land in the log that Log() reads.
    MainWindow() : desktop(env.sim().clock, env.sim().log) {
        platform::Services s = env.services();
        // The window is handed the logging wrapper, not the SimDesktop itself, and the modified
        // copy of the services is installed through env.
        s.desktop = &logged;
        s.fonts = &fonts;
        env.Install(s);
    }

    // Runs the window; each step is one turn of its modal loop. Returns the loop's code.
    int Run(std::vector<Step> steps, const std::string& command_line = "") {
        // A fresh dialog per Run. State that carries over between runs in one test, such as the
        // hid plug state, sits in env and desktop.
        CMouseConfigDlg dlg(command_line);
        size_t next = 0;
        // The desktop calls this driver once per loop turn, and each call runs the next step on
        // the live dialog. Example: with two steps it runs step 0, then step 1, then reports false
        // on the third call. Capturing next, steps and dlg by reference holds because DoModal
        // returns before Run does.
        desktop.SetDriver([&] {
            if (next >= steps.size()) return false;
            steps[next++](dlg);
            return true;
        });
        return dlg.DoModal();
    }

    // All pointer input goes to the window named "main", in that window's coordinates.
    void Mouse(Action action, int x, int y) { desktop.Mouse("main", action, x, y); }
    // A click is a down followed at once by an up at the same point, within one step and with no
    // move between them.
    void Click(int x, int y) {
        Mouse(Action::Down, x, y);
        Mouse(Action::Up, x, y);
    }
    // Lines that the simulation log holds under one name, such as "tray.add" or "window.drag".
    std::vector<std::string> Log(std::string_view name) { return env.sim().log.Lines(name); }

    // env is declared first because desktop's initializer reads env.sim(). desktop comes before
    // logged, which wraps it.
    testing::AppEnvironment env;
    platform::linux_backend::LinuxFontService fonts;
    SimDesktop desktop;
    platform::LoggedDesktop logged{desktop};  // the desktop as the system hands it out
};

// What the window's top line shows for `text`: the line rendered on the plain background.
gfx::Image ExpectedTopLine(const std::string& text) {
    // Skin image (0, 0) is the plain background. The text is drawn onto it and the same box is cut
    // back out, so the result matches what the window's frame shows in that box.
    gfx::ImagePtr background = GetSkinImage(0, 0);
    gfx::Canvas dc(*background);
    const gfx::Rect box{276, 12, 320, 25};
    gfx::ImagePtr line = RenderText(dc, text, "Tahoma", 13, 0x00FFFFFF, box);
    dc.DrawImage(line.get(), box);
    return background->Cut(box);
}

// Without the mouse the device check runs before the main window's own loop, owned by it like the
// reset dialog, so it is never buried by it.
TEST_F(MainWindow, TheDeviceCheckIsOwnedByTheMainWindow) {
    // Unplugging before Run brings up the device check. The single step then runs inside the
    // check's own loop, which is why the modal depth is 1.
    env.sim().hid.Unplug();
    bool checked = false;
    Run({[&](CMouseConfigDlg&) {
        ASSERT_EQ(desktop.ModalDepth(), 1) << "inside the device check's run";
        platform::sim::SimDesktopWindow* check = desktop.FindWindow("devcheck");
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->Owner(), desktop.FindWindow("main"));
        checked = true;
    }});
    EXPECT_TRUE(checked);
}

TEST_F(MainWindow, FirmwareLineShowsTheVersionOfTheMouseOpened) {
    // The mouse reports version 5 in both cases. Only when it is plugged does the line read "1.5";
    // without it the line reads "1.0".
    const gfx::Image zero = ExpectedTopLine("1.0");
    const gfx::Image five = ExpectedTopLine("1.5");
    ASSERT_NE(zero, five) << "the two texts must render differently for this test to mean anything";

    struct Case {
        bool plugged;
        const gfx::Image* expected;
    };
    for (const Case& c : {Case{false, &zero}, Case{true, &five}}) {
        SCOPED_TRACE(c.plugged ? "with the mouse" : "without the mouse");
        // The cases share one env: the unplugged case runs first, and the plugged case plugs again
        // only if needed, because plug state persists across runs.
        if (!c.plugged) env.sim().hid.Unplug();
        if (c.plugged && !env.sim().hid.Plugged()) env.sim().hid.Plug();
        env.sim().hid.SetVersion(5);
        Run({[&](CMouseConfigDlg&) {
            const gfx::Image& frame = desktop.FindWindow("main")->Frame();
            ASSERT_EQ(frame.Width(), 800);
            EXPECT_EQ(frame.Cut({276, 12, 320, 25}), *c.expected);
        }});
    }
}

TEST_F(MainWindow, HelpLineAndAssignmentPictureFollowThePointer) {
    // Each pointer move is checked one step later, after the window has had a loop turn to handle
    // it.
    Run({
        [](CMouseConfigDlg& dlg) {
            // Page switching belongs to the tab dispatch; show the advanced page directly.
            dlg.FindCtrl(ctrl::kMainPage)->SetVisible(0);
            // Visibility is set with the same 0/1 integers that m_bVisible reports.
            dlg.FindCtrl(ctrl::kAdvancedPage)->SetVisible(1);
        },
        [&](CMouseConfigDlg&) { Mouse(Action::Move, 500, 250); },  // drop-down 53
        [&](CMouseConfigDlg& dlg) {
            auto* picture = dynamic_cast<CZylImage*>(dlg.FindCtrl(ctrl::kAssignmentPicture));
            EXPECT_EQ(picture->m_bVisible, 1);
            EXPECT_EQ(picture->m_nPicIndex, 3);
            // Over drop-down 53 the picture shows index 3, and the help line shows the drop-down's
            // entry text.
            EXPECT_EQ(dlg.HelpText, "向上滚动");
            Mouse(Action::Move, 60, 410);  // selector 45
        },
        [&](CMouseConfigDlg& dlg) {
            // Selector 45 keeps the picture shown. Only the later move to the window background
            // hides it.
            EXPECT_EQ(dlg.FindCtrl(ctrl::kAssignmentPicture)->m_bVisible, 1) << "other controls leave it shown";
            EXPECT_EQ(dlg.HelpText, "Set the light to 'Always On'.");
            Mouse(Action::Move, 500, 300);  // drop-down 55
        },
        [&](CMouseConfigDlg& dlg) {
            // A missing profile reads button 6 as 0x85: the drop-down shows its entry's text.
            EXPECT_EQ(dlg.HelpText, "禁用");
            // Drop-down 55 selects index 5, so the picture index follows the drop-down under the
            // pointer.
            EXPECT_EQ(dynamic_cast<CZylImage*>(dlg.FindCtrl(ctrl::kAssignmentPicture))->m_nPicIndex, 5);
            Mouse(Action::Move, 400, 60);  // window background
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(ctrl::kAssignmentPicture)->m_bVisible, 0);
            Mouse(Action::Move, 200, 100);  // tab 5
        },
        [&](CMouseConfigDlg& dlg) {
            // The expected text is compared exactly, including its leading '=' and the double
            // space.
            EXPECT_EQ(dlg.HelpText, "=Go to advanced  options for lighting and sound settings.");
        },
    });
}

TEST_F(MainWindow, ChoosingALanguageRowChangesFacesRecordsAndActivates) {
    // Faces are written for two languages, and TUR's down face is then removed, so only SCHIN has
    // a full set. The SCHIN normal face is loaded as the reference.
    testing::WriteLanguageFaces(env.module_dir(), "SCHIN", 0xFF2050A0);
    testing::WriteLanguageFaces(env.module_dir(), "TUR", 0xFFA05020);
    std::filesystem::remove(env.module_dir() / "UIPIC" / "LanguageButton" / "LangSelect_TUR_down.jpg");
    const gfx::ImagePtr schin = LoadImageFile(env.module_dir() / "UIPIC" / "LanguageButton" / "LangSelect_SCHIN_normal.jpg");
    ASSERT_TRUE(schin);
    // A row's centre in window coordinates.
    auto row = [](int id) {
        const gfx::Rect r = content::LanguageRowRect(id);
        return gfx::Point{content::kLanguageMenuRect.left + 50, content::kLanguageMenuRect.top + (r.top + r.bottom) / 2};
    };
    Run({
        [&](CMouseConfigDlg&) { Click(28, 470); },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(ctrl::kLanguageMenu)->m_bVisible, 1);
            // Choosing row 73 gives the button SCHIN's normal face, records Language 73, activates
            // SimplChinese.lng and hides the menu.
            Click(row(73).x, row(73).y);
        },
        [&](CMouseConfigDlg& dlg) {
            auto* button = dynamic_cast<CZylButton*>(dlg.FindCtrl(ctrl::kLanguageButton));
            ASSERT_TRUE(button->m_pNormal);
            EXPECT_EQ(*button->m_pNormal, *schin);
            EXPECT_EQ(dlg.m_settings.Language, 73);
            EXPECT_EQ(ActiveLanguageFile().filename(), "SimplChinese.lng");
            EXPECT_EQ(dlg.FindCtrl(ctrl::kLanguageMenu)->m_bVisible, 0);
            Click(28, 470);
        },
        [&](CMouseConfigDlg&) { Click(row(78).x, row(78).y); },
        [&](CMouseConfigDlg& dlg) {
            auto* button = dynamic_cast<CZylButton*>(dlg.FindCtrl(ctrl::kLanguageButton));
            // With TUR's face incomplete, row 78 leaves both the button and the recorded Language
            // unchanged, yet the active language file still switches.
            EXPECT_EQ(*button->m_pNormal, *schin) << "a missing face leaves the button";
            EXPECT_EQ(dlg.m_settings.Language, 73);
            EXPECT_EQ(ActiveLanguageFile().filename(), "Turkey.lng") << "the texts switch all the same";
        },
    });
}

TEST_F(MainWindow, DpiPollMovesTheMarkerAndRecordsTheDpi) {
    Run({
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(ctrl::kFirstDpiMarker + 2)->m_bVisible, 1) << "the fresh profile's 1000 dpi";
            // Pressing the DPI button and then waiting 700 ms of simulated time lets the poll see
            // the press before the next step.
            env.sim().hid.PressDpiButton();
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) {
            // After one press, exactly one of IDs 23 to 29 is visible, 26, and CurDPI is 1250.
            for (int id = 23; id <= 29; ++id) EXPECT_EQ(dlg.FindCtrl(id)->m_bVisible, id == 26 ? 1 : 0) << id;
            EXPECT_EQ(dlg.m_settings.CurDPI, 1250);
        },
    });
}

TEST_F(MainWindow, TrayIconIsRetriedTwentyTimes) {
    struct Case {
        int failures;
        bool added;
    };
    // Each failed add costs 1 ms. With 20 failures the next try succeeds after 20 ms. With 21
    // failures the attempts run out after 21 ms, and nothing is logged under tray.add.
    for (const Case& c : {Case{20, true}, Case{21, false}}) {
        SCOPED_TRACE(c.failures);
        // Clearing the log and resetting the failure count afterwards gives each case a clean
        // tray.add count and leaves later runs unaffected.
        env.sim().log.Clear();
        desktop.FailTrayAdds(c.failures);
        const int64_t before = env.sim().clock.Now();
        Run({[&](CMouseConfigDlg&) {
            EXPECT_EQ(Log("tray.add").size(), c.added ? 1u : 0u);
            EXPECT_EQ(env.sim().clock.Now() - before, c.added ? 20 : 21) << "1 ms between attempts";
        }});
        desktop.FailTrayAdds(0);
    }
}

TEST_F(MainWindow, TrayPressOpensTheMenuAtTheCursor) {
    Run({
        [&](CMouseConfigDlg&) { desktop.Tray(platform::TrayEvent::RightDown); },
        [&](CMouseConfigDlg&) {
            // One right-button press on the tray icon is enough for the menu to exist on the next
            // turn.
            ASSERT_TRUE(desktop.Menu().has_value());
            const auto& menu = *desktop.Menu();
            ASSERT_EQ(menu.items.size(), 2u);
            EXPECT_EQ(menu.items[0].command, kCmdShowMain);
            EXPECT_EQ(menu.items[0].text, "设置米沃鼠标");
            EXPECT_EQ(menu.items[1].command, kCmdExit);
            EXPECT_EQ(menu.items[1].text, "退出程序");
            // The menu opens at the desktop's tray point and is anchored at its bottom-right
            // corner.
            EXPECT_EQ(menu.at, SimDesktop::kTrayPoint);
            EXPECT_EQ(menu.corner, platform::MenuCorner::BottomRight);  // above and left of the cursor
        },
    });
}

// The help line asks the language file by the control's own ID first, then shows the text the
// control got at creation, which may have come from another key.
TEST_F(MainWindow, HelpLineLooksUpTheControlIdThenTheStoredText) {
    // This English.lng holds only keys 29, 41, 68 and 69, and InitLanguage must select it, as the
    // assert checks. The last case's text is not in it, so that text comes from creation.
    std::ofstream(env.module_dir() / "English.lng") << "[Language]\nLanguage=1033\n[Text]\n"
                                                       "29=Rate from 29\n41=Plus from 41\n68=Plus from 68\n"
                                                       "69=Minus from 69\n";
    InitLanguage();
    ASSERT_EQ(ActiveLanguageFile().filename(), "English.lng");
    struct Case {
        int x, y;
        const char* text;
    };
    const std::vector<Case> cases = {{440, 345, "Rate from 29"},  // selector 19: no "19", created from "29"
                                     {740, 157, "Plus from 41"},  // button 41: its own ID wins
                                     {740, 215, "Minus from 69"}, // button 42: no "42", created from "69"
                                     {400, 100, "Go to updates and support options."}};
    std::vector<Step> steps;
    for (const Case& c : cases) {
        // c is copied into both lambdas because the loop variable is gone by the time Run calls
        // them. Each move and its check sit in consecutive steps.
        steps.push_back([&, c](CMouseConfigDlg&) { Mouse(Action::Move, c.x, c.y); });
        steps.push_back([c](CMouseConfigDlg& dlg) { EXPECT_EQ(dlg.HelpText, c.text) << c.x << "," << c.y; });
    }
    Run(steps);
}

TEST_F(MainWindow, UnplugClosesTheLinkAndPlugOnlyAllowsShowing) {
    Run({
        [&](CMouseConfigDlg& dlg) {
            // Starting connected, Unplug leads on the next turn to a closed link, a hidden window
            // and an empty tray.
            ASSERT_EQ(dlg.m_link.Connected, 1);
            env.sim().hid.Unplug();
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.m_link.Connected, 0);
            EXPECT_FALSE(dlg.Window()->IsVisible());
            EXPECT_TRUE(desktop.TrayIcons().empty());
            // Another device's broadcast changes nothing.
            env.sim().hid.Broadcast({0x8000, true, R"(\\?\hid#vid_046d&pid_c077#1)"});
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_TRUE(desktop.TrayIcons().empty());
            // MayShow is cleared first, so the next step can see Plug set it back to 1.
            dlg.MayShow = 0;
            env.sim().hid.Plug();
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.MayShow, 1);
            ASSERT_EQ(desktop.TrayIcons().size(), 1u);
            EXPECT_EQ(desktop.TrayIcons()[0].tip, "岚隼 米沃");
            EXPECT_FALSE(dlg.Window()->IsVisible());
            // Plug restores only the tray icon and MayShow. The window stays hidden, and the link
            // opens on a later poll that the 700 ms wait reaches.
            EXPECT_EQ(dlg.m_link.Connected, 0) << "the next poll opens the link";
            desktop.Wait(700);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(dlg.m_link.Connected, 1); },
    });
}

// While the driver-reset dialog shows, presses, moves and releases do nothing; double clicks pass.
TEST_F(MainWindow, ResetDialogBlocksClicksButNotDoubleClicks) {
    bool reset_showing = true;
    Run({
        [&](CMouseConfigDlg& dlg) {
            // The dialog asks this callback whether the reset dialog is showing, so reset_showing
            // toggles the blocking mid-run.
            dlg.m_resetDialogVisible = [&] { return reset_showing; };
            // The move, the press on close and the press on the background are all ignored: close
            // stays unpressed and normal, and no window.drag is logged.
            Mouse(Action::Move, 780, 15);
            Mouse(Action::Down, 780, 15);
            Mouse(Action::Down, 400, 60);
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dlg.FindCtrl(ctrl::kClose)->m_bPressed, 0);
            EXPECT_EQ(dlg.FindCtrl(ctrl::kClose)->m_nState, kStateNormal);
            EXPECT_TRUE(Log("window.drag").empty());
            Mouse(Action::Up, 400, 60);
            // The double click still starts animation 39 while the reset dialog shows.
            Mouse(Action::DoubleClick, 320, 390);  // animation 39
        },
        [&](CMouseConfigDlg& dlg) {
            EXPECT_EQ(dynamic_cast<CZylAnimation*>(dlg.FindCtrl(ctrl::kDoubleClickAnimation))->m_bRunning, 1);
            // Once the flag is cleared, the same press on close registers.
            reset_showing = false;
            Mouse(Action::Down, 780, 15);
        },
        [&](CMouseConfigDlg& dlg) { EXPECT_EQ(dlg.FindCtrl(ctrl::kClose)->m_bPressed, 1); },
    });
}

}  // namespace
}  // namespace mivo

// The main window composes only what changed: over a scripted run with the real pictures, every
// presented frame equals the whole composition, and the window's picture changes only inside the
// area each present names.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/mouse_config_dlg.h"
#include "app_fixture.h"
#include "content/layout.h"
#include "gfx/canvas.h"
#include "platform/platform.h"
#include "platform/sim/headless.h"
#include "platform/sim/script.h"
#include "platform/system.h"
#include "resources/control_ids.h"
#include "resources/paths.h"
#include "support/scratch_dir.h"

namespace mivo::testing {
namespace {

namespace fs = std::filesystem;

// The smallest rectangle holding every pixel where the two same-sized images differ.
gfx::Rect Differences(const gfx::Image& a, const gfx::Image& b) {
    gfx::Rect box;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.At(x, y) != b.At(x, y)) box = box.United({x, y, x + 1, y + 1});
        }
    }
    return box;
}

std::string Text(const gfx::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.Width()) + "x" +
           std::to_string(r.Height());
}

bool Holds(const gfx::Rect& outer, const gfx::Rect& inner) {
    return inner.IsEmpty() || outer.Intersected(inner) == inner;
}

// The script command running now: the last one logged.
std::string CurrentCommand(const platform::sim::EventLog& log) {
    const auto& lines = log.Lines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const size_t at = it->find(" script ");
        if (at == std::string::npos || it->find(' ') != at) continue;
        const size_t text = it->find(' ', at + 8);  // past the line number
        return text == std::string::npos ? std::string() : it->substr(text + 1);
    }
    return {};
}

// Centre of row `row_id` of the language menu, in the window.
std::string LanguageRowAt(int row_id) {
    const gfx::Rect menu = content::kLanguageMenuRect;
    const gfx::Rect row = content::LanguageRowRect(row_id);
    return std::to_string(menu.left + (row.left + row.right) / 2) + " " +
           std::to_string(menu.top + (row.top + row.bottom) / 2);
}

// Page switches, hovers over every control of each page, a slider drag, a drop-down opened,
// walked and chosen from, selectors, the breathing preview running under the pointer, a
// language change, and a window drag.
std::string RunScript() {
    std::ostringstream s;
    auto hover_all = [&s] {
        for (int id = ctrl::kMinimise; id <= ctrl::kSecondMailButton; ++id) {
            if (content::FindControlRow(id) && id != ctrl::kLanguageButton) s << "move main " << At(id) << "\n";
        }
        s << "move main 700 480\n";  // over no control: every hover clears
    };
    s << "wait 700\n";
    s << "click main " << At(ctrl::kMainTab) << "\n";
    hover_all();
    s << "click main " << At(ctrl::kRate500) << "\n";
    // A slider dragged both ways.
    const gfx::Rect slider = content::FindControlRow(ctrl::kPointerSpeedSlider)->rect;
    const int sy = (slider.top + slider.bottom) / 2;
    s << "down main " << slider.left + 20 << " " << sy << "\n";
    for (int x = slider.left + 30; x < slider.right + 30; x += 37) s << "move main " << x << " " << sy << "\n";
    s << "wait 60\n";
    s << "up main " << slider.left - 10 << " " << sy << "\n";
    s << "click main " << At(ctrl::kAdvancedTab) << "\n";
    s << "wait 300\n";
    hover_all();
    // A drop-down: open, walk its entries, choose one; then one opened and left.
    const gfx::Rect drop = content::FindControlRow(ctrl::kFirstKeyDropDown + 3)->rect;
    s << "click main " << At(ctrl::kFirstKeyDropDown + 3) << "\n";
    // The preview ticks while the entries light up under the pointer (the menu repaints nothing itself).
    for (int dy = 10; dy <= 90; dy += 16)
        s << "move main " << drop.left + 30 << " " << drop.bottom + dy << "\nwait 50\n";
    s << "click main " << drop.left + 30 << " " << drop.bottom + 26 << "\n";
    s << "click main " << At(ctrl::kFirstKeyDropDown + 4) << "\n";
    s << "move main " << drop.left + 30 << " " << drop.bottom + 50 << "\n";
    s << "move main 700 480\n";
    s << "click main " << At(ctrl::kLightOff) << "\n";
    s << "click main " << At(ctrl::kLightBreathing) << "\n";
    s << "move main " << At(ctrl::kBreathingAnimation) << "\n";
    s << "wait 400\n";
    // A language change from the menu, with the preview still running.
    s << "click main " << At(ctrl::kLanguageButton) << "\n";
    for (int row = ctrl::kFirstLanguageRow; row <= ctrl::kFirstLanguageRow + 4; ++row)
        s << "move main " << LanguageRowAt(row) << "\nwait 50\n";
    s << "click main " << LanguageRowAt(ctrl::kFirstLanguageRow + 3) << "\n";
    s << "wait 200\n";
    hover_all();
    // The window dragged by its title bar.
    s << "down main 300 20\nmove main 330 40\nup main 360 60\n";
    s << "click main " << At(ctrl::kSupportTab) << "\n";
    hover_all();
    s << "click main " << At(ctrl::kAdvancedTab) << "\n";
    s << "wait 200\n";
    s << "tray rpress\nmenu exit\n";
    return s.str();
}

TEST(PartialCompose, EveryFrameIsTheWholeCompositionAndChangesOnlyInsideTheAreaPresented) {
    const fs::path runtime = MIVO_RUNTIME_DIR;
    if (!fs::exists(runtime / "UIPIC" / "MainWindow_normal.png")) GTEST_SKIP() << "the pictures are not built";
    // A module folder of its own: the run saves its language choice beside the program.
    test::ScratchDir dir;
    fs::create_directory_symlink(runtime / "UIPIC", dir.path() / "UIPIC");
    for (const auto& entry : fs::directory_iterator(runtime)) {
        if (entry.path().extension() == ".lng") fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }

    std::string error;
    const std::unique_ptr<platform::System> host = platform::OpenSystem({.graphics = true, .hid = false}, error);
    ASSERT_TRUE(host) << error;
    platform::sim::HeadlessSet headless(host->services());
    platform::ScopedRun scoped(headless.services());
    SetModuleDirOverride(dir.path());

    CMouseConfigDlg dlg("");
    int frames = 0, partial = 0, wrong = 0, outside = 0, animation_frames = 0, animation_small = 0;
    std::string first_wrong, first_outside;
    gfx::Image before;  // the window's picture before the present
    const gfx::Rect preview = content::FindControlRow(ctrl::kBreathingAnimation)->rect;
    headless.desktop.SetPresentObserver([&](platform::sim::SimDesktopWindow& window, const gfx::Image& frame,
                                            const gfx::Rect& area) {
        if (window.Name() != "main") return;
        ++frames;
        gfx::Image whole(frame.Width(), frame.Height());
        gfx::Canvas dc(whole);
        dlg.DrawContent(dc);
        const gfx::Rect bad = Differences(whole, frame);
        const gfx::Rect bad_shown = Differences(whole, window.Frame());
        if (!bad.IsEmpty() || !bad_shown.IsEmpty()) {
            if (wrong++ == 0) first_wrong = "frame " + std::to_string(frames) + ": " + Text(bad) + " / shown " + Text(bad_shown);
        }
        if (area != frame.Bounds()) ++partial;
        if (before.Width() == frame.Width() && before.Height() == frame.Height()) {
            const gfx::Rect changed = Differences(before, window.Frame());
            if (!Holds(area, changed) && outside++ == 0) {
                first_outside = "frame " + std::to_string(frames) + ": changed " + Text(changed) + " presented " + Text(area);
            }
            // A frame of the preview alone, while the script only waits: its tick presents its area.
            if (!changed.IsEmpty() && Holds(preview, changed) && CurrentCommand(headless.sim().log).starts_with("wait")) {
                ++animation_frames;
                if (Holds({preview.left, preview.top, preview.right + 1, preview.bottom + 1}, area)) ++animation_small;
            }
        }
        before = window.Frame().Copy();
    });

    platform::sim::ParsedScript script = platform::sim::ParseScript(RunScript());
    ASSERT_FALSE(script.error) << script.error->message;
    platform::sim::ScriptRunner runner(headless.desktop, headless.sim().log, std::move(script.commands), {});
    EXPECT_EQ(runner.Run([&] { return dlg.DoModal(); }), 0);
    ClearModuleDirOverride();

    EXPECT_EQ(wrong, 0) << first_wrong;
    EXPECT_EQ(outside, 0) << first_outside;
    // The run reached what it was written for: many frames, the preview animating on its own.
    EXPECT_GT(frames, 150);
    EXPECT_GT(animation_frames, 20);
    // Composing only what changed: the preview's ticks present the preview's area alone.
    EXPECT_EQ(animation_small, animation_frames);
    EXPECT_GT(partial, frames / 2) << partial << " of " << frames << " frames presented a part";
    EXPECT_EQ(runner.Remaining(), 0u) << "the run ended early";
}

}  // namespace
}  // namespace mivo::testing

// Headless script engine: the runner that performs parsed commands on the simulated desktop.
#include "platform/sim/script.h"

#include <fstream>
#include <system_error>

#include "platform/image_codec.h"
#include "platform/platform.h"
#include "platform/sim/sim_hid.h"

namespace mivo::platform::sim {

ScriptRunner::ScriptRunner(SimDesktop& desktop, Diagnostics& log, std::vector<ScriptCommand> commands,
                           ScriptHooks hooks)
    : desktop_(desktop), log_(log), commands_(std::move(commands)), hooks_(std::move(hooks)) {}

// Clearing the driver keeps the desktop from calling Step on a runner that no longer exists.
ScriptRunner::~ScriptRunner() { desktop_.SetDriver(nullptr); }

void ScriptRunner::Log(std::string_view name, const std::string& args) { log_.Event(name, args); }

int ScriptRunner::Run(const std::function<int()>& program) {
    // From here every modal loop of the desktop takes its input by calling Step.
    desktop_.SetDriver([this] { return Step(); });
    const int code = program();
    // Lines handed over by other threads (pages opened) still belong to this run.
    desktop_.Pump();
    // If the program exits after 3 of 5 commands, next_ is 3 and the line reads "2 from line N", N
    // being the fourth command's script line.
    if (Remaining() > 0) {
        Log("script.unused",
            std::to_string(Remaining()) + " from line " + std::to_string(commands_[next_].line));
    }
    Log("app.exit", std::to_string(code));
    // Later loops on this desktop no longer pull from this script.
    desktop_.SetDriver(nullptr);
    return code;
}

bool ScriptRunner::Step() {
    if (next_ >= commands_.size()) {
        // Loops that unwind after the end each call Step again; the flag keeps "script.end" to one
        // line.
        if (!ended_logged_) {
            ended_logged_ = true;
            Log("script.end", {});
        }
        return false;
    }
    // Copied: a nested loop started by this command pulls the next ones meanwhile.
    const ScriptCommand command = commands_[next_++];
    // Logged before it runs, so every line the command causes follows it.
    Log("script", std::to_string(command.line) + " " + command.text);
    Perform(command);
    return true;
}

void ScriptRunner::Perform(const ScriptCommand& c) {
    switch (c.op) {
        case ScriptOp::Move:
        case ScriptOp::Down:
        case ScriptOp::Up:
        case ScriptOp::Click:
        case ScriptOp::DoubleClick:
            Pointer(c);
            break;
        case ScriptOp::Key:
            desktop_.Key(c.window, c.key);
            break;
        case ScriptOp::Wait:
            desktop_.Wait(c.ms);
            break;
        case ScriptOp::Tray:
            desktop_.Tray(c.tray);
            break;
        case ScriptOp::Menu:
            desktop_.ChooseMenu(c.menu_command);
            break;
        case ScriptOp::SecondCopy:
            if (!hooks_.second_copy) {
                Log("second-copy.unavailable", {});
                break;
            }
            // Start is logged before the copy runs and exit after it returns, with its exit code.
            Log("second-copy.start", {});
            Log("second-copy.exit", std::to_string(hooks_.second_copy()));
            break;
        case ScriptOp::Mouse:
            MouseCommand(c);
            break;
        case ScriptOp::Screenshot:
            Screenshot(c);
            break;
        case ScriptOp::Memory:
            Memory();
            break;
    }
}

void ScriptRunner::Pointer(const ScriptCommand& c) {
    using Action = SimDesktop::MouseAction;
    // The pointer travels to the point before pressing there, as a real one does.
    if (c.op != ScriptOp::Move) {
        // When the point cannot be placed on screen the travel is skipped and the button events
        // are tried as given; when the cursor is already there, no extra move is sent.
        auto point = desktop_.ScreenPoint(c.window, c.x, c.y);
        if (point && *point != desktop_.CursorPos()) {
            // A refused move ends the command without any press.
            if (!desktop_.Mouse(c.window, Action::Move, c.x, c.y)) return;
            // The move is handled before the first button event.
            desktop_.Pump();
        }
    }
    std::vector<Action> events;
    switch (c.op) {
        case ScriptOp::Move: events = {Action::Move}; break;
        case ScriptOp::Down: events = {Action::Down}; break;
        case ScriptOp::Up: events = {Action::Up}; break;
        case ScriptOp::Click: events = {Action::Down, Action::Up}; break;
        // The system's sequence for a double click: press, release, double-click press, release.
        case ScriptOp::DoubleClick: events = {Action::Down, Action::Up, Action::DoubleClick, Action::Up}; break;
        default: return;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        // Pumps between events only: the travel was already pumped before the first.
        if (i > 0) desktop_.Pump();
        // The first refused event stops the sequence; a click whose Down fails sends no Up.
        if (!desktop_.Mouse(c.window, events[i], c.x, c.y)) return;
    }
}

void ScriptRunner::MouseCommand(const ScriptCommand& c) {
    if (hooks_.hid == nullptr) {
        Log("mouse.unavailable", c.text);
        return;
    }
    SimHidBus& bus = *hooks_.hid;
    switch (c.mouse) {
        case MouseOp::Unplug: bus.Unplug(); break;
        case MouseOp::Plug: bus.Plug(); break;
        case MouseOp::DpiButton: bus.PressDpiButton(); break;
        case MouseOp::Refuse:
            // Only the low byte reaches the bus (0x1C3 becomes 0xC3), while refused_ keeps the
            // full value for RefuseNone.
            bus.RefuseCommand(static_cast<uint8_t>(c.value), true);
            refused_.insert(c.value);
            break;
        case MouseOp::RefuseNone:
            // Lifts only the codes this script refused.
            for (int code : refused_) bus.RefuseCommand(static_cast<uint8_t>(code), false);
            refused_.clear();
            break;
        case MouseOp::Version: bus.SetVersion(static_cast<uint16_t>(c.value)); break;
    }
}

void ScriptRunner::Memory() {
    // A missing hook and a hook that returns nothing both end as unavailable.
    const std::optional<MemoryUse> use = hooks_.memory ? hooks_.memory() : std::nullopt;
    if (!use) {
        Log("memory.unavailable", {});
        return;
    }
    Log("memory", std::to_string(use->resident_kib) + " " + std::to_string(use->peak_kib));
}

void ScriptRunner::Screenshot(const ScriptCommand& c) {
    // A hidden window still has its last frame; taking it is allowed (it is not input).
    SimDesktopWindow* window = desktop_.FindWindow(c.window);
    // Each failure logs the window, the file name and the reason, and ends the command.
    auto fail = [&](const char* why) { Log("screenshot.failed", c.window + " " + c.name + " " + why); };
    if (window == nullptr) return fail("no-window");
    if (window->Frame().IsNull()) return fail("no-frame");
    // The hook's codec comes first, then the installed services' codec.
    ImageCodec* codec = hooks_.codec != nullptr ? hooks_.codec : Current().codec;
    if (codec == nullptr) return fail("no-codec");
    std::vector<uint8_t> png = codec->EncodePng(window->Frame());
    if (png.empty()) return fail("encode");

    std::error_code ec;
    // If the current directory cannot be read, dir is empty and the file name alone is used; a
    // failure to create folders shows up only as a failed write.
    std::filesystem::path dir = hooks_.screenshot_dir.empty() ? std::filesystem::current_path(ec) : hooks_.screenshot_dir;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / c.name;
    // trunc replaces an earlier shot of the same name.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    // Checked after close, so a failed open, write or flush all end as "write".
    if (!out) return fail("write");
    Log("screenshot", c.window + " " + file.string());
}

}  // namespace mivo::platform::sim

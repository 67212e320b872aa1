// Headless script engine: a plain-text list of input commands that drives the simulated desktop's
// modal loops, so the whole program runs without a display.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/sim/script_parser.h"
#include "platform/sim/sim_desktop.h"
#include "platform/system.h"

namespace mivo::platform {
class ImageCodec;
}

namespace mivo::platform::sim {

class SimHidBus;

// What the commands reach beyond the desktop.
struct ScriptHooks {
    // Starts a second copy of the program in-process against the same desktop and returns its
    // exit code. Without it, "second-copy" is logged as unavailable.
    std::function<int()> second_copy;
    // The simulated mouse the "mouse" commands act on; without it they are logged as unavailable.
    SimHidBus* hid = nullptr;
    // PNG encoder for screenshots; null: the codec of the installed platform services.
    ImageCodec* codec = nullptr;
    // Where screenshots go; empty: the current directory. Created when missing.
    std::filesystem::path screenshot_dir;
    // The process's memory for "memory" (platform::ProcessMemoryUse); without it, or when it
    // gives nothing, the command is logged as unavailable.
    std::function<std::optional<MemoryUse>()> memory;
};

// Runs a parsed script as the desktop's input. Each command is logged as "script <line> <text>"
// before it runs.
class ScriptRunner {
public:
    ScriptRunner(SimDesktop& desktop, Diagnostics& log, std::vector<ScriptCommand> commands, ScriptHooks hooks);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Installs the runner as the desktop's driver and runs `program` (the start-up, which runs
    // the modal loops that pull the commands). At the end of the script the loops unwind as on
    // the exit command. Logs "app.exit <code>" and returns the program's exit code.
    int Run(const std::function<int()>& program);

    // Performs the next command; false when none is left. Reentrant: a command may start a
    // nested modal loop that pulls the following commands.
    bool Step();
    size_t Remaining() const { return commands_.size() - next_; }

private:
    void Perform(const ScriptCommand& command);
    void Pointer(const ScriptCommand& command);
    void MouseCommand(const ScriptCommand& command);
    void Screenshot(const ScriptCommand& command);
    void Memory();
    void Log(std::string_view name, const std::string& args);

    SimDesktop& desktop_;
    Diagnostics& log_;
    std::vector<ScriptCommand> commands_;
    ScriptHooks hooks_;
    size_t next_ = 0;
    bool ended_logged_ = false;
    std::set<int> refused_;  // command bytes the script made the mouse refuse
};

}  // namespace mivo::platform::sim

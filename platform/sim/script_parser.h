// Headless script parser: the text of a script to the list of commands the runner performs,
// with no simulated desktop or HID bus behind it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop.h"

namespace mivo::platform::sim {

enum class ScriptOp {
    Move,        // move W X Y
    Down,        // down W X Y
    Up,          // up W X Y
    Click,       // click W X Y
    DoubleClick, // dblclick W X Y
    Key,         // key W enter|escape|close
    Wait,        // wait MS
    Tray,        // tray press|rpress|dblclick
    Menu,        // menu show|exit
    SecondCopy,  // second-copy
    Mouse,       // mouse unplug|plug|dpi-button|refuse CODE|refuse none|version N
    Screenshot,  // screenshot W NAME
    Memory,      // memory
};

enum class MouseOp { Unplug, Plug, DpiButton, Refuse, RefuseNone, Version };

struct ScriptCommand {
    int line = 0;          // 1-based line in the script
    std::string text;      // the command as written (comment stripped, trimmed)
    ScriptOp op = ScriptOp::Wait;
    std::string window;    // main, devcheck or reset
    int x = 0, y = 0;
    WindowCommand key = WindowCommand::Enter;
    int64_t ms = 0;
    TrayEvent tray = TrayEvent::LeftDown;
    int menu_command = 0;
    MouseOp mouse = MouseOp::Plug;
    int value = 0;         // refused command byte, or firmware version
    std::string name;      // screenshot file name
};

struct ScriptError {
    int line = 0;          // 0: the script as a whole (it could not be read)
    std::string message;
    // "script:<line>: <message>", ready for standard error.
    std::string Text() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    std::optional<ScriptError> error;  // set: commands is empty and the program must not run
};

// The exit status of a program whose script does not parse.
inline constexpr int kScriptErrorExit = 2;
// Menu commands of the notification-area menu.
inline constexpr int kMenuShow = 32772;
inline constexpr int kMenuExit = 32774;

// Parses the whole script before anything runs; the first bad line is the error.
ParsedScript ParseScript(std::string_view text);
// ParseScript on the file's text; an unreadable file is an error of line 0.
ParsedScript ParseScriptFile(const std::filesystem::path& file);

}  // namespace mivo::platform::sim

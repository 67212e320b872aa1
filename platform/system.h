// What a program asks of the system it runs on, and the bundle of services that answers it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace mivo::platform {

// The services a program needs beyond the clock, paths and locale every run gets.
struct SystemRequest {
    bool desktop = false;   // windows, tray, shell and sound; implies graphics
    bool graphics = false;  // the picture codec and fonts (the headless desktop draws with them)
    bool hid = true;        // the system's HID bus; false when a simulated mouse takes its place
};

// The services one program opened on this system; it owns them, and services() is the view to
// install. What was not asked for, and what the system lacks (no pointer settings or sound on
// Linux), stays null. Diagnostics are the program's to add.
class System {
public:
    virtual ~System() = default;
    virtual Services services() = 0;
    // The system's name, for messages ("Linux", "Windows").
    virtual const char* name() const = 0;
};

// Opens this system's services for `request`: the one place each backend assembles its set.
// Null, with the reason in `error`, when a desktop was asked for and cannot be had (no display,
// or a program built without one).
std::unique_ptr<System> OpenSystem(const SystemRequest& request, std::string& error);

// The program's arguments without its name, in UTF-8: on Windows from the wide command line
// (main's argv is in the ANSI code page and loses characters outside it), elsewhere argv.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// This process's resident memory, in KiB: now, and the most it has been since it started.
struct MemoryUse {
    int64_t resident_kib = 0;
    int64_t peak_kib = 0;
};

// Read from the system (Linux: /proc/self/status; Windows: the working set); null where it
// cannot say. For long runs that must show their memory is flat (the headless `memory` command).
std::optional<MemoryUse> ProcessMemoryUse();

}  // namespace mivo::platform

// The Windows services a program asks for, in one bundle, and its arguments from the wide
// command line.
#include "platform/system.h"

#include <memory>

#include "platform/logged_desktop.h"
#include "platform/win32/win32_basic.h"
#include "platform/win32/win32_codec.h"
#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_hid.h"
#include "platform/win32/win32_pointer.h"
#include "platform/win32/win32_shell.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_text.h"

// After the desktop's header: windows.h defines CreateWindow, a member name there.
#include <windows.h>
#include <shellapi.h>

namespace mivo::platform {

namespace {

using namespace win32;

// The pointer settings are the system's in every run on it (a simulated mouse replaces only the
// HID bus), so an apply can be read back.
class Win32System final : public System {
public:
    Services services() override { return view; }
    const char* name() const override { return "Windows"; }

    Win32Clock clock;
    Win32Paths paths;
    Win32Locale locale;
    Win32PointerSettings pointer;
    std::unique_ptr<Win32HidBus> hid;
    std::unique_ptr<Win32ImageCodec> codec;
    std::unique_ptr<Win32FontService> fonts;
    std::unique_ptr<Win32SoundService> sound;
    std::unique_ptr<Win32Desktop> desktop;
    std::unique_ptr<LoggedDesktop> logged_desktop;  // what the program gets: the desktop, reported
    std::unique_ptr<Win32Shell> shell;
    Services view;
};

}  // namespace

std::unique_ptr<System> OpenSystem(const SystemRequest& request, std::string&) {
    auto system = std::make_unique<Win32System>();
    Services& s = system->view;
    s.clock = &system->clock;
    s.paths = &system->paths;
    s.locale = &system->locale;
    s.pointer = &system->pointer;
    if (request.hid) s.hid = (system->hid = std::make_unique<Win32HidBus>()).get();
    if (request.graphics || request.desktop) {
        s.codec = (system->codec = std::make_unique<Win32ImageCodec>()).get();
        s.fonts = (system->fonts = std::make_unique<Win32FontService>()).get();
    }
    if (request.desktop) {
        s.sound = (system->sound = std::make_unique<Win32SoundService>()).get();
        system->desktop = std::make_unique<Win32Desktop>();
        s.desktop = (system->logged_desktop = std::make_unique<LoggedDesktop>(*system->desktop)).get();
        s.shell = (system->shell = std::make_unique<Win32Shell>()).get();
    }
    return system;
}

std::vector<std::string> ProgramArguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv) return args;
    for (int i = 1; i < count; ++i) args.push_back(Narrow(argv[i]));
    LocalFree(argv);
    return args;
}

}  // namespace mivo::platform

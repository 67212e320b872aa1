// The Linux services a program asks for, in one bundle. Built twice (see CMakeLists.txt): with the
// X11 desktop for programs with windows, and without it, so that the others need no libX11.
#include "platform/system.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <functional>
#include <memory>
#include <utility>

#include "platform/linux/codec_linux.h"
#include "platform/linux/fonts_linux.h"
#include "platform/linux/hid_hidraw.h"
#include "platform/linux/linux_basic.h"
#include "platform/linux/xinput_pointer.h"
#ifdef MIVO_SYSTEM_DESKTOP
#include "platform/linux/shell_linux.h"
#include "platform/linux/sound_alsa.h"
#include "platform/logged_desktop.h"
#include "platform/linux/x11_desktop.h"
#endif

namespace mivo::platform {

namespace {

using namespace linux_backend;

// There are no Windows pointer settings on this system: the X display's pointer devices stand in
// for them when there is a display (else both stay null, which the core reports and carries on
// without). The sound goes with the desktop. Members are declared so that the desktop goes
// before the bus that it serves.
class LinuxSystem final : public System {
public:
    Services services() override { return view; }
    const char* name() const override { return "Linux"; }

    LinuxClock clock;
    LinuxPaths paths;
    LinuxLocale locale;
    std::unique_ptr<HidrawBus> hid;
    std::unique_ptr<PointerDevices> pointer_devices;
    std::unique_ptr<LinuxImageCodec> codec;
    std::unique_ptr<LinuxFontService> fonts;
#ifdef MIVO_SYSTEM_DESKTOP
    std::unique_ptr<X11Desktop> desktop;
    std::unique_ptr<LoggedDesktop> logged_desktop;  // what the program gets: the desktop, reported
    std::unique_ptr<LinuxShell> shell;
    std::unique_ptr<ThreadedSoundService> sound;
#endif
    Services view;
};

}  // namespace

std::unique_ptr<System> OpenSystem(const SystemRequest& request, std::string& error) {
#ifdef __GLIBC__
    // Decoded sheets, cut pictures and frames (100 KB to 1.6 MB each) come from mmap and go back
    // to the system when freed. By default glibc raises this bound to the largest block freed so
    // far, so that after the first sheet every later one came from the heap, and a sheet decoded
    // on a page switch stayed resident after it was cut (1.5 MB of the peak of a run).
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    auto system = std::make_unique<LinuxSystem>();
    Services& s = system->view;
    s.clock = &system->clock;
    s.paths = &system->paths;
    s.locale = &system->locale;
    if (request.hid) s.hid = (system->hid = std::make_unique<HidrawBus>()).get();
    s.pointer_devices = (system->pointer_devices = OpenXInputPointer()).get();
    if (request.desktop) {
#ifdef MIVO_SYSTEM_DESKTOP
        system->desktop = std::make_unique<X11Desktop>();
        if (!system->desktop->IsOpen()) {
            error = "cannot open the X display (is DISPLAY set?)";
            return nullptr;
        }
        X11Desktop& desktop = *system->desktop;
        // Beside the program (build folder, unpacked copy), else where the package installs them.
        const std::filesystem::path bin = system->paths.ExecutablePath().parent_path();
        std::error_code ec;
        desktop.SetIconFolder(std::filesystem::is_directory(bin / "icons", ec)
                                  ? bin / "icons"
                                  : bin.parent_path() / "share" / kPackageName / "icons");
        // The bus hears plugs through a udev monitor, served by the desktop's loop.
        if (system->hid) {
            system->hid->SetFdWatcher(
                [&desktop](int fd, std::function<void()> on_readable) { desktop.WatchFd(fd, std::move(on_readable)); });
        }
        s.desktop = (system->logged_desktop = std::make_unique<LoggedDesktop>(desktop)).get();
        s.shell = (system->shell = std::make_unique<LinuxShell>()).get();
        s.sound = (system->sound = OpenAlsaSound()).get();
#else
        error = "this program is built without a desktop";
        return nullptr;
#endif
    }
    if (request.graphics || request.desktop) {
        s.codec = (system->codec = std::make_unique<LinuxImageCodec>()).get();
        s.fonts = (system->fonts = std::make_unique<LinuxFontService>()).get();
    }
    return system;
}

// Linux passes arguments as bytes; UTF-8 locales make them UTF-8 already.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    if (argc < 1) return {};
    return {argv + 1, argv + argc};
}

}  // namespace mivo::platform

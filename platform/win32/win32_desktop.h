// Windows desktop: layered popup windows presented with UpdateLayeredWindow, their input, timers
// and modal loops, the notification-area icon, the single-copy mutex and message boxes.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace mivo::platform::win32 {

class Win32Desktop final : public Desktop {
public:
    Win32Desktop();
    ~Win32Desktop() override;
    Win32Desktop(const Win32Desktop&) = delete;
    Win32Desktop& operator=(const Win32Desktop&) = delete;

    std::unique_ptr<DesktopWindow> CreateWindow(const WindowParams& window_params, WindowEvents& events) override;
    // Shows the window (subject to MayShow), then runs a GetMessage loop until EndModal on it or Quit.
    int RunModal(DesktopWindow& window) override;
    void EndModal(DesktopWindow& window, int code) override;
    // PostQuitMessage: every running loop ends, each returning `code`.
    void Quit(int code) override;
    gfx::Point CursorPos() override;
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    LockResult CreateNamedLock(const std::string& name) override;
    bool PostToWindowOfClass(const std::string& class_name, uint32_t message) override;
    // The system's own menus and message boxes.
    bool HasNativePopups() override { return true; }
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::unique_ptr<DesktopWindow> CreatePopupWindow(const WindowParams&, WindowEvents&) override { return nullptr; }

private:
    struct Frame {
        DesktopWindow* window;
        bool ended = false;
        int code = 0;
    };
    std::vector<Frame*> frames_;  // innermost last
    bool quit_ = false;
    int quit_code_ = 0;
    std::vector<void*> locks_;  // mutex handles, held until the desktop goes (the process ends)
};

// The native handle (HWND) of a window this desktop created; null for any other window.
void* NativeHandle(DesktopWindow& window);

// The tray event of a mouse message the shell reports on the icon; none for messages not used.
std::optional<TrayEvent> TrayEventOfShell(uint32_t mouse_message);
// TrackPopupMenu's alignment flags for a menu corner (TPM_RIGHTALIGN | TPM_BOTTOMALIGN, 0x28,
// for the bottom-right corner).
unsigned MenuAlignment(MenuCorner corner);

}  // namespace mivo::platform::win32

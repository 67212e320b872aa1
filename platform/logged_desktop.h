// A desktop that reports what is done with its windows, timers, dialogs, tray icons, lock, posts
// and message boxes, so that every desktop's event log carries the same lines.
#pragma once
#include <memory>
#include <string>

#include "platform/desktop.h"

namespace mivo::platform {

// Timer intervals under this are raised to it by the system (and by the simulated desktop); the
// logged interval is the raised one.
inline constexpr int kMinTimerIntervalMs = 10;

// Wraps a backend's desktop and reports through platform::Report each line the event log
// describes for windows, timers, dialogs, tray icons, the lock, posts and message boxes. Each line
// is decided from the call, its result and the window's visible state before and after, so it does
// not depend on the backend; what only the backend can know (input, drags, the loop's quit, timer
// ticks) stays the backend's to report. Windows it hands out wrap the backend's own, and the
// backend always gets its own windows back.
class LoggedDesktop final : public Desktop {
public:
    explicit LoggedDesktop(Desktop& inner) : inner_(inner) {}
    LoggedDesktop(const LoggedDesktop&) = delete;
    LoggedDesktop& operator=(const LoggedDesktop&) = delete;

    Desktop& Inner() { return inner_; }

    std::unique_ptr<DesktopWindow> CreateWindow(const WindowParams& window_params, WindowEvents& events) override;
    int RunModal(DesktopWindow& window) override;
    void EndModal(DesktopWindow& window, int code) override;
    void Quit(int code) override { inner_.Quit(code); }
    gfx::Point CursorPos() override { return inner_.CursorPos(); }
    std::unique_ptr<TrayIcon> CreateTrayIcon() override;
    LockResult CreateNamedLock(const std::string& name) override;
    bool PostToWindowOfClass(const std::string& class_name, uint32_t message) override;
    bool HasNativePopups() override { return inner_.HasNativePopups(); }
    void MessageBox(const std::string& text, const std::string& caption) override;
    std::unique_ptr<DesktopWindow> CreatePopupWindow(const WindowParams& window_params, WindowEvents& events) override;

private:
    Desktop& inner_;
};

// The backend's own window behind a window of a LoggedDesktop; any other window is itself.
DesktopWindow& Unwrap(DesktopWindow& window);
DesktopWindow* Unwrap(DesktopWindow* window);

}  // namespace mivo::platform

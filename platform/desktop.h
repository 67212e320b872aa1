// Desktop services: top-level windows with per-pixel alpha, their input, timers and modal loops,
// the notification-area icon, the single-copy lock, and message boxes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/geometry.h"
#include "gfx/image.h"
#include "platform/hid.h"
#include "platform/window.h"

namespace mivo::platform {

// Commands a dialog gets from the keyboard or the window frame. Outside: a press outside a popup
// window (Desktop::CreatePopupWindow), which takes every press while it is shown.
enum class WindowCommand { Enter, Escape, Close, Outside };

// What the user did on the notification-area icon. Each backend maps its own input to these.
enum class TrayEvent : uint32_t { LeftDown = 1, LeftDoubleClick = 2, RightDown = 3 };

// Which corner of a popup menu lies on the point it is shown at (the menu is then kept on the
// screen).
enum class MenuCorner { TopLeft, TopRight, BottomLeft, BottomRight };

// What a window tells its owner. Every call runs on the UI thread, from inside a modal loop.
// Points are client coordinates.
class WindowEvents {
public:
    virtual ~WindowEvents() = default;
    virtual void OnLButtonDown(int x, int y) {}
    virtual void OnMouseMove(int x, int y) {}
    virtual void OnLButtonUp(int x, int y) {}
    virtual void OnLButtonDblClk(int x, int y) {}
    virtual void OnTimer(int id) {}
    virtual void OnCommand(WindowCommand command) {}
    // The window needs its content again (first show, exposure).
    virtual void OnPaint() {}
    // A private message posted to this window (numbers 0x400 and up, e.g. 2027 and 2028).
    virtual void OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {}
    // A command chosen from a popup menu tracked for this window.
    virtual void OnMenuCommand(int command) {}
    // A device arrival or removal broadcast (only windows that asked for them get these).
    virtual void OnDeviceChange(const DeviceBroadcast& broadcast) {}
    // Asked whenever the window is about to become visible; false keeps it hidden.
    virtual bool MayShow() { return true; }
};

class DesktopWindow;

struct WindowParams {
    std::string name;        // short name used by logs and scripts: "main", "devcheck", "reset"
    std::string title;       // UTF-8
    std::string class_name;  // lets another process find this window
    gfx::Size size;          // initial client size
    bool wants_device_broadcasts = false;
    bool double_clicks = true;
    // The window that owns this one (a dialog's main window): an owned window always stays above
    // its owner. Null for none. Must be a window of the same desktop that outlives this one.
    DesktopWindow* owner = nullptr;
    // The one message another program may post to this window (PostToWindowOfClass), arriving
    // with wparam and lparam 0; 0 when the window takes none from other programs.
    uint32_t remote_message = 0;
};

// One borderless top-level window whose pixels, alpha included, are exactly the last frame presented.
// It is also the Window a skinned host composes into.
class DesktopWindow : public Window {
public:
    ~DesktopWindow() override = default;

    // Screen rectangle of the window.
    gfx::Rect GetRect() override = 0;
    // Moves and resizes (screen coordinates).
    void Move(const gfx::Rect& screen_rect) override = 0;
    // Shows the composed frame (premultiplied ARGB, the window's size) at the window's position.
    void Present(const gfx::Image& frame) override = 0;
    // PresentRect (Window): a backend that can show a part of a frame overrides it.

    // Visibility. Show goes through WindowEvents::MayShow, which can veto it.
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Minimise() = 0;
    bool IsVisible() override = 0;
    // The host's way of showing and hiding: the same as Show and Hide.
    void SetVisible(bool visible) final {
        if (visible) {
            Show();
        } else {
            Hide();
        }
    }
    virtual void SetForeground() = 0;

    // Starts moving the window with the pointer, as a press on a caption does.
    virtual void BeginDrag() = 0;

    // Timers by ID. Setting an existing ID restarts it. A timer that falls due while the loop is
    // busy fires once when the loop runs again, never in a burst.
    virtual void SetTimer(int id, int interval_ms) = 0;
    virtual void KillTimer(int id) = 0;

    // Queues a private message, delivered later by the loop through WindowEvents::OnMessage.
    virtual void PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) = 0;
    // Queues a command as a popup menu of this window delivers its choice: later, by the loop,
    // through WindowEvents::OnMenuCommand.
    virtual void PostMenuCommand(int command) = 0;
};

// The notification-area icon of one window. Its mouse events arrive at that window as the
// private message chosen at Add, with the icon ID in wparam and the TrayEvent in lparam; other
// input on the icon is not reported.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // True when the icon shows, or shows by itself once the notification area is there (a desktop
    // that follows its tray host); false when it was refused and may be tried again.
    virtual bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) = 0;
    virtual bool Delete() = 0;
    // Shows the popup menu with the given items with its `corner` at `at` (screen); the chosen
    // command is delivered to the owner through WindowEvents::OnMenuCommand. Only on a desktop
    // with native popups (Desktop::HasNativePopups).
    struct MenuItem {
        int command;
        std::string text;
    };
    virtual void TrackPopupMenu(DesktopWindow& owner, const std::vector<MenuItem>& items, gfx::Point at,
                                MenuCorner corner) = 0;
    // The screen point the host gave with the last event it reported, for the menu that event
    // opens (a D-Bus host names one); none when the menu goes at the cursor.
    virtual std::optional<gfx::Point> MenuPoint() { return std::nullopt; }
};

enum class LockResult { Acquired, AlreadyExists, Failed };

class Desktop {
public:
    virtual ~Desktop() = default;

    virtual std::unique_ptr<DesktopWindow> CreateWindow(const WindowParams& window_params, WindowEvents& events) = 0;
    // Runs the loop until EndModal on this window or Quit; returns the code given there.
    virtual int RunModal(DesktopWindow& window) = 0;
    virtual void EndModal(DesktopWindow& window, int code) = 0;
    // Ends every running modal loop; the outermost RunModal returns `code`.
    virtual void Quit(int code) = 0;

    virtual gfx::Point CursorPos() = 0;
    virtual std::unique_ptr<TrayIcon> CreateTrayIcon() = 0;

    // Single copy: a named lock held until the process ends, and a way to reach the first copy.
    virtual LockResult CreateNamedLock(const std::string& name) = 0;
    // Posts `message` to the top-level window of another process with this class name; false when none.
    virtual bool PostToWindowOfClass(const std::string& class_name, uint32_t message) = 0;

    // Popup menus and message boxes. A desktop either shows its own (TrayIcon::TrackPopupMenu and
    // MessageBox below), or has none and gives the core popup windows to draw them in.
    virtual bool HasNativePopups() = 0;
    // A message box with an OK button, brought to the foreground; returns when it is closed. Only
    // on a desktop with native popups.
    virtual void MessageBox(const std::string& text, const std::string& caption) = 0;
    // A window for a popup the core draws, above every other window and without a frame, placed
    // by the caller (and kept on the screen). While it is shown it holds the pointer and the
    // keyboard: a press outside it arrives as WindowCommand::Outside, Escape as
    // WindowCommand::Escape. Null on a desktop with native popups, or when it cannot be made.
    virtual std::unique_ptr<DesktopWindow> CreatePopupWindow(const WindowParams& window_params, WindowEvents& events) = 0;
};

}  // namespace mivo::platform

// X11 desktop internals shared by its files: the connection state, the loop's queues and one window
// (declarations; the connection's bodies are in x11_loop.cpp, the window's in x11_window.cpp).
#pragma once
#include <X11/Xlib.h>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>
#include "gfx/image.h"
#include "platform/linux/x11_desktop.h"
#include "platform/platform.h"

namespace mivo::platform::linux_backend {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC

constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr long kMoveResizeMove = 8;        // _NET_WM_MOVERESIZE_MOVE
constexpr long kTrayRequestDock = 0;       // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;          // XEMBED_MAPPED
constexpr int kMaxTrayIconSize = 256;      // largest icon a tray host may make us draw
constexpr int kMinTrayIconSize = 16;       // smallest size the icon asks its host for

// Sends a 32-bit client message of `type` about `window` to `destination`; the XSendEvent status.
Status SendClientMessage(Display* display, ::Window destination, long mask, ::Window window, Atom type,
                         std::initializer_list<long> data);

constexpr long kToWindowManager = SubstructureRedirectMask | SubstructureNotifyMask;

// `value` as 0x-prefixed hexadecimal, for reports that name a window.
std::string ToHex(unsigned long value);

// What receives the X events of one window of ours.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void HandleEvent(XEvent& event) = 0;
};

// A connection the loop serves beside the X one, with the events and deadline it wants each time
// (a D-Bus connection).
class PollSource {
public:
    virtual ~PollSource() = default;
    virtual int PollFd() const = 0;        // negative: nothing to poll
    virtual short PollEvents() const = 0;
    virtual int PollTimeoutMs() const = 0;  // -1: none
    // After every wait: what is ready, and what is due.
    virtual void PollProcess() = 0;
};

class X11Window;

struct X11Desktop::Impl {
    Display* display = nullptr;
    int screen = 0;
    ::Window root = 0;
    Visual* visual = nullptr;  // the ARGB visual, else the default one
    int depth = 0;
    Colormap colormap = 0;
    bool argb = false;
    std::filesystem::path icon_folder;

    Atom wm_protocols = 0, wm_delete = 0, utf8 = 0, net_wm_name = 0, motif_hints = 0, net_moveresize = 0,
         net_active = 0, net_supported = 0, net_wm_pid = 0, net_wm_icon = 0, net_wm_type = 0,
         net_type_normal = 0, net_type_popup = 0, message_atom = 0, menu_atom = 0, tray_opcode = 0,
         tray_visual = 0, xembed_info = 0, tray_selection = 0, tray_manager = 0;

    std::map<::Window, EventTarget*> targets;
    std::map<::Window, X11Window*> windows;

    struct Posted {
        ::Window window;
        Atom kind;  // message_atom or menu_atom
        uint32_t message;
        uintptr_t wparam;
        intptr_t lparam;
    };
    std::mutex posted_mutex;
    std::deque<Posted> posted;
    int wake[2] = {-1, -1};

    struct Frame {
        DesktopWindow* window;
        bool ended = false;
        int code = 0;
    };
    std::vector<Frame*> frames;
    bool quit = false;
    int quit_code = 0;

    std::map<int, std::function<void()>> watched;
    std::vector<PollSource*> sources;
    std::vector<int> locks;

    ~Impl();
    // Connects to the display (null: $DISPLAY) and learns the visual and atoms; false without one.
    bool Open(const char* name);
    // Whether the window manager announces support for `feature` on the root window.
    bool Supports(Atom feature);
    // Queues a message for `window` from any thread and wakes the loop.
    void Post(::Window window, Atom kind, uint32_t message, uintptr_t wparam, intptr_t lparam);
    // Drops a destroyed window's target and its queued messages.
    void Forget(::Window window);
    // Puts a premultiplied ARGB frame on `window` at (0, 0).
    // Puts `area` of the frame (all of it when empty) at the same place in the window.
    void PutFrame(::Window window, GC gc, const gfx::Image& frame, int window_depth, const gfx::Rect& area = {});
    // A picture from the icon folder: icon_<id>_<px>.png, the size nearest `px` that exists.
    gfx::Image LoadIcon(int id, int px);
    // The loop (x11_loop.cpp).
    int TimeoutMs();
    bool FireDueTimer();
    void Turn();
    void RunUntil(const std::function<bool()>& done);
};

// ---- Windows

class X11Window final : public DesktopWindow, public EventTarget {
public:
    struct Options {
        // Not managed, above everything; holds the pointer and keyboard while shown.
        bool popup = false;
    };

    X11Window(X11Desktop::Impl& desktop, const WindowParams& window_params, WindowEvents& events, Options options);

    ~X11Window() override;
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Creates the X window with its properties and registers it with the desktop; false on failure.
    bool Create();

    ::Window Id() const { return window_; }
    WindowEvents& Events() { return events_; }

    gfx::Rect GetRect() override;
    void Move(const gfx::Rect& rect) override;
    void Present(const gfx::Image& frame) override;
    // Puts only the changed part; the server keeps the rest of the window's picture.
    void PresentRect(const gfx::Image& frame, const gfx::Rect& changed) override;
    void Show() override;
    void Hide() override;
    void Minimise() override;
    bool IsVisible() override { return visible_; }
    void SetForeground() override;
    void BeginDrag() override;
    void SetTimer(int id, int interval_ms) override;
    void KillTimer(int id) override { timers_.erase(id); }
    void PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override;
    void PostMenuCommand(int command) override;

    // Timers for the loop: the earliest due time, and firing one that is due.
    bool NextDue(Clock::time_point& due) const;
    bool FireDue(Clock::time_point now);

    void HandleEvent(XEvent& event) override;

private:
    struct Timer {
        int interval;
        Clock::time_point due;
    };

    void OnPress(const XButtonEvent& press);

    bool InsideClient(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Every press and key goes to the popup until it is hidden, so a press elsewhere reaches it.
    void Grab();
    void Ungrab();

    void SetPositionHints();

    // _NET_WM_ICON from icon 128 (the window icon), when the icon folder has it.
    void SetWindowIcon();

    X11Desktop::Impl& d_;
    WindowParams params_;
    WindowEvents& events_;
    Options options_;
    ::Window window_ = 0;
    GC gc_ = nullptr;
    int x_ = 0, y_ = 0, width_ = 1, height_ = 1;
    bool visible_ = false;
    std::map<int, Timer> timers_;
    Time last_time_ = CurrentTime;
    bool have_press_ = false;
    Time last_press_time_ = 0;
    int last_press_x_ = 0, last_press_y_ = 0;
    bool dragging_ = false;
    int drag_dx_ = 0, drag_dy_ = 0;
    bool grabbed_ = false;
};

inline X11Window* AsX11(DesktopWindow& window) { return dynamic_cast<X11Window*>(&window); }

}  // namespace mivo::platform::linux_backend

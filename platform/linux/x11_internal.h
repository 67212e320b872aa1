// X11 desktop internals shared by its files: the connection state, the loop's queues and one window.
#pragma once
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include "gfx/canvas.h"
#include "platform/image_codec.h"
#include "platform/linux/linux_basic.h"
#include "platform/platform.h"
#include "platform/linux/x11_desktop.h"

namespace mivo::platform::linux_backend {

using Clock = std::chrono::steady_clock;  // CLOCK_MONOTONIC

constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 4;
constexpr long kMoveResizeMove = 8;        // _NET_WM_MOVERESIZE_MOVE
constexpr long kTrayRequestDock = 0;       // SYSTEM_TRAY_REQUEST_DOCK
constexpr long kXEmbedMapped = 1;          // XEMBED_MAPPED
constexpr int kMaxTrayIconSize = 256;      // largest icon a tray host may make us draw

// Protocol errors (a window that went away between finding it and sending to it) are reported,
// not fatal as Xlib's default handler makes them.
inline int OnXError(Display* display, XErrorEvent* error) {
    Report("x11.error", std::to_string(error->error_code) + " " + std::to_string(error->request_code));
    return 0;
}

// Sends a 32-bit client message of `type` about `window` to `destination`; the XSendEvent status.
inline Status SendClientMessage(Display* display, ::Window destination, long mask, ::Window window, Atom type,
                         std::initializer_list<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    int i = 0;
    for (long value : data) event.xclient.data.l[i++] = value;
    return XSendEvent(display, destination, False, mask, &event);
}

constexpr long kToWindowManager = SubstructureRedirectMask | SubstructureNotifyMask;

inline std::string ToHex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}


// What receives the X events of one window of ours.
class EventTarget {
public:
    virtual ~EventTarget() = default;
    virtual void HandleEvent(XEvent& event) = 0;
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
         tray_visual = 0, xembed_info = 0, tray_selection = 0;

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
    std::vector<int> locks;

    ~Impl() {
        for (int fd : locks) ::close(fd);
        if (wake[0] >= 0) ::close(wake[0]);
        if (wake[1] >= 0) ::close(wake[1]);
        if (display) {
            if (colormap) XFreeColormap(display, colormap);
            XCloseDisplay(display);
        }
    }

    bool Open(const char* name) {
        display = XOpenDisplay(name);
        if (!display) {
            const char* shown = name ? name : std::getenv("DISPLAY");
            Report("x11.open-display", shown ? shown : "(unset)");
            return false;
        }
        XSetErrorHandler(&OnXError);
        screen = DefaultScreen(display);
        root = RootWindow(display, screen);
        XVisualInfo info{};
        if (XMatchVisualInfo(display, screen, 32, TrueColor, &info)) {
            visual = info.visual;
            depth = 32;
            colormap = XCreateColormap(display, root, visual, AllocNone);
            argb = true;
        } else {
            visual = DefaultVisual(display, screen);
            depth = DefaultDepth(display, screen);
            Report("x11.no-argb-visual", std::to_string(depth));
        }
        auto atom = [this](const char* n) { return XInternAtom(display, n, False); };
        wm_protocols = atom("WM_PROTOCOLS");
        wm_delete = atom("WM_DELETE_WINDOW");
        utf8 = atom("UTF8_STRING");
        net_wm_name = atom("_NET_WM_NAME");
        motif_hints = atom("_MOTIF_WM_HINTS");
        net_moveresize = atom("_NET_WM_MOVERESIZE");
        net_active = atom("_NET_ACTIVE_WINDOW");
        net_supported = atom("_NET_SUPPORTED");
        net_wm_pid = atom("_NET_WM_PID");
        net_wm_icon = atom("_NET_WM_ICON");
        net_wm_type = atom("_NET_WM_WINDOW_TYPE");
        net_type_normal = atom("_NET_WM_WINDOW_TYPE_NORMAL");
        net_type_popup = atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        message_atom = atom("_KORVEX_MIVO_MESSAGE");
        menu_atom = atom("_KORVEX_MIVO_MENU_COMMAND");
        tray_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
        tray_visual = atom("_NET_SYSTEM_TRAY_VISUAL");
        xembed_info = atom("_XEMBED_INFO");
        tray_selection = atom(("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str());
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            Report("x11.pipe", std::to_string(errno));
            wake[0] = wake[1] = -1;
        }
        char exe[4096];
        const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) icon_folder = std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "icons";
        return true;
    }

    // Whether the window manager announces support for `feature` on the root window.
    bool Supports(Atom feature) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        // Any client may set the property: its items are atoms only with that type and format 32
        // (which Xlib hands over as longs).
        if (XGetWindowProperty(display, root, net_supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                               &after, &data) == Success && data && type == XA_ATOM && format == 32) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, feature) != atoms + count;
        }
        if (data) XFree(data);
        return found;
    }

    void Post(::Window window, Atom kind, uint32_t message, uintptr_t wparam, intptr_t lparam) {
        {
            std::lock_guard<std::mutex> lock(posted_mutex);
            posted.push_back({window, kind, message, wparam, lparam});
        }
        if (wake[1] >= 0) {
            const char byte = 1;
            [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
        }
    }

    void Forget(::Window window) {
        targets.erase(window);
        windows.erase(window);
        std::lock_guard<std::mutex> lock(posted_mutex);
        std::erase_if(posted, [window](const Posted& p) { return p.window == window; });
    }

    void PutFrame(::Window window, GC gc, const gfx::Image& frame, int window_depth) {
        // The frame's rows are 32-bit pixels 0xAARRGGBB in host order: a ZPixmap with LSB-first
        // byte order on this (little-endian) host; Xlib swaps for a server of the other order.
        XImage image{};
        image.width = frame.Width();
        image.height = frame.Height();
        image.format = ZPixmap;
        image.data = reinterpret_cast<char*>(const_cast<gfx::Pixel*>(frame.Pixels().data()));
        image.byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        image.bitmap_unit = 32;
        image.bitmap_bit_order = image.byte_order;
        image.bitmap_pad = 32;
        image.depth = window_depth;
        image.bytes_per_line = frame.Width() * 4;
        image.bits_per_pixel = 32;
        image.red_mask = 0xFF0000;
        image.green_mask = 0x00FF00;
        image.blue_mask = 0x0000FF;
        if (!XInitImage(&image)) {
            Report("x11.image", std::to_string(frame.Width()) + "x" + std::to_string(frame.Height()));
            return;
        }
        XPutImage(display, window, gc, &image, 0, 0, 0, 0, static_cast<unsigned>(frame.Width()),
                  static_cast<unsigned>(frame.Height()));
    }

    // A picture from the icon folder: icon_<id>_<px>.png, the size nearest `px` that exists.
    gfx::Image LoadIcon(int id, int px) {
        ImageCodec* codec = Current().codec;
        if (!codec || icon_folder.empty()) return {};
        std::vector<int> sizes = {16, 32, 48};
        std::sort(sizes.begin(), sizes.end(), [px](int a, int b) { return std::abs(a - px) < std::abs(b - px); });
        for (int size : sizes) {
            std::ifstream in(icon_folder / ("icon_" + std::to_string(id) + "_" + std::to_string(size) + ".png"),
                             std::ios::binary);
            if (!in) continue;
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            gfx::Image image = codec->Decode(bytes);
            if (!image.IsNull()) return image;
        }
        return {};
    }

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

    X11Window(X11Desktop::Impl& desktop, const WindowSpec& window_spec, WindowEvents& events, Options options)
        : d_(desktop), spec_(window_spec), events_(events), options_(options) {}

    ~X11Window() override {
        if (!window_) return;
        Ungrab();
        d_.Forget(window_);
        if (gc_) XFreeGC(d_.display, gc_);
        XDestroyWindow(d_.display, window_);
        XFlush(d_.display);
    }
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    bool Create() {
        Display* dpy = d_.display;
        width_ = std::max(1, spec_.size.cx);
        height_ = std::max(1, spec_.size.cy);
        x_ = (DisplayWidth(dpy, d_.screen) - width_) / 2;
        y_ = (DisplayHeight(dpy, d_.screen) - height_) / 2;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0;  // transparent on the ARGB visual, black otherwise
        attributes.border_pixel = 0;
        attributes.colormap = d_.argb ? d_.colormap : DefaultColormap(dpy, d_.screen);
        attributes.override_redirect = options_.popup ? True : False;
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | StructureNotifyMask;
        window_ = XCreateWindow(dpy, d_.root, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                                0, d_.depth, InputOutput, d_.visual,
                                CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask,
                                &attributes);
        if (!window_) return false;
        gc_ = XCreateGC(dpy, window_, 0, nullptr);

        const std::string title = spec_.title;
        const auto* title_bytes = reinterpret_cast<const unsigned char*>(title.data());
        XChangeProperty(dpy, window_, d_.net_wm_name, d_.utf8, 8, PropModeReplace, title_bytes,
                        static_cast<int>(title.size()));
        XChangeProperty(dpy, window_, XA_WM_NAME, d_.utf8, 8, PropModeReplace, title_bytes,
                        static_cast<int>(title.size()));
        std::string res_name = spec_.name.empty() ? std::string("mivo") : spec_.name;
        std::string res_class = spec_.class_name.empty() ? std::string("KorvexMivoWindow") : spec_.class_name;
        XClassHint class_hint{res_name.data(), res_class.data()};
        XSetClassHint(dpy, window_, &class_hint);
        Atom protocols[] = {d_.wm_delete};
        XSetWMProtocols(dpy, window_, protocols, 1);
        // No frame or title bar: the skin draws the whole window.
        const long motif[5] = {2 /* decorations given */, 0, 0, 0, 0};
        XChangeProperty(dpy, window_, d_.motif_hints, d_.motif_hints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(motif), 5);
        const long pid = static_cast<long>(::getpid());
        XChangeProperty(dpy, window_, d_.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        const Atom type = options_.popup ? d_.net_type_popup : d_.net_type_normal;
        XChangeProperty(dpy, window_, d_.net_wm_type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&type), 1);
        if (auto* owner = dynamic_cast<X11Window*>(spec_.owner)) {
            // The window manager keeps a transient window above the window it is transient for.
            XSetTransientForHint(dpy, window_, owner->window_);
        }
        SetPositionHints();
        SetWindowIcon();
        d_.targets[window_] = this;
        d_.windows[window_] = this;
        return true;
    }

    ::Window Id() const { return window_; }
    WindowEvents& Events() { return events_; }

    gfx::Rect GetRect() override {
        int x = x_, y = y_;
        ::Window child = 0;
        XTranslateCoordinates(d_.display, window_, d_.root, 0, 0, &x, &y, &child);
        return {x, y, x + width_, y + height_};
    }
    void Move(const gfx::Rect& rect) override {
        x_ = rect.left;
        y_ = rect.top;
        width_ = std::max(1, rect.Width());
        height_ = std::max(1, rect.Height());
        if (options_.popup) {
            // Nobody else places a popup: it is kept whole on the screen here.
            x_ = std::clamp(x_, 0, std::max(0, DisplayWidth(d_.display, d_.screen) - width_));
            y_ = std::clamp(y_, 0, std::max(0, DisplayHeight(d_.display, d_.screen) - height_));
        }
        SetPositionHints();
        XMoveResizeWindow(d_.display, window_, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    }
    void Present(const gfx::Image& frame) override {
        if (frame.IsNull()) return;
        if (frame.Width() != width_ || frame.Height() != height_) {
            width_ = frame.Width();
            height_ = frame.Height();
            XResizeWindow(d_.display, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
        }
        d_.PutFrame(window_, gc_, frame, d_.depth);
        XFlush(d_.display);
    }
    void Show() override {
        if (!events_.MayShow()) return;
        SetPositionHints();
        XMapRaised(d_.display, window_);
        XFlush(d_.display);
        visible_ = true;
        if (options_.popup) Grab();
    }
    void Hide() override {
        if (!visible_) return;
        Ungrab();
        XWithdrawWindow(d_.display, window_, d_.screen);
        XFlush(d_.display);
        visible_ = false;
    }
    void Minimise() override {
        if (!XIconifyWindow(d_.display, window_, d_.screen)) Report("x11.iconify", spec_.name);
        XFlush(d_.display);
    }
    bool IsVisible() override { return visible_; }
    void SetForeground() override {
        // Source 1: a request from an application.
        SendClientMessage(d_.display, d_.root, kToWindowManager, window_, d_.net_active,
                          {1, static_cast<long>(last_time_)});
        XRaiseWindow(d_.display, window_);
        XFlush(d_.display);
    }
    void BeginDrag() override {
        int root_x = 0, root_y = 0, x = 0, y = 0;
        unsigned mask = 0;
        ::Window root = 0, child = 0;
        XQueryPointer(d_.display, window_, &root, &child, &root_x, &root_y, &x, &y, &mask);
        if (!(mask & Button1Mask)) return;
        if (d_.Supports(d_.net_moveresize)) {
            // The window manager moves the window until the button goes up; it needs the
            // pointer, which our press grabbed implicitly.
            XUngrabPointer(d_.display, CurrentTime);
            // Source 1 (an application) moving with button 1.
            SendClientMessage(d_.display, d_.root, kToWindowManager, window_, d_.net_moveresize,
                              {root_x, root_y, kMoveResizeMove, Button1, 1});
            XFlush(d_.display);
            return;
        }
        // No window manager to ask: follow the pointer ourselves while the press lasts.
        const gfx::Rect rect = GetRect();
        dragging_ = true;
        drag_dx_ = root_x - rect.left;
        drag_dy_ = root_y - rect.top;
    }
    void SetTimer(int id, int interval_ms) override {
        const int interval = std::max(1, interval_ms);
        timers_[id] = {interval, Clock::now() + std::chrono::milliseconds(interval)};
    }
    void KillTimer(int id) override { timers_.erase(id); }
    void PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        d_.Post(window_, d_.message_atom, message, wparam, lparam);
    }
    void PostMenuCommand(int command) override {
        d_.Post(window_, d_.menu_atom, static_cast<uint32_t>(command), 0, 0);
    }

    // Timers for the loop: the earliest due time, and firing one that is due.
    bool NextDue(Clock::time_point& due) const {
        bool any = false;
        for (const auto& [id, timer] : timers_) {
            if (!any || timer.due < due) due = timer.due;
            any = true;
        }
        return any;
    }
    bool FireDue(Clock::time_point now) {
        for (auto& [id, timer] : timers_) {
            if (timer.due > now) continue;
            // Rescheduled from now, not from when it fell due: a late timer fires once.
            timer.due = now + std::chrono::milliseconds(timer.interval);
            const int fired = id;
            events_.OnTimer(fired);
            return true;
        }
        return false;
    }

    void HandleEvent(XEvent& event) override {
        switch (event.type) {
            case ButtonPress:
                last_time_ = event.xbutton.time;
                if (event.xbutton.button != Button1) break;
                if (options_.popup && !InsideClient(event.xbutton.x, event.xbutton.y)) {
                    // The grab brings us every press; one outside the popup dismisses it.
                    events_.OnCommand(WindowCommand::Outside);
                    break;
                }
                OnPress(event.xbutton);
                break;
            case ButtonRelease:
                last_time_ = event.xbutton.time;
                if (event.xbutton.button != Button1) break;
                if (dragging_) {
                    dragging_ = false;  // the move ate the release, as a system move loop does
                    break;
                }
                events_.OnLButtonUp(event.xbutton.x, event.xbutton.y);
                break;
            case MotionNotify: {
                // Only the newest position of a run of motions matters; a motion after a press
                // or release stays after it.
                XEvent next;
                while (XEventsQueued(d_.display, QueuedAlready) > 0) {
                    XPeekEvent(d_.display, &next);
                    if (next.type != MotionNotify || next.xmotion.window != window_) break;
                    XNextEvent(d_.display, &event);
                }
                last_time_ = event.xmotion.time;
                if (dragging_) {
                    if (!(event.xmotion.state & Button1Mask)) {
                        dragging_ = false;
                    } else {
                        x_ = event.xmotion.x_root - drag_dx_;
                        y_ = event.xmotion.y_root - drag_dy_;
                        XMoveWindow(d_.display, window_, x_, y_);
                        break;
                    }
                }
                events_.OnMouseMove(event.xmotion.x, event.xmotion.y);
                break;
            }
            case KeyPress: {
                last_time_ = event.xkey.time;
                const KeySym sym = XLookupKeysym(&event.xkey, 0);
                if (sym == XK_Return || sym == XK_KP_Enter) events_.OnCommand(WindowCommand::Enter);
                if (sym == XK_Escape) events_.OnCommand(WindowCommand::Escape);
                break;
            }
            case Expose:
                if (event.xexpose.count == 0) events_.OnPaint();
                break;
            case ConfigureNotify:
                width_ = event.xconfigure.width;
                height_ = event.xconfigure.height;
                break;
            case ClientMessage:
                if (event.xclient.message_type == d_.wm_protocols &&
                    static_cast<Atom>(event.xclient.data.l[0]) == d_.wm_delete) {
                    events_.OnCommand(WindowCommand::Close);
                } else if (event.xclient.message_type == d_.message_atom && event.xclient.format == 32 &&
                           spec_.remote_message != 0 &&
                           static_cast<uint32_t>(event.xclient.data.l[0]) == spec_.remote_message) {
                    // Only another program sends this (our own posts never go through the
                    // server): it may ask for the one message the window takes from others,
                    // and nothing rides along with it.
                    events_.OnMessage(spec_.remote_message, 0, 0);
                }
                break;
            default:
                break;
        }
    }

private:
    struct Timer {
        int interval;
        Clock::time_point due;
    };

    void OnPress(const XButtonEvent& press) {
        // A second press soon after the first and close to it is a double click (when the window
        // takes them): down, up, double click, up, as the other desktop reports them.
        const bool near = std::abs(press.x - last_press_x_) <= kDoubleClickSlop &&
                          std::abs(press.y - last_press_y_) <= kDoubleClickSlop;
        const bool soon = have_press_ && press.time - last_press_time_ <= static_cast<Time>(kDoubleClickMs);
        if (spec_.double_clicks && have_press_ && soon && near) {
            have_press_ = false;  // a third press starts over
            events_.OnLButtonDblClk(press.x, press.y);
            return;
        }
        have_press_ = true;
        last_press_time_ = press.time;
        last_press_x_ = press.x;
        last_press_y_ = press.y;
        events_.OnLButtonDown(press.x, press.y);
    }

    bool InsideClient(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Every press and key goes to the popup until it is hidden, so a press elsewhere reaches it.
    void Grab() {
        XSync(d_.display, False);
        const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        int grabbed = GrabNotViewable;
        for (int attempt = 0; attempt < 50 && grabbed != GrabSuccess; ++attempt) {
            grabbed = XGrabPointer(d_.display, window_, False, mask, GrabModeAsync, GrabModeAsync, None, None,
                                   CurrentTime);
            if (grabbed != GrabSuccess) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (grabbed != GrabSuccess) Report("x11.grab", std::to_string(grabbed));
        XGrabKeyboard(d_.display, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
        grabbed_ = true;
    }
    void Ungrab() {
        if (!grabbed_) return;
        grabbed_ = false;
        XUngrabKeyboard(d_.display, CurrentTime);
        XUngrabPointer(d_.display, CurrentTime);
        XFlush(d_.display);
    }

    void SetPositionHints() {
        XSizeHints hints{};
        hints.flags = USPosition | PPosition | PSize;
        hints.x = x_;
        hints.y = y_;
        hints.width = width_;
        hints.height = height_;
        XSetWMNormalHints(d_.display, window_, &hints);
    }

    // _NET_WM_ICON from icon 128 (the window icon), when the icon folder has it.
    void SetWindowIcon() {
        const gfx::Image icon = d_.LoadIcon(128, 48);
        if (icon.IsNull()) return;
        std::vector<long> data;
        data.reserve(2 + icon.Pixels().size());
        data.push_back(icon.Width());
        data.push_back(icon.Height());
        // _NET_WM_ICON is straight (not premultiplied) ARGB.
        for (gfx::Pixel p : icon.Pixels()) data.push_back(static_cast<long>(gfx::Unpremultiply(p)));
        XChangeProperty(d_.display, window_, d_.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    }

    X11Desktop::Impl& d_;
    WindowSpec spec_;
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

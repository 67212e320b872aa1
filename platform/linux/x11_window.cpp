// X11 desktop: one window (its events, timers, grab and icon), creating windows and grabbing popup
// windows, the pointer position, and the native popups this desktop does not have.
#include "platform/linux/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <thread>

namespace mivo::platform::linux_backend {

// The window keeps references to the desktop and to the owner's events, so both must outlive it.
// Nothing exists on the server until Create succeeds.
X11Window::X11Window(X11Desktop::Impl& desktop, const WindowParams& window_params, WindowEvents& events, Options options)
    : d_(desktop), params_(window_params), events_(events), options_(options) {}

X11Window::~X11Window() {
    // A window whose Create failed, or was never called, has no server window and nothing to
    // release.
    if (!window_) return;
    // A popup's pointer and keyboard grab is let go while its window still exists. For a window
    // that never grabbed, this does nothing.
    Ungrab();
    // Create put this object in the desktop's targets and windows maps under this id; the desktop
    // is told to forget it before the id is destroyed.
    d_.Forget(window_);
    if (gc_) XFreeGC(d_.display, gc_);
    XDestroyWindow(d_.display, window_);
    XFlush(d_.display);
}

bool X11Window::Create() {
    Display* dpy = d_.display;
    // XCreateWindow rejects a zero width or height, so each side is at least 1. For example, a
    // size of 0x300 becomes 1x300.
    width_ = std::max(1, params_.size.cx);
    height_ = std::max(1, params_.size.cy);
    // The window starts centred on the screen. A 400-wide window on a 1920-wide screen gets x 760,
    // and a window wider than the screen gets a negative x.
    x_ = (DisplayWidth(dpy, d_.screen) - width_) / 2;
    y_ = (DisplayHeight(dpy, d_.screen) - height_) / 2;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;  // transparent on the ARGB visual, black otherwise
    attributes.border_pixel = 0;
    attributes.colormap = d_.argb ? d_.colormap : DefaultColormap(dpy, d_.screen);
    // With override-redirect, the window manager neither frames nor places a popup. That is why
    // Move keeps popups on screen itself.
    attributes.override_redirect = options_.popup ? True : False;
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                            KeyPressMask | StructureNotifyMask;
    window_ = XCreateWindow(dpy, d_.root, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_),
                            0, d_.depth, InputOutput, d_.visual,
                            CWBackPixel | CWBorderPixel | CWColormap | CWOverrideRedirect | CWEventMask,
                            &attributes);
    if (!window_) return false;
    gc_ = XCreateGC(dpy, window_, 0, nullptr);

    // The title is written as UTF-8 both to _NET_WM_NAME and to the older WM_NAME, so window
    // managers that read either one show it.
    const std::string title = params_.title;
    const auto* title_bytes = reinterpret_cast<const unsigned char*>(title.data());
    XChangeProperty(dpy, window_, d_.net_wm_name, d_.utf8, 8, PropModeReplace, title_bytes,
                    static_cast<int>(title.size()));
    XChangeProperty(dpy, window_, XA_WM_NAME, d_.utf8, 8, PropModeReplace, title_bytes,
                    static_cast<int>(title.size()));
    std::string res_name = params_.name.empty() ? std::string("mivo") : params_.name;
    std::string res_class = params_.class_name.empty() ? std::string("KorvexMivoWindow") : params_.class_name;
    XClassHint class_hint{res_name.data(), res_class.data()};
    XSetClassHint(dpy, window_, &class_hint);
    // Taking part in WM_DELETE_WINDOW makes the close button arrive as a ClientMessage, which
    // HandleEvent turns into WindowCommand::Close.
    Atom protocols[] = {d_.wm_delete};
    XSetWMProtocols(dpy, window_, protocols, 1);
    // No frame or title bar: the skin draws the whole window.
    const long motif[5] = {2 /* decorations given */, 0, 0, 0, 0};
    XChangeProperty(dpy, window_, d_.motif_hints, d_.motif_hints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
    // Xlib takes format-32 property data as an array of C longs, which is why the pid and the atom
    // below are passed as long-sized values.
    const long pid = static_cast<long>(::getpid());
    XChangeProperty(dpy, window_, d_.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    const Atom type = options_.popup ? d_.net_type_popup : d_.net_type_normal;
    XChangeProperty(dpy, window_, d_.net_wm_type, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // An owner that is not an X11Window gets no transient hint.
    if (auto* owner = dynamic_cast<X11Window*>(params_.owner)) {
        // The window manager keeps a transient window above the window it is transient for.
        XSetTransientForHint(dpy, window_, owner->window_);
    }
    SetPositionHints();
    SetWindowIcon();
    // Events for this id are routed to this object only once it is in these maps.
    d_.targets[window_] = this;
    d_.windows[window_] = this;
    return true;
}

gfx::Rect X11Window::GetRect() {
    int x = x_, y = y_;
    ::Window child = 0;
    // The window manager may have reparented the window into a frame, so its position relative to
    // the root is asked of the server instead of trusting x_ and y_.
    XTranslateCoordinates(d_.display, window_, d_.root, 0, 0, &x, &y, &child);
    // The Rect is right/bottom exclusive. A window at 100,50 of size 300x200 gives 100,50,400,250.
    return {x, y, x + width_, y + height_};
}

void X11Window::Move(const gfx::Rect& rect) {
    x_ = rect.left;
    y_ = rect.top;
    width_ = std::max(1, rect.Width());
    height_ = std::max(1, rect.Height());
    if (options_.popup) {
        // Nobody else places a popup: it is kept whole on the screen here.
        x_ = std::clamp(x_, 0, std::max(0, DisplayWidth(d_.display, d_.screen) - width_));
        y_ = std::clamp(y_, 0, std::max(0, DisplayHeight(d_.display, d_.screen) - height_));
    }
    // The hints are updated before the move, so a window manager that rereads them sees the same
    // geometry as the request.
    SetPositionHints();
    XMoveResizeWindow(d_.display, window_, x_, y_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
}

void X11Window::Present(const gfx::Image& frame) {
    if (frame.IsNull()) return;
    // The frame's size wins. A 400x300 window given a 420x300 frame is resized to 420x300 before
    // it is drawn.
    if (frame.Width() != width_ || frame.Height() != height_) {
        width_ = frame.Width();
        height_ = frame.Height();
        XResizeWindow(d_.display, window_, static_cast<unsigned>(width_), static_cast<unsigned>(height_));
    }
    d_.PutFrame(window_, gc_, frame, d_.depth);
    XFlush(d_.display);
}

void X11Window::PresentRect(const gfx::Image& frame, const gfx::Rect& changed) {
    // A frame of another size needs the window resized and put whole.
    if (frame.IsNull() || frame.Width() != width_ || frame.Height() != height_) {
        Present(frame);
        return;
    }
    // The changed area is clipped to the frame. If it lies wholly outside, nothing is sent and
    // nothing is flushed.
    const gfx::Rect part = changed.Intersected(frame.Bounds());
    if (part.IsEmpty()) return;
    d_.PutFrame(window_, gc_, frame, d_.depth, part);
    XFlush(d_.display);
}

void X11Window::Show() {
    // The owner's events can veto a show, and then the window stays unmapped and visible_ keeps
    // its value.
    if (!events_.MayShow()) return;
    SetPositionHints();
    XMapRaised(d_.display, window_);
    XFlush(d_.display);
    visible_ = true;
    // The grab comes after mapping because a pointer grab fails on a window that is not yet
    // viewable.
    if (options_.popup) Grab();
}

void X11Window::Hide() {
    if (!visible_) return;
    Ungrab();
    // XWithdrawWindow unmaps the window and tells the window manager it is withdrawn, not merely
    // iconified.
    XWithdrawWindow(d_.display, window_, d_.screen);
    XFlush(d_.display);
    visible_ = false;
}

void X11Window::Minimise() {
    // XIconifyWindow returns zero when it could not send the request to the window manager; only
    // that case is reported.
    if (!XIconifyWindow(d_.display, window_, d_.screen)) Report("x11.iconify", params_.name);
    XFlush(d_.display);
}

// The _NET_ACTIVE_WINDOW request carries the time of the last input this window saw. A window
// manager can use it to refuse focus stealing, so the window is also raised directly.
void X11Window::SetForeground() {
    // Source 1: a request from an application.
    SendClientMessage(d_.display, d_.root, kToWindowManager, window_, d_.net_active,
                      {1, static_cast<long>(last_time_)});
    XRaiseWindow(d_.display, window_);
    XFlush(d_.display);
}

void X11Window::BeginDrag() {
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    ::Window root = 0, child = 0;
    XQueryPointer(d_.display, window_, &root, &child, &root_x, &root_y, &x, &y, &mask);
    // A drag only starts while button 1 is held. A late call after the release does nothing.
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
    // Drag offset example: with the pointer at root 500,300 and the window at 400,250, the offset
    // is 100,50. A motion to 600,310 then moves the window to 500,260.
    drag_dx_ = root_x - rect.left;
    drag_dy_ = root_y - rect.top;
}

void X11Window::SetTimer(int id, int interval_ms) {
    // An interval below 1 ms becomes 1. Setting an id that already runs replaces its interval and
    // due time, and the first firing is one interval from now.
    const int interval = std::max(1, interval_ms);
    timers_[id] = {interval, Clock::now() + std::chrono::milliseconds(interval)};
}

void X11Window::PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    // The message goes through the desktop's Post with message_atom, the same atom HandleEvent
    // checks for remote messages.
    d_.Post(window_, d_.message_atom, message, wparam, lparam);
}

void X11Window::PostMenuCommand(int command) {
    d_.Post(window_, d_.menu_atom, static_cast<uint32_t>(command), 0, 0);
}

// The earliest due time among all timers is written to due. With no timers, due is left untouched
// and the result is false.
bool X11Window::NextDue(Clock::time_point& due) const {
    bool any = false;
    for (const auto& [id, timer] : timers_) {
        if (!any || timer.due < due) due = timer.due;
        any = true;
    }
    return any;
}

// At most one timer fires per call, so the caller repeats the call while it returns true. The loop
// stops right after OnTimer because the handler may set or kill timers and so change timers_
// during the loop.
bool X11Window::FireDue(Clock::time_point now) {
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

void X11Window::HandleEvent(XEvent& event) {
    switch (event.type) {
        case ButtonPress:
            // Every input event records its server time in last_time_ for SetForeground's
            // activation request.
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
            // Only events already in the local queue are looked at, so compressing never blocks on
            // the server. The loop stops at the first event that is not a motion on this window.
            while (XEventsQueued(d_.display, QueuedAlready) > 0) {
                XPeekEvent(d_.display, &next);
                if (next.type != MotionNotify || next.xmotion.window != window_) break;
                XNextEvent(d_.display, &event);
            }
            last_time_ = event.xmotion.time;
            if (dragging_) {
                // If the button was released without this window seeing the release, the drag ends
                // and this motion is reported as an ordinary move.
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
            // Index 0 is the unshifted keysym, so the modifiers held do not change which key is
            // recognised.
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            if (sym == XK_Return || sym == XK_KP_Enter) events_.OnCommand(WindowCommand::Enter);
            if (sym == XK_Escape) events_.OnCommand(WindowCommand::Escape);
            break;
        }
        case Expose:
            // A count of zero marks the last Expose of a series, so one paint answers the whole
            // series.
            if (event.xexpose.count == 0) events_.OnPaint();
            break;
        case ConfigureNotify:
            // The size follows what the server reports, including resizes by the window manager.
            // Position is not cached here; GetRect asks the server for it.
            width_ = event.xconfigure.width;
            height_ = event.xconfigure.height;
            break;
        case ClientMessage:
            if (event.xclient.message_type == d_.wm_protocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == d_.wm_delete) {
                events_.OnCommand(WindowCommand::Close);
            } else if (event.xclient.message_type == d_.message_atom && event.xclient.format == 32 &&
                       params_.remote_message != 0 &&
                       static_cast<uint32_t>(event.xclient.data.l[0]) == params_.remote_message) {
                // Only another program sends this (our own posts never go through the
                // server): it may ask for the one message the window takes from others,
                // and nothing rides along with it.
                events_.OnMessage(params_.remote_message, 0, 0);
            }
            break;
        default:
            break;
    }
}

void X11Window::OnPress(const XButtonEvent& press) {
    // A second press soon after the first and close to it is a double click (when the window
    // takes them): down, up, double click, up, as the other desktop reports them.
    const bool near = std::abs(press.x - last_press_x_) <= kDoubleClickSlop &&
                      std::abs(press.y - last_press_y_) <= kDoubleClickSlop;
    // A second press counts only when a first one was recorded, came within kDoubleClickMs, and
    // fell within kDoubleClickSlop pixels on each axis.
    const bool soon = have_press_ && press.time - last_press_time_ <= static_cast<Time>(kDoubleClickMs);
    // When the window does not take double clicks, every press is reported as a down.
    if (params_.double_clicks && have_press_ && soon && near) {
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

void X11Window::Grab() {
    // XSync makes the server process the earlier map before the grab is tried.
    XSync(d_.display, False);
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    int grabbed = GrabNotViewable;
    // The grab is tried up to 50 times, 10 ms apart, so for up to about half a second. It keeps
    // retrying while the window is not yet viewable or another client holds the pointer.
    for (int attempt = 0; attempt < 50 && grabbed != GrabSuccess; ++attempt) {
        grabbed = XGrabPointer(d_.display, window_, False, mask, GrabModeAsync, GrabModeAsync, None, None,
                               CurrentTime);
        if (grabbed != GrabSuccess) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (grabbed != GrabSuccess) Report("x11.grab", std::to_string(grabbed));
    // The keyboard grab's result is not checked. grabbed_ is set either way, so Ungrab will
    // release both grabs.
    XGrabKeyboard(d_.display, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime);
    grabbed_ = true;
}

void X11Window::Ungrab() {
    // grabbed_ is cleared before releasing, so a second call does nothing.
    if (!grabbed_) return;
    grabbed_ = false;
    XUngrabKeyboard(d_.display, CurrentTime);
    XUngrabPointer(d_.display, CurrentTime);
    XFlush(d_.display);
}

void X11Window::SetPositionHints() {
    XSizeHints hints{};
    // USPosition asks the window manager to honour x and y as given instead of choosing its own
    // place.
    hints.flags = USPosition | PPosition | PSize;
    hints.x = x_;
    hints.y = y_;
    hints.width = width_;
    hints.height = height_;
    XSetWMNormalHints(d_.display, window_, &hints);
}

void X11Window::SetWindowIcon() {
    const gfx::Image icon = d_.LoadIcon(128, 48);
    if (icon.IsNull()) return;
    std::vector<long> data;
    data.reserve(2 + icon.Pixels().size());
    // _NET_WM_ICON holds the width, the height, and then width*height pixels, each stored as one
    // 32-bit item in a long.
    data.push_back(icon.Width());
    data.push_back(icon.Height());
    // _NET_WM_ICON is straight (not premultiplied) ARGB.
    for (gfx::Pixel p : icon.Pixels()) data.push_back(static_cast<long>(gfx::Unpremultiply(p)));
    XChangeProperty(d_.display, window_, d_.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
}

std::unique_ptr<DesktopWindow> X11Desktop::CreateWindow(const WindowParams& window_params, WindowEvents& events) {
    // Without a display there is no window. The name is reported with no-display, and null is
    // returned.
    if (!impl_->display) {
        Report("x11.window", window_params.name + " no-display");
        return nullptr;
    }
    // Default Options make a normal, managed window. CreatePopupWindow passes popup = true
    // instead.
    auto window = std::make_unique<X11Window>(*impl_, window_params, events, X11Window::Options{});
    if (!window->Create()) {
        Report("x11.window", window_params.name);
        return nullptr;
    }
    return window;
}

gfx::Point X11Desktop::CursorPos() {
    // Without a display the point is 0,0. Otherwise it is in root (screen) coordinates.
    if (!impl_->display) return {};
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    ::Window root = 0, child = 0;
    XQueryPointer(impl_->display, impl_->root, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return {root_x, root_y};
}

void X11Desktop::MessageBox(const std::string& text, const std::string&) {
    // There is no box on this desktop: the text is only reported, and the caption is ignored.
    Report("x11.no-native-popup", "msgbox " + text);
}

std::unique_ptr<DesktopWindow> X11Desktop::CreatePopupWindow(const WindowParams& window_params, WindowEvents& events) {
    if (!impl_->display) {
        Report("x11.window", window_params.name + " no-display");
        return nullptr;
    }
    auto window = std::make_unique<X11Window>(*impl_, window_params, events, X11Window::Options{true});
    if (!window->Create()) {
        Report("x11.window", window_params.name);
        return nullptr;
    }
    return window;
}

unsigned long NativeWindow(DesktopWindow& window) {
    X11Window* x11 = AsX11(window);
    // A window that AsX11 does not recognise yields 0.
    return x11 ? x11->Id() : 0;
}

}  // namespace mivo::platform::linux_backend

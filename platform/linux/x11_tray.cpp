// X11 desktop: the notification-area icon through the freedesktop system-tray protocol and XEmbed.
#include "platform/linux/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include "gfx/canvas.h"

namespace mivo::platform::linux_backend {

class X11TrayIcon final : public TrayIcon, public EventTarget {
public:
    explicit X11TrayIcon(X11Desktop::Impl& d) : d_(d) {}
    ~X11TrayIcon() override { Destroy(); }

    bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) override {
        X11Window* x11_owner = AsX11(owner);
        if (!x11_owner) return false;
        Display* dpy = d_.display;
        const ::Window manager = XGetSelectionOwner(dpy, d_.tray_selection);
        if (manager == None) {
            if (!reported_no_manager_) Report("x11.tray-none", std::to_string(d_.screen));
            reported_no_manager_ = true;
            return false;
        }
        Destroy();
        owner_ = x11_owner->Id();
        icon_id_ = icon_id;
        callback_ = callback_message;

        // The tray's own visual when it offers a 32-bit one (icons blend with the panel), else
        // the default visual with the icon composited over the panel colour we cannot see.
        Visual* visual = DefaultVisual(dpy, d_.screen);
        int depth = DefaultDepth(dpy, d_.screen);
        Colormap colormap = DefaultColormap(dpy, d_.screen);
        if (d_.argb && TrayVisualIsArgb(manager)) {
            visual = d_.visual;
            depth = d_.depth;
            colormap = d_.colormap;
        }
        depth_ = depth;
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0;
        attributes.border_pixel = 0;
        attributes.colormap = colormap;
        attributes.event_mask = ButtonPressMask | ExposureMask | StructureNotifyMask;
        width_ = height_ = size_;
        icon_window_ = XCreateWindow(dpy, d_.root, 0, 0, static_cast<unsigned>(size_), static_cast<unsigned>(size_), 0,
                                     depth, InputOutput, visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
                                     &attributes);
        if (!icon_window_) {
            Report("x11.tray-window", std::to_string(icon_id));
            return false;
        }
        gc_ = XCreateGC(dpy, icon_window_, 0, nullptr);
        const long xembed[2] = {0, kXEmbedMapped};
        XChangeProperty(dpy, icon_window_, d_.xembed_info, d_.xembed_info, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(xembed), 2);
        XChangeProperty(dpy, icon_window_, d_.net_wm_name, d_.utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(tip.data()), static_cast<int>(tip.size()));
        char res_name[] = "tray", res_class[] = "KorvexMivoTray";
        XClassHint class_hint{res_name, res_class};
        XSetClassHint(dpy, icon_window_, &class_hint);
        // Hosts that size an embedded window by what it asks for (GTK's socket) read these; a
        // window without them is given 1 pixel.
        XSizeHints* hints = XAllocSizeHints();
        if (hints) {
            hints->flags = PMinSize | PBaseSize;
            hints->min_width = hints->min_height = kMinTrayIconSize;
            hints->base_width = hints->base_height = size_;
            XSetWMNormalHints(dpy, icon_window_, hints);
            XFree(hints);
        }
        picture_ = d_.LoadIcon(icon_id, size_);
        if (picture_.IsNull()) Report("x11.tray-icon-missing", std::to_string(icon_id));
        d_.targets[icon_window_] = this;

        SendClientMessage(dpy, manager, NoEventMask, manager, d_.tray_opcode,
                          {CurrentTime, kTrayRequestDock, static_cast<long>(icon_window_)});
        XFlush(dpy);
        return true;
    }

    bool Delete() override {
        if (!icon_window_) return false;
        Destroy();
        return true;
    }

    // This desktop has no menus of its own (HasNativePopups): the core draws them in a popup window.
    void TrackPopupMenu(DesktopWindow&, const std::vector<MenuItem>&, gfx::Point, MenuCorner) override {
        Report("x11.no-native-popup", "menu");
    }

    void HandleEvent(XEvent& event) override {
        switch (event.type) {
            case ButtonPress:
                OnPress(event.xbutton);
                break;
            case Expose:
                if (event.xexpose.count == 0) Draw();
                break;
            case ConfigureNotify: {
                // The tray host picks the size, not always square (a tall panel slot): the frame
                // fills it, kept sane, with the icon in the middle square.
                const int width = std::clamp(event.xconfigure.width, 1, kMaxTrayIconSize);
                const int height = std::clamp(event.xconfigure.height, 1, kMaxTrayIconSize);
                if (width != width_ || height != height_) {
                    width_ = width;
                    height_ = height;
                    const int size = std::min(width, height);
                    if (size != size_) {
                        size_ = size;
                        // The picture nearest the new size, scaled to it when drawn.
                        gfx::Image picture = d_.LoadIcon(icon_id_, size_);
                        if (!picture.IsNull()) picture_ = std::move(picture);
                    }
                    Draw();
                }
                break;
            }
            case DestroyNotify:
                if (event.xdestroywindow.window == icon_window_) {
                    d_.Forget(icon_window_);
                    icon_window_ = 0;
                    gc_ = nullptr;
                }
                break;
            default:
                break;
        }
    }

private:
    bool TrayVisualIsArgb(::Window manager) {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool argb = false;
        if (XGetWindowProperty(d_.display, manager, d_.tray_visual, 0, 1, False, XA_VISUALID, &type, &format, &count,
                               &after, &data) == Success && data && type == XA_VISUALID && format == 32 && count == 1) {
            argb = *reinterpret_cast<const unsigned long*>(data) == XVisualIDFromVisual(d_.visual);
        }
        if (data) XFree(data);
        return argb;
    }

    void OnPress(const XButtonEvent& press) {
        TrayEvent kind;
        if (press.button == Button1) {
            const bool again = have_press_ && press.time - last_press_ <= static_cast<Time>(kDoubleClickMs);
            kind = again ? TrayEvent::LeftDoubleClick : TrayEvent::LeftDown;
            have_press_ = !again;
            last_press_ = press.time;
        } else if (press.button == Button3) {
            kind = TrayEvent::RightDown;
        } else {
            return;
        }
        d_.Post(owner_, d_.message_atom, callback_, static_cast<uintptr_t>(icon_id_), static_cast<intptr_t>(kind));
    }

    void Draw() {
        if (!icon_window_) return;
        gfx::Image frame(width_, height_);
        gfx::Canvas dc(frame);
        if (depth_ != 32) dc.FillRect(frame.Bounds(), 0xFF303030u);
        const int left = (width_ - size_) / 2, top = (height_ - size_) / 2;
        const gfx::Rect square{left, top, left + size_, top + size_};
        if (!picture_.IsNull()) {
            dc.DrawImage(&picture_, square);
        } else {
            dc.FillRect({left + size_ / 4, top + size_ / 4, left + size_ - size_ / 4, top + size_ - size_ / 4},
                        0xFF1B8EE1u);
        }
        d_.PutFrame(icon_window_, gc_, frame, depth_);
        XFlush(d_.display);
    }

    void Destroy() {
        if (!icon_window_) return;
        d_.Forget(icon_window_);
        if (gc_) XFreeGC(d_.display, gc_);
        XDestroyWindow(d_.display, icon_window_);
        XFlush(d_.display);
        icon_window_ = 0;
        gc_ = nullptr;
    }

    X11Desktop::Impl& d_;
    ::Window owner_ = 0;
    ::Window icon_window_ = 0;
    GC gc_ = nullptr;
    int depth_ = 24;
    int size_ = 24;  // the icon's square: the window's shorter side
    int width_ = 24, height_ = 24;
    int icon_id_ = 0;
    uint32_t callback_ = 0;
    gfx::Image picture_;
    bool have_press_ = false;
    Time last_press_ = 0;
    bool reported_no_manager_ = false;
};


std::unique_ptr<TrayIcon> X11Desktop::CreateTrayIcon() {
    if (!impl_->display) return nullptr;
    return std::make_unique<X11TrayIcon>(*impl_);
}

}  // namespace mivo::platform::linux_backend

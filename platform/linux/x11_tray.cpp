// X11 desktop: the notification-area icon, as a StatusNotifierItem on the session bus while a
// watcher takes it, else through the freedesktop system-tray protocol and XEmbed, docking in
// whichever tray host runs, now or later.
#include "platform/linux/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>
#include <algorithm>
#include <optional>
#include "gfx/canvas.h"
#include "platform/linux/status_item_bus.h"
#include "platform/status_item.h"

namespace mivo::platform::linux_backend {

class X11TrayIcon final : public TrayIcon, public EventTarget, public PollSource {
public:
    explicit X11TrayIcon(X11Desktop::Impl& d) : d_(d) {}
    ~X11TrayIcon() override { Remove(); }

    // True once the icon shows or waits to: on the session bus it shows as soon as a watcher
    // takes it, and the XEmbed one docks in a tray host now or when one announces itself (at
    // login the panel often starts after us). False only for an owner that is not our window.
    bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) override {
        X11Window* x11_owner = AsX11(owner);
        if (!x11_owner) return false;
        Remove();
        owner_ = x11_owner->Id();
        icon_id_ = icon_id;
        callback_ = callback_message;
        tip_ = tip;
        // Hosts announce themselves on the root window; listening starts before the owner is
        // asked for, so that a host starting in between is not missed.
        XSelectInput(d_.display, d_.root, StructureNotifyMask);
        d_.targets[d_.root] = this;
        added_ = true;
        OpenBus();
        if (XGetSelectionOwner(d_.display, d_.tray_selection) == None) {
            Report("x11.tray-none", std::to_string(d_.screen));
        } else {
            Follow();
        }
        return true;
    }

    bool Delete() override {
        if (!added_) return false;
        Remove();
        return true;
    }

    // This desktop has no menus of its own (HasNativePopups): the core draws them in a popup window.
    void TrackPopupMenu(DesktopWindow&, const std::vector<MenuItem>&, gfx::Point, MenuCorner) override {
        Report("x11.no-native-popup", "menu");
    }

    std::optional<gfx::Point> MenuPoint() override { return menu_point_; }

    int PollFd() const override { return bus_ ? bus_->Fd() : -1; }
    short PollEvents() const override { return bus_ ? bus_->Events() : 0; }
    int PollTimeoutMs() const override { return bus_ ? bus_->TimeoutMs() : -1; }
    void PollProcess() override {
        if (bus_) bus_->Process();
    }

private:
    // Onto the session bus (status_item_bus.h); false without one.
    bool OpenBus() {
        std::vector<gfx::Image> pictures;
        for (int px : {16, 22, 32, 48}) {
            gfx::Image picture = d_.LoadIcon(icon_id_, px);
            if (picture.Width() == px && picture.Height() == px) pictures.push_back(std::move(picture));
        }
        if (pictures.empty()) pictures.push_back(Frame(22, 22, false));  // the square drawn without a picture
        StatusItemBus::Hooks hooks;
        hooks.on_call = [this](const status_item::Call& call) {
            menu_point_.reset();
            if (call.has_point) menu_point_ = call.at;
            d_.Post(owner_, d_.message_atom, callback_, static_cast<uintptr_t>(icon_id_),
                    static_cast<intptr_t>(call.event));
        };
        // One icon at a time: the XEmbed one goes while a watcher shows the item, and comes back
        // when the watcher goes.
        hooks.on_shown = [this](bool shown) {
            if (shown) {
                Destroy();
            } else {
                Follow();
            }
        };
        const gfx::Rect screen{0, 0, DisplayWidth(d_.display, d_.screen), DisplayHeight(d_.display, d_.screen)};
        auto bus = std::make_unique<StatusItemBus>(status_item::MakeProperties(tip_, pictures),
                                                   status_item::BusName(static_cast<long>(::getpid()), icon_id_),
                                                   screen, std::move(hooks));
        if (!bus->Open()) return false;
        bus_ = std::move(bus);
        d_.sources.push_back(this);
        return true;
    }

    // Docks the XEmbed icon in the tray host that owns the selection now, unless it is docked
    // there already or the item shows on the bus; false when it is not docked after.
    bool Follow() {
        if (bus_ && bus_->Shown()) return false;
        Display* dpy = d_.display;
        const ::Window manager = XGetSelectionOwner(dpy, d_.tray_selection);
        if (manager == None) return false;
        if (manager == manager_ && icon_window_) return true;
        Unwatch();
        // The host's end is seen as its window's DestroyNotify. A host that went before the
        // selection was asked again sends no such event: its successor announces itself.
        XSelectInput(dpy, manager, StructureNotifyMask);
        if (XGetSelectionOwner(dpy, d_.tray_selection) != manager) return false;
        manager_ = manager;
        d_.targets[manager_] = this;
        return Dock(manager);
    }

    // Stops following the host: its window may already be gone, so its events stay selected.
    void Unwatch() {
        if (!manager_) return;
        if (auto it = d_.targets.find(manager_); it != d_.targets.end() && it->second == this) d_.targets.erase(it);
        manager_ = 0;
    }

    // Docks a new XEmbed icon in `manager`'s tray; false when its window cannot be made.
    bool Dock(::Window manager) {
        Display* dpy = d_.display;
        Destroy();
        const int icon_id = icon_id_;
        const std::string& tip = tip_;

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

public:
    void HandleEvent(XEvent& event) override {
        if (event.xany.window != icon_window_ || !icon_window_) {
            OnHostEvent(event);
            return;
        }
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
    // The root window's and the tray host's events. A client message may come from anyone: only
    // an announcement of our tray is taken, and even then the selection's owner is asked, not
    // the window the message names.
    void OnHostEvent(const XEvent& event) {
        if (event.type == ClientMessage && event.xclient.window == d_.root &&
            event.xclient.message_type == d_.tray_manager && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[1]) == d_.tray_selection) {
            Follow();
        } else if (event.type == DestroyNotify && manager_ && event.xdestroywindow.window == manager_) {
            // The host went: the icon it held goes too (a host's save-set would put it on the
            // root window), and docks again in the next host.
            Unwatch();
            Destroy();
            Follow();
        }
    }

    void Remove() {
        Destroy();
        Unwatch();
        if (added_) {
            if (auto it = d_.targets.find(d_.root); it != d_.targets.end() && it->second == this) {
                d_.targets.erase(it);
                XSelectInput(d_.display, d_.root, NoEventMask);
            }
            added_ = false;
        }
        if (bus_) {
            std::erase(d_.sources, static_cast<PollSource*>(this));
            bus_.reset();
        }
        menu_point_.reset();
        picture_ = {};
    }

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
        menu_point_.reset();  // the menu goes at the cursor
        d_.Post(owner_, d_.message_atom, callback_, static_cast<uintptr_t>(icon_id_), static_cast<intptr_t>(kind));
    }

    // The icon in the middle square of a width x height frame, over the panel colour when
    // `opaque` (a window without alpha), else over nothing.
    gfx::Image Frame(int width, int height, bool opaque) const {
        gfx::Image frame(width, height);
        gfx::Canvas dc(frame);
        if (opaque) dc.FillRect(frame.Bounds(), 0xFF303030u);
        const int size = std::min(width, height);
        const int left = (width - size) / 2, top = (height - size) / 2;
        if (!picture_.IsNull()) {
            dc.DrawImage(&picture_, {left, top, left + size, top + size});
        } else {
            dc.FillRect({left + size / 4, top + size / 4, left + size - size / 4, top + size - size / 4}, 0xFF1B8EE1u);
        }
        return frame;
    }

    void Draw() {
        if (!icon_window_) return;
        d_.PutFrame(icon_window_, gc_, Frame(width_, height_, depth_ != 32), depth_);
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
    std::string tip_;
    std::unique_ptr<StatusItemBus> bus_;
    std::optional<gfx::Point> menu_point_;
    gfx::Image picture_;
    bool have_press_ = false;
    Time last_press_ = 0;
    ::Window manager_ = 0;  // the tray host's window while we follow it
    bool added_ = false;
};


std::unique_ptr<TrayIcon> X11Desktop::CreateTrayIcon() {
    if (!impl_->display) return nullptr;
    return std::make_unique<X11TrayIcon>(*impl_);
}

}  // namespace mivo::platform::linux_backend

// X11 desktop: the connection, the poll() loop over it (posted messages, X events, timers,
// watched descriptors) and the modal loops run on it.
#include "platform/linux/x11_internal.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>
#include "platform/image_codec.h"

namespace mivo::platform::linux_backend {

namespace {

// Protocol errors (a window that went away between finding it and sending to it) are reported,
// not fatal as Xlib's default handler makes them.
int OnXError(Display* display, XErrorEvent* error) {
    Report("x11.error", std::to_string(error->error_code) + " " + std::to_string(error->request_code));
    return 0;
}

}  // namespace

Status SendClientMessage(Display* display, ::Window destination, long mask, ::Window window, Atom type,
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

std::string ToHex(unsigned long value) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}

X11Desktop::Impl::~Impl() {
    for (int fd : locks) ::close(fd);
    if (wake[0] >= 0) ::close(wake[0]);
    if (wake[1] >= 0) ::close(wake[1]);
    if (display) {
        if (colormap) XFreeColormap(display, colormap);
        XCloseDisplay(display);
    }
}

bool X11Desktop::Impl::Open(const char* name) {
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
    tray_manager = atom("MANAGER");
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        Report("x11.pipe", std::to_string(errno));
        wake[0] = wake[1] = -1;
    }
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) icon_folder = std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path() / "icons";
    return true;
}

bool X11Desktop::Impl::Supports(Atom feature) {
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

void X11Desktop::Impl::Post(::Window window, Atom kind, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    {
        std::lock_guard<std::mutex> lock(posted_mutex);
        posted.push_back({window, kind, message, wparam, lparam});
    }
    if (wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }
}

void X11Desktop::Impl::Forget(::Window window) {
    targets.erase(window);
    windows.erase(window);
    std::lock_guard<std::mutex> lock(posted_mutex);
    std::erase_if(posted, [window](const Posted& p) { return p.window == window; });
}

void X11Desktop::Impl::PutFrame(::Window window, GC gc, const gfx::Image& frame, int window_depth,
                                 const gfx::Rect& area) {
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
    const gfx::Rect part = area.IsEmpty() ? frame.Bounds() : area.Intersected(frame.Bounds());
    if (part.IsEmpty()) return;
    XPutImage(display, window, gc, &image, part.left, part.top, part.left, part.top, static_cast<unsigned>(part.Width()),
              static_cast<unsigned>(part.Height()));
}

gfx::Image X11Desktop::Impl::LoadIcon(int id, int px) {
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

int X11Desktop::Impl::TimeoutMs() {
    Clock::time_point due{};
    bool any = false;
    for (const auto& [id, window] : windows) {
        Clock::time_point next{};
        if (window->NextDue(next) && (!any || next < due)) {
            due = next;
            any = true;
        }
    }
    if (!any) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(wait, 0, 24 * 3600 * 1000));
}

bool X11Desktop::Impl::FireDueTimer() {
    const Clock::time_point now = Clock::now();
    // A copy of the list: a timer handler may create or destroy windows.
    std::vector<::Window> ids;
    for (const auto& [id, window] : windows) ids.push_back(id);
    for (::Window id : ids) {
        auto it = windows.find(id);
        if (it != windows.end() && it->second->FireDue(now)) return true;
    }
    return false;
}

// One step of the loop: a posted message, else an X event, else a due timer, else a wait for
// any of them (or a watched descriptor).
void X11Desktop::Impl::Turn() {
    std::optional<Posted> message;
    {
        std::lock_guard<std::mutex> lock(posted_mutex);
        if (!posted.empty()) {
            message = posted.front();
            posted.pop_front();
        }
    }
    if (message) {
        auto it = windows.find(message->window);
        if (it == windows.end()) return;
        if (message->kind == menu_atom) {
            it->second->Events().OnMenuCommand(static_cast<int>(message->message));
        } else {
            it->second->Events().OnMessage(message->message, message->wparam, message->lparam);
        }
        return;
    }
    if (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // Events another client made up with XSendEvent are not input: a press, key or move must
        // come from the server. Client messages are sent by nature; their handlers accept only
        // the few protocol messages they need.
        if (event.xany.send_event && event.type != ClientMessage) return;
        auto it = targets.find(event.xany.window);
        if (it != targets.end()) it->second->HandleEvent(event);
        return;
    }
    if (FireDueTimer()) return;

    // Flushes, and takes in what the server has sent: an event Xlib has already read into its
    // queue (during any round trip since the check above) would never wake the poll below.
    if (XEventsQueued(display, QueuedAfterFlush) > 0) return;
    std::vector<pollfd> fds;
    fds.push_back({ConnectionNumber(display), POLLIN, 0});
    if (wake[0] >= 0) fds.push_back({wake[0], POLLIN, 0});
    const size_t first_watched = fds.size();
    for (const auto& [fd, handler] : watched) fds.push_back({fd, POLLIN, 0});
    const size_t watched_end = fds.size();
    int timeout = TimeoutMs();
    for (PollSource* source : sources) {
        fds.push_back({source->PollFd(), source->PollEvents(), 0});
        const int due = source->PollTimeoutMs();
        if (due >= 0 && (timeout < 0 || due < timeout)) timeout = due;
    }
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0) {
        if (errno != EINTR) {
            Report("x11.poll", std::to_string(errno));
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return;
    }
    if (wake[0] >= 0 && (fds[1].revents & POLLIN)) {
        char buffer[64];
        while (::read(wake[0], buffer, sizeof buffer) > 0) {
        }
    }
    // Each source is served after every wait (it knows what is ready or due), while it is still
    // there: serving one may remove another.
    const std::vector<PollSource*> served = sources;
    for (PollSource* source : served) {
        if (std::find(sources.begin(), sources.end(), source) != sources.end()) source->PollProcess();
    }
    for (size_t i = first_watched; i < watched_end; ++i) {
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        auto it = watched.find(fds[i].fd);
        if (it == watched.end()) continue;
        std::function<void()> handler = it->second;  // it may stop watching itself
        handler();
    }
}

void X11Desktop::Impl::RunUntil(const std::function<bool()>& done) {
    while (!done() && !quit) Turn();
}


X11Desktop::X11Desktop(const char* display_name) : impl_(std::make_unique<Impl>()) {
    if (!impl_->Open(display_name)) impl_->display = nullptr;
}

X11Desktop::~X11Desktop() = default;

bool X11Desktop::IsOpen() const { return impl_->display != nullptr; }

_XDisplay* X11Desktop::NativeDisplay() const { return impl_->display; }

bool X11Desktop::HasArgbVisual() const { return impl_->argb; }

void X11Desktop::SetIconFolder(std::filesystem::path folder) { impl_->icon_folder = std::move(folder); }

int X11Desktop::RunModal(DesktopWindow& window) {
    Impl& d = *impl_;
    if (d.quit || !d.display) return d.quit_code;
    Impl::Frame frame{&window};
    d.frames.push_back(&frame);
    window.Show();
    d.RunUntil([&frame] { return frame.ended; });
    d.frames.pop_back();
    return frame.ended ? frame.code : d.quit_code;
}

void X11Desktop::EndModal(DesktopWindow& window, int code) {
    window.Hide();
    for (auto it = impl_->frames.rbegin(); it != impl_->frames.rend(); ++it) {
        if ((*it)->window == &window && !(*it)->ended) {
            (*it)->ended = true;
            (*it)->code = code;
            return;
        }
    }
}

void X11Desktop::Quit(int code) {
    if (impl_->quit) return;
    impl_->quit = true;
    impl_->quit_code = code;
}

void X11Desktop::WatchFd(int fd, std::function<void()> on_readable) {
    if (on_readable) {
        impl_->watched[fd] = std::move(on_readable);
    } else {
        impl_->watched.erase(fd);
    }
}

}  // namespace mivo::platform::linux_backend

// X11 desktop: the connection, the poll() loop over it (posted messages, X events, timers,
// watched descriptors) and the modal loops run on it.
#include "platform/linux/x11_internal.h"

namespace mivo::platform::linux_backend {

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
    const int ready = ::poll(fds.data(), fds.size(), TimeoutMs());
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
    for (size_t i = first_watched; i < fds.size(); ++i) {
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

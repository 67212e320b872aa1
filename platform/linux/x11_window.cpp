// X11 desktop: creating windows and grabbing popup windows, the pointer position, and the
// native popups this desktop does not have.
#include "platform/linux/x11_internal.h"

namespace mivo::platform::linux_backend {

std::unique_ptr<DesktopWindow> X11Desktop::CreateWindow(const WindowSpec& window_spec, WindowEvents& events) {
    if (!impl_->display) {
        Report("x11.window", window_spec.name + " no-display");
        return nullptr;
    }
    auto window = std::make_unique<X11Window>(*impl_, window_spec, events, X11Window::Options{});
    if (!window->Create()) {
        Report("x11.window", window_spec.name);
        return nullptr;
    }
    return window;
}

gfx::Point X11Desktop::CursorPos() {
    if (!impl_->display) return {};
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned mask = 0;
    ::Window root = 0, child = 0;
    XQueryPointer(impl_->display, impl_->root, &root, &child, &root_x, &root_y, &x, &y, &mask);
    return {root_x, root_y};
}

void X11Desktop::MessageBox(const std::string& text, const std::string&) {
    Report("x11.no-native-popup", "msgbox " + text);
}

std::unique_ptr<DesktopWindow> X11Desktop::CreatePopupWindow(const WindowSpec& window_spec, WindowEvents& events) {
    if (!impl_->display) {
        Report("x11.window", window_spec.name + " no-display");
        return nullptr;
    }
    auto window = std::make_unique<X11Window>(*impl_, window_spec, events, X11Window::Options{true});
    if (!window->Create()) {
        Report("x11.window", window_spec.name);
        return nullptr;
    }
    return window;
}

unsigned long NativeWindow(DesktopWindow& window) {
    X11Window* x11 = AsX11(window);
    return x11 ? x11->Id() : 0;
}

}  // namespace mivo::platform::linux_backend

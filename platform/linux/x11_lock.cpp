// X11 desktop: the single copy, a lock file held with flock and a show request to the first
// copy's window found by its class.
// Before x11_internal.h, whose Clock (the steady clock) hides platform::Clock in this namespace.
#include "platform/linux/linux_basic.h"
#include "platform/linux/x11_internal.h"

#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>

namespace mivo::platform::linux_backend {

// Returns Failed when no lock folder is found. On Acquired, the descriptor stays open in
// impl_->locks, which Impl's destructor closes, so the flock is held for the desktop's whole life.
// AlreadyExists means another open file already holds the lock.
LockResult X11Desktop::CreateNamedLock(const std::string& name) {
    const std::filesystem::path folder = LockFolder();
    if (folder.empty()) return LockResult::Failed;
    int fd = -1;
    const LockResult result = LockFile(folder, name, fd);
    if (result == LockResult::Acquired) impl_->locks.push_back(fd);
    return result;
}

// Searches the root window's children, and their children, for the first window whose WM_CLASS
// class equals class_name. It then sends that window a ClientMessage of message_atom carrying
// `message`. It returns false with no display, no match, or a failed send.
bool X11Desktop::PostToWindowOfClass(const std::string& class_name, uint32_t message) {
    Display* dpy = impl_->display;
    if (!dpy) return false;
    auto has_class = [&](::Window window) {
        XClassHint hint{};
        if (!XGetClassHint(dpy, window, &hint)) return false;
        // res_class may be null even when the call succeeds; both strings are freed whether or not
        // they match.
        const bool match = hint.res_class && class_name == hint.res_class;
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
        return match;
    };
    auto children = [&](::Window parent) {
        std::vector<::Window> list;
        ::Window root = 0, up = 0, *kids = nullptr;
        unsigned count = 0;
        // A failed query or a childless window yields an empty list.
        if (XQueryTree(dpy, parent, &root, &up, &kids, &count) && kids) {
            list.assign(kids, kids + count);
            XFree(kids);
        }
        return list;
    };
    // Top-level windows are children of the root, or one level down in a window manager's frame.
    ::Window target = 0;
    for (::Window top : children(impl_->root)) {
        if (has_class(top)) {
            target = top;
            break;
        }
        for (::Window inner : children(top)) {
            if (has_class(inner)) {
                target = inner;
                break;
            }
        }
        // The inner break leaves only the inner loop; this one ends the search.
        if (target) break;
    }
    if (!target) {
        Report("x11.post-none", class_name + " " + std::to_string(message));
        return false;
    }
    const Status sent =
        SendClientMessage(dpy, target, NoEventMask, target, impl_->message_atom, {static_cast<long>(message)});
    // XSync makes the send reach the server, and any protocol error come back, before the result
    // is used.
    XSync(dpy, False);
    if (!sent) Report("x11.post", class_name + " " + ToHex(target));
    return sent != 0;
}


// XDG_RUNTIME_DIR is used only when it is set, non-empty and names a directory.
std::filesystem::path LockFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) return runtime;
    }
    return PrivateUserFolder("/tmp", "x11.lock-folder");
}

LockResult LockFile(const std::filesystem::path& folder, const std::string& name, int& fd) {
    // The name becomes one file name: anything but letters, digits, '-' and '_' is replaced.
    std::string file = name.empty() ? std::string("lock") : name;
    for (char& c : file) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_';
        if (!plain) c = '_';
    }
    const std::filesystem::path path = folder / (file + ".lock");
    // O_NOFOLLOW refuses a symlink as the last path part; 0600 applies only when the file is
    // created.
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        Report("x11.lock", path.string() + " " + std::to_string(errno));
        return LockResult::Failed;
    }
    // LOCK_NB returns at once instead of waiting for the holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockResult::Acquired;
    // errno is saved because close may overwrite it.
    const int error = errno;
    ::close(fd);
    // Every failure leaves fd at -1.
    fd = -1;
    if (error == EWOULDBLOCK) return LockResult::AlreadyExists;
    Report("x11.lock", path.string() + " " + std::to_string(error));
    return LockResult::Failed;
}

}  // namespace mivo::platform::linux_backend

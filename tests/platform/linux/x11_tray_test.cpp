// X11 notification area, and the toolkit's popup menu and message box in its popup windows, with a
// tray manager played by the test.
#include "x11_fixture.h"
#include "platform/diagnostics.h"
#include "platform/linux/codec_linux.h"
#include "platform/logged_desktop.h"
#include "platform/platform.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "toolkit/zyl_popup.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <systemd/sd-bus.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>

namespace mivo::test {
namespace {

constexpr uint32_t kCallback = 2027;

// The first top-level window of `class_name`, or 0.
::Window FindByClass(Display* display, const char* class_name) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint)) continue;
        XWindowAttributes attributes{};
        if (std::string(hint.res_class) == class_name && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            found = children[i];
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

// A click at a screen point through `display` (not the desktop's own connection, which the loop uses).
void ClickAt(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
}

// The root window's announcement that `manager` is the tray host, sent through `display`.
void AnnounceTray(Display* display, ::Window manager) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = DefaultRootWindow(display);
    event.xclient.message_type = XInternAtom(display, "MANAGER", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False));
    event.xclient.data.l[2] = static_cast<long>(manager);
    XSendEvent(display, DefaultRootWindow(display), False, StructureNotifyMask, &event);
}

// A tray manager on its own connection: owns the selection and takes dock requests.
class FakeTray {
public:
    FakeTray() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const Atom selection = XInternAtom(display_, "_NET_SYSTEM_TRAY_S0", False);
        XSetSelectionOwner(display_, selection, window_, CurrentTime);
        AnnounceTray(display_, window_);  // as hosts do, for icons that wait for one
        XSync(display_, False);
    }
    ~FakeTray() {
        if (display_) XCloseDisplay(display_);
    }
    bool ok() const { return display_ != nullptr; }
    Display* display() const { return display_; }

    // The icon window of the next dock request, 0 when none arrives in time.
    ::Window WaitForDock() {
        const Atom opcode = XInternAtom(display_, "_NET_SYSTEM_TRAY_OPCODE", False);
        for (int i = 0; i < 100; ++i) {
            while (XPending(display_)) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == ClientMessage && event.xclient.message_type == opcode &&
                    event.xclient.data.l[1] == 0) {
                    return static_cast<::Window>(event.xclient.data.l[2]);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return 0;
    }

    // Shows the icon where the host would embed it, at `at` on the screen.
    void Embed(::Window icon, int x, int y) {
        XMoveWindow(display_, icon, x, y);
        XMapRaised(display_, icon);
        XSync(display_, False);
    }

    // A real press of `button` at a screen point (made-up events from another client are not input).
    void Press(int x, int y, unsigned button) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, button, True, CurrentTime);
        XTestFakeButtonEvent(display_, button, False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
    ::Window window_ = 0;
};

// An environment variable removed for a scope, and put back.
class UnsetEnv {
public:
    explicit UnsetEnv(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) old_ = value;
        ::unsetenv(name);
    }
    ~UnsetEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// How many icon windows of ours exist, mapped or not (the fake host leaves them on the root).
int IconWindows(Display* display) {
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    int found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return -1;
    for (unsigned i = 0; i < count; ++i) {
        XClassHint hint{};
        if (!XGetClassHint(display, children[i], &hint)) continue;
        if (std::string(hint.res_class) == "KorvexMivoTray") ++found;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children) XFree(children);
    return found;
}

// At login the tray host often starts after the program: the icon waits for one without
// blocking, docks when it comes, leaves a host that dies and docks in the next, and moves to a
// host that takes the tray over.
TEST_F(X11Test, TrayIconWaitsForAHostAndDocksInEachOneThatComes) {
    // No session bus: neither its address nor the runtime folder where it would be.
    UnsetEnv address("DBUS_SESSION_BUS_ADDRESS"), runtime("XDG_RUNTIME_DIR");
    Recorder events;
    auto window = MakeWindow(events, {0, 0, 10, 10});
    auto tray = desktop_->CreateTrayIcon();
    ASSERT_TRUE(window && tray);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(tray->Add(*window, 133, kCallback, "tip"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));

    // An announcement that names a window which does not own the tray docks the icon nowhere.
    const ::Window pretender = XCreateSimpleWindow(keeper_, DefaultRootWindow(keeper_), 0, 0, 1, 1, 0, 0, 0);
    AnnounceTray(keeper_, pretender);
    XSync(keeper_, False);
    RunFor(*window, events, 100);
    EXPECT_EQ(IconWindows(keeper_), 0);

    ::Window previous = 0;
    for (int host = 0; host < 2; ++host) {
        auto manager = std::make_unique<FakeTray>();
        ASSERT_TRUE(manager->ok());
        RunFor(*window, events, 200);
        const ::Window icon = manager->WaitForDock();
        EXPECT_NE(icon, 0u) << "host " << host;
        EXPECT_NE(icon, previous) << "host " << host;
        EXPECT_EQ(IconWindows(keeper_), 1) << "host " << host;
        previous = icon;
        manager.reset();  // the host dies, its window with its connection
        RunFor(*window, events, 200);
        EXPECT_EQ(IconWindows(keeper_), 0) << "host " << host << ": the icon window outlived its host";
    }

    FakeTray first;
    ASSERT_TRUE(first.ok());
    RunFor(*window, events, 200);
    EXPECT_NE(first.WaitForDock(), 0u);
    FakeTray second;  // takes the selection over from the first, which stays
    ASSERT_TRUE(second.ok());
    RunFor(*window, events, 200);
    EXPECT_NE(second.WaitForDock(), 0u);
    EXPECT_EQ(IconWindows(keeper_), 1);

    EXPECT_TRUE(tray->Delete());
    XSync(display_, False);
    EXPECT_EQ(IconWindows(keeper_), 0);
    XDestroyWindow(keeper_, pretender);
}

// An icon added for a small window while a fake tray host runs, docked in that host.
class DockedIconTest : public X11Test {
protected:
    void Dock(const char* tip) {
        // Made here, once SetUp holds a connection: the server may be resetting before that.
        host_ = std::make_unique<FakeTray>();
        ASSERT_TRUE(host_->ok());
        window = MakeWindow(events, {0, 0, 10, 10});
        tray = desktop_->CreateTrayIcon();
        ASSERT_TRUE(window && tray);
        ASSERT_TRUE(tray->Add(*window, 133, kCallback, tip));
        icon = host_->WaitForDock();
        ASSERT_NE(icon, 0u);
    }
    FakeTray& Host() { return *host_; }
    // The icon and its window go before the desktop they belong to.
    void TearDown() override {
        tray.reset();
        window.reset();
        host_.reset();
        X11Test::TearDown();
    }
    Recorder events;
    std::unique_ptr<platform::DesktopWindow> window;
    std::unique_ptr<platform::TrayIcon> tray;
    ::Window icon = 0;

private:
    std::unique_ptr<FakeTray> host_;
};

TEST_F(DockedIconTest, TrayIconDocksWithXEmbedAndReportsClicksToItsOwner) {
    ASSERT_NO_FATAL_FAILURE(Dock("岚隼 米沃"));

    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Display* tray_display = Host().display();
    ASSERT_EQ(XGetWindowProperty(tray_display, icon, XInternAtom(tray_display, "_XEMBED_INFO", False), 0, 2, False,
                                 AnyPropertyType, &type, &format, &count, &after, &data), Success);
    ASSERT_TRUE(data);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(reinterpret_cast<long*>(data)[1] & 1, 1);  // mapped
    XFree(data);

    // Left, left again at once (a double click), then right; a later left is a plain press.
    Host().Embed(icon, 40, 40);
    Host().Press(45, 45, Button1);
    Host().Press(45, 45, Button1);
    Host().Press(45, 45, Button3);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    Host().Press(45, 45, Button1);
    RunFor(*window, events, 150);
    // The TrayEvent in lparam: left press 1, double click 2, right press 3.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"msg 2027 133 1", "msg 2027 133 2", "msg 2027 133 3",
                                                      "msg 2027 133 1"}));

    EXPECT_TRUE(tray->Delete());
    XSync(display_, False);
    XWindowAttributes attributes{};
    EXPECT_FALSE(XGetWindowAttributes(tray_display, icon, &attributes));  // the icon window is gone
}

// A tray host may size the icon window as it likes (here absurdly large, then back to a usual
// size): the icon draws at a bounded size and still works.
TEST_F(DockedIconTest, TrayIconSizeSetByTheHostIsBounded) {
    ASSERT_NO_FATAL_FAILURE(Dock("tip"));
    Display* host = Host().display();
    XResizeWindow(host, icon, 30000, 30000);
    XSync(host, False);
    RunFor(*window, events, 100);
    XResizeWindow(host, icon, 24, 24);
    Host().Embed(icon, 40, 40);
    Host().Press(45, 45, Button1);
    const auto start = std::chrono::steady_clock::now();
    RunFor(*window, events, 150);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(events.lines, std::vector<std::string>{"msg 2027 133 1"});
    EXPECT_TRUE(tray->Delete());
    XSync(display_, False);
}

// Hosts that size an embedded window by its size request (GTK's socket) read WM_NORMAL_HINTS and
// give a window without them 1 pixel; then the icon, given its size, fills it.
TEST_F(DockedIconTest, TrayIconAsksForItsSizeAndFillsTheSizeItIsGiven) {
    ASSERT_NO_FATAL_FAILURE(Dock("tip"));
    Display* host = Host().display();
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(host, icon, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_GE(hints.min_width, 16);
    EXPECT_GE(hints.min_height, 16);
    ASSERT_TRUE(hints.flags & PBaseSize);
    EXPECT_GE(hints.base_width, hints.min_width);
    EXPECT_EQ(hints.base_width, hints.base_height);

    // Sizes a host may pick, a tall panel slot among them: the whole window is drawn each time,
    // up to its far corner.
    for (auto [width, height] : {std::pair{16, 16}, std::pair{16, 22}, std::pair{48, 48}}) {
        XResizeWindow(host, icon, static_cast<unsigned>(width), static_cast<unsigned>(height));
        Host().Embed(icon, 40, 40);
        RunFor(*window, events, 150);
        XImage* shot = XGetImage(host, icon, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                 AllPlanes, ZPixmap);
        ASSERT_TRUE(shot) << width << "x" << height;
        // Drawn (over the panel colour) to the far corner: not the black of an undrawn window.
        EXPECT_NE(XGetPixel(shot, width / 2, height / 2) & 0xFFFFFF, 0u) << width << "x" << height;
        EXPECT_NE(XGetPixel(shot, width - 1, height - 1) & 0xFFFFFF, 0u) << width << "x" << height;
        XDestroyImage(shot);
    }
}

// ---------------------------------------------------------------- the icon on the session bus

// A session bus of the test's own (dbus-daemon), named in $DBUS_SESSION_BUS_ADDRESS while it runs.
class PrivateBus {
public:
    PrivateBus() {
        FILE* out = ::popen("dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1", "r");
        if (!out) return;
        char address[1024] = {}, pid[64] = {};
        if (std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out)) {
            address_ = address;
            while (!address_.empty() && (address_.back() == '\n' || address_.back() == '\r')) address_.pop_back();
            pid_ = std::atoi(pid);
        }
        ::pclose(out);
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) old_ = old;
        if (ok()) ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
    }
    ~PrivateBus() {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
        if (old_) {
            ::setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        } else {
            ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
    }
    bool ok() const { return pid_ > 0 && !address_.empty(); }

private:
    std::string address_;
    pid_t pid_ = 0;
    std::optional<std::string> old_;
};

// A StatusNotifierWatcher served on a thread of its own: records the items that register.
class TestWatcher {
public:
    ~TestWatcher() { Stop(); }
    bool Start() {
        static const sd_bus_vtable kWatcher[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_VTABLE_END,
        };
        if (sd_bus_open_user(&bus_) < 0) return false;
        if (sd_bus_add_object_vtable(bus_, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", kWatcher,
                                     this) < 0 ||
            sd_bus_request_name(bus_, "org.kde.StatusNotifierWatcher", 0) < 0) {
            return false;
        }
        thread_ = std::thread([this] {
            while (!stop_) {
                while (sd_bus_process(bus_, nullptr) > 0) {
                }
                sd_bus_wait(bus_, 20000);
            }
        });
        return true;
    }
    // Leaves the bus (its name with it).
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        bus_ = sd_bus_flush_close_unref(bus_);
        stop_ = false;
    }
    // The service an item registered and the connection it came from, waiting up to 10 s.
    bool WaitForItem(std::string& service, std::string& sender) {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                if (!service_.empty()) {
                    service = service_;
                    sender = sender_;
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

private:
    static int OnRegister(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
        auto* self = static_cast<TestWatcher*>(self_pointer);
        const char* service = nullptr;
        if (sd_bus_message_read(m, "s", &service) < 0) return -EINVAL;
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->service_ = service;
            self->sender_ = sd_bus_message_get_sender(m);
        }
        return sd_bus_reply_method_return(m, "");
    }

    sd_bus* bus_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string service_, sender_;
};

class StatusItemTest : public DockedIconTest {
protected:
    void SetUp() override {
        DockedIconTest::SetUp();
        bus_ = std::make_unique<PrivateBus>();
        ASSERT_TRUE(bus_->ok()) << "no dbus-daemon (tools/deps.sh installs it)";
    }
    void TearDown() override {
        DockedIconTest::TearDown();
        bus_.reset();
    }
    // Runs the loop until `done` holds (checked every 20 ms) or 10 s pass.
    void RunUntil(const std::function<bool()>& done) {
        events.on_timer[7] = [&] {
            if (done()) desktop_->EndModal(*window, 0);
        };
        window->SetTimer(7, 20);
        Guard(*window, events, 10000);
        desktop_->RunModal(*window);
        window->KillTimer(7);
        window->KillTimer(kGuardTimer);
    }
    bool IconWindowExists(::Window id) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(Host().display(), id, &attributes);
    }
    std::unique_ptr<PrivateBus> bus_;
};

// The pixmaps of an a(iiay) value as "WxH" with their byte counts right, and whether any pixel
// has alpha.
std::vector<std::string> ReadPixmaps(sd_bus_message* reply, bool& any_alpha) {
    std::vector<std::string> sizes;
    if (sd_bus_message_enter_container(reply, 'a', "(iiay)") <= 0) return {"not a(iiay)"};
    while (sd_bus_message_enter_container(reply, 'r', "iiay") > 0) {
        int32_t width = 0, height = 0;
        const void* bytes = nullptr;
        size_t size = 0;
        sd_bus_message_read(reply, "ii", &width, &height);
        sd_bus_message_read_array(reply, 'y', &bytes, &size);
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height) +
                        (size == static_cast<size_t>(width) * height * 4 ? "" : " wrong size"));
        for (size_t i = 0; i < size; i += 4) any_alpha = any_alpha || static_cast<const uint8_t*>(bytes)[i] != 0;
        sd_bus_message_exit_container(reply);
    }
    sd_bus_message_exit_container(reply);
    return sizes;
}

TEST_F(StatusItemTest, RegistersWithTheWatcherServesItsPropertiesAndTakesTheHostsClicks) {
    // The icon's pictures (the build's icons folder beside the test) are read through the codec.
    platform::linux_backend::LinuxImageCodec codec;
    platform::ScopedRun run(platform::Services{.codec = &codec});
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    ASSERT_NO_FATAL_FAILURE(Dock("岚隼 米沃"));  // the XEmbed icon shows until the watcher takes the item

    // A host on its own connection and thread, while the loop serves the item.
    std::atomic<bool> done{false};
    std::string service, sender, id, title, status, tip;
    std::vector<std::string> icons;
    bool any_alpha = false;
    int activate = -1, menu = -1;
    std::thread host([&] {
        if (watcher.WaitForItem(service, sender)) {
            sd_bus* bus = nullptr;
            if (sd_bus_open_user(&bus) >= 0) {
                auto text = [&](const char* name) {
                    char* value = nullptr;
                    std::string out = sd_bus_get_property_string(bus, service.c_str(), "/StatusNotifierItem",
                                                                 "org.kde.StatusNotifierItem", name, nullptr, &value) >= 0
                                          ? value
                                          : "(error)";
                    free(value);
                    return out;
                };
                id = text("Id");
                title = text("Title");
                status = text("Status");
                sd_bus_message* reply = nullptr;
                if (sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                        "IconPixmap", nullptr, &reply, "a(iiay)") >= 0) {
                    icons = ReadPixmaps(reply, any_alpha);
                }
                reply = sd_bus_message_unref(reply);
                const char* tip_title = nullptr;
                if (sd_bus_get_property(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                        "ToolTip", nullptr, &reply, "(sa(iiay)ss)") >= 0 &&
                    sd_bus_message_enter_container(reply, 'r', "sa(iiay)ss") > 0 &&
                    sd_bus_message_skip(reply, "sa(iiay)") >= 0 && sd_bus_message_read(reply, "s", &tip_title) >= 0) {
                    tip = tip_title;
                }
                reply = sd_bus_message_unref(reply);
                activate = sd_bus_call_method(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                              "Activate", nullptr, nullptr, "ii", 1, 2);
                // Far off the screen: the menu point is kept on it.
                menu = sd_bus_call_method(bus, service.c_str(), "/StatusNotifierItem", "org.kde.StatusNotifierItem",
                                          "ContextMenu", nullptr, nullptr, "ii", 99999, -5);
                sd_bus_flush_close_unref(bus);
            }
        }
        done = true;
    });
    RunUntil([&] { return done && events.lines.size() >= 2; });
    host.join();

    EXPECT_EQ(service.rfind("org.kde.StatusNotifierItem-", 0), 0u) << service;
    EXPECT_EQ(id, "mivo-config");
    EXPECT_EQ(title, "岚隼 米沃");
    EXPECT_EQ(status, "Active");
    EXPECT_EQ(tip, "岚隼 米沃");
    EXPECT_EQ(icons, (std::vector<std::string>{"16x16", "32x32", "48x48"}));
    EXPECT_TRUE(any_alpha);
    EXPECT_GE(activate, 0);
    EXPECT_GE(menu, 0);
    // Activate shows the window (as a double click does); the menu comes at the host's point.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"msg 2027 133 2", "msg 2027 133 3"}));
    EXPECT_EQ(tray->MenuPoint(),
              std::optional<gfx::Point>(gfx::Point{DisplayWidth(display_, DefaultScreen(display_)) - 1, 0}));
    // Shown by the watcher: the XEmbed icon is gone.
    EXPECT_FALSE(IconWindowExists(icon));
}

TEST_F(StatusItemTest, FollowsTheWatcherBetweenTheBusAndXEmbed) {
    // No watcher yet: the XEmbed icon, and an Add that holds.
    ASSERT_NO_FATAL_FAILURE(Dock("tip"));
    RunFor(*window, events, 200);
    EXPECT_TRUE(IconWindowExists(icon));

    // A watcher comes: registered, and the XEmbed icon goes.
    TestWatcher watcher;
    ASSERT_TRUE(watcher.Start());
    std::string service, sender;
    RunUntil([&] { return !IconWindowExists(icon); });
    EXPECT_TRUE(watcher.WaitForItem(service, sender));
    EXPECT_FALSE(IconWindowExists(icon));

    // It goes: the icon docks in the tray again.
    watcher.Stop();
    RunFor(*window, events, 300);
    const ::Window again = Host().WaitForDock();
    ASSERT_NE(again, 0u);
    EXPECT_TRUE(IconWindowExists(again));

    // And comes back: registered again, the XEmbed icon gone again.
    TestWatcher second;
    ASSERT_TRUE(second.Start());
    RunUntil([&] { return !IconWindowExists(again); });
    EXPECT_TRUE(second.WaitForItem(service, sender));
    EXPECT_FALSE(IconWindowExists(again));
    EXPECT_TRUE(tray->Delete());
    EXPECT_FALSE(tray->Delete());
    EXPECT_TRUE(events.lines.empty());
}

// The first viewable window of `class_name` as another connection sees it, waiting up to 10 s.
::Window WaitForClass(Display* display, const char* class_name, XWindowAttributes& at) {
    for (int i = 0; i < 1000; ++i) {
        if (::Window found = FindByClass(display, class_name)) {
            XGetWindowAttributes(display, found, &at);
            return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

class PopupTest : public X11Test {
protected:
    // The popup menu of three items, run from a timer of its owner; `act` plays the user on
    // another connection once the menu is on the screen.
    std::vector<std::string> RunMenu(std::function<void(Display* user, ::Window menu, XWindowAttributes at)> act) {
        Recorder events;
        platform::WindowParams window_params;
        window_params.name = "owner";
        window_params.class_name = "MivoMenuOwner";
        window_params.size = {20, 20};
        auto owner = desktop_->CreateWindow(window_params, events);
        auto tray = desktop_->CreateTrayIcon();
        if (!owner || !tray) return {"no window"};
        std::thread driver([&] {
            Display* user = XOpenDisplay(nullptr);
            if (!user) return;
            XWindowAttributes attributes{};
            // Played again while the menu stays: input can reach the server before the menu's
            // grab does (seen on a loaded machine, where the Escape was lost).
            ::Window menu = WaitForClass(user, "KorvexMivoMenu", attributes);
            act(user, menu, attributes);
            for (int tries = 1; menu && tries < 20; ++tries) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (!(menu = FindByClass(user, "KorvexMivoMenu"))) break;
                act(user, menu, attributes);
            }
            XFlush(user);
            XCloseDisplay(user);
        });
        events.on_timer[1] = [&] {
            owner->KillTimer(1);
            TrackPopupMenu(*desktop_, *tray, *owner, {{32772, "设置米沃鼠标"}, {32774, "退出程序"}, {5, "third"}},
                           {600, 500}, platform::MenuCorner::BottomRight);
            events.lines.push_back("returned");
            owner->SetTimer(2, 50);
        };
        events.on_timer[2] = [&] { desktop_->EndModal(*owner, 0); };
        owner->SetTimer(1, 10);
        Guard(*owner, events, 15000);
        desktop_->RunModal(*owner);
        driver.join();
        return events.lines;
    }
};

TEST_F(PopupTest, PopupMenuChoiceArrivesAsAMenuCommand) {
    auto lines = RunMenu([](Display* user, ::Window menu, XWindowAttributes at) {
        ASSERT_NE(menu, 0u);
        // Right- and bottom-aligned on the point.
        EXPECT_EQ(at.x + at.width, 600);
        EXPECT_EQ(at.y + at.height, 500);
        // The toolkit's menu: three rows of height h from the row below the top frame line, 3 more
        // rows below them and the bottom frame line. The middle of the second row:
        const int h = (at.height - 5) / 3;
        ClickAt(user, at.x + 30, at.y + 1 + h + h / 2);
    });
    EXPECT_EQ(lines, (std::vector<std::string>{"returned", "menu 32774"}));
}

TEST_F(PopupTest, PopupMenuIsDismissedByAPressOutsideOrEscape) {
    auto outside = RunMenu([](Display* user, ::Window menu, XWindowAttributes at) {
        ASSERT_NE(menu, 0u);
        ClickAt(user, at.x + at.width + 50, at.y + at.height + 50);
    });
    EXPECT_EQ(outside, std::vector<std::string>{"returned"});

    auto escape = RunMenu([](Display* user, ::Window menu, XWindowAttributes) {
        ASSERT_NE(menu, 0u);
        const KeyCode code = XKeysymToKeycode(user, XK_Escape);
        XTestFakeKeyEvent(user, code, True, CurrentTime);
        XTestFakeKeyEvent(user, code, False, CurrentTime);
        XFlush(user);
    });
    EXPECT_EQ(escape, std::vector<std::string>{"returned"});
}

TEST_F(X11Test, MessageBoxReturnsWhenItsOkButtonIsClicked) {
    Recorder guard_events;
    auto guard = MakeWindow(guard_events, {0, 0, 10, 10});
    ASSERT_TRUE(guard);
    Guard(*guard, guard_events, 15000);
    int clicks = 0;
    std::thread user([&] {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return;
        XWindowAttributes at{};
        // The OK button is centred 27 px above the bottom edge; clicked again should a click
        // reach the box before it takes input.
        for (::Window box = WaitForClass(display, "KorvexMivoMessage", at); box && clicks < 20;
             box = FindByClass(display, "KorvexMivoMessage")) {
            if (clicks) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ClickAt(display, at.x + at.width / 2, at.y + at.height - 27);
            ++clicks;
        }
        XCloseDisplay(display);
    });
    ShowMessageBox(*desktop_, "CreateDispatch() failed w/error 0x80070002", "mivo-config");
    user.join();
    EXPECT_TRUE(guard_events.lines.empty()) << "the box did not close";
    EXPECT_GE(clicks, 1);
    EXPECT_EQ(FindByClass(display_, "KorvexMivoMessage"), 0u);
}

// ---------------------------------------------------------------- one log for every desktop

// Collects reported lines as "name args", without times.
class LineLog : public platform::Diagnostics {
public:
    void Event(std::string_view name, std::string_view args) override {
        lines.push_back(std::string(name) + (args.empty() ? "" : " ") + std::string(args));
    }
    std::vector<std::string> lines;
};

// The window, timer, dialog, tray, lock, post and message-box lines of one short run on `inner`
// through the logging wrapper: two windows (one owned), a vetoed show, a tray icon, a modal run
// ended by its own timer, minimise and restore, posts found and not found, and the teardown.
std::vector<std::string> LoggedScenario(platform::Desktop& inner) {
    LineLog log;
    platform::ScopedRun reports(platform::Services{.diagnostics = &log});
    platform::LoggedDesktop desktop(inner);
    Recorder main_events, dialog_events;
    platform::WindowParams params;
    params.name = params.title = "main";
    params.class_name = "MivoLoggedTest";
    params.size = {200, 100};
    auto main = desktop.CreateWindow(params, main_events);
    params.name = params.title = "reset";
    params.class_name = "MivoLoggedTestDialog";
    params.size = {120, 80};
    params.owner = main.get();
    auto dialog = desktop.CreateWindow(params, dialog_events);
    auto tray = desktop.CreateTrayIcon();
    if (!main || !dialog || !tray) return {"no window or tray"};

    main->Move({100, 100, 300, 200});
    main->Show();
    main->Present(gfx::Image(200, 100));
    main->SetTimer(1, 5);
    dialog_events.may_show = false;
    dialog->Show();
    dialog_events.may_show = true;
    tray->Add(*main, 133, 2027, "tip");
    dialog_events.on_timer[7] = [&] {
        dialog->KillTimer(7);
        desktop.EndModal(*dialog, 2);
    };
    dialog->SetTimer(7, 30);
    const int code = desktop.RunModal(*dialog);
    main->KillTimer(1);
    main->KillTimer(1);  // not running: no line
    main->Minimise();
    main->Show();
    main->SetForeground();
    desktop.PostToWindowOfClass("MivoLoggedTest", 2028);
    desktop.PostToWindowOfClass("MivoLoggedNoSuchClass", 2028);
    main->Hide();
    tray->Delete();
    tray.reset();
    dialog.reset();
    main.reset();

    std::vector<std::string> kept{"code " + std::to_string(code)};
    for (const auto& line : log.lines) {
        const std::string name = line.substr(0, line.find(' '));
        const std::string area = name.substr(0, name.find('.'));
        if (area == "window" || area == "timer" || area == "dialog" || area == "tray" || area == "lock" ||
            area == "post" || area == "msgbox") {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST_F(X11Test, TheLoggedX11DesktopWritesTheSameWindowLinesAsTheSimulatedOne) {
    platform::sim::SimClock clock;
    LineLog sim_own;  // input, quit and ticks: the simulated desktop's alone
    platform::sim::SimDesktop sim(clock, sim_own);
    sim.SetDriver([&] {
        sim.Wait(5);
        return true;
    });
    const std::vector<std::string> simulated = LoggedScenario(sim);

    FakeTray manager;  // the icon is added on both
    ASSERT_TRUE(manager.ok());
    const std::vector<std::string> x11 = LoggedScenario(*desktop_);

    // Spelled out once, so that a line lost on both desktops fails too.
    const std::vector<std::string> expected{
        "code 2",
        "window.create main 200x100",
        "window.create reset 120x80",
        "window.move main 100 100 300 200",
        "window.show main",
        "window.present main 200x100",
        "timer.set main 1 10",
        "window.show-vetoed reset",
        "tray.add 133 tip",
        "timer.set reset 7 30",
        "dialog.run reset",
        "window.show reset",
        "timer.kill reset 7",
        "dialog.end reset 2",
        "window.hide reset",
        "dialog.return reset 2",
        "timer.kill main 1",
        "window.minimise main",
        "window.restore main",
        "window.foreground main",
        "post MivoLoggedTest 2028",
        "post.none MivoLoggedNoSuchClass 2028",
        "window.hide main",
        "tray.delete 133",
        "window.destroy reset",
        "window.destroy main",
    };
    EXPECT_EQ(simulated, expected);
    EXPECT_EQ(x11, simulated);
}

}  // namespace
}  // namespace mivo::test

// X11 desktop: windows, presented pixels, input order, posting from other threads, watched
// descriptors, the single-copy lock and reaching another copy's window. The rules every desktop
// keeps (timers, modal loops, posting, the show veto) are in x11_conformance_test.cpp.
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <optional>
#include <thread>

#include "support/scratch_dir.h"
namespace mivo::test {
namespace {

using platform::LockResult;
using Clock = std::chrono::steady_clock;

// Reads at most 1024 32-bit units of the property. It returns empty text when the property is
// missing or when its format is not 8-bit; the buffer is freed in either case.
std::string PropertyText(Display* display, ::Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data && format == 8) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    return text;
}

// Xlib hands format-32 data back as an array of long, one per item, so count is the number of
// values. Any other format gives an empty vector.
std::vector<long> PropertyLongs(Display* display, ::Window window, const char* name) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success && data && format == 32) {
        const long* longs = reinterpret_cast<const long*>(data);
        values.assign(longs, longs + count);
    }
    if (data) XFree(data);
    return values;
}

TEST_F(X11Test, WindowMapsOnTheArgbVisualWithItsClassTitleAndSize) {
    Recorder events;
    // The rectangle runs from (40, 50) to (240, 170), so the window is 200 by 120, as checked
    // below.
    auto window = MakeWindow(events, {40, 50, 240, 170}, "MivoClassCheck");
    ASSERT_TRUE(window);
    ASSERT_TRUE(desktop_->HasArgbVisual());
    ShowAndSync(*window);
    EXPECT_TRUE(window->IsVisible());

    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, Xid(*window), &attributes));
    // Depth 32 is the ARGB visual, the one that keeps per-pixel alpha.
    EXPECT_EQ(attributes.depth, 32);
    EXPECT_EQ(attributes.map_state, IsViewable);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 120);
    const gfx::Rect rect = window->GetRect();
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 50);
    EXPECT_EQ(rect.Width(), 200);

    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(display_, Xid(*window), &hint));
    EXPECT_STREQ(hint.res_class, "MivoClassCheck");
    XFree(hint.res_name);
    XFree(hint.res_class);
    // The title is compared as UTF-8 bytes.
    EXPECT_EQ(PropertyText(display_, Xid(*window), "_NET_WM_NAME"), "测试 window");
    // Decorations flag set, no decorations.
    const std::vector<long> motif = PropertyLongs(display_, Xid(*window), "_MOTIF_WM_HINTS");
    // At least three longs are needed because the decorations field is at index 2.
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 2, 2);
    EXPECT_EQ(motif[2], 0);
    const std::vector<long> protocols = PropertyLongs(display_, Xid(*window), "WM_PROTOCOLS");
    // WM_DELETE_WINDOW is the only protocol listed.
    EXPECT_EQ(protocols, std::vector<long>{static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False))});

    window->Hide();
    // Syncs first, so that the server has processed the unmap before its state is read.
    XSync(display_, False);
    ASSERT_TRUE(XGetWindowAttributes(display_, Xid(*window), &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
    EXPECT_FALSE(window->IsVisible());
}

// An owned window is transient for its owner, which is what keeps it above the owner.
TEST_F(X11Test, AnOwnedWindowIsTransientForItsOwner) {
    Recorder owner_events, owned_events;
    auto owner = MakeWindow(owner_events, {0, 0, 300, 200});
    ASSERT_TRUE(owner);
    platform::WindowParams window_params;
    window_params.name = "owned";
    window_params.size = {100, 80};
    window_params.owner = owner.get();
    auto owned = desktop_->CreateWindow(window_params, owned_events);
    ASSERT_TRUE(owned);
    ShowAndSync(*owner);
    ShowAndSync(*owned);

    ::Window for_window = 0;
    // XGetTransientForHint returns nonzero only when the hint is set.
    ASSERT_TRUE(XGetTransientForHint(display_, Xid(*owned), &for_window));
    EXPECT_EQ(for_window, Xid(*owner));
    // The owner itself is transient for nothing.
    EXPECT_FALSE(XGetTransientForHint(display_, Xid(*owner), &for_window));
}

TEST_F(X11Test, AVetoedShowLeavesTheWindowUnmapped) {
    Recorder events;
    // The veto is set before the window is made, so ShowAndSync below is refused.
    events.may_show = false;
    auto window = MakeWindow(events, {0, 0, 50, 50});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, Xid(*window), &attributes));
    EXPECT_EQ(attributes.map_state, IsUnmapped);
}

TEST_F(X11Test, PresentPutsTheFramePixelsAlphaIncluded) {
    Recorder events;
    auto window = MakeWindow(events, {300, 200, 364, 248});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    // Opaque, half-clear and clear premultiplied pixels, one colour per quadrant.
    const gfx::Pixel colours[4] = {0xFF112233u, 0x80400000u, 0x00000000u, 0xC0306090u};
    gfx::Image frame(64, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) frame.Set(x, y, colours[(y >= 24) * 2 + (x >= 32)]);
    }
    window->Present(frame);
    XSync(display_, False);

    XImage* image = XGetImage(display_, Xid(*window), 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // The corners, plus the two pixels on either side of the point where the quadrants meet: (31,
    // 23) takes index 0 and (32, 24) takes index 3.
    for (const auto& [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}, {31, 23}, {32, 24}}) {
        // An exact match means the alpha byte reaches the 32-bit window unchanged.
        EXPECT_EQ(static_cast<uint32_t>(XGetPixel(image, x, y)), colours[(y >= 24) * 2 + (x >= 32)])
            << "at " << x << "," << y;
    }
    XDestroyImage(image);

    // A frame of another size resizes the window to it.
    window->Present(gfx::Image(80, 30));
    XSync(display_, False);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display_, Xid(*window), &attributes));
    EXPECT_EQ(attributes.width, 80);
    EXPECT_EQ(attributes.height, 30);
}

// A part presented puts only that part; the rest of the window keeps the frame put before, even
// where the frame given differs (it may not be read outside the part).
TEST_F(X11Test, PresentRectPutsOnlyThePart) {
    Recorder events;
    auto window = MakeWindow(events, {300, 200, 364, 248});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    gfx::Image before(64, 48), after(64, 48);
    for (gfx::Pixel& p : before.Pixels()) p = 0xFF112233u;
    for (gfx::Pixel& p : after.Pixels()) p = 0x80400000u;
    window->Present(before);
    // The part is left, top, right, bottom, with right and bottom excluded, as the loop below
    // reads it: x from 10 to 29, y from 5 to 19.
    window->PresentRect(after, {10, 5, 30, 20});
    XSync(display_, False);

    XImage* image = XGetImage(display_, Xid(*window), 0, 0, 64, 48, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    // Every one of the 3072 pixels is checked; ASSERT stops at the first wrong one instead of
    // reporting thousands.
    for (int y = 0; y < 48; y += 1) {
        for (int x = 0; x < 64; x += 1) {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 20;
            ASSERT_EQ(static_cast<uint32_t>(XGetPixel(image, x, y)), inside ? 0x80400000u : 0xFF112233u)
                << "at " << x << "," << y;
        }
    }
    XDestroyImage(image);
}

// Two presses at (10, 20) and (10 + dx, 20 + dy), `pause_ms` apart.
struct ClickCase {
    const char* name;
    // False makes a window that never reports a double click.
    bool double_clicks;
    int dx, dy;
    int pause_ms;
    // What the recorder logs, in client coordinates.
    std::vector<std::string> expected;
};

TEST_F(X11Test, ClicksArriveInClientCoordinatesWithTheDoubleClickRule) {
    // A second press 4 px off on each axis still counts as a double click, while 5 px off on one
    // axis does not. A 650 ms pause is too late. A double click shows as "dbl" in place of the
    // second "down".
    const ClickCase cases[] = {
        {"double click", true, 0, 0, 0, {"down 10 20", "up 10 20", "dbl 10 20", "up 10 20"}},
        {"within 4 px", true, 4, -4, 0, {"down 10 20", "up 10 20", "dbl 14 16", "up 14 16"}},
        {"too far", true, 5, 0, 0, {"down 10 20", "up 10 20", "down 15 20", "up 15 20"}},
        {"too late", true, 0, 0, 650, {"down 10 20", "up 10 20", "down 10 20", "up 10 20"}},
        {"window without double clicks", false, 0, 0, 0, {"down 10 20", "up 10 20", "down 10 20", "up 10 20"}},
    };
    int n = 0;
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder events;
        // A new place per case, so no press of a case before is near.
        const int left = 100 + 60 * n++, top = 150;
        auto window = MakeWindow(events, {left, top, left + 50, top + 40}, "MivoClicks", c.double_clicks);
        ASSERT_TRUE(window);
        ShowAndSync(*window);
        // Presses are made in screen coordinates; the expected lines give the same spot in client
        // coordinates, (10, 20).
        Click(left + 10, top + 20);
        if (c.pause_ms) std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
        Click(left + 10 + c.dx, top + 20 + c.dy);
        RunFor(*window, events, 150);
        EXPECT_EQ(events.lines, c.expected);
        ASSERT_FALSE(events.moves.empty());
        EXPECT_EQ(events.moves.front().x, 10);
        // The first move is reported at the first press's client position.
        EXPECT_EQ(events.moves.front().y, 20);
    }
}

TEST_F(X11Test, AThirdQuickPressIsAPlainPressAgain) {
    Recorder events;
    auto window = MakeWindow(events, {500, 500, 560, 540});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    // Three quick clicks at screen (510, 510), which is (10, 10) in the window.
    Click(510, 510, 3);
    RunFor(*window, events, 150);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"down 10 10", "up 10 10", "dbl 10 10", "up 10 10",
                                                      "down 10 10", "up 10 10"}));
}

TEST_F(X11Test, KeysAndTheCloseRequestBecomeCommands) {
    Recorder events;
    auto window = MakeWindow(events, {700, 100, 780, 160});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    XTestFakeMotionEvent(display_, -1, 720, 120, CurrentTime);  // keyboard focus follows the pointer
    // Return and keypad Enter both give "enter", Escape gives "escape", and 'a' gives no line.
    for (KeySym key : {XK_Return, XK_KP_Enter, XK_Escape, XK_a}) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        ASSERT_NE(code, 0);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
    }
    // Builds the delete request a window manager sends; it arrives as "close", after the keys.
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = Xid(*window);
    close.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    XSendEvent(display_, Xid(*window), False, NoEventMask, &close);
    XFlush(display_);
    RunFor(*window, events, 150);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"enter", "enter", "escape", "close"}));
}

TEST_F(X11Test, ExposureAsksForPaint) {
    Recorder events;
    auto window = MakeWindow(events, {0, 600, 40, 640});
    ASSERT_TRUE(window);
    RunFor(*window, events, 100);  // the modal run maps it
    // Mapping alone must bring at least one paint.
    EXPECT_GE(events.paints, 1);
}

TEST_F(X11Test, AMessagePostedFromAnotherThreadWakesTheLoop) {
    Recorder events;
    auto window = MakeWindow(events, {0, 0, 10, 10});
    ASSERT_TRUE(window);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // 0x203 is 515 in decimal, which is how the recorder logs it.
        window->PostMessage(2027, 133, 0x203);
    });
    // Ending the modal loop with 1 from the message handler makes RunModal return 1.
    events.on_message = [&](uint32_t) { desktop_->EndModal(*window, 1); };
    Guard(*window, events, 5000);
    EXPECT_EQ(desktop_->RunModal(*window), 1);
    // The poster has already posted by the time the loop ends, so joining here does not wait long.
    poster.join();
    EXPECT_EQ(events.lines, (std::vector<std::string>{"msg 2027 133 515"}));
}

TEST_F(X11Test, WatchedDescriptorsAreServedByTheLoop) {
    Recorder events;
    auto window = MakeWindow(events, {0, 0, 10, 10});
    ASSERT_TRUE(window);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string got;
    // The handler reads what is there in one read.
    desktop_->WatchFd(fds[0], [&] {
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0) got.append(buffer, static_cast<size_t>(n));
        desktop_->WatchFd(fds[0], nullptr);  // stops watching from inside its own handler
    });
    // The data is written before the loop starts, so the loop must find descriptors that are
    // already readable.
    ASSERT_EQ(::write(fds[1], "hot", 3), 3);
    RunFor(*window, events, 100);
    EXPECT_EQ(got, "hot");
    ::close(fds[0]);
    ::close(fds[1]);
}

TEST_F(X11Test, PostToWindowOfClassReachesTheWindowOfAnotherConnection) {
    Recorder events;
    // Hidden, as the first copy's window is in a silent start.
    auto window = MakeWindow(events, {0, 0, 10, 10}, "MivoFirstCopy", true, 2028);
    ASSERT_TRUE(window);
    XSync(display_, False);
    // A second desktop opens its own display connection, as another copy of the program would.
    X11Desktop second;
    ASSERT_TRUE(second.IsOpen());
    EXPECT_TRUE(second.PostToWindowOfClass("MivoFirstCopy", 2028));
    // A window of the class exists, so posting succeeds even for a message it will drop.
    EXPECT_TRUE(second.PostToWindowOfClass("MivoFirstCopy", 2027));  // not the message it takes
    EXPECT_FALSE(second.PostToWindowOfClass("MivoNoSuchClass", 2028));
    events.may_show = false;  // keeps it hidden while the loop runs
    RunFor(*window, events, 100);
    // Only 2028 arrives, with its two parameters given as 0.
    EXPECT_EQ(events.lines, std::vector<std::string>{"msg 2028 0 0"});
}

// Another client may send any event to our windows: made-up presses, keys and moves are not
// input, and of our own client message only the message the window takes from others counts,
// without what rides along.
TEST_F(X11Test, InputSentByOtherClientsIsIgnored) {
    Recorder events;
    auto window = MakeWindow(events, {700, 100, 780, 160}, "MivoFirstCopy", true, 2028);
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    const ::Window id = Xid(*window);
    // Sent events are marked as sent by the server; none of the four kinds may count as input.
    for (int type : {ButtonPress, ButtonRelease, MotionNotify, KeyPress}) {
        XEvent fake{};
        fake.type = type;
        fake.xany.window = id;
        fake.xbutton.root = DefaultRootWindow(keeper_);
        fake.xbutton.button = Button1;
        fake.xbutton.x = fake.xbutton.y = 5;
        fake.xbutton.same_screen = True;
        if (type == KeyPress) fake.xkey.keycode = XKeysymToKeycode(keeper_, XK_Return);
        XSendEvent(keeper_, id, False, NoEventMask, &fake);
    }
    const Atom message = XInternAtom(keeper_, "_KORVEX_MIVO_MESSAGE", False);
    // The first message is not the one the window takes from others; the second is, but its 7 and
    // 9 are dropped, so the log reads "msg 2028 0 0".
    for (const std::array<long, 3>& data : {std::array<long, 3>{2027, 133, 513}, std::array<long, 3>{2028, 7, 9}}) {
        XEvent fake{};
        fake.xclient.type = ClientMessage;
        fake.xclient.window = id;
        fake.xclient.message_type = message;
        fake.xclient.format = 32;
        for (int i = 0; i < 3; ++i) fake.xclient.data.l[i] = data[i];
        XSendEvent(keeper_, id, False, NoEventMask, &fake);
    }
    XFlush(keeper_);
    RunFor(*window, events, 150);
    EXPECT_EQ(events.lines, std::vector<std::string>{"msg 2028 0 0"});
    // No sent motion is logged either.
    EXPECT_TRUE(events.moves.empty());
}

// Another client sets the window manager's list of features with the wrong format (bytes, not
// atoms, though they spell the move request's atom): it is not read as atoms, so with no window
// manager to ask the window follows the pointer itself.
TEST_F(X11Test, ASupportedListOfTheWrongFormatIsNotReadAsAtoms) {
    const Atom supported = XInternAtom(keeper_, "_NET_SUPPORTED", False);
    const unsigned long move = XInternAtom(keeper_, "_NET_WM_MOVERESIZE", False);
    unsigned char bytes[sizeof move];
    std::memcpy(bytes, &move, sizeof move);
    // The atom's bytes are stored with format 8, under type XA_ATOM.
    XChangeProperty(keeper_, DefaultRootWindow(keeper_), supported, XA_ATOM, 8, PropModeReplace, bytes, sizeof bytes);
    XSync(keeper_, False);

    Recorder events;
    auto window = MakeWindow(events, {300, 300, 380, 360});
    ASSERT_TRUE(window);
    ShowAndSync(*window);
    // The drag starts on the press itself.
    events.on_down = [&] { window->BeginDrag(); };
    XTestFakeMotionEvent(display_, -1, 310, 310, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XFlush(display_);
    // After 60 ms the pointer moves by (50, 20) and the button is released.
    events.on_timer[1] = [&] {
        window->KillTimer(1);
        XTestFakeMotionEvent(display_, -1, 360, 330, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XFlush(display_);
    };
    window->SetTimer(1, 60);
    RunFor(*window, events, 250);
    // The bad property is removed before the checks, so no later test meets it.
    XDeleteProperty(keeper_, DefaultRootWindow(keeper_), supported);
    XSync(keeper_, False);
    const gfx::Rect at = window->GetRect();
    // The window followed the pointer: 300 + 50 = 350 and 300 + 20 = 320.
    EXPECT_EQ(at.left, 350);
    EXPECT_EQ(at.top, 320);
}

class LockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        // Kept so that TearDown can tell a variable that was unset from one that was empty.
        saved_ = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("XDG_RUNTIME_DIR", scratch_.path().c_str(), 1);
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ScratchDir scratch_;
    std::optional<std::string> saved_;
};

TEST_F(LockTest, TheSecondLockOfANameFailsUntilTheFirstHolderGoes) {
    {
        X11Desktop first;
        EXPECT_EQ(first.CreateNamedLock("MouseConfig"), LockResult::Acquired);
        // The same process again, and another process.
        EXPECT_EQ(first.CreateNamedLock("MouseConfig"), LockResult::AlreadyExists);
        // Locks of different names do not block each other.
        EXPECT_EQ(first.CreateNamedLock("OtherName"), LockResult::Acquired);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int fd = -1;
            // The child runs as a separate process, so the lock must hold across processes, not
            // only within this one.
            const LockResult result = platform::linux_backend::LockFile(scratch_.path(), "MouseConfig", fd);
            ::_exit(result == LockResult::AlreadyExists ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child exits 0 only when it was refused; it uses _exit so that it runs none of the
        // parent's exit handlers.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child got the lock";
    }
    X11Desktop later;
    // The first desktop ended with its block, and that released the lock.
    EXPECT_EQ(later.CreateNamedLock("MouseConfig"), LockResult::Acquired);
    // The lock file stays behind after its holder has gone.
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() / "MouseConfig.lock"));
}

TEST_F(LockTest, ANameCannotLeaveTheLockFolder) {
    int fd = -1;
    // Each '.' and '/' becomes '_': "../up/../name" turns into "___up____name", which stays inside
    // the folder.
    EXPECT_EQ(platform::linux_backend::LockFile(scratch_.path(), "../up/../name", fd), LockResult::Acquired);
    ::close(fd);
    EXPECT_TRUE(std::filesystem::exists(scratch_.path() / "___up____name.lock"));
}

TEST_F(LockTest, WithoutARuntimeFolderTheLockFolderIsPrivateToTheUser) {
    ::unsetenv("XDG_RUNTIME_DIR");
    // With no runtime folder, the fallback is a folder under /tmp named after the user ID.
    const std::filesystem::path folder = platform::linux_backend::LockFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, "/tmp/mivo-" + std::to_string(::getuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // Only the owner may read, write or enter it.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::getuid());
}

TEST_F(LockTest, AFolderThatOthersCanReachIsRefused) {
    // Stands for /tmp/mivo-<uid> made open by someone else: not private, so no lock folder.
    ::unsetenv("XDG_RUNTIME_DIR");
    const std::filesystem::path mine = platform::linux_backend::LockFolder();
    ASSERT_FALSE(mine.empty());
    // Mode 0777 makes the folder reachable by others, so it is refused with an empty path.
    ASSERT_EQ(::chmod(mine.c_str(), 0777), 0);
    EXPECT_TRUE(platform::linux_backend::LockFolder().empty());
    ASSERT_EQ(::chmod(mine.c_str(), 0700), 0);
    // Back at 0700, the same folder is accepted again.
    EXPECT_EQ(platform::linux_backend::LockFolder(), mine);
}

}  // namespace
}  // namespace mivo::test

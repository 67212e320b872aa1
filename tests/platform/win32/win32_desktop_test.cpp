// Layered desktop windows of the Windows backend: frames, visibility veto, window messages, the
// named lock and device broadcasts. Needs a display (Windows or Wine on X). The rules every desktop
// keeps (timers, modal loops, posting, the show veto) are in win32_conformance_test.cpp.
#include <gtest/gtest.h>

#include "platform/win32/win32_desktop.h"

#include <windows.h>
#include <dbt.h>
// The desktop interface has members of these names.
#undef CreateWindow
#undef PostMessage

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace mivo::platform::win32 {
namespace {

struct Recorder : WindowEvents {
    std::vector<std::string> seen;
    bool may_show = true;
    std::function<void(const std::string&)> then;

    void Note(const std::string& what) {
        seen.push_back(what);
        if (then) then(what);
    }
    void OnLButtonDown(int x, int y) override { Note("down " + std::to_string(x) + " " + std::to_string(y)); }
    void OnLButtonDblClk(int x, int y) override { Note("dblclk " + std::to_string(x) + " " + std::to_string(y)); }
    void OnTimer(int id) override { Note("timer " + std::to_string(id)); }
    void OnCommand(WindowCommand c) override {
        Note(c == WindowCommand::Close ? "close" : c == WindowCommand::Enter ? "enter" : "escape");
    }
    void OnMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        Note("msg " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
    }
    void OnMenuCommand(int command) override { Note("menu " + std::to_string(command)); }
    void OnDeviceChange(const DeviceBroadcast& b) override { Note("device " + std::to_string(b.event) + " " + b.name); }
    bool MayShow() override { return may_show; }
};

class Win32DesktopTest : public ::testing::Test {
protected:
    WindowParams Params(const std::string& class_name) {
        WindowParams window_params;
        window_params.name = "main";
        window_params.title = "Test window";
        window_params.class_name = class_name;
        window_params.size = {120, 80};
        return window_params;
    }
    Win32Desktop desktop;
    Recorder events;
};

TEST_F(Win32DesktopTest, PresentsAFrameOfItsSizeAndKeepsItsPosition) {
    auto window = desktop.CreateWindow(Params("MivoTestPresent"), events);
    ASSERT_NE(window, nullptr);
    const gfx::Rect rect = window->GetRect();
    EXPECT_EQ(rect.Width(), 120);
    EXPECT_EQ(rect.Height(), 80);
    EXPECT_EQ(GetWindowLongPtrW(static_cast<HWND>(NativeHandle(*window)), GWL_EXSTYLE) & WS_EX_LAYERED,
              WS_EX_LAYERED);
    window->Move({100, 50, 220, 130});
    gfx::Image frame(120, 80);
    for (gfx::Pixel& p : frame.Pixels()) p = 0x80400000;  // half-transparent red, premultiplied
    window->Present(frame);
    const gfx::Rect moved = window->GetRect();
    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(moved.top, 50);
    EXPECT_EQ(moved.Width(), 120);
}

// A part presented changes only that part of the window on the screen; the rest keeps the frame
// shown before, even where the frame given differs (it may not be read outside the part).
TEST_F(Win32DesktopTest, PresentRectShowsOnlyThePartOnTheScreen) {
    auto window = desktop.CreateWindow(Params("MivoTestPresentPart"), events);
    ASSERT_NE(window, nullptr);
    window->Move({200, 150, 320, 230});
    window->Show();
    gfx::Image red(120, 80), blue(120, 80);
    for (gfx::Pixel& p : red.Pixels()) p = 0xFFFF0000u;
    for (gfx::Pixel& p : blue.Pixels()) p = 0xFF0000FFu;
    window->Present(red);
    window->PresentRect(blue, {0, 0, 60, 80});
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(200);  // the display shows the update
    HDC screen = GetDC(nullptr);
    const COLORREF inside = GetPixel(screen, 200 + 20, 150 + 40);
    const COLORREF outside = GetPixel(screen, 200 + 100, 150 + 40);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(inside, RGB(0, 0, 255));
    EXPECT_EQ(outside, RGB(255, 0, 0));
}

// An owned window is created with its owner as the popup's owner window, which the system keeps
// it above: bringing the owner to the top brings the owned window along above it.
TEST_F(Win32DesktopTest, AnOwnedWindowHasItsOwnerAndStaysAboveIt) {
    auto owner = desktop.CreateWindow(Params("MivoTestOwner"), events);
    ASSERT_NE(owner, nullptr);
    Recorder owned_events;
    WindowParams owned_params = Params("MivoTestOwned");
    owned_params.name = "reset";
    owned_params.owner = owner.get();
    auto owned = desktop.CreateWindow(owned_params, owned_events);
    ASSERT_NE(owned, nullptr);
    const HWND owner_hwnd = static_cast<HWND>(NativeHandle(*owner));
    const HWND owned_hwnd = static_cast<HWND>(NativeHandle(*owned));
    EXPECT_EQ(GetWindow(owned_hwnd, GW_OWNER), owner_hwnd);
    EXPECT_EQ(GetWindow(owner_hwnd, GW_OWNER), nullptr);

    owner->Show();
    owned->Show();
    SetWindowPos(owner_hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // Top-level windows from the top down: the owned one must come first.
    int owned_at = -1, owner_at = -1, i = 0;
    for (HWND w = GetTopWindow(nullptr); w && (owned_at < 0 || owner_at < 0); w = GetWindow(w, GW_HWNDNEXT), ++i) {
        if (w == owned_hwnd) owned_at = i;
        if (w == owner_hwnd) owner_at = i;
    }
    ASSERT_GE(owned_at, 0);
    ASSERT_GE(owner_at, 0);
    EXPECT_LT(owned_at, owner_at);
}

TEST_F(Win32DesktopTest, MayShowVetoesAShowMadeByTheSystemToo) {
    auto window = desktop.CreateWindow(Params("MivoTestVeto"), events);
    ASSERT_NE(window, nullptr);
    // Our own Show asking MayShow is a rule of every desktop (the conformance suite). Here: showing
    // past it goes through WM_WINDOWPOSCHANGING, which clears the show flag too.
    events.may_show = false;
    ShowWindow(static_cast<HWND>(NativeHandle(*window)), SW_SHOW);
    EXPECT_FALSE(window->IsVisible());
    events.may_show = true;
    ShowWindow(static_cast<HWND>(NativeHandle(*window)), SW_SHOW);
    EXPECT_TRUE(window->IsVisible());
}

TEST_F(Win32DesktopTest, ModalLoopDeliversMessagesTimersAndCommandsUntilEndModal) {
    auto window = desktop.CreateWindow(Params("MivoTestModal"), events);
    ASSERT_NE(window, nullptr);
    HWND hwnd = static_cast<HWND>(NativeHandle(*window));
    events.then = [&](const std::string& what) {
        if (what == "timer 7") {
            window->KillTimer(7);
            PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        if (what == "close") desktop.EndModal(*window, 42);
    };
    window->PostMessage(2028, 0, 0);
    window->PostMessage(2027, 0, 0x203);
    PostMessageW(hwnd, WM_COMMAND, 32772, 0);
    window->SetTimer(7, 20);
    EXPECT_EQ(desktop.RunModal(*window), 42);
    const std::vector<std::string> expected = {"msg 2028 0 0", "msg 2027 0 515", "menu 32772", "timer 7", "close"};
    EXPECT_EQ(events.seen, expected);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(IsWindow(hwnd));  // the close command never destroys the window
}

// The shell calls the icon's owner back with mouse messages: the window passes on the three it
// uses as tray events and drops the rest; a posted menu command arrives as WM_COMMAND does.
TEST_F(Win32DesktopTest, TrayCallbackCarriesTrayEventsAndMenuCommandsArriveAsTheMenusDo) {
    auto window = desktop.CreateWindow(Params("MivoTestTray"), events);
    ASSERT_NE(window, nullptr);
    HWND hwnd = static_cast<HWND>(NativeHandle(*window));
    auto tray = desktop.CreateTrayIcon();
    ASSERT_NE(tray, nullptr);
    tray->Add(*window, 133, 2027, "tip");  // the shell may refuse it here; the callback is set either way
    for (UINT mouse : {WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_RBUTTONDOWN}) {
        PostMessageW(hwnd, 2027, 133, static_cast<LPARAM>(mouse));
    }
    window->PostMenuCommand(32774);
    events.then = [&](const std::string& what) {
        if (what == "menu 32774") desktop.EndModal(*window, 1);
    };
    EXPECT_EQ(desktop.RunModal(*window), 1);
    tray->Delete();
    const std::vector<std::string> expected = {"msg 2027 133 1", "msg 2027 133 2", "msg 2027 133 3", "menu 32774"};
    EXPECT_EQ(events.seen, expected);
    EXPECT_EQ(MenuAlignment(platform::MenuCorner::BottomRight), 0x28u);  // TPM_RIGHTALIGN | TPM_BOTTOMALIGN
    EXPECT_EQ(MenuAlignment(platform::MenuCorner::TopLeft), 0u);
}

TEST_F(Win32DesktopTest, MouseAndKeysReachTheEvents) {
    auto window = desktop.CreateWindow(Params("MivoTestInput"), events);
    ASSERT_NE(window, nullptr);
    HWND hwnd = static_cast<HWND>(NativeHandle(*window));
    SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(12, 34));
    SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 6));
    SendMessageW(hwnd, WM_KEYDOWN, VK_RETURN, 0);
    SendMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
    const std::vector<std::string> expected = {"down 12 34", "dblclk 5 6", "enter", "escape"};
    EXPECT_EQ(events.seen, expected);
}

TEST_F(Win32DesktopTest, NamedLockAndPostToAnotherCopysWindow) {
    const std::string name = "MivoTestLock-" + std::to_string(GetCurrentProcessId());
    EXPECT_EQ(desktop.CreateNamedLock(name), LockResult::Acquired);
    EXPECT_EQ(desktop.CreateNamedLock(name), LockResult::AlreadyExists);

    auto window = desktop.CreateWindow(Params("MivoTestFindMe"), events);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(desktop.PostToWindowOfClass("MivoTestFindMe", 2028));
    EXPECT_FALSE(desktop.PostToWindowOfClass("MivoTestNobodyHasThisClass", 2028));
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, static_cast<HWND>(NativeHandle(*window)), 2028, 2028, PM_REMOVE));
    DispatchMessageW(&msg);
    EXPECT_EQ(events.seen, std::vector<std::string>{"msg 2028 0 0"});
}

TEST_F(Win32DesktopTest, DeviceChangeArrivesDecoded) {
    auto window = desktop.CreateWindow(Params("MivoTestDevice"), events);
    ASSERT_NE(window, nullptr);
    struct {
        DEV_BROADCAST_DEVICEINTERFACE_W header;
        wchar_t rest[32];
    } b{};
    const wchar_t name[] = L"\\\\?\\hid#vid_5a2b&pid_4d71#1";
    b.header.dbcc_size = sizeof b;
    b.header.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(b.header.dbcc_name, name, sizeof name);
    HWND hwnd = static_cast<HWND>(NativeHandle(*window));
    EXPECT_EQ(SendMessageW(hwnd, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, reinterpret_cast<LPARAM>(&b)), TRUE);
    EXPECT_EQ(SendMessageW(hwnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), TRUE);
    const std::vector<std::string> expected = {"device 32772 \\\\?\\hid#vid_5a2b&pid_4d71#1", "device 7 "};
    EXPECT_EQ(events.seen, expected);
}

}  // namespace
}  // namespace mivo::platform::win32

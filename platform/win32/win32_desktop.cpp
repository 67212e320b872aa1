// Windows desktop: one window class per WindowParams::class_name (so another process can find the
// window), WS_POPUP with WS_EX_LAYERED, frames copied into a top-down 32-bit DIB section and
// shown with UpdateLayeredWindow (per-pixel alpha, premultiplied as our images are).
#include "platform/win32/win32_desktop.h"

#include <windows.h>
#include <windowsx.h>
#include <shellapi.h>
// Our interface has members of these names; the W functions are called by their own names.
#undef CreateWindow
#undef PostMessage
#undef MessageBox

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/platform.h"
#include "platform/win32/win32_hid.h"
#include "platform/win32/win32_text.h"

namespace mivo::platform::win32 {

namespace {

constexpr UINT_PTR kDragCommand = 0xF012;  // SC_MOVE | HTCAPTION: move as a press on a caption does

class Win32Window final : public DesktopWindow {
public:
    // events must outlive the window, because every handled message calls into it.
    Win32Window(const WindowParams& window_params, WindowEvents& events) : params_(window_params), events_(events) {}
    ~Win32Window() override {
        if (notify_) UnregisterDeviceNotification(notify_);
        if (hwnd_) {
            // Clearing the back pointer first sends the messages DestroyWindow produces to
            // DefWindowProcW in Proc, not into this object being destroyed.
            SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
            DestroyWindow(hwnd_);
        }
        if (dib_) DeleteObject(dib_);
        if (mem_dc_) DeleteDC(mem_dc_);
    }
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool Create() {
        const std::wstring cls = Widen(params_.class_name.empty() ? std::string("KorvexMivoWindow") : params_.class_name);
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // A class is registered once per name per process and later windows of that name reuse it,
        // so the first window's double_clicks decides CS_DBLCLKS for all of them.
        if (!GetClassInfoExW(instance, cls.c_str(), &wc)) {
            wc = {};
            wc.cbSize = sizeof wc;
            wc.style = params_.double_clicks ? CS_DBLCLKS : 0;
            wc.lpfnWndProc = &Win32Window::Proc;
            wc.hInstance = instance;
            wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            // The executable's icon resource 128; when it is absent the class has no icon.
            wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(128));
            wc.lpszClassName = cls.c_str();
            if (!RegisterClassExW(&wc)) return false;
        }
        const int w = std::max(1, params_.size.cx), h = std::max(1, params_.size.cy);
        // Centred on the primary screen until Move places it elsewhere.
        const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
        // For a popup window the parent handle names its owner, which the system keeps it above.
        auto* owner = dynamic_cast<Win32Window*>(params_.owner);
        // this travels as the creation parameter so that Proc can attach the object at
        // WM_NCCREATE, before CreateWindowExW returns.
        hwnd_ = CreateWindowExW(WS_EX_LAYERED, cls.c_str(), Widen(params_.title).c_str(), WS_POPUP | WS_SYSMENU |
                                WS_MINIMIZEBOX, x, y, w, h, owner ? owner->hwnd_ : nullptr, nullptr, instance, this);
        if (!hwnd_) return false;
        if (params_.wants_device_broadcasts) {
            notify_ = static_cast<HDEVNOTIFY>(RegisterHidBroadcasts(hwnd_));
            // A failed registration is only reported: the window is still created, just without
            // device broadcasts.
            if (!notify_) Report("desktop.broadcasts-failed", std::to_string(GetLastError()));
        }
        return true;
    }

    HWND Handle() const { return hwnd_; }

    gfx::Rect GetRect() override {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        // Screen coordinates, with right and bottom exclusive as RECT keeps them.
        return {r.left, r.top, r.right, r.bottom};
    }
    void Move(const gfx::Rect& rect) override {
        SetWindowPos(hwnd_, nullptr, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    void Present(const gfx::Image& frame) override {
        if (frame.IsNull()) return;
        const int w = frame.Width(), h = frame.Height();
        if (!EnsureSurface(w, h)) return;
        // The DIB holds exactly w * h 32-bit pixels top-down, the frame's own layout, so one copy
        // fills it.
        std::memcpy(bits_, frame.Pixels().data(), static_cast<size_t>(w) * h * 4);
        RECT r{};
        GetWindowRect(hwnd_, &r);
        // Passing the current top-left keeps the window where it is, while size makes the window
        // the frame's size.
        POINT at{r.left, r.top}, origin{0, 0};
        SIZE size{w, h};
        // AC_SRC_ALPHA blends with per-pixel alpha, which the system expects premultiplied; 255 is
        // the overall opacity on top of it.
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        HDC screen = GetDC(nullptr);
        // Only a whole frame shown successfully lets PresentRect send parts afterwards.
        shown_whole_ = UpdateLayeredWindow(hwnd_, screen, &at, &size, mem_dc_, &origin, 0, &blend, ULW_ALPHA) != FALSE;
        if (!shown_whole_) Report("window.present-failed", params_.name + " " + std::to_string(GetLastError()));
        ReleaseDC(nullptr, screen);
    }
    // The layered window keeps its own copy of the picture: UpdateLayeredWindowIndirect with a
    // dirty rectangle takes only that part of the surface and blends the whole window as before.
    void PresentRect(const gfx::Image& frame, const gfx::Rect& changed) override {
        if (frame.IsNull()) return;
        const int w = frame.Width(), h = frame.Height();
        // Parts need a whole frame of this size already in the surface and on screen; otherwise
        // the whole frame goes.
        if (!shown_whole_ || !dib_ || w != dib_w_ || h != dib_h_) {
            Present(frame);
            return;
        }
        // Only the changed part within the frame is copied into the surface. A change from (10,
        // 10) to (30, 20) on a 100-wide frame copies 10 rows of 20 pixels, starting at pixel y *
        // 100 + 10.
        const gfx::Rect part = changed.Intersected(frame.Bounds());
        if (part.IsEmpty()) return;
        auto* bits = static_cast<gfx::Pixel*>(bits_);
        for (int y = part.top; y < part.bottom; ++y)
            std::memcpy(bits + static_cast<size_t>(y) * w + part.left, frame.Row(y) + part.left,
                        static_cast<size_t>(part.Width()) * 4);
        RECT r{};
        GetWindowRect(hwnd_, &r);
        POINT at{r.left, r.top}, origin{0, 0};
        SIZE size{w, h};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        RECT dirty{part.left, part.top, part.right, part.bottom};
        UPDATELAYEREDWINDOWINFO info{};
        info.cbSize = sizeof info;
        info.pptDst = &at;
        info.psize = &size;
        info.hdcSrc = mem_dc_;
        info.pptSrc = &origin;
        info.pblend = &blend;
        info.dwFlags = ULW_ALPHA;
        info.prcDirty = &dirty;
        HDC screen = GetDC(nullptr);
        info.hdcDst = screen;
        if (!UpdateLayeredWindowIndirect(hwnd_, &info)) {
            // The window may now hold less than the surface: the next frame goes whole.
            shown_whole_ = false;
            Report("window.present-failed", params_.name + " " + std::to_string(GetLastError()));
        }
        ReleaseDC(nullptr, screen);
    }
    void Show() override {
        // MayShow also guards the other ways of showing (WM_WINDOWPOSCHANGING below).
        if (!events_.MayShow()) return;
        ShowWindow(hwnd_, SW_SHOW);
    }
    void Hide() override { ShowWindow(hwnd_, SW_HIDE); }
    // Through WM_SYSCOMMAND, so the system minimises it as from the window menu.
    void Minimise() override { SendMessageW(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0); }
    bool IsVisible() override { return IsWindowVisible(hwnd_) != FALSE; }
    void SetForeground() override { SetForegroundWindow(hwnd_); }
    void BeginDrag() override {
        // The system's move loop runs until the button is released.
        ReleaseCapture();
        SendMessageW(hwnd_, WM_SYSCOMMAND, kDragCommand, 0);
    }
    void SetTimer(int id, int interval_ms) override {
        ::SetTimer(hwnd_, static_cast<UINT_PTR>(id), static_cast<UINT>(std::max(0, interval_ms)), nullptr);
    }
    void KillTimer(int id) override { ::KillTimer(hwnd_, static_cast<UINT_PTR>(id)); }
    void PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        PostMessageW(hwnd_, message, wparam, lparam);
    }
    void PostMenuCommand(int command) override {
        // As a menu's choice arrives: WM_COMMAND with notification code 0.
        PostMessageW(hwnd_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(command), 0), 0);
    }
    // The shell calls back with this message (0: none) and the mouse message in lparam; the
    // window passes it on with the TrayEvent instead, and drops the mouse messages we do not use.
    void SetTrayCallback(uint32_t message) { tray_callback_ = message; }

private:
    bool EnsureSurface(int w, int h) {
        // At the same size the surface and its pixels are reused, which PresentRect relies on.
        if (dib_ && w == dib_w_ && h == dib_h_) return true;
        if (!mem_dc_) mem_dc_ = CreateCompatibleDC(nullptr);
        if (!mem_dc_) return false;
        // A bitmap selected into a DC cannot be deleted, so the DC's original bitmap goes back in
        // first.
        if (dib_) {
            SelectObject(mem_dc_, old_bitmap_);
            DeleteObject(dib_);
            dib_ = nullptr;
        }
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;  // top-down, as our rows are
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        // bits receives the DIB's pixel memory, which belongs to dib_ and goes with it.
        dib_ = CreateDIBSection(mem_dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!dib_) return false;
        bits_ = bits;
        dib_w_ = w;
        dib_h_ = h;
        // old_bitmap_ is the bitmap the DC held before dib_, put back when the surface is
        // replaced.
        old_bitmap_ = SelectObject(mem_dc_, dib_);
        return true;
    }

    LRESULT Handle(UINT msg, WPARAM wparam, LPARAM lparam) {
        // Signed client coordinates, so positions left of or above the window stay negative; only
        // the mouse cases use them.
        const int x = GET_X_LPARAM(lparam), y = GET_Y_LPARAM(lparam);
        switch (msg) {
            // The mouse cases break rather than return, so DefWindowProcW still sees them.
            case WM_LBUTTONDOWN:
                events_.OnLButtonDown(x, y);
                break;
            case WM_MOUSEMOVE:
                events_.OnMouseMove(x, y);
                break;
            case WM_LBUTTONUP:
                events_.OnLButtonUp(x, y);
                break;
            case WM_LBUTTONDBLCLK:
                events_.OnLButtonDblClk(x, y);
                break;
            case WM_TIMER:
                events_.OnTimer(static_cast<int>(wparam));
                return 0;
            case WM_WINDOWPOSCHANGING:
                // Clearing SWP_SHOWWINDOW stops any showing the owner does not allow, not only
                // Show.
                if (!events_.MayShow()) reinterpret_cast<WINDOWPOS*>(lparam)->flags &= ~SWP_SHOWWINDOW;
                break;
            case WM_DEVICECHANGE:
                events_.OnDeviceChange(DecodeDeviceBroadcast(wparam, lparam));
                return TRUE;
            case WM_COMMAND:
                // Menu commands (notification codes 0); accelerators and controls do not exist here.
                if (HIWORD(wparam) == 0) events_.OnMenuCommand(LOWORD(wparam));
                return 0;
            case WM_KEYDOWN:
                if (wparam == VK_RETURN) events_.OnCommand(WindowCommand::Enter);
                if (wparam == VK_ESCAPE) events_.OnCommand(WindowCommand::Escape);
                return 0;
            case WM_CLOSE:
                // The owner decides; the window is never destroyed by the close command.
                events_.OnCommand(WindowCommand::Close);
                return 0;
            case WM_PAINT: {
                PAINTSTRUCT ps;
                // BeginPaint and EndPaint validate the update region; without them the system
                // would keep sending WM_PAINT.
                BeginPaint(hwnd_, &ps);
                EndPaint(hwnd_, &ps);
                events_.OnPaint();
                return 0;
            }
            default:
                // The tray callback is matched before the private range below. Its lparam is
                // replaced by the TrayEvent, and mouse messages without one are swallowed.
                if (tray_callback_ != 0 && msg == tray_callback_) {
                    if (const auto event = TrayEventOfShell(static_cast<uint32_t>(lparam))) {
                        events_.OnMessage(msg, wparam, static_cast<intptr_t>(*event));
                    }
                    return 0;
                }
                // WM_USER to 0xBFFF is the private message range; registered messages from 0xC000
                // go to DefWindowProcW.
                if (msg >= WM_USER && msg < 0xC000) {
                    events_.OnMessage(msg, wparam, lparam);
                    return 0;
                }
                break;
        }
        return DefWindowProcW(hwnd_, msg, wparam, lparam);
    }

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        // WM_NCCREATE is not the first message a window gets: any message before it finds no
        // pointer and goes to DefWindowProcW below.
        if (msg == WM_NCCREATE) {
            auto* self = static_cast<Win32Window*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
            // Setting hwnd_ here lets Handle use it for messages that arrive before
            // CreateWindowExW returns.
            self->hwnd_ = hwnd;
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (!self) return DefWindowProcW(hwnd, msg, wparam, lparam);
        return self->Handle(msg, wparam, lparam);
    }

    WindowParams params_;
    WindowEvents& events_;
    HWND hwnd_ = nullptr;
    HDEVNOTIFY notify_ = nullptr;
    HDC mem_dc_ = nullptr;
    HBITMAP dib_ = nullptr;
    HGDIOBJ old_bitmap_ = nullptr;
    void* bits_ = nullptr;
    bool shown_whole_ = false;  // a whole frame went to the window: parts can follow
    int dib_w_ = 0, dib_h_ = 0;
    uint32_t tray_callback_ = 0;
};

HWND HandleOf(DesktopWindow& window) {
    // Windows of another DesktopWindow implementation give null.
    auto* w = dynamic_cast<Win32Window*>(&window);
    return w ? w->Handle() : nullptr;
}

class Win32TrayIcon final : public TrayIcon {
public:
    ~Win32TrayIcon() override = default;

    bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) override {
        HWND hwnd = HandleOf(owner);
        if (!hwnd) return false;
        // HandleOf returned a handle, so owner is a Win32Window.
        static_cast<Win32Window&>(owner).SetTrayCallback(callback_message);
        data_ = {};
        data_.cbSize = sizeof data_;
        data_.hWnd = hwnd;
        data_.uID = static_cast<UINT>(icon_id);
        data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data_.uCallbackMessage = callback_message;
        // The executable's icon resource numbered icon_id. Without one, the miss is reported and
        // the stock application icon is used.
        data_.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(icon_id));
        if (!data_.hIcon) {
            Report("tray.icon-missing", std::to_string(icon_id));
            data_.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
        }
        const std::wstring wide = Widen(tip);
        // szTip holds a fixed number of UTF-16 units; the tip is cut to one less to leave room for
        // the terminator.
        const size_t n = std::min(wide.size(), std::size(data_.szTip) - 1);
        std::wmemcpy(data_.szTip, wide.data(), n);
        data_.szTip[n] = L'\0';
        return Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
    }
    bool Delete() override {
        // Only Add sets hWnd, so a tray icon that was never added reports failure.
        if (!data_.hWnd) return false;
        return Shell_NotifyIconW(NIM_DELETE, &data_) != FALSE;
    }
    void TrackPopupMenu(DesktopWindow& owner, const std::vector<MenuItem>& items, gfx::Point at,
                        MenuCorner corner) override {
        HWND hwnd = HandleOf(owner);
        if (!hwnd) return;
        HMENU menu = CreatePopupMenu();
        if (!menu) return;
        for (const MenuItem& item : items) {
            // Each item's command becomes its menu id, which comes back as the low word of
            // WM_COMMAND.
            AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(item.command), Widen(item.text).c_str());
        }
        // The foreground switch and the empty message afterwards let the menu close when the user
        // clicks elsewhere; the chosen command arrives as WM_COMMAND.
        SetForegroundWindow(hwnd);
        ::TrackPopupMenu(menu, MenuAlignment(corner), at.x, at.y, 0, hwnd, nullptr);
        PostMessageW(hwnd, WM_NULL, 0, 0);
        // TrackPopupMenu returns once the menu has closed, so the menu can go here; the choice
        // arrives later as WM_COMMAND.
        DestroyMenu(menu);
    }

private:
    NOTIFYICONDATAW data_{};
};

}  // namespace

void* NativeHandle(DesktopWindow& window) { return HandleOf(window); }

std::optional<TrayEvent> TrayEventOfShell(uint32_t mouse_message) {
    switch (mouse_message) {
        // Other mouse messages give nullopt and the window drops them.
        case WM_LBUTTONDOWN: return TrayEvent::LeftDown;
        case WM_LBUTTONDBLCLK: return TrayEvent::LeftDoubleClick;
        case WM_RBUTTONDOWN: return TrayEvent::RightDown;
        default: return std::nullopt;
    }
}

unsigned MenuAlignment(MenuCorner corner) {
    switch (corner) {
        case MenuCorner::TopLeft: return TPM_LEFTALIGN | TPM_TOPALIGN;
        case MenuCorner::TopRight: return TPM_RIGHTALIGN | TPM_TOPALIGN;
        case MenuCorner::BottomLeft: return TPM_LEFTALIGN | TPM_BOTTOMALIGN;
        case MenuCorner::BottomRight: return TPM_RIGHTALIGN | TPM_BOTTOMALIGN;
    }
    // Reached only for values outside the four corners.
    return TPM_LEFTALIGN | TPM_TOPALIGN;
}

Win32Desktop::Win32Desktop() = default;

Win32Desktop::~Win32Desktop() {
    // Closing the mutex handles gives up this process's hold on each named lock.
    for (void* lock : locks_) CloseHandle(lock);
}

std::unique_ptr<DesktopWindow> Win32Desktop::CreateWindow(const WindowParams& window_params, WindowEvents& events) {
    auto window = std::make_unique<Win32Window>(window_params, events);
    if (!window->Create()) {
        // GetLastError here comes from whichever call in Create failed.
        Report("window.create-failed", window_params.name + " " + std::to_string(GetLastError()));
        return nullptr;
    }
    return window;
}

int Win32Desktop::RunModal(DesktopWindow& window) {
    // After WM_QUIT, every later modal loop returns at once with the quit code.
    if (quit_) return quit_code_;
    // Frames nest: a modal loop started from inside another pushes its frame on top, and each loop
    // pops its own frame as it returns.
    Frame frame{&window};
    frames_.push_back(&frame);
    window.Show();
    MSG msg;
    // EndModal sets frame.ended from a handler dispatched in this loop; the WM_NULL it posts makes
    // GetMessageW return so the check runs.
    while (!frame.ended && !quit_) {
        const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        if (r == 0) {
            // WM_QUIT: this loop and every outer one end.
            quit_ = true;
            quit_code_ = static_cast<int>(msg.wParam);
            break;
        }
        // A failing GetMessageW ends all loops as WM_QUIT does, keeping the previous quit code.
        if (r == -1) {
            Report("desktop.loop-failed", std::to_string(GetLastError()));
            quit_ = true;
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    frames_.pop_back();
    // A loop ended by EndModal gives its code; one ended by quitting gives the quit code.
    return frame.ended ? frame.code : quit_code_;
}

void Win32Desktop::EndModal(DesktopWindow& window, int code) {
    window.Hide();
    // Searches innermost first and ends one frame only, the newest running loop for this window. A
    // window in no loop is only hidden.
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if ((*it)->window == &window && !(*it)->ended) {
            (*it)->ended = true;
            (*it)->code = code;
            // Wakes the loop that waits in GetMessage.
            if (HWND hwnd = HandleOf(window)) PostMessageW(hwnd, WM_NULL, 0, 0);
            return;
        }
    }
}

// GetMessageW in RunModal returns WM_QUIT once no other messages are queued.
void Win32Desktop::Quit(int code) { PostQuitMessage(code); }

gfx::Point Win32Desktop::CursorPos() {
    POINT p{};
    GetCursorPos(&p);
    return {p.x, p.y};
}

std::unique_ptr<TrayIcon> Win32Desktop::CreateTrayIcon() { return std::make_unique<Win32TrayIcon>(); }

LockResult Win32Desktop::CreateNamedLock(const std::string& name) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, Widen(name).c_str());
    // Read at once: CreateMutexW sets ERROR_ALREADY_EXISTS even when it returns a handle, and a
    // later call would overwrite it.
    const DWORD error = GetLastError();
    if (!mutex) return LockResult::Failed;
    // The handle stays open until the desktop goes, so the name stays taken and a second process
    // gets AlreadyExists.
    locks_.push_back(mutex);
    return error == ERROR_ALREADY_EXISTS ? LockResult::AlreadyExists : LockResult::Acquired;
}

bool Win32Desktop::PostToWindowOfClass(const std::string& class_name, uint32_t message) {
    // Finds a top-level window of that class in any process, since Create names its classes by
    // WindowParams::class_name.
    HWND hwnd = FindWindowW(Widen(class_name).c_str(), nullptr);
    return hwnd && PostMessageW(hwnd, message, 0, 0);
}

void Win32Desktop::MessageBox(const std::string& text, const std::string& caption) {
    // With no owner window, MB_SETFOREGROUND brings the box to the front on its own.
    MessageBoxW(nullptr, Widen(text).c_str(), Widen(caption).c_str(), MB_OK | MB_SETFOREGROUND);
}

}  // namespace mivo::platform::win32

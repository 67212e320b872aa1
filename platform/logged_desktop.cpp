// The logging desktop wrapper.
#include "platform/logged_desktop.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/platform.h"

namespace mivo::platform {

namespace {

std::string Str(int64_t v) { return std::to_string(v); }

std::string RectText(const gfx::Rect& r) {
    return Str(r.left) + " " + Str(r.top) + " " + Str(r.right) + " " + Str(r.bottom);
}

// One window of a LoggedDesktop. It stands between the backend's window and the owner's events:
// the backend asks MayShow when it is about to show the window, which is when a show asked for here
// is decided (the backend may show in its own time, as a modal loop does).
class LoggedWindow final : public DesktopWindow, private WindowEvents {
public:
    LoggedWindow(const WindowParams& window_params, WindowEvents& events) : name_(window_params.name), events_(events) {}
    ~LoggedWindow() override {
        inner_.reset();
        Report("window.destroy", name_);
    }
    LoggedWindow(const LoggedWindow&) = delete;
    LoggedWindow& operator=(const LoggedWindow&) = delete;

    // Creates the backend's window with this one standing in for its events; false when the
    // backend gave none (nothing is reported: the caller says why).
    template <typename Create>
    bool Open(const WindowParams& window_params, Create create) {
        WindowParams inner_params = window_params;
        inner_params.owner = Unwrap(window_params.owner);
        inner_ = create(inner_params, static_cast<WindowEvents&>(*this));
        if (!inner_) return false;
        Report("window.create", name_ + " " + Str(std::max(window_params.size.cx, 0)) + "x" +
                                    Str(std::max(window_params.size.cy, 0)));
        return true;
    }

    DesktopWindow& Inner() { return *inner_; }
    const std::string& Name() const { return name_; }
    // Shared with a modal run, which outlives the window when the window is destroyed inside it.
    std::shared_ptr<bool> AliveToken() const { return alive_; }

    gfx::Rect GetRect() override { return inner_->GetRect(); }
    void Move(const gfx::Rect& screen_rect) override {
        inner_->Move(screen_rect);
        Report("window.move", name_ + " " + RectText(screen_rect));
    }
    void Present(const gfx::Image& frame) override {
        inner_->Present(frame);
        Report("window.present", name_ + " " + Str(frame.Width()) + "x" + Str(frame.Height()));
    }
    // Logged as a whole present: the log tells frames apart, not how much of them was sent.
    void PresentRect(const gfx::Image& frame, const gfx::Rect& changed) override {
        inner_->PresentRect(frame, changed);
        Report("window.present", name_ + " " + Str(frame.Width()) + "x" + Str(frame.Height()));
    }
    void Show() override {
        if (inner_->IsVisible()) {
            inner_->Show();
            NoteRestore();
            return;
        }
        show_pending_ = true;
        inner_->Show();
        // A backend that showed or kept the window hidden without asking: its state says which.
        if (show_pending_) DecideShow(inner_->IsVisible());
    }
    void Hide() override {
        const bool was_visible = inner_->IsVisible();
        inner_->Hide();
        NoteHidden(was_visible);
    }
    void Minimise() override {
        inner_->Minimise();
        if (minimised_) return;
        minimised_ = true;
        Report("window.minimise", name_);
    }
    bool IsVisible() override { return inner_->IsVisible(); }
    void SetForeground() override {
        inner_->SetForeground();
        Report("window.foreground", name_);
    }
    // Whether a drag starts depends on the pointer, which only the backend sees: it reports that.
    void BeginDrag() override { inner_->BeginDrag(); }
    void SetTimer(int id, int interval_ms) override {
        inner_->SetTimer(id, interval_ms);
        timers_.insert(id);
        Report("timer.set", name_ + " " + Str(id) + " " + Str(std::max(interval_ms, kMinTimerIntervalMs)));
    }
    void KillTimer(int id) override {
        inner_->KillTimer(id);
        if (timers_.erase(id) != 0) Report("timer.kill", name_ + " " + Str(id));
    }
    void PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        inner_->PostMessage(message, wparam, lparam);
    }
    void PostMenuCommand(int command) override { inner_->PostMenuCommand(command); }

    // A modal run shows its window before its loop starts: the same lines as Show.
    void BeforeModalRun() {
        if (inner_->IsVisible()) {
            NoteRestore();
        } else {
            show_pending_ = true;
        }
    }
    void AfterModalRun() { show_pending_ = false; }
    void NoteHidden(bool was_visible) {
        if (was_visible && !inner_->IsVisible()) Report("window.hide", name_);
    }

private:
    // Showing a window that is up brings it back when it was minimised.
    void NoteRestore() {
        if (!minimised_) return;
        minimised_ = false;
        Report("window.restore", name_);
    }
    void DecideShow(bool shown) {
        show_pending_ = false;
        if (shown) minimised_ = false;
        Report(shown ? "window.show" : "window.show-vetoed", name_);
    }

    // WindowEvents: everything goes to the owner's events; MayShow also decides a pending show.
    void OnLButtonDown(int x, int y) override { events_.OnLButtonDown(x, y); }
    void OnMouseMove(int x, int y) override { events_.OnMouseMove(x, y); }
    void OnLButtonUp(int x, int y) override { events_.OnLButtonUp(x, y); }
    void OnLButtonDblClk(int x, int y) override { events_.OnLButtonDblClk(x, y); }
    void OnTimer(int id) override { events_.OnTimer(id); }
    void OnCommand(WindowCommand command) override { events_.OnCommand(command); }
    void OnPaint() override { events_.OnPaint(); }
    void OnMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) override {
        events_.OnMessage(message, wparam, lparam);
    }
    void OnMenuCommand(int command) override { events_.OnMenuCommand(command); }
    void OnDeviceChange(const DeviceBroadcast& broadcast) override { events_.OnDeviceChange(broadcast); }
    bool MayShow() override {
        const bool may = events_.MayShow();
        if (show_pending_) DecideShow(may);
        return may;
    }

    const std::string name_;
    WindowEvents& events_;
    bool minimised_ = false;      // minimised through this window and not shown since
    bool show_pending_ = false;   // a show was asked for and the backend has not asked MayShow yet
    std::set<int> timers_;        // the timers running, so that only a running one's kill is reported
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::unique_ptr<DesktopWindow> inner_;  // last member: gone before the events it calls
};

class LoggedTrayIcon final : public TrayIcon {
public:
    LoggedTrayIcon(LoggedDesktop& desktop, std::unique_ptr<TrayIcon> inner)
        : desktop_(desktop), inner_(std::move(inner)) {}
    ~LoggedTrayIcon() override {
        inner_.reset();
        // An icon still shown when its object goes away would linger; say so in the log.
        if (added_) Report("tray.drop", Str(icon_id_));
    }

    bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) override {
        const bool was_added = added_;
        if (inner_->Add(Unwrap(owner), icon_id, callback_message, tip)) {
            added_ = true;
            icon_id_ = icon_id;
            Report("tray.add", Str(icon_id) + " " + tip);
            return true;
        }
        const char* why = was_added ? " exists" : dynamic_cast<LoggedWindow*>(&owner) ? "" : " foreign-window";
        Report("tray.add-failed", Str(icon_id) + why);
        return false;
    }

    bool Delete() override {
        if (!inner_->Delete()) return false;
        added_ = false;
        Report("tray.delete", Str(icon_id_));
        return true;
    }

    void TrackPopupMenu(DesktopWindow& owner, const std::vector<MenuItem>& items, gfx::Point at,
                        MenuCorner corner) override {
        inner_->TrackPopupMenu(Unwrap(owner), items, at, corner);
        // A desktop without native popups shows no menu here (the core draws its own).
        auto* window = dynamic_cast<LoggedWindow*>(&owner);
        if (window == nullptr || !desktop_.HasNativePopups()) return;
        std::string commands;
        for (const auto& item : items) {
            if (!commands.empty()) commands += ',';
            commands += Str(item.command);
        }
        Report("tray.menu", window->Name() + " " + Str(at.x) + " " + Str(at.y) + " " + commands);
    }

    std::optional<gfx::Point> MenuPoint() override { return inner_->MenuPoint(); }

private:
    LoggedDesktop& desktop_;
    std::unique_ptr<TrayIcon> inner_;
    bool added_ = false;
    int icon_id_ = 0;
};

}  // namespace

DesktopWindow& Unwrap(DesktopWindow& window) {
    auto* logged = dynamic_cast<LoggedWindow*>(&window);
    return logged ? logged->Inner() : window;
}

DesktopWindow* Unwrap(DesktopWindow* window) { return window ? &Unwrap(*window) : nullptr; }

std::unique_ptr<DesktopWindow> LoggedDesktop::CreateWindow(const WindowParams& window_params, WindowEvents& events) {
    auto window = std::make_unique<LoggedWindow>(window_params, events);
    if (!window->Open(window_params, [this](const WindowParams& s, WindowEvents& e) { return inner_.CreateWindow(s, e); })) {
        return nullptr;
    }
    return window;
}

std::unique_ptr<DesktopWindow> LoggedDesktop::CreatePopupWindow(const WindowParams& window_params, WindowEvents& events) {
    auto window = std::make_unique<LoggedWindow>(window_params, events);
    if (!window->Open(window_params,
                      [this](const WindowParams& s, WindowEvents& e) { return inner_.CreatePopupWindow(s, e); })) {
        return nullptr;
    }
    return window;
}

int LoggedDesktop::RunModal(DesktopWindow& window) {
    auto* logged = dynamic_cast<LoggedWindow*>(&window);
    if (logged == nullptr) return inner_.RunModal(window);
    const std::string name = logged->Name();
    const std::shared_ptr<bool> alive = logged->AliveToken();
    Report("dialog.run", name);
    logged->BeforeModalRun();
    const int code = inner_.RunModal(logged->Inner());
    // The window may have been destroyed inside its own run.
    const bool destroyed = alive.use_count() == 1;
    if (!destroyed) logged->AfterModalRun();
    Report("dialog.return", (destroyed ? std::string("(destroyed)") : name) + " " + Str(code));
    return code;
}

void LoggedDesktop::EndModal(DesktopWindow& window, int code) {
    auto* logged = dynamic_cast<LoggedWindow*>(&window);
    if (logged == nullptr) return inner_.EndModal(window, code);
    Report("dialog.end", logged->Name() + " " + Str(code));
    const bool was_visible = logged->Inner().IsVisible();
    inner_.EndModal(logged->Inner(), code);
    logged->NoteHidden(was_visible);
}

std::unique_ptr<TrayIcon> LoggedDesktop::CreateTrayIcon() {
    std::unique_ptr<TrayIcon> inner = inner_.CreateTrayIcon();
    if (!inner) return nullptr;
    return std::make_unique<LoggedTrayIcon>(*this, std::move(inner));
}

LockResult LoggedDesktop::CreateNamedLock(const std::string& name) {
    const LockResult result = inner_.CreateNamedLock(name);
    const char* what = result == LockResult::Acquired        ? " acquired"
                       : result == LockResult::AlreadyExists ? " exists"
                                                             : " failed";
    Report("lock", name + what);
    return result;
}

bool LoggedDesktop::PostToWindowOfClass(const std::string& class_name, uint32_t message) {
    const bool posted = inner_.PostToWindowOfClass(class_name, message);
    Report(posted ? "post" : "post.none", class_name + " " + Str(message));
    return posted;
}

void LoggedDesktop::MessageBox(const std::string& text, const std::string& caption) {
    // Reported as it is shown: a native box holds the caller until it is closed.
    if (inner_.HasNativePopups()) Report("msgbox", text);
    inner_.MessageBox(text, caption);
}

}  // namespace mivo::platform

// In-memory desktop of the simulated platform.
#include "platform/sim/sim_desktop.h"

#include <algorithm>
#include <utility>

namespace mivo::platform::sim {

namespace {

std::string Str(int64_t v) { return std::to_string(v); }

// Order is left top right bottom, the form the window.move log lines use.
std::string RectText(const gfx::Rect& r) {
    return Str(r.left) + " " + Str(r.top) + " " + Str(r.right) + " " + Str(r.bottom);
}

// These words go into input.ignored log lines; "?" covers a value outside the enumerators.
const char* ActionName(SimDesktop::MouseAction action) {
    switch (action) {
        case SimDesktop::MouseAction::Move: return "move";
        case SimDesktop::MouseAction::Down: return "down";
        case SimDesktop::MouseAction::Up: return "up";
        case SimDesktop::MouseAction::DoubleClick: return "dblclick";
    }
    return "?";
}

const char* CommandName(WindowCommand command) {
    switch (command) {
        case WindowCommand::Enter: return "enter";
        case WindowCommand::Escape: return "escape";
        case WindowCommand::Close: return "close";
        case WindowCommand::Outside: return "outside";
    }
    return "?";
}

// The script's words for the tray events.
const char* TrayEventName(TrayEvent event) {
    switch (event) {
        case TrayEvent::LeftDown: return "press";
        case TrayEvent::RightDown: return "rpress";
        case TrayEvent::LeftDoubleClick: return "dblclick";
    }
    return "?";
}

}  // namespace

// ---------------------------------------------------------------- windows

SimDesktopWindow::SimDesktopWindow(SimDesktop& desktop, const WindowParams& window_params, WindowEvents& events,
                                   const gfx::Rect& rect)
    : desktop_(desktop), params_(window_params), events_(events), rect_(rect) {}

// Every pointer the desktop holds to this window is removed here, so destroying a window leaves
// nothing dangling in the stack, queues, modal frames, drag, menu or tray records.
SimDesktopWindow::~SimDesktopWindow() { desktop_.Unregister(this); }

void SimDesktopWindow::Move(const gfx::Rect& r) { rect_ = r; }

// A full present: last_presented_ covers the whole frame and the observer sees the same frame and
// rectangle the window keeps.
void SimDesktopWindow::Present(const gfx::Image& frame) {
    frame_ = frame;  // copy-assignment keeps the buffer when the size is unchanged
    last_presented_ = frame.Bounds();
    ++presents_;
    if (desktop_.present_observer_) desktop_.present_observer_(*this, frame, last_presented_);
}

// A size change falls back to a full present. Otherwise only the changed part, clipped to the
// frame, is copied: changed {-5, 0, 10, 10} on a 100x100 frame copies {0, 0, 10, 10}. A part that
// misses the frame copies nothing but still counts as a present and reaches the observer with an
// empty rectangle.
void SimDesktopWindow::PresentRect(const gfx::Image& frame, const gfx::Rect& changed) {
    if (frame_.Width() != frame.Width() || frame_.Height() != frame.Height()) {
        Present(frame);
        return;
    }
    const gfx::Rect part = changed.Intersected(frame.Bounds());
    if (!part.IsEmpty()) {
        for (int y = part.top; y < part.bottom; ++y)
            std::copy(frame.Row(y) + part.left, frame.Row(y) + part.right, frame_.Row(y) + part.left);
    }
    last_presented_ = part.IsEmpty() ? gfx::Rect{} : part;
    ++presents_;
    if (desktop_.present_observer_) desktop_.present_observer_(*this, frame, last_presented_);
}

// MayShow can refuse the first show, which leaves the window hidden; once shown the window is
// marked for painting, painted on the next pump, and raised.
void SimDesktopWindow::Show() {
    if (visible_) {
        // A show request brings a minimised window back, which is what the user asked for.
        minimised_ = false;
        return;
    }
    if (!events_.MayShow()) return;
    visible_ = true;
    minimised_ = false;
    needs_paint_ = true;
    desktop_.Raise(this);
}

// A drag of this window ends with it, so later mouse input is not taken as moving a hidden window.
void SimDesktopWindow::Hide() {
    if (!visible_) return;
    visible_ = false;
    if (desktop_.drag_ && desktop_.drag_->window == this) desktop_.drag_.reset();
}

void SimDesktopWindow::Minimise() { minimised_ = true; }

void SimDesktopWindow::SetForeground() { desktop_.Raise(this); }

void SimDesktopWindow::BeginDrag() {
    // Like the system's move loop, a drag only starts while the button that began it is held.
    if (!desktop_.button_down_ || !visible_) {
        desktop_.Log("window.drag-ignored", Name());
        return;
    }
    // The pointer and rectangle at the start are kept; DragInput measures every later mouse step
    // from them.
    desktop_.drag_ = SimDesktop::Drag{this, desktop_.cursor_, rect_};
    desktop_.Log("window.drag", Name());
}

void SimDesktopWindow::SetTimer(int id, int interval_ms) {
    // Too short an interval is raised to kMinTimerMs. Setting an id that already exists replaces
    // it, restarting its due time; the growing order number breaks ties between timers due at
    // once.
    int interval = std::max(interval_ms, SimDesktop::kMinTimerMs);
    timers_[id] = Timer{interval, desktop_.clock_.Now() + interval, ++desktop_.timer_order_};
}

void SimDesktopWindow::KillTimer(int id) { timers_.erase(id); }

void SimDesktopWindow::PostMessage(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    desktop_.posted_.push_back(SimDesktop::Posted{this, message, wparam, lparam});
}

// Menu commands share the posted queue, so they keep their order with messages; the flag makes
// DeliverPosted pass the value to OnMenuCommand instead of OnMessage.
void SimDesktopWindow::PostMenuCommand(int command) {
    desktop_.posted_.push_back(SimDesktop::Posted{this, static_cast<uint32_t>(command), 0, 0, true});
}

std::optional<int> SimDesktopWindow::TimerInterval(int id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second.interval;
}

// The due time is an absolute clock time, not the time left.
std::optional<int64_t> SimDesktopWindow::TimerDue(int id) const {
    auto it = timers_.find(id);
    if (it == timers_.end()) return std::nullopt;
    return it->second.due;
}

// ---------------------------------------------------------------- tray icons

class SimTrayIcon final : public TrayIcon {
public:
    explicit SimTrayIcon(SimDesktop& desktop) : desktop_(desktop) {}
    // Removing on destruction keeps a stale record out of trays_, which Tray() would otherwise
    // use.
    ~SimTrayIcon() override {
        if (added_) Remove();
    }

    // Fails for an icon already added or an owner not made by this desktop. While
    // failing_tray_adds_ is above zero, each Add fails and uses up one of them.
    bool Add(DesktopWindow& owner, int icon_id, uint32_t callback_message, const std::string& tip) override {
        auto* window = dynamic_cast<SimDesktopWindow*>(&owner);
        if (added_ || window == nullptr) return false;
        if (desktop_.failing_tray_adds_ > 0) {
            --desktop_.failing_tray_adds_;
            return false;
        }
        // Appended last; Tray() sends input only to the last record, the most recently added icon.
        desktop_.trays_.push_back(SimDesktop::TrayRecord{this, window, icon_id, callback_message, tip});
        added_ = true;
        return true;
    }

    bool Delete() override {
        if (!added_) return false;
        Remove();
        return true;
    }

    void TrackPopupMenu(DesktopWindow& owner, const std::vector<MenuItem>& items, gfx::Point at,
                        MenuCorner corner) override {
        auto* window = dynamic_cast<SimDesktopWindow*>(&owner);
        if (window == nullptr) return;
        // The menu is only recorded, replacing any menu open before; ChooseMenu picks from it
        // later.
        desktop_.menu_ = SimDesktop::OpenMenu{window, items, at, corner};
    }

private:
    bool Remove() {
        // added_ is cleared before the search so a missing record still leaves the icon not added;
        // only the first record of this icon is erased.
        added_ = false;
        auto& trays = desktop_.trays_;
        auto it = std::find_if(trays.begin(), trays.end(), [this](const auto& t) { return t.icon == this; });
        if (it == trays.end()) return false;
        trays.erase(it);
        return true;
    }

    SimDesktop& desktop_;
    bool added_ = false;
};

// ---------------------------------------------------------------- desktop

SimDesktop::SimDesktop(SimClock& clock, Diagnostics& log) : clock_(clock), log_(log) {}

SimDesktop::~SimDesktop() = default;

void SimDesktop::Log(std::string_view name, const std::string& args) { log_.Event(name, args); }

// The window is centred on kScreen, with a negative size treated as zero. It goes on top of the
// stack at once but stays out of Stacking and WindowAt until Show sets it visible. The caller owns
// it; its destructor unregisters it.
std::unique_ptr<DesktopWindow> SimDesktop::CreateWindow(const WindowParams& window_params, WindowEvents& events) {
    int w = std::max(window_params.size.cx, 0);
    int h = std::max(window_params.size.cy, 0);
    gfx::Rect rect{(kScreen.cx - w) / 2, (kScreen.cy - h) / 2, 0, 0};
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    auto window = std::make_unique<SimDesktopWindow>(*this, window_params, events, rect);
    // Only a window of this desktop can own one; its owner is below it already.
    window->owner_ = dynamic_cast<SimDesktopWindow*>(window_params.owner);
    windows_.push_back(window.get());
    stack_.push_back(window.get());
    return window;
}

void SimDesktop::Unregister(SimDesktopWindow* window) {
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    stack_.erase(std::remove(stack_.begin(), stack_.end(), window), stack_.end());
    for (auto* other : windows_) {
        if (other->owner_ == window) other->owner_ = nullptr;
    }
    posted_.erase(std::remove_if(posted_.begin(), posted_.end(), [&](const Posted& p) { return p.window == window; }),
                  posted_.end());
    // A modal loop running this window ends instead of waiting for it; its code stays as it was,
    // and the null window keeps EndModal and BlockedByModal from matching it.
    for (auto& frame : frames_) {
        if (frame.window == window) {
            frame.window = nullptr;
            frame.ended = true;
        }
    }
    if (drag_ && drag_->window == window) drag_.reset();
    if (menu_ && menu_->owner == window) menu_.reset();
    // Tray records stay but lose their owner, so Tray() logs no-owner instead of posting to a
    // destroyed window.
    for (auto& tray : trays_) {
        if (tray.owner == window) tray.owner = nullptr;
    }
}

// With two windows of one name, the one made first wins.
SimDesktopWindow* SimDesktop::FindWindow(std::string_view name) {
    for (auto* window : windows_) {
        if (window->Name() == name) return window;
    }
    return nullptr;
}

// Owned windows are found by walking each window's owner chain, so windows owned through another
// owned window go up too. Example: stack A D B C with D owned by B, raising B: the first pass
// gives A C D B, the second puts B lowest of its group, giving A C B D.
void SimDesktop::Raise(SimDesktopWindow* window) {
    auto owned_by_window = [window](const SimDesktopWindow* w) {
        // Owners are made before what they own, so the chain ends.
        for (; w != nullptr; w = w->owner_) {
            if (w == window) return true;
        }
        return false;
    };
    // Everything else keeps its order; the window and the windows it owns go on top, the window
    // lowest of them.
    std::stable_partition(stack_.begin(), stack_.end(), [&](const SimDesktopWindow* w) { return !owned_by_window(w); });
    auto group = std::find_if(stack_.begin(), stack_.end(), owned_by_window);
    std::stable_partition(group, stack_.end(), [window](const SimDesktopWindow* w) { return w == window; });
}

// Bottom to top, visible windows only; a minimised window is still listed.
std::vector<std::string> SimDesktop::Stacking() const {
    std::vector<std::string> names;
    for (const auto* window : stack_) {
        if (window->visible_) names.push_back(window->Name());
    }
    return names;
}

// Hit test from the top of the stack down, skipping hidden and minimised windows.
SimDesktopWindow* SimDesktop::WindowAt(gfx::Point p) const {
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
        if ((*it)->visible_ && !(*it)->minimised_ && (*it)->rect_.Contains(p.x, p.y)) return *it;
    }
    return nullptr;
}

// Each pass pumps, stops if this frame or the program ended, serves a wait deferred by the driver
// by stepping time, and only then asks the driver for the next input step. A driver with nothing
// more ends the program with code 0. The frame and any inner frames left above it are erased on
// the way out.
int SimDesktop::RunModal(DesktopWindow& desktop_window) {
    auto* window = dynamic_cast<SimDesktopWindow*>(&desktop_window);
    if (window == nullptr) return -1;
    frames_.push_back(ModalFrame{window});
    const size_t index = frames_.size() - 1;
    // The driver belongs to the innermost loop only; an outer driver call in progress does not count.
    const bool outer_in_driver = in_driver_;
    in_driver_ = false;

    window->Show();
    for (;;) {
        Pump();
        if (frames_[index].ended || quit_) break;
        if (wait_until_) {
            if (clock_.Now() < *wait_until_) {
                StepTime(*wait_until_);
                continue;
            }
            wait_until_.reset();
        }
        in_driver_ = true;
        bool more = driver_ && driver_();
        in_driver_ = false;
        if (!more && !frames_[index].ended && !quit_) {
            Log("input.end", {});
            Quit(0);
        }
    }

    // An ended frame returns its own code; otherwise the loop left for a quit and returns the quit
    // code.
    int code = frames_[index].ended ? frames_[index].code : quit_code_;
    frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(index), frames_.end());
    in_driver_ = outer_in_driver;
    return code;
}

// Ends the innermost running frame of this window; the window is hidden even when no frame is
// found.
void SimDesktop::EndModal(DesktopWindow& desktop_window, int code) {
    auto* window = dynamic_cast<SimDesktopWindow*>(&desktop_window);
    if (window == nullptr) return;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it) {
        if (it->window == window && !it->ended) {
            it->ended = true;
            it->code = code;
            break;
        }
    }
    window->Hide();
}

// Only the first quit counts: a later call keeps the first code and logs nothing.
void SimDesktop::Quit(int code) {
    if (quit_) return;
    quit_ = true;
    quit_code_ = code;
    Log("loop.quit", Str(code));
}

std::unique_ptr<TrayIcon> SimDesktop::CreateTrayIcon() { return std::make_unique<SimTrayIcon>(*this); }

// Names are held in a set, so a second request for a name already taken gets AlreadyExists; with
// failing_locks_ set, every request fails.
LockResult SimDesktop::CreateNamedLock(const std::string& name) {
    if (failing_locks_) return LockResult::Failed;
    if (!locks_.insert(name).second) return LockResult::AlreadyExists;
    return LockResult::Acquired;
}

// Posts to the first matching window in creation order, visible or not; the message is delivered
// by a later pump, not here.
bool SimDesktop::PostToWindowOfClass(const std::string& class_name, uint32_t message) {
    for (auto* window : windows_) {
        if (window->Params().class_name == class_name) {
            window->PostMessage(message, 0, 0);
            return true;
        }
    }
    return false;
}

// Only the text is kept, the caption is dropped, and nothing blocks.
void SimDesktop::MessageBox(const std::string& text, const std::string& caption) {
    message_boxes_.push_back(text);
}

// ---------------------------------------------------------------- the loop

bool SimDesktop::InnermostEnded() const { return !frames_.empty() && frames_.back().ended; }

// The queue is swapped out under the lock so tasks run without holding it; a task posted while
// these run waits for the next call.
bool SimDesktop::RunTasks() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(tasks_mutex_);
        tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    return !tasks.empty();
}

void SimDesktop::PostTask(std::function<void()> task) {
    std::lock_guard<std::mutex> lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
}

// One message per call, first in first out; the copy is taken before the pop so a handler may post
// more.
bool SimDesktop::DeliverPosted() {
    if (posted_.empty()) return false;
    Posted p = posted_.front();
    posted_.pop_front();
    if (p.menu_command) {
        p.window->events_.OnMenuCommand(static_cast<int>(p.message));
    } else {
        p.window->events_.OnMessage(p.message, p.wparam, p.lparam);
    }
    return true;
}

// One paint per call, first window in creation order; a hidden window keeps its flag and is
// painted once shown.
bool SimDesktop::DeliverPaint() {
    for (auto* window : windows_) {
        if (window->needs_paint_ && window->visible_) {
            window->needs_paint_ = false;
            window->events_.OnPaint();
            return true;
        }
    }
    return false;
}

// Picks the due timer with the earliest due time, ties going to the one set first: timers A (due
// 100, order 5) and B (due 100, order 3) fire B first. Timers already in fired are skipped for the
// rest of this pump.
bool SimDesktop::FireTimer(std::set<std::pair<SimDesktopWindow*, int>>& fired) {
    const int64_t now = clock_.Now();
    SimDesktopWindow* best_window = nullptr;
    int best_id = 0;
    const SimDesktopWindow::Timer* best = nullptr;
    for (auto* window : windows_) {
        for (const auto& [id, timer] : window->timers_) {
            if (timer.due > now || fired.count({window, id})) continue;
            if (!best || timer.due < best->due || (timer.due == best->due && timer.order < best->order)) {
                best = &timer;
                best_window = window;
                best_id = id;
            }
        }
    }
    if (!best) return false;
    fired.insert({best_window, best_id});
    // The next tick counts from now, not from the missed due time: a late timer fires once.
    best_window->timers_[best_id].due = now + best->interval;
    if (log_ticks_) Log("timer.fire", best_window->Name() + " " + Str(best_id));
    best_window->events_.OnTimer(best_id);
    return true;
}

// Priority per round: tasks, then the end of the innermost modal loop, posted messages, the quit
// check, paints, timers; the pump returns when none has work.
void SimDesktop::Pump() {
    // Each timer fires at most once per pump, so a handler that sleeps past its own interval
    // cannot keep the loop here.
    std::set<std::pair<SimDesktopWindow*, int>> fired;
    for (;;) {
        if (RunTasks()) continue;
        if (InnermostEnded()) return;
        if (DeliverPosted()) continue;
        // As with the system's queue, a quit request lets posted messages through but nothing else.
        if (quit_) return;
        if (DeliverPaint()) continue;
        if (FireTimer(fired)) continue;
        return;
    }
}

// Moves the clock to the earliest timer due time or to until, whichever comes first: now 1000,
// until 1500, a timer due 1200 advances 200. It does not move while any timer is already due.
void SimDesktop::StepTime(int64_t until) {
    const int64_t now = clock_.Now();
    int64_t next = until;
    for (auto* window : windows_) {
        for (const auto& [id, timer] : window->timers_) {
            // A timer that fell due again while its own handler ran fires before time moves on.
            if (timer.due <= now) return;
            if (timer.due < next) next = timer.due;
        }
    }
    if (next > now) clock_.Advance(next - now);
}

// Called from a modal loop's driver, the wait is only recorded, the latest target winning, and
// RunModal serves it before asking the driver again. Otherwise the loop runs here, stepping time
// to each timer until the target; a negative wait counts as zero.
void SimDesktop::Wait(int64_t ms) {
    const int64_t target = clock_.Now() + std::max<int64_t>(ms, 0);
    if (in_driver_ && !frames_.empty()) {
        wait_until_ = std::max(wait_until_.value_or(target), target);
        return;
    }
    Pump();
    while (clock_.Now() < target) {
        if (quit_ || InnermostEnded()) {
            // Nothing more can be delivered here; the time still passes.
            clock_.Advance(target - clock_.Now());
            break;
        }
        StepTime(target);
        Pump();
    }
}

// ---------------------------------------------------------------- input

bool SimDesktop::BlockedByModal(const SimDesktopWindow* window) const {
    if (frames_.empty() || frames_.back().window == window) return false;
    for (size_t i = 0; i + 1 < frames_.size(); ++i) {
        if (frames_[i].window == window) return true;
    }
    return false;
}

// Reasons are checked in order and the first wins, logged as "input.ignored main down hidden".
bool SimDesktop::Accepts(SimDesktopWindow* window, std::string_view name, std::string_view what) {
    const char* reason = nullptr;
    if (window == nullptr) {
        reason = "no-window";
    } else if (!window->visible_) {
        reason = "hidden";
    } else if (window->minimised_) {
        reason = "minimised";
    } else if (BlockedByModal(window)) {
        reason = "disabled";
    }
    if (reason == nullptr) return true;
    Log("input.ignored", std::string(name) + " " + std::string(what) + " " + reason);
    return false;
}

bool SimDesktop::DragInput(SimDesktopWindow* target, MouseAction action, int x, int y) {
    // Coordinates given for the dragged window are taken relative to where it was when the drag
    // began, so "down 5 5" then "up 105 5" moves it 100 pixels right.
    const gfx::Rect origin = target == drag_->window ? drag_->start_rect : target->rect_;
    // Coordinates go against drag_->start_rect for the dragged window and the current rectangle
    // for any other, so the same numbers name the same screen point during a drag.
    cursor_ = {origin.left + x, origin.top + y};
    const int dx = cursor_.x - drag_->start_pointer.x;
    const int dy = cursor_.y - drag_->start_pointer.y;
    const gfx::Rect s = drag_->start_rect;
    gfx::Rect moved{s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
    SimDesktopWindow* dragged = drag_->window;
    // Any action other than Move ends the drag and releases the button; a move keeps it going.
    if (action != MouseAction::Move) {
        drag_.reset();
        button_down_ = false;
    }
    // The system moves the window here, not the core: only this desktop sees it.
    if (!(moved == dragged->rect_)) {
        dragged->rect_ = moved;
        Log("window.move", dragged->Name() + " " + RectText(moved));
    }
    return true;
}

// The same origin rule as DragInput, so a caller converts points the way a drag step would.
std::optional<gfx::Point> SimDesktop::ScreenPoint(std::string_view name, int x, int y) {
    SimDesktopWindow* window = FindWindow(name);
    if (window == nullptr) return std::nullopt;
    const gfx::Rect origin = drag_ && drag_->window == window ? drag_->start_rect : window->rect_;
    return gfx::Point{origin.left + x, origin.top + y};
}

bool SimDesktop::Mouse(std::string_view name, MouseAction action, int x, int y) {
    SimDesktopWindow* window = FindWindow(name);
    // During a drag, moves and ups on a known window go to DragInput even if that window would
    // refuse input; a down or double click, or an unknown name, cancels the drag and is handled as
    // plain input.
    if (drag_ && window != nullptr && action != MouseAction::Down && action != MouseAction::DoubleClick) {
        return DragInput(window, action, x, y);
    }
    drag_.reset();
    if (!Accepts(window, name, ActionName(action))) return false;
    cursor_ = {window->rect_.left + x, window->rect_.top + y};
    WindowEvents& events = window->events_;
    switch (action) {
        case MouseAction::Move:
            events.OnMouseMove(x, y);
            break;
        case MouseAction::Down:
            button_down_ = true;
            Raise(window);
            events.OnLButtonDown(x, y);
            break;
        case MouseAction::Up:
            button_down_ = false;
            events.OnLButtonUp(x, y);
            break;
        case MouseAction::DoubleClick:
            // A window that did not ask for double clicks sees a second plain press.
            button_down_ = true;
            Raise(window);
            if (window->params_.double_clicks) {
                events.OnLButtonDblClk(x, y);
            } else {
                events.OnLButtonDown(x, y);
            }
            break;
    }
    return true;
}

// The command reaches the window at once, not through the queue, after the same checks as mouse
// input.
bool SimDesktop::Key(std::string_view name, WindowCommand command) {
    SimDesktopWindow* window = FindWindow(name);
    if (!Accepts(window, name, CommandName(command))) return false;
    window->events_.OnCommand(command);
    return true;
}

// Only the last added icon takes events. The event is posted as the icon's callback message, with
// the icon id as wparam and the event as lparam, and arrives on the next pump.
bool SimDesktop::Tray(TrayEvent event) {
    if (trays_.empty() || trays_.back().owner == nullptr) {
        Log("input.ignored", std::string("tray ") + TrayEventName(event) +
                                 (trays_.empty() ? " no-icon" : " no-owner"));
        return false;
    }
    const TrayRecord& tray = trays_.back();
    cursor_ = kTrayPoint;
    tray.owner->PostMessage(tray.callback, static_cast<uintptr_t>(tray.icon_id), static_cast<intptr_t>(event));
    return true;
}

// The command must be an item of the open menu. The menu is closed before the handler runs, so the
// handler may open a new one; the command is delivered at once, unlike PostMenuCommand.
bool SimDesktop::ChooseMenu(int command) {
    if (!menu_) {
        Log("input.ignored", "menu " + Str(command) + " no-menu");
        return false;
    }
    const auto& items = menu_->items;
    if (std::none_of(items.begin(), items.end(), [&](const auto& item) { return item.command == command; })) {
        Log("input.ignored", "menu " + Str(command) + " not-in-menu");
        return false;
    }
    SimDesktopWindow* owner = menu_->owner;
    menu_.reset();
    Log("menu.choose", owner->Name() + " " + Str(command));
    owner->events_.OnMenuCommand(command);
    return true;
}

}  // namespace mivo::platform::sim

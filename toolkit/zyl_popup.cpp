// Popup menus and message boxes drawn with the toolkit on desktops that have none of their own.
#include "toolkit/zyl_popup.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "gfx/canvas.h"
#include "toolkit/text.h"
#include "platform/platform.h"
#include "toolkit/zyl_button.h"
#include "toolkit/zyl_combox.h"
#include "toolkit/zyl_dialog.h"

namespace mivo {

namespace {

constexpr char kFace[] = "Tahoma";
constexpr int kTextHeight = 15;
// Labels wider than this minimum widen the menu to their text width plus 32.
constexpr int kMinMenuWidth = 120;
constexpr uint32_t kWhiteBgr = 0x00FFFFFFu;
constexpr uint32_t kBoxBack = 0xFF1B2027u;
constexpr uint32_t kBoxFrame = 0xFF7D7D7Du;
constexpr uint32_t kButtonFace = 0xFF3A4250u;
constexpr uint32_t kButtonHover = 0xFF4A5465u;
constexpr uint32_t kButtonPressed = 0xFF7D7D7Du;
// Matched by BoxHost::OnCtrlClick.
constexpr int kOkId = 1;

// The menu's window: a CVirMenu (the drop-down's menu) filling it, fed with the window's input.
class MenuEvents final : public platform::WindowEvents, public IMenuEvent {
public:
    // The CVirMenu reports to this object as its IMenuEvent, so its selections and redraw requests
    // come back here.
    explicit MenuEvents(const std::vector<platform::TrayIcon::MenuItem>& items) : menu_(this) {
        menu_.m_crBack = 0xFF000000u;
        menu_.m_crText = 0xFFFFFFFFu;
        int width = kMinMenuWidth;
        for (const auto& item : items) {
            // Each entry is keyed by the item's command, which later returns as the choice.
            menu_.AddItem(item.command, item.text, 0, 1);
            // A label 150 pixels wide gives 182, beating the 120 minimum.
            width = std::max(width, LabelTextExtent(item.text, kFace, kTextHeight).cx + 32);
        }
        // The frame is drawn on the rectangle's right and bottom edges too: they are the window's
        // last column and row.
        menu_.m_rect = {0, 0, width - 1, 0};
        // Size reads m_rect.bottom after this, so the window's height comes from Layout.
        menu_.Layout();
        // Open from the start: Draw presents nothing while the menu is closed.
        menu_.m_bOpen = 1;
    }

    // The rectangle is inclusive: a width of 182 sets right to 181, and Size gives 182 back.
    gfx::Size Size() const { return {menu_.m_rect.right + 1, menu_.m_rect.bottom + 1}; }
    int Chosen() const { return chosen_; }

    void Attach(platform::Desktop* desktop, platform::DesktopWindow* window) {
        desktop_ = desktop;
        window_ = window;
    }
    void Draw() {
        // Nothing is drawn before Attach or after End has closed the menu.
        if (!window_ || !menu_.m_bOpen) return;
        const gfx::Size size = Size();
        gfx::Image frame(size.cx, size.cy);
        gfx::Canvas dc(frame);
        menu_.Draw(dc);
        window_->Present(frame);
    }

    void OnMouseMove(int x, int y) override { menu_.OnMouseMove(x, y); }
    void OnLButtonDown(int x, int y) override {
        // A press on no entry closes the menu; on an entry, the release chooses.
        if (!menu_.OnLButtonDown(x, y)) End(0);
    }
    void OnLButtonUp(int x, int y) override { menu_.OnLButtonUp(x, y); }
    void OnCommand(platform::WindowCommand command) override {
        const int hot = menu_.m_nHot;
        // Enter with no highlighted entry (m_nHot out of range, such as -1) is ignored and the
        // menu stays open.
        if (command == platform::WindowCommand::Enter && hot >= 0 && hot < static_cast<int>(menu_.m_items.size())) {
            End(menu_.m_items[static_cast<size_t>(hot)].nID);
        } else if (command != platform::WindowCommand::Enter) {
            End(0);  // Escape, a press outside, the close command
        }
    }
    void OnPaint() override { Draw(); }

    void OnMenuRedraw() override { Draw(); }
    void OnMenuSelect(int id, const std::string&) override { End(id); }
    void OnMenuHover(int, int) override {}

private:
    void End(int command) {
        // End acts once: a close command arriving after a selection keeps the first result.
        if (ended_) return;
        ended_ = true;
        chosen_ = command;
        menu_.m_bOpen = 0;
        // Before Attach only the result is recorded.
        if (desktop_ && window_) desktop_->EndModal(*window_, command);
    }

    CVirMenu menu_;
    platform::Desktop* desktop_ = nullptr;
    platform::DesktopWindow* window_ = nullptr;
    int chosen_ = 0;
    bool ended_ = false;
};

// A one-colour button face with its label, for the box's OK button.
gfx::ImagePtr ButtonFace(gfx::Size size, uint32_t fill) {
    // The face is filled, framed on its last row and column, then labelled over its whole area.
    auto face = std::make_unique<gfx::Image>(size.cx, size.cy);
    gfx::Canvas dc(*face);
    dc.FillRect(face->Bounds(), fill);
    dc.StrokeRect({0, 0, size.cx - 1, size.cy - 1}, kBoxFrame);
    DrawLabelText(dc, "OK", kTextHeight, kWhiteBgr, true, true, face->Bounds());
    return face;
}

// The box's host: the text on its background picture and the OK button.
class BoxHost final : public CZylDialog {
public:
    std::function<void()> on_ok;
    void OnCtrlClick(int id) override {
        // Other IDs, and a click before on_ok is set, are ignored.
        if (id == kOkId && on_ok) on_ok();
    }
};

class BoxEvents final : public platform::WindowEvents {
public:
    explicit BoxEvents(const std::string& text) {
        const int text_width = LabelTextExtent(text, kFace, kTextHeight).cx;
        // The width is the text width plus 48, never under 240 (text 300 wide gives 348); the
        // height is always 112.
        size_ = {std::max(240, text_width + 48), 112};
        auto back = std::make_unique<gfx::Image>(size_.cx, size_.cy);
        gfx::Canvas dc(*back);
        dc.FillRect(back->Bounds(), kBoxBack);
        dc.StrokeRect({0, 0, size_.cx - 1, size_.cy - 1}, kBoxFrame);
        // The text keeps 12 pixels from the left, right and top edges and 48 from the bottom,
        // where the button sits.
        DrawLabelText(dc, text, kTextHeight, kWhiteBgr, true, true, {12, 12, size_.cx - 12, size_.cy - 48});
        host_.m_pBkImage = std::move(back);
        // Centred, its middle 27 pixels above the bottom edge.
        const gfx::Rect button{size_.cx / 2 - 40, size_.cy - 40, size_.cx / 2 + 40, size_.cy - 14};
        const gfx::Size face{button.Width(), button.Height()};
        // The host is its own sink, so the OK click reaches BoxHost::OnCtrlClick.
        host_.AddButton(&host_, "OK", kOkId, button.left, button.top, button.right, button.bottom,
                        ButtonFace(face, kButtonFace), ButtonFace(face, kButtonHover), ButtonFace(face, kButtonPressed));
        host_.on_ok = [this] { Close(); };
    }

    gfx::Size Size() const { return size_; }
    void Attach(platform::Desktop* desktop, platform::DesktopWindow* window) {
        desktop_ = desktop;
        window_ = window;
        // With a background image the window takes its size here, before Redraw presents to it.
        host_.AttachWindow(window);
        host_.Redraw();
    }

    void OnLButtonDown(int x, int y) override {
        // The background moves the box, as a caption would.
        if (!host_.OnLButtonDown(x, y) && window_) window_->BeginDrag();
    }
    void OnMouseMove(int x, int y) override { host_.OnMouseMove(x, y); }
    void OnLButtonUp(int x, int y) override { host_.OnLButtonUp(x, y); }
    // Every command closes the box the same way.
    void OnCommand(platform::WindowCommand) override { Close(); }
    void OnPaint() override { host_.Redraw(); }

private:
    void Close() {
        // The box always ends its modal loop with 1.
        if (desktop_ && window_) desktop_->EndModal(*window_, 1);
    }

    BoxHost host_;
    gfx::Size size_;
    platform::Desktop* desktop_ = nullptr;
    platform::DesktopWindow* window_ = nullptr;
};

}  // namespace

gfx::Rect PlacePopup(gfx::Point at, gfx::Size size, platform::MenuCorner corner) {
    using platform::MenuCorner;
    // A right corner puts the popup left of `at`, a bottom corner above it: at (500,400) with size
    // 120x80, BottomRight gives {380,320,500,400}.
    const bool right = corner == MenuCorner::TopRight || corner == MenuCorner::BottomRight;
    const bool bottom = corner == MenuCorner::BottomLeft || corner == MenuCorner::BottomRight;
    const int x = right ? at.x - size.cx : at.x;
    const int y = bottom ? at.y - size.cy : at.y;
    return {x, y, x + size.cx, y + size.cy};
}

void TrackPopupMenu(platform::Desktop& desktop, platform::TrayIcon& tray, platform::DesktopWindow& owner,
                    const std::vector<platform::TrayIcon::MenuItem>& items, gfx::Point at,
                    platform::MenuCorner corner) {
    if (desktop.HasNativePopups()) {
        tray.TrackPopupMenu(owner, items, at, corner);
        return;
    }
    // An empty list shows nothing and sends no command.
    if (items.empty()) return;
    MenuEvents events(items);
    platform::WindowParams window_params;
    window_params.name = "menu";
    window_params.title = "menu";
    window_params.class_name = kPopupMenuClass;
    window_params.size = events.Size();
    window_params.double_clicks = false;
    window_params.owner = &owner;
    std::unique_ptr<platform::DesktopWindow> window = desktop.CreatePopupWindow(window_params, events);
    if (!window) {
        platform::Report("popup.failed", "menu");
        return;
    }
    // Attach comes before RunModal, so the menu can paint and End can stop the loop.
    events.Attach(&desktop, window.get());
    window->Move(PlacePopup(at, window_params.size, corner));
    desktop.RunModal(*window);
    // The window goes before the events object it was created with leaves scope.
    window.reset();
    // As a native menu delivers its choice: through the loop, after this returns.
    if (events.Chosen() != 0) owner.PostMenuCommand(events.Chosen());
}

void ShowMessageBox(platform::Desktop& desktop, const std::string& text, const std::string& caption) {
    if (desktop.HasNativePopups()) {
        desktop.MessageBox(text, caption);
        return;
    }
    // Unlike the menu, the box has no owner and is an ordinary window, shown and brought forward
    // explicitly.
    BoxEvents events(text);
    platform::WindowParams window_params;
    window_params.name = "msgbox";
    window_params.title = caption;
    window_params.class_name = kMessageBoxClass;
    window_params.size = events.Size();
    window_params.double_clicks = false;
    std::unique_ptr<platform::DesktopWindow> box = desktop.CreateWindow(window_params, events);
    if (!box) {
        platform::Report("popup.failed", "msgbox " + text);
        return;
    }
    events.Attach(&desktop, box.get());
    box->Show();
    box->SetForeground();
    // Returns once Close calls EndModal; box, declared after events, is destroyed first.
    desktop.RunModal(*box);
}

}  // namespace mivo

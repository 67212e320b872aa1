// The small skinned dialog base and the device-check dialog.
#include "auxiliary/device_check.h"

#include <iterator>
#include <utility>

#include "platform/platform.h"
#include "resources/skin.h"
#include "settings/pointer.h"
#include "toolkit/zyl_button.h"

namespace mivo {

// What the desktop reports about the window goes straight to the dialog's handlers.
class CSkinnedDialog::Events final : public platform::WindowEvents {
public:
    // The dialog owns this object and the header declares it before the window, so the window,
    // which refers to it, is destroyed first and never calls into a dead forwarder.
    explicit Events(CSkinnedDialog& dlg) : dlg_(dlg) {}
    void OnLButtonDown(int x, int y) override { dlg_.OnWindowLButtonDown(x, y); }
    void OnMouseMove(int x, int y) override { dlg_.OnWindowMouseMove(x, y); }
    void OnLButtonUp(int x, int y) override { dlg_.OnWindowLButtonUp(x, y); }
    void OnCommand(platform::WindowCommand command) override { dlg_.OnWindowCommand(command); }
    void OnPaint() override { dlg_.Redraw(); }

private:
    CSkinnedDialog& dlg_;
};

// The forwarder is built here so it already exists when Create hands it to the desktop.
CSkinnedDialog::CSkinnedDialog(std::string name, int background, std::vector<DialogButton> buttons)
    : m_name(std::move(name)),
      m_nBackground(background),
      m_buttons(std::move(buttons)),
      m_events(std::make_unique<Events>(*this)) {}

CSkinnedDialog::~CSkinnedDialog() { DestroyWindow(); }

bool CSkinnedDialog::Create(platform::Desktop& desktop, platform::DesktopWindow* owner) {
    m_pDesktop = &desktop;
    platform::WindowParams window_params;
    window_params.name = m_name;
    window_params.owner = owner;
    // Each dialog gets its own class name from its name, e.g. "KorvexMivoConfig-reset" for the
    // reset dialog.
    window_params.class_name = "KorvexMivoConfig-" + m_name;
    window_params.size = kSmallDialogSize;
    window_params.double_clicks = false;
    m_window = desktop.CreateWindow(window_params, *m_events);
    // Without a window OnInitDialog is skipped, so no buttons are added; CDeviceCheck::Run turns
    // this false into -1.
    if (!m_window) {
        platform::Report("window.create-failed", m_name);
        return false;
    }
    OnInitDialog();
    return true;
}

void CSkinnedDialog::DestroyWindow() {
    // The host pointer is cleared before the window is released, so it never points at a freed
    // window.
    m_pWnd = nullptr;
    m_window.reset();
}

void CSkinnedDialog::OnInitDialog() {
    EnableDragFullWindows();
    // The host is bound without AttachWindow: the window keeps its own size, not the picture's.
    m_pWnd = m_window.get();
    m_rect = m_window->GetRect();
    // Only state 0 of the background picture is used.
    m_pBkImage = GetSkinImage(m_nBackground, 0);
    for (const DialogButton& b : m_buttons) {
        AddButton(this, "", b.id, b.rect.left, b.rect.top, b.rect.right, b.rect.bottom, GetSkinImage(b.id, 0),
                  GetSkinImage(b.id, 1), GetSkinImage(b.id, 2));
    }
    Redraw();
}

void CSkinnedDialog::EndDialog(int code) {
    // The code is kept even when there is no window, so Result reports it either way.
    m_nResult = code;
    if (!m_window) return;
    if (m_pDesktop) {
        m_pDesktop->EndModal(*m_window, code);
    } else {
        m_window->Hide();
    }
}

// The routing is done here rather than by the host's OnLButtonDown, so that a press no button
// takes can start the window drag.
void CSkinnedDialog::OnWindowLButtonDown(int x, int y) {
    m_bLButtonDown = 1;
    // Controls are asked from the last added to the first; the first that takes the press stops
    // the search, and only a press none takes starts the drag.
    for (size_t i = m_ctrls.size(); i-- > 0;) {
        if (m_ctrls[i] && m_ctrls[i]->OnLButtonDown(x, y)) return;
    }
    if (m_window) m_window->BeginDrag();
}

void CSkinnedDialog::OnWindowMouseMove(int x, int y) { CZylDialog::OnMouseMove(x, y); }

void CSkinnedDialog::OnWindowLButtonUp(int x, int y) { CZylDialog::OnLButtonUp(x, y); }

void CSkinnedDialog::OnWindowCommand(platform::WindowCommand command) {
    // Enter ends with 1; Escape, the close command and any other command end with 2.
    EndDialog(command == platform::WindowCommand::Enter ? 1 : 2);
}

// ---------------------------------------------------------------- device check

CDeviceCheck::CDeviceCheck()
    : CSkinnedDialog("devcheck", ctrl::kDeviceCheckBackground,
                     {std::begin(kDeviceCheckButtons), std::end(kDeviceCheckButtons)}) {}

int CDeviceCheck::Run(platform::Desktop& desktop, platform::DesktopWindow* parent) {
    m_pParent = parent;
    if (!Create(desktop, parent)) return -1;
    // RunModal returns the code given to EndModal; the window is then destroyed, so Window() is
    // null afterwards.
    const int code = desktop.RunModal(*Window());
    DestroyWindow();
    return code;
}

void CDeviceCheck::OnCtrlClick(int id) {
    // Ids other than close and OK are ignored and leave the dialog running.
    if (id == ctrl::kDeviceCheckClose) {
        EndDialog(1);
    } else if (id == ctrl::kDeviceCheckOk) {
        EndDialog(2);
    }
}

}  // namespace mivo

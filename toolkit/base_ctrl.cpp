// Control base class: default look, hit testing and state reset.
#include "toolkit/base_ctrl.h"

#include "platform/platform.h"

namespace mivo {

// Every call returns the one HoverFlags kept in the current run's state.
HoverFlags& RunHoverFlags() { return platform::CurrentRun().State<HoverFlags>(); }

void CBaseCtrl::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    dc.StrokeRect(m_rect, 0xFF000000u);
}

int CBaseCtrl::OnLButtonDown(int x, int y) { return IsUsable(x, y) ? 1 : 0; }

// A move needs only a visible control under the pointer, so disabled controls still take moves;
// clicks also need it enabled.
int CBaseCtrl::OnMouseMove(int x, int y) { return IsInside(x, y) ? 1 : 0; }

int CBaseCtrl::OnLButtonUp(int x, int y) { return IsUsable(x, y) ? 1 : 0; }

int CBaseCtrl::OnLButtonDblClk(int x, int y) { return IsUsable(x, y) ? 1 : 0; }

void CBaseCtrl::CollectLooks(std::vector<CtrlLook>& looks, bool shown) const {
    const bool drawn = shown && m_bVisible;
    LookKey key;
    // Mixing in the drawn flag makes showing or hiding change the key; a hidden control adds no
    // look and reports empty bounds.
    key.Add(this).Add(static_cast<uint64_t>(drawn));
    if (drawn) AddLook(key);
    looks.push_back({key.Value(), drawn ? PaintBounds() : gfx::Rect{}});
}

void CBaseCtrl::ResetState(int kind, int exceptId) {
    if (exceptId == m_nID) return;
    m_nState = kStateNormal;
    m_bHover = 0;
    // Only a release clears the pressed flag; the control that asked for the reset keeps its
    // state.
    if (kind == kResetRelease) m_bPressed = 0;
}

}  // namespace mivo

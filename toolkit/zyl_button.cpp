// Push button.
#include "toolkit/zyl_button.h"

namespace mivo {

// Pressed and selected share one picture, so a selected button looks held down.
const gfx::Image* PictureForState(int state, const gfx::ImagePtr& normal, const gfx::ImagePtr& hover,
                                  const gfx::ImagePtr& pressed, const gfx::ImagePtr& disabled) {
    switch (state) {
        case kStateNormal: return normal.get();
        case kStateHover: return hover.get();
        case kStatePressed:
        case kStateSelected: return pressed.get();
        case kStateDisabled: return disabled.get();
        default: return nullptr;
    }
}

CZylButton::CZylButton(std::string text, int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom) {
    // Set after the base constructor runs, so the base sees no button type while it builds.
    m_nType = kCtrlButton;
}

void CZylButton::SetImages(gfx::ImagePtr normal, gfx::ImagePtr hover, gfx::ImagePtr pressed) {
    m_pNormal = std::move(normal);
    m_pHover = std::move(hover);
    m_pPressed = std::move(pressed);
    m_pDisabled.reset();
}

void CZylButton::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    // The picture is chosen from m_nState on every paint, so a state change shows only once
    // HostRedraw brings a new paint.
    dc.DrawImage(PictureForState(m_nState, m_pNormal, m_pHover, m_pPressed, m_pDisabled), m_rect);
}

void CZylButton::AddLook(LookKey& key) const {
    // The key holds the picture's address, not the state: pressed and selected give the same key.
    key.Add(m_rect).Add(PictureForState(m_nState, m_pNormal, m_pHover, m_pPressed, m_pDisabled));
}

int CZylButton::OnMouseMove(int x, int y) {
    if (!IsInside(x, y)) return 0;
    // Only the first move in from the normal state does any work; while hovered, pressed, selected
    // or disabled the move is still taken (1), which ends the dialog's walk.
    if (m_bHover || m_nState != kStateNormal) return 1;
    // The reset runs before m_bHover and m_nState are set, so a reset reaching this button cannot
    // undo them.
    HostReset(kResetEnter);
    HostHover();
    m_bHover = 1;
    m_nState = kStateHover;
    HostRedraw();
    return 1;
}

int CZylButton::OnLButtonDown(int x, int y) {
    if (!IsUsable(x, y)) return 0;
    HostReset(kResetPress);
    SetStateKeepingSelected(m_nState, kStatePressed);
    // Marks the press as begun here; OnLButtonUp ignores releases without it.
    m_bPressed = 1;
    HostRedraw();
    return 1;
}

int CZylButton::OnLButtonUp(int x, int y) {
    if (!m_bPressed) return 0;
    // Cleared before the position test, so a press released outside gives no click and the next
    // release starts fresh.
    m_bPressed = 0;
    if (!IsUsable(x, y)) return 0;
    HostReset(kResetRelease);
    SetStateKeepingSelected(m_nState, kStateNormal);
    HostRedraw();
    // The click is reported after the redraw is asked for, with the state already back to normal.
    HostClick();
    return 1;
}

void CZylButton::SetEnabled(int flag) {
    m_bEnabled = flag ? 1 : 0;
    // Overrides even the selected state; m_bHover is left as it is.
    m_nState = flag ? kStateNormal : kStateDisabled;
}

void CZylButton::ResetState(int kind, int exceptId) {
    // The control named by exceptId keeps its state.
    if (exceptId == m_nID) return;
    m_bHover = 0;
    SetStateKeepingSelected(m_nState, kStateNormal);
    // Only a release reset drops a pending press; enter and press resets keep it.
    if (kind == kResetRelease) m_bPressed = 0;
}

}  // namespace mivo

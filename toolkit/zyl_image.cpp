// Image, image menu and animation controls.
#include "toolkit/zyl_image.h"


namespace mivo {

// ---- CZylImage

CZylImage::CZylImage(std::string text, int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom) {
    m_nType = kCtrlImage;
}

void CZylImage::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    // An empty list or an index past either end draws nothing rather than reading outside the
    // vector; with two pictures, index 2 or -1 shows nothing.
    if (m_nPicIndex < 0 || m_nPicIndex >= static_cast<int>(m_pictures.size())) return;
    dc.DrawImage(m_pictures[m_nPicIndex].get(), m_rect);
}

// The look is the rectangle plus the picture pointer actually drawn, so moving the index to
// another picture or out of range (null) changes the look, but moving between two entries that
// hold the same pointer does not.
void CZylImage::AddLook(LookKey& key) const {
    const bool in_range = m_nPicIndex >= 0 && m_nPicIndex < static_cast<int>(m_pictures.size());
    key.Add(m_rect).Add(in_range ? m_pictures[m_nPicIndex].get() : nullptr);
}

int CZylImage::OnLButtonDown(int x, int y) {
    // m_rect is in window coordinates, so the press point is tested unchanged.
    if (m_bEnabled && m_rect.Contains(x, y)) HostClick();
    return 0;
}

// ---- CImageMenuItem

void CImageMenuItem::SetImages(gfx::ImagePtr normal, gfx::ImagePtr over, gfx::ImagePtr down) {
    m_pNormal = std::move(normal);
    m_pOver = std::move(over);
    m_pDown = std::move(down);
}

// ---- CZylImageMenu

CZylImageMenu::CZylImageMenu(int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::string(), id, left, top, right, bottom) {}

// The menu keeps ownership; the returned pointer stays valid while the item is in m_items, because
// growing the vector moves only the unique_ptrs.
CImageMenuItem* CZylImageMenu::AddItem(std::unique_ptr<CImageMenuItem> item) {
    CImageMenuItem* raw = item.get();
    m_items.push_back(std::move(item));
    return raw;
}

void CZylImageMenu::Draw(gfx::Canvas& dc) {
    if (!m_bVisible || m_items.empty()) return;
    // Items paint into an image of the menu's size, so their menu-relative rectangles map directly
    // and nothing lands outside the menu; a failed allocation skips drawing.
    gfx::Image off(m_rect.Width(), m_rect.Height());
    if (off.IsNull()) return;
    gfx::Canvas menu(off);
    for (const auto& item : m_items) {
        const gfx::Image* picture = nullptr;
        // States 2 (down) and 3 (chosen) share the down picture; any other value leaves the
        // picture null.
        switch (item->m_nState) {
            case 0: picture = item->m_pNormal.get(); break;
            case 1: picture = item->m_pOver.get(); break;
            case 2:
            case 3: picture = item->m_pDown.get(); break;
            default: break;
        }
        menu.DrawImage(picture, item->m_rect);
    }
    dc.DrawImage(&off, m_rect);
}

void CZylImageMenu::AddLook(LookKey& key) const {
    // The count, and each item's rectangle, state and three pictures, enter the key, so a hover or
    // press that changes one item's state changes the menu's look.
    key.Add(m_rect).Add(static_cast<uint64_t>(m_items.size()));
    for (const auto& item : m_items) {
        key.Add(item->m_rect).Add(static_cast<uint64_t>(item->m_nState));
        key.Add(item->m_pNormal.get()).Add(item->m_pOver.get()).Add(item->m_pDown.get());
    }
}

void CZylImageMenu::HoverResetItems() {
    for (auto& item : m_items) {
        // State 3 survives the reset, so the last choice keeps its down picture while the pointer
        // crosses other rows.
        if (item->m_nState != 3) item->m_nState = 0;
    }
}

int CZylImageMenu::OnLButtonDown(int x, int y) {
    if (!IsInside(x, y)) return 0;
    // Item rectangles are menu-relative: a menu at (100,50) sees a press at (110,60) as (10,10).
    x -= m_rect.left;
    y -= m_rect.top;
    // OnLButtonUp needs this menu-wide flag before it closes the menu or looks for a choice.
    m_bPressed = 1;
    HoverResetItems();
    for (auto& item : m_items) {
        if (item->m_rect.Contains(x, y)) {
            item->m_bPressed = 1;
            item->m_nState = 2;
            break;
        }
    }
    // The press is taken even between rows, so no control beneath the menu receives it.
    HostRedraw();
    return 1;
}

int CZylImageMenu::OnMouseMove(int x, int y) {
    if (!IsInside(x, y)) return 0;
    x -= m_rect.left;
    y -= m_rect.top;
    HoverResetItems();
    for (auto& item : m_items) {
        if (item->m_rect.Contains(x, y)) {
            // Only a move over a row redraws here; a move into a gap resets the states without a
            // redraw.
            if (item->m_nState != 3) item->m_nState = 1;
            HostRedraw();
            break;
        }
    }
    return 1;
}

int CZylImageMenu::OnLButtonUp(int x, int y) {
    if (!m_bVisible || !m_bPressed) return 1;
    // Any release after a press closes the menu and redraws it before a choice is reported.
    m_bVisible = 0;
    m_bPressed = 0;
    HostRedraw();
    if (!m_rect.Contains(x, y)) {
        // The press ends here too: a press flag left on an item would let a later release on
        // that item choose it although the press of that gesture was on another one.
        for (auto& item : m_items) item->m_bPressed = 0;
        return 0;
    }
    x -= m_rect.left;
    y -= m_rect.top;
    // Every state, a previous choice included, returns to normal before the new choice is marked.
    for (auto& item : m_items) item->m_nState = 0;
    CImageMenuItem* chosen = nullptr;
    // A choice needs the press and the release on the same enabled row.
    for (auto& item : m_items) {
        if (!item->m_bPressed) continue;
        item->m_bPressed = 0;
        if (item->m_bEnabled && item->m_rect.Contains(x, y)) {
            chosen = item.get();
            break;
        }
    }
    // A release on another row, in a gap or on a disabled row closes the menu without reporting a
    // click.
    if (!chosen) return 1;
    chosen->m_nState = 3;
    if (m_pEvent) m_pEvent->OnCtrlClick(chosen->m_nID);
    return 1;
}

void CZylImageMenu::ResetState(int kind, int exceptId) { m_bVisible = 0; }

// ---- CZylAnimation

CZylAnimation::CZylAnimation(std::string text, int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom) {}

void CZylAnimation::Start() {
    if (m_pEvent) m_pEvent->StartCtrlTimer(m_nID);
    PlayCycleSound();
}

void CZylAnimation::Step() {
    // With 3 frames and m_nCurFrame at 0, three ticks take the index to 3; the fourth resets it to
    // 0, then either stops the run or plays the sound and continues from frame 0.
    if (!m_bRunning) return;
    // Loaded frames are appended first, so the size check below counts them.
    LoadFrames();
    if (m_nCurFrame >= static_cast<int>(m_frames.size())) {
        m_nCurFrame = 0;
        if (!m_bLoop) {
            m_bRunning = 0;
            HostRedraw();  // frame 0 shows as the resting picture
            return;
        }
        PlayCycleSound();
    }
    HostRedraw();
    ++m_nCurFrame;
}

void CZylAnimation::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    LoadFrames();
    // No frames, or an index outside them, draws nothing.
    if (m_nCurFrame < 0 || m_nCurFrame >= static_cast<int>(m_frames.size())) return;
    dc.DrawImage(m_frames[m_nCurFrame].get(), m_rect);
}

void CZylAnimation::AddLook(LookKey& key) const {
    LoadFrames();  // only a drawn animation is asked: its frames are read for the draw anyway
    const bool in_range = m_nCurFrame >= 0 && m_nCurFrame < static_cast<int>(m_frames.size());
    key.Add(m_rect).Add(in_range ? m_frames[m_nCurFrame].get() : nullptr);
}

int CZylAnimation::OnLButtonDblClk(int x, int y) {
    if (!IsInside(x, y)) return 0;
    // Set before Start, as Start requires; m_nCurFrame is left as it is.
    m_bRunning = 1;
    Start();
    return 1;
}

}  // namespace mivo

// Page control.
#include "toolkit/zyl_page.h"

#include <algorithm>

namespace mivo {

CZylPageCtrl::CZylPageCtrl(int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::string(), id, left, top, right, bottom) {
    m_nType = kCtrlPage;
}

CZylPageCtrl::~CZylPageCtrl() {
    m_pBackground.reset();
    for (auto& child : m_children) child.reset();
    m_children.clear();
}

CBaseCtrl* CZylPageCtrl::AddChild(std::unique_ptr<CBaseCtrl> child) {
    if (!child) return nullptr;
    // Only a child with no host inherits the page's, and only at this moment: a child added while
    // the page has none keeps null.
    if (!child->m_pEvent) child->m_pEvent = m_pEvent;
    child->m_pParent = this;
    CBaseCtrl* raw = child.get();
    m_children.push_back(std::move(child));
    return raw;
}

void CZylPageCtrl::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    if (m_pBackground) dc.DrawImage(m_pBackground.get(), m_rect);
    // The last child paints on top, matching input, which is offered last to first.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Draw(dc);
}

void CZylPageCtrl::AddLook(LookKey& key) const { key.Add(m_rect).Add(m_pBackground.get()); }

void CZylPageCtrl::CollectLooks(std::vector<CtrlLook>& looks, bool shown) const {
    CBaseCtrl::CollectLooks(looks, shown);
    // Passing shown && m_bVisible down makes a child of nested pages shown only when every
    // enclosing page is visible.
    for (const auto& child : m_children) child->CollectLooks(looks, shown && m_bVisible);
}

// The walks index the list afresh: a child may move itself to the top (BringChildToTop) while
// it takes the event, after which the walk ends.
int CZylPageCtrl::OnLButtonDown(int x, int y) {
    if (!m_bVisible) return 0;
    // i-- > 0 runs from size-1 down to 0 and does nothing on an empty list.
    for (size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i]->OnLButtonDown(x, y)) return 1;
    }
    return 0;
}

int CZylPageCtrl::OnMouseMove(int x, int y) {
    if (!m_bVisible) return 0;
    // While this flag is set, moves no child takes cost no reset or redraw; a child taking a move
    // clears it, so the next miss resets once more.
    int& cleared = RunHoverFlags().m_bPageHoverCleared;
    for (size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i]->OnMouseMove(x, y)) {
            cleared = 0;
            return 1;
        }
    }
    if (cleared) return 0;
    if (m_pEvent) {
        m_pEvent->ResetCtrlStates(kResetEnter, -1);
        // The page itself looks the same; the children the reset changed show it in their looks.
        m_pEvent->RedrawRect({});
    }
    cleared = 1;
    return 0;
}

int CZylPageCtrl::OnLButtonUp(int x, int y) {
    if (!m_bVisible) return 0;
    for (size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i]->OnLButtonUp(x, y)) return 1;
    }
    return 0;
}

int CZylPageCtrl::OnLButtonDblClk(int x, int y) {
    if (!m_bVisible) return 0;
    for (size_t i = m_children.size(); i-- > 0;) {
        if (m_children[i]->OnLButtonDblClk(x, y)) return 1;
    }
    return 0;
}

int CZylPageCtrl::OnTimer(int timerId) {
    // The first child that takes the tick ends the walk.
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (m_children[i]->OnTimer(timerId)) return 1;
    }
    return 0;
}

void CZylPageCtrl::ResetState(int kind, int exceptId) {
    // exceptId is passed on to every child unchanged; the page does not skip the child it names.
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->ResetState(kind, exceptId);
}

CBaseCtrl* CZylPageCtrl::FindById(int id) {
    // The page matches before its children, which are searched depth-first in list order, so a
    // duplicated ID resolves to the first one met.
    if (id == m_nID) return this;
    for (auto& child : m_children) {
        if (CBaseCtrl* found = child->FindById(id)) return found;
    }
    return nullptr;
}

void CZylPageCtrl::BringChildToTop(CBaseCtrl* child) {
    // A pointer that is not a direct child, such as a grandchild, is ignored.
    auto it = std::find_if(m_children.begin(), m_children.end(), [child](const auto& p) { return p.get() == child; });
    if (it == m_children.end()) return;
    // At the back the child paints last and is offered input first; the others keep their relative
    // order.
    std::unique_ptr<CBaseCtrl> moved = std::move(*it);
    m_children.erase(it);
    m_children.push_back(std::move(moved));
}

}  // namespace mivo

// Skinned dialog host.
#include "toolkit/zyl_dialog.h"

#include <algorithm>

#include "toolkit/zyl_button.h"

namespace mivo {

CZylDialog::~CZylDialog() {
    m_pBkImage.reset();
    RemoveAllCtrls();
}

void CZylDialog::AttachWindow(platform::Window* wnd) {
    m_pWnd = wnd;
    if (!wnd) return;
    if (m_pBkImage) {
        m_rect = wnd->GetRect();
        wnd->Move({m_rect.left, m_rect.top, m_rect.left + m_pBkImage->Width(), m_rect.top + m_pBkImage->Height()});
    }
    m_rect = wnd->GetRect();
}

CZylButton* CZylDialog::AddButton(IBaseCtrlEvent* sink, std::string text, int id, int left, int top, int right,
                                  int bottom, gfx::ImagePtr normal, gfx::ImagePtr hover, gfx::ImagePtr pressed) {
    auto button = std::make_unique<CZylButton>(std::move(text), id, left, top, right, bottom);
    button->SetImages(std::move(normal), std::move(hover), std::move(pressed));
    button->m_pEvent = sink;
    CZylButton* raw = button.get();
    m_ctrls.push_back(std::move(button));
    return raw;
}

CBaseCtrl* CZylDialog::AddCtrl(std::unique_ptr<CBaseCtrl> ctrl) {
    CBaseCtrl* raw = ctrl.get();
    m_ctrls.push_back(std::move(ctrl));
    return raw;
}

CBaseCtrl* CZylDialog::FindCtrl(int id) {
    for (auto& ctrl : m_ctrls) {
        if (!ctrl) continue;
        if (CBaseCtrl* found = ctrl->FindById(id)) return found;
    }
    return nullptr;
}

void CZylDialog::RemoveAllCtrls() {
    // Deleted in index order; a control never reaches back into the list from its destructor.
    for (auto& ctrl : m_ctrls) ctrl.reset();
    m_ctrls.clear();
    m_ctrls.shrink_to_fit();
    m_pTopCtrl = nullptr;
}

namespace {

// Adds `r` to a short list of areas to compose again, merging it with every area it meets; past
// a few areas they become one (composing a little more costs less than many passes).
void AddPart(std::vector<gfx::Rect>& parts, gfx::Rect r) {
    if (r.IsEmpty()) return;
    for (size_t i = 0; i < parts.size();) {
        if (parts[i].Intersects(r)) {
            r = r.United(parts[i]);
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    parts.push_back(r);
    constexpr size_t kMaxParts = 4;
    if (parts.size() > kMaxParts) {
        gfx::Rect all;
        for (const gfx::Rect& p : parts) all = all.United(p);
        parts.assign(1, all);
    }
}

}  // namespace

void CZylDialog::Redraw() { Compose(true, {}); }

void CZylDialog::RedrawRect(const gfx::Rect& rect) { Compose(false, rect); }

void CZylDialog::CollectLooks(std::vector<CtrlLook>& looks) {
    LookKey key;
    key.Add(m_pBkImage.get());
    looks.push_back({key.Value(), m_pBkImage ? m_pBkImage->Bounds() : gfx::Rect{}});
    for (const auto& ctrl : m_ctrls) {
        if (ctrl) ctrl->CollectLooks(looks, true);
    }
}

void CZylDialog::Compose(bool whole, const gfx::Rect& rect) {
    if (!m_pWnd) return;
    m_rect = m_pWnd->GetRect();
    const int w = m_rect.Width();
    const int h = m_rect.Height();
    if (w <= 0 || h <= 0) return;
    const gfx::Rect frame_bounds{0, 0, w, h};
    if (m_frame.Width() != w || m_frame.Height() != h) whole = true;
    if (!m_bComposeChanges || m_bWholeDirty) whole = true;

    // What changed: the area asked for, and the old and new areas of every control whose look
    // changed. A control added, removed or moved in the lists changes the keys from there on.
    std::vector<gfx::Rect> parts;
    if (m_bComposeChanges) {
        std::vector<CtrlLook> looks;
        looks.reserve(m_looks.size());
        CollectLooks(looks);
        if (!whole) {
            if (looks.size() != m_looks.size()) {
                whole = true;
            } else {
                AddPart(parts, rect.Intersected(frame_bounds));
                for (size_t i = 0; i < looks.size(); ++i) {
                    if (looks[i].key == m_looks[i].key) continue;
                    AddPart(parts, m_looks[i].bounds.Intersected(frame_bounds));
                    AddPart(parts, looks[i].bounds.Intersected(frame_bounds));
                }
            }
        }
        m_looks = std::move(looks);
        m_bWholeDirty = false;
    }

    if (whole) {
        if (m_frame.Width() != w || m_frame.Height() != h) {
            m_frame = gfx::Image(w, h);
        } else {
            auto pixels = m_frame.Pixels();
            std::fill(pixels.begin(), pixels.end(), gfx::Pixel{0});
        }
        gfx::Canvas dc(m_frame);
        DrawContent(dc);
        m_pWnd->Present(m_frame);
        return;
    }
    // Each part starts transparent as the whole frame does, and gets everything painted over it.
    gfx::Rect presented;
    for (const gfx::Rect& part : parts) {
        for (int y = part.top; y < part.bottom; ++y) {
            gfx::Pixel* row = m_frame.Row(y);
            std::fill(row + part.left, row + part.right, gfx::Pixel{0});
        }
        gfx::Canvas dc(m_frame, part);
        DrawContent(dc);
        presented = presented.United(part);
    }
    m_pWnd->PresentRect(m_frame, presented);
}

void CZylDialog::BringToTop(CBaseCtrl* ctrl) {
    auto it = std::find_if(m_ctrls.begin(), m_ctrls.end(), [ctrl](const auto& p) { return p.get() == ctrl; });
    if (it == m_ctrls.end()) return;
    std::unique_ptr<CBaseCtrl> moved = std::move(*it);
    m_ctrls.erase(it);
    m_ctrls.push_back(std::move(moved));
    m_pTopCtrl = ctrl;
}

void CZylDialog::ResetCtrlStates(int kind, int exceptId) {
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
        if (m_ctrls[i]) m_ctrls[i]->ResetState(kind, exceptId);
    }
}

void CZylDialog::DrawContent(gfx::Canvas& dc) {
    if (m_pBkImage) dc.DrawImage(m_pBkImage.get(), 0, 0);
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
        if (m_ctrls[i]) m_ctrls[i]->Draw(dc);
    }
}

// The loops index the list afresh on every step: a control may reorder its own container
// (BringChildToTop) while it handles the event, and then takes it, which ends the walk.
int CZylDialog::OnLButtonDown(int x, int y) {
    m_bLButtonDown = 1;
    for (size_t i = m_ctrls.size(); i-- > 0;) {
        if (m_ctrls[i] && m_ctrls[i]->OnLButtonDown(x, y)) return 1;
    }
    return 0;
}

int CZylDialog::OnMouseMove(int x, int y) {
    int& cleared = RunHoverFlags().m_bHoverCleared;
    for (size_t i = m_ctrls.size(); i-- > 0;) {
        if (m_ctrls[i] && m_ctrls[i]->OnMouseMove(x, y)) {
            cleared = 0;
            return 1;
        }
    }
    if (cleared == 1) return 0;
    ResetCtrlStates(kResetEnter, -1);
    cleared = 1;
    // The controls whose state the reset changed show it through their looks.
    RedrawRect({});
    return 0;
}

int CZylDialog::OnLButtonUp(int x, int y) {
    m_bLButtonDown = 0;
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
        if (m_ctrls[i] && m_ctrls[i]->OnLButtonUp(x, y)) return 1;
    }
    return 0;
}

int CZylDialog::OnLButtonDblClk(int x, int y) {
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
        if (m_ctrls[i] && m_ctrls[i]->OnLButtonDblClk(x, y)) return 1;
    }
    return 0;
}

int CZylDialog::OnTimer(int timerId) {
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
        if (m_ctrls[i] && m_ctrls[i]->OnTimer(timerId)) return 1;
    }
    return 0;
}

}  // namespace mivo

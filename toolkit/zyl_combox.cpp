// Drop-down button and popup menu.
#include "toolkit/zyl_combox.h"

#include "gfx/path.h"
#include "toolkit/text.h"
#include "toolkit/zyl_button.h"

namespace mivo {

namespace {

// 0xAARRGGBB to the text routines' 0x00BBGGRR, each channel divided by `divisor`.
uint32_t TextColour(uint32_t argb, uint32_t divisor) {
    // Example: white 0xFFFFFFFF with divisor 2 gives 127 per channel, 0x007F7F7F; red and blue
    // swap places and alpha is dropped.
    const uint32_t r = ((argb >> 16) & 0xFF) / divisor;
    const uint32_t g = ((argb >> 8) & 0xFF) / divisor;
    const uint32_t b = (argb & 0xFF) / divisor;
    return r | (g << 8) | (b << 16);
}

// Equal channels, so the value reads the same as BGR or RGB.
constexpr uint32_t kLabelColour = 180 | (180 << 8) | (180 << 16);

}  // namespace

// ---- CVirMenu

void CVirMenu::AddItem(int id, std::string text, int stayOpen, int report) {
    // Duplicate IDs are kept; FindItem and OnMenuSelect then see only the first.
    MenuItem item;
    item.nID = id;
    item.strText = std::move(text);
    item.bStayOpen = stayOpen;
    item.bReport = report;
    m_items.push_back(std::move(item));
}

void CVirMenu::Layout() {
    // An empty menu keeps its old rectangle.
    if (m_items.empty()) return;
    const FontFace font{"Tahoma", m_fFontSize};
    // Example: a cy of 13 gives rows of 15; three entries start 1 below the top and end at top +
    // 46, and the bottom is top + 49.
    const int h = MeasureText(m_items.front().strText, &font, gfx::Rect{}).cy + 2;
    const int n = static_cast<int>(m_items.size());
    m_rect.bottom = m_rect.top + n * h + 4;
    for (int i = 0; i < n; ++i) {
        m_items[i].rcItem = {m_rect.left, m_rect.top + 1 + i * h, m_rect.right, m_rect.top + 1 + (i + 1) * h};
    }
}

// Sets m_nHot as a side effect, so a hit test also moves the highlight.
int CVirMenu::HitTest(int x, int y) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].rcItem.Contains(x, y)) {
            m_nHot = static_cast<int>(i);
            return m_items[i].nID;
        }
    }
    m_nHot = -1;
    return 0;
}

MenuItem* CVirMenu::FindItem(int id) {
    for (auto& item : m_items) {
        if (item.nID == id) return &item;
    }
    return nullptr;
}

void CVirMenu::Draw(gfx::Canvas& dc) {
    if (!m_bOpen || m_items.empty()) return;
    dc.FillRect(m_rect, m_crBack);
    dc.StrokeRect(m_rect, m_crFrame);
    for (size_t i = 0; i < m_items.size(); ++i) {
        gfx::Rect r = m_items[i].rcItem;
        // Both edges move, so the text area keeps its width but reaches 10 pixels past the menu.
        r.left += 10;
        r.right += 10;
        // The hot entry uses the full text colour, the others half of each channel.
        const uint32_t colour = TextColour(m_crText, static_cast<int>(i) == m_nHot ? 1 : 2);
        // Drawn at cell height 15 whatever m_fFontSize measured for the layout.
        DrawLabelText(dc, m_items[i].strText, 15, colour, false, true, r);
    }
}

int CVirMenu::OnLButtonDown(int x, int y) {
    if (!m_bOpen) return 0;
    m_nChosen = HitTest(x, y);
    // A press off the entries closes the menu and returns 0, so the owner goes on to handle the
    // press itself.
    if (m_nChosen == 0) {
        m_bOpen = 0;
        NotifyRedraw();
        return 0;
    }
    m_bPressed = 1;
    NotifyRedraw();
    return m_nChosen;
}

int CVirMenu::OnMouseMove(int x, int y) {
    if (!m_bOpen) return 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!m_items[i].rcItem.Contains(x, y)) continue;
        if (static_cast<int>(i) == m_nHot) return 1;
        m_nHot = static_cast<int>(i);
        NotifyRedraw();
        return 1;
    }
    return 0;
}

int CVirMenu::OnLButtonUp(int x, int y) {
    // Cleared before the open test, so every release drops the press and the highlight.
    m_bPressed = 0;
    m_nHot = -1;
    if (!m_bOpen) return 0;
    m_nChosen = HitTest(x, y);
    if (m_nChosen == 0) return 0;
    const MenuItem* item = FindItem(m_nChosen);
    if (!item) return 0;
    // Closing happens before the report, so the receiver sees the menu already shut unless the
    // entry stays open.
    if (!item->bStayOpen) m_bOpen = 0;
    NotifyRedraw();
    if (item->bReport && m_pEvent) {
        // Copies: the receiver may add entries, which would move the one reported.
        const int id = item->nID;
        const std::string text = item->strText;
        m_pEvent->OnMenuSelect(id, text);
    }
    return 1;
}

// ---- CZylComboxButton

CZylComboxButton::CZylComboxButton(std::string text, int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom) {
    m_nType = kCtrlCombox;
}

CZylComboxButton::~CZylComboxButton() = default;

void CZylComboxButton::SetImages(gfx::ImagePtr normal, gfx::ImagePtr hover, gfx::ImagePtr pressed) {
    m_pNormal = std::move(normal);
    m_pHover = std::move(hover);
    m_pPressed = std::move(pressed);
    m_pDisabled.reset();
}

void CZylComboxButton::AddMenuItem(int id, std::string text) {
    if (!m_pMenu) {
        // Created on the first entry, with this button as its sink.
        m_pMenu = std::make_unique<CVirMenu>(static_cast<IMenuEvent*>(this));
        m_pMenu->m_crBack = 0xFF000000u;
        m_pMenu->m_crText = 0xFFFFFFFFu;
    }
    // Entries close the menu on a click and are reported, which comes back through OnMenuSelect to
    // SelectById.
    m_pMenu->AddItem(id, std::move(text), 0, 1);
}

void CZylComboxButton::SelectById(int id) {
    if (!m_pMenu) return;
    if (const MenuItem* item = m_pMenu->FindItem(id)) {
        m_strText = item->strText;
        m_nSelId = item->nID;
    }
}

void CZylComboxButton::OnMenuSelect(int id, const std::string& text) {
    SelectById(id);
    // SelectById itself never repaints, so the new choice needs this.
    HostRedraw();
}

void CZylComboxButton::OpenMenu() {
    if (!m_pMenu) return;
    CVirMenu& menu = *m_pMenu;
    menu.m_bOpen = 1;
    // Overlaps the button's two bottom rows, two pixels narrower, aligned on its left edge.
    menu.m_rect.left = m_rect.left;
    // Layout needs left, top and right set first; it sets the bottom from the entries.
    menu.m_rect.top = m_rect.bottom - 2;
    menu.m_rect.right = m_rect.right - 2;
    menu.Layout();
    // The sink is this button, whose OnMenuRedraw does nothing; the repaint comes from the
    // caller's HostRedraw.
    if (menu.m_pEvent) menu.m_pEvent->OnMenuRedraw();
}

void CZylComboxButton::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    if (m_pNormal) {
        dc.DrawImage(PictureForState(m_nState, m_pNormal, m_pHover, m_pPressed, m_pDisabled), m_rect);
    } else if (m_rect.Intersects(dc.Clip())) {  // the outline's text costs a font walk; skip it when clipped away
        gfx::Path path(gfx::FillRule::EvenOdd);
        path.AddRect(m_rect);
        // The path holds the button's border and the glyph outlines, stroked together in blue.
        AddTextPath(path, m_strText, 12.0f, true, m_rect);
        uint32_t fill = 0;
        bool paint = true;
        switch (m_nState) {
            case kStateNormal: fill = 0x780AE1E1u; break;
            case kStateHover: fill = 0x967D7D7Du; break;
            case kStateSelected: fill = 0xC87D7D7Du; break;
            case kStateDisabled: fill = 0x7D000000u; break;
            // Pressed (state 2) and unknown states paint neither fill nor outline; the label below
            // still draws.
            default: paint = false; break;
        }
        if (paint) {
            dc.FillRect(m_rect, fill);
            dc.StrokePath(path, 0xFF0000FFu, 1.0f);
        }
    }
    // The grey label goes over either look.
    DrawLabelText(dc, m_strText, 15, kLabelColour, false, true, m_rect);
    // Drawn last so the open menu covers the button and the label.
    if (m_pMenu) m_pMenu->Draw(dc);
}

void CZylComboxButton::AddLook(LookKey& key) const {
    key.Add(m_rect).Add(std::string_view(m_strText)).Add(static_cast<uint64_t>(m_nState));
    key.Add(m_pNormal.get()).Add(PictureForState(m_nState, m_pNormal, m_pHover, m_pPressed, m_pDisabled));
    if (!m_pMenu || !m_pMenu->m_bOpen) return;
    const CVirMenu& menu = *m_pMenu;
    // Through uint32_t so -1 becomes 0xFFFFFFFF rather than a sign-extended 64-bit value.
    key.Add(menu.m_rect).Add(static_cast<uint64_t>(static_cast<uint32_t>(menu.m_nHot)));
    // Background and frame colours are packed into one 64-bit entry.
    key.Add(static_cast<uint64_t>(menu.m_crBack) << 32 | menu.m_crFrame).Add(static_cast<uint64_t>(menu.m_crText));
    for (const MenuItem& item : menu.m_items) key.Add(item.rcItem).Add(std::string_view(item.strText));
}

gfx::Rect CZylComboxButton::PaintBounds() const {
    // The outline look strokes the text's outline, which may run past the button: anywhere.
    if (!m_pNormal) return {-(1 << 29), -(1 << 29), 1 << 29, 1 << 29};
    gfx::Rect bounds = CBaseCtrl::PaintBounds();
    if (m_pMenu && m_pMenu->m_bOpen && !m_pMenu->m_items.empty()) {
        const gfx::Rect& r = m_pMenu->m_rect;
        // 11 pixels wider and 1 taller than the menu, covering the shifted entry text.
        bounds = bounds.United({r.left, r.top, r.right + 11, r.bottom + 1});
    }
    return bounds;
}

int CZylComboxButton::OnLButtonDown(int x, int y) {
    if (!m_bVisible || !m_bEnabled) return 0;
    // The menu gets the press first, even where it lies outside the button.
    if (m_pMenu && m_pMenu->OnLButtonDown(x, y)) return 1;
    if (!m_rect.Contains(x, y)) return 0;
    HostReset(kResetPress);
    // Moved to the end of its parent's list: drawn over its siblings and reached first by presses.
    if (m_pParent) m_pParent->BringChildToTop(this);
    SetStateKeepingSelected(m_nState, kStatePressed);
    m_bPressed = 1;
    // The menu opens on the press, not on the release.
    OpenMenu();
    HostRedraw();
    return 1;
}

int CZylComboxButton::OnMouseMove(int x, int y) {
    if (!m_bVisible) return 0;
    if (m_pMenu && m_pMenu->OnMouseMove(x, y)) return 1;
    if (!m_rect.Contains(x, y)) {
        // Leaving the button and the menu's entries closes the menu here without asking for a
        // repaint.
        if (m_pMenu) m_pMenu->m_bOpen = 0;
        return 0;
    }
    if (m_bHover || m_nState != kStateNormal) return 1;
    HostReset(kResetEnter);
    if (m_pEvent) {
        m_pEvent->OnCtrlHover(m_nID);
        // The hover is reported twice, once as a control and once as a drop-down.
        m_pEvent->OnComboHover(m_nID);
    }
    m_bHover = 1;
    SetStateKeepingSelected(m_nState, kStateHover);
    HostRedraw();
    return 1;
}

int CZylComboxButton::OnLButtonUp(int x, int y) {
    // A release taken by the menu ends here, before the button's own press flag is looked at.
    if (m_pMenu && m_pMenu->OnLButtonUp(x, y)) return 1;
    if (!m_bPressed) return 0;
    m_bPressed = 0;
    if (!IsUsable(x, y)) return 0;
    HostReset(kResetRelease);
    HostRedraw();
    // The button's own release reports no click; a choice arrives only through the menu.
    return 1;
}

void CZylComboxButton::SetEnabled(int flag) {
    m_bEnabled = flag ? 1 : 0;
    // Overrides even the selected state.
    m_nState = flag ? kStateNormal : kStateDisabled;
}

void CZylComboxButton::ResetState(int kind, int exceptId) {
    // The control named by exceptId keeps its state.
    if (exceptId == m_nID) return;
    m_bHover = 0;
    SetStateKeepingSelected(m_nState, kStateNormal);
    if (kind == kResetRelease) m_bPressed = 0;
}

}  // namespace mivo

// Static text.
#include "toolkit/zyl_static.h"

#include "toolkit/text.h"

namespace mivo {

void CZylStatic::Draw(gfx::Canvas& dc) {
    // Nothing is drawn when the control is hidden or its rectangle misses the canvas clip.
    if (!m_bVisible || !m_rect.Intersects(dc.Clip())) return;
    // The text is rendered again on each draw, at the control's font height.
    gfx::ImagePtr image = RenderStaticText(dc, m_strText, m_nFontHeight, m_rect);
    dc.DrawImage(image.get(), m_rect);
}

void CZylStatic::AddLook(LookKey& key) const {
    key.Add(m_rect).Add(std::string_view(m_strText)).Add(static_cast<uint64_t>(m_nFontHeight));
}

}  // namespace mivo

// Static text.
#include "toolkit/zyl_static.h"

#include "toolkit/text.h"

namespace mivo {

void CZylStatic::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    gfx::ImagePtr image = RenderStaticText(dc, m_strText, m_nFontHeight, m_rect);
    dc.DrawImage(image.get(), m_rect);
}

}  // namespace mivo

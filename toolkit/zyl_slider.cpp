// Slider and selector.
#include "toolkit/zyl_slider.h"

namespace mivo {

// ---- CZylSlider

CZylSlider::CZylSlider(std::string text, int id, int minimum, int maximum, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom), m_nMin(minimum), m_nMax(maximum), m_nPos(minimum) {
    m_nType = kCtrlSlider;
}

void CZylSlider::SetImages(gfx::ImagePtr track, gfx::ImagePtr thumb) {
    m_pTrack = std::move(track);
    m_pThumb = std::move(thumb);
}

// The conversion runs in double before narrowing to float, so the product cannot overflow int; for
// example left 0, right 105, min 0, max 10 gives span 100, and x 60 gives (60 - 5) * 10 / 100 =
// 5.5, which rounds to 6.
void CZylSlider::UpdateFromPoint(int x) {
    // The input span is right - left - 5, five pixels wider than the drawing span: values are
    // rounded from a single-precision float as the stored positions expect.
    const int span = m_rect.right - m_rect.left - 5;
    if (span == 0) return;  // a rectangle 5 pixels wide has no usable track
    const float v = static_cast<float>(static_cast<double>(x - m_rect.left - 5) * (m_nMax - m_nMin) / span + m_nMin);
    // Beyond either end the rounded value is clamped anyway; deciding here keeps the integer
    // conversion below in range for any x.
    if (!(v < static_cast<float>(m_nMax))) {
        m_nPos = m_nMax;
        return;
    }
    if (!(v > static_cast<float>(m_nMin))) {
        m_nPos = m_nMin;
        return;
    }
    // Here v lies strictly between the minimum and the maximum, so the truncation to int stays in
    // range.
    const int d = static_cast<int>(v);
    const float fraction = v - static_cast<float>(d);
    // A fraction of exactly one half rounds up.
    m_nPos = fraction >= 0.5f ? d + 1 : d;
    if (m_nPos > m_nMax) m_nPos = m_nMax;
    if (m_nPos < m_nMin) m_nPos = m_nMin;
}

gfx::Point CZylSlider::ThumbPosition() const {
    const int range = m_nMax - m_nMin;
    // A zero range puts the thumb at the start of the track, which avoids a division by zero.
    const float f = range != 0 ? static_cast<float>(static_cast<double>(m_nPos - m_nMin) / range) : 0.0f;
    // Without a thumb image the size counts as zero, so the position is still defined for AddLook
    // and PaintBounds.
    const int tw = m_pThumb ? m_pThumb->Width() : 0;
    const int th = m_pThumb ? m_pThumb->Height() : 0;
    // The drawing span is right - left - 10, with five pixels of margin at each end; for example
    // left 0, right 110, min 0, max 10, pos 5 gives x = 5 + 50 - tw/2.
    const int x = m_rect.left + 5 + static_cast<int>(f * static_cast<float>(m_rect.right - m_rect.left - 10)) - tw / 2;
    // Centres the thumb vertically in m_rect, then moves it four pixels down.
    const int y = (m_rect.top + m_rect.bottom) / 2 - th / 2 + 4;
    return {x, y};
}

void CZylSlider::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    if (m_pTrack) dc.DrawImage(m_pTrack.get(), m_rect);
    if (m_pThumb) {
        const gfx::Point p = ThumbPosition();
        dc.DrawImage(m_pThumb.get(), gfx::Rect{p.x, p.y, p.x + m_pThumb->Width(), p.y + m_pThumb->Height()});
    }
}

void CZylSlider::AddLook(LookKey& key) const {
    const gfx::Point p = ThumbPosition();
    // The thumb corner goes into the key as a zero-size rect, so a new value changes the key even
    // when the rectangle and images stay the same.
    key.Add(m_rect).Add(m_pTrack.get()).Add(m_pThumb.get()).Add(gfx::Rect{p.x, p.y, 0, 0});
}

gfx::Rect CZylSlider::PaintBounds() const {
    gfx::Rect bounds = CBaseCtrl::PaintBounds();
    if (!m_pThumb) return bounds;
    const gfx::Point p = ThumbPosition();
    // The thumb can reach past m_rect by half its width and by the downward offset, so its
    // rectangle is added to the base bounds.
    return bounds.United({p.x, p.y, p.x + m_pThumb->Width(), p.y + m_pThumb->Height()});
}

int CZylSlider::OnLButtonDown(int x, int y) {
    if (!IsUsable(x, y)) return 0;
    // A press jumps the value to the pointer at once; m_bPressed then makes later moves drag.
    UpdateFromPoint(x);
    HostRedraw();
    m_bPressed = 1;
    return 1;
}

int CZylSlider::OnMouseMove(int x, int y) {
    // Hover starts only on the first move inside while idle; that move returns before any drag
    // handling.
    if (m_bHover == 0 && m_nState == kStateNormal && m_bPressed == 0 && IsInside(x, y)) {
        HostReset(kResetEnter);
        HostHover();
        m_bHover = 1;
        m_nState = kStateHover;
        HostRedraw();
        return 1;
    }
    if (m_bPressed == 0) return 0;
    // Dragging: the value follows the pointer wherever it is.
    if (!m_bVisible) return 0;
    UpdateFromPoint(x);
    HostRedraw();
    return 1;
}

int CZylSlider::OnLButtonUp(int x, int y) {
    if (!m_bPressed) return 0;
    // The press is cleared before the visibility check, so a hidden slider still ends its drag.
    m_bPressed = 0;
    if (!m_bVisible) return 0;
    UpdateFromPoint(x);
    HostRedraw();
    // The click is reported only at release, after the final value is set.
    HostClick();
    return 1;
}

// ---- CZylSelector

CZylSelector::CZylSelector(std::string text, int id, int left, int top, int right, int bottom)
    : CBaseCtrl(std::move(text), id, left, top, right, bottom) {
    m_nType = kCtrlSelector;
}

void CZylSelector::SetImages(gfx::ImagePtr normal, gfx::ImagePtr hover, gfx::ImagePtr on) {
    m_pNormal = std::move(normal);
    m_pHover = std::move(hover);
    m_pOn = std::move(on);
}

void CZylSelector::Draw(gfx::Canvas& dc) {
    if (!m_bVisible) return;
    const gfx::Image* picture = nullptr;
    // The on flag wins over every state, and a press on an off selector already shows the on
    // image.
    if (m_bOn) {
        picture = m_pOn.get();
    } else if (m_nState == kStateNormal) {
        picture = m_pNormal.get();
    } else if (m_nState == kStateHover) {
        picture = m_pHover.get();
    } else if (m_nState == kStatePressed) {
        picture = m_pOn.get();
    }
    dc.DrawImage(picture, m_rect);
}

void CZylSelector::AddLook(LookKey& key) const {
    // The flag enters the key as 0 or 1, the same way Draw tests it.
    key.Add(m_rect).Add(static_cast<uint64_t>(m_bOn != 0)).Add(static_cast<uint64_t>(m_nState));
    key.Add(m_pNormal.get()).Add(m_pHover.get()).Add(m_pOn.get());
}

// A press only shows the pressed look; the toggle waits for the release.
int CZylSelector::OnLButtonDown(int x, int y) {
    if (!IsUsable(x, y)) return 0;
    HostReset(kResetPress);
    m_bPressed = 1;
    m_nState = kStatePressed;
    HostRedraw();
    return 1;
}

int CZylSelector::OnMouseMove(int x, int y) {
    if (!IsInside(x, y)) return 0;
    // Moves inside are always consumed, but hover begins only from the idle normal state.
    if (m_bHover || m_nState != kStateNormal || m_bPressed) return 1;
    HostReset(kResetEnter);
    HostHover();
    m_bHover = 1;
    m_nState = kStateHover;
    HostRedraw();
    return 1;
}

int CZylSelector::OnLButtonUp(int x, int y) {
    if (!m_bPressed) return 0;
    // Clearing the press first means a release where the control is not usable ends the press
    // without a toggle or a click.
    m_bPressed = 0;
    if (!IsUsable(x, y)) return 0;
    HostReset(kResetRelease);
    m_nState = kStateNormal;
    // Any non-zero value an owner wrote counts as on, so the click always leaves 0 or 1.
    m_bOn = m_bOn ? 0 : 1;
    HostRedraw();
    HostClick();
    return 1;
}

}  // namespace mivo

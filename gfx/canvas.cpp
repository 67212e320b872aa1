// Canvas: image blits (exact and bilinear), rectangle fills and outlines, path fill and stroke.
#include "gfx/canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "gfx/blend.h"
#include "gfx/raster.h"

// The blend loops use SSE2 where the target has it (every x86-64); elsewhere plain C++.
#if defined(__SSE2__) || defined(_M_X64)
#define MIVO_GFX_SSE2 1
#include <emmintrin.h>
#else
// Zero selects the plain per-pixel BlendRow and BlendSolid in the #else branch below.
#define MIVO_GFX_SSE2 0
#endif

namespace mivo::gfx {

namespace detail {

#if MIVO_GFX_SSE2
namespace {

// dst * (255 - alpha of src) / 255 (rounded) + src for four pixels, 16 bits per channel.
inline __m128i OverFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i c80 = _mm_set1_epi16(0x80), c101 = _mm_set1_epi16(0x0101), cff = _mm_set1_epi16(0xFF);
    // Each pixel's bytes are widened to 16-bit lanes: the two low pixels go into slo, the two high
    // ones into shi.
    __m128i slo = _mm_unpacklo_epi8(s, zero), shi = _mm_unpackhi_epi8(s, zero);
    // Shuffle 0xFF copies lane 3 (alpha, the top byte of each pixel) into all four lanes of that
    // pixel; xor with 0xFF turns it into 255 - alpha.
    __m128i ialo = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(slo, 0xFF), 0xFF), cff);
    __m128i iahi = _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(shi, 0xFF), 0xFF), cff);
    // (d * ia + 0x80) * 0x101 >> 16 divides by 255 with rounding. For example, d = 200 and ia =
    // 128 give 25728 * 257 >> 16 = 100. The product is at most 65153, so it fits an unsigned
    // 16-bit lane.
    __m128i dlo = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), ialo), c80), c101);
    __m128i dhi = _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), iahi), c80), c101);
    // With premultiplied input each source channel is at most its alpha, and the scaled dst is at
    // most 255 - alpha, so the saturating add only clamps input that is out of range.
    return _mm_adds_epu8(_mm_packus_epi16(dlo, dhi), s);
}

}  // namespace

void BlendRow(Pixel* dst, const Pixel* src, int n) {
    // A mask of the alpha byte of each 32-bit pixel, used to test all four pixels for full opacity
    // at once.
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        // Four opaque pixels are copied, four transparent ones skipped: most of a window is one or
        // the other.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alpha), alpha)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        // Four all-zero pixels are fully transparent in premultiplied form and leave dst as it is.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(s, zero)) == 0xFFFF) continue;
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        // Mixed or translucent pixels are blended four at a time through OverFour.
        _mm_storeu_si128(d, OverFour(s, _mm_loadu_si128(d)));
    }
    // The remaining 0 to 3 pixels go through the scalar Over.
    for (; i < n; ++i) dst[i] = Over(src[i], dst[i]);
}

void BlendSolid(Pixel* dst, Pixel colour, int n) {
    uint32_t a = colour >> 24;
    // An opaque colour replaces dst outright, and alpha 0 changes nothing, so neither case needs
    // the blend.
    if (a == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    if (a == 0) return;
    // The same premultiplied colour is broadcast to all four lanes.
    const __m128i s = _mm_set1_epi32(static_cast<int>(colour));
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, OverFour(s, _mm_loadu_si128(d)));
    }
    // The tail applies source-over directly: the colour plus dst scaled by 255 - alpha.
    for (; i < n; ++i) dst[i] = colour + Scale(dst[i], 255 - a);
}
#else
void BlendRow(Pixel* dst, const Pixel* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = Over(src[i], dst[i]);
}

void BlendSolid(Pixel* dst, Pixel colour, int n) {
    uint32_t a = colour >> 24;
    if (a == 255) {
        std::fill(dst, dst + n, colour);
        return;
    }
    if (a == 0) return;
    for (int i = 0; i < n; ++i) dst[i] = colour + Scale(dst[i], 255 - a);
}
#endif

}  // namespace detail

namespace {

using detail::Over;
using detail::Scale;

// The result may have right < left or bottom < top; every caller tests IsEmpty before using it.
Rect Intersect(const Rect& a, const Rect& b) {
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// Bilinear sample positions along one axis in 16.16 fixed point: for each destination index the
// left/top source index and the 8-bit weight of the next one. Centres map onto centres; outside
// the source the edge pixels are repeated.
struct Taps {
    // Per destination index: the two source indices to mix (i0 and i1) and w, the weight of i1 in
    // 0..255.
    std::vector<int> i0, i1;
    std::vector<uint32_t> w;
};

// `first` is the offset of the first wanted destination pixel from the dst origin, and `count` is
// how many follow. Taps for a clipped span therefore match those an unclipped draw would use.
Taps MakeTaps(int src_len, int dst_len, int first, int count) {
    Taps t;
    t.i0.resize(count);
    t.i1.resize(count);
    t.w.resize(count);
    // Source pixels per destination pixel in 16.16. For example, src 100 and dst 200 give 32768
    // (0.5).
    const int64_t step = (static_cast<int64_t>(src_len) << 16) / dst_len;
    for (int k = 0; k < count; ++k) {
        // This is the centre of destination pixel d mapped to (d + 0.5) * step - 0.5 in the
        // source. With step 32768: d = 0 gives -16384, clamped to 0; d = 1 gives 16384 (i = 0, w =
        // 64); d = 3 gives 81920 (i = 1, w = 64).
        int64_t pos = (static_cast<int64_t>(first + k) * 2 + 1) * step / 2 - (1 << 15);
        if (pos < 0) pos = 0;
        int64_t maxpos = static_cast<int64_t>(src_len - 1) << 16;
        if (pos > maxpos) pos = maxpos;
        int i = static_cast<int>(pos >> 16);
        t.i0[k] = i;
        // At the last source pixel both taps are the same, which repeats the edge.
        t.i1[k] = std::min(i + 1, src_len - 1);
        // Only the fraction's top 8 bits are kept, so w never reaches 256.
        t.w[k] = static_cast<uint32_t>((pos & 0xFFFF) >> 8);
    }
    return t;
}

// Weighted mix of two premultiplied pixels, w in 0..256 is the weight of b.
inline Pixel Lerp(Pixel a, Pixel b, uint32_t w) {
    uint32_t iw = 256 - w;
    // Red and blue are weighted in one multiply. Each lane's sum is at most 255 * 256 = 65280, so
    // it stays within its own 16 bits.
    uint32_t rb = ((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w) >> 8;
    // Alpha and green are left unshifted: their products already sit 8 bits up, where the
    // 0xFF00FF00 mask takes them.
    uint32_t ag = ((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w;
    return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// The mask is rasterised over the whole target (coverage depends on the path's every edge), and
// blended only inside `clip`.
void BlendMask(Image& target, const detail::Mask& mask, uint32_t argb, const Rect& clip) {
    if (mask.coverage.empty()) return;
    Pixel colour = Premultiply(argb);
    const Rect& b = mask.bounds;
    // Only the part of the mask inside the clip is blended; everything outside is left as is.
    const Rect area = Intersect(b, clip);
    for (int y = area.top; y < area.bottom; ++y) {
        Pixel* row = target.Row(y);
        // Coverage rows are b.Width() bytes long and start at b.top.
        const uint8_t* cov = mask.coverage.data() + static_cast<size_t>(y - b.top) * b.Width();
        for (int x = area.left; x < area.right; ++x) {
            uint32_t c = cov[x - b.left];
            if (c == 0) continue;
            // Full coverage uses the colour as is; partial coverage scales the whole premultiplied
            // colour first.
            row[x] = Over(c == 255 ? colour : Scale(colour, c), row[x]);
        }
    }
}

}  // namespace

// Limiting the clip to the target's bounds keeps every Row() call and column index inside the
// image.
Canvas::Canvas(Image& target, const Rect& clip) : target_(target), clip_(Intersect(clip, target.Bounds())) {}

void Canvas::DrawImage(const Image* image, const Rect& dst) {
    if (!image || image->IsNull() || dst.IsEmpty() || target_.IsNull()) return;
    const Rect clip = Intersect(dst, clip_);
    if (clip.IsEmpty()) return;
    const int sw = image->Width(), sh = image->Height();
    // At the same size the source rows are blended directly, shifted by how far the clip lies
    // inside dst.
    if (dst.Width() == sw && dst.Height() == sh) {
        for (int y = clip.top; y < clip.bottom; ++y)
            detail::BlendRow(target_.Row(y) + clip.left, image->Row(y - dst.top) + (clip.left - dst.left),
                             clip.Width());
        return;
    }
    // Taps are made only for the clipped part, offset from dst's origin, so each pixel equals the
    // unclipped result.
    const Taps tx = MakeTaps(sw, dst.Width(), clip.left - dst.left, clip.Width());
    const Taps ty = MakeTaps(sh, dst.Height(), clip.top - dst.top, clip.Height());
    std::vector<Pixel> line(clip.Width());
    for (int k = 0; k < clip.Height(); ++k) {
        const Pixel* r0 = image->Row(ty.i0[k]);
        const Pixel* r1 = image->Row(ty.i1[k]);
        const uint32_t wy = ty.w[k];
        for (int j = 0; j < clip.Width(); ++j) {
            Pixel top = Lerp(r0[tx.i0[j]], r0[tx.i1[j]], tx.w[j]);
            Pixel bottom = Lerp(r1[tx.i0[j]], r1[tx.i1[j]], tx.w[j]);
            // The horizontal mixes of the two source rows are then mixed vertically by wy.
            line[j] = Lerp(top, bottom, wy);
        }
        detail::BlendRow(target_.Row(clip.top + k) + clip.left, line.data(), clip.Width());
    }
}

void Canvas::DrawImage(const Image* image, int x, int y) {
    if (!image || image->IsNull()) return;
    // A rect of the image's own size always takes DrawImage's exact copy-blend path.
    DrawImage(image, Rect{x, y, x + image->Width(), y + image->Height()});
}

void Canvas::CopyImage(const Image& image, int x, int y) {
    if (image.IsNull() || target_.IsNull()) return;
    const Rect dst{x, y, x + image.Width(), y + image.Height()};
    const Rect clip = Intersect(dst, clip_);
    if (clip.IsEmpty()) return;
    // memcpy replaces the pixels, alpha included, with no blending.
    for (int row = clip.top; row < clip.bottom; ++row)
        std::memcpy(target_.Row(row) + clip.left, image.Row(row - y) + (clip.left - x),
                    sizeof(Pixel) * static_cast<size_t>(clip.Width()));
}

void Canvas::FillRect(const Rect& r, uint32_t argb) {
    const Rect clip = Intersect(r, clip_);
    if (clip.IsEmpty()) return;
    const Pixel colour = Premultiply(argb);
    for (int y = clip.top; y < clip.bottom; ++y) detail::BlendSolid(target_.Row(y) + clip.left, colour, clip.Width());
}

void Canvas::StrokeRect(const Rect& r, uint32_t argb) {
    // The pen's centre runs along the edges at left, right, top and bottom, so it covers columns
    // left..right and rows top..bottom inclusive: (width + 1) x (height + 1) pixels.
    if (r.right < r.left || r.bottom < r.top) return;
    // For r = {2, 3, 5, 7}, the top edge covers row 3 at columns 2..5, the bottom edge row 7, and
    // the sides columns 2 and 5 at rows 4..6: a 4 x 5 outline.
    FillRect({r.left, r.top, r.right + 1, r.top + 1}, argb);
    // When the rect has no height, the bottom edge would be the top row again and would blend a
    // translucent colour twice.
    if (r.bottom > r.top) FillRect({r.left, r.bottom, r.right + 1, r.bottom + 1}, argb);
    FillRect({r.left, r.top + 1, r.left + 1, r.bottom}, argb);
    if (r.right > r.left) FillRect({r.right, r.top + 1, r.right + 1, r.bottom}, argb);
}

void Canvas::FillPath(const Path& path, uint32_t argb) {
    if (path.IsEmpty() || target_.IsNull() || clip_.IsEmpty()) return;
    // Rasterising over the whole target keeps coverage the same however small the clip is;
    // BlendMask applies the clip.
    BlendMask(target_, detail::Rasterize(detail::Flatten(path), path.Rule(), target_.Bounds()), argb, clip_);
}

void Canvas::StrokePath(const Path& path, uint32_t argb, float width) {
    if (path.IsEmpty() || target_.IsNull() || clip_.IsEmpty()) return;
    auto outline = detail::StrokeOutline(detail::Flatten(path), width);
    // The outline is filled non-zero, so parts of it that overlap are covered only once.
    BlendMask(target_, detail::Rasterize(outline, FillRule::NonZero, target_.Bounds()), argb, clip_);
}

void Canvas::FillMask(const uint8_t* coverage, int width, int height, int stride, int x, int y, uint32_t argb,
                      const Rect& clip) {
    if (!coverage || width <= 0 || height <= 0 || target_.IsNull()) return;
    // The mask's placed rectangle is cut by both the canvas clip and the caller's clip.
    const Rect area = Intersect(Intersect({x, y, x + width, y + height}, clip_), clip);
    if (area.IsEmpty()) return;
    const Pixel colour = Premultiply(argb);
    for (int row = area.top; row < area.bottom; ++row) {
        Pixel* d = target_.Row(row);
        // The coverage row is found from `stride` and the mask's top `y`, not from the width.
        const uint8_t* c = coverage + static_cast<size_t>(row - y) * stride;
        for (int col = area.left; col < area.right; ++col) {
            uint32_t cv = c[col - x];
            if (cv == 0) continue;
            d[col] = Over(cv == 255 ? colour : Scale(colour, cv), d[col]);
        }
    }
}

}  // namespace mivo::gfx

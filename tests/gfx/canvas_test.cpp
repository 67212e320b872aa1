// Pixel-exact checks of the canvas: blits, fills, outlines, bilinear stretching, path fill rules.
#include <gtest/gtest.h>

#include "gfx/canvas.h"
#include "gfx/image.h"
#include "gfx/path.h"

using namespace mivo::gfx;

namespace {

Image Solid(int w, int h, uint32_t argb) {
    return Image(w, h, std::vector<Pixel>(static_cast<size_t>(w) * h, Premultiply(argb)));
}

}  // namespace

TEST(Premultiply, RoundTripsAndRounds) {
    EXPECT_EQ(Premultiply(0xFF123456u), 0xFF123456u);
    EXPECT_EQ(Premultiply(0x00FFFFFFu), 0u);
    EXPECT_EQ(Premultiply(0x80FF0000u), 0x80800000u);  // 255 * 128 / 255
    EXPECT_EQ(Premultiply(0x40FF8000u), 0x40402000u);  // 128 * 64 / 255 = 32.1
    EXPECT_EQ(Unpremultiply(0x80800000u), 0x80FF0000u);
    EXPECT_EQ(Unpremultiply(0x00000000u), 0u);
}

TEST(Image, NullAndCut) {
    EXPECT_TRUE(Image().IsNull());
    EXPECT_TRUE(Image(0, 5).IsNull());
    EXPECT_TRUE(Image(3, 3, std::vector<Pixel>(8)).IsNull());  // wrong pixel count

    Image img(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) img.Set(x, y, 0xFF000000u | (y << 8) | x);
    Image cut = img.Cut({1, 1, 4, 3});
    ASSERT_EQ(cut.Width(), 3);
    ASSERT_EQ(cut.Height(), 2);
    EXPECT_EQ(cut.At(0, 0), 0xFF000101u);
    EXPECT_EQ(cut.At(2, 1), 0xFF000203u);
    EXPECT_TRUE(img.Cut({2, 0, 5, 2}).IsNull());  // past the right edge
    EXPECT_TRUE(img.Cut({-1, 0, 2, 2}).IsNull());
    EXPECT_TRUE(img.Cut({1, 1, 1, 2}).IsNull());  // empty
    Image copy = img.Copy();
    copy.Set(0, 0, 0);
    EXPECT_EQ(img.At(0, 0), 0xFF000000u);
}

namespace {
// Counts its calls; gives `count` pixels of one colour.
struct CountingSource final : PixelSource {
    explicit CountingSource(size_t count) : count(count) {}
    std::vector<Pixel> Make(bool) override {
        ++calls;
        return std::vector<Pixel>(count, 0xFF336699u);
    }
    size_t count;
    int calls = 0;
};
}  // namespace

TEST(Image, DeferredPixelsAreMadeOnFirstUseOncePerImage) {
    auto source = std::make_shared<CountingSource>(6);
    Image a = Image::Deferred(3, 2, source);
    EXPECT_EQ(a.Width(), 3);
    EXPECT_TRUE(a.IsDeferred());
    const Image b = a.Copy();  // shares the source until either is used
    EXPECT_EQ(source->calls, 0);
    a.Set(0, 0, 0);
    EXPECT_EQ(source->calls, 1);
    EXPECT_FALSE(a.IsDeferred());
    EXPECT_EQ(b.At(0, 0), 0xFF336699u);  // the copy makes its own, untouched by a's change
    EXPECT_EQ(source->calls, 2);
    EXPECT_EQ(a.At(1, 0), b.At(1, 0));
    EXPECT_EQ(source->calls, 2);
    // Drawn like any other image.
    Image dst(3, 2);
    Canvas c(dst);
    c.DrawImage(&b, {0, 0, 3, 2});
    EXPECT_EQ(dst, b);
    // A source that gives the wrong count leaves a transparent image of the declared size.
    Image wrong = Image::Deferred(2, 2, std::make_shared<CountingSource>(3));
    EXPECT_EQ(wrong, Image(2, 2));
    EXPECT_TRUE(Image::Deferred(0, 2, source).IsNull());
    EXPECT_TRUE(Image::Deferred(2, 2, nullptr).IsNull());
}

TEST(Canvas, CompositionOfImagesAndFillsIsExact) {
    Image target = Solid(6, 4, 0xFF204060u);
    Canvas dc(target);
    // Half-transparent red (premultiplied 0x80800000) over the opaque background.
    Image red = Solid(2, 2, 0x80FF0000u);
    dc.DrawImage(&red, 1, 1);
    // Opaque white fill partly outside the target is clipped.
    dc.FillRect({4, -2, 9, 1}, 0xFFFFFFFFu);
    // A fully transparent fill changes nothing; a null image draws nothing.
    dc.FillRect({0, 0, 6, 4}, 0x00FFFFFFu);
    dc.DrawImage(nullptr, {0, 0, 6, 4});
    Image null_image;
    dc.DrawImage(&null_image, {0, 0, 6, 4});

    // 0x80 source alpha leaves 127/255 of the background: 0x20*127/255 = 16, 0x40 -> 32, 0x60 -> 48.
    const Pixel blended = 0xFF800000u + 0x00102030u;
    const Pixel bg = 0xFF204060u, white = 0xFFFFFFFFu;
    const Pixel expected[4][6] = {
        {bg, bg, bg, bg, white, white},
        {bg, blended, blended, bg, bg, bg},
        {bg, blended, blended, bg, bg, bg},
        {bg, bg, bg, bg, bg, bg},
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(target.At(x, y), expected[y][x]) << x << "," << y;
}

TEST(Canvas, BlendsOverTransparentKeepingAlpha) {
    Image target(2, 1);
    Canvas dc(target);
    dc.FillRect({0, 0, 2, 1}, 0x80FF0000u);
    dc.FillRect({1, 0, 2, 1}, 0x800000FFu);
    EXPECT_EQ(target.At(0, 0), 0x80800000u);
    // alpha: 128 + 128 * 127 / 255 = 192; red 128 * 127 / 255 = 64; blue 128
    EXPECT_EQ(target.At(1, 0), 0xC0400080u);
}

TEST(Canvas, CopyImageReplacesWithoutBlending) {
    Image target = Solid(3, 1, 0xFFFFFFFFu);
    Canvas dc(target);
    Image patch(2, 1);  // transparent
    dc.CopyImage(patch, 2, 0);  // clipped to one pixel
    EXPECT_EQ(target.At(1, 0), 0xFFFFFFFFu);
    EXPECT_EQ(target.At(2, 0), 0u);
}

TEST(Canvas, StrokeRectCoversEdgesInclusive) {
    Image target(6, 5);
    Canvas dc(target);
    dc.StrokeRect({1, 1, 4, 3}, 0xFF000000u);  // (1, 1, width 3, height 2)
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            bool edge = inside && (x == 1 || x == 4 || y == 1 || y == 3);
            EXPECT_EQ(target.At(x, y), edge ? 0xFF000000u : 0u) << x << "," << y;
        }
}

TEST(Canvas, SameSizeDrawIsExactCopyBlend) {
    Image src(3, 2);
    for (int i = 0; i < 6; ++i) src.Pixels()[i] = Premultiply(0xFF000000u | (i * 40) << 8);
    Image target(5, 4);
    Canvas dc(target);
    dc.DrawImage(&src, {2, 2, 5, 4});
    EXPECT_EQ(target.Cut({2, 2, 5, 4}), src);
    EXPECT_EQ(target.At(1, 2), 0u);
}

TEST(Canvas, BilinearStretchInterpolatesBetweenCentres) {
    // Two opaque pixels, black and white, stretched to 4: the outer halves repeat the edge
    // pixels and the inner two mix them 3:1 and 1:3.
    Image src(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    Image target(4, 1);
    Canvas dc(target);
    dc.DrawImage(&src, {0, 0, 4, 1});
    EXPECT_EQ(target.At(0, 0), 0xFF000000u);
    EXPECT_EQ(target.At(1, 0), 0xFF3F3F3Fu);
    EXPECT_EQ(target.At(2, 0), 0xFFBFBFBFu);
    EXPECT_EQ(target.At(3, 0), 0xFFFFFFFFu);

    // Downscaling a uniform image stays uniform (no fringe at the edges).
    Image grey = Solid(10, 10, 0xFF808080u);
    Image small(3, 3);
    Canvas sdc(small);
    sdc.DrawImage(&grey, {0, 0, 3, 3});
    for (Pixel p : small.Pixels()) EXPECT_EQ(p, 0xFF808080u);
}

TEST(Canvas, PathFillRules) {
    // Two nested squares wound the same way: even-odd leaves the inner one empty, non-zero fills it.
    for (FillRule rule : {FillRule::EvenOdd, FillRule::NonZero}) {
        Path path(rule);
        path.AddRect({0, 0, 8, 8});
        path.AddRect({2, 2, 6, 6});
        Image target(10, 10);
        Canvas dc(target);
        dc.FillPath(path, 0xFF00FF00u);
        EXPECT_EQ(target.At(1, 1), 0xFF00FF00u);
        EXPECT_EQ(target.At(4, 4), rule == FillRule::NonZero ? 0xFF00FF00u : 0u);
        EXPECT_EQ(target.At(8, 8), 0u);
    }
}

TEST(Canvas, PathFillIsAntiAliased) {
    // A square from 0.5 to 2.5 covers pixel 0 and 2 by half and pixel 1 fully, in each direction.
    Path path(FillRule::NonZero);
    path.MoveTo(0.5f, 0.5f);
    path.LineTo(2.5f, 0.5f);
    path.LineTo(2.5f, 2.5f);
    path.LineTo(0.5f, 2.5f);
    path.Close();
    Image target(3, 3);
    Canvas dc(target);
    dc.FillPath(path, 0xFFFFFFFFu);
    EXPECT_EQ(target.At(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(target.At(0, 1) >> 24, 128u);
    EXPECT_EQ(target.At(0, 0) >> 24, 64u);

    // A circle of quadratic curves covers about pi r^2.
    Path circle(FillRule::EvenOdd);
    const float c = 10, r = 8;
    circle.MoveTo(c + r, c);
    circle.QuadTo(c + r, c + r, c, c + r);
    circle.QuadTo(c - r, c + r, c - r, c);
    circle.QuadTo(c - r, c - r, c, c - r);
    circle.QuadTo(c + r, c - r, c + r, c);
    circle.Close();
    Image big(20, 20);
    Canvas bdc(big);
    bdc.FillPath(circle, 0xFF000000u);
    double area = 0;
    for (Pixel p : big.Pixels()) area += (p >> 24) / 255.0;
    // Four quadratic arcs bulge a little outside the true circle (pi r^2 = 201).
    EXPECT_NEAR(area, 213.3, 1.0);  // exact area of the four parabolic segments + the inner square
}

TEST(Canvas, StrokePathOfRectangleOutline) {
    Path path;
    path.AddRect({2, 2, 8, 6});
    Image target(10, 8);
    Canvas dc(target);
    dc.StrokePath(path, 0xFF0000FFu, 2.0f);
    // A 2-wide pen centred on the edge covers one pixel each side; miter corners are square.
    EXPECT_EQ(target.At(1, 1), 0xFF0000FFu);
    EXPECT_EQ(target.At(2, 2), 0xFF0000FFu);
    EXPECT_EQ(target.At(8, 6), 0xFF0000FFu);
    EXPECT_EQ(target.At(0, 0), 0u);
    EXPECT_EQ(target.At(4, 4), 0u);
    EXPECT_EQ(target.At(9, 7), 0u);
}

// A clipped canvas makes every pixel inside its clip exactly as an unclipped one does and leaves
// every pixel outside alone: a part of a frame composed again on its own matches the whole.
TEST(Canvas, ClippedDrawingMatchesTheWholeInsideAndTouchesNothingOutside) {
    Image picture(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) picture.Set(x, y, Premultiply((60u + 30u * x) << 24 | (40u * y) << 16 | 0x80u));
    Path path(FillRule::NonZero);
    path.MoveTo(3.5f, 2.0f);
    path.LineTo(27.0f, 9.5f);
    path.LineTo(8.0f, 21.0f);
    const uint8_t coverage[6] = {0, 128, 255, 64, 200, 10};
    auto paint = [&](Canvas& dc) {
        dc.FillRect({0, 0, 32, 24}, 0xFF203040u);
        dc.DrawImage(&picture, 2, 3);                     // same size
        dc.DrawImage(&picture, Rect{9, 1, 30, 17});       // stretched
        dc.FillRect({5, 12, 25, 20}, 0x80FF8000u);
        dc.StrokeRect({1, 1, 20, 14}, 0xC000FF00u);
        dc.FillPath(path, 0xA0FFFFFFu);
        dc.StrokePath(path, 0xFF0000FFu, 1.5f);
        dc.FillMask(coverage, 3, 2, 3, 14, 6, 0xFFFF00FFu, Rect{0, 0, 32, 24});
        dc.CopyImage(picture, 20, 15);
    };
    Image whole(32, 24);
    Canvas full(whole);
    paint(full);
    for (const Rect clip : {Rect{0, 0, 32, 24}, Rect{10, 4, 22, 13}, Rect{0, 0, 5, 24}, Rect{29, 20, 40, 30},
                            Rect{6, 6, 6, 9}}) {
        Image part = Solid(32, 24, 0x12345678u);
        const Image untouched = part.Copy();
        Canvas dc(part, clip);
        // The area outside the clip starts as a stale picture, inside as the whole frame does.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                if (clip.Contains(x, y)) part.Set(x, y, 0);
        paint(dc);
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(part.At(x, y), clip.Contains(x, y) ? whole.At(x, y) : untouched.At(x, y))
                    << "clip " << clip.left << "," << clip.top << " at " << x << "," << y;
    }
}

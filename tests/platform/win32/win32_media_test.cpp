// WIC pictures, GDI glyphs and DirectShow sound of the Windows backend.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "gfx/path.h"
#include "platform/win32/win32_codec.h"
#include "platform/win32/win32_fonts.h"
#include "platform/win32/win32_sound.h"

namespace mivo::platform::win32 {
namespace {

// Opaque, half-transparent and clear pixels in distinct colours.
gfx::Image Sample() {
    // Each pixel is set in its premultiplied form, so the two translucent ones exercise the
    // straight and premultiplied conversion on the way through PNG, and the last stays fully clear
    // as zero.
    gfx::Image image(3, 2);
    image.Set(0, 0, gfx::Premultiply(0xFFFF0000));
    image.Set(1, 0, gfx::Premultiply(0xFF00FF00));
    image.Set(2, 0, gfx::Premultiply(0xFF0000FF));
    image.Set(0, 1, gfx::Premultiply(0x80FFFFFF));
    image.Set(1, 1, gfx::Premultiply(0x40204060));
    image.Set(2, 1, 0);
    return image;
}

// Takes out the byte at the given bit shift, with 24 giving alpha; Channel(0x80400000, 16) gives
// 0x40.
int Channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); }

TEST(Win32Codec, PngRoundTripKeepsEveryPixel) {
    Win32ImageCodec codec;
    const gfx::Image image = Sample();
    const std::vector<uint8_t> png = codec.EncodePng(image);
    ASSERT_GT(png.size(), 8u);
    // A PNG starts with 0x89 'P' 'N' 'G', so the second byte shows that a PNG came back, not some
    // other format.
    EXPECT_EQ(png[1], 'P');
    const gfx::Image back = codec.Decode(png);
    ASSERT_EQ(back.Width(), 3);
    ASSERT_EQ(back.Height(), 2);
    // Premultiplied -> straight -> premultiplied may move a channel by one.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            for (int shift : {0, 8, 16, 24}) {
                // Each pixel is compared one channel at a time, alpha included, to within one
                // step.
                EXPECT_NEAR(Channel(back.At(x, y), shift), Channel(image.At(x, y), shift), 1)
                    << x << "," << y << " shift " << shift;
            }
        }
    }
}

// JPEG has no alpha, so the decoded picture must be opaque and only close in colour.
TEST(Win32Codec, JpegIsOpaqueAndCloseToTheColoursOverBlack) {
    Win32ImageCodec codec;
    gfx::Image image(16, 16);
    for (gfx::Pixel& p : image.Pixels()) p = gfx::Premultiply(0xFF2080C0);
    image.Set(0, 0, gfx::Premultiply(0x00FFFFFF));  // clear: black in the picture
    const std::vector<uint8_t> jpeg = codec.EncodeJpeg(image, 95);
    ASSERT_GT(jpeg.size(), 3u);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);
    const gfx::Image back = codec.Decode(jpeg);
    ASSERT_EQ(back.Width(), 16);
    const gfx::Pixel mid = back.At(8, 8);
    // Decoded JPEG pixels carry full alpha, even though the source had a clear corner.
    EXPECT_EQ(mid >> 24, 0xFFu);
    // The JPEG is lossy even at quality 95, so each colour channel may move by up to eight.
    EXPECT_NEAR(Channel(mid, 16), 0x20, 8);
    EXPECT_NEAR(Channel(mid, 8), 0x80, 8);
    EXPECT_NEAR(Channel(mid, 0), 0xC0, 8);
}

TEST(Win32Codec, RefusesWhatIsNoPngOrJpeg) {
    Win32ImageCodec codec;
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'B', 'M', 0, 0, 0, 0},                                       // a bitmap file header
        {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13},  // a PNG cut after its signature
        {0xFF, 0xD8, 0xFF, 0xE0, 0, 16},                              // a JPEG cut in its first segment
    };
    // Each damaged or foreign input must give a null image, not an exception; the failure message
    // names the input by its size.
    for (const auto& bytes : cases) EXPECT_TRUE(codec.Decode(bytes).IsNull()) << bytes.size() << " bytes";
    // A null image encodes to no bytes in either format.
    EXPECT_TRUE(codec.EncodePng(gfx::Image()).empty());
    EXPECT_TRUE(codec.EncodeJpeg(gfx::Image(), 90).empty());
}

TEST(Win32Codec, DecodesTheGeneratedSkinSheets) {
    const std::filesystem::path uipic = std::filesystem::path(MIVO_RUNTIME_DIR) / "UIPIC";
    const std::filesystem::path png = uipic / "MainWindow_normal.png";
    const std::filesystem::path jpg = uipic / "Assignment" / "Button_Assignment_1.jpg";
    // The pictures are generated into the runtime folder, so the test is skipped rather than
    // failed when they are absent.
    if (!std::filesystem::exists(png) || !std::filesystem::exists(jpg)) GTEST_SKIP() << "no generated pictures";
    Win32ImageCodec codec;
    for (const auto& file : {png, jpg}) {
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses make this a vector built from two stream iterators rather than a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const gfx::Image image = codec.Decode(bytes);
        EXPECT_FALSE(image.IsNull()) << file.string();
    }
}

// A PNG declaring width x height: a real small file with its IHDR rewritten and its CRC made right.
std::vector<uint8_t> PngDeclaring(Win32ImageCodec& codec, uint32_t width, uint32_t height) {
    // A 16 x 16 opaque picture yields a valid PNG whose IHDR fields sit at fixed offsets: length
    // at 8, type at 12, width at 16, height at 20, CRC at 29.
    std::vector<uint8_t> png = codec.EncodePng(gfx::Image(16, 16, std::vector<gfx::Pixel>(256, 0xFF336699u)));
    auto put = [&](size_t at, uint32_t v) {
        // PNG stores integers big-endian, so the highest byte goes first.
        for (int i = 0; i < 4; ++i) png[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    uint32_t crc = 0xFFFFFFFFu;
    // The CRC-32 covers the four type bytes and the thirteen IHDR data bytes, which are offsets 12
    // to 28.
    for (size_t i = 12; i < 29; ++i) {
        crc ^= png[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied only on a set bit.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // The standard CRC-32 ends by complementing its register.
    put(29, ~crc);
    return png;
}

SIZE_T PeakCommit() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    // A failed query gives 0, which the caller treats as unusable.
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) ? counters.PeakPagefileUsage : 0;
}

// A header declaring a huge picture is refused from the frame's size, before pixel memory is
// committed (16384 x 16384 would take 1 GB).
TEST(Win32Codec, RefusesPicturesPastTheSideBoundBeforeAllocating) {
    Win32ImageCodec codec;
    const SIZE_T before = PeakCommit();
    ASSERT_NE(before, 0u);
    // The last case is only one over the bound on one side and is one row high, so the check must
    // be on each side, not on the total area.
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{16384, 16384}, {65535, 65535}, {kMaxPictureSide + 1, 1}}) {
        EXPECT_TRUE(codec.Decode(PngDeclaring(codec, w, h)).IsNull()) << w << "x" << h;
    }
    // The peak commit may grow by less than 256 MiB (268435456 bytes), a quarter of what the first
    // picture alone would need.
    EXPECT_LT(PeakCommit() - before, SIZE_T{256} << 20);
    // A picture exactly at the bound must still decode, so the check rejects only sides past it.
    const gfx::Image wide(kMaxPictureSide, 1, std::vector<gfx::Pixel>(kMaxPictureSide, 0xFF102030u));
    const gfx::Image back = codec.Decode(codec.EncodePng(wide));
    EXPECT_EQ(back.Width(), kMaxPictureSide);
    EXPECT_EQ(back.Height(), 1);
}

class Win32Fonts : public ::testing::Test {
protected:
    Win32FontService fonts;
};

TEST_F(Win32Fonts, ResolvesInstalledFamiliesAndSubstitutesMissingOnes) {
    const FaceId tahoma = fonts.Resolve("Tahoma");
    ASSERT_GE(tahoma, 0);
    EXPECT_EQ(fonts.FamilyName(tahoma), "Tahoma");
    // Family lookup ignores case and gives the same face id.
    EXPECT_EQ(fonts.Resolve("tahoma"), tahoma);

    const FaceId missing = fonts.Resolve("No Such Family 1234");
    ASSERT_GE(missing, 0);
    // An unknown family still resolves, but to an installed substitute that carries its own name.
    EXPECT_NE(fonts.FamilyName(missing), "No Such Family 1234");

    const FaceMetrics m = fonts.Metrics(tahoma);
    EXPECT_GT(m.units_per_em, 0);
    // Metrics are in design units: the ascent is over half an em, and ascent plus descent stays
    // under two ems.
    EXPECT_GT(m.ascent, m.units_per_em / 2);
    EXPECT_GT(m.descent, 0);
    EXPECT_LT(m.ascent + m.descent, m.units_per_em * 2);
}

TEST_F(Win32Fonts, RendersCoverageAndBlankGlyphs) {
    const FaceId face = fonts.Resolve("Tahoma");
    ASSERT_GE(face, 0);
    ASSERT_TRUE(fonts.HasGlyph(face, U'A'));
    const GlyphBitmap a = fonts.RenderGlyph(face, U'A', 20.0f);
    ASSERT_GT(a.width, 0);
    ASSERT_GT(a.height, 8);
    // The coverage holds one byte per pixel, width times height bytes in all.
    EXPECT_EQ(a.coverage.size(), static_cast<size_t>(a.width) * a.height);
    EXPECT_GT(a.top, 8);  // a capital stands well above the baseline
    EXPECT_GT(a.advance, 8.0f);
    uint8_t darkest = 0;
    for (uint8_t c : a.coverage) darkest = std::max(darkest, c);
    // At least one pixel of the solid stem must be fully covered.
    EXPECT_EQ(darkest, 255);

    const GlyphBitmap space = fonts.RenderGlyph(face, U' ', 20.0f);
    // A space has no bitmap but still moves the pen forward.
    EXPECT_TRUE(space.coverage.empty());
    EXPECT_GT(space.advance, 0.0f);

    // Twice the size: twice the advance (it comes from design units, not rounded pixels).
    const GlyphBitmap big = fonts.RenderGlyph(face, U'A', 40.0f);
    EXPECT_NEAR(big.advance, 2 * a.advance, 0.01f);
}

TEST_F(Win32Fonts, OutlinesAreClosedFiguresOnTheBaseline) {
    const FaceId face = fonts.Resolve("Tahoma");
    ASSERT_GE(face, 0);
    gfx::Path path;
    // The glyph is outlined at size 100 with its origin at x 10 and its baseline at y 200, and the
    // call returns the same advance that rendering gives.
    const float advance = fonts.AddGlyphOutline(face, U'O', 100.0f, 10.0f, 200.0f, path);
    EXPECT_NEAR(advance, fonts.RenderGlyph(face, U'O', 100.0f).advance, 0.01f);
    ASSERT_FALSE(path.IsEmpty());
    int figures = 0;
    // Each Close verb ends one figure; the bool adds one for every Close.
    for (auto verb : path.Verbs()) figures += verb == gfx::Path::Verb::Close;
    EXPECT_EQ(figures, 2);  // outer and inner ring of the O
    for (const gfx::PointF& p : path.Points()) {
        EXPECT_GE(p.x, 10.0f - 1);
        EXPECT_LE(p.x, 10.0f + advance + 1);
        EXPECT_LE(p.y, 200.0f + 5);   // barely below the baseline (overshoot)
        // The y axis grows downward, so points above the baseline have smaller y.
        EXPECT_GE(p.y, 200.0f - 100);  // within the em above it
    }
    gfx::Path blank;
    EXPECT_GT(fonts.AddGlyphOutline(face, U' ', 100.0f, 0, 0, blank), 0.0f);
    EXPECT_TRUE(blank.IsEmpty());
}

TEST_F(Win32Fonts, FallbackFindsAFaceForEachScriptOfTheLanguageMenu) {
    const FaceId latin = fonts.Resolve("Tahoma");
    ASSERT_GE(latin, 0);
    // A face that has the character is its own fallback.
    EXPECT_EQ(fonts.FaceFor(latin, U'A'), latin);
    // Chinese, Japanese kana, Korean and Thai letters of the menu.
    for (char32_t c : {U'\u7C73', U'\u30AB', U'\uD55C', U'\u0E44'}) {
        const FaceId face = fonts.FaceFor(latin, c);
        ASSERT_GE(face, 0);
        EXPECT_TRUE(fonts.HasGlyph(face, c)) << std::hex << static_cast<uint32_t>(c) << " in "
                                             << fonts.FamilyName(face);
    }
}

TEST(Win32Sound, AFileThatCannotBeRenderedIsReported) {
    Win32SoundService sound;
    // The file does not exist in the temp folder, so playing it must report failure.
    EXPECT_FALSE(sound.Play(std::filesystem::temp_directory_path() / "mivo-no-such-sound.wav"));
    sound.Stop();  // nothing plays: harmless
}

}  // namespace
}  // namespace mivo::platform::win32

// PNG and JPEG through the codec service: round trips, alpha, refusal of non-pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "resources/image_io.h"
#include "support/graphics_env.h"
#include "support/memory_bound.h"
#include "support/picture_bombs.h"
#include "platform/image_codec.h"

using namespace mivo;
using gfx::Image;
using gfx::Pixel;
using test::JpegDeclaring;
using test::kAddressSanitizer;
using test::PngDeclaring;
using test::RunsWithinMemory;

namespace {

class CodecTest : public ::testing::Test {
protected:
    test::GraphicsServices services;
    platform::ImageCodec& codec = *platform::Current().codec;
};

}  // namespace

TEST_F(CodecTest, PngRoundTripKeepsPremultipliedPixelsAndAlpha) {
    // Opaque, transparent and half-transparent pixels; premultiplied values that survive the
    // straight-alpha file exactly.
    Image img(3, 2, {0xFF102030u, 0x00000000u, 0x80400000u, 0x40202020u, 0xFFFFFFFFu, 0x01010101u});
    auto bytes = codec.EncodePng(img);
    ASSERT_FALSE(bytes.empty());
    Image back = codec.Decode(bytes);
    EXPECT_EQ(back, img);
}

TEST_F(CodecTest, JpegDecodesToOpaqueImageOfTheRightSize) {
    Image img(16, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) img.Set(x, y, x < 8 ? 0xFFFF0000u : 0xFF0000FFu);
    auto bytes = codec.EncodeJpeg(img, 95);
    ASSERT_GT(bytes.size(), 3u);
    EXPECT_EQ(bytes[0], 0xFF);
    Image back = codec.Decode(bytes);
    ASSERT_EQ(back.Width(), 16);
    ASSERT_EQ(back.Height(), 8);
    // Lossy: colours close to the source, every pixel opaque.
    Pixel left = back.At(2, 4), right = back.At(13, 4);
    EXPECT_EQ(left >> 24, 0xFFu);
    EXPECT_GT((left >> 16) & 0xFF, 0xE0u);
    EXPECT_LT(left & 0xFF, 0x30u);
    EXPECT_GT(right & 0xFF, 0xE0u);
    EXPECT_LT((right >> 16) & 0xFF, 0x30u);
}

TEST_F(CodecTest, RefusesWhatIsNoPicture) {
    const std::string text = "just some text, not a picture";
    EXPECT_TRUE(codec.Decode({reinterpret_cast<const uint8_t*>(text.data()), text.size()}).IsNull());
    EXPECT_TRUE(codec.Decode({}).IsNull());
    // A PNG cut short after its header and a JPEG with only its start marker.
    auto png = codec.EncodePng(Image(4, 4, std::vector<Pixel>(16, 0xFF00FF00u)));
    ASSERT_GT(png.size(), 40u);
    EXPECT_TRUE(codec.Decode(std::span(png).first(40)).IsNull());
    const uint8_t jpeg_start[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00};
    EXPECT_TRUE(codec.Decode(jpeg_start).IsNull());
    EXPECT_TRUE(codec.EncodePng(Image()).empty());
}

// A PNG chunk before the image data is given memory by its declared length before it is read: one
// claiming more than the file holds is refused before the codec sees the file (a 200-byte file
// once made the decoder ask for 1.6 GB). Chunks after the image data are never read.
TEST_F(CodecTest, PngChunksClaimingMoreThanTheFileAreRefusedBeforeDecoding) {
    struct CountingCodec final : platform::ImageCodec {
        platform::ImageCodec* real = nullptr;
        int decodes = 0;
        Image Decode(std::span<const uint8_t> bytes) override {
            ++decodes;
            return real->Decode(bytes);
        }
        std::vector<uint8_t> EncodePng(const Image& image) override { return real->EncodePng(image); }
        std::vector<uint8_t> EncodeJpeg(const Image& image, int q) override { return real->EncodeJpeg(image, q); }
    } counting;
    counting.real = &codec;
    platform::Services with_counting = platform::Current();
    with_counting.codec = &counting;
    platform::ScopedRun scope(with_counting);

    const std::vector<uint8_t> png = codec.EncodePng(Image(16, 16, std::vector<Pixel>(256, 0xFF336699u)));
    // A tEXt chunk inserted at `at`, declaring `length` bytes while holding 13.
    const auto with_text = [&](size_t at, uint32_t length) {
        const std::string text = std::string("Comment\0", 8) + "hello";
        std::vector<uint8_t> chunk(12 + text.size());
        test::PutBigEndian(chunk, 0, static_cast<uint32_t>(text.size()), 4);
        std::copy_n("tEXt", 4, chunk.begin() + 4);
        std::copy(text.begin(), text.end(), chunk.begin() + 8);
        test::PutBigEndian(chunk, 8 + text.size(), test::Crc32(&chunk[4], 4 + text.size()), 4);
        test::PutBigEndian(chunk, 0, length, 4);
        std::vector<uint8_t> out = png;
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), chunk.begin(), chunk.end());
        return out;
    };
    const size_t after_header = 33, before_end = png.size() - 12;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool decoded;
        int decodes;
    };
    const std::vector<Case> cases = {
        {"text chunk of its true length", with_text(after_header, 13), true, 1},
        {"text chunk claiming 1.5 GB", with_text(after_header, 0x60000000u), false, 0},
        // The file holds png.size() + 25 bytes; the chunk's data starts 41 bytes in and its CRC
        // takes 4 more.
        {"text chunk claiming the rest of the file", with_text(after_header, static_cast<uint32_t>(png.size()) - 20), false, 1},
        {"text chunk claiming one byte past the file", with_text(after_header, static_cast<uint32_t>(png.size()) - 19), false, 0},
        {"text chunk claiming 1.5 GB after the image data", with_text(before_end, 0x60000000u), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counting.decodes = 0;
        EXPECT_EQ(!DecodeImage(c.bytes).IsNull(), c.decoded);
        EXPECT_EQ(counting.decodes, c.decodes);
    }
}

TEST_F(CodecTest, FilesThroughTheCoreHelpers) {
    test::TempFolder temp;
    const auto& dir = temp.path();
    Image img(2, 2, {0xFF000000u, 0xFF0000FFu, 0x80000080u, 0u});
    ASSERT_TRUE(SavePng(img, dir / "a.png"));
    EXPECT_EQ(LoadPng(dir / "a.png"), img);
    EXPECT_TRUE(LoadPng(dir / "missing.png").IsNull());
    EXPECT_FALSE(SavePng(img, dir / "no_such_folder" / "a.png"));
}

TEST(CodecWithoutService, NothingDecodes) {
    platform::Services none;
    platform::ScopedRun scope(none);
    const uint8_t bytes[] = {0x89, 'P', 'N', 'G'};
    EXPECT_TRUE(DecodeImage(bytes).IsNull());
    EXPECT_FALSE(SavePng(Image(1, 1), "/tmp/never_written.png"));
}

// Files in the other PNG colour types, made by hand in tests/fixtures/png: each decodes to the
// premultiplied pixels it describes.
TEST_F(CodecTest, PngColourTypesDecodeToPremultipliedArgb) {
    struct Case {
        const char* file;
        std::vector<Pixel> expected;
    };
    const Case cases[] = {
        {"gray8.png", {0xFF000000u, 0xFFFFFFFFu}},
        {"palette_trns.png", {0xFFFF0000u, 0x80000080u}},
        {"rgba16.png", {0x80008000u}},
        {"gray_alpha.png", {0x00000000u, 0xFF808080u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Image img = DecodeImage(ReadFileBytes(std::string(MIVO_TEST_FIXTURES) + "/png/" + c.file));
        ASSERT_EQ(img.Width(), static_cast<int>(c.expected.size()));
        ASSERT_EQ(img.Height(), 1);
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(img.At(static_cast<int>(i), 0), c.expected[i]) << i;
    }
}

// Row by row (what the skin uses for sheets it only cuts from): the same pixels as the whole
// picture for every PNG colour type, interlaced PNG and JPEG, and the same verdict on a file cut
// short.
TEST_F(CodecTest, RowByRowGivesThePixelsOfTheWholePicture) {
    struct Collect final : platform::RowSink {
        int width = 0, height = 0, next = 0;
        std::vector<Pixel> pixels;
        bool in_order = true;
        bool Begin(int w, int h) override {
            width = w;
            height = h;
            return true;
        }
        void Row(int y, std::span<const Pixel> row) override {
            in_order = in_order && y == next++ && static_cast<int>(row.size()) == width;
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    };
    const auto fixture = [](const char* name) { return ReadFileBytes(std::string(MIVO_TEST_FIXTURES) + "/png/" + name); };
    Image sheet(97, 61);
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x) sheet.Set(x, y, gfx::Premultiply(static_cast<uint32_t>(x * 2 + y) << 24 | 0x3366CCu | x << 8));
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } files[] = {
        {"rgba with every alpha", codec.EncodePng(sheet)},
        {"gray8", fixture("gray8.png")},
        {"gray_alpha", fixture("gray_alpha.png")},
        {"palette_trns", fixture("palette_trns.png")},
        {"rgba16", fixture("rgba16.png")},
        {"interlaced rgba", fixture("interlaced_rgba.png")},
        {"jpeg", codec.EncodeJpeg(sheet, 90)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        const Image whole = DecodeImage(f.bytes);
        ASSERT_FALSE(whole.IsNull());
        Collect rows;
        ASSERT_TRUE(DecodeImageRows(f.bytes, kMaxPicturePixels, rows));
        EXPECT_TRUE(rows.in_order);
        EXPECT_EQ(rows.next, whole.Height());
        EXPECT_EQ(Image(rows.width, rows.height, rows.pixels), whole);
        // Cut short, a PNG fails either way (a JPEG decoder ends the picture where its data ends).
        const std::span<const uint8_t> cut = std::span(f.bytes).first(f.bytes.size() * 2 / 3);
        Collect cut_short;
        EXPECT_EQ(DecodeImageRows(cut, kMaxPicturePixels, cut_short), !DecodeImage(cut).IsNull());
        if (f.bytes[0] == 0x89) {
            EXPECT_TRUE(DecodeImage(cut).IsNull());
        }
    }
    // A sink that refuses the size stops the decode before any row.
    struct Refuse final : platform::RowSink {
        int rows = 0;
        bool Begin(int, int) override { return false; }
        void Row(int, std::span<const Pixel>) override { ++rows; }
    } refuse;
    EXPECT_FALSE(DecodeImageRows(files[0].bytes, kMaxPicturePixels, refuse));
    EXPECT_EQ(refuse.rows, 0);
}

// Decoder bombs: small, valid-looking files whose header declares a huge picture (made from a real
// small file by rewriting the declared size, support/picture_bombs.h).
TEST_F(CodecTest, BombsDeclaringHugePicturesAreRefusedBeforeAllocating) {
    if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> bombs = {
        {"png 16384x16384", PngDeclaring(codec, 16384, 16384)},
        {"png 65535x65535", PngDeclaring(codec, 65535, 65535)},
        {"png 2^31-1 wide", PngDeclaring(codec, 0x7FFFFFFFu, 1)},
        {"png one pixel past the side bound", PngDeclaring(codec, platform::kMaxPictureSide + 1, 1)},
        {"jpeg 16384x16384", JpegDeclaring(codec, 16384, 16384, false)},
        {"progressive jpeg 16384x16384", JpegDeclaring(codec, 16384, 16384, true)},
        {"jpeg 65535x65535", JpegDeclaring(codec, 65535, 65535, false)},
        {"jpeg one pixel past the side bound", JpegDeclaring(codec, 1, platform::kMaxPictureSide + 1, false)},
    };
    // At the bound on both sides: 64 MB of pixels, which must still load under the limit.
    const Image largest(platform::kMaxPictureSide, platform::kMaxPictureSide,
                        std::vector<Pixel>(static_cast<size_t>(platform::kMaxPictureSide) * platform::kMaxPictureSide,
                                           0xFF204060u));
    const std::vector<uint8_t> largest_png = codec.EncodePng(largest);
    ASSERT_FALSE(largest_png.empty());
    EXPECT_TRUE(RunsWithinMemory(256u << 20, 20, [&] {
        bool ok = true;
        for (const Case& c : bombs) {
            if (!DecodeImage(c.bytes).IsNull()) {
                std::fprintf(stderr, "decoded: %s\n", c.what);
                ok = false;
            }
        }
        const Image back = DecodeImage(largest_png);
        if (back.Width() != largest.Width() || back.Height() != largest.Height() || back.At(4095, 4095) != 0xFF204060u) {
            std::fprintf(stderr, "the largest allowed picture did not load\n");
            ok = false;
        }
        return ok;
    }));
}

TEST_F(CodecTest, CallersCanAskForASmallerPixelBound) {
    const std::vector<uint8_t> png = codec.EncodePng(Image(100, 50, std::vector<Pixel>(5000, 0xFF000000u)));
    const std::vector<uint8_t> jpeg = codec.EncodeJpeg(Image(100, 50, std::vector<Pixel>(5000, 0xFF000000u)), 90);
    for (const auto* bytes : {&png, &jpeg}) {
        EXPECT_TRUE(DecodeImage(*bytes, 4999).IsNull());
        const Image at_bound = DecodeImage(*bytes, 5000);
        EXPECT_EQ(at_bound.Width(), 100);
        EXPECT_EQ(at_bound.Height(), 50);
    }
}

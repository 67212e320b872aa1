// Fuzz target: picture decoding (PNG and JPEG) through the Linux codecs, as the skin loader calls
// it (whole, and row by row), and the whole-file check that comes before a deferred decode. A decoded picture has the size its header declares and no more pixels than allowed.
//
// DecodeImage finds its codec in the process-wide services, so the codec is installed once for
// the whole run before the first input.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "resources/image_io.h"
#include "platform/image_codec.h"
#include "platform/linux/codec_linux.h"
#include "platform/platform.h"
#include "fuzz/require.h"

namespace {

// A million pixels (4 MB decoded): enough for every skin picture, and quick to refuse or decode.
constexpr int64_t kFuzzMaxPixels = int64_t{1} << 20;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static mivo::platform::linux_backend::LinuxImageCodec codec;
    mivo::platform::Services services;
    services.codec = &codec;
    static mivo::platform::ScopedRun installed(services);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the input's bytes, so a read past a cut-short file is caught.
    const auto copy = std::make_unique<uint8_t[]>(size ? size : 1);
    if (size) std::copy(data, data + size, copy.get());
    const std::span<const uint8_t> bytes(copy.get(), size);

    const std::optional<mivo::gfx::Size> declared = mivo::DeclaredImageSize(bytes);
    // The check a deferred picture passes when it is loaded: only files with a declared size pass.
    if (mivo::IsWholeImageFile(bytes)) FUZZ_REQUIRE(declared.has_value());
    const mivo::gfx::Image image = mivo::DecodeImage(bytes, kFuzzMaxPixels);
    if (!image.IsNull()) {
        FUZZ_REQUIRE(declared && image.Width() == declared->cx && image.Height() == declared->cy);
        FUZZ_REQUIRE(int64_t{image.Width()} * image.Height() <= kFuzzMaxPixels);
    }
    // Row by row (how sheets that are only cut from are decoded): rows in order, of the declared
    // size, and when both ways decode, the same pixels.
    struct Rows final : mivo::platform::RowSink {
        int width = 0, height = 0, next = 0;
        std::vector<mivo::gfx::Pixel> pixels;
        bool Begin(int w, int h) override {
            width = w;
            height = h;
            return true;
        }
        void Row(int y, std::span<const mivo::gfx::Pixel> row) override {
            FUZZ_REQUIRE(y == next++ && static_cast<int>(row.size()) == width && y < height);
            pixels.insert(pixels.end(), row.begin(), row.end());
        }
    } rows;
    if (mivo::DecodeImageRows(bytes, kFuzzMaxPixels, rows)) {
        FUZZ_REQUIRE(declared && rows.width == declared->cx && rows.height == declared->cy && rows.next == rows.height);
        if (!image.IsNull()) FUZZ_REQUIRE(mivo::gfx::Image(rows.width, rows.height, std::move(rows.pixels)) == image);
    }
    return 0;
}

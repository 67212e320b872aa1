// Picture files to images and back, through the platform's image codec (which is why it lives
// above gfx).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "gfx/geometry.h"
#include "gfx/image.h"

namespace mivo {

namespace platform {
class ImageCodec;
class RowSink;
}

// The whole content of a file; empty when it cannot be read (or is empty).
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);

// The most pixels one picture may have: kMaxPictureSide squared (16 M pixels, 64 MB decoded).
inline constexpr int64_t kMaxPicturePixels = int64_t{4096} * 4096;

// The size a PNG or JPEG file declares in its header (the PNG's IHDR, the JPEG's first frame
// header), read without decoding; nothing when the bytes are neither or the header is cut short.
std::optional<gfx::Size> DeclaredImageSize(std::span<const uint8_t> bytes);

// True when the bytes are a PNG or JPEG file that is whole, checked without decoding: a PNG's
// chunks each within the file and with a matching CRC, up to IEND; a JPEG's start and end
// markers. A file cut short, or random bytes, is not. (A deferred picture is checked this way
// when it is loaded; its pixels are decoded when it is first drawn.)
bool IsWholeImageFile(std::span<const uint8_t> bytes);

// Decodes PNG or JPEG bytes; a null image without a codec, for bytes it cannot decode, for a
// picture whose declared size is unknown or has more than `max_pixels` pixels, for a PNG with a
// chunk before its image data that claims more bytes than the file holds (both refused before
// decoding), or when memory runs out.
gfx::Image DecodeImage(std::span<const uint8_t> bytes, int64_t max_pixels = kMaxPicturePixels);
// The same with the given codec instead of the run's: for a helper thread, which has no run.
gfx::Image DecodeImage(platform::ImageCodec* codec, std::span<const uint8_t> bytes, int64_t max_pixels);
// DecodeImage's checks, then the picture row by row into `sink` (ImageCodec::DecodeRows): true when
// every row was handed over. A sink may see some rows of a picture that then fails.
bool DecodeImageRows(std::span<const uint8_t> bytes, int64_t max_pixels, platform::RowSink& sink);

// Loads a PNG or JPEG file (read whole into memory first); a null image on any failure.
gfx::Image LoadPng(const std::filesystem::path& path);

// Writes the image as PNG or JPEG; false on any failure (no codec, null image, write error).
bool SavePng(const gfx::Image& image, const std::filesystem::path& path);
bool SaveJpeg(const gfx::Image& image, const std::filesystem::path& path, int quality = 90);

}  // namespace mivo

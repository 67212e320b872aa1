// Image codec service: picture files (PNG, JPEG) to premultiplied images and back.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gfx/image.h"

namespace mivo::platform {

// The largest picture side any codec decodes. The skin's largest pictures are 800 x 500; 4096 on a
// side leaves room for a redrawn skin five times as wide, yet caps one decoded picture at 16 M
// pixels (64 MB), where a file's header could otherwise claim 4 G pixels from a few bytes.
inline constexpr int kMaxPictureSide = 4096;

// Takes a decoded picture a row at a time (ImageCodec::DecodeRows).
class RowSink {
public:
    virtual ~RowSink() = default;
    // The picture's size, before any row; false refuses the picture and stops the decode.
    virtual bool Begin(int width, int height) = 0;
    // Row y of premultiplied pixels (width of them); rows come in order, 0 to height - 1.
    virtual void Row(int y, std::span<const gfx::Pixel> pixels) = 0;
};

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // Decodes the bytes of a PNG or JPEG file (recognised by content, not by name) into a
    // premultiplied image; a null image when the bytes are no picture this codec can decode, when
    // the picture is larger than kMaxPictureSide on a side (refused from its header, before any
    // pixel memory is taken) or when memory runs out. Safe to call from any thread, also while
    // another thread decodes (the skin decodes sheets ahead on a helper thread).
    virtual gfx::Image Decode(std::span<const uint8_t> bytes) = 0;
    // Decodes like Decode and hands the picture to `sink` row by row, without holding it whole
    // where the format allows (a caller that only cuts parts of it then never holds it whole);
    // true when every row was handed over. By default the whole picture is decoded first.
    virtual bool DecodeRows(std::span<const uint8_t> bytes, RowSink& sink) {
        const gfx::Image image = Decode(bytes);
        if (image.IsNull() || !sink.Begin(image.Width(), image.Height())) return false;
        for (int y = 0; y < image.Height(); ++y)
            sink.Row(y, std::span<const gfx::Pixel>(image.Row(y), static_cast<size_t>(image.Width())));
        return true;
    }
    // PNG file bytes of the image (8-bit RGBA, straight alpha); empty on failure or a null image.
    virtual std::vector<uint8_t> EncodePng(const gfx::Image& image) = 0;
    // JPEG file bytes (alpha dropped after compositing over black); empty on failure or a null image.
    virtual std::vector<uint8_t> EncodeJpeg(const gfx::Image& image, int quality) = 0;
};

}  // namespace mivo::platform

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

class ImageCodec {
public:
    virtual ~ImageCodec() = default;
    // Decodes the bytes of a PNG or JPEG file (recognised by content, not by name) into a
    // premultiplied image; a null image when the bytes are no picture this codec can decode, when
    // the picture is larger than kMaxPictureSide on a side (refused from its header, before any
    // pixel memory is taken) or when memory runs out. Safe to call from any thread, also while
    // another thread decodes (the skin decodes sheets ahead on a helper thread).
    virtual gfx::Image Decode(std::span<const uint8_t> bytes) = 0;
    // PNG file bytes of the image (8-bit RGBA, straight alpha); empty on failure or a null image.
    virtual std::vector<uint8_t> EncodePng(const gfx::Image& image) = 0;
    // JPEG file bytes (alpha dropped after compositing over black); empty on failure or a null image.
    virtual std::vector<uint8_t> EncodeJpeg(const gfx::Image& image, int quality) = 0;
};

}  // namespace mivo::platform

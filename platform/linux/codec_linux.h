// Linux image codec: PNG through libpng, JPEG through libjpeg(-turbo).
#pragma once
#include "platform/image_codec.h"

namespace mivo::platform::linux_backend {

// Decode picks PNG or JPEG by the file's first bytes; DecodeRows streams only non-interlaced PNGs.
class LinuxImageCodec final : public ImageCodec {
public:
    gfx::Image Decode(std::span<const uint8_t> bytes) override;
    bool DecodeRows(std::span<const uint8_t> bytes, RowSink& sink) override;
    std::vector<uint8_t> EncodePng(const gfx::Image& image) override;
    std::vector<uint8_t> EncodeJpeg(const gfx::Image& image, int quality) override;
};

// Return a null image on failure; they need no codec object.
gfx::Image DecodePng(std::span<const uint8_t> bytes);
gfx::Image DecodeJpeg(std::span<const uint8_t> bytes);

}  // namespace mivo::platform::linux_backend

// Windows image codec through the Windows Imaging Component.
#pragma once
#include "platform/image_codec.h"

namespace mivo::platform::win32 {

class Win32ImageCodec final : public ImageCodec {
public:
    gfx::Image Decode(std::span<const uint8_t> bytes) override;
    std::vector<uint8_t> EncodePng(const gfx::Image& image) override;
    std::vector<uint8_t> EncodeJpeg(const gfx::Image& image, int quality) override;
};

}  // namespace mivo::platform::win32

// Picture bombs for the tests: small, valid-looking PNG and JPEG files whose header declares a huge
// picture, made from a real small file by rewriting the declared size.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/image.h"
#include "platform/image_codec.h"

namespace mivo::test {

inline uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline void PutBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

// A PNG declaring width x height: the IHDR chunk (always first) rewritten, its CRC made right.
inline std::vector<uint8_t> PngDeclaring(platform::ImageCodec& codec, uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = codec.EncodePng(gfx::Image(16, 16, std::vector<gfx::Pixel>(256, 0xFF336699u)));
    PutBigEndian(png, 16, width, 4);
    PutBigEndian(png, 20, height, 4);
    PutBigEndian(png, 29, Crc32(&png[12], 17), 4);
    return png;
}

// A JPEG declaring width x height, baseline or (by its frame marker) progressive.
inline std::vector<uint8_t> JpegDeclaring(platform::ImageCodec& codec, uint16_t width, uint16_t height,
                                          bool progressive) {
    std::vector<uint8_t> jpeg = codec.EncodeJpeg(gfx::Image(16, 16, std::vector<gfx::Pixel>(256, 0xFF336699u)), 90);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            if (progressive) jpeg[i + 1] = 0xC2;
            PutBigEndian(jpeg, i + 5, height, 2);
            PutBigEndian(jpeg, i + 7, width, 2);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the encoded JPEG";
    return jpeg;
}

}  // namespace mivo::test

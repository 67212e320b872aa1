// JPEG decoding and encoding with libjpeg(-turbo) from and to memory.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <new>

#include <jpeglib.h>

#include "platform/linux/codec_linux.h"

namespace mivo::platform::linux_backend {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back instead.
struct ErrorJump {
    // The first member, so the error-manager pointer libjpeg keeps is also the address of the
    // whole ErrorJump that OnError casts back to.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Makes the matching setjmp return 1, into the caller's cleanup branch.
[[noreturn]] void OnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Drops libjpeg's warnings and trace messages instead of printing them.
void Quiet(j_common_ptr, int) {}

}  // namespace

// Gives a null image on a bad header, a side out of bounds, a failed allocation or any libjpeg
// error; otherwise an opaque picture.
gfx::Image DecodeJpeg(std::span<const uint8_t> bytes) {
    // Everything with a destructor lives outside the setjmp region, so a jump skips none.
    std::vector<gfx::Pixel> px;
    std::vector<uint8_t> line;
    int w = 0, h = 0;
    jpeg_decompress_struct info;
    ErrorJump err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = Quiet;
    // Reached a second time only through OnError: the decompressor is destroyed, and the vectors
    // are freed on the ordinary return.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    // The sides are checked from the header alone, before any pixel memory is taken.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width == 0 || info.image_height == 0 ||
        info.image_width > static_cast<unsigned>(kMaxPictureSide) ||
        info.image_height > static_cast<unsigned>(kMaxPictureSide)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // Grayscale and colour JPEGs alike come out as 3 bytes per pixel, which the unpacking loop
    // below relies on.
    info.out_color_space = JCS_RGB;
    // Enough for the whole-picture coefficient buffers of a progressive picture at the side bound
    // (3 components of 2-byte coefficients); libjpeg fails rather than go past it.
    info.mem->max_memory_to_use = 3L * 2 * kMaxPictureSide * kMaxPictureSide + (16L << 20);
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    // The failure is caught here so the decompressor is still destroyed; at the side bound `px` is
    // 16 M pixels, 64 MB.
    try {
        px.resize(static_cast<size_t>(w) * h);
        line.resize(static_cast<size_t>(w) * info.output_components);
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    // One scanline at a time into `line`, packed as 0xFFRRGGBB; full alpha means the pixel is
    // already premultiplied.
    while (info.output_scanline < info.output_height) {
        int y = static_cast<int>(info.output_scanline);
        JSAMPROW row = line.data();
        jpeg_read_scanlines(&info, &row, 1);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &line[static_cast<size_t>(x) * 3];
            px[static_cast<size_t>(y) * w + x] = 0xFF000000u | static_cast<uint32_t>(p[0]) << 16 |
                                                 static_cast<uint32_t>(p[1]) << 8 | p[2];
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return gfx::Image(w, h, std::move(px));
}

std::vector<uint8_t> LinuxImageCodec::EncodeJpeg(const gfx::Image& image, int quality) {
    if (image.IsNull()) return {};
    std::vector<uint8_t> line(static_cast<size_t>(image.Width()) * 3);
    std::vector<uint8_t> out;
    // libjpeg allocates and grows this buffer; it is freed with free on both the error and the
    // success path.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_compress_struct info;
    ErrorJump err;
    info.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.mgr.emit_message = Quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.Width());
    info.image_height = static_cast<JDIMENSION>(image.Height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Quality is clamped to 1..100, so 0 becomes 1 and 150 becomes 100; TRUE keeps the
    // quantisation tables within baseline limits.
    jpeg_set_quality(&info, quality < 1 ? 1 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Premultiplied colour is the colour composited over black.
        const gfx::Pixel* src = image.Row(static_cast<int>(info.next_scanline));
        for (int x = 0; x < image.Width(); ++x) {
            // The alpha byte of 0xAARRGGBB is dropped, leaving red, green and blue.
            line[static_cast<size_t>(x) * 3 + 0] = static_cast<uint8_t>(src[x] >> 16);
            line[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(src[x] >> 8);
            line[static_cast<size_t>(x) * 3 + 2] = static_cast<uint8_t>(src[x]);
        }
        JSAMPROW row = line.data();
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

}  // namespace mivo::platform::linux_backend

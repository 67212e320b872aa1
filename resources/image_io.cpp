// Picture files through the image codec service.
#include "resources/image_io.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <new>

#include "platform/image_codec.h"
#include "platform/platform.h"

namespace mivo {

using gfx::Image;
using gfx::Size;

namespace {

// Picture files are read whole; anything larger than this is no picture of ours (the skin's
// largest file is under 100 KB, and a picture at the pixel bound compresses to less).
constexpr uintmax_t kMaxFileBytes = 32u << 20;

uint32_t BigEndian(std::span<const uint8_t> b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | b[at + i];
    return v;
}

std::optional<Size> JpegFrameSize(std::span<const uint8_t> b) {
    // Marker segments after the start marker, up to the first frame header (SOF0-SOF15 but DHT,
    // JPG and DAC, which share the range); a scan before any frame header means no size.
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) {  // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            i += 2;
            continue;
        }
        const uint32_t length = BigEndian(b, i + 2, 2);
        if (length < 2) return std::nullopt;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            if (length < 7 || i + 9 > b.size()) return std::nullopt;
            return Size{static_cast<int>(BigEndian(b, i + 7, 2)), static_cast<int>(BigEndian(b, i + 5, 2))};
        }
        if (marker == 0xDA || marker == 0xD9) return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

// The PNG chunk CRC, eight bytes a step (every picture file is checked whole when it is loaded).
uint32_t Crc32(std::span<const uint8_t> bytes) {
    static const auto table = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][n] = c;
        }
        for (uint32_t n = 0; n < 256; ++n)
            for (size_t k = 1; k < 8; ++k) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        const uint32_t lo = c ^ (uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 | uint32_t{bytes[i + 2]} << 16 |
                                 uint32_t{bytes[i + 3]} << 24);
        c = table[7][lo & 0xFF] ^ table[6][(lo >> 8) & 0xFF] ^ table[5][(lo >> 16) & 0xFF] ^ table[4][lo >> 24] ^
            table[3][bytes[i + 4]] ^ table[2][bytes[i + 5]] ^ table[1][bytes[i + 6]] ^ table[0][bytes[i + 7]];
    }
    for (; i < bytes.size(); ++i) c = table[0][(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// True when every PNG chunk before the image data lies within the file. The decoder takes memory
// for such a chunk (a text, a colour profile) from the length it declares before reading it, so a
// file of a few bytes claiming a 1.5 GB chunk would otherwise ask for 1.5 GB. The image data
// itself is read in pieces, whatever its chunks claim.
bool PngChunksBeforeImageDataFit(std::span<const uint8_t> bytes) {
    size_t at = 8;
    while (at + 8 <= bytes.size()) {
        if (std::equal(bytes.begin() + at + 4, bytes.begin() + at + 8, "IDAT")) return true;
        const uint32_t length = BigEndian(bytes, at, 4);
        if (at + 12 > bytes.size() || length > bytes.size() - at - 12) return false;
        at += 12 + length;
    }
    return true;  // cut short before the image data: the decoder fails on its own
}

bool WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

static_assert(kMaxPicturePixels == int64_t{platform::kMaxPictureSide} * platform::kMaxPictureSide);

}  // namespace

std::optional<Size> DeclaredImageSize(std::span<const uint8_t> bytes) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 24 && std::equal(kPng, kPng + 8, bytes.begin())) {
        // The IHDR chunk comes first: length, "IHDR", then width and height.
        if (!std::equal(bytes.begin() + 12, bytes.begin() + 16, "IHDR")) return std::nullopt;
        const uint32_t w = BigEndian(bytes, 16, 4), h = BigEndian(bytes, 20, 4);
        if (w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
        return Size{static_cast<int>(w), static_cast<int>(h)};
    }
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return JpegFrameSize(bytes);
    return std::nullopt;
}

bool IsWholeImageFile(std::span<const uint8_t> bytes) {
    if (!DeclaredImageSize(bytes)) return false;
    if (bytes[0] == 0xFF) {
        // An end marker after the start marker (a decoder stops there; trailing bytes are allowed).
        for (size_t i = bytes.size() - 1; i > 2; --i)
            if (bytes[i] == 0xD9 && bytes[i - 1] == 0xFF) return true;
        return false;
    }
    // PNG: signature, then chunks (length, type, data, CRC of type and data) up to IEND.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = BigEndian(bytes, at, 4);
        if (length > bytes.size() - at - 12) return false;
        if (Crc32(bytes.subspan(at + 4, length + 4)) != BigEndian(bytes, at + 8 + length, 4)) return false;
        const bool end = std::equal(bytes.begin() + at + 4, bytes.begin() + at + 8, "IEND");
        at += 12 + length;
        if (end) return true;
    }
    return false;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    // Only regular files: a folder opens as a stream on some systems and reports a bogus size.
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return bytes;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size == 0 || size > kMaxFileBytes) return bytes;
    std::ifstream in(path, std::ios::binary);
    if (!in) return bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) bytes.clear();
    return bytes;
}

Image DecodeImage(std::span<const uint8_t> bytes, int64_t max_pixels) {
    return DecodeImage(platform::Current().codec, bytes, max_pixels);
}

namespace {

// The size a decodable picture declares, when it is within `max_pixels`: the checks both decodes
// make before the codec sees the bytes.
std::optional<Size> CheckedSize(std::span<const uint8_t> bytes, int64_t max_pixels) {
    if (bytes.empty()) return std::nullopt;
    max_pixels = std::min(max_pixels, kMaxPicturePixels);
    // The size is checked from the header before the codec takes any memory for pixels.
    const std::optional<Size> declared = DeclaredImageSize(bytes);
    if (!declared || declared->cx <= 0 || declared->cy <= 0 || int64_t{declared->cx} * declared->cy > max_pixels)
        return std::nullopt;
    if (bytes[0] == 0x89 && !PngChunksBeforeImageDataFit(bytes)) return std::nullopt;
    return declared;
}

// Passes rows on to `sink` once the codec has read the size that was checked.
class CheckedSink final : public platform::RowSink {
public:
    CheckedSink(Size declared, platform::RowSink& sink) : declared_(declared), sink_(sink) {}
    bool Begin(int width, int height) override {
        if (width != declared_.cx || height != declared_.cy) return false;
        try {
            return sink_.Begin(width, height);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    void Row(int y, std::span<const gfx::Pixel> pixels) override { sink_.Row(y, pixels); }

private:
    Size declared_;
    platform::RowSink& sink_;
};

}  // namespace

bool DecodeImageRows(std::span<const uint8_t> bytes, int64_t max_pixels, platform::RowSink& sink) {
    platform::ImageCodec* codec = platform::Current().codec;
    const std::optional<Size> declared = CheckedSize(bytes, max_pixels);
    if (!codec || !declared) return false;
    CheckedSink checked(*declared, sink);
    try {
        return codec->DecodeRows(bytes, checked);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

Image DecodeImage(platform::ImageCodec* codec, std::span<const uint8_t> bytes, int64_t max_pixels) {
    const std::optional<Size> declared = CheckedSize(bytes, max_pixels);
    if (!codec || !declared) return {};
    Image image;
    try {
        image = codec->Decode(bytes);
    } catch (const std::bad_alloc&) {
        return {};
    }
    // The codec read the same header; a picture of another size is not the one that was checked.
    if (image.Width() != declared->cx || image.Height() != declared->cy) return {};
    return image;
}

Image LoadPng(const std::filesystem::path& path) { return DecodeImage(ReadFileBytes(path)); }

bool SavePng(const Image& image, const std::filesystem::path& path) {
    platform::ImageCodec* codec = platform::Current().codec;
    return codec && !image.IsNull() && WriteFileBytes(path, codec->EncodePng(image));
}

bool SaveJpeg(const Image& image, const std::filesystem::path& path, int quality) {
    platform::ImageCodec* codec = platform::Current().codec;
    return codec && !image.IsNull() && WriteFileBytes(path, codec->EncodeJpeg(image, quality));
}

}  // namespace mivo

// Premultiplied ARGB32 images: construction, cutting, and the premultiply conversions.
#include "gfx/image.h"

#include <algorithm>

namespace mivo::gfx {

namespace {
// x * a / 255, rounded to nearest, for x, a in 0..255.
inline uint32_t MulDiv255(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}
}  // namespace

Pixel Premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 255) return argb;
    if (a == 0) return 0;
    uint32_t r = MulDiv255((argb >> 16) & 0xFF, a);
    uint32_t g = MulDiv255((argb >> 8) & 0xFF, a);
    uint32_t b = MulDiv255(argb & 0xFF, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

uint32_t Unpremultiply(Pixel p) {
    uint32_t a = p >> 24;
    if (a == 255) return p;
    if (a == 0) return 0;
    auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

Image::Image(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

Image::Image(int width, int height, std::vector<Pixel> pixels) {
    // A pixel vector that does not match the size would make Row() read out of bounds: null instead.
    if (width <= 0 || height <= 0) return;
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    width_ = width;
    height_ = height;
    pixels_ = std::move(pixels);
}

Image Image::Deferred(int width, int height, std::shared_ptr<PixelSource> source) {
    Image out;
    if (width <= 0 || height <= 0 || !source) return out;
    out.width_ = width;
    out.height_ = height;
    out.source_ = std::move(source);
    return out;
}

void Image::MakePixels() const {
    // The source is let go first: whatever Make does, it runs once for this image.
    const std::shared_ptr<PixelSource> source = std::move(source_);
    source_.reset();
    std::vector<Pixel> made = source->Make(source.use_count() == 1);
    const size_t count = static_cast<size_t>(width_) * static_cast<size_t>(height_);
    if (made.size() == count) {
        pixels_ = std::move(made);
    } else {
        pixels_.assign(count, 0);
    }
}

std::vector<Pixel> Image::ReleasePixels() {
    Realize();
    std::vector<Pixel> out = std::move(pixels_);
    pixels_.clear();
    width_ = height_ = 0;
    return out;
}

bool Image::operator==(const Image& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    const auto a = Pixels(), b = other.Pixels();
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

Image Image::Cut(const Rect& area) const {
    if (IsNull() || area.IsEmpty()) return {};
    if (area.left < 0 || area.top < 0 || area.right > width_ || area.bottom > height_) return {};
    // Rows appended to reserved memory: the pixels are written once, not cleared first.
    std::vector<Pixel> pixels;
    pixels.reserve(static_cast<size_t>(area.Width()) * static_cast<size_t>(area.Height()));
    for (int y = area.top; y < area.bottom; ++y) {
        const Pixel* src = Row(y) + area.left;
        pixels.insert(pixels.end(), src, src + area.Width());
    }
    return Image(area.Width(), area.Height(), std::move(pixels));
}

}  // namespace mivo::gfx

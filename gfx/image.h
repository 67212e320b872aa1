// Images: premultiplied ARGB32 pixels owned by the image; a null image is valid and draws nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "gfx/geometry.h"

namespace mivo::gfx {

// One pixel, 0xAARRGGBB with the colour channels premultiplied by alpha.
using Pixel = uint32_t;

// Premultiplies a straight-alpha 0xAARRGGBB colour.
Pixel Premultiply(uint32_t argb);
// Undoes Premultiply (rounded); a pixel with alpha 0 gives 0.
uint32_t Unpremultiply(Pixel p);

// Makes the pixels of a deferred image (Image::Deferred) when they are first read or written.
class PixelSource {
public:
    virtual ~PixelSource() = default;
    // width x height premultiplied pixels, row-major, the same on every call; any other count
    // leaves the image fully transparent. `last_user`: no other image shares this source, so it
    // may give its own pixels away.
    virtual std::vector<Pixel> Make(bool last_user) = 0;
};

class Image {
public:
    Image() = default;                       // null image
    Image(int width, int height);            // fully transparent; null when either side is <= 0
    Image(int width, int height, std::vector<Pixel> pixels);  // takes premultiplied pixels, row-major
    // An image of known size whose pixels `source` makes on first use (any pixel access, a cut, a
    // comparison): pictures that may never be drawn cost nothing until they are. Copies made
    // before that share the source. Null when either side is <= 0 or there is no source. Like any
    // image it belongs to one thread: even reading it may make its pixels.
    static Image Deferred(int width, int height, std::shared_ptr<PixelSource> source);

    bool IsNull() const { return width_ <= 0 || height_ <= 0; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    Rect Bounds() const { return {0, 0, width_, height_}; }

    Pixel* Row(int y) {
        Realize();
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    const Pixel* Row(int y) const {
        Realize();
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    Pixel At(int x, int y) const { return Row(y)[x]; }
    void Set(int x, int y, Pixel p) { Row(y)[x] = p; }
    std::span<Pixel> Pixels() {
        Realize();
        return pixels_;
    }
    std::span<const Pixel> Pixels() const {
        Realize();
        return pixels_;
    }
    // True while the pixels of a deferred image have not been made yet.
    bool IsDeferred() const { return source_ != nullptr; }

    // A new image holding the pixels of `area`; null when `area` is empty or not inside the image.
    Image Cut(const Rect& area) const;
    // A deep copy.
    Image Copy() const { return *this; }
    // Moves the pixels out (made first when deferred), leaving a null image.
    std::vector<Pixel> ReleasePixels();

    bool operator==(const Image& other) const;

private:
    void Realize() const {
        if (source_) MakePixels();
    }
    void MakePixels() const;

    int width_ = 0;
    int height_ = 0;
    // Made on first use from source_ in a deferred image, hence mutable: the pixels a const image
    // shows do not change when they are made.
    mutable std::vector<Pixel> pixels_;
    mutable std::shared_ptr<PixelSource> source_;
};

// Controls and dialogs hold their pictures through this owning pointer; null means no picture.
using ImagePtr = std::unique_ptr<Image>;

}  // namespace mivo::gfx

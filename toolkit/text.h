// Text drawing shared by the controls and the window: measuring, outlines, labels and static
// texts, through the platform's font service (which is why it lives above gfx).
#pragma once
#include <cstdint>
#include <string_view>

#include "gfx/canvas.h"
#include "gfx/geometry.h"
#include "gfx/image.h"
#include "gfx/path.h"

namespace mivo {

// A font described as the controls name it: a family and a size in points (regular style).
struct FontFace {
    std::string_view family;
    float points = 8.0f;
};

// Size of `text` (UTF-8) laid out in `font`, in whole pixels (truncated). A trailing space counts
// as an underscore. A null font gives 0 x 0. An empty layout rectangle means unbounded.
gfx::Size MeasureText(std::string_view text, const FontFace* font, const gfx::Rect& layout);

// Adds the outline of `text` in "Times New Roman" at `em_size` to `path`, placed in `rect`.
void AddTextPath(gfx::Path& path, std::string_view text, float em_size, bool centre, const gfx::Rect& rect);

// Draws `text` in "Tahoma" of cell height `height` inside `rect` on `dc`. `colour_bgr` is
// 0x00BBGGRR. The whole rectangle is repainted from a copy of its background; text is clipped.
void DrawLabelText(gfx::Canvas& dc, std::string_view text, int height, uint32_t colour_bgr, bool h_centre,
                   bool v_centre, const gfx::Rect& rect);

// A new image of `rect`'s size: the background of `dc` under `rect` with `text` in white
// "Eurostile LT CE" of cell height `height` at (0, 0).
gfx::ImagePtr RenderStaticText(gfx::Canvas& dc, std::string_view text, int height, const gfx::Rect& rect);

// Same as RenderStaticText with a chosen face and colour (0x00BBGGRR); the main window's texts.
gfx::ImagePtr RenderText(gfx::Canvas& dc, std::string_view text, std::string_view family, int height,
                         uint32_t colour_bgr, const gfx::Rect& rect);

// The extent (cx, cy) of `text` in `family` of cell height `height`, as DrawLabelText measures it
// for its offsets: whole-pixel advances and cy = height.
gfx::Size LabelTextExtent(std::string_view text, std::string_view family, int height);

}  // namespace mivo

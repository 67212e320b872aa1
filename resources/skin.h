// Skin pictures: loading image files, and the skin sheets from which every control cuts its pictures.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "gfx/image.h"
#include "resources/image_io.h"

namespace mivo {

// True when the file at `path` decodes as a picture (PNG or JPEG). False for a missing file, an
// empty path or anything the codec cannot decode.
bool IsImageFile(const std::filesystem::path& path);

// A new image decoded from an in-memory copy of the file, so the file is not held open and may be
// replaced or deleted while the image lives; null on any failure, and for a picture of more than
// `max_pixels` pixels (reported as "image.too-large", refused before it is decoded).
gfx::ImagePtr LoadImageFile(const std::filesystem::path& path, int64_t max_pixels = kMaxPicturePixels);

// The decoded bytes one LoadImageFiles call may take in all: the 22 skin sheets take 21 MB and
// each animation less than 3 MB, so 128 MB leaves a redrawn skin six times that.
inline constexpr int64_t kMaxBatchBytes = int64_t{128} << 20;

// LoadImageFile for each path, in order, for pictures that may never be drawn (animation frames):
// each file is read and checked whole now (a null entry where it is missing, not a whole PNG or
// JPEG, or too large) and decoded when its picture is first drawn (a file that passed the checks
// yet does not decode draws as a transparent picture of its size). Each picture may take an equal
// share of kMaxBatchBytes, so the batch stays within it whatever the files claim.
std::vector<gfx::ImagePtr> LoadImageFiles(std::span<const std::filesystem::path> paths);

// A new image for skin image `number` in `state` (0 normal, 1 pointer over, 2 pressed), cut from
// the skin sheets under GetModuleDir()/UIPIC; null for numbers outside the table, a state other
// than 0-2 on a row that follows the state, a missing sheet, or a rectangle outside its sheet.
// A sheet is read when the first picture is cut from it (a whole copy, a window's background, has
// the size the file declares) and decoded when the first of its pictures is drawn, which makes
// every picture of it asked for so far; it is let go once every rectangle of it has been cut (a
// tiny sheet is kept decoded), and a cut asked for after that reads and decodes it again. The
// cache is part of the run context.
// A sheet that fails to load stays missing for the rest of the run.
gfx::ImagePtr GetSkinImage(int number, int state);

// A skin picture: image `number` in `state`, as GetSkinImage takes them.
struct SkinPicture {
    int number = 0;
    int state = 0;
};

// Starts decoding the sheets these pictures are cut from on a helper thread of the run (once per
// run), so that a window's first frame finds them decoded while its controls were being built.
// Nothing else changes: each sheet is still read, checked and reported by GetSkinImage and the
// drawing as described above, and a sheet decoded ahead is used only when its file still holds
// the same bytes then; one the helper has not started yet is decoded where it is wanted.
void DecodeSkinSheetsAhead(std::span<const SkinPicture> pictures);
// Waits until the helper has decoded every sheet it was given that was not wanted first.
void FinishDecodingSkinSheetsAhead();

}  // namespace mivo

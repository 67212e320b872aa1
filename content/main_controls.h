// Builds the main window's controls from the layout tables, and the language button's faces.
#pragma once
#include "device/device_link.h"
#include "resources/control_ids.h"
#include "resources/skin.h"
#include "settings/mouse_settings.h"
#include "toolkit/zyl_dialog.h"

namespace mivo::content {

// Pictures of the main window's first frame, one from each large sheet it draws: a dpi marker
// (cut from the main page's pressed sheet), the main page, the pressed main tab and the window's
// background. They come in the reverse of the order the frame draws them: the helper that decodes
// them ahead works from the last, so the window's thread, arriving at the first, decodes that one
// itself meanwhile.
inline constexpr SkinPicture kFirstFrameSheets[] = {
    {ctrl::kFirstDpiMarker, 0}, {ctrl::kMainPage, 0}, {ctrl::kMainTab, 2}, {ctrl::kMainBackground, 0}};

// Builds every control of the main window into `host`, in host-list order: frame buttons, the
// three pages with their children, then the language menu; sets the initial states. The only
// device access is one ensure-open step for the firmware label, which exists only when the mouse
// is connected afterwards.
void CreateMainControls(CZylDialog& host, DeviceLink& link);

// Gives the language button the three face pictures of language item `id` (63-79), recomposes
// the window and records `id` in settings.Language. Any other ID, or a face that does not load,
// changes nothing. Returns whether the faces were taken.
bool SetLanguageButtonFaces(CZylDialog& host, MouseSettings& settings, int id);

}  // namespace mivo::content

// Builds the main window's controls from the layout tables, and the language button's faces.
#pragma once
#include "device/device_link.h"
#include "resources/control_ids.h"
#include "resources/skin.h"
#include "settings/mouse_settings.h"
#include "toolkit/zyl_dialog.h"

namespace mivo::content {

// Pictures of the main window's first frame, one from each large sheet it draws besides the
// window's background (which is decoded as the window is made): the pressed main tab, the main
// page and a dpi marker (cut from the page's pressed sheet).
inline constexpr SkinPicture kFirstFrameSheets[] = {
    {ctrl::kMainTab, 2}, {ctrl::kMainPage, 0}, {ctrl::kFirstDpiMarker, 0}};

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

// Popup menus and message boxes: the desktop's own where it has them, else drawn with the toolkit.
#pragma once
#include <string>
#include <vector>

#include "gfx/geometry.h"
#include "platform/desktop.h"

namespace mivo {

// Shows `items` as a popup menu for `owner`, its `corner` at `at` (screen), and returns when the
// menu is closed. The chosen command reaches the owner later, from the loop, through
// WindowEvents::OnMenuCommand; a dismissed menu sends nothing. On a desktop without native
// popups the menu is a CVirMenu in a popup window (class kPopupMenuClass).
void TrackPopupMenu(platform::Desktop& desktop, platform::TrayIcon& tray, platform::DesktopWindow& owner,
                    const std::vector<platform::TrayIcon::MenuItem>& items, gfx::Point at,
                    platform::MenuCorner corner);

// A message box with an OK button, brought to the foreground; returns when it is closed (OK,
// Enter, Escape or the close command). On a desktop without native popups it is a window of
// class kMessageBoxClass drawn by the toolkit; a press on its background moves it.
void ShowMessageBox(platform::Desktop& desktop, const std::string& text, const std::string& caption);

inline constexpr char kPopupMenuClass[] = "KorvexMivoMenu";
inline constexpr char kMessageBoxClass[] = "KorvexMivoMessage";

// The rectangle of a popup of `size` whose `corner` lies on `at`.
gfx::Rect PlacePopup(gfx::Point at, gfx::Size size, platform::MenuCorner corner);

}  // namespace mivo

// The D-Bus notification-area icon (StatusNotifierItem) as data: what it publishes, what a host's
// call on it asks for, and when it is registered with the watcher. The bus itself is a backend's.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/geometry.h"
#include "gfx/image.h"
#include "platform/desktop.h"

namespace mivo::platform::status_item {

inline constexpr char kWatcherName[] = "org.kde.StatusNotifierWatcher";
inline constexpr char kWatcherPath[] = "/StatusNotifierWatcher";
inline constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kItemPath[] = "/StatusNotifierItem";
// The tip as the Windows notification area keeps it: 127 bytes, cut at a whole UTF-8 character.
inline constexpr size_t kMaxTipBytes = 127;

// One icon size as hosts take it: ARGB32 in network byte order with straight (not premultiplied) alpha.
struct Pixmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> argb;
    bool operator==(const Pixmap&) const = default;
};
Pixmap ToPixmap(const gfx::Image& image);

struct Properties {
    std::string id;        // stable across runs: hosts remember an item's place by it
    std::string category;
    std::string title;     // the tip
    std::string status;
    std::vector<Pixmap> icons;  // smallest first
};
// The properties for the tip and the icon's pictures (null ones are left out).
Properties MakeProperties(std::string_view tip, const std::vector<gfx::Image>& pictures);

// The well-known bus name the item owns, unique per process and icon.
std::string BusName(long pid, int icon_id);

// What a host's call asks of the icon: a tray event for the owner (at a point on the screen when
// the host gives one), or nothing.
struct Call {
    bool report = false;
    TrayEvent event = TrayEvent::LeftDown;
    bool has_point = false;
    gfx::Point at;
};
// `method` is the called member of the item interface; x and y its coordinates (any values: they
// are kept on `screen`).
Call Interpret(std::string_view method, int32_t x, int32_t y, const gfx::Rect& screen);

// Whether the item should be registered and whether it is what shows. The item registers once it
// owns its bus name and a watcher is there; a watcher that goes takes the registration with it,
// and a new one gets it again. Replies that belong to a watcher gone by are ignored.
class Registration {
public:
    void NameAcquired(bool ok);
    void Watcher(bool present);
    // True when a registration is due; the caller sends it and passes `ticket` back with the reply.
    bool ShouldRegister(unsigned& ticket);
    void Registered(unsigned ticket, bool ok);
    // The item is registered with the watcher that is there now: it shows instead of the XEmbed icon.
    bool Shown() const { return registered_; }

private:
    bool named_ = false;
    bool watcher_ = false;
    bool sent_ = false;
    bool registered_ = false;
    unsigned generation_ = 0;  // one per watcher seen
};

}  // namespace mivo::platform::status_item

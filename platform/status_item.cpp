// The StatusNotifierItem's data and registration rules (no bus here: see status_item.h).
#include "platform/status_item.h"

#include <algorithm>
#include <string>

namespace mivo::platform::status_item {

// Undoes the premultiplication per pixel with rounding and emits the bytes A, R, G, B. For
// example, 0x80404040 has a = 128 and c = 64, giving (64 * 255 + 64) / 128 = 128. A null image
// gives a 0 by 0 pixmap.
Pixmap ToPixmap(const gfx::Image& image) {
    Pixmap out;
    if (image.IsNull()) return out;
    out.width = image.Width();
    out.height = image.Height();
    out.argb.reserve(image.Pixels().size() * 4);
    for (gfx::Pixel p : image.Pixels()) {
        const uint32_t a = p >> 24;
        auto straight = [a](uint32_t c) -> uint8_t {
            // A transparent pixel gets colour 0, which also avoids dividing by zero.
            if (a == 0) return 0;
            return static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
        };
        out.argb.push_back(static_cast<uint8_t>(a));
        out.argb.push_back(straight((p >> 16) & 0xFF));
        out.argb.push_back(straight((p >> 8) & 0xFF));
        out.argb.push_back(straight(p & 0xFF));
    }
    return out;
}

namespace {

// `text` cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string CutUtf8(std::string_view text, size_t limit) {
    if (text.size() <= limit) return std::string(text);
    // text[limit] exists because text is longer than limit. Stepping back over continuation bytes
    // (10xxxxxx) puts the cut before the sequence they belong to.
    size_t end = limit;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace

Properties MakeProperties(std::string_view tip, const std::vector<gfx::Image>& pictures) {
    Properties p;
    p.id = "mivo-config";
    p.category = "Hardware";
    p.title = CutUtf8(tip, kMaxTipBytes);
    p.status = "Active";
    for (const gfx::Image& picture : pictures) {
        if (!picture.IsNull()) p.icons.push_back(ToPixmap(picture));
    }
    std::sort(p.icons.begin(), p.icons.end(),
              [](const Pixmap& a, const Pixmap& b) { return a.width * a.height < b.width * b.height; });
    return p;
}

std::string BusName(long pid, int icon_id) {
    return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-" + std::to_string(icon_id);
}

Call Interpret(std::string_view method, int32_t x, int32_t y, const gfx::Rect& screen) {
    Call call;
    // Activation is the primary click: it shows the window, as a double click on the XEmbed icon does.
    if (method == "Activate") {
        call.report = true;
        call.event = TrayEvent::LeftDoubleClick;
    } else if (method == "ContextMenu" || method == "SecondaryActivate") {
        call.report = true;
        call.event = TrayEvent::RightDown;
        // An empty screen gives no point, because the clamps below need a non-empty range.
        call.has_point = !screen.IsEmpty();
        if (call.has_point) {
            // With a screen from 0 to 1920, x = 5000 becomes 1919, the last pixel.
            call.at.x = std::clamp<int32_t>(x, screen.left, screen.right - 1);
            call.at.y = std::clamp<int32_t>(y, screen.top, screen.bottom - 1);
        }
    }
    return call;
}

void Registration::NameAcquired(bool ok) { named_ = ok; }

// Only a change starts a new generation. Replies to the old watcher then fail the ticket check in
// Registered, and clearing sent_ offers the registration again.
void Registration::Watcher(bool present) {
    if (present == watcher_) return;
    watcher_ = present;
    ++generation_;
    sent_ = false;
    registered_ = false;
}

// Returns true at most once per generation. A failed reply leaves sent_ set, so nothing is due
// again until the watcher changes.
bool Registration::ShouldRegister(unsigned& ticket) {
    if (!named_ || !watcher_ || sent_) return false;
    sent_ = true;
    ticket = generation_;
    return true;
}

void Registration::Registered(unsigned ticket, bool ok) {
    if (ticket != generation_ || !watcher_) return;
    registered_ = ok;
}

}  // namespace mivo::platform::status_item

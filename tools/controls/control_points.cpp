// Prints the shell include the desktop checks click by: the centre of every named control, from the control tables.
#include <cstdio>
#include <iterator>
#include <span>
#include <string>

#include "auxiliary/reset_dlg.h"
#include "content/layout.h"
#include "resources/control_ids.h"

namespace {

const mivo::gfx::Rect* RectOf(const mivo::ctrl::ControlName& c) {
    using mivo::ctrl::ControlWindow;
    if (c.window == ControlWindow::Main) {
        const mivo::content::ControlRow* row = mivo::content::FindControlRow(c.id);
        return row ? &row->rect : nullptr;
    }
    const std::span<const mivo::DialogButton> buttons =
        c.window == ControlWindow::Reset ? std::span<const mivo::DialogButton>(mivo::kResetButtons)
                                         : std::span<const mivo::DialogButton>(mivo::kDeviceCheckButtons);
    for (const mivo::DialogButton& b : buttons) {
        if (b.id == c.id) return &b.rect;
    }
    return nullptr;
}

}  // namespace

int main() {
    std::printf(
        "# Generated at build time by mivo_control_points from the control tables: do not edit.\n"
        "# control_<name>=\"X Y\": the centre of the control in its window's client coordinates.\n");
    for (const mivo::ctrl::ControlName& c : mivo::ctrl::kControlNames) {
        const mivo::gfx::Rect* r = RectOf(c);
        if (!r) {
            std::fprintf(stderr, "mivo_control_points: control %d (%.*s) is in no table\n", c.id,
                         static_cast<int>(c.name.size()), c.name.data());
            return 1;
        }
        std::printf("control_%.*s=\"%d %d\"\n", static_cast<int>(c.name.size()), c.name.data(),
                    (r->left + r->right) / 2, (r->top + r->bottom) / 2);
    }
    return 0;
}

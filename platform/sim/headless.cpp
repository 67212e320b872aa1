// The headless service set.
#include "platform/sim/headless.h"

namespace mivo::platform::sim {

HeadlessSet::HeadlessSet(const Services& host, SimPlatform* sim)
    : own_sim_(sim ? nullptr : std::make_unique<SimPlatform>()), sim_(sim ? *sim : *own_sim_), host_(host) {}

Services HeadlessSet::services() {
    Services s = sim_.services();
    s.codec = host_.codec;
    s.fonts = host_.fonts;
    // Unlike codec and fonts, a null host path service keeps the simulated one.
    if (host_.paths) s.paths = host_.paths;
    s.desktop = &logged_desktop;
    s.shell = &shell;
    s.sound = &sound;
    return s;
}

}  // namespace mivo::platform::sim

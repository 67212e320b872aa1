// The headless service set: the simulated platform, desktop, shell and sound, drawing with the
// host's picture codec and fonts.
#pragma once
#include <memory>

#include "platform/logged_desktop.h"
#include "platform/platform.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/sim_shell.h"
#include "platform/sim/sim_sound.h"

namespace mivo::platform::sim {

// What both programs, the benchmarks and the tests run on when nothing may reach the real
// machine but its files: every device, the clock and the desktop are simulated and log to the
// simulated platform's event log.
class HeadlessSet {
public:
    // `host`: its codec, fonts and paths, where not null, stand in for the simulated ones (there is
    // no simulated codec or font service); nothing else of it is used. `sim`: a simulated platform
    // the caller keeps (a test prepares and inspects it); without one the set has its own.
    explicit HeadlessSet(const Services& host = {}, SimPlatform* sim = nullptr);
    HeadlessSet(const HeadlessSet&) = delete;
    HeadlessSet& operator=(const HeadlessSet&) = delete;

    // The view to install with ScopedRun.
    Services services();
    SimPlatform& sim() { return sim_; }

private:
    std::unique_ptr<SimPlatform> own_sim_;
    SimPlatform& sim_;
    Services host_;

public:
    SimDesktop desktop{sim_.clock, sim_.log};
    // What services() hands out: the desktop with its calls reported, as on every system.
    LoggedDesktop logged_desktop{desktop};
    SimShell shell{sim_.log, &desktop};
    SimSoundPlayer sound{sim_.log};
};

}  // namespace mivo::platform::sim

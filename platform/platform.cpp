// The run context of each thread.
#include "platform/platform.h"

#include "platform/diagnostics.h"

namespace mivo::platform {

namespace {
thread_local RunContext* t_current = nullptr;
}

RunContext::~RunContext() { EndStates(); }

void RunContext::EndStates() {
    // Newest first: a state made later may refer to one made before it.
    while (!slots_.empty()) slots_.pop_back();
}

RunContext& CurrentRun() {
    if (t_current) return *t_current;
    thread_local RunContext idle;
    return idle;
}

Services& Current() { return CurrentRun().services; }

ScopedRun::ScopedRun(const Services& services) : context_(services), previous_(t_current) { t_current = &context_; }
ScopedRun::~ScopedRun() {
    // The states end while their run is still the current one, so what they report is the run's.
    context_.EndStates();
    t_current = previous_;
}

void Report(std::string_view name, std::string_view args) {
    if (Diagnostics* diagnostics = Current().diagnostics) diagnostics->Event(name, args);
}

}  // namespace mivo::platform

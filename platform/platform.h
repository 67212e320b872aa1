// The set of platform services the core calls, and the run context that holds them with the
// state each area keeps for one run.
#pragma once
#include <memory>
#include <string_view>
#include <vector>

namespace mivo::platform {

class Clock;
class HidBus;
class PointerSettings;
class PointerDevices;
class Paths;
class Locale;
class Diagnostics;
class ImageCodec;
class FontService;
class SoundService;
class Desktop;
class Shell;

// Non-owning view of one backend's services. The program (or a test) owns the backend objects
// and installs the view with ScopedRun before the core runs. A null service means the backend
// does not provide it; the core treats such a call as a silent failure.
struct Services {
    Clock* clock = nullptr;
    HidBus* hid = nullptr;
    PointerSettings* pointer = nullptr;
    PointerDevices* pointer_devices = nullptr;  // where there is no `pointer`: the X input devices
    Paths* paths = nullptr;
    Locale* locale = nullptr;
    Diagnostics* diagnostics = nullptr;
    ImageCodec* codec = nullptr;
    FontService* fonts = nullptr;
    SoundService* sound = nullptr;
    Desktop* desktop = nullptr;
    Shell* shell = nullptr;
};

// Everything one run of the core keeps between calls: the services view and the state of each
// area (module folder, language, skin sheets, hover flags, last dpi answer, current sound).
//
// Each area defines its own state as a plain struct in its own files and reaches it with
// State<T>(): the context stores it type-erased, created on first use and destroyed with the
// context, newest first. So this layer names no upper layer, an area's state stays private to
// it, and a fresh context is a fresh start for every area at once: there is nothing to reset.
// A context belongs to the thread that installed it; it is not locked.
class RunContext {
public:
    explicit RunContext(const Services& services = {}) : services(services) {}
    ~RunContext();
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    template <class T>
    T& State() {
        const void* key = &kStateKey<T>;
        for (const Slot& slot : slots_) {
            if (slot.key == key) return *static_cast<T*>(slot.state.get());
        }
        Slot slot{key, Erased(new T(), [](void* p) { delete static_cast<T*>(p); })};
        T& state = *static_cast<T*>(slot.state.get());
        slots_.push_back(std::move(slot));
        return state;
    }

    Services services;

private:
    friend class ScopedRun;
    void EndStates();

    // One address per state type identifies its slot.
    template <class T>
    static inline const char kStateKey = 0;
    using Erased = std::unique_ptr<void, void (*)(void*)>;
    struct Slot {
        const void* key;
        Erased state;
    };
    std::vector<Slot> slots_;
};

// The context installed on this thread, or this thread's own empty one (no services) when none
// is. A helper thread therefore never reaches the context of the thread that started it: what it
// needs it is given, or it installs a context of its own.
RunContext& CurrentRun();
// The services of the current context. Every member is null until a ScopedRun installs a set.
Services& Current();

// One run: a fresh context with `services`, installed on this thread for the scope's lifetime;
// the context in place before is installed again afterwards. Whatever the run's areas kept ends
// with it, so the service objects must outlive the scope.
class ScopedRun {
public:
    explicit ScopedRun(const Services& services);
    ~ScopedRun();
    ScopedRun(const ScopedRun&) = delete;
    ScopedRun& operator=(const ScopedRun&) = delete;

    RunContext& context() { return context_; }

private:
    RunContext context_;
    RunContext* previous_;
};

// Reports an event or a silent failure through the diagnostics service, when there is one.
void Report(std::string_view name, std::string_view args = {});

}  // namespace mivo::platform

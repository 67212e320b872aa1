// The X pointer settings: XInput 2 device properties (one XIGetProperty or XIChangeProperty a
// call) and the core pointer control, each write checked with a round trip for an X error.
#include "platform/linux/xinput_pointer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdint>
#include <cstring>

namespace mivo::platform::linux_backend {

namespace {

constexpr const char* kAccelSpeed = "libinput Accel Speed";
constexpr const char* kAccelProfile = "libinput Accel Profile Enabled";

// Catches the X errors of one request: the handler is process-wide, so it is set only for the
// round trip and the one before it is put back.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : display_(display) {
        XSync(display_, False);
        failed_ = false;
        previous_ = XSetErrorHandler(&ErrorTrap::Handle);
    }
    // Waits for the server's answer to what was sent since; true when it gave no error.
    bool Ok() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        previous_ = nullptr;
        return !failed_;
    }
    ~ErrorTrap() {
        if (previous_) {
            XSync(display_, False);
            XSetErrorHandler(previous_);
        }
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

private:
    static int Handle(Display*, XErrorEvent*) {
        failed_ = true;
        return 0;
    }
    static inline bool failed_ = false;
    Display* display_;
    XErrorHandler previous_ = nullptr;
};

class XInputPointer final : public PointerDevices {
public:
    explicit XInputPointer(Display* display) : display_(display) {
        int event = 0;
        int error = 0;
        int major = 2;
        int minor = 0;
        has_xi2_ = XQueryExtension(display_, "XInputExtension", &opcode_, &event, &error) &&
                   XIQueryVersion(display_, &major, &minor) == Success;
        speed_ = XInternAtom(display_, kAccelSpeed, True);
        profile_ = XInternAtom(display_, kAccelProfile, True);
        float_ = XInternAtom(display_, "FLOAT", True);
    }
    ~XInputPointer() override { XCloseDisplay(display_); }
    XInputPointer(const XInputPointer&) = delete;
    XInputPointer& operator=(const XInputPointer&) = delete;

    std::vector<int> AccelDevices() override {
        std::vector<int> ids;
        // No device has the property when the server never named it.
        if (!has_xi2_ || speed_ == None) return ids;
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(display_, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (info[i].use != XISlavePointer || !info[i].enabled) continue;
            if (HasProperty(info[i].deviceid, speed_)) ids.push_back(info[i].deviceid);
        }
        if (info) XIFreeDeviceInfo(info);
        return ids;
    }

    std::optional<float> GetAccelSpeed(int device) override {
        std::optional<float> out;
        Read(device, speed_, [&](Atom type, int format, unsigned long n, const unsigned char* data) {
            // Unlike window properties, XI 2 hands 32-bit items over as 32 bits, not as longs.
            if (type == float_ && format == 32 && n >= 1) {
                float f;
                std::memcpy(&f, data, sizeof f);
                out = f;
            }
        });
        return out;
    }

    bool SetAccelSpeed(int device, float speed) override {
        if (!has_xi2_ || speed_ == None || float_ == None) return false;
        unsigned char item[sizeof speed];  // one 32-bit item, as XI 2 takes it
        std::memcpy(item, &speed, sizeof speed);
        ErrorTrap trap(display_);
        XIChangeProperty(display_, device, speed_, float_, 32, PropModeReplace, item, 1);
        return trap.Ok();
    }

    std::optional<std::vector<uint8_t>> GetAccelProfile(int device) override {
        std::optional<std::vector<uint8_t>> out;
        Read(device, profile_, [&](Atom type, int format, unsigned long n, const unsigned char* data) {
            if (type == XA_INTEGER && format == 8) out = std::vector<uint8_t>(data, data + n);
        });
        return out;
    }

    bool SetAccelProfile(int device, const std::vector<uint8_t>& enabled) override {
        if (!has_xi2_ || profile_ == None || enabled.empty()) return false;
        std::vector<unsigned char> items(enabled.begin(), enabled.end());
        ErrorTrap trap(display_);
        XIChangeProperty(display_, device, profile_, XA_INTEGER, 8, PropModeReplace, items.data(),
                         static_cast<int>(items.size()));
        return trap.Ok();
    }

    std::optional<CorePointerControl> GetCoreControl() override {
        CorePointerControl c;
        ErrorTrap trap(display_);
        XGetPointerControl(display_, &c.numerator, &c.denominator, &c.threshold);
        if (!trap.Ok()) return std::nullopt;
        return c;
    }

    bool SetCoreControl(const CorePointerControl& c) override {
        ErrorTrap trap(display_);
        XChangePointerControl(display_, True, True, c.numerator, c.denominator, c.threshold);
        return trap.Ok();
    }

private:
    bool HasProperty(int device, Atom property) {
        int count = 0;
        Atom* atoms = XIListProperties(display_, device, &count);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) found = atoms[i] == property;
        if (atoms) XFree(atoms);
        return found;
    }

    // Reads up to 16 items of a property and hands them to `use`; nothing when it is missing.
    template <class Use>
    void Read(int device, Atom property, Use use) {
        if (!has_xi2_ || property == None) return;
        Atom type = None;
        int format = 0;
        unsigned long n = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        ErrorTrap trap(display_);
        const Status got = XIGetProperty(display_, device, property, 0, 16, False, AnyPropertyType, &type, &format, &n,
                                         &after, &data);
        if (trap.Ok() && got == Success && data) use(type, format, n, data);
        if (data) XFree(data);
    }

    Display* display_;
    int opcode_ = 0;
    bool has_xi2_ = false;
    Atom speed_ = None;
    Atom profile_ = None;
    Atom float_ = None;
};

}  // namespace

std::unique_ptr<PointerDevices> OpenXInputPointer(const std::string& display) {
    Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!d) return nullptr;
    return std::make_unique<XInputPointer>(d);
}

}  // namespace mivo::platform::linux_backend

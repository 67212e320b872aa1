// The D-Bus notification-area icon on the session bus through sd-bus: owns the item's bus name,
// serves its properties and methods, and follows the watcher (the rules are status_item's). It
// never waits for the bus: the owner's loop polls Fd() for Events() until TimeoutMs() and calls
// Process().
#pragma once
#include <systemd/sd-bus.h>

#include <functional>
#include <string>

#include "gfx/geometry.h"
#include "platform/status_item.h"

namespace mivo::platform::linux_backend {

class StatusItemBus {
public:
    struct Hooks {
        std::function<void(const status_item::Call&)> on_call;  // a host's call that asks for something
        std::function<void(bool shown)> on_shown;               // registered with a watcher, or not any more
    };
    // `screen` bounds the points hosts give.
    StatusItemBus(status_item::Properties properties, std::string bus_name, gfx::Rect screen, Hooks hooks);
    ~StatusItemBus();
    StatusItemBus(const StatusItemBus&) = delete;
    StatusItemBus& operator=(const StatusItemBus&) = delete;

    // Connects to the session bus and asks for the name and the watcher without waiting for an
    // answer. False when there is no session bus.
    bool Open();
    bool Shown() const { return shown_; }
    // What the loop polls; without a connection (lost, or never made) -1, no events and no deadline.
    int Fd() const;
    short Events() const;
    int TimeoutMs() const;
    // Sends and takes in what is ready and runs the handlers (which may call the hooks).
    void Process();

private:
    static int OnMethod(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnProperty(sd_bus* bus, const char* path, const char* interface, const char* property,
                          sd_bus_message* reply, void* self, sd_bus_error* error);
    static int OnOwnerChanged(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnHasOwner(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnName(sd_bus_message* m, void* self, sd_bus_error* error);
    static int OnRegistered(sd_bus_message* m, void* self, sd_bus_error* error);
    // Sends a registration that is due and tells the owner when the item starts or stops showing.
    void Step();
    void Lost(int error);

    status_item::Properties properties_;
    std::string bus_name_;
    gfx::Rect screen_;
    Hooks hooks_;
    sd_bus* bus_ = nullptr;
    sd_bus_slot* object_slot_ = nullptr;
    sd_bus_slot* match_slot_ = nullptr;
    sd_bus_slot* has_owner_slot_ = nullptr;
    sd_bus_slot* name_slot_ = nullptr;
    sd_bus_slot* register_slot_ = nullptr;
    status_item::Registration registration_;
    unsigned ticket_ = 0;
    bool shown_ = false;
};

}  // namespace mivo::platform::linux_backend

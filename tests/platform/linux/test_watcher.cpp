// A StatusNotifierWatcher for the Linux desktop check: owns the watcher's name on the session bus,
// prints "ready" and then "registered SERVICE SENDER" for each item that registers, until ended.
#include <systemd/sd-bus.h>

#include <csignal>
#include <cstdio>

namespace {

volatile std::sig_atomic_t stop = 0;

int OnRegister(sd_bus_message* m, void*, sd_bus_error*) {
    const char* service = nullptr;
    if (sd_bus_message_read(m, "s", &service) < 0) return -22;  // EINVAL: sd-bus answers with the error
    const char* sender = sd_bus_message_get_sender(m);
    std::printf("registered %.200s %.200s\n", service, sender ? sender : "-");
    std::fflush(stdout);
    return sd_bus_reply_method_return(m, "");
}

const sd_bus_vtable kWatcher[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", OnRegister, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END,
};

}  // namespace

int main() {
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::signal(SIGINT, [](int) { stop = 1; });
    sd_bus* bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher", kWatcher,
                                 nullptr) < 0 ||
        sd_bus_request_name(bus, "org.kde.StatusNotifierWatcher", 0) < 0) {
        std::fprintf(stderr, "test watcher: no session bus, or the watcher's name is taken\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    while (!stop) {
        while (sd_bus_process(bus, nullptr) > 0) {
        }
        sd_bus_wait(bus, 100000);
    }
    sd_bus_flush_close_unref(bus);
    return 0;
}

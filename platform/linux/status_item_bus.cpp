// The StatusNotifierItem's sd-bus connection: asynchronous calls only, served from the owner's loop.
#include "platform/linux/status_item_bus.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/linux/dynamic_library.h"
#include "platform/platform.h"

namespace mivo::platform::linux_backend {

namespace {

using namespace status_item;

// libsystemd's sd-bus, opened when the item first looks for a session bus: runs that never show
// a notification-area icon (headless, mivoctl) never load it.
#define MIVO_SD_BUS_FUNCTIONS(X) X(sd_bus_object_vtable_format) X(sd_bus_add_match_async) \
    X(sd_bus_add_object_vtable) \
    X(sd_bus_call_method_async) \
    X(sd_bus_close_unref) \
    X(sd_bus_get_events) \
    X(sd_bus_get_fd) \
    X(sd_bus_get_timeout) \
    X(sd_bus_message_append) \
    X(sd_bus_message_append_array) \
    X(sd_bus_message_close_container) \
    X(sd_bus_message_get_error) \
    X(sd_bus_message_get_member) \
    X(sd_bus_message_is_method_error) \
    X(sd_bus_message_open_container) \
    X(sd_bus_message_read) \
    X(sd_bus_open_user) \
    X(sd_bus_process) \
    X(sd_bus_reply_method_return) \
    X(sd_bus_request_name_async) \
    X(sd_bus_slot_unref)
// Builds the table of the sd-bus functions listed above, loaded from libsystemd.so.0. Api() below
// reads it, and Open checks that it loaded before anything else calls through it.
MIVO_DYNAMIC_TABLE(SdBus, "libsystemd.so.0", MIVO_SD_BUS_FUNCTIONS)

// Past Open, which fails without the library, never null.
const SdBus* Api() { return SdBus::Get(); }

// The bus daemon's own name, which is also its interface. Together with kBusPath it addresses the
// NameHasOwner question and names the sender and interface of the NameOwnerChanged match in Open.
constexpr char kBus[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";

// a(iiay): the icon's sizes.
int AppendPixmaps(sd_bus_message* reply, const std::vector<Pixmap>& icons) {
    // Each icon becomes one struct of width, height and its argb bytes. The first failing append
    // ends the work, and its negative result is returned with the outer array left open. An empty
    // list only opens and closes the array, which the tooltip uses to send no pixmaps.
    int r = Api()->sd_bus_message_open_container(reply, 'a', "(iiay)");
    for (const Pixmap& icon : icons) {
        // Checked at the top of each turn, so the open of the outer array and the last step of the
        // previous icon are both covered.
        if (r < 0) return r;
        r = Api()->sd_bus_message_open_container(reply, 'r', "iiay");
        if (r >= 0) r = Api()->sd_bus_message_append(reply, "ii", icon.width, icon.height);
        if (r >= 0) r = Api()->sd_bus_message_append_array(reply, 'y', icon.argb.data(), icon.argb.size());
        if (r >= 0) r = Api()->sd_bus_message_close_container(reply);
    }
    return r < 0 ? r : Api()->sd_bus_message_close_container(reply);
}

}  // namespace

// Only stores the arguments; nothing touches the bus until Open. Until then Fd, Events and
// TimeoutMs give -1, 0 and -1.
StatusItemBus::StatusItemBus(Properties properties, std::string bus_name, gfx::Rect screen, Hooks hooks)
    : properties_(std::move(properties)), bus_name_(std::move(bus_name)), screen_(screen), hooks_(std::move(hooks)) {}

StatusItemBus::~StatusItemBus() {
    // bus_ is null before Open, after a failed sd_bus_open_user and after Lost, which has already
    // released every slot itself.
    if (!bus_) return;  // never opened, or lost: no slots either
    // The slots are released before the bus they were made on. Any of them may still be null here
    // if it was never made or was already answered.
    for (sd_bus_slot* slot : {register_slot_, name_slot_, has_owner_slot_, match_slot_, object_slot_}) {
        Api()->sd_bus_slot_unref(slot);
    }
    // Closed without flushing (that could wait on the bus): the bus drops the name, and the
    // watcher the item with it.
    Api()->sd_bus_close_unref(bus_);
}

bool StatusItemBus::Open() {
    if (!Api()) {
        Report("sni.no-bus", "libsystemd");
        return false;
    }
    // SD_BUS_VTABLE_START as written out, with the format the opened library gives.
    static const sd_bus_vtable kItem[] = {
        {.type = _SD_BUS_VTABLE_START,
         .flags = 0,
         .x = {.start = {.element_size = sizeof(sd_bus_vtable),
                         .features = _SD_BUS_VTABLE_PARAM_NAMES,
                         .vtable_format_reference = Api()->sd_bus_object_vtable_format}}},
        SD_BUS_PROPERTY("Category", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Id", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Title", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("Status", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("WindowId", "i", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("IconName", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("IconPixmap", "a(iiay)", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("OverlayIconName", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("AttentionIconName", "s", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        // No exported menu: hosts call ContextMenu and the program shows its own.
        SD_BUS_PROPERTY("ItemIsMenu", "b", OnProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
        SD_BUS_METHOD("Activate", "ii", "", OnMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SecondaryActivate", "ii", "", OnMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("ContextMenu", "ii", "", OnMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Scroll", "is", "", OnMethod, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_VTABLE_END,
    };
    // $DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus. The socket is non-blocking and the
    // greeting is answered later, in Process.
    int r = Api()->sd_bus_open_user(&bus_);
    // bus_ is reset so that every later call sees no connection.
    if (r < 0) {
        Report("sni.no-bus", std::to_string(-r));
        bus_ = nullptr;
        return false;
    }
    // With the names above, the rule reads
    // type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0=
    // followed by the watcher's name.
    std::string rule = "type='signal',sender='";
    rule += kBus;
    rule += "',interface='";
    rule += kBus;
    rule += "',member='NameOwnerChanged',arg0='";
    rule += kWatcherName;
    rule += "'";
    // The match before the question, so that no change between the two is missed.
    r = Api()->sd_bus_add_object_vtable(bus_, &object_slot_, kItemPath, kItemInterface, kItem, this);
    if (r >= 0) r = Api()->sd_bus_add_match_async(bus_, &match_slot_, rule.c_str(), OnOwnerChanged, nullptr, this);
    if (r >= 0) {
        r = Api()->sd_bus_call_method_async(bus_, &has_owner_slot_, kBus, kBusPath, kBus, "NameHasOwner", OnHasOwner,
                                            this, "s", kWatcherName);
    }
    if (r >= 0) r = Api()->sd_bus_request_name_async(bus_, &name_slot_, bus_name_.c_str(), 0, OnName, this);
    // Lost releases whatever slots were made and closes the bus. Its Step then finds bus_ null and
    // sends nothing.
    if (r < 0) {
        Report("sni.open", std::to_string(-r));
        Lost(r);
        return false;
    }
    return true;
}

int StatusItemBus::Fd() const { return bus_ ? Api()->sd_bus_get_fd(bus_) : -1; }

// A negative answer from the library becomes 0, so the loop does not poll for anything on this fd.
short StatusItemBus::Events() const {
    if (!bus_) return 0;
    const int events = Api()->sd_bus_get_events(bus_);
    return events < 0 ? 0 : static_cast<short>(events);
}

int StatusItemBus::TimeoutMs() const {
    uint64_t due = 0;  // CLOCK_MONOTONIC, microseconds
    // The code treats UINT64_MAX as no deadline, and the loop then waits without a timeout.
    if (!bus_ || Api()->sd_bus_get_timeout(bus_, &due) < 0 || due == UINT64_MAX) return -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t now_us = static_cast<uint64_t>(now.tv_sec) * 1000000u + static_cast<uint64_t>(now.tv_nsec) / 1000u;
    if (due <= now_us) return 0;
    // The wait rounds up, so poll does not wake before the deadline and spin. For example, due
    // 5,000,500 us and now 5,000,000 us give (500 + 999) / 1000 = 1 ms. The cap of 86,400,000 ms
    // keeps the value within int.
    return static_cast<int>(std::min<uint64_t>((due - now_us + 999) / 1000, 24u * 3600u * 1000u));
}

void StatusItemBus::Process() {
    if (!bus_) return;
    int r = 0;
    // Bounded: a bus that floods us is served in the next turns, between X events.
    for (int i = 0; i < 64 && (r = Api()->sd_bus_process(bus_, nullptr)) > 0; ++i) {
    }
    if (r < 0) Lost(r);
}

void StatusItemBus::Lost(int error) {
    Report("sni.lost", std::to_string(-error));
    // Each slot pointer and the bus pointer take the value that the unref calls return. The
    // registration then forgets the watcher, and Step tells the owner if the shown state changed.
    for (sd_bus_slot** slot : {&register_slot_, &name_slot_, &has_owner_slot_, &match_slot_, &object_slot_}) {
        *slot = Api()->sd_bus_slot_unref(*slot);
    }
    bus_ = Api()->sd_bus_close_unref(bus_);
    registration_.Watcher(false);
    Step();
}

void StatusItemBus::Step() {
    unsigned ticket = 0;
    // ShouldRegister fills `ticket`. A send that fails at once is reported back under that same
    // ticket, so the registration does not wait for a reply that will never come.
    if (bus_ && registration_.ShouldRegister(ticket)) {
        register_slot_ = Api()->sd_bus_slot_unref(register_slot_);  // a reply to an earlier watcher is not wanted
        const int r = Api()->sd_bus_call_method_async(bus_, &register_slot_, kWatcherName, kWatcherPath, kWatcherName,
                                               "RegisterStatusNotifierItem", OnRegistered, this, "s",
                                               bus_name_.c_str());
        if (r < 0) {
            Report("sni.register-send", std::to_string(-r));
            registration_.Registered(ticket, false);
        }
        // Remembered so that OnRegistered answers for the request it belongs to.
        ticket_ = ticket;
    }
    // shown_ holds the last state given to the hook, so the hook fires once per change and not on
    // every step.
    if (registration_.Shown() != shown_) {
        shown_ = registration_.Shown();
        Report(shown_ ? "sni.shown" : "sni.hidden", bus_name_);
        if (hooks_.on_shown) hooks_.on_shown(shown_);
    }
}

int StatusItemBus::OnMethod(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<StatusItemBus*>(self_pointer);
    const char* member = Api()->sd_bus_message_get_member(m);
    int32_t x = 0, y = 0;
    const char* orientation = nullptr;
    const std::string_view name = member ? member : "";
    // Scroll carries a delta and an orientation; the other methods carry a point. For Scroll, y
    // stays 0 and x holds the delta that Interpret receives.
    const int r = name == "Scroll" ? Api()->sd_bus_message_read(m, "is", &x, &orientation)
                                   : Api()->sd_bus_message_read(m, "ii", &x, &y);
    if (r < 0) return r;  // sd-bus answers with the error
    const Call call = Interpret(name, x, y, self->screen_);
    // Answered first: the hook may open a menu, and the host should not wait for it.
    const int replied = Api()->sd_bus_reply_method_return(m, "");
    // Only calls that Interpret marks for reporting reach the owner.
    if (call.report && self->hooks_.on_call) self->hooks_.on_call(call);
    return replied;
}

int StatusItemBus::OnProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                              void* self_pointer, sd_bus_error*) {
    // Every property read of the item runs here. Title feeds both the Title property and the
    // tooltip's title.
    const Properties& p = static_cast<StatusItemBus*>(self_pointer)->properties_;
    const std::string_view name = property;
    if (name == "Category") return Api()->sd_bus_message_append(reply, "s", p.category.c_str());
    if (name == "Id") return Api()->sd_bus_message_append(reply, "s", p.id.c_str());
    if (name == "Title") return Api()->sd_bus_message_append(reply, "s", p.title.c_str());
    if (name == "Status") return Api()->sd_bus_message_append(reply, "s", p.status.c_str());
    // WindowId 0 and ItemIsMenu false are fixed answers that do not depend on the properties.
    if (name == "WindowId") return Api()->sd_bus_message_append(reply, "i", 0);
    if (name == "IconPixmap") return AppendPixmaps(reply, p.icons);
    if (name == "ItemIsMenu") return Api()->sd_bus_message_append(reply, "b", 0);
    if (name == "ToolTip") {
        // The tooltip is a struct of an empty icon name, no pixmaps, the title, and an empty
        // description.
        int r = Api()->sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
        if (r >= 0) r = Api()->sd_bus_message_append(reply, "s", "");
        if (r >= 0) r = AppendPixmaps(reply, {});
        if (r >= 0) r = Api()->sd_bus_message_append(reply, "ss", p.title.c_str(), "");
        return r < 0 ? r : Api()->sd_bus_message_close_container(reply);
    }
    // IconName, OverlayIconName and AttentionIconName fall through to here.
    return Api()->sd_bus_message_append(reply, "s", "");  // the icon names: pixmaps only
}

int StatusItemBus::OnOwnerChanged(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<StatusItemBus*>(self_pointer);
    const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
    // A message that cannot be read is ignored. Returning 0 keeps the match in place.
    if (Api()->sd_bus_message_read(m, "sss", &name, &old_owner, &new_owner) < 0) return 0;
    if (std::strcmp(name, kWatcherName) != 0) return 0;
    // A watcher replaced by another at once: the new one knows nothing of the item.
    if (*old_owner && *new_owner) self->registration_.Watcher(false);
    // An empty new owner means the watcher left. For example, old ":1.5" and new "" gives
    // Watcher(false), while old "" and new ":1.9" gives Watcher(true).
    self->registration_.Watcher(*new_owner != '\0');
    self->Step();
    return 0;
}

int StatusItemBus::OnHasOwner(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<StatusItemBus*>(self_pointer);
    // The reply is answered only once, so its slot is released. An error or a false answer changes
    // nothing, and a later NameOwnerChanged signal announces the watcher when one appears.
    self->has_owner_slot_ = Api()->sd_bus_slot_unref(self->has_owner_slot_);
    int present = 0;
    if (!Api()->sd_bus_message_is_method_error(m, nullptr) && Api()->sd_bus_message_read(m, "b", &present) >= 0 &&
        present) {
        self->registration_.Watcher(true);
        self->Step();
    }
    return 0;
}

int StatusItemBus::OnName(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<StatusItemBus*>(self_pointer);
    // As with NameHasOwner, the one reply arrives here and its slot is released first.
    self->name_slot_ = Api()->sd_bus_slot_unref(self->name_slot_);
    uint32_t result = 0;
    const bool ok = !Api()->sd_bus_message_is_method_error(m, nullptr) &&
                    Api()->sd_bus_message_read(m, "u", &result) >= 0 && (result == 1 || result == 4);  // the primary owner, or already it
    if (!ok) Report("sni.name-refused", self->bus_name_);
    // A refused name is passed on as well, so the registration never waits for it.
    self->registration_.NameAcquired(ok);
    self->Step();
    return 0;
}

int StatusItemBus::OnRegistered(sd_bus_message* m, void* self_pointer, sd_bus_error*) {
    auto* self = static_cast<StatusItemBus*>(self_pointer);
    const bool ok = !Api()->sd_bus_message_is_method_error(m, nullptr);
    if (!ok) {
        const sd_bus_error* error = Api()->sd_bus_message_get_error(m);
        // The error name is cut to 200 characters before it is reported. With no name, an empty
        // text is reported.
        Report("sni.register-refused", error && error->name ? std::string(error->name).substr(0, 200) : "");
    }
    // Step drops the slot of any earlier request before sending, so the reply handled here belongs
    // to the request that ticket_ names.
    self->registration_.Registered(self->ticket_, ok);
    self->Step();
    return 0;
}

}  // namespace mivo::platform::linux_backend

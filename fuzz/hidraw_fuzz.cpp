// Fuzz target: what the hidraw bus reads from sysfs and udev: HID device folder names, node
// names, "bcdDevice" values and udev actions.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/linux/hidraw_names.h"
#include "fuzz/require.h"

namespace {

// An empty string is rejected, so a folder with an empty field fails the property checks.
bool AllHex(std::string_view s) {
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return !s.empty();
}

// Called only on strings that AllHex has accepted, with at most four digits in the folder and
// release checks.
unsigned Hex(std::string_view s) { return static_cast<unsigned>(std::stoul(std::string(s), nullptr, 16)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace lb = mivo::platform::linux_backend;
    FuzzedDataProvider in(data, size);
    // The release text takes every byte left after the three capped strings.
    const std::string folder = in.ConsumeRandomLengthString(40);
    const std::string node = in.ConsumeRandomLengthString(24);
    const std::string action = in.ConsumeRandomLengthString(12);
    const std::string release = in.ConsumeRemainingBytesAsString();

    // "BBBB:VVVV:PPPP.NNNN": the IDs are the hex fields, and nothing else is accepted.
    if (const auto ids = lb::HidDeviceIds(folder)) {
        // The separators must sit at 4, 9 and 14, with at least one character after the dot.
        FUZZ_REQUIRE(folder.size() >= 16 && folder[4] == ':' && folder[9] == ':' && folder[14] == '.');
        // substr(15) takes the whole tail, so the instance number may be any length but must be
        // all hex.
        FUZZ_REQUIRE(AllHex(folder.substr(0, 4)) && AllHex(folder.substr(5, 4)) && AllHex(folder.substr(10, 4)) &&
                AllHex(folder.substr(15)));
        // Only the vendor and product fields are compared. The first field is checked for hex but
        // not compared.
        FUZZ_REQUIRE(ids->vendor_id == Hex(folder.substr(5, 4)) && ids->product_id == Hex(folder.substr(10, 4)));
    }
    if (const auto n = lb::HidrawNodeNumber(node)) {
        FUZZ_REQUIRE(node.starts_with("hidraw") && node.size() > 6);
        for (char c : node.substr(6)) FUZZ_REQUIRE(c >= '0' && c <= '9');
        FUZZ_REQUIRE(std::stoul(node.substr(6)) == *n);
    }
    // The broadcast comes from the action and the folder name. The node name plays no part in it.
    if (const auto broadcast = lb::HidrawBroadcast(action, folder)) {
        FUZZ_REQUIRE(action == "add" || action == "remove");
        FUZZ_REQUIRE(broadcast->is_interface && broadcast->name == folder);
    } else {
        FUZZ_REQUIRE(action != "add" && action != "remove");
    }
    if (const auto value = lb::ParseReleaseNumber(release)) {
        std::string_view t = release;
        while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.remove_suffix(1);
        FUZZ_REQUIRE(t.size() <= 4 && AllHex(t) && Hex(t) == *value);
    }
    return 0;
}

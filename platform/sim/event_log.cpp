// Event log of the simulated platform.
#include "platform/sim/event_log.h"

#include <cstdio>

namespace mivo::platform::sim {

void EventLog::Event(std::string_view name, std::string_view args) {
    // The line is stamped with the clock's time at the moment of the event.
    std::string line = EventLine(clock_.Now(), name, args);
    // The tee gets every line even when keeping is off.
    tee_.WriteLine(line);
    if (keep_) lines_.push_back(std::move(line));
}

std::vector<std::string> EventLog::Lines(std::string_view name) const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
        // The event name lies between the first and second spaces; for a line with no args, end is
        // npos and the whole rest is the name, as in "120 script.end".
        auto first = line.find(' ');
        if (first == std::string::npos) continue;
        auto rest = std::string_view(line).substr(first + 1);
        auto end = rest.find(' ');
        if (rest.substr(0, end) == name) out.push_back(line);
    }
    return out;
}

bool EventLog::TeeTo(const std::filesystem::path& file) {
    // Standard output is always opened through LogFile's "-" form.
    return tee_.Open(file == "/dev/stdout" ? std::filesystem::path("-") : file);
}

std::string HexBytes(const uint8_t* data, size_t size) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(size * 3);
    for (size_t i = 0; i < size; ++i) {
        if (i) out += ' ';
        // High nibble first, so 0xC0 gives "C0".
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

}  // namespace mivo::platform::sim

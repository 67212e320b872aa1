// The options both programs take.
#include "platform/shared_options.h"

#include <cstdio>

namespace mivo::platform {

// Each byte is copied as a char8_t, so the path is read as UTF-8 whatever the system's narrow
// encoding.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string QuoteArgument(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        // Bytes are compared unsigned, so every byte from 0x80 up is escaped, including each byte
        // of a multi-byte UTF-8 character; a tab becomes \x09 and a quote \x22.
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char buf[8];
            // "\x" plus two digits and the terminator take five bytes, well inside the buffer.
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::optional<std::string> TakeSharedOption(const std::vector<std::string>& args, size_t& i,
                                            SharedOptions& options, bool& taken) {
    const std::string& arg = args[i];
    // Without '=', eq is npos and substr keeps the whole argument, so "--data-dir" is the name;
    // "--log=a.txt" gives "--log".
    const size_t eq = arg.find('=');
    const std::string name = arg.substr(0, eq);
    taken = name == "--simulate" || name == "--log" || name == "--data-dir";
    // Any other argument leaves `options` and `i` as they were.
    if (!taken) return std::nullopt;
    if (name == "--simulate") {
        // A bare "--simulate" means present; "--simulate=" gives an empty mode, which is rejected
        // below.
        const std::string mode = eq == std::string::npos ? "present" : arg.substr(eq + 1);
        if (mode != "present" && mode != "absent") {
            return "unknown --simulate mode " + QuoteArgument(mode) + " (use --simulate or --simulate=absent)";
        }
        options.simulate = true;
        options.mouse_absent = mode == "absent";
        return std::nullopt;
    }
    std::string value;
    if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
    } else if (i + 1 < args.size()) {
        // The following argument becomes the value and `i` moves onto it, so the caller's loop
        // goes past it.
        value = args[++i];
    }
    // Both "--log=" and a last "--log" with nothing after it end here; in the second case `i` is
    // unchanged.
    if (value.empty()) return name + " needs a value";
    (name == "--log" ? options.log : options.data_dir) = PathFromUtf8(value);
    return std::nullopt;
}

}  // namespace mivo::platform

// The options both programs take, read the same way by each: which services to open and where
// the log and the data go.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mivo::platform {

struct SharedOptions {
    bool simulate = false;                // --simulate: the built-in simulated mouse
    bool mouse_absent = false;            // --simulate=absent: it starts unplugged
    std::filesystem::path log;            // --log FILE ("-" for standard output)
    std::filesystem::path data_dir;       // --data-dir DIR: the module folder
};

// Takes args[i] when it is one of the shared options: --simulate, --simulate=absent (or
// =present, the default), --log FILE, --log=FILE, --data-dir DIR, --data-dir=DIR. A value given
// as the next argument moves `i` on to it. `taken` says whether args[i] was ours; the result is
// an error message for a bad or missing value.
std::optional<std::string> TakeSharedOption(const std::vector<std::string>& args, size_t& i,
                                            SharedOptions& options, bool& taken);

// Paths to and from the UTF-8 of the arguments and messages (a plain std::string is taken in the
// ANSI code page on Windows, which loses characters outside it).
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

// `text` in double quotes for a message, with control, non-ASCII, quote and backslash bytes
// written as \xNN so that nothing unprintable reaches the terminal.
std::string QuoteArgument(std::string_view text);

}  // namespace mivo::platform

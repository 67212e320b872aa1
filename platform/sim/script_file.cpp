// Headless script files: the whole file read, then parsed; kept apart from the parser, which
// touches no file.
#include "platform/sim/script_parser.h"

#include <fstream>
#include <iterator>

namespace mivo::platform::sim {

ParsedScript ParseScriptFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ParsedScript result;
        result.error = ScriptError{0, "cannot read " + file.string()};
        return result;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseScript(text);
}

}  // namespace mivo::platform::sim

// Fuzz target: the headless script parser. It gives either an error naming a line of the input
// (and no command) or commands whose lines are lines of the input, in order, each with the text
// written on its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sim/script_parser.h"
#include "fuzz/require.h"

namespace {

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t start = i;
        while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
        if (i > start) out.emplace_back(s.substr(start, i - start));
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace sim = mivo::platform::sim;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Lines end at '\n'; a last line without one still counts.
    std::vector<std::string_view> lines;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }

    const sim::ParsedScript parsed = sim::ParseScript(text);
    if (parsed.error) {
        FUZZ_REQUIRE(parsed.commands.empty());
        FUZZ_REQUIRE(parsed.error->line >= 1 && static_cast<size_t>(parsed.error->line) <= lines.size());
        FUZZ_REQUIRE(!parsed.error->message.empty());
        FUZZ_REQUIRE(parsed.error->Text().starts_with("script:" + std::to_string(parsed.error->line) + ": "));
        return 0;
    }
    int previous = 0;
    for (const sim::ScriptCommand& command : parsed.commands) {
        FUZZ_REQUIRE(command.line > previous && static_cast<size_t>(command.line) <= lines.size());
        previous = command.line;
        FUZZ_REQUIRE(!command.text.empty());
        // The command's words are the words of its line, before any comment.
        std::string_view line = lines[static_cast<size_t>(command.line) - 1];
        line = line.substr(0, line.find('#'));
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        FUZZ_REQUIRE(Words(line) == Words(command.text));
        if (command.op == sim::ScriptOp::Wait) FUZZ_REQUIRE(command.ms >= 0);
        if (command.op == sim::ScriptOp::Mouse && command.mouse == sim::MouseOp::Refuse) {
            FUZZ_REQUIRE(command.value >= 0 && command.value <= 0xFF);
        }
        if (command.op == sim::ScriptOp::Mouse && command.mouse == sim::MouseOp::Version) {
            FUZZ_REQUIRE(command.value >= 0 && command.value <= 0xFFFF);
        }
        if (command.op == sim::ScriptOp::Screenshot) {
            // A plain file name: it cannot leave the screenshot folder.
            FUZZ_REQUIRE(command.name.find_first_of("/\\") == std::string::npos && command.name != "." &&
                    command.name != "..");
        }
    }
    return 0;
}

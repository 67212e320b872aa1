// Headless script parser: commands, line numbers and the first bad line's message.
#include "platform/sim/script_parser.h"

#include <charconv>
#include <system_error>

namespace mivo::platform::sim {

namespace {

// Longest wait one command may ask for (a day); longer is surely a typo.
constexpr int64_t kMaxWaitMs = 24LL * 60 * 60 * 1000;

// Splits on runs of spaces and tabs, so leading, trailing and repeated blanks give no empty
// tokens: " move  main 1 2" gives four tokens. The views point into the caller's text and are
// valid only while that text lives.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The whole token must be consumed: "12a" fails because from_chars stops at 'a', and a value too
// large for T fails with result_out_of_range. The empty check makes "" a failure, not a zero.
template <typename T>
bool ParseNumber(std::string_view token, T& out, int base = 10) {
    if (token.empty()) return false;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), out, base);
    return ec == std::errc() && end == token.data() + token.size();
}

// "0x1A" or "26".
bool ParseDecOrHex(std::string_view token, int64_t& out) {
    // The prefix is stripped only when a digit can follow it, so "0x" alone takes the decimal path
    // and fails on the 'x'. Callers range-check the result, because base 16 into a signed type
    // still takes a sign.
    if (token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        return ParseNumber(token.substr(2), out, 16);
    }
    return ParseNumber(token, out);
}

// The only window names a script may use; every command that takes W checks its argument against
// these three.
bool IsWindowName(std::string_view name) { return name == "main" || name == "devcheck" || name == "reset"; }

std::string Quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// Parses one non-empty command line; returns an error message, or nothing on success.
std::optional<std::string> ParseLine(const std::vector<std::string_view>& t, ScriptCommand& c) {
    // ParseScript calls this only for lines with at least one token, so t[0] exists and args
    // cannot wrap below zero.
    const std::string_view verb = t[0];
    const size_t args = t.size() - 1;
    // Argument counts are exact: extra arguments are an error, not ignored, and the message quotes
    // the verb with its usage text.
    auto want = [&](size_t n, const char* usage) -> std::optional<std::string> {
        if (args != n) return "'" + std::string(verb) + "' takes " + usage;
        return std::nullopt;
    };
    // c.window is set as soon as the name is valid, even if a later argument fails; on any error
    // the whole command is dropped, so the partial fill has no effect.
    auto window = [&](std::string_view name) -> std::optional<std::string> {
        if (!IsWindowName(name)) return "unknown window " + Quoted(name) + " (main, devcheck or reset)";
        c.window = std::string(name);
        return std::nullopt;
    };

    if (verb == "move" || verb == "down" || verb == "up" || verb == "click" || verb == "dblclick") {
        if (auto e = want(3, "W X Y")) return e;
        if (auto e = window(t[1])) return e;
        // Coordinates are ints taken relative to the window, so a minus sign is accepted, for a
        // point left of or above it; a value outside int range fails the parse.
        if (!ParseNumber(t[2], c.x)) return "bad x coordinate " + Quoted(t[2]);
        if (!ParseNumber(t[3], c.y)) return "bad y coordinate " + Quoted(t[3]);
        c.op = verb == "move"    ? ScriptOp::Move
               : verb == "down"  ? ScriptOp::Down
               : verb == "up"    ? ScriptOp::Up
               : verb == "click" ? ScriptOp::Click
                                 : ScriptOp::DoubleClick;
        return std::nullopt;
    }
    if (verb == "key") {
        if (auto e = want(2, "W enter|escape|close")) return e;
        if (auto e = window(t[1])) return e;
        if (t[2] == "enter") {
            c.key = WindowCommand::Enter;
        } else if (t[2] == "escape") {
            c.key = WindowCommand::Escape;
        } else if (t[2] == "close") {
            c.key = WindowCommand::Close;
        } else {
            return "unknown key " + Quoted(t[2]) + " (enter, escape or close)";
        }
        c.op = ScriptOp::Key;
        return std::nullopt;
    }
    if (verb == "wait") {
        if (auto e = want(1, "MS")) return e;
        // The accepted range is 0 to 86400000 ms; "-5", "1.5" and "90000000" all give the same
        // message.
        if (!ParseNumber(t[1], c.ms) || c.ms < 0 || c.ms > kMaxWaitMs) {
            return "bad wait " + Quoted(t[1]) + " (milliseconds, 0 to " + std::to_string(kMaxWaitMs) + ")";
        }
        c.op = ScriptOp::Wait;
        return std::nullopt;
    }
    if (verb == "tray") {
        if (auto e = want(1, "press|rpress|dblclick")) return e;
        if (t[1] == "press") {
            c.tray = TrayEvent::LeftDown;
        } else if (t[1] == "rpress") {
            c.tray = TrayEvent::RightDown;
        } else if (t[1] == "dblclick") {
            c.tray = TrayEvent::LeftDoubleClick;
        } else {
            return "unknown tray event " + Quoted(t[1]) + " (press, rpress or dblclick)";
        }
        c.op = ScriptOp::Tray;
        return std::nullopt;
    }
    if (verb == "menu") {
        if (auto e = want(1, "show|exit")) return e;
        if (t[1] == "show") {
            c.menu_command = kMenuShow;
        } else if (t[1] == "exit") {
            c.menu_command = kMenuExit;
        } else {
            return "unknown menu command " + Quoted(t[1]) + " (show or exit)";
        }
        c.op = ScriptOp::Menu;
        return std::nullopt;
    }
    if (verb == "second-copy") {
        if (auto e = want(0, "no arguments")) return e;
        c.op = ScriptOp::SecondCopy;
        return std::nullopt;
    }
    if (verb == "memory") {
        if (auto e = want(0, "no arguments")) return e;
        c.op = ScriptOp::Memory;
        return std::nullopt;
    }
    if (verb == "mouse") {
        // op is set before the action is checked; any error below discards the whole command, so
        // this does no harm.
        c.op = ScriptOp::Mouse;
        if (args == 0) return "'mouse' takes unplug|plug|dpi-button|refuse CODE|refuse none|version N";
        const std::string_view what = t[1];
        if (what == "unplug" || what == "plug" || what == "dpi-button") {
            if (args != 1) return "'mouse " + std::string(what) + "' takes no more arguments";
            c.mouse = what == "unplug" ? MouseOp::Unplug : what == "plug" ? MouseOp::Plug : MouseOp::DpiButton;
            return std::nullopt;
        }
        if (what == "refuse") {
            if (args != 2) return "'mouse refuse' takes a command byte (e.g. C0) or none";
            if (t[2] == "none") {
                c.mouse = MouseOp::RefuseNone;
                return std::nullopt;
            }
            std::string_view hex = t[2];
            // Only the prefix is removed; the two-digit limit below applies to what is left, so
            // "0xC0" and "C0" both give 192, while "0x1FF" leaves "1FF" and is refused.
            if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.remove_prefix(2);
            // Unsigned, so a sign is refused: "-1" must not wrap round to a command byte.
            unsigned code = 0;
            if (hex.size() > 2 || !ParseNumber(hex, code, 16)) return "bad command byte " + Quoted(t[2]);
            c.mouse = MouseOp::Refuse;
            c.value = static_cast<int>(code);
            return std::nullopt;
        }
        if (what == "version") {
            if (args != 2) return "'mouse version' takes a number";
            int64_t v = 0;
            // Decimal or 0x-prefixed, in 0 to 65535: "0x1234" gives 4660, and "70000" is refused.
            if (!ParseDecOrHex(t[2], v) || v < 0 || v > 0xFFFF) return "bad version " + Quoted(t[2]) + " (0 to 65535)";
            c.mouse = MouseOp::Version;
            c.value = static_cast<int>(v);
            return std::nullopt;
        }
        return "unknown mouse action " + Quoted(what);
    }
    if (verb == "screenshot") {
        if (auto e = want(2, "W NAME")) return e;
        if (auto e = window(t[1])) return e;
        const std::string_view name = t[2];
        // The picture stays inside the screenshot folder: a plain file name only.
        if (name == "." || name == ".." || name.find('/') != std::string_view::npos ||
            name.find('\\') != std::string_view::npos) {
            return "bad screenshot name " + Quoted(name) + " (a plain file name)";
        }
        c.name = std::string(name);
        // Any other extension gets ".png" added rather than replaced: "shot" becomes "shot.png"
        // and "shot.txt" becomes "shot.txt.png".
        if (std::filesystem::path(c.name).extension() != ".png") c.name += ".png";
        c.op = ScriptOp::Screenshot;
        return std::nullopt;
    }
    // Reached only when no verb above matched; verbs are compared exactly, so "Move" is unknown.
    return "unknown command " + Quoted(verb);
}

}  // namespace

std::string ScriptError::Text() const {
    if (line <= 0) return "script: " + message;
    return "script:" + std::to_string(line) + ": " + message;
}

// Lines split on '\n'; the loop runs while pos <= size so a last line with no newline is still
// read. Empty text is one empty line, which is skipped, and a trailing newline also yields one
// empty line that is skipped.
ParsedScript ParseScript(std::string_view text) {
    ParsedScript result;
    int line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++line_number;

        // '#' starts a comment anywhere, even inside a token: "wait 10#x" reads as "wait 10".
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        // Removes the '\r' of CRLF files and trailing blanks; leading blanks are left for Split to
        // skip.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
            line.remove_suffix(1);
        }
        auto tokens = Split(line);
        if (tokens.empty()) continue;

        ScriptCommand command;
        command.line = line_number;
        // The stored text is the tokens joined by single spaces, so "move   main 1 2" is kept as
        // "move main 1 2".
        for (auto token : tokens) {
            if (!command.text.empty()) command.text += ' ';
            command.text += token;
        }
        if (auto error = ParseLine(tokens, command)) {
            // Dropping the commands already parsed keeps the header's rule that a set error means
            // an empty list: nothing runs from a script with any bad line.
            result.commands.clear();
            result.error = ScriptError{line_number, *error};
            return result;
        }
        result.commands.push_back(std::move(command));
        if (end == text.size()) break;
    }
    return result;
}

}  // namespace mivo::platform::sim

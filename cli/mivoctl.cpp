// mivoctl command logic: argument parsing, value checks, and the commands on the core.
#include "cli/mivoctl.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <span>

#include "device/apply.h"
#include "platform/clock.h"
#include "platform/file_event_log.h"
#include "platform/shared_options.h"
#include "platform/sim/headless.h"
#include "platform/sim/sim_platform.h"
#include "platform/system.h"
#include "resources/paths.h"
#include "settings/mouse_settings.h"

namespace mivo::cli {

namespace {

// Pause between dpi polls in watch, in milliseconds; the usage and help texts state the same 700
// ms.
constexpr int64_t kPollIntervalMs = 700;

// Printed after each argument error and for a bare --help; its list of exit statuses matches the
// kExit constants of the header.
const char kUsage[] =
    "usage: mivoctl [options] COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  show              print the profile as the utility reads it, one Key=value line per key\n"
    "  set KEY=VALUE...  change profile values (each is checked; nothing is written on error)\n"
    "  apply             apply the profile: pointer settings, then the reports to the mouse\n"
    "  dpi               print the mouse's current dpi step\n"
    "  watch             poll the dpi step every 700 ms and print each change\n"
    "  reset             write the factory profile (the language is kept)\n"
    "\n"
    "Options:\n"
    "  --simulate          use the built-in simulated mouse\n"
    "  --simulate=absent   the same, with the mouse unplugged\n"
    "  --log FILE          write the event log to FILE (\"-\" for standard output)\n"
    "  --data-dir DIR      folder holding the profile 1.cfg (default: the program's folder)\n"
    "  --help              this text; COMMAND --help describes one command\n"
    "\n"
    "Exit status: 0 done; 1 no mouse, a report refused, or the profile could not be written;\n"
    "2 bad arguments or values; 3 no HID backend on this system (use --simulate);\n"
    "4 the mouse is there but its device node may not be opened by this user (install the udev rule).\n"
    "On Linux the mouse is reached through /dev/hidraw* (see the udev rule in res/linux/).\n";

// One command's name with its help text; the table below also serves as the list of known
// commands.
struct CommandHelp {
    std::string_view name;
    std::string_view text;
};

// FindCommand looks names up here, so a command absent from this table is refused as unknown
// before any work starts; set has no text because RunMivoctl builds it with SetHelp.
const CommandHelp kCommandHelp[] = {
    {"show",
     "usage: mivoctl [options] show\n"
     "Prints every key of the profile in file order as Key=value with decimal values; missing\n"
     "keys show the values the utility reads for them.\n"},
    {"set", {}},  // SetHelp(), from the profile key table
    {"apply",
     "usage: mivoctl [options] apply\n"
     "Writes the pointer settings (on Linux only speed and acceleration: it lists the others),\n"
     "opens the mouse, gives values the mouse does not accept (a button code outside that\n"
     "button's list, a HandedMode other than 1 or 2) their factory values and names them,\n"
     "forces buttons 1 and 2 from HandedMode, saves the profile and sends the eight reports.\n"
     "Exit 0 when the mouse accepted the end report, 1 when no mouse was found or a report was\n"
     "refused, 4 when the mouse's device node may not be opened.\n"},
    {"dpi",
     "usage: mivoctl [options] dpi\n"
     "Asks the mouse for its current dpi step and prints it. Exit 1 without a mouse, 4 when its\n"
     "device node may not be opened.\n"},
    {"watch",
     "usage: mivoctl [options] watch [--polls N] [--for MS]\n"
     "Asks the mouse for its dpi step every 700 ms and prints each change, until interrupted,\n"
     "or after N polls, or once MS milliseconds have passed.\n"},
    {"reset",
     "usage: mivoctl [options] reset\n"
     "Writes the factory settings to the profile, keeping its Language.\n"},
};

// Formats the low byte only, always as two upper-case hex digits: 0x1A gives "0x1A", 0x1FF gives
// "0xFF"; the eight-byte buffer holds the four characters and the terminator.
std::string Hex2(unsigned value) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", value & 0xFFu);
    return buf;
}

// Names a report command byte for the refusal message of apply; a byte outside the eight known
// reports reads "unknown".
std::string_view CommandName(uint8_t command) {
    switch (command) {
        case report::kPollingRate: return "polling rate";
        case report::kDpiTable1: return "dpi table, first part";
        case report::kDpiTable2: return "dpi table, second part";
        case report::kDpiSelect: return "dpi select";
        case report::kButtons1: return "buttons, first part";
        case report::kButtons2: return "buttons, second part";
        case report::kLight: return "light";
        case report::kEnd: return "end";
        default: return "unknown";
    }
}

// A whole-text integer: optional sign and decimal digits, or (when `hex_ok`) 0x and hex digits.
std::optional<int64_t> ParseWholeNumber(std::string_view text, bool hex_ok) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    // Hex is recognised only with at least one character after 0x, so "0x" alone stays decimal and
    // fails on the x. Example: " 0x1F " is trimmed to "0x1F" and read in base 16 as 31.
    int base = 10;
    if (hex_ok && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars does not take a plus sign, so a leading plus is dropped here, for decimal only:
    // "+12" gives 12.
    if (base == 10 && !text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int64_t value = 0;
    // The whole text must be consumed: "12a" stops at 'a' and is refused, and a value beyond int64
    // gives an error code and is refused too.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The values a key allows, as mivoctl names them: a list, a range, or a button's codes with their names.
std::string DescribeAllowed(const ProfileKey& key) {
    std::string out;
    // Button keys list their codes with names, such as 0x01 followed by its name in parentheses,
    // rather than a range.
    if (key.button != 0) {
        for (const auto& c : ButtonFunctions(key.button)) {
            if (!out.empty()) out += ", ";
            out += Hex2(c.code) + " (" + std::string(c.name) + ")";
        }
        return out;
    }
    // With no list the key allows the closed range from low to high, printed as "1-20" for low 1
    // and high 20.
    if (key.list.empty()) return std::to_string(key.low) + "-" + std::to_string(key.high);
    for (int32_t v : key.list) {
        if (!out.empty()) out += ", ";
        out += std::to_string(v);
    }
    return out;
}

// The help of `set`: the keys that allow the same values share an entry, in profile order; long
// entries wrap after a comma.
std::string SetHelp() {
    // Pairs of allowed-values text and key names; a vector searched linearly keeps the order in
    // which each distinct text first appears.
    std::vector<std::pair<std::string, std::string>> groups;  // allowed values, keys
    for (const ProfileKey& key : ProfileKeys()) {
        std::string allowed = DescribeAllowed(key);
        if (!key.meaning.empty()) allowed += " (" + std::string(key.meaning) + ")";
        // Keys share an entry only when their whole descriptions match, including any meaning in
        // parentheses.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == allowed; });
        if (it == groups.end()) {
            groups.emplace_back(std::move(allowed), std::string(key.name));
        } else {
            it->second += ", " + std::string(key.name);
        }
    }
    std::string out =
        "usage: mivoctl [options] set KEY=VALUE [KEY=VALUE...]\n"
        "Changes profile keys. Allowed values (button codes decimal or 0x hex):\n";
    // Target width: an entry is split after each comma, and a new line starts when the next piece
    // would pass 78 characters.
    constexpr size_t kWidth = 78;
    for (const auto& [allowed, keys] : groups) {
        const std::string entry = keys + ": " + allowed;
        std::string line = " ";
        size_t start = 0;
        while (start < entry.size()) {
            // Each piece runs up to and including its comma; start then skips the comma and the
            // space after it, so pieces carry no leading blank.
            size_t end = entry.find(", ", start);
            end = end == std::string::npos ? entry.size() : end + 1;
            const std::string piece = entry.substr(start, end - start);
            // A line holding only its indent is never broken, so a piece wider than the limit
            // still goes out on a line of its own; continuation lines begin with five spaces.
            if (line.size() > 6 && line.size() + 1 + piece.size() > kWidth) {
                out += line + "\n";
                line = "    ";
            }
            line += " " + piece;
            start = end + 1;
        }
        out += line + "\n";
    }
    return out + "Any bad value refuses the whole command (exit 2) and leaves the file as it was.\n";
}

std::string Quote(std::string_view text) { return platform::QuoteArgument(text); }

// Comma-separated names of all profile keys in ProfileKeys order, for the unknown-key message.
std::string KeyList() {
    std::string out;
    for (const auto& key : ProfileKeys()) {
        if (!out.empty()) out += ", ";
        out += key.name;
    }
    return out;
}

// Besides the options mivo-config shares (--simulate, --log, --data-dir):
struct Options : platform::SharedOptions {
    // Set by --help or -h before the command; the command itself is the first argument that does
    // not start with a dash.
    bool help = false;
    std::string command;
    std::vector<std::string> command_args;
};

// Parses the global options up to the command; the rest belongs to the command. Returns an
// error message, empty on success.
std::string ParseOptions(const std::vector<std::string>& args, Options& o) {
    // Declared outside the loop so that, when the loop breaks, it still points at the command.
    size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        bool shared = false;
        // Shared options are tried first; an error from them ends parsing, and `shared` tells
        // whether one took this argument.
        if (auto error = platform::TakeSharedOption(args, i, o, shared)) return *error;
        if (shared) {
            continue;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a.starts_with("-")) {
            // Any other dash argument before the command is refused, so a command's own flags must
            // come after its name.
            return "unknown option " + Quote(a);
        } else {
            break;
        }
    }
    // When every argument was an option, command stays empty, which RunMivoctl treats as help or
    // as a missing command.
    if (i < args.size()) {
        o.command = args[i];
        o.command_args.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    }
    return {};
}

// Linear search of kCommandHelp; null for a name not in the table.
const CommandHelp* FindCommand(std::string_view name) {
    for (const auto& c : kCommandHelp) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

// Help may also be asked after the command name: "mivoctl set A=1 --help" prints the set help and
// writes nothing.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

// The state one command runs with.
struct Session {
    // References to the streams RunMivoctl was given, so those streams must outlive the command.
    std::ostream& out;
    std::ostream& err;
    // The headless set's services when simulating, else the host's, possibly with the file log as
    // diagnostics.
    platform::Services services;
    // Null unless --simulate; only watch uses it, to sleep in real time during an endless watch.
    platform::Clock* real_clock = nullptr;  // the host's clock while the simulated one is in use
};

// Returns 0 when there are no command arguments, so callers write "if (int rc = NoExtraArgs(...))
// return rc;" and go on; otherwise it names the first extra argument and returns 2.
int NoExtraArgs(Session& s, const Options& o) {
    if (o.command_args.empty()) return kExitOk;
    s.err << "mivoctl: " << o.command << " takes no arguments (got " << Quote(o.command_args.front()) << ")\n";
    return kExitUsage;
}

// Starts from a default-constructed MouseSettings that LoadProfile fills from the profile at
// ProfilePath.
MouseSettings LoadCurrentProfile() {
    MouseSettings settings;
    LoadProfile(ProfilePath(), settings);
    return settings;
}

// Prints one Key=value line per key in ProfileKeys order, each formatted by FormatProfileValue.
int CmdShow(Session& s, const Options& o) {
    if (int rc = NoExtraArgs(s, o)) return rc;
    const MouseSettings settings = LoadCurrentProfile();
    for (const auto& key : ProfileKeys()) s.out << key.name << '=' << FormatProfileValue(key, settings) << '\n';
    return kExitOk;
}

// A failed SaveProfile becomes exit 1 with the profile's path in the message; success returns 0.
int Save(Session& s, const MouseSettings& settings) {
    if (SaveProfile(ProfilePath(), settings)) return kExitOk;
    s.err << "mivoctl: cannot write the profile " << platform::PathToUtf8(ProfilePath()) << '\n';
    return kExitDevice;
}

// Every argument is checked before anything is saved: each error is reported and counted, and a
// single error is enough to skip the save.
int CmdSet(Session& s, const Options& o) {
    if (o.command_args.empty()) {
        s.err << "mivoctl: set needs at least one KEY=VALUE\n";
        return kExitUsage;
    }
    MouseSettings settings = LoadCurrentProfile();
    int errors = 0;
    for (const std::string& arg : o.command_args) {
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            s.err << "mivoctl: " << Quote(arg) << " is not KEY=VALUE\n";
            ++errors;
            continue;
        }
        const std::string_view name = std::string_view(arg).substr(0, eq);
        const ProfileKey* key = FindProfileKey(name);
        if (!key) {
            s.err << "mivoctl: unknown key " << Quote(name) << "; the keys are: " << KeyList() << '\n';
            ++errors;
            continue;
        }
        const CheckedValue checked = CheckSettingValue(*key, std::string_view(arg).substr(eq + 1));
        if (!checked.value) {
            s.err << "mivoctl: " << checked.error << '\n';
            ++errors;
            continue;
        }
        // Changes go to the in-memory copy in argument order, so a key given twice keeps its last
        // value: "A=1 A=2" stores 2.
        key->set(settings, *checked.value);
    }
    // With any error the file stays as it was, even for the arguments that were valid.
    if (errors) {
        s.err << "mivoctl: nothing was written\n";
        return kExitUsage;
    }
    return Save(s, settings);
}

// Factory values come from DefaultSettings; Language is copied from the current profile after
// them, so it replaces the default one.
int CmdReset(Session& s, const Options& o) {
    if (int rc = NoExtraArgs(s, o)) return rc;
    MouseSettings settings;
    CopySettings(DefaultSettings, settings);
    settings.Language = LoadCurrentProfile().Language;
    if (int rc = Save(s, settings)) return rc;
    s.out << "factory settings written to " << platform::PathToUtf8(ProfilePath()) << '\n';
    return kExitOk;
}

// Only commands that talk to the mouse need services.hid; show, set and reset work on the profile
// alone and never reach this check.
bool NeedsMouseBackend(Session& s, std::string_view host) {
    if (s.services.hid) return true;
    s.err << "mivoctl: no HID backend is built for " << host
          << " yet, so the mouse cannot be reached; use --simulate for the built-in simulated mouse\n";
    return false;
}

// The pointer settings of the profile are the Windows pointer settings; a host without them says so.
std::string PointerNotWritten(std::string_view host) {
    // Used when the host has no pointer-device service at all; the text names every pointer
    // setting of the profile.
    return "the pointer settings (speed, acceleration, trails, double-click, wheel) are Windows settings: "
           "not changed on " + std::string(host);
}

// The mouse is there but the system will not let this user open it: say so, and how to allow it.
int NotPermitted(Session& s, const DeviceLink& link, std::string_view nothing_done) {
    // DeniedNode names the device node the link could not open; nothing_done completes the
    // sentence about what did not happen.
    s.err << "mivoctl: the mouse is connected, but " << link.DeniedNode
          << " cannot be opened: permission denied for this user; " << nothing_done << ".\n"
          << "Install the udev rule that gives the user at the seat access: copy res/linux/70-korvex-mivo.rules\n"
          << "to /etc/udev/rules.d/, then run \"udevadm control --reload\" and \"udevadm trigger\"\n"
          << "(or unplug the mouse and plug it in again).\n";
    return kExitNoPermission;
}

// What of the pointer settings stayed in the profile only: everything where the system offers
// no pointer settings at all, else the ones it has no setting for (or refused).
std::string PointerNotApplied(const Session& s, std::string_view host, const ApplyResult& result) {
    // No pointer-device service names all pointer settings; an empty not-applied list means all
    // went through; otherwise the names left out are joined with commas.
    if (!s.services.pointer_devices) return PointerNotWritten(host);
    if (result.pointer_not_applied.empty()) return "pointer settings applied";
    std::string list;
    for (const std::string& name : result.pointer_not_applied) list += (list.empty() ? "" : ", ") + name;
    return "not applied on " + std::string(host) + " (no setting there, or refused; kept in the profile): " + list;
}

// Whether any pointer setting reached the system (said when the mouse part fails).
bool SomePointerSettingApplied(const Session& s, const ApplyResult& result) {
    // A full pointer service counts as applied; with only the pointer-device service, the answer
    // is whether speed or acceleration is absent from the not-applied list. Example: both listed
    // gives false, so apply says "nothing was applied"; only acceleration listed gives true.
    if (s.services.pointer) return true;
    if (!s.services.pointer_devices) return false;
    const auto& left = result.pointer_not_applied;
    auto left_out = [&](std::string_view name) { return std::find(left.begin(), left.end(), name) != left.end(); };
    return !left_out("pointer speed") || !left_out("acceleration");
}

// ApplySettings does the work on the loaded profile; this function reports what came back and
// picks the exit status.
int CmdApply(Session& s, const Options& o, std::string_view host) {
    if (int rc = NoExtraArgs(s, o)) return rc;
    MouseSettings settings = LoadCurrentProfile();
    DeviceLink link;
    ApplyFlags flags;
    // Starts true so no warning is printed when ApplySettings does not call the save callback; the
    // callback records whether SaveProfile succeeded.
    bool saved = true;
    const ApplyResult result = ApplySettings(link, settings, flags, [&](MouseSettings& record) {
        saved = SaveProfile(ProfilePath(), record);
    });
    if (!saved) s.err << "mivoctl: warning: cannot write the profile " << platform::PathToUtf8(ProfilePath()) << '\n';
    for (const ReplacedValue& r : result.replaced) {
        const ProfileKey* key = FindProfileKey(r.key);
        // A replaced key whose name is not in the key table prints its values in decimal.
        const bool code = key && key->button != 0;  // button codes show in hex
        s.out << "replaced " << r.key << ' '
              << (code ? Hex2(static_cast<unsigned>(r.was)) : std::to_string(r.was)) << " -> "
              << (code ? Hex2(static_cast<unsigned>(r.now)) : std::to_string(r.now))
              << " (not a value the mouse accepts; the factory value instead)\n";
    }
    // The pointer part is done before the mouse is looked for, whatever the mouse does then.
    if (!s.services.pointer) s.out << PointerNotApplied(s, host, result) << '\n';
    // Chosen before the switch because both failure branches end their messages with it.
    const char* pointer_part =
        SomePointerSettingApplied(s, result) ? "only the pointer settings were applied" : "nothing was applied";
    // Each listed status returns; the return after the switch covers any other value of the enum.
    switch (result.status) {
        case ApplyStatus::Done:
            s.out << "applied: the mouse accepted the end report\n";
            return kExitOk;
        case ApplyStatus::NoMouse:
            // A non-empty DeniedNode means the mouse was found but could not be opened, which
            // gives exit 4 instead of 1.
            if (!link.DeniedNode.empty()) return NotPermitted(s, link, pointer_part);
            s.err << "mivoctl: no mouse found; " << pointer_part << '\n';
            return kExitDevice;
        case ApplyStatus::Refused:
            s.err << "mivoctl: the mouse refused report " << Hex2(result.refused) << " ("
                  << CommandName(result.refused) << "); the reports after it were not sent\n";
            return kExitDevice;
    }
    return kExitDevice;
}

std::string DpiText(uint8_t code) {
    // Codes from 1 up to the number of dpi slots name a slot, looked up one below the code: code 3
    // reads kDpiSlots[2]. Code 0 or anything past the table reads as no step.
    if (code >= 1 && code <= kDpiSlots.size()) {
        return std::to_string(kDpiSlots[code - 1]) + " dpi (slot " + std::to_string(code) + ")";
    }
    return "no dpi step (slot code " + std::to_string(code) + ")";
}

int CmdDpi(Session& s, const Options& o) {
    if (int rc = NoExtraArgs(s, o)) return rc;
    DeviceLink link;
    // EnsureOpen fails both when no mouse exists and when its node is denied; DeniedNode tells the
    // two apart.
    if (!EnsureOpen(link)) {
        if (!link.DeniedNode.empty()) return NotPermitted(s, link, "its dpi step cannot be read");
        s.err << "mivoctl: no mouse found\n";
        return kExitDevice;
    }
    uint8_t code = 0;
    if (!QueryDpiCode(link, code)) {
        s.err << "mivoctl: the mouse did not answer the dpi query\n";
        return kExitDevice;
    }
    s.out << DpiText(code) << '\n';
    return kExitOk;
}

// Flags are "--polls N" and "--for MS"; a repeated flag keeps its last value, and with neither the
// watch has no end.
int CmdWatch(Session& s, const Options& o) {
    std::optional<int64_t> max_polls;
    std::optional<int64_t> max_ms;
    const auto& a = o.command_args;
    for (size_t i = 0; i < a.size(); ++i) {
        std::optional<int64_t>* slot = a[i] == "--polls" ? &max_polls : a[i] == "--for" ? &max_ms : nullptr;
        if (!slot) {
            s.err << "mivoctl: watch: unknown argument " << Quote(a[i]) << " (use --polls N or --for MS)\n";
            return kExitUsage;
        }
        // A missing value, a non-number, zero or a negative number is refused: "--polls 0" exits
        // 2.
        const auto n = i + 1 < a.size() ? ParseWholeNumber(a[i + 1], false) : std::nullopt;
        if (!n || *n < 1) {
            s.err << "mivoctl: watch: " << a[i] << " needs a positive whole number\n";
            return kExitUsage;
        }
        *slot = *n;
        // Skips the value just consumed.
        ++i;
    }
    DeviceLink link;
    ApplyFlags flags;
    // last, link and flags live outside the loop, so each poll sees what the previous one left in
    // them.
    uint8_t last = 0;
    // Keeps an absent mouse to one line per absence: set when "no mouse" is printed, cleared as
    // soon as a poll finds the mouse, so a later unplug is reported again.
    bool reported_absent = false;
    // Elapsed time is read from the services' clock, which with --simulate is the simulated one.
    const int64_t start = s.services.clock->Now();
    for (int64_t polls = 0;; ++polls) {
        const int64_t elapsed = s.services.clock->Now() - start;
        // Limits are checked before each poll: --polls 3 runs polls 0, 1 and 2 and stops at 3;
        // --for counts from the start, so a poll that begins before MS still runs.
        if ((max_polls && polls >= *max_polls) || (max_ms && elapsed >= *max_ms)) break;
        const PollResult r = PollDpi(link, flags, last, false);
        if (r.status == PollStatus::NoMouse) {
            if (!reported_absent) {
                s.out << "+" << elapsed << " ms: no mouse";
                if (!link.DeniedNode.empty()) s.out << " that may be opened (" << link.DeniedNode << ": permission denied)";
                s.out << '\n';
            }
            reported_absent = true;
        } else {
            // Only a change of step is printed; other statuses that find the mouse print nothing.
            if (r.status == PollStatus::Update) s.out << "+" << elapsed << " ms: " << DpiText(r.code) << '\n';
            reported_absent = false;
        }
        // Flushed each poll so every line shows at once, even when the output goes to a pipe.
        s.out.flush();
        Pause(kPollIntervalMs);
        // An endless watch on the simulated mouse keeps real time too, rather than spinning.
        if (!max_polls && !max_ms && s.real_clock) s.real_clock->Sleep(kPollIntervalMs);
    }
    return kExitOk;
}

}  // namespace

// Hex text is accepted only for button keys; the parsed number must also pass ProfileKeyAllows
// before it is narrowed to int32.
CheckedValue CheckSettingValue(const ProfileKey& key, std::string_view text) {
    const auto n = ParseWholeNumber(text, key.button != 0);
    if (n && ProfileKeyAllows(key, *n)) return {static_cast<int32_t>(*n), {}};
    // "not a number" when parsing failed, "not allowed" when the number is outside the key's
    // values; both end with DescribeAllowed's list.
    return {std::nullopt, "value " + Quote(text) + " for " + std::string(key.name) + " is " +
                              (n ? "not allowed" : "not a number") + "; allowed: " + DescribeAllowed(key)};
}

int RunMivoctl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               platform::sim::SimPlatform* sim, platform::System* host) {
    Options o;
    // Option errors, a missing command and an unknown command each print the usage and exit 2
    // before any system is opened.
    if (std::string e = ParseOptions(args, o); !e.empty()) {
        err << "mivoctl: " << e << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (o.command.empty()) {
        if (o.help) {
            out << kUsage;
            return kExitOk;
        }
        err << "mivoctl: no command given\n\n" << kUsage;
        return kExitUsage;
    }
    const CommandHelp* command = FindCommand(o.command);
    if (!command) {
        err << "mivoctl: unknown command " << Quote(o.command) << "\n\n" << kUsage;
        return kExitUsage;
    }
    // Help is answered before any services are opened, so it works without a mouse or a HID
    // backend.
    if (o.help || WantsHelp(o.command_args)) {
        out << (command->name == "set" ? SetHelp() : std::string(command->text));
        return kExitOk;
    }

    // Services: the headless set with the host's paths, or the host alone.
    std::unique_ptr<platform::System> own_host;
    // A host passed in is used as it is; otherwise one is opened here, with HID asked for only
    // when not simulating, and owned by own_host for the rest of the call.
    if (!host) {
        std::string error;
        own_host = platform::OpenSystem({.hid = !o.simulate}, error);
        host = own_host.get();
    }
    std::unique_ptr<platform::sim::HeadlessSet> headless;
    platform::FileEventLog host_log;
    platform::Services services = host->services();
    // Simulating wraps the host's services in a headless set, on sim when the caller gave one, and
    // its services replace the host's.
    if (o.simulate) {
        headless = std::make_unique<platform::sim::HeadlessSet>(services, sim);
        services = headless->services();
        if (!o.log.empty() && !headless->sim().log.TeeTo(o.log)) {
            err << "mivoctl: cannot write the log file " << Quote(platform::PathToUtf8(o.log)) << '\n';
            return kExitUsage;
        }
        if (o.mouse_absent) headless->sim().hid.Unplug();  // after the tee, so the log shows the mouse is absent
    } else if (!o.log.empty()) {
        if (!host_log.Open(o.log)) {
            err << "mivoctl: cannot write the log file " << Quote(platform::PathToUtf8(o.log)) << '\n';
            return kExitUsage;
        }
        services.diagnostics = &host_log;
    }
    // The scope lives until RunMivoctl returns, so every command below runs inside it.
    platform::ScopedRun scope(services);
    // --data-dir replaces the program's folder as the place of the profile, before any command
    // reads it.
    if (!o.data_dir.empty()) SetModuleDirOverride(o.data_dir);

    // The host clock is passed only when simulating, so CmdWatch can keep real time alongside the
    // simulated clock.
    Session s{out, err, services, o.simulate ? host->services().clock : nullptr};
    const std::string_view name = command->name;
    if (name == "show") return CmdShow(s, o);
    if (name == "set") return CmdSet(s, o);
    if (name == "reset") return CmdReset(s, o);
    // Only apply, dpi and watch reach this check; without a HID service they exit 3.
    if (!NeedsMouseBackend(s, host->name())) return kExitNoBackend;
    if (name == "apply") return CmdApply(s, o, host->name());
    if (name == "dpi") return CmdDpi(s, o);
    // watch is the only name left, since FindCommand accepted one of the six table names.
    return CmdWatch(s, o);
}

}  // namespace mivo::cli

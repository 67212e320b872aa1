// The mivo-config program: options, the headless service set, the start-up and its script.
#include "app/program.h"

#include <charconv>

#include <memory>

#include "app/mouse_config_app.h"
#include "platform/file_event_log.h"
#include "platform/platform.h"
#include "platform/sim/headless.h"
#include "platform/sim/script.h"
#include "platform/sim/sim_hid.h"
#include "platform/system.h"
#include "resources/paths.h"

namespace mivo {

namespace {

// Printed to standard output for --help, and after the error line on standard error when the
// options cannot be parsed.
constexpr char kUsage[] =
    "usage: mivo-config [options] [silent]\n"
    "  silent               start hidden, with only the notification-area icon\n"
    "  --headless           run on the simulated desktop and virtual clock, driven by --script\n"
    "                       (without it: the system's desktop, where there is a backend for it)\n"
    "  --simulate           use the built-in simulated mouse; --simulate=absent starts it unplugged\n"
    "                       (on the system's desktop it replaces only the HID bus)\n"
    "  --script FILE        input for the headless desktop, one command a line\n"
    "  --log FILE           write the event log to FILE (\"-\" for standard output)\n"
    "  --data-dir DIR       folder of the profile, language files and UIPIC (default: the program's)\n"
    "  --lang-id N          the user's language ID the simulated platform reports (e.g. 0x0804)\n"
    "  --screenshot-dir DIR where the script's screenshots go\n"
    "  --help               this text\n";

// Reads a decimal or 0x/0X hexadecimal number; "2052" and "0x804" both give 2052. On any failure
// `out` is left unchanged.
bool ParseLangId(const std::string& text, uint16_t& out) {
    std::string_view digits = text;
    int base = 10;
    if (digits.starts_with("0x") || digits.starts_with("0X")) {
        digits.remove_prefix(2);
        base = 16;
    }
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Rejects a failed conversion, trailing characters ("12ab"), a bare "0x" and anything above
    // 0xFFFF. The last check is needed because unsigned can hold more than 16 bits.
    if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty() || value > 0xFFFF) return false;
    out = static_cast<uint16_t>(value);
    return true;
}

}  // namespace

// Returns an error text, or nullopt on success. Words that do not start with "--" are joined with
// single spaces into command_line, so "silent" alone gives the command line "silent". Options the
// platform shares are tried before this program's own options.
std::optional<std::string> ParseProgramOptions(const std::vector<std::string>& args, ProgramOptions& options) {
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("--")) {
            words.push_back(arg);
            continue;
        }
        bool shared = false;
        if (auto error = platform::TakeSharedOption(args, i, options, shared)) return error;
        if (shared) continue;
        std::string name = arg;
        std::optional<std::string> value;
        // "--name=value" is split at the first '='; "--name value" keeps the whole word as the
        // name.
        if (const size_t eq = arg.find('='); eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // A value inside the option wins; otherwise the next argument is taken even if it starts
        // with "--", and i moves past it so the loop does not read it again.
        auto take_value = [&]() -> std::optional<std::string> {
            if (value) return value;
            if (i + 1 < args.size()) return args[++i];
            return std::nullopt;
        };
        // A value on a flag, as in "--help=1", falls through to the unknown-option error.
        if (name == "--headless" && !value) {
            options.headless = true;
        } else if (name == "--help" && !value) {
            options.help = true;
        } else if (name == "--script" || name == "--screenshot-dir" || name == "--lang-id") {
            const std::optional<std::string> v = take_value();
            // An empty value is refused, so "--script=" gives "--script needs a value".
            if (!v || v->empty()) return name + " needs a value";
            if (name == "--script") options.script = platform::PathFromUtf8(*v);
            if (name == "--screenshot-dir") options.screenshot_dir = platform::PathFromUtf8(*v);
            if (name == "--lang-id") {
                uint16_t id = 0;
                if (!ParseLangId(*v, id)) return "--lang-id needs a number from 0 to 0xFFFF, not \"" + *v + "\"";
                options.lang_id = id;
            }
        } else {
            return "unknown option " + arg;
        }
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if (i) options.command_line += ' ';
        options.command_line += words[i];
    }
    return std::nullopt;
}

namespace {

// The start-up on this system's own desktop with its real services, where with options.simulate
// the simulated mouse, timed by the system's clock, stands in for the HID bus. The pointer
// settings stay the system's, so an apply can be read back.
int RunOnDesktop(const ProgramOptions& options, std::ostream& err) {
    // The log is opened before the system, so a bad log path ends the run with code 2 before any
    // desktop is touched.
    platform::FileEventLog log;
    if (!log.Open(options.log)) {
        err << "mivo-config: cannot write the log to " << platform::PathToUtf8(options.log) << "\n";
        return 2;
    }
    std::string error;
    const std::unique_ptr<platform::System> system =
        platform::OpenSystem({.desktop = true, .hid = !options.simulate}, error);
    if (!system) {
        err << "mivo-config: " << error << "; run with --headless for the simulated desktop\n";
        return 2;
    }
    platform::Services services = system->services();
    // Events go to the file only when --log was given; otherwise the system keeps its own
    // diagnostics.
    if (!options.log.empty()) services.diagnostics = &log;
    std::unique_ptr<platform::sim::SimHidBus> mouse;
    if (options.simulate) {
        // The simulated bus writes its events to the same log and keeps time by the system's
        // clock.
        mouse = std::make_unique<platform::sim::SimHidBus>(log);
        mouse->SetClock(services.clock);
        if (options.mouse_absent) mouse->Unplug();
        services.hid = mouse.get();
    }
    // Declared after the log and the mouse, so it is destroyed before them while both are still
    // alive.
    platform::ScopedRun scoped(services);

    // Set before Run, which reads the language file from the module folder.
    if (!options.data_dir.empty()) SetModuleDirOverride(options.data_dir);
    return CMouseConfigApp().Run(options.command_line);
}

}  // namespace

// Exit codes: 0 for --help, 2 for option or set-up errors, kScriptErrorExit for a bad script;
// otherwise the start-up's or the runner's code.
int RunMivoConfig(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ProgramOptions options;
    if (auto error = ParseProgramOptions(args, options)) {
        err << "mivo-config: " << *error << "\n" << kUsage;
        return 2;
    }
    if (options.help) {
        out << kUsage;
        return 0;
    }
    if (!options.headless) {
        // The script, its screenshots and a made-up language belong to the simulated desktop.
        if (!options.script.empty() || !options.screenshot_dir.empty() || options.lang_id) {
            err << "mivo-config: --script, --screenshot-dir and --lang-id need --headless\n";
            return 2;
        }
        return RunOnDesktop(options, err);
    }
    if (!options.simulate) {
        err << "mivo-config: --headless runs with the simulated mouse only; add --simulate "
               "(or --simulate=absent)\n";
        return 2;
    }

    platform::sim::ParsedScript script;
    // Without --script the runner gets no commands.
    if (!options.script.empty()) {
        script = platform::sim::ParseScriptFile(options.script);
        if (script.error) {
            err << "mivo-config: " << script.error->Text() << "\n";
            return platform::sim::kScriptErrorExit;
        }
    }

    std::string error;
    const std::unique_ptr<platform::System> host = platform::OpenSystem({.graphics = true, .hid = false}, error);
    platform::sim::HeadlessSet headless(host->services());
    platform::sim::SimPlatform& sim = headless.sim();
    // The lines go to the log file or nowhere; the program never reads them back.
    sim.log.KeepLines(false);
    // Checked after KeepLines, so a log path that cannot be opened stops the run with code 2
    // before anything starts.
    if (!options.log.empty() && !sim.log.TeeTo(options.log)) {
        err << "mivo-config: cannot write the log to " << platform::PathToUtf8(options.log) << "\n";
        return 2;
    }
    // Both changes are made before ScopedRun, so the start-up sees the language and the unplugged
    // mouse from its first step.
    if (options.lang_id) sim.locale.lang_id = *options.lang_id;
    if (options.mouse_absent) sim.hid.Unplug();
    platform::ScopedRun scoped(headless.services());

    if (!options.data_dir.empty()) SetModuleDirOverride(options.data_dir);

    platform::sim::ScriptHooks hooks;
    // Copied so the second-copy hook holds its own command line.
    const std::string command_line = options.command_line;
    // Runs another start-up with the same command line on the same simulated desktop. Its show
    // request and named lock therefore meet the first copy's.
    hooks.second_copy = [command_line] { return CMouseConfigApp().Run(command_line); };
    hooks.hid = &sim.hid;
    hooks.codec = host->services().codec;
    hooks.screenshot_dir = options.screenshot_dir;
    hooks.memory = platform::ProcessMemoryUse;
    platform::sim::ScriptRunner runner(headless.desktop, sim.log, std::move(script.commands), std::move(hooks));
    // The first copy's start-up is handed to the runner, and the runner's result becomes the exit
    // code.
    return runner.Run([&command_line] { return CMouseConfigApp().Run(command_line); });
}

}  // namespace mivo

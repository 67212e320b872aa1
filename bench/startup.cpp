// Start-up time: from process start to the main window's first presented frame, in a headless run
// of mivo-config on the simulated mouse with the real assets, beside its floor in the same run: a
// process that only decodes the pictures of that frame (bench_startup_floor). Prints the medians of
// the repetitions and their ratio.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A data folder that sees the built pictures and language files, with its own profile.
fs::path MakeDataDir() {
    const fs::path bin = MIVO_RUNTIME_DIR;
    fs::path dir = fs::temp_directory_path() / ("mivo-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::error_code ec;
    fs::create_directory_symlink(bin / "UIPIC", dir / "UIPIC", ec);
    for (const auto& entry : fs::directory_iterator(bin)) {
        if (entry.path().extension() == ".lng") fs::copy_file(entry.path(), dir / entry.path().filename(),
                                                              fs::copy_options::overwrite_existing, ec);
    }
    std::ofstream(dir / "exit.script") << "tray rpress\nmenu exit\n";
    return dir;
}

// Milliseconds from spawning `args` until a line of its standard output contains `mark`; negative
// when none did.
double TimeToLine(std::vector<std::string> args, const std::string& mark) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const std::string program = args[0];
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    double ms = -1;
    if (spawned == 0) {
        FILE* out = fdopen(fds[0], "r");
        char line[512];
        while (out && std::fgets(line, sizeof line, out)) {
            if (ms < 0 && std::string(line).find(mark) != std::string::npos) {
                ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            }
        }
        if (out) std::fclose(out);
        int status = 0;
        waitpid(pid, &status, 0);
    } else {
        close(fds[0]);
    }
    return ms;
}

// Until the main window's first frame shows in the log.
double TimeToFirstFrame(const fs::path& data) {
    const std::string program = (fs::path(MIVO_RUNTIME_DIR) / "mivo-config").string();
    return TimeToLine({program, "--headless", "--simulate", "--data-dir", data.string(), "--script",
                       (data / "exit.script").string(), "--log", "-"},
                      " window.present main ");
}

// Until the floor program has decoded the first frame's pictures.
double TimeToFloor(const fs::path& data) {
    const std::string program = (fs::path(MIVO_RUNTIME_DIR) / "bench_startup_floor").string();
    return TimeToLine({program, (data / "UIPIC").string()}, "decoded 7");
}

std::vector<double> startup_ms, floor_ms;

void Measure(benchmark::State& state, double (*run)(const fs::path&), std::vector<double>& samples,
             const char* failure) {
    const fs::path data = MakeDataDir();
    for (auto _ : state) {
        const double ms = run(data);
        if (ms < 0) {
            state.SkipWithError(failure);
            break;
        }
        samples.push_back(ms);
        state.SetIterationTime(ms / 1000.0);
    }
    std::error_code ec;
    fs::remove_all(data, ec);
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    Measure(state, TimeToFirstFrame, startup_ms, "mivo-config presented no frame");
}

void BM_StartupFloor(benchmark::State& state) {
    Measure(state, TimeToFloor, floor_ms, "bench_startup_floor did not decode the first frame's pictures");
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

#define MIVO_STARTUP_BENCH(fn)                                                                    \
    BENCHMARK(fn)                                                                                 \
        ->UseManualTime()                                                                         \
        ->Unit(benchmark::kMillisecond)                                                           \
        ->Iterations(1)                                                                           \
        ->Repetitions(11)                                                                         \
        ->ReportAggregatesOnly(true)                                                              \
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })

MIVO_STARTUP_BENCH(BM_StartupToFirstFrame);
MIVO_STARTUP_BENCH(BM_StartupFloor);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!startup_ms.empty() && !floor_ms.empty()) {
        const double startup = Median(startup_ms), floor = Median(floor_ms);
        std::printf("start-up median %.1f ms, floor median %.1f ms, ratio %.2f\n", startup, floor, startup / floor);
    }
    return 0;
}

// Module folder, temporary folder and folder creation, on the platform paths service.
#include "resources/paths.h"

#include <optional>
#include <system_error>

#include "platform/paths.h"
#include "platform/platform.h"

namespace mivo {

namespace {
// The run's module-folder override (the programs' --data-dir option).
struct ModuleDirState {
    std::optional<std::filesystem::path> override_dir;
};

std::optional<std::filesystem::path>& Override() {
    return platform::CurrentRun().State<ModuleDirState>().override_dir;
}
}  // namespace

std::filesystem::path GetModuleDir() {
    if (const auto& dir = Override()) return *dir;
    platform::Paths* paths = platform::Current().paths;
    if (!paths) {
        platform::Report("paths.unavailable", "executable");
        return {};
    }
    return paths->ExecutablePath().parent_path();
}

void SetModuleDirOverride(const std::filesystem::path& dir) {
    // Without a trailing separator, like the executable's folder.
    std::filesystem::path d = dir;
    while (d.has_relative_path() && !d.has_filename()) d = d.parent_path();
    Override() = d;
}

void ClearModuleDirOverride() { Override().reset(); }

std::filesystem::path GetTempDir() {
    platform::Paths* paths = platform::Current().paths;
    if (!paths) {
        platform::Report("paths.unavailable", "temp");
        return {};
    }
    return paths->TempDir();
}

void MakeDirs(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || std::filesystem::exists(path, ec)) return;
    std::filesystem::path dir = path;
    // A dot after the last separator marks a file name.
    if (dir.filename().string().find('.') != std::string::npos) dir = dir.parent_path();
    if (dir.empty()) return;
    std::filesystem::create_directories(dir, ec);
}

}  // namespace mivo

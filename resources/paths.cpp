// Data and user folders, temporary folder and folder creation, on the platform paths service.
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

// Longer values are refused rather than cut: a cut path names another folder.
constexpr size_t kMaxConfigValue = 4096;

// Only an absolute path counts (the rule of the XDG folders); absolute as this host spells it.
bool UsableConfigValue(std::string_view value) {
    if (value.empty() || value.size() > kMaxConfigValue) return false;
    for (const char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return false;
    }
    return std::filesystem::path(value).is_absolute();
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}
}  // namespace

std::filesystem::path UserConfigFolder(std::string_view xdg_config_home, std::string_view home) {
    if (UsableConfigValue(xdg_config_home)) return std::filesystem::path(xdg_config_home) / platform::kPackageName;
    if (UsableConfigValue(home)) return std::filesystem::path(home) / ".config" / platform::kPackageName;
    return {};
}

Folders GetFolders() {
    if (const auto& dir = Override()) return {*dir, *dir, false};
    platform::Paths* paths = platform::Current().paths;
    if (!paths) {
        platform::Report("paths.unavailable", "executable");
        return {};
    }
    const std::filesystem::path exe = paths->ExecutablePath().parent_path();
    const Folders beside{exe, exe, false};
    const std::optional<platform::ConfigHomeValues> env = paths->UserConfigHome();
    if (exe.empty() || !env) return beside;
    const auto user = [&] { return UserConfigFolder(env->xdg_config_home, env->home); };
    // The pictures beside the program: a build folder or an unpacked copy, which keeps the user's
    // files beside it too when it may write there.
    if (IsFolder(exe / "UIPIC")) {
        if (paths->CanWriteFolder(exe)) return beside;
        return {exe, user(), true};
    }
    // <prefix>/bin/<program> with its data in <prefix>/share/<package>. Root may write to the
    // bin folder, but its files still belong in its own configuration folder.
    const std::filesystem::path share = exe.parent_path() / "share" / platform::kPackageName;
    if (IsFolder(share / "UIPIC")) return {share, user(), true};
    return beside;
}

std::filesystem::path GetModuleDir() { return GetFolders().data; }

std::filesystem::path GetConfigDir() {
    const Folders folders = GetFolders();
    if (folders.installed && folders.config.empty()) platform::Report("paths.no-config-folder");
    return folders.config;
}

void MakeConfigDir() {
    const Folders folders = GetFolders();
    if (folders.config.empty() || IsFolder(folders.config)) return;
    std::error_code ec;
    std::filesystem::create_directories(folders.config, ec);
    // The user's settings are no one else's business (a folder made under a shared data folder
    // keeps the default mode).
    if (!ec && folders.installed) {
        std::filesystem::permissions(folders.config, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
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

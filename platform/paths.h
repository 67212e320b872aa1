// Paths service: where the program lives and where temporary files go.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace mivo::platform {

// The package's name: its data folder under <prefix>/share and the user's folder under the
// configuration folder of an installed copy.
inline constexpr char kPackageName[] = "korvex-mivo";

// The environment values that name the user's configuration folder, as the system has them: not
// checked (the core does that), but cut after kMaxValue bytes so a huge value stays bounded.
struct ConfigHomeValues {
    static constexpr size_t kMaxValue = 4097;
    std::string xdg_config_home;  // empty when unset
    std::string home;             // empty when unset
};

class Paths {
public:
    virtual ~Paths() = default;
    // Full path of the running executable (empty when unknown).
    virtual std::filesystem::path ExecutablePath() = 0;
    // The user's temporary folder as the system reports it; empty when it reports none.
    virtual std::filesystem::path TempDir() = 0;
    // True when other users may create names in TempDir(), so files of ours there need a
    // private subfolder. False when the folder is the user's own, or there is none.
    virtual bool TempDirIsShared() = 0;
    // A folder in TempDir() that only this user can enter, for files of ours when the temporary
    // folder is shared: named from the user's ID, made when missing, and used only when it is a
    // real folder (not a link) that belongs to this user with no access for others. Empty when
    // there is no such folder (or the system has no use for one: its temporary folder is private).
    virtual std::filesystem::path PrivateTempFolder() { return {}; }
    // Where an installed copy keeps the user's files: the values naming the configuration folder.
    // None on systems whose programs keep every file beside themselves (Windows).
    virtual std::optional<ConfigHomeValues> UserConfigHome() { return std::nullopt; }
    // True when this user may create files in `folder` (a copy run from a folder it cannot write
    // keeps the user's files in the configuration folder).
    virtual bool CanWriteFolder(const std::filesystem::path& folder) { return true; }
};

}  // namespace mivo::platform

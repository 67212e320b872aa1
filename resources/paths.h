// The data folder, the folder of the user's files, the temporary folder, and folder creation.
#pragma once
#include <filesystem>
#include <string_view>

namespace mivo {

// Where a run reads its data (pictures, icons, language files) and keeps the user's files (the
// profile, Language.ini). Both are the executable's folder, as they always are on Windows, except
// for a copy installed for every user: its data in <prefix>/share/<package> (beside its bin
// folder) and no data beside the program, or a copy in a folder this user cannot write. Such a
// copy keeps the user's files in the configuration folder ($XDG_CONFIG_HOME/<package>, else
// ~/.config/<package>); config is empty when neither value names one. The folder set with
// SetModuleDirOverride serves as both.
struct Folders {
    std::filesystem::path data;
    std::filesystem::path config;
    bool installed = false;  // config is the user's configuration folder
};
Folders GetFolders();

// The data folder of GetFolders(), without a trailing separator. Empty when unknown.
std::filesystem::path GetModuleDir();
// The folder of the user's files of GetFolders(). Empty when unknown.
std::filesystem::path GetConfigDir();
// Creates the user's folder GetConfigDir() when missing (owner-only when it is the configuration
// folder); failures are left to the write that follows.
void MakeConfigDir();

// <config home>/<package> from the values of XDG_CONFIG_HOME and HOME: the first when it is an
// absolute path, else <HOME>/.config when HOME is. A value that is relative, too long or holds
// a control character is ignored. Empty when neither will do.
std::filesystem::path UserConfigFolder(std::string_view xdg_config_home, std::string_view home);
// Makes GetModuleDir return `dir` (the programs' --data-dir option) until cleared or until the
// run ends (the override is part of the run context).
void SetModuleDirOverride(const std::filesystem::path& dir);
void ClearModuleDirOverride();

// The user's temporary folder exactly as the platform reports it; empty when it reports none.
std::filesystem::path GetTempDir();

// Creates every missing folder along `path`. When something already exists at `path` nothing
// happens; when the last component contains a dot it is taken for a file name and left out.
// Failures are ignored: a folder that cannot be created is simply missing afterwards.
void MakeDirs(const std::filesystem::path& path);

}  // namespace mivo

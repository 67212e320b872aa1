// Paths service: where the program lives and where temporary files go.
#pragma once
#include <filesystem>

namespace mivo::platform {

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
};

}  // namespace mivo::platform

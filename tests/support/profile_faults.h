// Ways a profile cannot be replaced, for the fault tests: each is set up by a ProfileFault object
// and holds while it lives, and the file system (not the code under test) refuses the write.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "support/writes_blocked.h"
#endif
#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace mivo::test {

enum class ProfileFaultKind {
    FolderAtItsPath,  // a folder with a file in it stands where the profile goes
    EveryWriteFails,  // POSIX: a zero file-size limit, so every write of the process fails (EFBIG)
    ReadOnlyFolder,   // Linux: the profile's folder is a read-only mount, so no file can be made in it (EROFS)
    HeldOpen,         // Windows: another handle holds the profile open without delete sharing, so it cannot be replaced
};

inline std::string_view Name(ProfileFaultKind kind) {
    switch (kind) {
        case ProfileFaultKind::FolderAtItsPath: return "FolderAtItsPath";
        case ProfileFaultKind::EveryWriteFails: return "EveryWriteFails";
        case ProfileFaultKind::ReadOnlyFolder: return "ReadOnlyFolder";
        case ProfileFaultKind::HeldOpen: return "HeldOpen";
    }
    return "?";
}

// The faults this host can produce.
inline std::vector<ProfileFaultKind> HostProfileFaults() {
#ifdef _WIN32
    return {ProfileFaultKind::FolderAtItsPath, ProfileFaultKind::HeldOpen};
#elif defined(__linux__)
    return {ProfileFaultKind::FolderAtItsPath, ProfileFaultKind::EveryWriteFails, ProfileFaultKind::ReadOnlyFolder};
#else
    return {ProfileFaultKind::FolderAtItsPath, ProfileFaultKind::EveryWriteFails};
#endif
}

// Puts the profile in place for a fault: a folder at its path for FolderAtItsPath, else a file of
// `old_bytes`. Returns what must be found at the path after the failed save ("" for the folder).
inline std::string PrepareProfile(ProfileFaultKind kind, const std::filesystem::path& profile,
                                  const std::string& old_bytes) {
    std::filesystem::remove_all(profile);
    if (kind == ProfileFaultKind::FolderAtItsPath) {
        std::filesystem::create_directories(profile / "inside");
        return "";
    }
    std::ofstream(profile, std::ios::binary) << old_bytes;
    return old_bytes;
}

// True when what PrepareProfile put at `profile` is still there, unchanged.
inline bool ProfileUnchanged(ProfileFaultKind kind, const std::filesystem::path& profile,
                             const std::string& old_bytes) {
    if (kind == ProfileFaultKind::FolderAtItsPath) return std::filesystem::is_directory(profile / "inside");
    std::ifstream in(profile, std::ios::binary);
    return in && std::string(std::istreambuf_iterator<char>(in), {}) == old_bytes;
}

#ifdef __linux__
// `folder` mounted over itself read-only, in a mount namespace of the calling thread's own (made
// once, with private propagation) so that nothing outside the test sees it. Needs the right to
// make mount namespaces; `error` says why it could not be made.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const std::filesystem::path& folder) : folder_(folder) {
        static const int own_namespace = [] {
            if (::unshare(CLONE_NEWNS) != 0) return errno;
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return errno;
            return 0;
        }();
        if (own_namespace != 0) {
            error = std::string("no mount namespace: ") + std::strerror(own_namespace);
            return;
        }
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            error = std::string("bind mount: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            error = std::string("read-only remount: ") + std::strerror(errno);
            return;
        }
        // The kernel, not a permission bit, now refuses every new file there, root's included.
        const std::string probe = (folder_ / "probe").string();
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd >= 0 || errno != EROFS) {
            if (fd >= 0) ::close(fd), ::unlink(probe.c_str());
            error = "the folder did not become read-only";
        }
    }
    ~ReadOnlyMount() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    std::string error;

private:
    std::filesystem::path folder_;
    bool mounted_ = false;
};
#endif

#ifdef _WIN32
// The file open for reading by a second handle that shares reading and writing but not deletion,
// as a viewer or a backup tool might hold it: a rename over it fails with a sharing violation.
class HeldOpen {
public:
    explicit HeldOpen(const std::filesystem::path& file)
        : handle_(::CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        if (handle_ == INVALID_HANDLE_VALUE) error = "open: error " + std::to_string(::GetLastError());
    }
    ~HeldOpen() {
        if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;

    std::string error;

private:
    HANDLE handle_;
};
#endif

// Holds the fault on the profile at `profile` (already prepared) while it lives. Check ready()
// first: a fault the host cannot make is a skip, not a pass.
class ProfileFault {
public:
    ProfileFault(ProfileFaultKind kind, const std::filesystem::path& profile) {
        switch (kind) {
            case ProfileFaultKind::FolderAtItsPath: break;  // the folder PrepareProfile made is the fault
            case ProfileFaultKind::EveryWriteFails:
#ifndef _WIN32
                blocked_ = std::make_unique<WritesBlocked>();
#else
                error = "no write block on this host";
#endif
                break;
            case ProfileFaultKind::ReadOnlyFolder:
#ifdef __linux__
                read_only_ = std::make_unique<ReadOnlyMount>(profile.parent_path());
                error = read_only_->error;
#else
                error = "no read-only mount on this host";
#endif
                break;
            case ProfileFaultKind::HeldOpen:
#ifdef _WIN32
                held_ = std::make_unique<HeldOpen>(profile);
                error = held_->error;
#else
                error = "an open file never blocks a rename on this host";
#endif
                break;
        }
    }
    bool ready() const { return error.empty(); }
    std::string error;

private:
#ifndef _WIN32
    std::unique_ptr<WritesBlocked> blocked_;
#endif
#ifdef __linux__
    std::unique_ptr<ReadOnlyMount> read_only_;
#endif
#ifdef _WIN32
    std::unique_ptr<HeldOpen> held_;
#endif
};

}  // namespace mivo::test

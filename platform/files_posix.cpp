// Whole-file replacement on POSIX systems: open(O_EXCL|O_NOFOLLOW), write, fsync, rename, fsync.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

namespace mivo::platform {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// A name nobody can guess in advance: process, a counter and random bits.
std::filesystem::path UniqueTempPath(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u-%016llx.tmp", static_cast<long>(::getpid()),
                  counter.fetch_add(1), static_cast<unsigned long long>(random()));
    std::filesystem::path temp = path;
    temp += suffix;
    return temp;
}

}  // namespace

std::error_code ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    struct stat old {};
    const bool has_old = ::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);

    std::filesystem::path temp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = UniqueTempPath(path);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return LastError();
    }
    if (fd < 0) return LastError();

    std::error_code error;
    if (has_old && ::fchmod(fd, old.st_mode & 07777) != 0) error = LastError();
    for (size_t done = 0; !error && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = LastError();
        else done += static_cast<size_t>(n);
    }
    if (!error && ::fsync(fd) != 0) error = LastError();
    if (::close(fd) != 0 && !error) error = LastError();
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0) error = LastError();
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // The rename is durable once the folder is synced. The new contents are in place already, so
    // a folder that cannot be synced (some file systems refuse) does not undo the success.
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace mivo::platform

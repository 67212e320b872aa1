// Linux clock, paths and locale.
#include "platform/linux/linux_basic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <string>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "base/langid.h"
#include "platform/platform.h"

namespace mivo::platform::linux_backend {

// Milliseconds of the monotonic clock, which wall-clock changes do not move; only differences
// between readings mean anything.
int64_t LinuxClock::Now() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void LinuxClock::Sleep(int64_t ms) {
    // Zero or negative durations return at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::filesystem::path LinuxPaths::ExecutablePath() {
    char buffer[4096];
    // readlink adds no terminating null; n gives the length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // A result filling the whole buffer may be cut off, so it is treated as a failure, as is an
    // error.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) return {};
    return std::filesystem::path(std::string(buffer, static_cast<size_t>(n)));
}

std::filesystem::path LinuxPaths::TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return (tmp && *tmp) ? std::filesystem::path(tmp) : std::filesystem::path("/tmp");
}

bool LinuxPaths::TempDirIsShared() {
    // A folder that group or others may write to (such as /tmp) is shared; stat follows a link
    // to the folder it names. No folder at all: nothing is shared.
    struct stat st {};
    if (::stat(TempDir().c_str(), &st) != 0) return false;
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::filesystem::path PrivateUserFolder(const std::filesystem::path& parent, const char* event) {
    const uid_t uid = ::getuid();
    const std::filesystem::path folder = parent / ("mivo-" + std::to_string(uid));
    // An existing folder is accepted here and checked below; umask can only remove bits from 0700.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Report(event, folder.string() + " " + std::to_string(errno));
        return {};
    }
    // lstat: a link planted under the name is refused, never followed.
    struct stat st {};
    // The folder must be a directory owned by this user with no group or other permission bits,
    // whoever created it.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != uid ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        Report(event, folder.string() + " not-private");
        return {};
    }
    return folder;
}

namespace {
std::string BoundedEnv(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return {};
    // At most kMaxValue characters are copied from a longer value.
    return std::string(value, ::strnlen(value, ConfigHomeValues::kMaxValue));
}
}  // namespace

std::optional<ConfigHomeValues> LinuxPaths::UserConfigHome() {
    // Always a value; an unset variable gives an empty string.
    return ConfigHomeValues{.xdg_config_home = BoundedEnv("XDG_CONFIG_HOME"), .home = BoundedEnv("HOME")};
}

bool LinuxPaths::CanWriteFolder(const std::filesystem::path& folder) {
    // access checks with the real user and group IDs, not the effective ones.
    return ::access(folder.c_str(), W_OK) == 0;
}

// A folder named after the user, such as mivo-1000 under the temporary folder; empty when it
// cannot be made private.
std::filesystem::path LinuxPaths::PrivateTempFolder() { return PrivateUserFolder(TempDir(), "paths.private-folder"); }

uint16_t LinuxLocale::UserDefaultLangId() {
    return LangIdFromEnvironment(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}

namespace {

// The number after "<key>:" on its own line, in kB ("VmRSS:\t  1234 kB").
std::optional<int64_t> StatusField(std::string_view status, std::string_view key) {
    size_t at = 0;
    while (at < status.size()) {
        size_t end = status.find('\n', at);
        if (end == std::string_view::npos) end = status.size();
        std::string_view line = status.substr(at, end - at);
        at = end + 1;
        // The key must be followed directly by ':', so "VmRSS" does not match a line starting
        // "VmRSSx:".
        if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != ':') continue;
        line.remove_prefix(key.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        int64_t value = -1;
        auto [rest, ec] = std::from_chars(line.data(), line.data() + line.size(), value);
        // "VmRSS:\t  1234 kB" gives 1234; a negative, unparsable or differently suffixed value
        // fails the lookup instead of trying later lines.
        if (ec != std::errc() || value < 0 || std::string_view(rest, line.data() + line.size() - rest) != " kB") {
            return std::nullopt;
        }
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<MemoryUse> ParseStatusMemory(std::string_view status) {
    const auto resident = StatusField(status, "VmRSS");
    const auto peak = StatusField(status, "VmHWM");
    // Both fields or nothing.
    if (!resident || !peak) return std::nullopt;
    return MemoryUse{*resident, *peak};
}

}  // namespace mivo::platform::linux_backend

namespace mivo::platform {

std::optional<MemoryUse> ProcessMemoryUse() {
    // The file is a few kilobytes; what does not fit in the buffer is not read.
    char buffer[16384];
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    size_t size = 0;
    // Reads until end of file, an error or a full buffer; a read cut short by a signal (EINTR) is
    // retried.
    while (size < sizeof buffer) {
        const ssize_t n = ::read(fd, buffer + size, sizeof buffer - size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    // Parses only the bytes read; a field cut off at the buffer's end fails its " kB" check.
    return linux_backend::ParseStatusMemory(std::string_view(buffer, size));
}

}  // namespace mivo::platform

// Linux clock, paths and locale: the services every program needs before any window or device.
#pragma once
#include <optional>
#include <string_view>

#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace mivo::platform::linux_backend {

// Monotonic clock; Sleep really blocks.
class LinuxClock final : public Clock {
public:
    int64_t Now() override;
    void Sleep(int64_t ms) override;
};

// Executable from /proc/self/exe; temporary folder from TMPDIR, else /tmp.
class LinuxPaths final : public Paths {
public:
    std::filesystem::path ExecutablePath() override;
    std::filesystem::path TempDir() override;
    bool TempDirIsShared() override;
    // PrivateUserFolder(TempDir()).
    std::filesystem::path PrivateTempFolder() override;
    // XDG_CONFIG_HOME and HOME, each cut at ConfigHomeValues::kMaxValue bytes.
    std::optional<ConfigHomeValues> UserConfigHome() override;
    // access(W_OK): the real user's permission (root may write anywhere).
    bool CanWriteFolder(const std::filesystem::path& folder) override;
};

// `parent`/mivo-<uid>, made 0700 when missing. Empty (and reported under `event`) unless it is a
// real folder, not a link, owned by this user, that group and others cannot reach: someone else
// may have made the name first in a shared folder.
std::filesystem::path PrivateUserFolder(const std::filesystem::path& parent, const char* event);

// The user's language from LC_ALL / LC_MESSAGES / LANG.
class LinuxLocale final : public Locale {
public:
    uint16_t UserDefaultLangId() override;
};

// The VmRSS (now) and VmHWM (peak) lines of a /proc/<pid>/status text, in KiB; null unless both
// are there and well formed.
std::optional<MemoryUse> ParseStatusMemory(std::string_view status);

}  // namespace mivo::platform::linux_backend

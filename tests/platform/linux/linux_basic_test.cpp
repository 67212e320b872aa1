// The Linux clock, paths and locale services against the real process environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "auxiliary/sound.h"
#include "platform/linux/linux_basic.h"
#include "platform/platform.h"

namespace mivo::platform::linux_backend {
namespace {

// Sets an environment variable for one scope and restores it afterwards.
class EnvScope {
public:
    // Keeps the earlier value, if there was one, before changing the variable; a null value unsets
    // it instead of setting it. Only the pointer to the name is kept, so the name must outlive the
    // scope, as the string literals used here do.
    EnvScope(const char* name, const char* value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    // Puts back exactly what the constructor found: the old value, or no variable at all. Two
    // scopes on one name must end in reverse order, which C++ destruction order gives, so the
    // outer scope's original is restored last.
    ~EnvScope() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Borrowed, not copied.
    const char* name_;
    // Empty when the variable was unset on entry.
    std::optional<std::string> old_;
};

TEST(LinuxBasicTest, LocaleFollowsTheEnvironment) {
    LinuxLocale locale;
    // The locale object already exists before the environment changes, so each UserDefaultLangId
    // call reads the environment anew. With LC_ALL unset, LC_MESSAGES and LANG disagree and the
    // expected ID follows LC_MESSAGES.
    EnvScope all("LC_ALL", nullptr), messages("LC_MESSAGES", "ja_JP.UTF-8"), lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(locale.UserDefaultLangId(), 0x0411);
    // A set LC_ALL then wins over LC_MESSAGES; all2 found LC_ALL unset, so it unsets it again
    // before all restores the original.
    EnvScope all2("LC_ALL", "sv_SE.UTF-8");
    EXPECT_EQ(locale.UserDefaultLangId(), 0x041D);
}

TEST(LinuxBasicTest, PathsNameThisProgramAndTheTempFolder) {
    LinuxPaths paths;
    const std::filesystem::path exe = paths.ExecutablePath();
    // The file name of the test binary itself, as built.
    EXPECT_EQ(exe.filename(), "platform_linux_tests");
    EXPECT_TRUE(std::filesystem::is_regular_file(exe));
    {
        // The inner block ends this scope before the next one unsets TMPDIR, so both restore in
        // the right order.
        EnvScope tmp("TMPDIR", "/var/tmp/mivo");
        EXPECT_EQ(paths.TempDir(), "/var/tmp/mivo");
    }
    EnvScope tmp("TMPDIR", nullptr);
    // With TMPDIR unset the fallback is /tmp.
    EXPECT_EQ(paths.TempDir(), "/tmp");
}

TEST(LinuxBasicTest, TempFolderIsSharedWhenGroupOrOthersMayWrite) {
    namespace fs = std::filesystem;
    // mkdtemp rewrites the X's in place, so pattern then holds the folder's real name.
    char pattern[] = "/tmp/mivo-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    LinuxPaths paths;
    EnvScope tmp("TMPDIR", dir.c_str());
    // Group or others must be able to write for the folder to count: read and execute alone are
    // not enough, and the sticky bit on a world-writable folder does not make it private.
    const struct {
        fs::perms perms;
        bool shared;
    } cases[] = {
        {fs::perms::owner_all, false},
        {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
             fs::perms::others_exec,
         false},
        {fs::perms::owner_all | fs::perms::group_all, true},
        {fs::perms::all | fs::perms::sticky_bit, true},
    };
    for (const auto& c : cases) {
        // replace sets the whole mode rather than adding bits, so each case starts from its own
        // mode only.
        fs::permissions(dir, c.perms, fs::perm_options::replace);
        // The mode prints in octal, so the third case shows as 770.
        EXPECT_EQ(paths.TempDirIsShared(), c.shared) << std::oct << static_cast<unsigned>(c.perms);
    }
    fs::remove(dir);
    // Once the folder is removed, a missing folder counts as not shared.
    EXPECT_FALSE(paths.TempDirIsShared()) << "a folder that is not there";
}

// The private folder for sound copies in a shared temporary folder is named from the user ID (not
// from $USER, which anyone can set) and must be this user's own real 0700 folder.
TEST(LinuxBasicTest, SoundCopyFolderIsTheUsersOwnPrivateFolder) {
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/mivo-shared-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    // Mode 1777, a folder anyone may write to with the sticky bit, so the private subfolder is
    // needed.
    fs::permissions(dir, fs::perms::all | fs::perms::sticky_bit, fs::perm_options::replace);
    // USER names someone else while the expected folder uses the real user ID, so a name taken
    // from USER would fail the check below.
    EnvScope tmp("TMPDIR", dir.c_str()), user("USER", "someone-else");
    LinuxPaths paths;
    Services services;
    services.paths = &paths;
    // Installs these services for the scope, so that SoundCopyFolder, called without arguments,
    // sees these paths.
    ScopedRun scope(services);
    // A user ID of 1000 gives dir/mivo-1000.
    const fs::path own = dir / ("mivo-" + std::to_string(::getuid()));

    EXPECT_EQ(SoundCopyFolder(), own / "TempFiles");
    struct stat st {};
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits too, so the mode must be 0700 and
    // nothing more.
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    // Planted before us: a folder others can enter, a link, a folder of another user.
    fs::remove_all(own);
    fs::create_directory(own);
    fs::permissions(own, fs::perms::all, fs::perm_options::replace);
    // A folder that was already there with mode 0777 is refused with an empty path, and nothing is
    // created inside it.
    EXPECT_EQ(SoundCopyFolder(), fs::path());
    EXPECT_FALSE(fs::exists(own / "TempFiles"));

    fs::remove_all(own);
    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", own);
    EXPECT_EQ(SoundCopyFolder(), fs::path());
    // The link is refused without following it: its target stays empty.
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));

    if (::getuid() == 0) {  // only root can hand a folder to another user
        fs::remove(own);
        fs::create_directory(own);
        fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
        // Hands the folder to a different user ID while keeping mode 0700, so only the owner check
        // can refuse it.
        ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
        EXPECT_EQ(SoundCopyFolder(), fs::path());
        EXPECT_FALSE(fs::exists(own / "TempFiles"));
    }
    fs::remove_all(dir);
}

TEST(LinuxBasicTest, StatusMemoryTakesVmRssAndVmHwmInKib) {
    struct Case {
        const char* text;
        std::optional<int64_t> resident, peak;
    };
    // Both fields are required and may come in either order. A negative number, a unit other than
    // kB, a number past int64_t, or a name with anything before or after it spoils the whole
    // parse.
    const Case cases[] = {
        {"Name:\tx\nVmHWM:\t   2048 kB\nVmRSS:\t   1024 kB\nThreads:\t1\n", 1024, 2048},
        {"VmRSS:\t1 kB\nVmHWM:\t3 kB", 1, 3},         // no final newline
        {"VmRSS:\t1024 kB\n", std::nullopt, std::nullopt},  // no peak
        {"VmRSS:\t-5 kB\nVmHWM:\t3 kB\n", std::nullopt, std::nullopt},
        {"VmRSS:\t12 MB\nVmHWM:\t3 kB\n", std::nullopt, std::nullopt},
        {"VmRSS:\t99999999999999999999999 kB\nVmHWM:\t3 kB\n", std::nullopt, std::nullopt},
        {"XVmRSS:\t5 kB\nVmRSSx:\t6 kB\nVmHWM:\t3 kB\n", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<MemoryUse> use = ParseStatusMemory(c.text);
        // One optional tells for both fields: when there is a result, both values are in it.
        ASSERT_EQ(use.has_value(), c.resident.has_value());
        if (!use) continue;
        EXPECT_EQ(use->resident_kib, *c.resident);
        EXPECT_EQ(use->peak_kib, *c.peak);
    }
}

TEST(LinuxBasicTest, ProcessMemoryPeakFollowsMemoryTouched) {
    const std::optional<MemoryUse> before = ProcessMemoryUse();
    ASSERT_TRUE(before.has_value());
    EXPECT_GT(before->resident_kib, 0);
    EXPECT_GE(before->peak_kib, before->resident_kib);
    // 64 MiB more than the peak so far, every page written so that it is resident.
    const size_t bytes = static_cast<size_t>(before->peak_kib) * 1024 + (64u << 20);
    std::unique_ptr<char[]> block(new char[bytes]);
    std::memset(block.get(), 1, bytes);
    const std::optional<MemoryUse> after = ProcessMemoryUse();
    ASSERT_TRUE(after.has_value());
    // Writing every byte makes the pages resident, so the peak must rise by at least 64 MiB (65536
    // kB).
    EXPECT_GE(after->peak_kib, before->peak_kib + 64 * 1024);
    EXPECT_GE(after->resident_kib, static_cast<int64_t>(bytes / 1024));
    // Reading the block back keeps the writes from counting as unused.
    EXPECT_EQ(block[bytes - 1], 1);
}

}  // namespace
}  // namespace mivo::platform::linux_backend

// Module folder, temporary folder and folder creation.
#include "resources/paths.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <fstream>
#include <random>

#include "platform/platform.h"
#include "resources/language.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_services.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    test::ScratchDir scratch_{"mivo-paths"};
    fs::path dir_ = scratch_.path();
    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::sim::SimPaths paths_;
    // The designated initializer sets only the paths and diagnostics services, so any other
    // service is left at its default. run_ is declared last, so it is built after paths_ and log_
    // and destroyed before them, and the services it points to outlive it.
    platform::ScopedRun run_{platform::Services{.paths = &paths_, .diagnostics = &log_}};
};

// The module folder is the executable's parent folder. An override wins until it is cleared, and
// its trailing separator is dropped: "/srv/data/" gives "/srv/data".
TEST_F(PathsTest, ModuleDirIsTheExecutablesFolderOrTheOverride) {
    paths_.executable = "/opt/Tools/App.exe";
    EXPECT_EQ(GetModuleDir(), fs::path("/opt/Tools"));
    EXPECT_EQ(GetModuleDir() / "UIPIC" / "MainWindow_normal.png", fs::path("/opt/Tools/UIPIC/MainWindow_normal.png"));

    SetModuleDirOverride("/srv/data/");
    EXPECT_EQ(GetModuleDir(), fs::path("/srv/data"));  // no trailing separator
    ClearModuleDirOverride();
    EXPECT_EQ(GetModuleDir(), fs::path("/opt/Tools"));

    // A bare file name has an empty parent path, so GetModuleDir falls back to an empty path
    // rather than to the current folder.
    paths_.executable = "App.exe";
    EXPECT_EQ(GetModuleDir(), fs::path());
}

// Unlike the module override, the temporary folder keeps its trailing separator. An empty value
// stays empty.
TEST_F(PathsTest, TempDirIsReportedUnchanged) {
    paths_.temp = "/var/tmp/";
    EXPECT_EQ(GetTempDir().string(), "/var/tmp/");
    paths_.temp.clear();
    EXPECT_TRUE(GetTempDir().empty());
}

TEST_F(PathsTest, WithoutThePathsServiceBothAreEmptyAndReported) {
    // The inner run's services have no paths service. Each of the two calls below logs one
    // "paths.unavailable" line, which makes the count of 2.
    platform::ScopedRun none(platform::Services{.diagnostics = &log_});
    EXPECT_TRUE(GetModuleDir().empty());
    EXPECT_TRUE(GetTempDir().empty());
    EXPECT_EQ(log_.Lines("paths.unavailable").size(), 2u);
}

// Only a last component with a dot ("Language.ini") is taken as a file name and skipped. Every
// folder before it is created, including ones that do not exist yet.
TEST_F(PathsTest, MakeDirsCreatesMissingFoldersAndSkipsAFileName) {
    fs::create_directory(dir_ / "a");
    MakeDirs(dir_ / "a" / "b" / "c" / "Language.ini");
    EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
    EXPECT_FALSE(fs::exists(dir_ / "a" / "b" / "c" / "Language.ini"));

    // A dot before the last separator does not make the last component a file name.
    MakeDirs(dir_ / "a" / "b.d" / "file");
    // The dotless last component "file" is created as a folder.
    EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b.d" / "file"));

    // Something already there: nothing happens, even for a dotless file.
    std::ofstream(dir_ / "plain").put('x');
    MakeDirs(dir_ / "plain");
    EXPECT_TRUE(fs::is_regular_file(dir_ / "plain"));

    // A folder that cannot be created (a file is in the way) is simply missing.
    MakeDirs(dir_ / "plain" / "sub" / "x.ini");
    EXPECT_FALSE(fs::exists(dir_ / "plain" / "sub"));
}

// Where the data and the user's files are found, over a fake layout: <root>/usr/bin holds the
// program, <root>/usr/share/korvex-mivo the installed data, <root>/home the user's home.
TEST_F(PathsTest, InstalledCopiesKeepTheUsersFilesInTheConfigurationFolder) {
    const fs::path bin = dir_ / "usr" / "bin", share = dir_ / "usr" / "share" / "korvex-mivo";
    const fs::path home = dir_ / "home", xdg = dir_ / "xdg";
    // This is an absolute value of 5001 characters, used to exercise the overlong cases for
    // XDG_CONFIG_HOME and HOME.
    const std::string long_value = "/" + std::string(5000, 'a');
    // Which UIPIC folders exist: none, one beside the program in bin, one under share, or both.
    enum Data { None, Beside, Shared, Both };
    struct Case {
        const char* name;
        Data data;
        bool bin_writable;
        std::optional<platform::ConfigHomeValues> env;  // none: the system keeps files beside the program
        fs::path want_data, want_config;
        bool want_installed;
    };
    // XDG_CONFIG_HOME is empty here, so the configuration folder falls back to
    // HOME/.config/korvex-mivo.
    const platform::ConfigHomeValues home_only{.xdg_config_home = "", .home = home.string()};
    // Data comes from share only when share has UIPIC and bin either has none or has one but is
    // read-only. A writable bin with UIPIC wins even when share has one too. The configuration
    // folder is XDG_CONFIG_HOME/korvex-mivo when that value is absolute, single-line and not
    // overlong, and HOME/.config/korvex-mivo otherwise. Relative values such as "cfg" and "home"
    // give no folder at all. Without configuration values everything stays in bin and nothing
    // counts as installed.
    const std::vector<Case> cases = {
        {"installed, HOME only", Shared, false, home_only, share, home / ".config/korvex-mivo", true},
        {"installed, run by root (bin writable)", Shared, true, home_only, share, home / ".config/korvex-mivo", true},
        {"installed, XDG_CONFIG_HOME", Shared, false, {{xdg.string(), home.string()}}, share, xdg / "korvex-mivo", true},
        {"relative XDG_CONFIG_HOME ignored", Shared, false, {{"rel/cfg", home.string()}}, share, home / ".config/korvex-mivo", true},
        {"empty XDG_CONFIG_HOME ignored", Shared, false, {{"", home.string()}}, share, home / ".config/korvex-mivo", true},
        {"overlong XDG_CONFIG_HOME ignored", Shared, false, {{long_value, home.string()}}, share, home / ".config/korvex-mivo", true},
        {"XDG_CONFIG_HOME with a newline ignored", Shared, false, {{xdg.string() + "\n/x", home.string()}}, share, home / ".config/korvex-mivo", true},
        {"no usable value: no user folder", Shared, false, {{"cfg", "home"}}, share, {}, true},
        {"overlong HOME: no user folder", Shared, false, {{"", long_value}}, share, {}, true},
        {"build folder", Beside, true, home_only, bin, bin, false},
        {"build folder with an install beside it", Both, true, home_only, bin, bin, false},
        {"read-only portable copy", Beside, false, home_only, bin, home / ".config/korvex-mivo", true},
        {"no data anywhere", None, false, home_only, bin, bin, false},
        {"Windows keeps everything beside the program", Shared, false, std::nullopt, bin, bin, false},
    };
    paths_.executable = bin / "mivo-config";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is rebuilt for each case, because the cases differ in which UIPIC folders
        // exist. Only usr is removed, so the home folder is not touched.
        fs::remove_all(dir_ / "usr");
        fs::create_directories(bin);
        if (c.data == Beside || c.data == Both) fs::create_directories(bin / "UIPIC");
        if (c.data == Shared || c.data == Both) fs::create_directories(share / "UIPIC");
        paths_.config_home = c.env;
        // Clearing the set keeps one case's read-only bin from leaking into the next case.
        paths_.read_only.clear();
        if (!c.bin_writable) paths_.read_only.insert(bin);

        const Folders f = GetFolders();
        EXPECT_EQ(f.data, c.want_data);
        EXPECT_EQ(f.config, c.want_config);
        EXPECT_EQ(f.installed, c.want_installed);
        EXPECT_EQ(GetModuleDir(), c.want_data);
        // An empty configuration folder gives an empty path, not a relative "Language.ini".
        EXPECT_EQ(ModuleLanguageIniPath(), c.want_config.empty() ? fs::path() : c.want_config / "Language.ini");

        // --data-dir: everything in the folder given, whatever is installed.
        SetModuleDirOverride(dir_ / "mine");
        EXPECT_EQ(GetModuleDir(), dir_ / "mine");
        EXPECT_EQ(GetConfigDir(), dir_ / "mine");
        ClearModuleDirOverride();
    }
}

// Only MakeConfigDir creates the configuration folder: it makes the whole chain up to korvex-mivo,
// and on POSIX it leaves that folder readable, writable and searchable by the owner alone.
TEST_F(PathsTest, TheConfigurationFolderIsMadeOwnerOnlyWhenFirstNeeded) {
    const fs::path bin = dir_ / "usr" / "bin", home = dir_ / "home";
    fs::create_directories(bin);
    fs::create_directories(dir_ / "usr" / "share" / "korvex-mivo" / "UIPIC");
    paths_.executable = bin / "mivoctl";
    paths_.config_home = platform::ConfigHomeValues{.xdg_config_home = "", .home = home.string()};
    EXPECT_FALSE(fs::exists(home / ".config"));  // nothing is made by looking
    MakeConfigDir();
    const fs::path config = home / ".config" / "korvex-mivo";
    ASSERT_TRUE(fs::is_directory(config));
#ifndef _WIN32  // permission bits are POSIX's; Windows keeps a user's folders private by their ACL
    // Masking with perms::all drops the special bits, so only the rwx bits are compared; owner_all
    // means mode 0700.
    EXPECT_EQ(fs::status(config).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
    MakeConfigDir();  // already there: nothing changes
    EXPECT_TRUE(fs::is_directory(config));

    // No usable value: nothing is made anywhere (never in the current folder).
    paths_.config_home = platform::ConfigHomeValues{.xdg_config_home = "cfg", .home = "home"};
    EXPECT_TRUE(GetConfigDir().empty());
    MakeConfigDir();
    // Both values are relative, so these checks look in the current working directory.
    EXPECT_FALSE(fs::exists("cfg"));
    EXPECT_FALSE(fs::exists("home"));
}

}  // namespace
}  // namespace mivo

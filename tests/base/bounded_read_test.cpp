// Bounded whole-file reads, and INI files (profile, language files) over the size bound.
#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <string>

#include "base/file_io.h"
#include "base/ini_file.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

class BoundedReadTest : public ::testing::Test {
protected:
    test::ScratchDir scratch_{"mivo-bounded"};
    fs::path dir_ = scratch_.path();
    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::ScopedRun services_{platform::Services{.diagnostics = &log_}};
};

TEST_F(BoundedReadTest, ReadsWholeFilesUpToTheBoundOnly) {
    const fs::path file = dir_ / "f";
    struct Case {
        size_t size, bound;
        bool read;
    } cases[] = {{0, 0, true}, {0, 10, true}, {9, 10, true}, {10, 10, true}, {11, 10, false}, {5000, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes, bound " + std::to_string(c.bound));
        test::WriteBytes(file, std::string(c.size, 'x'));
        const fileio::BoundedRead r = fileio::ReadFileAtMost(file, c.bound);
        EXPECT_EQ(r.bytes.has_value(), c.read);
        EXPECT_EQ(r.too_large, !c.read);
        if (r.bytes) {
            EXPECT_EQ(*r.bytes, std::string(c.size, 'x'));
        }
    }
    for (const fs::path& none : {dir_ / "missing", dir_}) {
        const fileio::BoundedRead r = fileio::ReadFileAtMost(none, 100);
        EXPECT_FALSE(r.bytes.has_value()) << none;
        EXPECT_FALSE(r.too_large) << none;
    }
}

// A hand-edited file padded with millions of empty lines (a 20 MB profile of them once took
// gigabytes to parse) reads as a missing file and is reported; a file of a real size still reads.
TEST_F(BoundedReadTest, IniFilesOverTheBoundReadAsMissing) {
    const fs::path profile = dir_ / "1.cfg";
    const std::string head = "[ConfigData]\r\nPollingRate=500\r\n";
    struct Case {
        const char* what;
        size_t padding;
        bool read;
    } cases[] = {
        {"real size", 2000, true},
        {"at the bound", kMaxIniFileBytes - head.size(), true},
        {"one byte over", kMaxIniFileBytes - head.size() + 1, false},
        {"4 MB of line breaks", 4u << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log_.Clear();
        test::WriteBytes(profile, head + std::string(c.padding, '\n'));
        EXPECT_EQ(GetPrivateProfileInt("ConfigData", "PollingRate", 125, profile), c.read ? 500 : 125);
        IniFile file;
        EXPECT_EQ(file.Load(profile), c.read);
        EXPECT_EQ(file.Get("ConfigData", "PollingRate").has_value(), c.read);
        EXPECT_EQ(log_.Lines("ini.too-large").size(), c.read ? 0u : 2u);
    }
}

}  // namespace
}  // namespace mivo

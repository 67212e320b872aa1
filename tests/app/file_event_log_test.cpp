// The event log file of a run on the real desktop: whole lines from several threads, and not
// handed down to the programs the utility starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_event_log.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"
#include "support/scratch_dir.h"

namespace mivo::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileEventLog, TwoThreadsWriteWholeLines) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "events.log";
    constexpr int kLines = 20000;
    {
        FileEventLog log;
        ASSERT_TRUE(log.Open(file));
        const std::string a(40, 'a'), b(40, 'b');
        std::thread other([&] {
            for (int i = 0; i < kLines; ++i) log.Event("worker", a);
        });
        for (int i = 0; i < kLines; ++i) log.Event("ui", b);
        other.join();
    }
    std::istringstream text(test::ReadBytes(file));
    int ui = 0, worker = 0, broken = 0;
    for (std::string line; std::getline(text, line);) {
        const size_t space = line.find(' ');
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (rest == "ui " + std::string(40, 'b')) ++ui;
        else if (rest == "worker " + std::string(40, 'a')) ++worker;
        else ++broken;
    }
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(ui, kLines);
    EXPECT_EQ(worker, kLines);
}

// The descriptor that names `file`, found among this process's open files; -1 when none does.
int DescriptorOf(const fs::path& file) {
    int found = -1;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path(), ec) == file) found = std::stoi(entry.path().filename().string());
    }
    return found;
}

// Both writers of a log file: the real desktop's, and the simulated platform's copy of its log.
TEST(FileEventLog, FileIsClosedOnExec) {
    test::ScratchDir dir;
    const fs::path file = dir.path() / "events.log", copy = dir.path() / "sim-events.log";
    FileEventLog log;
    ASSERT_TRUE(log.Open(file));
    sim::SimClock clock;
    sim::EventLog sim_log(clock);
    ASSERT_TRUE(sim_log.TeeTo(copy));
    for (const fs::path& name : {file, copy}) {
        const int fd = DescriptorOf(name);
        ASSERT_GE(fd, 0) << name;
        const int flags = ::fcntl(fd, F_GETFD);
        ASSERT_GE(flags, 0);
        EXPECT_NE(flags & FD_CLOEXEC, 0) << name;
    }
}

}  // namespace
}  // namespace mivo::platform

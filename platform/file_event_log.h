// The event log of a run on the real system, and the one writer of every log file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"

namespace mivo::platform {

// A file written one whole line at a time, each flushed as it is written and nothing kept in
// memory (the program may run for days). Lines may come from several threads: each is written
// under a lock. The file is not inherited by the programs the utility starts.
class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Opens `file` for writing from its start ("-" for standard output); an empty path drops
    // every line.
    bool Open(const std::filesystem::path& file);
    // Writes `line` and a newline; nothing when no file is open.
    void WriteLine(std::string_view line);

private:
    std::mutex mutex_;
    std::FILE* out_ = nullptr;  // owned unless it is stdout
    bool stdout_ = false;
};

// One line of an event log: "<ms> <event> <args>", without the space and args when there are none.
std::string EventLine(int64_t ms, std::string_view name, std::string_view args);

// Lines "<ms> <event> <args>", the time in milliseconds of the steady (high-resolution) clock,
// since the log is what shows the pauses between reports.
class FileEventLog final : public Diagnostics {
public:
    bool Open(const std::filesystem::path& file) { return file_.Open(file); }
    void Event(std::string_view name, std::string_view args) override;

private:
    LogFile file_;
};

}  // namespace mivo::platform

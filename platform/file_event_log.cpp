// The event log of a run on the real system, and the one writer of every log file.
#include "platform/file_event_log.h"

#include <chrono>
#include <string>

namespace mivo::platform {

namespace {

// Opened close-on-exec (not inherited by child processes): "e" in the C library of Linux, "N"
// in the Windows one.
#ifdef _WIN32
constexpr wchar_t kWriteMode[] = L"wbN";
#else
constexpr char kWriteMode[] = "we";
#endif

}  // namespace

LogFile::~LogFile() {
    if (out_ && !stdout_) std::fclose(out_);
}

bool LogFile::Open(const std::filesystem::path& file) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file.empty()) return true;
    if (file == "-") {
        stdout_ = true;
        out_ = stdout;
        return true;
    }
#ifdef _WIN32
    out_ = _wfopen(file.c_str(), kWriteMode);
#else
    out_ = std::fopen(file.c_str(), kWriteMode);
#endif
    return out_ != nullptr;
}

void LogFile::WriteLine(std::string_view line) {
    std::string whole(line);
    whole += '\n';
    std::lock_guard<std::mutex> lock(mutex_);
    if (!out_) return;
    std::fwrite(whole.data(), 1, whole.size(), out_);
    std::fflush(out_);
}

std::string EventLine(int64_t ms, std::string_view name, std::string_view args) {
    std::string line = std::to_string(ms);
    line += ' ';
    line += name;
    if (!args.empty()) {
        line += ' ';
        line += args;
    }
    return line;
}

void FileEventLog::Event(std::string_view name, std::string_view args) {
    using namespace std::chrono;
    file_.WriteLine(EventLine(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count(), name, args));
}

}  // namespace mivo::platform

// Whole-file replacement on Windows: CreateFileW(CREATE_NEW, write-through), MoveFileExW.
#include "platform/files.h"

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <random>
#include <string>

namespace mivo::platform {

namespace {

// Must run right after the failing call, since any later system call may overwrite the thread's
// last error.
std::error_code LastError() { return {static_cast<int>(::GetLastError()), std::system_category()}; }

// Appends ".<process id>-<counter>-<16 hex digits>.tmp" to the whole target path, so the temporary
// file sits in the target's own folder and the move below is a rename there.
std::wstring UniqueTempPath(const std::filesystem::path& path) {
    static std::atomic<unsigned> counter{0};
    thread_local std::mt19937_64 random{std::random_device{}()};
    wchar_t suffix[64];
    std::swprintf(suffix, 64, L".%lu-%u-%016llx.tmp", ::GetCurrentProcessId(), counter.fetch_add(1),
                  static_cast<unsigned long long>(random()));
    return path.wstring() + suffix;
}

}  // namespace

std::error_code ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes) {
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    // Up to 16 names are tried; only a name clash (ERROR_FILE_EXISTS) tries another, and any other
    // failure returns at once.
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = UniqueTempPath(path);
        // CREATE_NEW fails on any existing name, a link included; nothing is opened through one.
        file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) return LastError();
    }
    if (file == INVALID_HANDLE_VALUE) return LastError();

    std::error_code error;
    for (size_t done = 0; !error && done < bytes.size();) {
        // WriteFile takes a DWORD count, so the bytes go in pieces of at most 1 GiB: 3 GiB takes
        // three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, bytes.data() + done, chunk, &written, nullptr)) error = LastError();
        // A short write only advances `done` by what was written, and the loop asks for the rest.
        done += written;
    }
    // The data reaches the disk before the rename can make it visible at `path`.
    if (!error && !::FlushFileBuffers(file)) error = LastError();
    ::CloseHandle(file);
    if (!error && !::MoveFileExW(temp.c_str(), path.wstring().c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = LastError();
    }
    // On any failure after creation the temporary file is removed; an empty error code means
    // success.
    if (error) ::DeleteFileW(temp.c_str());
    return error;
}

}  // namespace mivo::platform

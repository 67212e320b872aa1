// Whole-file replacement on the host's file system, the one file operation the core cannot make
// safe with the standard library alone.
//
// Unlike the services of platform.h this is no member of Services: every run, the simulated
// desktop's included, reads and writes the host's real files, so the backend is chosen when the
// program is built (POSIX or Windows) and is always there, also before any service set exists.
#pragma once
#include <filesystem>
#include <string_view>
#include <system_error>

namespace mivo::platform {

// Replaces the file at `path` with `bytes`: a new temporary file of a unique name beside it is
// created exclusively (never through a link), written, flushed to the disk and then renamed over
// `path` (POSIX: the folder is synced after the rename; Windows: write-through). The new file
// keeps the old one's permission bits (POSIX; a new file gets 0666 less the umask). A link at
// `path` is replaced by the file, never written through. On any error the temporary file is
// removed, the old file is left exactly as it was, and the error is returned; success is an empty
// error code.
std::error_code ReplaceFileContents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mivo::platform

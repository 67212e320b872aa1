// Bounded whole-file reads and crash-safe whole-file replacement.
#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo::fileio {

// A whole-file read with a size bound: `bytes` holds the file when it is a readable regular file
// of at most `max_bytes` bytes; `too_large` tells a file over the bound from a missing one.
struct BoundedRead {
    std::optional<std::string> bytes;
    bool too_large = false;
};
BoundedRead ReadFileAtMost(const std::filesystem::path& path, size_t max_bytes);

// Replaces `path` with `bytes` atomically (platform::ReplaceFileContents: a uniquely named
// temporary file created without following links, synced, renamed over `path`, the old file's
// permission bits kept). On any failure the old file (if any) is left exactly as it was and false
// is returned.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mivo::fileio

// Whole-file reads and crash-safe whole-file replacement.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace mivo::fileio {

// The bytes of a regular file; nothing when it is missing, not a regular file, or unreadable.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);

// Replaces `path` with `bytes` atomically (platform::ReplaceFileContents: a uniquely named
// temporary file created without following links, synced, renamed over `path`, the old file's
// permission bits kept). On any failure the old file (if any) is left exactly as it was and false
// is returned.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace mivo::fileio

// Whole-file reads on std::filesystem and fstreams; replacement through the platform's file backend.
#include "base/file_io.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/files.h"

namespace mivo::fileio {

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    return !platform::ReplaceFileContents(path, bytes);
}

}  // namespace mivo::fileio

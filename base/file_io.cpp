// Bounded whole-file reads on std::filesystem and fstreams; replacement through the platform's file backend.
#include "base/file_io.h"

#include <fstream>
#include <system_error>

#include "platform/files.h"

namespace mivo::fileio {

BoundedRead ReadFileAtMost(const std::filesystem::path& path, size_t max_bytes) {
    BoundedRead result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return result;
    // The size is checked before anything is allocated, and the read stops at that size; a
    // file that grew since counts as too large.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return result;
    if (size > max_bytes) {
        result.too_large = true;
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return result;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) return result;
    if (in.peek() != std::char_traits<char>::eof()) {
        result.too_large = true;
        return result;
    }
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    return !platform::ReplaceFileContents(path, bytes);
}

}  // namespace mivo::fileio

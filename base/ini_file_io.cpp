// Private-profile (INI) files on disk: bounded reads, atomic writes, and the reports of both.
#include "base/ini_file.h"

#include "base/file_io.h"
#include "platform/platform.h"

namespace mivo {

// The read is bounded by kMaxIniFileBytes, and an oversized file is reported here, so no caller
// reports it again. A missing, unreadable or oversized file gives no bytes.
std::optional<std::string> ReadIniFileBytes(const std::filesystem::path& path) {
    fileio::BoundedRead read = fileio::ReadFileAtMost(path, kMaxIniFileBytes);
    if (read.too_large) platform::Report("ini.too-large", path.string());
    return std::move(read.bytes);
}

// Parsing an empty view when nothing was read replaces any earlier document, so a failed Load
// leaves this object empty rather than stale.
bool IniFile::Load(const std::filesystem::path& path) {
    const std::optional<std::string> bytes = ReadIniFileBytes(path);
    Parse(bytes ? *bytes : std::string_view());
    return bytes.has_value();
}

bool IniFile::Save(const std::filesystem::path& path) const {
    return fileio::WriteFileAtomically(path, Serialize());
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value,
                                    const std::filesystem::path& path, size_t max_chars) {
    // With max_chars 0 the file is not read at all, so nothing is reported and even the default is
    // not returned.
    if (max_chars == 0) return {};
    // A file that gives no bytes parses as an empty document, so the default value applies.
    return GetPrivateProfileStringFromBytes(ReadIniFileBytes(path).value_or(std::string()), section,
                                            key, default_value, max_chars);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::filesystem::path& path) {
    return GetPrivateProfileIntFromBytes(ReadIniFileBytes(path).value_or(std::string()), section, key,
                                         default_value);
}

bool WritePrivateProfileStrings(std::string_view section,
                                std::span<const std::pair<std::string, std::string>> values,
                                const std::filesystem::path& path) {
    const std::optional<std::string> old = ReadIniFileBytes(path);
    const std::optional<std::string> bytes = WritePrivateProfileStringsToBytes(old.value_or(std::string()), section, values);
    // A refused name or value stops the whole write before the file is touched.
    if (!bytes) {
        platform::Report("ini.write-refused", path.string());
        return false;
    }
    // A file that already reads so is left as it is: a replacement syncs the disk twice (the
    // program writes the language it starts in at every start).
    if (old && *old == *bytes) return true;
    if (!fileio::WriteFileAtomically(path, *bytes)) {
        platform::Report("ini.write-failed", path.string());
        return false;
    }
    return true;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& path) {
    const std::pair<std::string, std::string> one{std::string(key), std::string(value)};
    // One pair goes through the batch path, so it gets the same refusal, skip and report rules.
    return WritePrivateProfileStrings(section, std::span(&one, 1), path);
}

}  // namespace mivo

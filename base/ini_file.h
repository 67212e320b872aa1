// Private-profile (INI) files: the lookup and update rules every INI-style file of the program uses.
//
// Rules, those of the Windows functions: section and key names match without regard to case; only
// the first section of a name is searched (later sections of the same name are ignored) and the
// first key in it wins. Names given by the caller lose the spaces at their ends, for reads and
// writes alike. Names and values in the file are trimmed of blanks; a section name ends at the
// first ']' or at the end of its line; a value enclosed in matching single or double quotes loses
// them on read; lines starting with ';' and lines before the first section are comments; a line
// without '=' is no key for a read (a write replaces it). Lines end at CR LF, LF or a lone CR. A
// file that starts with a UTF-16 LE byte-order mark is read and written as UTF-16 LE (an odd last
// byte, half a character, is dropped); any other file is read as 8-bit text (UTF-8, with
// Windows-1252 for bytes that are not UTF-8; a UTF-8 byte-order mark is text of the first line)
// and new lines are written as UTF-8. A write keeps every other line byte for byte and replaces
// the file atomically.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mivo {

// The largest INI file read (profile, language files, "Language.ini"). The largest real one, a
// language file in UTF-16, is about 6 KB; a file over this bound reads as missing and is reported
// as "ini.too-large", so a hand-edited file padded with millions of lines costs nothing to parse.
inline constexpr size_t kMaxIniFileBytes = 256 * 1024;

// One INI file held in memory, line by line, so that it can be written back unchanged except for
// the lines a Set touched.
class IniFile {
public:
    enum class Encoding { Text8, Utf16Le };

    // Reads `path`; a missing or unreadable file, or one over kMaxIniFileBytes, gives an empty
    // document and false.
    bool Load(const std::filesystem::path& path);
    // Parses bytes as they would be found in a file.
    void Parse(std::string_view bytes);

    // The value of the first `key` in a section named `section`, trimmed and unquoted.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Replaces the first matching key's line, or adds the key at the end of the first matching
    // section, or appends the section with the key at the end of the document. False (and nothing
    // changed) when a name is empty or a name or value would not read back unchanged (line
    // breaks; '=' or a leading ';' or '[' in a key; ']' in a section; blanks other than spaces at
    // a name's ends; blanks at a value's ends or quotes around it; bytes that are not UTF-8).
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The document as file bytes: untouched lines exactly as read.
    std::string Serialize() const;
    // Writes the document atomically (see fileio::WriteFileAtomically).
    bool Save(const std::filesystem::path& path) const;

    Encoding encoding() const { return encoding_; }

private:
    struct Line {
        std::string raw;   // bytes as in the file, terminator included
        std::string text;  // decoded UTF-8 without the terminator
        bool has_eol = false;
        std::string eol;   // the terminator as text: "\r\n", "\n" or "\r"
    };
    // Index of the first header of `section` (trimmed), or lines_.size().
    size_t FindSection(std::string_view section) const;
    std::string EncodeLine(std::string_view text, bool with_eol) const;

    Encoding encoding_ = Encoding::Text8;
    std::string bom_;
    std::string eol_ = "\r\n";
    std::vector<Line> lines_;
};

// The keys of one section of an INI file's bytes, kept compactly, for files that are only read
// (the language files): Get gives what IniFile::Get gives for that section, and lines that are
// no keys of the first section of that name (blank lines, comments, other sections) cost nothing
// to keep. Bytes over kMaxIniFileBytes read as an empty file.
class IniSection {
public:
    IniSection() = default;
    IniSection(std::string_view bytes, std::string_view section);
    // The value, as a view into this object (valid while it lives and is not assigned to).
    std::optional<std::string_view> Get(std::string_view key) const;

private:
    struct Entry {
        uint32_t name, name_size, value, value_size;  // in text_
    };
    std::string text_;
    std::vector<Entry> entries_;
};

// A document parsed from a file's bytes as a read sees them: bytes over kMaxIniFileBytes are an
// empty document, as such a file reads.
IniFile ParseIniBytes(std::string_view bytes);
// The bytes of the file at `path` as the path functions read them: none when it is missing,
// unreadable or over kMaxIniFileBytes (then reported as "ini.too-large").
std::optional<std::string> ReadIniFileBytes(const std::filesystem::path& path);

// The lookups and the write below on a file's bytes, with no file and no report: the path
// functions read the file (bounded, "ini.too-large" reported) and call these. Bytes over
// kMaxIniFileBytes are an empty document (see ParseIniBytes).
std::string GetPrivateProfileStringFromBytes(std::string_view bytes, std::string_view section,
                                             std::string_view key, std::string_view default_value,
                                             size_t max_chars);
int GetPrivateProfileIntFromBytes(std::string_view bytes, std::string_view section,
                                  std::string_view key, int default_value);
// The file's new bytes after setting every pair under `section` in order, or none when a name or
// value is refused (see IniFile::Set) or would not read back (the file would pass
// kMaxIniFileBytes, or a value be shadowed): the write is then refused whole.
std::optional<std::string> WritePrivateProfileStringsToBytes(
    std::string_view bytes, std::string_view section,
    std::span<const std::pair<std::string, std::string>> values);

// The value of `key` under `section` of the file at `path`, or `default_value` (trailing spaces
// removed) when the file, section or key is missing. The result holds at most max_chars - 1 UTF-16
// code units (none when max_chars is 0).
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value,
                                    const std::filesystem::path& path, size_t max_chars);

// The value read as a decimal integer (leading blanks, optional sign, digits up to the first other
// character; no digits gives 0), or `default_value` when the key is missing or its value empty.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::filesystem::path& path);

// Sets `key` under `section` to `value`, creating the file or section when missing; a file whose
// bytes would not change is not written at all. False, with the old file left intact and
// "ini.write-failed <path>" reported, when the file cannot be written.
bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::filesystem::path& path);

// Several keys of one section in one atomic file replacement, in the order given; the result is
// the same as one WritePrivateProfileString per pair.
bool WritePrivateProfileStrings(std::string_view section,
                                std::span<const std::pair<std::string, std::string>> values,
                                const std::filesystem::path& path);

}  // namespace mivo

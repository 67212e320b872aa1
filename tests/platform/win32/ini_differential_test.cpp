// Our INI reader and writer against the system's GetPrivateProfileStringW and
// WritePrivateProfileStringW on a table of hand-edited files: read values and written bytes must
// agree, or the case names why the system at hand (Wine) is not the reference for it.
#include <gtest/gtest.h>

#include <windows.h>
// Ours bear the same names as the system's A/W macros.
#undef GetPrivateProfileString
#undef WritePrivateProfileString

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/text.h"
#include "support/scratch_dir.h"

namespace mivo {
namespace {

namespace fs = std::filesystem;

// One lookup run on both sides; the defaults ask for key k in section S with fallback d, so a case
// can list Read{} for the common query.
struct Read {
    std::string section = "S", key = "k", fallback = "d";
    // Passed as the buffer size to both readers; the system's buffer gets one element more so it
    // stays null-terminated even when size is 0 or 1.
    size_t size = 260;  // the profile's buffer; language texts use 1024
};
// A single write applied after all reads of the case; the value defaults to empty.
struct Write {
    std::string section = "S", key = "k", value;
};
// Filled positionally in Cases(): what, file, reads, write, reason, our_reads, our_file, missing;
// a write-only case passes {} for reads, so it runs no lookups at all.
struct Case {
    const char* what;
    std::string file;  // bytes of the fixture; nullopt-like "missing" below
    std::vector<Read> reads = {Read{}};
    std::optional<Write> write;
    // Set when the system under test is not the reference: why, and what ours gives instead
    // (reads in order; the file after the write).
    const char* reason = nullptr;
    // Compared with our reads only when non-empty, so reasoned write cases leave it empty.
    std::vector<std::string> our_reads = {};
    // Compared with our file only for reasoned cases that write; it is the exact bytes ours must
    // leave on disk.
    std::string our_file = {};
    // When set, Fixture writes nothing, so both sides get a path to no file; a write case then
    // creates it.
    bool missing = false;
};

// FF FE is the UTF-16 little-endian byte-order mark, followed by the text's UTF-16LE bytes.
std::string U16(std::string_view utf8) { return "\xFF\xFE" + text::Utf8ToUtf16LeBytes(utf8); }

// Copies each UTF-16 unit into a wchar_t, the 16-bit wide string the W functions take on Windows.
std::wstring Wide(std::string_view utf8) {
    const std::u16string u = text::Utf8ToUtf16(utf8);
    return std::wstring(u.begin(), u.end());
}
// Stops at the first null, which the zero-filled extra element of the read buffer always provides.
std::string Narrow(const wchar_t* w) {
    std::u16string u;
    for (; *w; ++w) u.push_back(static_cast<char16_t>(*w));
    return text::Utf16ToUtf8(u);
}

// Longer than the default 260 buffer, and the second longer than the 1024 text buffer, so each cut
// case exceeds its limit.
const std::string kLong300(300, 'v');
const std::string kLong1500(1500, 'w');
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Reasons, each a fact about the Windows functions that the system under test does not follow.
constexpr const char* kInPlace =
    "Windows edits the file where the key is and keeps every other line (existing keys stay where they "
    "are, comments stay); Wine writes the whole file anew from what it parsed (blank lines and blanks "
    "around '=' dropped, every line end made CR LF)";
constexpr const char* kFoldCase =
    "names compare without regard to case for every letter (the documented rule, and ours for the "
    "non-Latin language files); this Wine folds only ASCII letters";
constexpr const char* kFirstBracket =
    "Windows ends a section name at the first ']'; Wine at the last";
constexpr const char* kNoBracket =
    "Windows reads a '[' line without ']' as a section named up to the line end; Wine as a key";
constexpr const char* kUtf8Bom =
    "Windows knows no UTF-8 byte-order mark: it is text of the first line, whose section is then not "
    "found; Wine reads the file as UTF-8";
constexpr const char* kTabInName =
    "Windows strips only spaces from the names it is given, not tabs; Wine strips every blank";
constexpr const char* kSemicolonName =
    "Windows never finds a key named with a leading ';' (a comment); Wine finds the commented line";
constexpr const char* kQuoteCut =
    "Windows discards the quotes and then cuts to the buffer; Wine cuts first and then drops one "
    "character too many when the quoted text fills the buffer exactly";
// Used for both reads and writes of 8-bit files: the expected our_reads and our_file keep the
// UTF-8 bytes unchanged.
constexpr const char* kOurUtf8 =
    "our rule, not the system's: 8-bit files are read as UTF-8 (bytes that are no UTF-8 as Windows-1252) "
    "and new text is written as UTF-8, because the language files we ship are UTF-8 and the Linux build "
    "has no ANSI code page; Windows uses the system code page (here 1252) for both";
constexpr const char* kSurrogate =
    "our strings are UTF-8, where half a surrogate pair has no form: the cut goes before the pair; "
    "Windows cuts between the two halves of the pair";
constexpr const char* kRefused =
    "our writer refuses a value that would not read back unchanged (leading blanks are lost on read); "
    "Windows writes it as given and reads it back without them";
constexpr const char* kOddByte =
    "half a UTF-16 code unit at the end is no text: we drop it so later lines stay aligned; Wine reads "
    "past the end of its buffer for the missing half";

// Built anew on each call; cases without a reason must agree with the system on every read and on
// the written bytes, the others carry our expected results.
std::vector<Case> Cases() {
    // The baseline most cases reuse: section S with k=1 and CR LF line ends.
    const std::string crlf = "[S]\r\nk=1\r\n";
    return {
        {"plain CRLF", crlf},
        {"names ignore case", "[s]\r\nK=v\r\n", {Read{"S", "k"}, Read{"s", "K"}}},
        {"non-ASCII names ignore case (UTF-16)", U16("[\xC3\x84]\r\n\xC3\xA4=v\r\n"), {Read{"\xC3\xA4", "\xC3\x84"}}, {},
         kFoldCase, {"v"}},
        {"blanks around the line and '='", "  [S]  \r\n\t k \t=\t two words \t\r\n"},
        {"blanks inside the brackets", "[ S\t]\r\nk=1\r\n"},
        {"text after the bracket ignored", "[S] junk\r\nk=1\r\n"},
        {"name ends at the first bracket", "[S]x]\r\nk=1\r\n", {Read{}}, {}, kFirstBracket, {"1"}},
        {"header without bracket", "[S\r\nk=1\r\n", {Read{}}, {}, kNoBracket, {"1"}},
        {"double quotes", "[S]\r\nk=\" padded \"\r\n"},
        {"single quotes", "[S]\r\nk='x'\r\n"},
        {"mismatched quotes", "[S]\r\nk=\"x'\r\n"},
        {"lone quote", "[S]\r\nk=\"\r\n"},
        {"empty quotes", "[S]\r\nk=\"\"\r\n"},
        {"quoted value cut by the buffer", "[S]\r\nk=\"abcdef\"\r\n", {Read{"S", "k", "d", 4}}},
        {"quoted value filling the buffer", "[S]\r\nk=\"ab\"\r\n", {Read{"S", "k", "d", 3}}, {}, kQuoteCut, {"ab"}},
        {"equals sign in the value", "[S]\r\nk=a=b;c\r\n"},
        {"comment lines", "[S]\r\n;k=1\r\n  ;k=2\r\nk=3\r\n"},
        {"commented key looked up with ';'", "[S]\r\n;k=1\r\n", {Read{"S", ";k"}}, {}, kSemicolonName, {"d"}},
        {"first of duplicate keys", "[S]\r\nk=1\r\nk=2\r\n"},
        {"first of repeated sections", "[S]\r\nk=1\r\n[S]\r\nk=2\r\n"},
        {"later repeated sections ignored", "[S]\r\nx=1\r\n[T]\r\nk=t\r\n[s]\r\nk=2\r\n"},
        {"key before any section", "k=top\r\n[S]\r\nx=1\r\n"},
        {"line without '='", "[S]\r\nk\r\n"},
        {"empty value", "[S]\r\nk=\r\n"},
        {"absent key and default spaces", crlf, {Read{"S", "x", " def \t  "}, Read{"T", "k", ""}}},
        {"missing file", "", {Read{"S", "k", "gone "}}, {}, nullptr, {}, {}, true},
        {"lookup names with spaces", crlf, {Read{"  S ", " k  "}}},
        {"lookup name with a tab", crlf, {Read{"S", "\tk"}}, {}, kTabInName, {"d"}},
        {"buffer of one and of none", crlf, {Read{"S", "k", "d", 1}, Read{"S", "k", "d", 0}}},
        {"LF line ends", "[S]\nk=1\nn=2\n", {Read{}, Read{"S", "n"}}},
        {"lone CR line ends", "[S]\rk=1\rn=2", {Read{}, Read{"S", "n"}}},
        {"no line end at the end", "[S]\r\nk=end"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nk=1\r\n[T]\r\nk=2\r\n", {Read{}, Read{"T", "k"}}, {}, kUtf8Bom,
         {"d", "2"}},
        {"UTF-16 file", U16("[S]\r\nk=\xE5\x8D\x95\xE5\x87\xBB\r\n")},
        {"UTF-16 file without line ends", U16("[S]\nk=1")},
        {"UTF-16 file with an odd last byte", U16("[S]\r\nk=1\r\nn=2") + "X", {Read{}, Read{"S", "n"}}, {}, kOddByte,
         {"1", "2"}},
        {"Windows-1252 byte", "[S]\r\nk=caf\xE9\r\n"},
        {"UTF-8 text in an 8-bit file", "[S]\r\nk=\xE5\x8D\x95\r\n", {Read{}}, {}, kOurUtf8, {"\xE5\x8D\x95"}},
        {"long value cut to the profile buffer", "[S]\r\nk=" + kLong300 + "\r\n"},
        {"long value cut to the text buffer", "[S]\r\nk=" + kLong1500 + "\r\n", {Read{"S", "k", "d", 1024}}},
        {"long UTF-16 value cut", U16("[S]\r\nk=" + Repeat("\xE5\x8D\x95", 300) + "\r\n")},
        {"surrogate pair at the cut", U16("[S]\r\nk=" + std::string(258, 'a') + "\xF0\x9F\x98\x80\r\n"), {Read{}}, {},
         kSurrogate, {std::string(258, 'a')}},

        // Writes: the file after the write must match byte for byte.
        {"write: replace a value", crlf, {}, Write{"S", "k", "2"}},
        {"write: name keeps its spelling", "[s]\r\nKEY=1\r\n", {}, Write{"S", "key", "2"}},
        {"write: new key", crlf, {}, Write{"S", "n", "2"}},
        {"write: new section", crlf, {}, Write{"T", "n", "2"}},
        {"write: new file", "", {}, Write{"S", "k", "v"}, nullptr, {}, {}, true},
        {"write: empty file", "", {}, Write{"S", "k", "v"}},
        {"write: names with spaces", crlf, {}, Write{" S ", "  k ", "2"}},
        {"write: first of repeated sections", "[S]\r\nx=1\r\n[S]\r\nk=2\r\n", {}, Write{"S", "k", "5"}},
        {"write: first of duplicate keys", "[S]\r\nk=1\r\nk=2\r\n", {}, Write{"S", "k", "5"}},
        {"write: line without '='", "[S]\r\nk\r\nz=1\r\n", {}, Write{"S", "k", "2"}},
        {"write: after a last line without line end", "[S]\r\nk=end", {}, Write{"S", "n", "2"}},
        {"write: comments kept", "; top\r\n[S]\r\n;c=1\r\nk=1\r\n", {}, Write{"S", "k", "2"}},
        {"write: UTF-16 file", U16(crlf), {}, Write{"S", "n", "\xE5\x8D\x95"}},
        {"write: UTF-16 new section", U16(crlf), {}, Write{"T", "x", "y"}},
        {"write: long value", crlf, {}, Write{"S", "k", kLong1500}},
        {"write: blanks around '='", "[S]\r\nk = 1\r\nx=2\r\n", {}, Write{"S", "k", "2"}},
        {"write: blank line before the next section", "[S]\r\nk=1\r\n\r\n[T]\r\nx=1\r\n", {}, Write{"S", "n", "2"},
         kInPlace, {}, "[S]\r\nk=1\r\nn=2\r\n\r\n[T]\r\nx=1\r\n"},
        {"write: LF file", "[S]\nk=1\n", {}, Write{"S", "n", "2"}, kInPlace, {}, "[S]\nk=1\nn=2\n"},
        {"write: lone CR file", "[S]\rk=1\r", {}, Write{"S", "k", "2"}, kInPlace, {}, "[S]\rk=2\r"},
        {"write: indented lines", "  [S]\r\n\tk=1\r\n", {}, Write{"S", "k", "2"}, kInPlace, {}, "  [S]\r\nk=2\r\n"},
        {"write: UTF-8 byte-order mark", "\xEF\xBB\xBF[S]\r\nk=1\r\n", {}, Write{"S", "k", "2"}, kUtf8Bom, {},
         "\xEF\xBB\xBF[S]\r\nk=1\r\n[S]\r\nk=2\r\n"},
        {"write: non-ASCII value in an 8-bit file", crlf, {}, Write{"S", "k", "caf\xC3\xA9"}, kOurUtf8, {},
         "[S]\r\nk=caf\xC3\xA9\r\n"},
        {"write: value with leading spaces", crlf, {}, Write{"S", "k", "  2"}, kRefused, {}, crlf},
        {"write: UTF-16 file with an odd last byte", U16(crlf) + "X", {}, Write{"S", "n", "2"}, kOddByte, {},
         U16("[S]\r\nk=1\r\nn=2\r\n")},
    };
}

class IniDifferentialTest : public ::testing::Test {
protected:
    // Writes the case's bytes under the given name and returns the path; for a missing case it
    // only returns the path.
    std::string Fixture(const Case& c, const std::string& name) {
        const fs::path path = scratch_ / name;
        if (!c.missing) test::WriteBytes(path, c.file);
        return path.string();
    }
    // All fixtures share this one scratch directory, named per case and side so no two sides touch
    // the same file.
    test::ScratchDir scratch_{"mivo-ini-diff"};
};

// For each case both sides get their own copy, run the same reads and then the optional write;
// results are compared strictly for cases without a reason, and for the others against our
// expected results plus a check that the system still differs.
TEST_F(IniDifferentialTest, OursAgreesWithTheSystemFunctions) {
    const std::vector<Case> cases = Cases();
    // Counts only no-reason cases whose reads and file matched; a mismatch is reported by
    // EXPECT_EQ and not counted.
    int agree = 0;
    int reasoned = 0;
    // One-based case number, used only to give each fixture a distinct file name.
    int index = 0;
    for (const Case& c : cases) {
        ++index;
        // A fresh copy of the fixture for each side, under a name of its own (the system caches
        // files by name).
        const std::string ours_path = Fixture(c, "ours" + std::to_string(index) + ".ini");
        const std::string sys_path = Fixture(c, "sys" + std::to_string(index) + ".ini");
        std::vector<std::string> ours_reads, sys_reads;
        // Every read runs on the untouched fixture before any write, so reads see the file exactly
        // as given.
        for (const Read& r : c.reads) {
            // Ours takes UTF-8 names and returns the value as a std::string, with no caller
            // buffer.
            ours_reads.push_back(GetPrivateProfileString(r.section, r.key, r.fallback, ours_path, r.size));
            // r.size + 1 zeros: the system is told r.size, and the extra element guarantees Narrow
            // a terminator; with size 0 the buffer stays empty and reads as "".
            std::vector<wchar_t> buffer(r.size + 1, L'\0');
            ::GetPrivateProfileStringW(Wide(r.section).c_str(), Wide(r.key).c_str(), Wide(r.fallback).c_str(),
                                       buffer.data(), static_cast<DWORD>(r.size), Wide(sys_path).c_str());
            sys_reads.push_back(Narrow(buffer.data()));
        }
        // Both stay empty for cases without a write, so the file comparison passes trivially for
        // them.
        std::string ours_file, sys_file;
        if (c.write) {
            const Write& w = *c.write;
            // Return values are not compared; only the bytes each side leaves in its own copy
            // count.
            WritePrivateProfileString(w.section, w.key, w.value, ours_path);
            ::WritePrivateProfileStringW(Wide(w.section).c_str(), Wide(w.key).c_str(), Wide(w.value).c_str(),
                                         Wide(sys_path).c_str());
            ours_file = test::ReadBytes(ours_path);
            sys_file = test::ReadBytes(sys_path);
        }
        // One flag for the whole case: every read and the file must match for the sides to count
        // as the same.
        const bool same = ours_reads == sys_reads && ours_file == sys_file;
        // No reason given: the system is the reference, so reads and bytes must both match.
        if (!c.reason) {
            EXPECT_EQ(ours_reads, sys_reads) << c.what;
            EXPECT_EQ(ours_file, sys_file) << c.what;
            agree += same;
            std::printf("  agree   %s\n", c.what);
            continue;
        }
        // From here the case has a reason: the system is not the reference, and ours is held to
        // the case's own expected results.
        ++reasoned;
        // Ours follows its documented rule, and the system still differs, so the reason holds.
        if (!c.our_reads.empty()) EXPECT_EQ(ours_reads, c.our_reads) << c.what;
        if (c.write) EXPECT_EQ(ours_file, c.our_file) << c.what;
        // A reasoned case must still differ somewhere; once the system gives the same reads and
        // bytes, the test fails and marks the reason as no longer true.
        EXPECT_FALSE(same) << c.what << ": the system now agrees; the reason is stale";
        std::printf("  differ  %s: %s\n", c.what, c.reason);
    }
    // Summary line: total cases, no-reason cases that matched, and cases that differ with a
    // reason.
    std::printf("%zu cases: %d agree, %d differ with a reason\n", cases.size(), agree, reasoned);
}

}  // namespace
}  // namespace mivo

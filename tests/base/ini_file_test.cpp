// INI files: lookup rules on hand-edited files, in-place updates, encodings and atomic replacement.
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

#include "base/file_io.h"
#include "base/text.h"
#include "platform/platform.h"
#include "platform/sim/event_log.h"
#include "platform/sim/sim_clock.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#endif

namespace mivo {
namespace {

namespace fs = std::filesystem;

// Makes writing `path` fail while it lives, for root too: on POSIX a file-size limit of zero
// bytes for the process, on Windows the file held open without leave to replace it.
class WritesBlocked {
public:
    // On POSIX the soft file-size limit drops to zero, so any write of even one byte fails.
    // SIGXFSZ is ignored, because it would otherwise end the test process when the limit is hit.
    // The limit applies to the whole process, so no write the test expects to succeed may happen
    // while this object lives.
    explicit WritesBlocked([[maybe_unused]] const fs::path& path) {
#ifndef _WIN32
        ::getrlimit(RLIMIT_FSIZE, &old_limit_);
        // Only the soft limit changes; the hard limit is kept, so the destructor may raise the
        // soft limit again.
        rlimit none = old_limit_;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
#else
        held_.open(path, std::ios::binary);
#endif
    }
    // The old limit and signal handler come back when the object goes out of scope; on Windows the
    // held stream closes with it.
    ~WritesBlocked() {
#ifndef _WIN32
        ::setrlimit(RLIMIT_FSIZE, &old_limit_);
        std::signal(SIGXFSZ, old_handler_);
#endif
    }

private:
#ifndef _WIN32
    rlimit old_limit_{};
    void (*old_handler_)(int) = nullptr;
#else
    std::ifstream held_;
#endif
};

// Sorted, so the result compares equal to an expected list whatever order the directory is listed
// in; the tests use it to prove no temporary file is left.
std::vector<std::string> FolderNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets a fresh scratch folder and an event log installed as diagnostics, so reports such
// as "ini.write-failed" can be counted per test. dir_ is declared after scratch_ and initialised
// from it, so their order must stay.
class IniTest : public ::testing::Test {
protected:
    void SetUp() override { path_ = dir_ / "test.ini"; }

    void WriteRaw(const std::string& bytes) const { test::WriteBytes(path_, bytes); }
    std::string ReadRaw() const { return test::ReadBytes(path_); }

    test::ScratchDir scratch_{"mivo-ini"};
    fs::path dir_ = scratch_.path();
    fs::path path_;
    platform::sim::SimClock clock_;
    platform::sim::EventLog log_{clock_};
    platform::ScopedRun services_{platform::Services{.diagnostics = &log_}};
};

// max_chars counts room for a terminator: 4 gives "abc" and 0 gives "". The UTF-8 byte-order mark
// is not stripped, so "\xEF\xBB\xBF[S]" is no section header, k=1 falls before any section, and S
// is never found. A byte that is not UTF-8 is read as Windows-1252 and returned as UTF-8. In a
// file starting FF FE the cut is counted in UTF-16 code units, so max 2 keeps one character.
TEST_F(IniTest, ReadsHandEditedFilesAsTheSystemFunctionsDo) {
    struct Case {
        const char* what;
        std::string file;
        std::string section, key, fallback;
        size_t max_chars;
        std::string expected;
    } cases[] = {
        {"plain", "[Sec]\r\nKey=Value\r\n", "Sec", "Key", "d", 260, "Value"},
        {"names ignore case", "[sec]\nkey=v\n", "SEC", "KEY", "d", 260, "v"},
        {"non-ASCII names ignore case", "[\xC3\x84]\n\xC3\xA4=v\n", "\xC3\xA4", "\xC3\x84", "d", 260, "v"},
        {"blanks trimmed", "  [ Sec ]  \n\t Key \t=   two words  \r\n", "Sec", "Key", "d", 260, "two words"},
        {"double quotes removed", "[S]\nk=\" padded \"\n", "S", "k", "d", 260, " padded "},
        {"single quotes removed", "[S]\nk='x'\n", "S", "k", "d", 260, "x"},
        {"mismatched quotes kept", "[S]\nk=\"x'\n", "S", "k", "d", 260, "\"x'"},
        {"lone quote kept", "[S]\nk=\"\n", "S", "k", "d", 260, "\""},
        {"equals sign inside value", "[S]\nk=a=b\n", "S", "k", "d", 260, "a=b"},
        {"comment line skipped", "[S]\n;k=1\nk=2\n", "S", "k", "d", 260, "2"},
        {"commented-out key is absent", "[S]\n ;k=1\n", "S", "k", "d", 260, "d"},
        {"first key wins", "[S]\nk=1\nk=2\n", "S", "k", "d", 260, "1"},
        {"first of repeated sections wins", "[S]\nk=1\n[S]\nk=2\n", "S", "k", "d", 260, "1"},
        {"later repeated sections ignored", "[S]\nx=1\n[T]\nk=t\n[s]\nk=2\n", "S", "k", "d", 260, "d"},
        {"lookup names lose their spaces", "[S]\nk=1\n", " S ", "  k ", "d", 260, "1"},
        {"lookup names keep their tabs", "[S]\nk=1\n", "S", "\tk", "d", 260, "d"},
        {"key of another section", "[T]\nk=1\n[S]\n", "S", "k", "d", 260, "d"},
        {"key before any section", "k=top\n[S]\n", "S", "k", "d", 260, "d"},
        {"line without equals is no key", "[S]\nflag\n", "S", "flag", "d", 260, "d"},
        {"lone CR ends a line", "[S]\rk=1\rn=2", "S", "n", "d", 260, "2"},
        {"section name ends at the first bracket", "[S]x]\nk=1\n", "S", "k", "d", 260, "1"},
        {"section without closing bracket", "[ S \nk=1\n", "S", "k", "d", 260, "1"},
        {"empty value", "[S]\nk=\n", "S", "k", "d", 260, ""},
        {"absent key", "[S]\nk=1\n", "S", "other", "d", 260, "d"},
        {"default loses trailing spaces only", "", "S", "k", " def \t  ", 260, " def \t"},
        {"value cut to max-1", "[S]\nk=abcdef\n", "S", "k", "d", 4, "abc"},
        {"default cut to max-1", "", "S", "k", "abcdef", 3, "ab"},
        {"no room at all", "[S]\nk=abc\n", "S", "k", "d", 0, ""},
        {"last line without break", "[S]\nk=end", "S", "k", "d", 260, "end"},
        {"Windows-1252 byte", "[S]\nk=caf\xE9\n", "S", "k", "d", 260, "caf\xC3\xA9"},
        {"UTF-8 text", "[S]\nk=\xE5\x8D\x95\xE5\x87\xBB\n", "S", "k", "d", 260, "\xE5\x8D\x95\xE5\x87\xBB"},
        {"UTF-8 byte-order mark breaks the first line", "\xEF\xBB\xBF[S]\nk=1\n[T]\nk=2\n", "S", "k", "d", 260, "d"},
        {"UTF-16 file", "\xFF\xFE" + text::Utf8ToUtf16LeBytes("[S]\r\nk=\xE5\x8D\x95\xE5\x87\xBB\r\n"), "S", "k", "d", 260,
         "\xE5\x8D\x95\xE5\x87\xBB"},
        {"UTF-16 file cut in code units", "\xFF\xFE" + text::Utf8ToUtf16LeBytes("[S]\nk=\xE5\x8D\x95\xE5\x87\xBB\n"), "S", "k", "d", 2,
         "\xE5\x8D\x95"},
    };
    // Only GetPrivateProfileString applies the fallback and the length cut; the two section
    // readers are compared with each other, not with the expected text.
    for (const Case& c : cases) {
        WriteRaw(c.file);
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, c.fallback, path_, c.max_chars), c.expected)
            << c.what;
        // The compact section the language files are kept in reads the same.
        const std::optional<std::string> whole = ParseIniBytes(c.file).Get(c.section, c.key);
        const IniSection section(c.file, c.section);
        const std::optional<std::string_view> kept = section.Get(c.key);
        // kept is a view, so it is turned into a string before comparing; both sides are nullopt
        // when the key is absent.
        EXPECT_EQ(kept ? std::optional<std::string>(*kept) : std::nullopt, whole) << c.what;
    }
    // Once the file is removed, the lookup returns the fallback.
    fs::remove(path_);
    EXPECT_EQ(GetPrivateProfileString("S", "k", "missing file", path_, 260), "missing file");
}

// Leading blanks and a sign are accepted, and reading stops at the first non-digit, so " -5x"
// gives -5. Text without digits gives 0, not the default, and "0x10" gives 0 because only decimal
// is read. An empty value gives the default 99, and quotes are removed first, so "\"7\"" gives 7.
TEST_F(IniTest, ReadsIntegersLikeTheCLibrary) {
    struct Case {
        std::string value;
        int expected;
    } cases[] = {{"42", 42}, {" -5x", -5}, {"abc", 0}, {"0x10", 0}, {"", 99}, {"\"7\"", 7}};
    for (const Case& c : cases) {
        WriteRaw("[Main]\nLanguage=" + c.value + "\n");
        EXPECT_EQ(GetPrivateProfileInt("Main", "Language", 99, path_), c.expected) << c.value;
    }
    // An absent key or a missing file yields the default as given, negative ones included.
    EXPECT_EQ(GetPrivateProfileInt("Main", "Other", 99, path_), 99);
    fs::remove(path_);
    EXPECT_EQ(GetPrivateProfileInt("Main", "Language", -3, path_), -3);
}

// Every byte outside the changed line is kept, including the Windows-1252 byte in the comment and
// each line's own ending. The existing spelling "k" stays when "K" is written. A new key goes
// after the section's last key line, before the blank line. The line "k" without an equals sign is
// found and replaced on write, though a lookup never sees it as a key. After a byte-order mark the
// first line is no header, so a new [A] is appended.
TEST_F(IniTest, WritesChangeOnlyTheLineConcerned) {
    const std::string base = "; caf\xE9 comment\n[A]\nk=1\nother = x \n\n[B]\nk=9\n";
    struct Case {
        const char* what;
        std::string before;
        std::string section, key, value;
        std::string after;
    } cases[] = {
        {"replace in place, name spelling, LF and 1252 bytes kept", base, "A", "K", "2",
         "; caf\xE9 comment\n[A]\nk=2\nother = x \n\n[B]\nk=9\n"},
        {"new key after the section's last line", base, "a", "new", "3",
         "; caf\xE9 comment\n[A]\nk=1\nother = x \nnew=3\n\n[B]\nk=9\n"},
        {"new section at the end", base, "C", "x", "y", base + "[C]\nx=y\n"},
        {"line break added before appending", "[A]\nk=1", "B", "x", "y", "[A]\nk=1\n[B]\nx=y\n"},
        {"file without line breaks gets CRLF", "[A]", "A", "x", "y", "[A]\r\nx=y\r\n"},
        {"CRLF file gets CRLF lines", "[A]\r\nk=1\r\n", "A", "n", "2", "[A]\r\nk=1\r\nn=2\r\n"},
        {"first of repeated sections updated", "[A]\nk=1\n[A]\nk=2\n", "A", "k", "5", "[A]\nk=5\n[A]\nk=2\n"},
        {"new key goes to the first of repeated sections", "[A]\nx=1\n[A]\nk=2\n", "A", "k", "5",
         "[A]\nx=1\nk=5\n[A]\nk=2\n"},
        {"commented key not replaced", "[A]\n;k=1\n", "A", "k", "5", "[A]\n;k=1\nk=5\n"},
        {"UTF-8 byte-order mark kept as text", "\xEF\xBB\xBF[A]\nk=1\n", "A", "k", "2",
         "\xEF\xBB\xBF[A]\nk=1\n[A]\nk=2\n"},
        {"line without equals replaced", "[A]\nk\nz=1\n", "A", "K", "2", "[A]\nk=2\nz=1\n"},
        {"lone CR lines keep their ends", "[A]\rk=1\rz=2", "A", "k", "3", "[A]\rk=3\rz=2"},
        {"new value written as UTF-8", "[A]\nk=\xE9\n", "A", "k", "\xC3\xA9", "[A]\nk=\xC3\xA9\n"},
    };
    for (const Case& c : cases) {
        WriteRaw(c.before);
        ASSERT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, path_)) << c.what;
        EXPECT_EQ(ReadRaw(), c.after) << c.what;
    }
}

// A missing file is created with its section and CRLF lines, and the temporary used for the
// replacement does not remain.
TEST_F(IniTest, CreatesAMissingFileWithItsSection) {
    ASSERT_TRUE(WritePrivateProfileString("Main", "Language", "1031", path_));
    EXPECT_EQ(ReadRaw(), "[Main]\r\nLanguage=1031\r\n");
    EXPECT_EQ(GetPrivateProfileInt("main", "language", 0, path_), 1031);
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"test.ini"});  // no temporary file left
}

// A file that starts with FF FE is kept as UTF-16LE with its mark and CRLF, both when a line is
// replaced and when a section is appended.
TEST_F(IniTest, Utf16FilesStayUtf16) {
    const std::string before = "[S]\r\nk=1\r\n";
    WriteRaw("\xFF\xFE" + text::Utf8ToUtf16LeBytes(before));
    ASSERT_TRUE(WritePrivateProfileString("S", "k", "\xE5\x8D\x95", path_));
    ASSERT_TRUE(WritePrivateProfileString("T", "n", "2", path_));
    EXPECT_EQ(ReadRaw(), "\xFF\xFE" + text::Utf8ToUtf16LeBytes("[S]\r\nk=\xE5\x8D\x95\r\n[T]\r\nn=2\r\n"));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "", path_, 260), "\xE5\x8D\x95");
}

// The trailing "X" makes the byte count odd; after three writes the count is even and all four
// keys read back, Note included.
TEST_F(IniTest, Utf16FileWithAnOddTrailingByteKeepsEveryWrite) {
    // The odd byte is no UTF-16 code unit; later lines must stay aligned on two bytes.
    WriteRaw("\xFF\xFE" + text::Utf8ToUtf16LeBytes("[ConfigData]\r\nNote=1") + "X");
    ASSERT_TRUE(WritePrivateProfileString("ConfigData", "CurDPI", "500", path_));
    ASSERT_TRUE(WritePrivateProfileString("ConfigData", "PollingRate", "250", path_));
    ASSERT_TRUE(WritePrivateProfileString("Other", "k", "v", path_));
    EXPECT_EQ(ReadRaw().size() % 2, 0u);
    EXPECT_EQ(GetPrivateProfileString("ConfigData", "Note", "", path_, 260), "1");
    EXPECT_EQ(GetPrivateProfileString("ConfigData", "CurDPI", "", path_, 260), "500");
    EXPECT_EQ(GetPrivateProfileString("ConfigData", "PollingRate", "", path_, 260), "250");
    EXPECT_EQ(GetPrivateProfileString("Other", "k", "", path_, 260), "v");
}

TEST_F(IniTest, NamesWrittenAreFoundUnderTheSameNames) {
    // One trimming rule for writes and lookups: spaces around a name do not count.
    WriteRaw("[A]\nx=1\n");
    ASSERT_TRUE(WritePrivateProfileString(" A ", " k", "2", path_));
    // The section " A " matched [A], and the key is stored as "k" without its leading space.
    EXPECT_EQ(ReadRaw(), "[A]\nx=1\nk=2\n");
    EXPECT_EQ(GetPrivateProfileString(" A ", " k", "d", path_, 260), "2");
    EXPECT_EQ(GetPrivateProfileString("A", "k", "d", path_, 260), "2");
}

// Each case would read back differently. A line break adds a line. A '=' splits the key. A leading
// ';' or '[' turns the line into a comment or a header. A ']' ends the section name early. An
// empty or all-space name trims to nothing. A tab is trimmed when the file is read but not at
// lookup. A leading space or quotes are stripped from the value. Every refusal returns false and
// leaves the bytes as they were.
TEST_F(IniTest, RefusesNamesAndValuesThatWouldNotReadBack) {
    const std::string before = "[A]\nk=1\n";
    struct Case {
        std::string section, key, value;
    } cases[] = {{"A", "k", "1\nk=2"}, {"A", "a=b", "1"}, {"A", ";k", "1"}, {"A", "[k", "1"},
                 {"A]", "k", "1"},     {"", "k", "1"},     {"A", " ", "1"},
                 // Read back as another character (the bytes are no UTF-8) or another text.
                 {"A", "k\xE9", "1"}, {"A\xFF", "k", "1"}, {"A", "k", "caf\xE9"},
                 {"A", "\tk", "1"},  {"A", "k", " 1"},    {"A", "k", "\"1\""}};
    for (const Case& c : cases) {
        WriteRaw(before);
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, path_)) << c.key;
        EXPECT_EQ(ReadRaw(), before);
    }
}

// A write that would give the file the bytes it has leaves it alone: no replacement (the file
// is the same one), and nothing to fail where the file could not be written.
TEST_F(IniTest, AWriteThatChangesNothingLeavesTheFileAlone) {
    // The first write still changes the file: the spaces around '=' go, so the bytes differ even
    // though the value is the same.
    WriteRaw("[Main]\r\nLanguage = 1033\r\n");
    ASSERT_TRUE(WritePrivateProfileString("Main", "Language", "1033", path_));  // rewrites the line
    EXPECT_EQ(ReadRaw(), "[Main]\r\nLanguage=1033\r\n");
    const fs::file_time_type written = fs::last_write_time(path_);
    // Moving the time back an hour makes any replacement show as a different write time, even
    // within one clock tick.
    fs::last_write_time(path_, written - std::chrono::hours(1));
    {
        WritesBlocked blocked(path_);
        // The bytes would not change, so nothing is written and the zero size limit never applies;
        // the next write changes the value and fails.
        EXPECT_TRUE(WritePrivateProfileString("Main", "Language", "1033", path_));
        EXPECT_FALSE(WritePrivateProfileString("Main", "Language", "1036", path_));
    }
    EXPECT_EQ(fs::last_write_time(path_), written - std::chrono::hours(1)) << "the file was replaced";
    EXPECT_EQ(ReadRaw(), "[Main]\r\nLanguage=1033\r\n");
    EXPECT_EQ(log_.Lines("ini.write-failed").size(), 1u);  // the change only
}

// The failed write leaves the old bytes and no temporary file, and reports once with the path in
// the message.
TEST_F(IniTest, FailedWriteLeavesTheOldFileIntactAndIsReported) {
    const std::string before = "[A]\nk=1\n";
    WriteRaw(before);
    {
        WritesBlocked blocked(path_);
        EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", path_));
    }
    EXPECT_EQ(ReadRaw(), before);
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"test.ini"});
    ASSERT_EQ(log_.Lines("ini.write-failed").size(), 1u);
    EXPECT_NE(log_.Lines("ini.write-failed")[0].find(path_.string()), std::string::npos);
}

// The second write fails because its parent folder does not exist, and the folder is not created;
// both failures are reported.
TEST_F(IniTest, FailedRenameRemovesTheTemporaryFile) {
    // A folder in place of the file: the rename over it fails and nothing is left behind.
    const fs::path target = dir_ / "folder.ini";
    fs::create_directory(target);
    fs::create_directory(target / "inside");
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", target));
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(FolderNames(dir_), std::vector<std::string>{"folder.ini"});

    EXPECT_FALSE(WritePrivateProfileString("A", "k", "2", dir_ / "missing" / "x.ini"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_EQ(log_.Lines("ini.write-failed").size(), 2u);
}

#ifndef _WIN32
// The four names are places a temporary might be put; each link must still be a link to the
// untouched victim after three writes.
TEST_F(IniTest, WriteNeverFollowsAPlantedLink) {
    // Links at names a writer might use for its temporary file, each to a file of another's.
    const fs::path victim = dir_ / "victim";
    test::WriteBytes(victim, "precious");
    const std::vector<std::string> names = {"test.ini.tmp", "test.ini~", "test.ini.new", ".test.ini.tmp"};
    for (const std::string& name : names) fs::create_symlink(victim, dir_ / name);
    WriteRaw("[A]\nk=1\n");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WritePrivateProfileString("A", "k", std::to_string(i), path_));
    EXPECT_EQ(test::ReadBytes(victim), "precious");
    EXPECT_EQ(ReadRaw(), "[A]\nk=2\n");
    for (const std::string& name : names) EXPECT_TRUE(fs::is_symlink(dir_ / name)) << name;
    // The count is the four links plus the victim and test.ini.
    EXPECT_EQ(FolderNames(dir_).size(), names.size() + 2);  // no temporary file left

    // A link at the file itself is replaced by the file, not written through.
    fs::remove(path_);
    fs::create_symlink(victim, path_);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "3", path_));
    EXPECT_EQ(test::ReadBytes(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(path_));
}

// The old file's 0600 survives the replacement, because the replacement takes the old mode rather
// than a default one.
TEST_F(IniTest, WriteKeepsThePermissionsOfTheOldFile) {
    WriteRaw("[A]\nk=1\n");
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "2", path_));
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    // A new file gets 0666 less the umask, as any file the user creates.
    const mode_t mask = ::umask(022);
    const fs::path fresh = dir_ / "fresh.ini";
    ASSERT_TRUE(WritePrivateProfileString("A", "k", "1", fresh));
    ::umask(mask);
    EXPECT_EQ(static_cast<unsigned>(fs::status(fresh).permissions()), 0644u);
}
#endif

// Names match without regard to case, so "K" rewrites the line "k" that the first pair set,
// keeping its spelling. "n" goes after A's last line, before [Other].
TEST_F(IniTest, BatchWriteEqualsOneWritePerKey) {
    const std::string before = "[A]\nk=1\n[Other]\nz=0\n";
    const std::vector<std::pair<std::string, std::string>> values = {{"k", "2"}, {"n", "3"}, {"K", "4"}};
    WriteRaw(before);
    for (const auto& [key, value] : values) ASSERT_TRUE(WritePrivateProfileString("A", key, value, path_));
    const std::string one_by_one = ReadRaw();
    WriteRaw(before);
    ASSERT_TRUE(WritePrivateProfileStrings("A", values, path_));
    EXPECT_EQ(ReadRaw(), one_by_one);
    EXPECT_EQ(one_by_one, "[A]\nk=4\nn=3\n[Other]\nz=0\n");
}

// The entry points on bytes touch no file and report nothing: the caller holds the bytes and
// decides what a refusal means.
TEST_F(IniTest, BytesInBytesOutWithoutAFileOrAReport) {
    const std::string doc = "; kept\r\n[A]\r\nk=1\r\n[B]\r\nn=7\r\n";
    EXPECT_EQ(GetPrivateProfileStringFromBytes(doc, "a", "K", "d", 260), "1");
    EXPECT_EQ(GetPrivateProfileIntFromBytes(doc, "B", "n", -1), 7);
    EXPECT_EQ(GetPrivateProfileIntFromBytes(doc, "B", "missing", -1), -1);

    const std::vector<std::pair<std::string, std::string>> values = {{"k", "2"}, {"new", "x"}};
    EXPECT_EQ(WritePrivateProfileStringsToBytes(doc, "A", values),
              "; kept\r\n[A]\r\nk=2\r\nnew=x\r\n[B]\r\nn=7\r\n");
    EXPECT_EQ(WritePrivateProfileStringsToBytes("", "C", values), "[C]\r\nk=2\r\nnew=x\r\n");
    // One refused key refuses the whole batch; nothing partial is returned.
    const std::vector<std::pair<std::string, std::string>> refused = {{"k", "2"}, {"bad=key", "1"}};
    EXPECT_EQ(WritePrivateProfileStringsToBytes(doc, "A", refused), std::nullopt);

    // Past the bound the bytes are an empty document, as such a file reads.
    const std::string padded = "[A]\nk=1\n" + std::string(kMaxIniFileBytes, ';');
    EXPECT_EQ(GetPrivateProfileStringFromBytes(padded, "A", "k", "d", 260), "d");
    // The padded bytes count as empty, so the result holds only the new section, and the old
    // content is dropped.
    EXPECT_EQ(WritePrivateProfileStringsToBytes(padded, "A", values), "[A]\r\nk=2\r\nnew=x\r\n");
    // Lines() without a name lists every report, so none of these calls reported anything.
    EXPECT_TRUE(log_.Lines().empty());
}

// A write whose file would grow past the read bound would read back as a missing file: it is
// refused, as any write that would not read back (the write-then-read property of
// fuzz/ini_fuzz.cpp, at a size its inputs do not reach).
TEST_F(IniTest, WriteThatWouldPassTheReadBoundIsRefused) {
    // full is exactly kMaxIniFileBytes long. Writing "2" over "1" keeps that size and is accepted,
    // while "22" adds one byte and is refused. The file write reports "ini.write-refused", not a
    // failed write, and the old value still reads back.
    const std::string head = "[A]\nk=1\n";
    const std::string full = head + std::string(kMaxIniFileBytes - head.size(), ';');
    const std::vector<std::pair<std::string, std::string>> same_size = {{"k", "2"}};
    const std::optional<std::string> at_bound = WritePrivateProfileStringsToBytes(full, "A", same_size);
    ASSERT_TRUE(at_bound.has_value());
    EXPECT_EQ(GetPrivateProfileStringFromBytes(*at_bound, "A", "k", "d", 260), "2");

    const std::vector<std::pair<std::string, std::string>> longer = {{"k", "22"}};
    EXPECT_FALSE(WritePrivateProfileStringsToBytes(full, "A", longer).has_value());
    WriteRaw(full);
    EXPECT_FALSE(WritePrivateProfileString("A", "k", "22", path_));
    EXPECT_TRUE(ReadRaw() == full);  // (not EXPECT_EQ: 256 KB would be printed)
    EXPECT_EQ(log_.Lines("ini.write-refused").size(), 1u);
    EXPECT_EQ(GetPrivateProfileString("A", "k", "d", path_, 260), "1");
}

}  // namespace
}  // namespace mivo

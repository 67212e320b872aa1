// Private-profile (INI) files: parsing, lookup and in-place update that keeps untouched lines, on
// bytes only (the file side is ini_file_io.cpp).
#include "base/ini_file.h"

#include "base/text.h"

namespace mivo {

namespace {

constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
    bool has_value = false;  // a key line with '='
};

ParsedLine ParseLine(std::string_view text) {
    ParsedLine p;
    const std::string_view t = text::Trim(text);
    if (t.empty() || t.front() == ';') return p;
    if (t.front() == '[') {
        // The name ends at the first ']' or, without one, at the end of the line; the rest of
        // the line is ignored.
        const size_t close = t.find(']');
        p.kind = LineKind::Section;
        p.name = text::Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
        return p;
    }
    p.kind = LineKind::Key;
    const size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
        p.name = t;  // a name without '=': found by a write, never by a read
    } else {
        p.name = text::TrimRight(t.substr(0, eq));
        p.value = text::Trim(t.substr(eq + 1));
        p.has_value = true;
    }
    return p;
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Names given by a caller lose their spaces at both ends (only spaces), for reads and writes alike.
std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

bool HasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool IsUtf8(std::string_view s) { return text::DecodeText8(s) == s; }

}  // namespace

namespace {

// One line of a file as the splitter hands it over.
struct SplitLine {
    std::string_view raw;  // bytes as in the file, terminator included
    std::string text;      // decoded UTF-8 without the terminator
    std::string_view eol;  // "\r\n", "\n", "\r", or empty for a last line without one
};

// The file's encoding (only the UTF-16 LE mark selects one; a UTF-8 mark is text of the first
// line), then each line in order to `on_line`; returns the encoding and the mark's bytes.
template <class OnLine>
IniFile::Encoding SplitIniLines(std::string_view bytes, std::string_view& bom, OnLine&& on_line) {
    IniFile::Encoding encoding = IniFile::Encoding::Text8;
    bom = {};
    if (bytes.starts_with(kUtf16LeBom)) {
        encoding = IniFile::Encoding::Utf16Le;
        bom = bytes.substr(0, kUtf16LeBom.size());
        bytes.remove_prefix(bom.size());
        // An odd last byte is half a code unit: no text. Kept, it would shift every line added
        // after it by one byte, so it is not kept.
        if (bytes.size() % 2) bytes.remove_suffix(1);
    }
    const size_t unit = encoding == IniFile::Encoding::Utf16Le ? 2 : 1;
    auto at = [&](size_t i, char c) { return bytes[i] == c && (unit == 1 || bytes[i + 1] == '\0'); };
    size_t start = 0;
    while (start < bytes.size()) {
        // A line ends at CR LF, LF or a lone CR.
        size_t end = start;
        while (end < bytes.size() && !at(end, '\n') && !at(end, '\r')) end += unit;
        size_t stop = end;
        if (end < bytes.size()) stop += at(end, '\r') && end + unit < bytes.size() && at(end + unit, '\n') ? 2 * unit : unit;
        SplitLine line;
        line.raw = bytes.substr(start, stop - start);
        const std::string_view body = bytes.substr(start, end - start);
        line.text = encoding == IniFile::Encoding::Utf16Le ? text::Utf16LeBytesToUtf8(body) : text::DecodeText8(body);
        if (stop > end) line.eol = stop - end == 2 * unit ? "\r\n" : at(end, '\n') ? "\n" : "\r";
        on_line(std::move(line));
        start = stop;
    }
    return encoding;
}

}  // namespace

void IniFile::Parse(std::string_view bytes) {
    lines_.clear();
    eol_ = "\r\n";
    bool eol_known = false;
    std::string_view bom;
    encoding_ = SplitIniLines(bytes, bom, [&](SplitLine split) {
        Line line;
        line.raw.assign(split.raw);
        line.text = std::move(split.text);
        line.has_eol = !split.eol.empty();
        if (line.has_eol) {
            line.eol = split.eol;
            if (!eol_known) eol_ = line.eol;  // new lines take the file's first line end
            eol_known = true;
        }
        lines_.push_back(std::move(line));
    });
    bom_ = bom;
}

IniSection::IniSection(std::string_view bytes, std::string_view section) {
    if (bytes.size() > kMaxIniFileBytes) return;  // as the file reads: missing
    section = TrimSpaces(section);
    // 0: before the section, 1: in it, 2: past it (only the first section of the name counts).
    int state = 0;
    std::string_view bom;
    SplitIniLines(bytes, bom, [&](SplitLine line) {
        if (state == 2) return;
        const ParsedLine p = ParseLine(line.text);
        if (p.kind == LineKind::Section) {
            if (state == 1) state = 2;
            else if (text::EqualsNoCase(p.name, section)) state = 1;
            return;
        }
        if (state != 1 || p.kind != LineKind::Key || !p.has_value) return;
        const std::string_view value = Unquote(p.value);
        const auto offset = [this] { return static_cast<uint32_t>(text_.size()); };
        Entry entry{offset(), static_cast<uint32_t>(p.name.size()), 0, static_cast<uint32_t>(value.size())};
        text_ += p.name;
        entry.value = offset();
        text_ += value;
        entries_.push_back(entry);
    });
    text_.shrink_to_fit();
    entries_.shrink_to_fit();
}

std::optional<std::string_view> IniSection::Get(std::string_view key) const {
    key = TrimSpaces(key);
    for (const Entry& e : entries_) {
        if (text::EqualsNoCase(std::string_view(text_).substr(e.name, e.name_size), key))
            return std::string_view(text_).substr(e.value, e.value_size);
    }
    return std::nullopt;
}

size_t IniFile::FindSection(std::string_view section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine p = ParseLine(lines_[i].text);
        if (p.kind == LineKind::Section && text::EqualsNoCase(p.name, section)) return i;
    }
    return lines_.size();
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    // Only the first section of the name counts: later ones of the same name are never searched.
    for (size_t i = FindSection(section) + 1; i < lines_.size(); ++i) {
        const ParsedLine p = ParseLine(lines_[i].text);
        if (p.kind == LineKind::Section) break;
        if (p.kind == LineKind::Key && p.has_value && text::EqualsNoCase(p.name, key)) {
            return std::string(Unquote(p.value));
        }
    }
    return std::nullopt;
}

std::string IniFile::EncodeLine(std::string_view line, bool with_eol) const {
    std::string s(line);
    if (with_eol) s += eol_;
    return encoding_ == Encoding::Utf16Le ? text::Utf8ToUtf16LeBytes(s) : s;
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    section = TrimSpaces(section);
    key = TrimSpaces(key);
    if (section.empty() || key.empty()) return false;
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[') {
        return false;
    }
    // Only what a read gives back unchanged is written: names without other blanks at their
    // ends, values without blanks at their ends or enclosing quotes, and UTF-8 text throughout
    // (other bytes would read back as other characters).
    if (text::Trim(section) != section || text::Trim(key) != key) return false;
    if (text::Trim(value) != value || Unquote(value) != value) return false;
    if (!IsUtf8(section) || !IsUtf8(key) || !IsUtf8(value)) return false;
    std::string entry(key);
    entry += '=';
    entry += value;

    // An existing key of the first section of the name is replaced where it stands.
    const size_t header = FindSection(section);
    for (size_t i = header + 1; i < lines_.size(); ++i) {
        const ParsedLine p = ParseLine(lines_[i].text);
        if (p.kind == LineKind::Section) break;
        if (p.kind == LineKind::Key && text::EqualsNoCase(p.name, key)) {
            // The name keeps the spelling it has in the file.
            entry = std::string(p.name) + '=' + std::string(value);
            Line& line = lines_[i];
            const bool had_eol = line.has_eol;
            line.raw = EncodeLine(entry, false);
            // The line keeps its own line end.
            if (had_eol) line.raw += EncodeLine(line.eol, false);
            line.text = entry;
            return true;
        }
    }
    const bool section_found = header != lines_.size();
    // A new key goes after the last non-blank line of the first matching section, so that blank
    // lines separating it from the next section stay where they are.
    size_t first_section_end = header + 1;
    if (section_found) {
        for (size_t i = header + 1; i < lines_.size(); ++i) {
            if (ParseLine(lines_[i].text).kind == LineKind::Section) break;
            if (!text::Trim(lines_[i].text).empty()) first_section_end = i + 1;
        }
    }

    auto make_line = [&](std::string_view text) {
        Line line;
        line.text = std::string(text);
        line.raw = EncodeLine(text, true);
        line.has_eol = true;
        line.eol = eol_;
        return line;
    };
    auto terminate = [&](size_t before) {
        // The line before an insertion must end with a line break.
        if (before > 0 && !lines_[before - 1].has_eol) {
            lines_[before - 1].raw += EncodeLine("", true);
            lines_[before - 1].has_eol = true;
            lines_[before - 1].eol = eol_;
        }
    };
    if (section_found) {
        terminate(first_section_end);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(first_section_end),
                      make_line(entry));
        return true;
    }
    terminate(lines_.size());
    std::string heading = "[";
    heading += section;
    heading += ']';
    lines_.push_back(make_line(heading));
    lines_.push_back(make_line(entry));
    return true;
}

std::string IniFile::Serialize() const {
    std::string out = bom_;
    for (const Line& line : lines_) out += line.raw;
    return out;
}

IniFile ParseIniBytes(std::string_view bytes) {
    IniFile file;
    file.Parse(bytes.size() > kMaxIniFileBytes ? std::string_view() : bytes);
    return file;
}

std::string GetPrivateProfileStringFromBytes(std::string_view bytes, std::string_view section,
                                             std::string_view key, std::string_view default_value,
                                             size_t max_chars) {
    if (max_chars == 0) return {};
    const std::optional<std::string> value = ParseIniBytes(bytes).Get(section, key);
    std::string_view result = value ? std::string_view(*value) : default_value;
    if (!value) {
        while (!result.empty() && result.back() == ' ') result.remove_suffix(1);  // spaces only
    }
    return std::string(text::TruncateUtf16(result, max_chars - 1));
}

int GetPrivateProfileIntFromBytes(std::string_view bytes, std::string_view section,
                                  std::string_view key, int default_value) {
    const std::optional<std::string> value = ParseIniBytes(bytes).Get(section, key);
    if (!value || value->empty()) return default_value;
    return text::ParseLong(*value, 10);
}

std::optional<std::string> WritePrivateProfileStringsToBytes(
    std::string_view bytes, std::string_view section,
    std::span<const std::pair<std::string, std::string>> values) {
    IniFile file = ParseIniBytes(bytes);
    bool ok = true;
    for (const auto& [key, value] : values) ok = file.Set(section, key, value) && ok;
    if (!ok) return std::nullopt;
    // The document as it will be written must give back every value written: a write that
    // would lose one is refused.
    std::string out = file.Serialize();
    // Past the read bound the whole file would read as missing.
    if (out.size() > kMaxIniFileBytes) return std::nullopt;
    IniFile written;
    written.Parse(out);
    for (size_t i = 0; i < values.size(); ++i) {
        const auto& [key, value] = values[i];
        bool overwritten = false;  // a later pair of the same key decides
        for (size_t j = i + 1; j < values.size(); ++j) {
            overwritten = overwritten || text::EqualsNoCase(TrimSpaces(values[j].first), TrimSpaces(key));
        }
        if (!overwritten && written.Get(section, key) != value) return std::nullopt;
    }
    return out;
}

}  // namespace mivo

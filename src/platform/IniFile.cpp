/*
 * Loads an ini file into a list of parsed lines, answers lookups from that list and edits it in
 * place, so lines that are not touched keep their text. The constructor decodes the bytes with
 * DecodeBytes, splits them into lines and parses each one with ParseLine. Every read and write
 * finds its line through FindSection and FindValue. Writes change only the list; nothing reaches
 * the disk until UpdateFile joins the lines through Text and saves them as UTF-8.
 */
#include "platform/IniFile.h"

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/FileIo.h"
#include "platform/Text.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int n;
        unsigned min;
        unsigned cp;
        // The lead byte sets n, the count of continuation bytes, along with the smallest code
        // point that length may carry and the first payload bits. A stray continuation byte, or a
        // lead of 0xF8 and up, fails.
        if ((c & 0xE0) == 0xC0) { n = 1; min = 0x80; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { n = 2; min = 0x800; cp = c & 0x0F; }
        else if ((c & 0xF8) == 0xF0) { n = 3; min = 0x10000; cp = c & 0x07; }
        else return false;
        // The n continuation bytes sit at i+1 through i+n, so i+n must still be an index inside s.
        if (i + static_cast<std::size_t>(n) >= s.size()) return false;
        for (int k = 1; k <= n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Example: C0 80 decodes to 0, which is below min 0x80, so the overlong form fails. ED A0
        // 80 gives 0xD800, a surrogate, and fails too.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += static_cast<std::size_t>(n) + 1;
    }
    return true;
}

// A decimal or hexadecimal integer making up the whole text, within int.
bool ParseInteger(std::u16string_view s, int& out) {
    // Blanks around the whole text are dropped. A blank between the sign and the digits makes the
    // parse fail.
    s = Trim(s);
    bool neg = false;
    if (!s.empty() && (s.front() == u'+' || s.front() == u'-')) {
        neg = s.front() == u'-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 1 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
        base = 16;
        s.remove_prefix(2);
    } else if (!s.empty() && s[0] == u'$') {
        base = 16;
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    long long v = 0;
    for (char16_t c : s) {
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else return false;
        v = v * base + d;
        // Stopping above 0xFFFFFFFF keeps v inside long long however many digits follow, and it
        // sets the widest value a hex text may give.
        if (v > 0xFFFFFFFFLL) return false;
    }
    if (neg) v = -v;
    // A positive hex value above INT_MAX is taken as a 32-bit pattern: 0x80000000 gives
    // -2147483648. A decimal 2147483648 gets no such wrap and fails on the next line.
    if (base == 16 && !neg && v > INT_MAX) v -= 0x100000000LL;  // $FFFFFFFF is -1
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::u16string IniFile::DecodeBytes(std::string_view bytes) {
    // Every mark at the start goes, not only the first: an editor that adds
    // one to a file that had one would otherwise hide the first section.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    while (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark) bytes.remove_prefix(kUtf8Mark.size());
    std::u16string text;
    // Only the UTF-16LE path keys on a mark. On that path an odd last byte is dropped, because the
    // loop needs two bytes per unit.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        text.reserve(bytes.size() / 2);
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
    } else if (IsValidUtf8(bytes)) {
        text = Utf8ToU16(bytes);
    } else {
        text = AnsiToU16(bytes);
    }
    // Decoding may leave U+FEFF at the start, for example from further copies of the UTF-16 mark.
    // All of them are removed, and a text made only of marks becomes empty.
    const std::size_t marks = text.find_first_not_of(u'\uFEFF');
    text.erase(0, marks == std::u16string::npos ? text.size() : marks);
    return text;
}

IniFile::Line IniFile::ParseLine(std::u16string_view text) {
    Line line;
    line.text.assign(text);
    std::u16string_view t = Trim(text);
    // Only ';' starts a comment. Blank and comment lines stay kOther, and their text is kept for
    // writing back.
    if (t.empty() || t.front() == u';') return line;
    if (t.front() == u'[') {
        std::size_t close = t.find(u']');
        // A '[' line without ']' stays kOther rather than becoming a section. Any text after ']'
        // is ignored.
        if (close != std::u16string_view::npos) {
            line.kind = Line::kSection;
            line.section.assign(Trim(t.substr(1, close - 1)));
        }
        return line;
    }
    std::size_t eq = t.find(u'=');
    if (eq == std::u16string_view::npos) return line;
    std::u16string_view key = Trim(t.substr(0, eq));
    // A line with no '=', or with an empty key before it, is kOther: it is never found but is
    // still written back.
    if (key.empty()) return line;
    std::u16string_view value = Trim(t.substr(eq + 1));
    // A value in matching quotes is read without them.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    line.kind = Line::kValue;
    line.key.assign(key);
    line.value.assign(value);
    return line;
}

IniFile::IniFile(std::u16string_view path) : path_(path) {
    // The file is opened in binary so the bytes reach DecodeBytes unchanged. A failed open leaves
    // lines_ empty but keeps the path, so UpdateFile can still create the file.
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text = DecodeBytes(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        // CR LF counts as one break, and a lone CR or a lone LF counts as one break each. A break
        // at the very end adds no empty line.
        std::size_t end = text.find_first_of(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        lines_.push_back(ParseLine(std::u16string_view(text).substr(start, end - start)));
        start = end;
        if (start < text.size() && text[start] == u'\r') ++start;
        if (start < text.size() && text[start] == u'\n') ++start;
    }
}

int IniFile::FindSection(std::u16string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::kSection && EqualsNoCase(lines_[i].section, section)) return static_cast<int>(i);
    return -1;
}

int IniFile::FindValue(std::u16string_view section, std::u16string_view key) const {
    int s = FindSection(section);
    if (s < 0) return -1;
    // Only the first section with that name is searched, up to the next section line. A key
    // repeated inside it is found at its first line.
    for (std::size_t i = static_cast<std::size_t>(s) + 1; i < lines_.size(); ++i) {
        if (lines_[i].kind == Line::kSection) break;
        if (lines_[i].kind == Line::kValue && EqualsNoCase(lines_[i].key, key)) return static_cast<int>(i);
    }
    return -1;
}

bool IniFile::SectionExists(std::u16string_view section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(std::u16string_view section, std::u16string_view key) const {
    return FindValue(section, key) >= 0;
}

std::u16string IniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view def) const {
    int i = FindValue(section, key);
    return i < 0 ? std::u16string(def) : lines_[static_cast<std::size_t>(i)].value;
}

int IniFile::ReadInteger(std::u16string_view section, std::u16string_view key, int def) const {
    int i = FindValue(section, key);
    int v = def;
    // A missing key gives def, and so does any value ParseInteger rejects, such as 12a or
    // 99999999999.
    if (i < 0 || !ParseInteger(lines_[static_cast<std::size_t>(i)].value, v)) return def;
    return v;
}

bool IniFile::ReadBool(std::u16string_view section, std::u16string_view key, bool def) const {
    // Any integer other than zero is true, for example 2 or -1. Text that is not an integer gives
    // def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
    // A line break would end the value and start a line of its own: the value
    // is cut there, so a name can never add keys or sections to the file.
    value = value.substr(0, value.find_first_of(u"\r\n"));
    Line line;
    line.kind = Line::kValue;
    line.key.assign(key);
    line.value.assign(value);
    // Blanks at either end, or quotes around the whole value, would be lost on
    // reading: such a value is written in quotes, which the reader drops.
    bool quote = !line.value.empty() &&
                 (IsBlank(line.value.front()) || IsBlank(line.value.back()) ||
                  (line.value.size() >= 2 && (line.value.front() == u'"' || line.value.front() == u'\'') &&
                   line.value.back() == line.value.front()));
    // The line text is rebuilt from the key as passed and the value, so a replaced line loses its
    // old spacing and quoting. Example: key a with value " x" (a leading blank) is written as a="
    // x".
    line.text = line.key + u"=" + (quote ? u"\"" + line.value + u"\"" : line.value);
    int i = FindValue(section, key);
    if (i >= 0) {
        lines_[static_cast<std::size_t>(i)] = std::move(line);
        return;
    }
    int s = FindSection(section);
    // A missing section is appended at the very end of the file, followed by its key.
    if (s < 0) {
        Line head;
        head.kind = Line::kSection;
        head.section.assign(section);
        head.text = u"[" + head.section + u"]";
        lines_.push_back(std::move(head));
        lines_.push_back(std::move(line));
        return;
    }
    // After the section's last key (blank lines and comments after it stay below).
    std::size_t at = static_cast<std::size_t>(s) + 1;
    // Example: with [S], a=1, ;note, [T], at ends at 2, so the new key goes between a=1 and ;note.
    for (std::size_t j = at; j < lines_.size() && lines_[j].kind != Line::kSection; ++j)
        if (lines_[j].kind == Line::kValue) at = j + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void IniFile::WriteInteger(std::u16string_view section, std::u16string_view key, int value) {
    WriteString(section, key, IntToU16(value));
}

void IniFile::WriteBool(std::u16string_view section, std::u16string_view key, bool value) {
    WriteString(section, key, value ? u"1" : u"0");
}

std::u16string IniFile::Text() const {
    std::u16string text;
    for (const Line& line : lines_) {
        text += line.text;
        // Every line, the last one included, ends with LF alone, so a file read with CR LF breaks
        // is written back with LF.
        text += u"\n";
    }
    return text;
}

bool IniFile::UpdateFile() const {
    SaveFile file;
    if (!file.Open(path_)) return false;
    // The file is always written as UTF-8 without a mark, whatever encoding it was read in. The
    // result is false at the first SaveFile step that fails.
    std::string bytes = U16ToUtf8(Text());
    if (!file.Write(bytes.data(), bytes.size())) return false;
    return file.Commit();
}

// A small ini file with Windows rules: "[section]" and "key=value" lines,
// section and key names compared without letter case, the first occurrence
// wins, a missing file, section or key gives the default. Read as UTF-16LE
// with mark, UTF-8 or CP932; written as UTF-8 through an atomic save. Lines
// the class does not change (comments, other keys) are written back as read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    // Reads the file now; a missing or unreadable file is an empty ini.
    explicit IniFile(std::u16string_view path);

    const std::u16string& FileName() const { return path_; }

    bool SectionExists(std::u16string_view section) const;
    bool ValueExists(std::u16string_view section, std::u16string_view key) const;

    std::u16string ReadString(std::u16string_view section, std::u16string_view key,
                              std::u16string_view def) const;
    // A decimal (or 0x / $ hexadecimal) integer; anything else, or a value out
    // of range, gives the default.
    int ReadInteger(std::u16string_view section, std::u16string_view key, int def) const;
    bool ReadBool(std::u16string_view section, std::u16string_view key, bool def) const;

    // Changes the first occurrence of the key, else adds it at the end of its
    // section (the section is added at the end of the file when missing).
    void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    void WriteInteger(std::u16string_view section, std::u16string_view key, int value);
    void WriteBool(std::u16string_view section, std::u16string_view key, bool value);

    // Writes the file (temporary file, then rename); false when that failed,
    // and the old file is left whole.
    bool UpdateFile() const;

    // The file's text as it would be written.
    std::u16string Text() const;

    // Bytes of an ini file to text: FF FE mark -> UTF-16LE; UTF-8 (with or
    // without its mark) when valid; else CP932.
    static std::u16string DecodeBytes(std::string_view bytes);

private:
    struct Line {
        std::u16string text;     // the whole line as read or written
        std::u16string section;  // name for a "[section]" line
        std::u16string key;      // name for a "key=value" line
        std::u16string value;    // value of a "key=value" line
        enum Kind { kOther, kSection, kValue } kind = kOther;
    };

    static Line ParseLine(std::u16string_view text);
    // Index of the key's line in the section's first occurrence, or -1.
    int FindValue(std::u16string_view section, std::u16string_view key) const;
    int FindSection(std::u16string_view section) const;

    std::u16string path_;
    std::vector<Line> lines_;
};

/*
 * Converts between texts and line lists, and saves or loads line lists as UTF-16LE files. Writing
 * builds the whole file in memory and hands it to SaveFile. Reading decodes the marked UTF-16LE
 * form directly and passes anything else to IniFile::DecodeBytes; both paths then split the text
 * with SplitTextLines.
 */
#include "platform/MemoLines.h"

#include <fstream>
#include <iterator>

#include "platform/FileIo.h"
#include "platform/IniFile.h"

std::vector<std::u16string> SplitTextLines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            // Example: a CR LF b LF LF gives a, b and one empty line. An empty text gives no
            // lines.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool WriteLinesFile(std::u16string_view path, std::span<const std::u16string> lines) {
    std::size_t size = 2;
    // The reserve is exact: the two mark bytes, then two bytes per unit plus CR LF for each line.
    // One line "ab" needs 2 + 4 * 2 = 10 bytes.
    for (const std::u16string& line : lines) size += (line.size() + 2) * 2;
    std::string bytes;
    bytes.reserve(size);
    bytes.append("\xFF\xFE", 2);
    auto put = [&bytes](char16_t c) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    };
    for (const std::u16string& line : lines) {
        for (char16_t c : line) put(c);
        put(u'\r');
        put(u'\n');
    }
    SaveFile file;
    return file.Open(path) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool ReadLinesFile(std::u16string_view path, std::vector<std::u16string>& lines) {
    lines.clear();
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // A file without the FF FE mark, an empty one included, goes through DecodeBytes, which also
    // drops any leading U+FEFF.
    if (bytes.size() < 2 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xFE) {
        lines = SplitTextLines(IniFile::DecodeBytes(bytes));
        return true;
    }
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Past the two mark bytes nothing is stripped, so a U+FEFF the writer stored is kept. An odd
    // last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8));
    lines = SplitTextLines(text);
    return true;
}

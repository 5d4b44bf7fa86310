// Export of a record set as a tab-separated text file (also the backup taken
// before rows are deleted).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model/CMyDB.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

// The ANSI form of each character, converted once per export: the code page
// converter handles one character at a time, and a sheet repeats few
// distinct characters many times.
class AnsiCache {
public:
    void Append(std::string& out, std::u16string_view text) {
        // At most two bytes per UTF-16 unit.
        const std::size_t at = out.size();
        out.resize(at + text.size() * 2);
        char* p = out.data() + at;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t u = text[i];
            if (u < 0x80) {
                *p++ = static_cast<char>(u);
            } else if (u >= 0xD800 && u <= 0xDFFF) {
                // A surrogate pair is one character; a lone surrogate one '?'.
                const bool pair = u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
                const std::string b = U16ToAnsi(text.substr(i, pair ? 2 : 1));
                const std::size_t n = std::min<std::size_t>(b.size(), pair ? 4 : 2);
                p = std::copy_n(b.data(), n, p);
                if (pair) ++i;
            } else {
                if (table_.empty()) table_.assign(0x10000, 0);
                std::uint32_t& e = table_[u];
                if (e == 0) e = Convert(u);
                const unsigned n = (e >> 16) & 0x3;
                if (n > 0) *p++ = static_cast<char>(e & 0xFF);
                if (n > 1) *p++ = static_cast<char>((e >> 8) & 0xFF);
            }
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
    }

private:
    static std::uint32_t Convert(char16_t u) {
        const std::string b = U16ToAnsi(std::u16string_view(&u, 1));
        std::uint32_t e = kKnown | (static_cast<std::uint32_t>(std::min<std::size_t>(b.size(), 2)) << 16);
        if (!b.empty()) e |= static_cast<unsigned char>(b[0]);
        if (b.size() > 1) e |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[1])) << 8;
        return e;
    }

    static constexpr std::uint32_t kKnown = 0x80000000u;
    std::vector<std::uint32_t> table_;  // per UTF-16 unit: known flag, byte count, bytes
};

// Records are collected as file bytes and handed to the file in large pieces.
class ExportBuffer {
public:
    ExportBuffer(CMyFile& file, int code) : file_(file), ansi_(code == CMyFile::kCodeAnsi) {
        bytes_.reserve(kFlushBytes + 4096);
    }

    void Field(std::u16string_view v) {
        Separate();
        Text(v);
    }
    // A stored value as it lies in the row: one byte per character (plain
    // ASCII, the same bytes in the code page) or UTF-16LE.
    void Field(const unsigned char* bytes, std::size_t size, bool wide) {
        Separate();
        const std::size_t at = bytes_.size();
        if (wide && !ansi_) {
            bytes_.append(reinterpret_cast<const char*>(bytes), size);
        } else if (wide) {
            wide_.resize(size / 2);
            std::memcpy(wide_.data(), bytes, size);
            cache_.Append(bytes_, wide_);
        } else if (ansi_) {
            bytes_.append(reinterpret_cast<const char*>(bytes), size);
        } else {
            bytes_.resize(at + size * 2);
            for (std::size_t i = 0; i < size; ++i) {
                bytes_[at + 2 * i] = static_cast<char>(bytes[i]);
                bytes_[at + 2 * i + 1] = '\0';
            }
        }
    }
    void EndRecord() {
        Text(u"\r\n");
        first_ = true;
        if (bytes_.size() >= kFlushBytes) Flush();
    }
    void Flush() {
        if (bytes_.empty()) return;
        const int want = static_cast<int>(bytes_.size());
        if (file_.Write(bytes_.data(), want) != want) failed_ = true;
        bytes_.clear();
    }
    bool Failed() const { return failed_; }

private:
    void Separate() {
        if (!first_) Text(u"\t");
        first_ = false;
    }
    void Text(std::u16string_view v) {
        if (ansi_) {
            cache_.Append(bytes_, v);
        } else {
            const std::size_t at = bytes_.size();
            bytes_.resize(at + v.size() * 2);
            std::memcpy(bytes_.data() + at, v.data(), v.size() * 2);  // UTF-16LE on this host
        }
    }

    static constexpr std::size_t kFlushBytes = 1 << 17;
    CMyFile& file_;
    const bool ansi_;
    std::string bytes_;
    std::u16string wide_;
    AnsiCache cache_;
    bool first_ = true;
    bool failed_ = false;
};

int ExportFailed() {
    MsgBox(u"注意", u"書き込みに失敗しました。", MsgStyle::OkExclamation);
    return -1;
}

// Fields of a column-name row: its leading non-empty values.
int LeadingValues(const CMyDB& db, int r, int columns) {
    int n = 0;
    for (; n < columns; ++n) {
        std::u16string_view v = n == 0 ? db.GetValue(0, r) : db.GetNextValue();
        if (v.empty()) break;
    }
    return n;
}

}  // namespace

int CMyDB::SaveToFile(std::u16string_view path, int header, int code) const {
    CMyFile file;
    if (file.Open(path, CMyFile::kWrite, code) != 0) return ExportFailed();
    ExportBuffer out(file, code);
    const int columns = GetFieldCount();
    if (header == 1) {
        for (const FIELD_REC& f : fields_) out.Field(f.Name());
        out.EndRecord();
    }
    // In a multi-select sheet each section writes only its own columns: a
    // title row sets 6, a column-name row the number of its names.
    int limit = columns;
    const int n = GetRecordCount();
    for (int r = 0; r < n; ++r) {
        if (sqlSheet_) {
            if (IsStatusRow(r))
                limit = std::min(6, columns);
            else if (IsShortRow(r))
                limit = LeadingValues(*this, r, columns);
        }
        std::size_t len = 0;
        const unsigned char* p = RowBytes(r, len);
        std::size_t pos = 1;  // after the flag byte
        for (int c = 0; c < limit; ++c) {
            RawValue v;
            if (p && NextRawValue(p, len, pos, v))
                out.Field(v.bytes, v.size, v.wide);
            else
                out.Field(std::u16string_view());
        }
        out.EndRecord();
    }
    out.Flush();
    // A file that was not written whole is never reported as saved: the
    // backup before a delete relies on it.
    const bool closed = file.Close();
    if (out.Failed() || !closed) return ExportFailed();
    return 0;
}

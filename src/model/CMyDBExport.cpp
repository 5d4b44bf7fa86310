// Export of a record set as a tab-separated text file (also the backup taken
// before rows are deleted).
#include <algorithm>

#include "files/CMyFile.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

// Records are collected as UTF-16 and handed to the file in large pieces, cut
// only between records so that no character is split.
class ExportBuffer {
public:
    ExportBuffer(CMyFile& file, int code) : file_(file), code_(code) { text_.reserve(kFlushChars + 4096); }

    void Field(std::u16string_view v) {
        if (!first_) text_ += u'\t';
        first_ = false;
        text_.append(v);
    }
    void EndRecord() {
        text_ += u"\r\n";
        first_ = true;
        if (text_.size() >= kFlushChars) Flush();
    }
    void Flush() {
        if (text_.empty()) return;
        int want, wrote;
        if (code_ == CMyFile::kCodeAnsi) {
            std::string bytes = U16ToAnsi(text_);
            want = static_cast<int>(bytes.size());
            wrote = file_.Write(bytes.data(), want);
        } else {
            want = static_cast<int>(text_.size() * 2);
            wrote = file_.Write(text_.data(), want);
        }
        if (wrote != want) failed_ = true;
        text_.clear();
    }
    bool Failed() const { return failed_; }

private:
    static constexpr std::size_t kFlushChars = 1 << 16;
    CMyFile& file_;
    int code_;
    std::u16string text_;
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
    ExportBuffer out(file, code == CMyFile::kCodeAnsi ? CMyFile::kCodeAnsi : CMyFile::kCodeUnicode);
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
        for (int c = 0; c < limit; ++c) out.Field(c == 0 ? GetValue(0, r) : GetNextValue());
        out.EndRecord();
    }
    out.Flush();
    // A file that was not written whole is never reported as saved: the
    // backup before a delete relies on it.
    const bool closed = file.Close();
    if (out.Failed() || !closed) return ExportFailed();
    return 0;
}

#include "files/OwnSqlFile.h"

#include "files/MyPath.h"
#include "platform/CMyFile.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kWriteFailed = u"書き込みに失敗しました。";

// Writes the records and completes the file; the old file stays whole on failure.
int WriteRecords(std::u16string_view path, std::span<const std::u16string_view> head,
                 std::span<const std::u16string> lines, std::u16string* errMsg) {
    CMyFile file;
    if (file.Open(path, CMyFile::kWrite, CMyFile::kCodeUnicode) != 0) {
        if (errMsg) errMsg->assign(file.GetErrMsg());
        return -1;
    }
    for (std::u16string_view h : head) {
        file.WriteText(h);
        file.WriteEol();
    }
    for (const std::u16string& line : lines) {
        file.WriteText(line);
        file.WriteEol();
    }
    if (!file.Close()) {
        if (errMsg) errMsg->assign(kWriteFailed);
        return -1;
    }
    return 0;
}

}  // namespace

bool IsSqlHead(std::u16string_view line, std::u16string_view head, bool skipSpaces) {
    if (skipSpaces) {
        std::size_t p = line.find_first_not_of(u' ');
        line.remove_prefix(p == std::u16string_view::npos ? line.size() : p);
    }
    return line.substr(0, head.size()) == head;
}

bool OwnSqlParser::Feed(std::u16string_view line) {
    OwnSqlContent& c = content_;
    if (!c.headerDone) {
        if (reader_ == OwnSqlReader::DataModule) {
            // Every test on every header line, as the sheet loader does.
            if (IsSqlHead(line, kSqlMark, true)) c.headerDone = true;
            if (IsSqlHead(line, kAnaSelMark, true)) c.anaSel = true;
            if (IsSqlHead(line, kObjListMark, true)) {
                // The kind is the number at the 13th character of the line.
                c.objListKind = line.size() > 12 ? U16ToInt(line.substr(12)) : 0;
                if (c.objListKind >= 1) c.headerDone = true;
            }
        } else {
            c.headerDone = IsSqlHead(line, kSqlMark, reader_ == OwnSqlReader::RunFile);
        }
        return true;
    }
    if (reader_ == OwnSqlReader::Preview && c.lines.size() >= kPreviewLines) {
        c.lines.emplace_back(kPreviewMore);
        c.more = true;
        return false;
    }
    c.lines.emplace_back(line);
    return true;
}

std::u16string OwnSqlFilePath(std::u16string_view key) { return MakeFileName(FK_SQL, 9, key); }

int ReadOwnSqlFile(std::u16string_view path, OwnSqlReader reader, OwnSqlContent& out, std::u16string* errMsg) {
    out = OwnSqlContent{};
    CMyFile file;
    if (file.Open(path, CMyFile::kRead, CMyFile::kCodeUnicode) != 0) {
        if (errMsg) errMsg->assign(file.GetErrMsg());
        return -1;
    }
    // An editor may have put a byte-order mark in front: it is no part of the first line.
    file.SkipBom();
    OwnSqlParser parser(reader);
    while (file.ReadLine(0) >= 1) {
        if (!parser.Feed(file.GetField(0))) break;
    }
    file.Close();
    out = parser.Take();
    return 0;
}

int WriteOwnSqlFile(std::u16string_view path, SqlHead head, std::span<const std::u16string> lines,
                    std::u16string* errMsg) {
    std::u16string_view marks[2];
    std::size_t n = 0;
    if (head == SqlHead::AnaSel) marks[n++] = kAnaSelMark;
    if (head == SqlHead::AnaAc) marks[n++] = kAnaAcMark;
    marks[n++] = kSqlMark;
    return WriteRecords(path, std::span<const std::u16string_view>(marks, n), lines, errMsg);
}

int WriteObjListSqlFile(std::u16string_view path, std::span<const std::u16string> names, std::u16string* errMsg) {
    static constexpr std::u16string_view kHead[] = {u"--&&OBJLIST_1"};
    return WriteRecords(path, kHead, names, errMsg);
}

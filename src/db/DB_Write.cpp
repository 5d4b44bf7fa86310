// Row writes: the INSERT of the edit buffer, the UPDATE of its changed
// columns that the sheet may edit, keyed by the row's stored key values,
// each followed by the re-read of the written row into the buffer, the DELETE of one row or of all rows, and the sheet's text export. Every
// value goes into the statement as a literal of its column type.
#include "db/DB_Main.h"

#include "db/UserSinks.h"
#include "model/CMyDB.h"
#include "model/ConditionList.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>
#include "platform/GccWarnings.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::size_t kDateDigits = 14;
constexpr std::size_t kTimestampDigits = 16;

// The digits of a date text, padded with "0" up to count.
std::u16string DateDigits(std::u16string_view text, std::size_t count) {
    std::u16string digits;
    digits.reserve(count + 8);
    for (char16_t c : text)
        if (c >= u'0' && c <= u'9') digits += c;
    if (digits.size() < count) digits.append(count - digits.size(), u'0');
    return digits;
}

// A number value that may go into a statement: empty (NULL) or a numeric literal.
bool NumberValueOk(FIELD_TYPE type, std::u16string_view text) {
    // Anything else in a number column could change what the statement does.
    return type != FIELD_NUMBER || text.empty() || IsNumberText(text);
}

// The notice for a number column whose value is not a number; nothing is sent.
void NotANumber(NoticeSink* notices, const FIELD_REC& f, std::u16string_view text) {
    ShowNotice(notices, kCaution,
               u"数値項目に数値以外の値が指定されているため書き込みませんでした。\n項目：" + std::u16string(f.Name()) +
                   u"\n値：" + std::u16string(text),
               MsgStyle::OkExclamation);
}

std::vector<std::u16string> Lines(const DbSqlLines& sql) {
    std::vector<std::u16string> out;
    for (int i = 0; i < sql.Count(); ++i) out.push_back(sql[i]);
    return out;
}

// Whether a key value can name its row in a WHERE line: "= NULL" matches no
// row, and a column without a literal (RAW, FLOAT...) goes in as NULL.
bool KeyNamesRow(const FIELD_REC& f, std::u16string_view value) { return !value.empty() && f.Editable(); }

bool HasProvisionalKey(const CMyDB& db) {
    for (int i = 0; i < db.GetFieldCount(); ++i)
        if (db.GetField(i)->key == 2) return true;
    return false;
}

// A sheet loaded with a row limit shows the table's row count of its load;
// the rows it writes or deletes move that count as they move the table's.
void FollowTotalCount(CMyDB& db, std::int64_t change) {
    if (db.GetLimit() <= 0 || change == 0) return;
    const std::int64_t total = std::clamp<std::int64_t>(db.GetTotalCount() + change, 0, std::numeric_limits<int>::max());
    db.SetTotalCount(static_cast<int>(total));
}

}  // namespace

// The table may hold a written value otherwise than it was typed (a number
// rounded to its scale, a CHAR padded, a TIMESTAMP cut to its digits): the
// row is read back by its key so that the sheet shows what the table holds.
// A row its key cannot name (no key, an empty one, one matching several rows
// or none, as when the table changed the key itself) keeps the typed values.
void TDB::RereadWrittenRow(CMyDB& db) {
    if (db.IsSqlSheet() || !db.IsEditing()) return;
    const int n = db.GetFieldCount();
    std::u16string select = u"select ";
    std::vector<std::u16string> where;
    for (int i = 0; i < n; ++i) {
        const FIELD_REC& f = *db.GetField(i);
        // The columns as the sheet's load reads them.
        select += selFieldOn_ || convNeeded_ ? MakeSelectColumn(i, f.type, f.dataLen, f.Name())
                                             : (i ? u"," : u"") + QuotedName(f.Name());
        if (f.key != 1 && f.key != 2) continue;
        const std::u16string_view value = db.GetEditValue(i);
        if (!NumberValueOk(f.type, value) || !KeyNamesRow(f, value)) return;
        where.push_back((where.empty() ? u" where " : u" and ") + QuotedName(f.Name()) + u" = " +
                        MakeValueText(f.type, value));
    }
    if (where.empty()) return;
    std::vector<std::u16string> texts(static_cast<std::size_t>(n));
    bool one = false;
    // A query of its own: the write's statement stays dbRun's last.
    DbQuery reread(dbConnection);
    DbFailure failure;
    // The row is written: a re-read that fails only leaves the typed values shown.
    TryDb(
        [&] {
            reread.SQL.Add(select + u" from " + QuotedName(db.GetName()) + u" ");
            for (const std::u16string& line : where) reread.SQL.Add(line);
            reread.Open();
            if (reread.Eof()) return;
            reread.RowTextsInto(texts);
            reread.Next();
            one = reread.Eof();
        },
        failure);
    if (!one) return;
    for (int i = 0; i < n; ++i) db.SetReadValue(i, texts[static_cast<std::size_t>(i)]);
}

// Rows the key lines match: a key the user chose need not be unique, and an
// UPDATE or DELETE through it must not reach other rows.
std::int64_t TDB::CountKeyRows(std::u16string_view table, std::span<const std::u16string> where) {
    dbRun.Close();
    dbRun.SQL.Clear();
    dbRun.SQL.Add(u"select count(*) as cu from " + QuotedName(table) + u" ");
    for (const std::u16string& line : where) dbRun.SQL.Add(line);
    const QueryCloser closer(dbRun);
    dbRun.Open();
    return dbRun.Eof() ? 0 : dbRun.FieldByName(u"cu").AsInteger();
}

std::u16string TDB::MakeValueText(FIELD_TYPE type, std::u16string_view text) {
    switch (type) {
    case FIELD_TEXT:
        return u"'" + SqlLiteralText(text) + u"' ";
    case FIELD_NUMBER:
        return text.empty() ? std::u16string(u"NULL") : std::u16string(text);
    case FIELD_DATE:
        if (text.empty()) return u"NULL";
        return u"to_date('" + DateDigits(text, kDateDigits) + u"','YYYYMMDDHH24MISS')";
    case FIELD_TIMESTAMP:
        if (text.empty()) return u"NULL";
        return u"to_timestamp('" + DateDigits(text, kTimestampDigits) + u"','YYYYMMDDHH24MISSFF')";
    default:
        return u"NULL";
    }
}

int TDB::InsertRow(NoticeSink* notices, int slot) {
    CMyDB* db = GetMyDB(slot);
    if (!db) {
        ShowNotice(notices, kCaution, u"DBが存在しません。", MsgStyle::OkExclamation);
        return -1;
    }
    const int n = db->GetFieldCount();
    for (int i = 0; i < n; ++i) {
        const FIELD_REC& f = *db->GetField(i);
        if (!NumberValueOk(f.type, db->GetEditValue(i))) {
            NotANumber(notices, f, db->GetEditValue(i));
            return -1;
        }
    }
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::RowWrite, dbRun, [&] {
        dbRun.Close();
        dbRun.SQL.Clear();
        dbRun.SQL.Add(u"insert into " + QuotedName(db->GetName()) + u" values (");
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        for (int i = 0; i < n; ++i)
            dbRun.SQL.Add((i ? u"," : u"") + MakeValueText(db->GetField(i)->type, db->GetEditValue(i)));
        VELMO_STRING_COPY_WARNINGS_ON
        dbRun.SQL.Add(u")");
        FollowTotalCount(*db, dbRun.ExecSQL());
    });
    if (!done) return -1;
    RereadWrittenRow(*db);
    return 0;
}

int TDB::UpdateRow(NoticeSink* notices, int slot) {
    CMyDB* db = GetMyDB(slot);
    if (!db) {
        ShowNotice(notices, kCaution, u"DBが存在しません。", MsgStyle::OkExclamation);
        return -1;
    }
    const int row = db->GetEditRow();
    const int n = db->GetFieldCount();
    // The stored texts are copied: each GetValue may reuse the buffer of the last.
    std::vector<std::u16string> stored(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) stored[static_cast<std::size_t>(i)] = db->GetValue(i, row);

    std::vector<std::u16string> set, where;
    for (int i = 0; i < n; ++i) {
        const FIELD_REC& f = *db->GetField(i);
        const std::u16string_view edit = db->GetEditValue(i);
        const std::u16string& old = stored[static_cast<std::size_t>(i)];
        // A column the sheet cannot edit is never written: its value could
        // only be lost (MakeValueText has no literal for it).
        if (edit != old && f.Editable()) {
            if (!NumberValueOk(f.type, edit)) {
                NotANumber(notices, f, edit);
                return -1;
            }
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            set.push_back((set.empty() ? u"" : u",") + QuotedName(f.Name()) + u" = " + MakeValueText(f.type, edit));
            VELMO_STRING_COPY_WARNINGS_ON
        }
    }
    if (set.empty()) return 0;
    for (int i = 0; i < n; ++i) {
        const FIELD_REC& f = *db->GetField(i);
        if (f.key != 1 && f.key != 2) continue;
        const std::u16string& old = stored[static_cast<std::size_t>(i)];
        if (!NumberValueOk(f.type, old)) {
            NotANumber(notices, f, old);
            return -1;
        }
        if (!KeyNamesRow(f, old)) {
            ShowNotice(notices, kCaution, u"更新キーで行を特定できないため更新しませんでした。", MsgStyle::OkExclamation);
            return -1;
        }
        where.push_back((where.empty() ? u" WHERE " : u" AND ") + std::u16string(u" ") + QuotedName(f.Name()) +
                        u" = " + MakeValueText(f.type, old));
    }

    dbRun.Close();
    dbRun.SQL.Clear();
    dbRun.SQL.Add(u"update " + QuotedName(db->GetName()) + u" set ");
    for (const std::u16string& line : set) dbRun.SQL.Add(line);
    if (where.empty()) {
        ShowNotice(notices, kCaution, u"更新キーが存在しないため更新しませんでした。", MsgStyle::OkExclamation);
        dbRun.Close();
        return -1;
    }
    const std::vector<std::u16string> setLines = Lines(dbRun.SQL);
    std::int64_t matching = 1, changed = 1;
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::RowWrite, dbRun, [&] {
        if (HasProvisionalKey(*db)) matching = CountKeyRows(db->GetName(), where);
        if (matching > 1) return;
        dbRun.SQL.Clear();
        for (const std::u16string& line : setLines) dbRun.SQL.Add(line);
        for (const std::u16string& line : where) dbRun.SQL.Add(line);
        changed = dbRun.ExecSQL();
    });
    if (!done) return -1;
    if (matching > 1) {
        MsgBox(kCaution, u"更新キーに一致する行が複数あるため更新しませんでした。", MsgStyle::OkExclamation);
        return -1;
    }
    if (changed == 0) {
        // The row is no longer there as it was read: the sheet must not show
        // values that the database does not hold.
        MsgBox(kCaution, u"更新対象の行が見つからないため更新しませんでした。", MsgStyle::OkExclamation);
        return -1;
    }
    RereadWrittenRow(*db);
    return 0;
}

int TDB::DeleteRow(int slot, int row) {
    CMyDB* db = GetMyDB(slot);
    if (!db) {
        MsgBox(kCaution, u"DBが存在しません。", MsgStyle::OkExclamation);
        return -1;
    }
    if (row < 0 || row >= db->GetRecordCount()) {
        MsgBox(kCaution, u"データが存在しません。", MsgStyle::OkExclamation);
        return -1;
    }
    std::vector<std::u16string> where;
    for (int i = 0; i < db->GetFieldCount(); ++i) {
        const FIELD_REC& f = *db->GetField(i);
        if (f.key != 1 && f.key != 2) continue;
        const std::u16string old(db->GetValue(i, row));
        if (!NumberValueOk(f.type, old)) {
            NotANumber(nullptr, f, old);
            return -1;
        }
        // Such a delete would remove the row from the sheet only.
        if (!KeyNamesRow(f, old)) {
            MsgBox(kCaution, u"更新キーで行を特定できないため削除しませんでした。", MsgStyle::OkExclamation);
            return -1;
        }
        where.push_back((where.empty() ? u" where " : u" and ") + std::u16string(u" ") + QuotedName(f.Name()) +
                        u" = " + MakeValueText(f.type, old));
    }
    dbRun.Close();
    dbRun.SQL.Clear();
    dbRun.SQL.Add(u"delete from " + QuotedName(db->GetName()) + u" ");
    if (where.empty()) {
        MsgBox(kCaution, u"更新キーが存在しないため削除しませんでした。", MsgStyle::OkExclamation);
        dbRun.Close();
        return -1;
    }
    std::int64_t matching = 1;
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::RowWrite, dbRun, [&] {
        if (HasProvisionalKey(*db)) matching = CountKeyRows(db->GetName(), where);
        if (matching > 1) return;
        dbRun.SQL.Clear();
        dbRun.SQL.Add(u"delete from " + QuotedName(db->GetName()) + u" ");
        for (const std::u16string& line : where) dbRun.SQL.Add(line);
        FollowTotalCount(*db, -dbRun.ExecSQL());
    });
    if (!done) return -1;
    if (matching > 1) {
        MsgBox(kCaution, u"更新キーに一致する行が複数あるため削除しませんでした。", MsgStyle::OkExclamation);
        return -1;
    }
    return 0;
}

int TDB::DeleteRows(int slot, int useFilter) {
    CMyDB* db = GetMyDB(slot);
    if (!db) {
        MsgBox(kCaution, u"DBが存在しません。", MsgStyle::OkExclamation);
        return -1;
    }
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::RowWrite, dbRun, [&] {
        dbRun.Close();
        dbRun.SQL.Clear();
        dbRun.SQL.Add(u"delete from " + QuotedName(db->GetName()) + u" ");
        const ConditionList* lines = db->GetWhere();
        if (useFilter == 1 && lines && lines->GetCount() > 0) {
            AddFilterLines(dbRun.SQL, *lines);
        }
        dbRun.ExecSQL();
    });
    return done ? 0 : -1;
}

int TDB::SaveToFile(int slot, std::u16string_view path, int code) {
    const CMyDB* db = GetMyDB(slot);
    if (!db) {
        MsgBox(kCaution, u"オブジェクトが作成されていません。", MsgStyle::OkExclamation);
        return -1;
    }
    return db->SaveToFile(path, db->IsSqlSheet() ? 0 : 1, code);
}

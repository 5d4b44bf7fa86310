// Saved SQL sheets: a saved SQL opened as a sheet of its query, several
// SELECT statements as one multi-select sheet with a section each, or an
// object list for the dependency analysis; and the head rows of each later
// section while the fetch job reads the rows.
#include "db/DB_Main.h"

#include <algorithm>
#include <new>

#include "files/MyLog.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "model/MyField.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"
#include "platform/GccWarnings.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr int kSqlColumnChars = 10000;  // input limit and data length of a saved SQL sheet's columns
constexpr int kSqlColumnWidth = 70;
constexpr int kObjListNameChars = 1000;
constexpr int kObjListNumberChars = 10;
constexpr int kObjNamesBlock = 2048;

// The dependency sheet: name and whether the column holds a number.
struct ObjListColumn {
    std::u16string_view name;
    bool number;
};
constexpr ObjListColumn kObjListColumns[] = {
    {u"No", true},         {u"ソース名", false}, {u"オブジェクトユーザ", false}, {u"オブジェクト名", false},
    {u"オブジェクトタイプ", false}, {u"INSERT数", true}, {u"UPDATE数", true},      {u"DELETE数", true},
};

FIELD_REC SqlColumn(std::u16string_view name, FIELD_TYPE type, int chars) {
    FIELD_REC f;
    f.SetName(name);
    f.type = type;
    f.inputMax = chars;
    f.dataLen = chars;
    f.width = kSqlColumnWidth;
    return f;
}

// Decimal digits of "NUMBER(p)" with no scale; 0 for any other type text.
int IntegerPrecision(std::u16string_view type) {
    constexpr std::u16string_view head = u"NUMBER(";
    if (type.substr(0, head.size()) != head || type.back() != u')') return 0;
    const std::u16string_view inner = type.substr(head.size(), type.size() - head.size() - 1);
    if (inner.empty() || inner.size() > 2) return 0;  // a scale (",") or a long precision
    for (char16_t c : inner)
        if (c < u'0' || c > u'9') return 0;
    return U16ToInt(inner);
}

// A query column's sheet type as the provider's field types fall: integers
// that fit 32 bits and floating-point values are numbers, dates and times
// are dates, and every other (decimal NUMBER, text, ...) is text.
FIELD_TYPE SqlColumnType(const DbField& field) {
    switch (field.Kind()) {
    case DbFieldKind::Date:
    case DbFieldKind::Timestamp: return FIELD_DATE;
    case DbFieldKind::Number: {
        const std::u16string& type = field.TypeName();
        if (type == u"BINARY_DOUBLE" || type == u"BINARY_FLOAT" || type.substr(0, 5) == u"FLOAT") return FIELD_NUMBER;
        const int precision = IntegerPrecision(type);
        return precision >= 1 && precision <= 9 ? FIELD_NUMBER : FIELD_TEXT;
    }
    default: return FIELD_TEXT;
    }
}

// The columns F1..Fn of a multi-select sheet; step follows them for the
// load's failure notice. False when a column could not be added.
bool AddSectionColumns(CMyField& fields, int count, int& step) {
    for (int i = 0; i < count; ++i) {
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        const std::u16string column = u"F" + IntToU16(i + 1);
        VELMO_STRING_COPY_WARNINGS_ON
        LogWrite(column);
        step = 20000 + i;
        if (fields.Add(SqlColumn(column, FIELD_TEXT, kSqlColumnChars)) != 0) return false;
    }
    return true;
}

// The open query's own columns, typed as the provider's field types fall.
bool AddQueryColumns(CMyField& fields, const DbQuery& query, int& step) {
    for (int i = 0; i < query.FieldCount(); ++i) {
        const DbField field = query.Field(i);
        LogWrite(field.Name());
        step = 10000 + i;
        FIELD_REC column = SqlColumn(field.Name(), SqlColumnType(field), kSqlColumnChars);
        // A decimal stays a text column, but it still reads as a number.
        column.rightAlign = field.Kind() == DbFieldKind::Number ? 1 : 0;
        LogWrite(u"set");
        step = 80;
        if (fields.Add(column) != 0) return false;
    }
    return true;
}

bool AddObjListColumns(CMyField& fields) {
    for (const ObjListColumn& c : kObjListColumns) {
        if (fields.Add(SqlColumn(c.name, c.number ? FIELD_NUMBER : FIELD_TEXT,
                                 c.number ? kObjListNumberChars : kObjListNameChars)) != 0)
            return false;
    }
    return true;
}

}  // namespace

int TDB::OpenB(int slot, std::u16string_view owner, std::u16string_view name, std::u16string_view fileKey,
               OBJ_TYPE type) {
    int step = 1;  // where an unexpected failure stopped, for its notice
    LogWrite(DbTrace::OpenB);
    LogWrite(name);
    LogWrite(fileKey);
    try {
        CMyDB* started = StartLoad(slot, owner, name, type);
        if (!started) return -1;
        CMyDB& db = *started;
        db.SetAlias(fileKey);

        step = 10;
        dbQuery.Close();
        dbQuery.SQL.Clear();
        OwnSqlContent content;
        if (!ReadSavedSql(fileKey, content)) return -1;

        step = 11;
        LogWrite(u"FRead");
        TakeSavedSqlBody(content);
        if (analyzer_ && !StartSections()) return -1;

        step = 20;
        LogWrite(u"OpenB-open");
        CMyField fields;
        if (const int opened = OpenSavedSqlQuery(fields, step); opened != 0) return opened;
        db.SetFields(fields);

        LogWrite(u"OpenB-field_define");
        step = 100;
        LoadLayout(&db);
        return 0;
    } catch (...) {
        NoticeUnexpectedStop(step);
        return -1;
    }
}

bool TDB::ReadSavedSql(std::u16string_view fileKey, OwnSqlContent& content) {
    if (ReadOwnSqlFile(MakeFileName(FK_SQL, OBJ_MYSQL, fileKey), OwnSqlReader::DataModule, content) == 0) return true;
    workDB_.reset();
    MsgBox(kCaution, u"ファイルのオープンに失敗しました。", MsgStyle::OkExclamation);
    return false;
}

// The body goes to the object-name list, the analyser or the query.
void TDB::TakeSavedSqlBody(const OwnSqlContent& content) {
    if (content.objListKind >= 1) {
        objListKind_ = content.objListKind;
        objNames_ = std::make_unique<CMyLine>(kObjNamesBlock);
        dbQuery.SQL.Add(u"select * from dual");
        for (const std::u16string& line : content.lines)
            if (!objNames_->SetStr(objNames_->GetCount(), line)) throw std::bad_alloc();
    } else if (content.anaSel) {
        analyzer_ = std::make_unique<CMySqlAnalyze>();
        analyzer_->BeginText(0);
        for (const std::u16string& line : content.lines) analyzer_->AddText(line);
    } else {
        for (const std::u16string& line : content.lines) dbQuery.SQL.Add(line);
    }
}

bool TDB::StartSections() {
    analyzer_->EndText();
    auto refuse = [&] {
        MsgBox(kCaution, analyzer_->GetErrMsg(), MsgStyle::OkExclamation);
        DropRun();
        workDB_.reset();
        return false;
    };
    std::optional<std::u16string_view> statement = analyzer_->NextStatement();
    if (!statement) return refuse();
    dbQuery.SQL.Add(*statement);
    statement = analyzer_->NextStatement();
    if (!statement) return refuse();
    if (statement->empty()) {
        analyzer_.reset();  // one statement: a plain sheet
        return true;
    }
    // Back before the first statement, so that its directives are in force
    // again and the run goes on after it.
    analyzer_->Reset();
    analyzer_->NextStatement();
    selFieldMax_ = analyzer_->GetFieldMax();
    return true;
}

int TDB::OpenSavedSqlQuery(CMyField& fields, int& step) {
    bool badField = false;  // a column could not be added
    const bool opened = Guarded(DbFail::OpenB, dbQuery, [&] {
        dbQuery.Open();
        step = 30;
        LogWrite(u"OpenB-field");
        badField = !DefineSavedSqlColumns(fields, step);
    });
    if (opened && !badField) return 0;
    if (badField) MsgBox(kCaution, u"不正なフィールドです。", MsgStyle::OkExclamation);
    dbQuery.Close();
    workDB_.reset();
    DropRun();
    return badField ? -2 : -1;
}

bool TDB::DefineSavedSqlColumns(CMyField& fields, int& step) {
    if (analyzer_) {
        curFieldCount_ = std::min(dbQuery.FieldCount(), selFieldMax_);
        return AddSectionColumns(fields, selFieldMax_, step);
    }
    if (objListKind_ < 1) return AddQueryColumns(fields, dbQuery, step);
    if (objListKind_ == 1) {
        if (!AddObjListColumns(fields)) return false;
        objListFieldCount_ = static_cast<int>(std::size(kObjListColumns));
    }
    return true;
}

void TDB::NoticeUnexpectedStop(int step) {
    // The work record set stays for the next load to report and drop; the
    // run state goes at once, so that the next load cannot read on from this SQL.
    DropRun();
    try {
        const std::u16string message = u"予期しないエラーの発生(" + IntToU16(step) + u")";
        MsgBox(u"警告", message, MsgStyle::OkExclamation);
        if (ErrLogWrite(message, dbQuery.SQL.Text())) ++errLogCount_;
    } catch (...) {
        // The notice itself failed (out of memory): the result still says it.
    }
}

void TDB::DropRun() {
    analyzer_.reset();
    curFieldCount_ = 0;
    objListKind_ = 0;
    objListNext_ = 0;
    objNames_.reset();
    objListFieldCount_ = 0;
}

int TDB::MakeDB_OpenNextSel() {
    LogWrite(DbTrace::MakeDB_OpenNextSel);
    if (!workDB_) return -2;
    CMyDB& db = *workDB_;
    dbQuery.Close();
    // The empty row between two sections, and after the last one.
    db.NewRow();
    db.SetValue(0, u"");
    if (db.StoreRow() != 0) db.CancelEdit();

    if (!analyzer_) return -1;
    const std::optional<std::u16string_view> statement = analyzer_->NextStatement();
    if (!statement) return -1;  // the sheet ends with the sections read so far
    if (statement->empty()) return 0;
    stmtTime_ = StampDateTime(Now());
    dbQuery.SQL.Clear();
    dbQuery.SQL.Add(*statement);
    const bool opened = Guarded(DbFail::OpenNextSel, dbQuery, [&] {
        dbQuery.Open();
        curFieldCount_ = dbQuery.FieldCount();
    });
    if (!opened) {
        dbQuery.Close();
        return -1;
    }
    return 1;
}

int TDB::ReadField(int slot) {
    LogWrite(DbTrace::ReadField);
    if (slot < 0 || slot >= kSlots) return -1;
    if (!workDB_) return -2;
    if (!analyzer_ || curFieldCount_ == 0) return -3;
    CMyDB& db = *workDB_;
    ++sectionNo_;
    const bool done = Guarded(DbFail::ReadField, dbQuery, [&] {
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        const std::u16string no = u"(" + IntToU16(sectionNo_) + u")";
        const std::optional<std::u16string_view> title = analyzer_->GetTitle();
        db.NewRow();
        db.SetReadValue(0, title ? u"■" + std::u16string(*title) + no : u"■選択" + no);
        db.SetValue(4, sectionNo_ == 1 ? u"開始：" + startTime_ : u"経過：" + stmtTime_);
        VELMO_STRING_COPY_WARNINGS_ON
        if (db.StoreRow() != 0) throw std::bad_alloc();
        db.SetStatusRow(db.GetRecordCount() - 1, true);

        db.NewRow();
        for (int i = 0; i < curFieldCount_ && i < db.GetFieldCount(); ++i) db.SetReadValue(i, dbQuery.Field(i).Name());
        if (db.StoreRow() != 0) throw std::bad_alloc();
        db.SetShortRow(db.GetRecordCount() - 1, true);
    });
    if (!done) {
        db.CancelEdit();
        return -1;
    }
    return 1;
}

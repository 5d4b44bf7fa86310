// Dependency analysis: per object of the list, the objects it references
// (one sheet row each) and, per referenced table, the INSERT, UPDATE and
// DELETE statements counted in the object's stored PL/SQL source.
#include "db/DB_Main.h"

#include <memory>

#include "files/MyLog.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";

// Columns of the dependency sheet.
constexpr int kColNo = 0;
constexpr int kColSource = 1;
constexpr int kColOwner = 2;
constexpr int kColName = 3;
constexpr int kColType = 4;
constexpr int kColInsert = 5;
constexpr int kColUpdate = 6;
constexpr int kColDelete = 7;

int CountColumn(int kind) {
    switch (kind) {
    case CMySqlAnalyze::kKindInsert: return kColInsert;
    case CMySqlAnalyze::kKindUpdate: return kColUpdate;
    case CMySqlAnalyze::kKindDelete: return kColDelete;
    default: return -1;
    }
}

}  // namespace

int TDB::ReadDep(int slot) {
    LogWrite(DbTrace::ReadDep);
    if (slot < 0 || slot >= kSlots) return -1;
    if (!workDB_) return -2;
    if (objListKind_ == 0) return -3;
    if (!objNames_) return -4;
    const std::u16string name(objListNext_ < objNames_->GetCount() ? objNames_->GetStr(objListNext_) : u"");
    ++objListNext_;
    if (name.empty()) return 0;

    CMyDB& db = *workDB_;
    const int firstRow = db.GetRecordCount();
    int n = firstRow;
    const std::u16string literal = SqlLiteralText(name);

    const QueryCloser closer(dbQueryWork);
    const bool referenced = Guarded(DbFail::ReadDep, dbQueryWork, [&] {
        dbQueryWork.Close();
        dbQueryWork.SQL.Clear();
        dbQueryWork.SQL.Add(u"SELECT * FROM USER_DEPENDENCIES  WHERE NAME = '" + literal + u"'    AND REFERENCED_NAME <> '" +
                            literal + u"'    AND REFERENCED_OWNER <> 'SYS'  ORDER BY NAME, REFERENCED_NAME, REFERENCED_TYPE ");
        dbQueryWork.Open();
        std::u16string text;
        while (!dbQueryWork.Eof()) {
            db.NewRow();
            db.SetValue(kColNo, IntToU16(n + 1));
            db.SetValue(kColSource, name);
            dbQueryWork.FieldByName(u"REFERENCED_OWNER").TextInto(text);
            db.SetReadValue(kColOwner, text);
            dbQueryWork.FieldByName(u"REFERENCED_NAME").TextInto(text);
            db.SetReadValue(kColName, text);
            dbQueryWork.FieldByName(u"REFERENCED_TYPE").TextInto(text);
            db.SetReadValue(kColType, text);
            if (db.StoreRow() != 0) throw std::bad_alloc();
            ++n;
            dbQueryWork.Next();
        }
        dbQueryWork.Close();
    });
    if (!referenced) {
        db.CancelEdit();
        return -1;
    }

    if (n == firstRow) {
        // No references: the object's number and name only; its source is not read.
        db.NewRow();
        db.SetValue(kColNo, IntToU16(n + 1));
        db.SetValue(kColSource, name);
        if (db.StoreRow() != 0) db.CancelEdit();
        return 1;
    }

    auto analyzer = std::make_unique<CMySqlAnalyze>();
    analyzer->BeginText(0);
    const bool sourceRead = Guarded(DbFail::ReadDep, dbQueryWork, [&] {
        dbQueryWork.Close();
        dbQueryWork.SQL.Clear();
        dbQueryWork.SQL.Add(u"SELECT TEXT FROM USER_SOURCE  WHERE NAME = '" + literal +
                            u"'    AND TYPE in ('PACKAGE BODY','PROCEDURE','FUNCTION')  ORDER BY LINE ");
        dbQueryWork.Open();
        std::u16string text;
        while (!dbQueryWork.Eof()) {
            dbQueryWork.Field(0).TextInto(text);
            analyzer->AddText(text);
            dbQueryWork.Next();
        }
    });
    if (!sourceRead) return -1;
    analyzer->EndText();

    for (;;) {
        const std::optional<std::u16string_view> statement = analyzer->NextStatement();
        if (!statement) {
            MsgBox(kCaution, analyzer->GetErrMsg(), MsgStyle::OkExclamation);
            break;
        }
        if (statement->empty()) break;
        const int column = CountColumn(analyzer->GetKind());
        if (column < 0) continue;
        const std::u16string table = analyzer->GetTableName();
        for (int r = firstRow; r < db.GetRecordCount(); ++r) {
            if (CompareNoCase(db.GetValue(kColName, r), table) != 0) continue;
            const int count = U16ToInt(db.GetValue(column, r));
            db.LoadRow(r);
            db.SetValue(column, IntToU16(count + 1));
            if (db.StoreRow() != 0) db.CancelEdit();
            break;
        }
    }
    return 1;
}

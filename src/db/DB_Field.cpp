// The column dictionary of a sheet and its two layout files: "_FD_<key>.fd"
// (widths, frozen columns, provisional keys, header height; written here) and
// "_FD_<key>.fd2" (local aliases and marks; written by the main window).
#include "db/DB_Main.h"

#include <algorithm>
#include <climits>

#include "files/MyPath.h"
#include "model/CMyDB.h"
#include "model/MyField.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr int kDefaultWidth = 70;
constexpr int kDateLen = 24;
constexpr int kTimestampLen = 32;
constexpr int kConvertAbove = 15;  // longer numbers are read through to_char

constexpr std::u16string_view kWidthRec = u"--&&WIDTH";
constexpr std::u16string_view kFixColRec = u"--&&FIXCOL";
constexpr std::u16string_view kKeyRec = u"--&&KEY";
constexpr std::u16string_view kHeadHeightRec = u"--&&H_HEIGHT";
constexpr std::u16string_view kAliasRec = u"--&&ALIAS";
constexpr std::u16string_view kFavoriteRec = u"--&&FAVORITE";

// A whole text as a decimal integer (blanks around it allowed); nothing when
// it is not one or does not fit an int.
std::optional<int> ParseInt(std::u16string_view text) {
    text = TrimView(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i >= text.size()) return std::nullopt;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
        value = value * 10 + (text[i] - u'0');
        if (value > INT_MAX) return std::nullopt;
    }
    return static_cast<int>(negative ? -value : value);
}

int Twice(int n) { return n > INT_MAX / 2 ? INT_MAX : n * 2; }

// Longest texts of a number as the client shows it (sign, digits and point,
// never an exponent): NUMBER without precision, 40 significant digits down
// to 1E-130 ("-0." + 129 zeros + 40 digits); BINARY_DOUBLE, 15 significant
// digits down to 4.9E-324 ("-0." + 323 zeros + 15 digits).
constexpr int kNumberTextChars = 172;
constexpr int kDoubleTextChars = 341;
constexpr int kNumberMaxScale = 127;

// The longest text of a value that a NUMBER(precision, scale) column holds:
// sign, the digits before the point (at least "0"), the point and the scale's
// digits after it.
int NumberTextChars(std::optional<int> precision, std::optional<int> scale) {
    if (!precision || *precision < 1 || *precision > kNumberTextChars) return kNumberTextChars;
    const int s = std::clamp(scale.value_or(0), -kNumberTextChars, kNumberMaxScale);
    const int before = std::max(*precision - s, 1);
    return 1 + before + (s > 0 ? 1 + s : 0);
}

// Type, data length and input limit from DATA_TYPE (its first four
// characters decide), DATA_PRECISION and DATA_SCALE. A number column's input
// limit holds every value the column can hold, so that what the sheet shows
// can be typed back.
void MapDataType(FIELD_REC& rec, std::u16string_view dataType, std::u16string_view precision,
                 std::u16string_view scale, bool& convert) {
    const std::u16string_view head = dataType.substr(0, 4);
    if (head == u"CHAR" || head == u"VARC" || head == u"NVAR" || head == u"NCHA") {
        rec.type = FIELD_TEXT;
    } else if (head == u"NUMB") {
        rec.type = FIELD_NUMBER;
        if (!precision.empty()) {
            rec.dataLen = ParseInt(precision).value_or(1);
            rec.inputMax = Twice(rec.dataLen);
        }
        const std::optional<int> p = precision.empty() ? std::nullopt : ParseInt(precision);
        rec.inputMax = std::max(rec.inputMax, NumberTextChars(p, ParseInt(scale)));
        if (rec.dataLen > kConvertAbove) convert = true;
    } else if (head == u"BINA") {
        rec.type = dataType == u"BINARY_DOUBLE" ? FIELD_NUMBER : FIELD_OTHER;
        if (rec.type == FIELD_NUMBER) rec.inputMax = std::max(rec.inputMax, kDoubleTextChars);
    } else if (head == u"DATE") {
        rec.type = FIELD_DATE;
        rec.dataLen = rec.inputMax = kDateLen;
    } else if (head == u"TIME") {
        rec.type = FIELD_TIMESTAMP;
        rec.dataLen = rec.inputMax = kTimestampLen;
        convert = true;
    } else {
        rec.type = FIELD_OTHER;
    }
}

std::u16string SynonymSql(std::u16string_view name) {
    return u"select sn.*, ob.OBJECT_TYPE "
           u" from USER_SYNONYMS sn "
           u" ,  DBA_OBJECTS ob "
           u" where sn.SYNONYM_NAME = '" + SqlLiteralText(name) + u"'" +
           u"   and ob.OWNER = sn.TABLE_OWNER"
           u"   and ob.OBJECT_NAME = sn.TABLE_NAME"
           u"   and ob.OBJECT_TYPE in ('TABLE','VIEW')"
           u" order by sn.SYNONYM_NAME ";
}

std::u16string DbaColumnSql(std::u16string_view owner, std::u16string_view table) {
    const std::u16string o = SqlLiteralText(owner);
    const std::u16string t = SqlLiteralText(table);
    return u"select tb.*, pk.COLUMN_NAME as PK_UMU "
           u"  from DBA_TAB_COLUMNS tb "
           u" , (SELECT ucc.COLUMN_NAME "
           u"      FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc "
           u"     WHERE ucc.OWNER = '" + o + u"' " +
           u"       AND ucc.TABLE_NAME = '" + t + u"' " +
           u"       AND uc.OWNER = ucc.OWNER"
           u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
           u"       AND uc.CONSTRAINT_TYPE = 'P' "
           u"      GROUP BY ucc.COLUMN_NAME"
           u"    ) pk "
           u" where tb.OWNER = '" + o + u"' " +
           u"   and tb.TABLE_NAME = '" + t + u"' " +
           u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME"
           u" order by tb.TABLE_NAME, tb.COLUMN_ID ";
}

std::u16string UserColumnSql(std::u16string_view table) {
    const std::u16string t = SqlLiteralText(table);
    return u"select tb.*, pk.COLUMN_NAME as PK_UMU "
           u"  from USER_TAB_COLUMNS tb "
           u" , (SELECT ucc.COLUMN_NAME "
           u"      FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc "
           u"     WHERE ucc.TABLE_NAME = '" + t + u"' " +
           u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
           u"       AND uc.CONSTRAINT_TYPE = 'P' "
           u"      GROUP BY ucc.COLUMN_NAME"
           u"    ) pk "
           u" where tb.TABLE_NAME = '" + t + u"' " +
           u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME"
           u" order by tb.TABLE_NAME, tb.COLUMN_ID ";
}

// The key of a sheet's layout files: the alias of a saved SQL sheet, else the name.
std::u16string LayoutKey(const CMyDB& db) {
    return std::u16string(db.GetAlias().empty() ? db.GetName() : db.GetAlias());
}

// The values of the current record (fields after the record name).
int ValueCount(int fields) { return fields > 1 ? fields - 1 : 0; }

}  // namespace

int WriteFdLocalFile(std::u16string_view table, std::span<const std::u16string> aliases, std::span<const int> marks) {
    CMyFile file;
    if (file.Open(MakeFileName(FK_FDLOCAL, OBJ_TABLE, table), CMyFile::kWrite, CMyFile::kCodeUnicode) != 0) return -1;
    file.WriteBom();
    file.WriteField(kAliasRec);
    for (const std::u16string& alias : aliases) file.WriteField(alias);
    file.WriteEol();
    file.WriteField(kFavoriteRec);
    for (std::size_t i = 0; i < aliases.size(); ++i) file.WriteFieldInt(i < marks.size() ? marks[i] : 0);
    file.WriteEol();
    return file.Close() ? 0 : -1;
}

int TDB::ReadFieldDefs(CMyDB* db, std::u16string_view name, OBJ_TYPE type) {
    CMyField fields;
    fields.Clear();
    convNeeded_ = false;
    FIELD_REC rec{};
    rec.width = kDefaultWidth;
    dbQuery.Close();

    std::u16string owner = userId_;
    std::u16string table(name);
    bool useDba = false;
    int count = 0;
    const QueryCloser closer(dbQuery);
    const bool ok = Guarded(DbFail::ReadFieldDefs, dbQuery, [&] {
        if (type == OBJ_SYNONYM && dbaOn_) {
            dbQuery.SQL.Clear();
            dbQuery.SQL.Add(SynonymSql(name));
            dbQuery.Open();
            if (!dbQuery.Eof()) {
                owner = dbQuery.FieldByName(u"TABLE_OWNER").AsText();
                table = dbQuery.FieldByName(u"TABLE_NAME").AsText();
                useDba = true;
            }
            dbQuery.Close();
        }
        dbQuery.SQL.Clear();
        dbQuery.SQL.Add(useDba ? DbaColumnSql(owner, table) : UserColumnSql(table));
        dbQuery.Open();
        while (!dbQuery.Eof()) {
            const std::u16string column = dbQuery.FieldByName(u"COLUMN_NAME").AsText();
            rec.key = dbQuery.FieldByName(u"PK_UMU").IsNull() ? 0 : 1;
            rec.dataLen = ParseInt(dbQuery.FieldByName(u"DATA_LENGTH").AsText()).value_or(1);
            rec.inputMax = Twice(rec.dataLen);
            bool hasScale = false;
            const DbField scale = dbQuery.FindField(u"DATA_SCALE", hasScale);
            MapDataType(rec, dbQuery.FieldByName(u"DATA_TYPE").AsText(), dbQuery.FieldByName(u"DATA_PRECISION").AsText(),
                        hasScale ? scale.AsText() : std::u16string(), convNeeded_);
            rec.mark = 0;
            // A name the column record cannot hold is refused rather than cut:
            // a cut name would address another column or none.
            const bool fits = column.size() < static_cast<std::size_t>(FIELD_REC::kNameChars);
            if (fits) rec.SetName(column);
            if (!fits || fields.Add(rec) != 0) {
                MsgBox(kCaution, u"不正なフィールドです。", MsgStyle::OkExclamation);
                break;
            }
            ++count;
            dbQuery.Next();
        }
    });
    // Columns read before an error still go to the record set; none leaves it as it was.
    if (db) db->SetFields(fields);
    return ok ? count : -1;
}

int TDB::LoadLayout(CMyDB* db) {
    if (!db) return 0;
    const std::u16string key = LayoutKey(*db);
    const int n = db->GetFieldCount();
    const bool sqlSheet = db->GetType() == OBJ_MYSQL;

    CMyFile file;
    if (file.Open(MakeFileName(FK_LAYOUT, db->GetType(), key), CMyFile::kRead, CMyFile::kCodeUnicode) == 0) {
        int keyMode = sqlSheet ? 0 : db->GetKeyMode();
        const bool lookAtKeys = !sqlSheet && keyMode == 0;
        bool seenWidth = false, seenKey = false, seenFixCol = false, seenHeight = false;
        for (int fieldsOnLine; (fieldsOnLine = file.ReadLine(1)) > 0;) {
            const std::u16string record(file.GetField(0));
            const int values = ValueCount(fieldsOnLine);
            if (record == kWidthRec && !seenWidth) {
                seenWidth = true;
                for (int i = 0; i < n && i < values; ++i) {
                    int width = U16ToInt(file.GetField(i + 1));
                    if (width < 1) width = kDefaultWidth;
                    db->SetFdWidth(i, width);
                }
            } else if (record == kKeyRec && !seenKey && lookAtKeys) {
                seenKey = true;
                for (int v = 0; v < values; ++v) {
                    // Only a clean index names a column: a damaged value must never
                    // make a column a key that UPDATE and DELETE would match on.
                    const std::optional<int> index = ParseInt(file.GetField(v + 1));
                    if (!index || *index < 0 || *index >= n) continue;
                    db->GetField(*index)->key = 2;
                    keyMode = 2;
                }
            } else if (record == kFixColRec && !seenFixCol) {
                seenFixCol = true;
                db->SetFixCol(0);
                const int fix = U16ToInt(file.GetField(1));
                if (fix > 0 && fix < n) db->SetFixCol(fix);
            } else if (record == kHeadHeightRec && !seenHeight) {
                seenHeight = true;
                db->SetHeadHeight(20);
                db->SetHeadHeight(U16ToInt(file.GetField(1)));
            }
        }
        db->SetKeyMode(keyMode);
        file.Close();
    }

    CMyFile local;
    if (local.Open(MakeFileName(FK_FDLOCAL, db->GetType(), key), CMyFile::kRead, CMyFile::kCodeUnicode) == 0) {
        local.SkipBom();
        bool seenAlias = false, seenMark = false;
        for (int fieldsOnLine; (fieldsOnLine = local.ReadLine(1)) > 0;) {
            const std::u16string record(local.GetField(0));
            const int values = ValueCount(fieldsOnLine);
            if (record == kAliasRec && !seenAlias) {
                seenAlias = true;
                for (int i = 0; i < n; ++i) {
                    const std::u16string_view alias = i < values ? local.GetField(i + 1) : std::u16string_view();
                    CopyMax(db->GetField(i)->alias, alias, kAliasChars);
                }
            } else if (record == kFavoriteRec && !seenMark) {
                seenMark = true;
                for (int i = 0; i < n && i < values; ++i) {
                    const std::optional<int> mark = ParseInt(local.GetField(i + 1));
                    if (mark && (*mark == 0 || *mark == 1)) db->GetField(i)->mark = *mark;
                }
            }
        }
        local.Close();
    }
    return 0;
}

int TDB::SaveLayout(CMyDB* db) {
    if (!db) return 0;
    const std::u16string key = LayoutKey(*db);
    if (!key.empty() && key.front() == u'_') {
        db->SetLayoutChanged(false);
        return 0;
    }
    CMyFile file;
    if (file.Open(MakeFileName(FK_LAYOUT, db->GetType(), key), CMyFile::kWrite, CMyFile::kCodeUnicode) != 0)
        return -1;
    const int n = db->GetFieldCount();
    file.WriteField(kWidthRec);
    for (int i = 0; i < n; ++i) file.WriteFieldInt(db->GetField(i)->width);
    file.WriteEol();
    file.WriteField(kFixColRec);
    file.WriteFieldInt(db->GetFixCol());
    file.WriteEol();
    if (db->GetType() != OBJ_MYSQL) {
        file.WriteField(kKeyRec);
        for (int i = 0; i < n; ++i) {
            const int k = db->GetField(i)->key;
            if (k == 1 || k == 2) file.WriteFieldInt(i);
        }
        file.WriteEol();
    }
    file.WriteField(kHeadHeightRec);
    file.WriteFieldInt(db->GetHeadHeight());
    file.WriteEol();
    // A write that did not complete leaves the old file whole and the layout marked.
    if (!file.Close()) return -1;
    db->SetLayoutChanged(false);
    return 0;
}

int TDB::SaveLayoutSlot(int slot) {
    CMyDB* db = GetMyDB(slot);
    if (!db) return -1;
    if (!db->IsLayoutChanged()) return 0;
    return SaveLayout(db);
}

void TDB::CopyMax(std::span<char16_t> target, std::u16string_view source, int n) {
    if (target.empty()) return;
    std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
    count = std::min({count, source.size(), target.size() - 1});
    std::copy_n(source.begin(), count, target.begin());
    target[count] = u'\0';
}

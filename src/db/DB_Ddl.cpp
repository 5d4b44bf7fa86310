// Definition SQL files: the DDL of one object of the schema, written to the
// project folder in the ANSI code page for the user to read, edit or compile.
// Tables, views and synonyms are rebuilt from the data dictionary, or taken
// from dbms_metadata when the project's options say so; stored PL/SQL is
// copied from USER_SOURCE.
//
// A file is written through a temporary file: it replaces the old one only
// when it is complete, so a database error, a missing object or a failed
// write leaves the previous file as it was.
#include "db/DB_Main.h"

#include "files/MyPath.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kOpenFailed = u"ファイルのオープンに失敗しました。";
constexpr std::u16string_view kWriteFailed = u"書き込みに失敗しました。";
constexpr std::u16string_view kNotTarget = u"対象外です。";
constexpr std::u16string_view kNotFound = u"オブジェクトが見つかりません。";
constexpr std::u16string_view kDefaultTooLong = u"デフォルト値が長すぎます。デフォルト値は取得しません。";
constexpr std::u16string_view kForcedBreak = u"１行の内容が長いため途中で折り返しが発生しました。";

constexpr std::size_t kBlankBreakAfter = 900;   // a blank or TAB ends a line longer than this
constexpr std::size_t kForcedBreakAfter = 1000; // any character ends a line longer than this
constexpr std::size_t kMaxDefault = 200;        // longer defaults are left out
constexpr std::size_t kNameColumnMax = 30;      // widest name the type column makes room for

void Notice(std::u16string_view text) { MsgBox(kCaution, text, MsgStyle::OkExclamation); }

// How the body of a definition file ended.
enum class Body { Written, Forced, Missing, Failed };

bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Writes text line by line, each line ended by CR LF: CR, LF or CR LF in the
// text end a line; a line longer than 900 characters ends at its next blank
// or TAB (which is dropped), one longer than 1000 before its next character
// (a forced break; a surrogate pair is never split). True after a forced break.
bool WriteBrokenLines(CMyFile& file, std::u16string_view text) {
    bool forced = false;
    std::size_t start = 0;
    auto endLine = [&](std::size_t end) {
        file.WriteText(text.substr(start, end - start));
        file.WriteEol();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        const std::size_t held = i - start;
        if (c == u'\r' || c == u'\n') {
            endLine(i);
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            start = i;
            continue;
        }
        if (held > kBlankBreakAfter && (c == u' ' || c == u'\t')) {
            endLine(i);
            start = ++i;
            continue;
        }
        if (held > kForcedBreakAfter && !IsLowSurrogate(c)) {
            endLine(i);
            start = i;
            forced = true;
        }
        ++i;
    }
    if (start < text.size()) endLine(text.size());
    return forced;
}

void WriteLine(CMyFile& file, std::u16string_view text) {
    file.WriteText(text);
    file.WriteEol();
}

void OpenQuery(DbQuery& query, std::u16string_view sql) {
    query.Close();
    query.SQL.Clear();
    query.SQL.Add(sql);
    query.Open();
}

std::u16string FieldText(const DbQuery& query, std::u16string_view name) {
    bool found = false;
    const DbField field = query.FindField(name, found);
    return found ? field.AsText() : std::u16string();
}

// The frame of every writer: the file is created anew (a notice when it
// cannot be), the body written, and the file completed. A body that failed
// or found no object drops the file. The path, or empty when none was written.
std::u16string WriteDefinitionFile(OBJ_TYPE fileType, std::u16string_view name,
                                   const std::function<Body(CMyFile&)>& writeBody) {
    const std::u16string path = MakeFileName(FK_SQL, fileType, name);
    CMyFile file;
    if (file.Open(path, CMyFile::kWrite, CMyFile::kCodeAnsi) != 0) {
        Notice(kOpenFailed);
        return {};
    }
    struct DropUnlessDone {
        CMyFile& file;
        bool done = false;
        ~DropUnlessDone() {
            if (!done) file.Abandon();
        }
    } guard{file};
    const Body body = writeBody(file);
    if (body == Body::Missing) Notice(kNotFound);
    if (body == Body::Missing || body == Body::Failed) return {};
    guard.done = true;
    if (!file.Close()) {
        Notice(kWriteFailed);
        return {};
    }
    if (body == Body::Forced) Notice(kForcedBreak);
    return path;
}

// ---- stored source ----

Body WriteSourceBody(DbQuery& query, CMyFile& file, std::u16string_view name, std::u16string_view types) {
    OpenQuery(query, u"select TEXT, length(TYPE) as len from USER_SOURCE" u" where NAME = '" + SqlLiteralText(name) +
                         u"' " u"   and TYPE in (" + std::u16string(types) + u") " u" order by TYPE, LINE");
    if (query.Eof()) return Body::Missing;
    file.WriteText(u"CREATE OR REPLACE ");
    std::int64_t previousLen = -1;
    std::u16string text;
    for (; !query.Eof(); query.Next()) {
        const std::int64_t len = query.FieldByName(u"len").AsInteger();
        // A second type (the package body after its package) begins.
        if (previousLen >= 0 && len != previousLen) file.WriteText(u"\r\n/\r\n\r\nCREATE OR REPLACE ");
        previousLen = len;
        query.FieldByName(u"TEXT").TextInto(text);
        file.WriteText(text);  // with the line ends the database keeps
    }
    file.WriteText(u"\r\n/\r\n");
    return Body::Written;
}

// ---- tables ----

std::u16string ColumnListSql(std::u16string_view name) {
    return u"select tb.*" u" from USER_TAB_COLUMNS tb" u" where tb.TABLE_NAME = '" + SqlLiteralText(name) + u"'" +
           u" order by tb.COLUMN_ID ";
}

struct ColumnDef {
    std::u16string name;
    std::u16string dataType;
    std::int64_t dataLength = 0;
    std::u16string precision;
    std::u16string scale;
    std::u16string nullable;
    std::u16string dataDefault;
    std::int64_t charLength = 0;
    std::u16string charUsed;
};

std::vector<ColumnDef> ReadColumns(DbQuery& query) {
    std::vector<ColumnDef> columns;
    for (; !query.Eof(); query.Next()) {
        ColumnDef c;
        c.name = query.FieldByName(u"COLUMN_NAME").AsText();
        c.dataType = query.FieldByName(u"DATA_TYPE").AsText();
        c.dataLength = query.FieldByName(u"DATA_LENGTH").AsInteger();
        c.precision = query.FieldByName(u"DATA_PRECISION").AsText();
        c.scale = query.FieldByName(u"DATA_SCALE").AsText();
        c.nullable = query.FieldByName(u"NULLABLE").AsText();
        c.dataDefault = query.FieldByName(u"DATA_DEFAULT").AsText();
        c.charLength = U16ToInt(FieldText(query, u"CHAR_LENGTH"));
        c.charUsed = FieldText(query, u"CHAR_USED");
        columns.push_back(std::move(c));
    }
    return columns;
}

std::u16string Parenthesised(std::u16string_view inner) { return u"(" + std::u16string(inner) + u")"; }

// The size after a column's type, as the column was declared.
std::u16string ColumnSize(const ColumnDef& c) {
    const std::u16string_view type = c.dataType;
    if (type == u"NUMBER") {
        if (c.scale.empty()) return {};
        const std::u16string scale = IntToU16(U16ToInt(c.scale));
        // INTEGER and NUMBER(*, s): no precision of its own.
        if (c.precision.empty()) return Parenthesised(u"*, " + scale);
        const std::u16string precision = IntToU16(U16ToInt(c.precision));
        if (U16ToInt(c.scale) == 0) return Parenthesised(precision);
        return Parenthesised(precision + u", " + scale);
    }
    if (type == u"DATE" || type == u"BFILE" || type == u"LONG" || type == u"CLOB" || type == u"BLOB" ||
        type.starts_with(u"TIMES") || type.starts_with(u"BINAR"))
        return {};
    // Types that take no size, or carry it in their name already.
    if (type == u"NCLOB" || type == u"LONG RAW" || type == u"ROWID" || type.find(u'(') != std::u16string_view::npos)
        return {};
    // A FLOAT's size is its binary precision, not its length in bytes.
    if (type == u"FLOAT") return c.precision.empty() ? std::u16string() : Parenthesised(IntToU16(U16ToInt(c.precision)));
    // National character columns are sized in characters.
    if ((type == u"NCHAR" || type == u"NVARCHAR2") && c.charLength > 0) return Parenthesised(IntToU16(c.charLength));
    // Character columns declared in characters.
    if ((type == u"CHAR" || type == u"VARCHAR2") && c.charUsed == u"C" && c.charLength > 0)
        return Parenthesised(IntToU16(c.charLength) + u" CHAR");
    return Parenthesised(IntToU16(c.dataLength));
}

// " DEFAULT " and the default up to its first line end; a notice and nothing
// for a default longer than 200 characters.
std::u16string ColumnDefault(const ColumnDef& c) {
    if (c.dataDefault.empty()) return {};
    if (c.dataDefault.size() > kMaxDefault) {
        Notice(kDefaultTooLong);
        return {};
    }
    const std::size_t end = c.dataDefault.find_first_of(u"\r\n");
    return u" DEFAULT " + c.dataDefault.substr(0, end);
}

struct NameStyle {
    bool quote = false;
    std::u16string Of(std::u16string_view name) const { return quote ? QuotedName(name) : std::u16string(name); }
};

// "CREATE ... " + [user "."] + name, each quoted with the quote flag.
std::u16string ObjectName(const NameStyle& style, bool withUser, std::u16string_view userId, std::u16string_view name) {
    std::u16string out;
    if (withUser) out = style.Of(userId) + u".";
    return out + style.Of(name);
}

Body WriteTableBody(DbQuery& query, CMyFile& file, std::u16string_view name, const std::u16string& objectName,
                    const NameStyle& style) {
    OpenQuery(query, ColumnListSql(name));
    const std::vector<ColumnDef> columns = ReadColumns(query);
    query.Close();
    if (columns.empty()) return Body::Missing;

    std::size_t longest = 0;
    for (const ColumnDef& c : columns) longest = std::max(longest, std::min(AnsiLength(c.name), kNameColumnMax));

    WriteLine(file, u"CREATE TABLE " + objectName);
    file.WriteText(u" ( ");
    bool first = true;
    for (const ColumnDef& c : columns) {
        std::u16string line = first ? u"" : u" , ";
        first = false;
        line += style.Of(c.name);
        const std::size_t bytes = AnsiLength(c.name);
        line.append(bytes > longest ? 1 : longest + 2 - bytes, u' ');
        line += c.dataType + ColumnSize(c) + ColumnDefault(c);
        if (c.nullable == u"N") line += u" NOT NULL ENABLE ";
        WriteLine(file, line);
    }

    // The key's columns in key order.
    OpenQuery(query, u"select ucc.*" u"  FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc " u" WHERE ucc.TABLE_NAME = '" +
                         SqlLiteralText(name) + u"' " +
                         u"   AND ucc.CONSTRAINT_NAME = uc.CONSTRAINT_NAME" u"   AND uc.CONSTRAINT_TYPE = 'P' "
                         u" ORDER BY ucc.POSITION");
    std::u16string key;
    for (; !query.Eof(); query.Next()) {
        if (key.empty()) {
            key = u" , CONSTRAINT " + style.Of(query.FieldByName(u"CONSTRAINT_NAME").AsText()) + u" PRIMARY KEY ( ";
        } else {
            key += u" , ";
        }
        key += style.Of(query.FieldByName(u"COLUMN_NAME").AsText());
    }
    query.Close();
    if (!key.empty()) WriteLine(file, key + u" )");
    WriteLine(file, u" );");
    return Body::Written;
}

// ---- views ----

Body WriteViewBody(DbQuery& query, CMyFile& file, std::u16string_view name, const std::u16string& objectName,
                   const NameStyle& style, int lineWidth) {
    OpenQuery(query, ColumnListSql(name));
    if (query.Eof()) return Body::Missing;
    WriteLine(file, u"CREATE OR REPLACE VIEW " + objectName);
    file.WriteText(u" (");
    std::size_t lineBytes = 0;
    bool first = true;
    for (; !query.Eof(); query.Next()) {
        if (!first) {
            if (lineBytes > static_cast<std::size_t>(std::max(lineWidth, 0))) {
                file.WriteEol();
                file.WriteText(u"  ");
                lineBytes = 0;
            }
            file.WriteText(u" ,");
        }
        first = false;
        const std::u16string column = style.Of(query.FieldByName(u"COLUMN_NAME").AsText());
        file.WriteText(column);
        lineBytes += AnsiLength(column);
    }
    WriteLine(file, u" ) AS ");
    query.Close();

    OpenQuery(query, u"select TEXT from user_views" u" where VIEW_NAME = '" + SqlLiteralText(name) + u"' ");
    if (query.Eof()) return Body::Missing;
    const bool forced = WriteBrokenLines(file, query.FieldByName(u"TEXT").AsText());
    WriteLine(file, u";");
    query.Close();
    return forced ? Body::Forced : Body::Written;
}

// ---- synonyms ----

Body WriteSynonymBody(DbQuery& query, CMyFile& file, std::u16string_view name, const NameStyle& style) {
    OpenQuery(query, u"select tb.*" u" from USER_SYNONYMS tb" u" where tb.SYNONYM_NAME = '" + SqlLiteralText(name) +
                         u"'" u" order by tb.SYNONYM_NAME ");
    if (query.Eof()) return Body::Missing;
    std::u16string text = u"CREATE SYNONYM " + style.Of(name) + u" FOR ";
    const std::u16string owner = query.FieldByName(u"TABLE_OWNER").AsText();
    if (!owner.empty()) text += style.Of(owner) + u".";
    text += style.Of(query.FieldByName(u"TABLE_NAME").AsText());
    const std::u16string link = query.FieldByName(u"DB_LINK").AsText();
    if (!link.empty()) text += u"@" + style.Of(link);
    WriteLine(file, text + u";");
    query.Close();
    return Body::Written;
}

bool Option(bool (CMyGlobal::*getter)() const) { return MyGlobal && (MyGlobal.get()->*getter)(); }

}  // namespace

std::u16string TDB::MakeSourceSql(OBJ_TYPE type, std::u16string_view name, int bothParts) {
    std::u16string types;
    OBJ_TYPE fileType = type;
    switch (type) {
    case OBJ_PACKAGE:
        types = u"'PACKAGE'";
        if (bothParts) {
            types += u",'PACKAGE BODY'";
            fileType = OBJ_PKG;
        }
        break;
    case OBJ_PACKAGEBODY:
        types = u"'PACKAGE BODY'";
        if (bothParts) {
            types += u",'PACKAGE'";
            fileType = OBJ_PKG;
        }
        break;
    case OBJ_PROCEDURE:
        types = u"'PROCEDURE'";
        break;
    case OBJ_FUNCTION:
        types = u"'FUNCTION'";
        break;
    default:
        Notice(kNotTarget);
        return {};
    }
    errFlag_ = 0;
    return WriteDefinitionFile(fileType, name, [&](CMyFile& file) {
        Body body = Body::Failed;
        Guarded(DbFail::Definition, dbQuery, [&] { body = WriteSourceBody(dbQuery, file, name, types); });
        dbQuery.Close();
        return body;
    });
}

std::u16string TDB::MakeTableSql(std::u16string_view name, int userFlag, int /*lineWidth*/, int quoteFlag) {
    errFlag_ = 0;
    const NameStyle style{quoteFlag != 0};
    const std::u16string objectName = ObjectName(style, userFlag != 0, userId_, name);
    const bool fromMetadata = Option(&CMyGlobal::GetToolFmtDdlTable);
    return WriteDefinitionFile(OBJ_TBSQL, name, [&](CMyFile& file) {
        Body body = Body::Failed;
        Guarded(DbFail::Definition, dbQuery, [&] {
            body = fromMetadata ? (GetDDL(file, u"TABLE", name) ? Body::Forced : Body::Written)
                                : WriteTableBody(dbQuery, file, name, objectName, style);
        });
        dbQuery.Close();
        return body;
    });
}

std::u16string TDB::MakeViewSql(std::u16string_view name, int userFlag, int lineWidth, int quoteFlag) {
    errFlag_ = 0;
    const NameStyle style{quoteFlag != 0};
    const std::u16string objectName = ObjectName(style, userFlag != 0, userId_, name);
    const bool fromMetadata = Option(&CMyGlobal::GetToolFmtDdlView);
    return WriteDefinitionFile(OBJ_VISQL, name, [&](CMyFile& file) {
        Body body = Body::Failed;
        Guarded(DbFail::Definition, dbQuery, [&] {
            body = fromMetadata ? (GetDDL(file, u"VIEW", name) ? Body::Forced : Body::Written)
                                : WriteViewBody(dbQuery, file, name, objectName, style, lineWidth);
        });
        dbQuery.Close();
        return body;
    });
}

std::u16string TDB::MakeSynonymSql(std::u16string_view name, int /*userFlag*/, int /*lineWidth*/, int quoteFlag) {
    errFlag_ = 0;
    const NameStyle style{quoteFlag != 0};
    const bool fromMetadata = Option(&CMyGlobal::GetToolFmtDdlEtc);
    return WriteDefinitionFile(OBJ_SYNONYM, name, [&](CMyFile& file) {
        Body body = Body::Failed;
        Guarded(DbFail::Definition, dbQuery, [&] {
            body = fromMetadata ? (GetDDL(file, u"SYNONYM", name) ? Body::Forced : Body::Written)
                                : WriteSynonymBody(dbQuery, file, name, style);
        });
        dbQuery.Close();
        return body;
    });
}

// Lets a database error through to the writer that called it.
bool TDB::GetDDL(CMyFile& file, std::u16string_view kind, std::u16string_view name) {
    OpenQuery(dbQuery, u"select dbms_metadata.get_ddl('" + SqlLiteralText(kind) + u"', '" + SqlLiteralText(name) +
                           u"') as TEXT from dual");
    bool forced = false;
    if (!dbQuery.Eof()) {
        const std::u16string text = dbQuery.FieldByName(u"TEXT").AsText();
        const std::size_t start = text.find_first_not_of(u"\n \r");
        if (start != std::u16string::npos) forced = WriteBrokenLines(file, std::u16string_view(text).substr(start));
        WriteLine(file, u";");
    }
    dbQuery.Close();
    return forced;
}

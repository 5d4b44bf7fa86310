// Values, column descriptions, failures and transactions through the ODBC
// provider on the SQLite ODBC driver. Values written through the provider are
// also read straight from the database file, so that neither direction can
// hide a fault of the other.
#include "OdbcFixture.h"

#include "dbclient/OdbcProvider.h"

#include <sqlite3.h>

#include <functional>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

namespace {

// The text of a column of the row with K = key, read by SQLite itself
// ("<null>" for NULL).
std::string StoredText(const std::string& database, const std::string& column, int key) {
    sqlite3* db = nullptr;
    std::string out = "<cannot open>";
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "select " + column + " from T where K = " + std::to_string(key);
        out = "<no row>";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            out = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0))) : "<null>";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

std::u16string Repeat(std::u16string_view piece, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

}  // namespace

TEST_F(OdbcTest, EveryValueKindRoundTripsExactly) {
    DbConnection c;
    Connect(c);
    Exec(c, u"create table T (K integer primary key, I integer, R numeric, V varchar(200), X text)");
    const std::u16string longText = Repeat(u"日本語の値,text", 10000);  // 100,000 characters
    ASSERT_EQ(longText.size(), 100000u);
    const struct {
        std::string column;
        std::u16string literal;   // as written in the statement
        std::u16string expected;  // as read back; null when isNull
        bool isNull;
    } cases[] = {
        {"I", u"9223372036854775807", u"9223372036854775807", false},
        {"I", u"-9223372036854775807", u"-9223372036854775807", false},
        {"I", u"0", u"0", false},
        {"R", u"-12345.6789", u"-12345.6789", false},
        {"R", u"0.1", u"0.1", false},
        {"V", u"NULL", u"", true},
        {"V", u"''", u"", false},
        {"V", u"'全角カナ・ｶﾀｶﾅ・漢字'", u"全角カナ・ｶﾀｶﾅ・漢字", false},
        {"V", u"'line 1\r\nline 2\r\n'", u"line 1\r\nline 2\r\n", false},
        {"V", u"'it''s'", u"it's", false},
        {"V", u"'{fn UCASE(''a'')} {d ''2024-01-02''}'", u"{fn UCASE('a')} {d '2024-01-02'}", false},
        {"X", u"'" + longText + u"'", longText, false},
    };
    int key = 0;
    for (const auto& v : cases) {
        ++key;
        EXPECT_EQ(Exec(c, u"insert into T (K, " + Utf8ToU16(v.column) + u") values (" + IntToU16(key) + u", " +
                              v.literal + u")"),
                  1);
    }
    key = 0;
    for (const auto& v : cases) {
        ++key;
        SCOPED_TRACE(v.column + " row " + std::to_string(key));
        DbQuery q(c);
        q.SQL.Add(u"select " + Utf8ToU16(v.column) + u" from T where K = " + IntToU16(key));
        q.Open();
        ASSERT_FALSE(q.Eof());
        EXPECT_EQ(q.Field(0).IsNull(), v.isNull);
        EXPECT_TRUE(q.Field(0).AsText() == v.expected);
        EXPECT_EQ(StoredText(database_, v.column, key), v.isNull ? "<null>" : U16ToUtf8(v.expected));
    }
    EXPECT_EQ(Value(c, u"select count(*) from T"), IntToU16(std::size(cases)));

    // Integers come from the exact text, at both ends of the range.
    DbQuery q(c);
    q.SQL.Add(u"select I, -I - 1 as M, V from T where K = 1");
    q.Open();
    EXPECT_EQ(q.Field(0).AsInteger(), INT64_MAX);
    EXPECT_EQ(q.Field(1).AsInteger(), INT64_MIN);
    EXPECT_EQ(q.Field(2).AsInteger(), 0);  // NULL
}

TEST_F(OdbcTest, ColumnsHaveTheirNamesKindsAndTypeTexts) {
    DbConnection c;
    Connect(c);
    Exec(c, u"create table T (ID integer, NAME varchar(20), MEMO text, BORN date, PRICE double, PIC blob)");
    Exec(c, u"insert into T values (1, 'a', 'b', '2024-01-02', 1.5, x'0a1b')");
    DbQuery q(c);
    q.SQL.Add(u"select * from T");
    q.Open();
    const struct {
        std::u16string name, type, text;
        DbFieldKind kind;
    } columns[] = {
        {u"ID", u"NUMBER(10)", u"1", DbFieldKind::Number},
        {u"NAME", u"VARCHAR2(20)", u"a", DbFieldKind::Text},
        {u"MEMO", u"CLOB", u"b", DbFieldKind::Text},
        {u"BORN", u"DATE", u"2024/01/02 00:00:00", DbFieldKind::Date},
        {u"PRICE", u"BINARY_DOUBLE", u"1.5", DbFieldKind::Number},
        {u"PIC", u"RAW(255)", u"0A1B", DbFieldKind::Other},  // the bytes as hex, as the embedded store shows them
    };
    ASSERT_EQ(q.FieldCount(), static_cast<int>(std::size(columns)));
    for (int i = 0; i < q.FieldCount(); ++i) {
        const auto& col = columns[i];
        EXPECT_TRUE(q.Field(i).Name() == col.name) << i;
        EXPECT_TRUE(q.Field(i).TypeName() == col.type) << U16ToUtf8(q.Field(i).TypeName());
        EXPECT_EQ(q.Field(i).Kind(), col.kind) << i;
        EXPECT_TRUE(q.FieldByName(col.name).AsText() == col.text) << U16ToUtf8(q.FieldByName(col.name).AsText());
    }
}

// What the data module reads from the server's dictionary, for the types a
// server's driver reports (this driver reports only some of them).
TEST(OdbcTypes, DriverTypesBecomeTheServersTypeTexts) {
    const struct {
        int sqlType;
        unsigned long size;
        int digits;
        std::u16string text;
        DbFieldKind kind;
    } cases[] = {
        {SQL_VARCHAR, 20, 0, u"VARCHAR2(20)", DbFieldKind::Text},
        {SQL_WVARCHAR, 30, 0, u"NVARCHAR2(30)", DbFieldKind::Text},
        {SQL_CHAR, 1, 0, u"CHAR(1)", DbFieldKind::Text},
        {SQL_WLONGVARCHAR, 0, 0, u"NCLOB", DbFieldKind::Text},
        {SQL_LONGVARCHAR, 0, 0, u"CLOB", DbFieldKind::Text},
        {SQL_DECIMAL, 10, 2, u"NUMBER(10,2)", DbFieldKind::Number},
        {SQL_DECIMAL, 10, 0, u"NUMBER(10)", DbFieldKind::Number},
        {SQL_NUMERIC, 0, 0, u"NUMBER", DbFieldKind::Number},
        {SQL_DOUBLE, 15, 0, u"BINARY_DOUBLE", DbFieldKind::Number},
        {SQL_REAL, 7, 0, u"BINARY_FLOAT", DbFieldKind::Number},
        {SQL_TYPE_TIMESTAMP, 19, 0, u"DATE", DbFieldKind::Date},
        {SQL_TYPE_TIMESTAMP, 26, 6, u"TIMESTAMP(6)", DbFieldKind::Timestamp},
        {SQL_VARBINARY, 16, 0, u"RAW(16)", DbFieldKind::Other},
        {SQL_LONGVARBINARY, 0, 0, u"BLOB", DbFieldKind::Other},
        {SQL_GUID, 36, 0, u"", DbFieldKind::Other},
    };
    for (const auto& c : cases) {
        DbFieldKind kind = DbFieldKind::Text;
        EXPECT_TRUE(OdbcTypeText(c.sqlType, c.size, c.digits, kind) == c.text) << c.sqlType;
        EXPECT_EQ(kind, c.kind) << c.sqlType;
    }
}

// A driver need not give a binary value as text, and some refuse to: RAW and
// BLOB columns are read as bytes and shown as hex, whole however long. A value
// the driver refuses fails each kind of field read with the driver's own
// text, in the connection's error list.
TEST_F(OdbcTest, BinaryValuesAreReadAsBytesAndARefusedValueSaysWhy) {
    ASSERT_TRUE(Register(u"RECDRV", NetService{"odbc", "", "Driver=Recorder"}));
    SetEnv("VELMO_ODBC_ACCEPT", "1");
    SetEnv("VELMO_ODBC_ROWS", "1");
    DbConnection c;
    Connect(c, u"RECDRV");
    DbQuery q(c);
    q.SQL.Add(u"select PIC, TAG, NOTE from T");
    q.Open();
    ASSERT_FALSE(q.Eof());
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bytes += static_cast<char>(i % 256);
    std::u16string hex;
    AppendHexUpper(hex, bytes);
    EXPECT_TRUE(q.Field(0).TypeName() == u"BLOB");
    EXPECT_FALSE(q.Field(0).IsNull());
    EXPECT_TRUE(q.Field(0).AsText() == hex);
    EXPECT_TRUE(q.Field(1).TypeName() == u"RAW(4)");
    EXPECT_TRUE(q.Field(1).IsNull());
    EXPECT_TRUE(q.Field(1).AsText().empty());

    const std::function<void()> reads[] = {
        [&] { q.Field(2).AsText(); },
        [&] { q.Field(2).IsNull(); },
        [&] { q.Field(2).AsInteger(); },
        [&] {
            std::u16string row[3];
            q.RowTextsInto(row);
        },
    };
    for (const auto& read : reads) {
        c.ClearErrors();
        q.First();
        try {
            read();
            ADD_FAILURE() << "no error";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.Description() == u"Ansi to Unicode conversion error") << U16ToUtf8(e.Description());
            ASSERT_EQ(c.Errors().size(), 1u);
            EXPECT_EQ(c.Errors().back().Description, e.Description());
        }
    }
}

TEST_F(OdbcTest, AFailingStatementLeavesTheConnectionUsable) {
    DbConnection c;
    Connect(c);
    Exec(c, u"create table T (A integer)");
    try {
        Exec(c, u"insert into NOSUCH values (1)");
        ADD_FAILURE() << "no error";
    } catch (const DbError& e) {
        EXPECT_NE(e.Description().find(u"no such table: NOSUCH"), std::u16string::npos) << U16ToUtf8(e.Description());
        ASSERT_FALSE(c.Errors().empty());
        EXPECT_EQ(c.Errors().back().Description, e.Description());
    }
    EXPECT_TRUE(c.Connected());
    EXPECT_EQ(Exec(c, u"insert into T values (1)"), 1);
    EXPECT_EQ(Exec(c, u"insert into T select A + 1 from T"), 1);
    EXPECT_EQ(Exec(c, u"update T set A = A * 10"), 2);
    EXPECT_EQ(Exec(c, u"delete from T where A > 100"), 0);

    // A query read to its end and started over gives the same rows.
    DbQuery q(c);
    q.SQL.Add(u"select A from T order by A");
    q.Open();
    std::u16string rows;
    for (int pass = 0; pass < 2; ++pass) {
        for (; !q.Eof(); q.Next()) rows += q.Field(0).AsText() + u";";
        q.First();
    }
    EXPECT_EQ(rows, u"10;20;10;20;");
}

TEST_F(OdbcTest, CommitAndRollbackAcrossTwoConnections) {
    DbConnection writer, reader;
    Connect(writer);
    Connect(reader);
    Exec(writer, u"create table T (A integer)");

    writer.BeginTrans();
    EXPECT_TRUE(writer.InTransaction());
    Exec(writer, u"insert into T values (1)");
    EXPECT_EQ(Value(writer, u"select count(*) from T"), u"1");
    EXPECT_EQ(Value(reader, u"select count(*) from T"), u"0");
    writer.CommitTrans();
    EXPECT_FALSE(writer.InTransaction());
    EXPECT_EQ(Value(reader, u"select count(*) from T"), u"1");

    writer.BeginTrans();
    Exec(writer, u"delete from T");
    writer.RollbackTrans();
    EXPECT_EQ(Value(reader, u"select count(*) from T"), u"1");
    EXPECT_EQ(Value(writer, u"select count(*) from T"), u"1");

    // Back in autocommit: each statement is seen at once.
    Exec(writer, u"insert into T values (2)");
    EXPECT_EQ(Value(reader, u"select count(*) from T"), u"2");

    // Work still open when the connection closes is not kept.
    writer.BeginTrans();
    Exec(writer, u"insert into T values (3)");
    writer.Close();
    EXPECT_EQ(Value(reader, u"select count(*) from T"), u"2");
}

// A server's BIT(1) shows as 1 or 0, whether the driver describes it as a
// bit or as a one-byte binary or character column of the type BIT, and
// gives the byte itself; a one-byte binary column of another type keeps its
// hex.
TEST_F(OdbcTest, BitValuesShowAsOneOrZero) {
    ASSERT_TRUE(Register(u"RECDRV", NetService{"odbc", "", "Driver=Recorder"}));
    SetEnv("VELMO_ODBC_ACCEPT", "1");
    SetEnv("VELMO_ODBC_ROWS", "bits");
    DbConnection c;
    Connect(c, u"RECDRV");
    DbQuery q(c);
    q.SQL.Add(u"select B, C, R, X from T");
    q.Open();
    std::u16string rows, types;
    for (int i = 0; i < q.FieldCount(); ++i) types += q.Field(i).TypeName() + u";";
    for (; !q.Eof(); q.Next()) {
        std::u16string row[4];
        q.RowTextsInto(row);
        for (const std::u16string& v : row) rows += v + u"|";
        rows += IntToU16(q.Field(0).AsInteger()) + u";";
    }
    EXPECT_EQ(types, u"NUMBER(1);NUMBER(1);NUMBER(1);RAW(1);");
    EXPECT_EQ(rows, u"1|1|1|01|1;0|0|0|00|0;");
    EXPECT_EQ(q.Field(0).Kind(), DbFieldKind::Number);
}

// A whole table read in the order of its key (a sheet's load) is read in key
// ranges on several connections: the client must meet exactly what one
// cursor gives (rows, order, texts, NULLs, integers, errors), from one state
// of the file, and closing the query midway must let go of the file.
#include "StoreFixture.h"

#include "orastore/EmbeddedProvider.h"
#include "orastore/OraDialect.h"
#include "orastore/OraStore.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

struct ReadResult {
    std::vector<std::u16string> rows;  // each field: NULL as "-", else [text]#integer
    std::u16string error;
    bool operator==(const ReadResult&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ReadResult& r) {
    os << r.rows.size() << " rows";
    for (std::size_t i = 0; i < r.rows.size() && i < 5; ++i) os << "\n  " << U16ToUtf8(r.rows[i]);
    return os << "\n  error: " << U16ToUtf8(r.error);
}

// The row's fields one by one; the texts the row gives in one call (into
// buffers that held something else) must be the same.
std::u16string RowText(const DbQuery& q) {
    std::vector<std::u16string> texts(static_cast<std::size_t>(q.FieldCount()), u"stale");
    q.RowTextsInto(texts);
    std::u16string row;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const DbField f = q.Field(i);
        EXPECT_EQ(texts[static_cast<std::size_t>(i)], f.IsNull() ? u"" : f.AsText()) << "field " << i;
        row += f.IsNull() ? u"-" : u"[" + f.AsText() + u"]#" + IntToU16(static_cast<int>(f.AsInteger() % 1000000007));
        row += u"|";
    }
    return row;
}

// The SELECT as the data module sends it for a table's sheet.
void SheetSql(DbQuery& q, std::u16string_view table, std::u16string_view order) {
    q.SQL.Add(u"select ");
    q.SQL.Add(u" * ");
    q.SQL.Add(u" from \"" + std::u16string(table) + u"\" ");
    q.SQL.Add(u" order by ");
    q.SQL.Add(order);
}

// Every row (at most `upTo`) of an opened query, or the rows before an error and the error.
ReadResult ReadRows(DbQuery& q, std::size_t upTo = SIZE_MAX) {
    ReadResult r;
    try {
        for (q.Open(); !q.Eof() && r.rows.size() < upTo; q.Next()) r.rows.push_back(RowText(q));
    } catch (const DbError& e) {
        r.error = e.Description();
    }
    return r;
}

// The rows of one statement, as ReadRows reads them.
ReadResult ReadQuery(DbConnection& c, std::u16string_view sql) {
    DbQuery q(c);
    q.SQL.Add(sql);
    return ReadRows(q);
}

// Every row (at most `upTo`) of the table's sheet.
ReadResult ReadSheet(DbConnection& c, std::u16string_view table, std::u16string_view order = u"1", std::size_t upTo = SIZE_MAX) {
    DbQuery q(c);
    SheetSql(q, table, order);
    return ReadRows(q, upTo);
}

class KeyRangeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
    }
    // Ranges of a few rows on four readers, or one cursor.
    void Split(DbConnection& c, KeyRangeOptions options = {4, 3, 1, {}}) { SetEmbeddedKeyRanges(c.Session(), std::move(options)); }
    void OneCursor(DbConnection& c) { SetEmbeddedKeyRanges(c.Session(), {1, 0, 0, {}}); }
    std::int64_t SplitReads(DbConnection& c) { return EmbeddedKeyRangeReads(c.Session()); }

    // Reads the table both ways on the test's connection.
    void ExpectSameBothWays(std::u16string_view table, std::u16string_view order, bool splits) {
        OneCursor(c_);
        const ReadResult one = ReadSheet(c_, table, order);
        Split(c_);
        const std::int64_t before = SplitReads(c_);
        const ReadResult split = ReadSheet(c_, table, order);
        EXPECT_EQ(split, one) << U16ToUtf8(table);
        EXPECT_EQ(SplitReads(c_) - before, splits ? 1 : 0) << U16ToUtf8(table);
        EXPECT_EQ(one.error, u"") << U16ToUtf8(table);
    }

    void Fill(std::u16string_view table, int from, int to, int step = 1) {
        Exec(c_, u"INSERT INTO " + std::u16string(table) + u" (ID, NAME) WITH n (i) AS (SELECT " + IntToU16(from) +
                     u" FROM DUAL UNION ALL SELECT i + " + IntToU16(step) + u" FROM n WHERE i + " + IntToU16(step) +
                     u" <= " + IntToU16(to) + u") SELECT i, 'N' || i FROM n");
    }

    std::string SchemaFile() const { return StoreSchemaPath(store_, "DEMO"); }

    // Another session's change of rows at both ends of a table filled from 1
    // to 20,000 and its commit: the error, or nothing.
    static std::u16string ChangeAndCommit(DbConnection& other, std::u16string_view table) {
        try {
            other.BeginTrans();
            Exec(other, u"UPDATE " + std::u16string(table) + u" SET NAME = 'changed' WHERE ID IN (2, 19999)");
            Exec(other, u"INSERT INTO " + std::u16string(table) + u" (ID, NAME) VALUES (30000, 'new')");
            other.CommitTrans();
        } catch (const DbError& e) {
            return e.Description();
        }
        return {};
    }

    // A connection of its own to DEMO's file that never waits for a lock
    // (with the functions the table's checks call).
    SqliteHandle RawWriter() const {
        sqlite3* raw = nullptr;
        sqlite3_open(SchemaFile().c_str(), &raw);
        SqliteHandle db(raw);
        sqlite3_busy_timeout(raw, 0);
        RegisterOracleFunctions(raw);
        return db;
    }

    DbConnection c_;
};

TEST_F(KeyRangeTest, RowsOrderTextsAndNullsAreThoseOfOneCursor) {
    // Keys with gaps, negative and far apart (most ranges empty, one holding many rows).
    Exec(c_, u"CREATE TABLE GAPS (ID NUMBER(12) PRIMARY KEY, NAME VARCHAR2(20))");
    Fill(u"GAPS", -40, 60);
    Fill(u"GAPS", 1000, 1300, 7);
    Exec(c_, u"INSERT INTO GAPS VALUES (999999999999, 'last')");
    // Fractional keys: range bounds fall between them.
    Exec(c_, u"CREATE TABLE FRAC (ID NUMBER PRIMARY KEY, NAME VARCHAR2(20))");
    for (const char16_t* v : {u"-2.5", u"-1", u"-0.25", u"0", u"0.125", u"0.5", u"0.75", u"1", u"1.5", u"2.25", u"3", u"3.5", u"7.75"})
        Exec(c_, u"INSERT INTO FRAC VALUES (" + std::u16string(v) + u", 'v" + v + u"')");
    // A table smaller than one range, and an empty one: one cursor.
    Exec(c_, u"CREATE TABLE SMALL (ID NUMBER(4) PRIMARY KEY, NAME VARCHAR2(20))");
    Exec(c_, u"INSERT INTO SMALL VALUES (2, 'b')");
    Exec(c_, u"INSERT INTO SMALL VALUES (1, 'a')");
    Exec(c_, u"CREATE TABLE EMPTY (ID NUMBER(4) PRIMARY KEY, NAME VARCHAR2(20))");
    // A composite key: the ranges cut its first column, its second orders within.
    Exec(c_, u"CREATE TABLE PAIRS (GRP NUMBER(4), CODE VARCHAR2(20), QTY NUMBER, CONSTRAINT PAIRS_PK PRIMARY KEY (GRP, CODE))");
    for (int g = 0; g < 12; ++g)
        for (const char16_t* code : {u"東京", u"b", u"A", u"大阪", u"a10", u"a9"})
            Exec(c_, u"INSERT INTO PAIRS VALUES (" + IntToU16(g * 3) + u", '" + code + u"', " + IntToU16(g) + u")");
    // An order led by a column that is no key and holds NULLs: one cursor (ranges of its values would leave them out).
    Exec(c_, u"CREATE TABLE NULLQ (ID NUMBER(6) PRIMARY KEY, Q NUMBER)");
    Exec(c_, u"INSERT INTO NULLQ WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
             u"SELECT i, CASE WHEN mod(i, 3) = 0 THEN NULL ELSE 40 - i END FROM n");
    // Every kind of value, NULLs and Japanese text.
    Exec(c_, u"CREATE TABLE MIXED (ID NUMBER(6) PRIMARY KEY, TXT VARCHAR2(40), NUM NUMBER, D DATE, TS TIMESTAMP, "
             u"FIX CHAR(4), RAW_V RAW(4))");
    for (int i = 1; i <= 40; ++i) {
        const std::u16string id = IntToU16(i * 5);
        const std::u16string txt = i % 4 == 0 ? u"NULL" : i % 4 == 1 ? u"'日本語の値" + id + u"'" : u"'text " + id + u"'";
        const std::u16string num = i % 5 == 0 ? u"NULL" : i % 5 == 1 ? u"12345678901234567890.123" : i % 5 == 2 ? u"-0.5" : id;
        const std::u16string d = i % 3 == 0 ? u"NULL" : u"to_date('2024-01-" + IntToU16(i % 28 + 1) + u" 13:05:09', 'YYYY-MM-DD HH24:MI:SS')";
        const std::u16string ts = i % 6 == 0 ? u"NULL" : u"to_timestamp('2025-02-03 04:05:06.789', 'YYYY-MM-DD HH24:MI:SS.FF')";
        const std::u16string fix = i % 7 == 0 ? u"NULL" : u"'ab'";
        const std::u16string raw = i % 2 ? u"hextoraw('0AFF')" : u"NULL";
        Exec(c_, u"INSERT INTO MIXED VALUES (" + id + u", " + txt + u", " + num + u", " + d + u", " + ts + u", " + fix + u", " + raw + u")");
    }

    const struct {
        const char16_t* table;
        const char16_t* order;
        bool splits;
    } cases[] = {
        {u"GAPS", u"1", true},    {u"FRAC", u"1", true},    {u"SMALL", u"1", false},
        {u"EMPTY", u"1", false},  {u"PAIRS", u"1,2", true}, {u"MIXED", u"1", true},
        {u"NULLQ", u"2, 1", false},
    };
    for (const auto& c : cases) ExpectSameBothWays(c.table, c.order, c.splits);
    EXPECT_EQ(ReadSheet(c_, u"GAPS").rows.size(), 145u);
    EXPECT_EQ(ReadSheet(c_, u"PAIRS", u"1,2").rows[1], u"[0]#0|[a10]#0|[0]#0|");

    // An order that is not the key (ties), or a part of a composite key only: one cursor.
    const std::int64_t before = SplitReads(c_);
    ReadSheet(c_, u"GAPS", u"2");
    ReadSheet(c_, u"PAIRS", u"1");
    EXPECT_EQ(SplitReads(c_), before);
}

// A select list of columns and to_char of columns reads in key ranges as
// SELECT * does, as long as the order stays that of the key's columns: an
// ORDER BY position or name (an alias is taken first) that means a to_char
// text, or a name no column of the table has, leaves it to one cursor.
TEST_F(KeyRangeTest, ASelectListOfColumnsAndToCharReadsAsOneCursor) {
    Exec(c_, u"CREATE TABLE NUMS (ID NUMBER PRIMARY KEY, N NUMBER, D DATE, TS TIMESTAMP(2), TX VARCHAR2(20))");
    Exec(c_, u"INSERT INTO NUMS WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
             u"SELECT i * 7 + MOD(i, 3) / 4, CASE WHEN MOD(i, 5) > 0 THEN 1 / i END, DATE '2024-02-27' + i / 3, "
             u"TIMESTAMP '2024-01-01 00:00:00.5' + i, '値' || i FROM n");
    const std::u16string list = u"to_char(\"ID\") ,\"N\",to_char(\"D\", 'YYYY/MM/DD HH24:MI:SS') ,"
                                u"to_char(\"TS\", 'YYYY/MM/DD HH24:MI:SS.FF') ,\"TX\"";
    const struct {
        std::u16string sql;
        bool splits;
    } cases[] = {
        {u"select " + list + u" from \"NUMS\"  order by \"ID\"", true},
        {u"select \"ID\", to_char(\"N\") as n2, \"TX\" from NUMS order by 1", true},
        {u"select to_char(ID), N from NUMS order by 1", false},
        {u"select to_char(ID) as ID, N from NUMS order by ID", false},
        {u"select ID as TX, TX as ID from NUMS order by ID", false},
        {u"select ID, to_char(D, 'DD') from NUMS order by ID", true},
        {u"select ID, to_char(ID + 1) from NUMS order by ID", false},
    };
    for (const auto& c : cases) {
        auto read = [&] { return ReadQuery(c_, c.sql); };
        OneCursor(c_);
        const ReadResult one = read();
        Split(c_);
        const std::int64_t before = SplitReads(c_);
        EXPECT_EQ(read(), one) << U16ToUtf8(c.sql);
        EXPECT_EQ(SplitReads(c_) - before, c.splits ? 1 : 0) << U16ToUtf8(c.sql);
        EXPECT_EQ(one.error, u"") << U16ToUtf8(c.sql);
        EXPECT_EQ(one.rows.size(), 120u) << U16ToUtf8(c.sql);
    }
}

// The readers format to_char of a NUMBER, DATE or TIMESTAMP column
// themselves; a value stored in another form than the column's (written past
// the store) gets the function's own answer, its error included.
TEST_F(KeyRangeTest, ToCharOfValuesInAnyStoredFormIsTheFunctionsOwn) {
    Exec(c_, u"CREATE TABLE ODD (ID NUMBER(6) PRIMARY KEY, N NUMBER, D DATE, TS TIMESTAMP(3))");
    Exec(c_, u"INSERT INTO ODD WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
             u"SELECT i, i / 8, to_date('0005-01-01', 'YYYY-MM-DD') + i * 400, TIMESTAMP '2024-01-01 00:00:00.25' + i FROM n");
    SqliteHandle writer = RawWriter();
    ASSERT_EQ(sqlite3_exec(writer.get(), "PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const char* odd : {"UPDATE ODD SET N = 'abc', D = '2024-02-03', TS = '2024-02-03 04:05' WHERE ID = 5",
                            "UPDATE ODD SET N = '2024-01-01 00:00:00', D = '2024-01-01 00:00:00.5' WHERE ID = 9",
                            "UPDATE ODD SET N = x'3132', D = NULL WHERE ID = 13",
                            "UPDATE ODD SET N = 1e100, D = '9999-12-31 23:59:59' WHERE ID = 17"})
        ASSERT_EQ(sqlite3_exec(writer.get(), odd, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer.get());
    const std::u16string sql = u"select \"ID\",to_char(\"N\") ,to_char(\"D\", 'YYYY/MM/DD HH24:MI:SS') ,"
                               u"to_char(\"TS\", 'YYYY/MM/DD HH24:MI:SS.FF') ,to_char(\"D\", 'DD-MM-YYYY HH24') "
                               u"from \"ODD\"  order by 1";
    auto read = [&] { return ReadQuery(c_, sql); };
    OneCursor(c_);
    const ReadResult one = read();
    ASSERT_EQ(one.rows.size(), 40u) << one;
    EXPECT_EQ(one.rows[0], u"[1]#1|[.125]#0|[0006/02/05 00:00:00]#6|[2024/01/02 00:00:00.000]#2024|[05-02-0006 00]#5|");
    Split(c_);
    EXPECT_EQ(read(), one);
    EXPECT_EQ(SplitReads(c_), 1);

    // A value a date mask cannot format: the function fails on it, in ranges as with one cursor.
    int splits = 1;
    for (const char* odd : {"UPDATE ODD SET D = 12 WHERE ID = 30", "UPDATE ODD SET D = 'not a date' WHERE ID = 30",
                            "UPDATE ODD SET D = NULL, TS = x'00ff' WHERE ID = 30"}) {
        ASSERT_EQ(sqlite3_exec(writer.get(), odd, nullptr, nullptr, nullptr), SQLITE_OK) << odd;
        OneCursor(c_);
        const ReadResult failed = read();
        EXPECT_EQ(failed.rows.size(), 29u) << odd;
        EXPECT_EQ(failed.error.substr(0, 4), u"ORA-") << odd;
        Split(c_);
        EXPECT_EQ(read(), failed) << odd;
        EXPECT_EQ(SplitReads(c_), ++splits);
    }
}

TEST_F(KeyRangeTest, KeySetsAtTheEndsOfThe64BitRangeSparseAndSkewedLoseNoRow) {
    // Each key set read by one cursor and in ranges of a few rows, field
    // by field: no row lost at either end of the 64-bit range (the last
    // range once ended at the largest key + 1, which wrapped around), and
    // ranges cut by the count of keys, not by equal spans of their values.
    const std::u16string lowest = u"(-9223372036854775807 - 1)";
    const struct {
        const char16_t* table;
        const char16_t* keyType;
        std::u16string keys;  // a query of the keys from n (i) = 0..300
        std::int64_t extra;   // rows added apart
        const char16_t* more;
    } cases[] = {
        {u"LARGEST", u"NUMBER", u"i + 1", 1, u"9223372036854775807"},
        {u"TOP", u"NUMBER", u"9223372036854775807 - i", 0, nullptr},
        {u"BOTTOM", u"NUMBER", lowest + u" + i", 0, nullptr},
        {u"BOTH_ENDS", u"NUMBER", u"i - 150", 2, nullptr},
        {u"SPARSE", u"NUMBER", u"i * 30000000000000000 - 4500000000000000000", 2, nullptr},
        {u"SKEWED", u"NUMBER", u"i", 1, u"1000000000000000"},
        // past 64 bits: floating values
        {u"WIDER", u"NUMBER", u"i", 2, nullptr},
        {u"TEXTS", u"VARCHAR2(20)", u"'K' || lpad(i, 5, '0')", 2, nullptr},
    };
    for (const auto& c : cases) {
        const std::u16string t = c.table;
        Exec(c_, u"CREATE TABLE " + t + u" (ID " + c.keyType + u" PRIMARY KEY, NAME VARCHAR2(40))");
        Exec(c_, u"INSERT INTO " + t + u" (ID, NAME) WITH n (i) AS (SELECT 0 FROM DUAL UNION ALL SELECT i + 1 FROM n "
                 u"WHERE i < 300) SELECT " + c.keys + u", 'N' || i FROM n");
        if (c.more) Exec(c_, u"INSERT INTO " + t + u" VALUES (" + c.more + u", 'far')");
    }
    for (const char16_t* v : {u"9223372036854775807", u"-9223372036854775807 - 1"}) {
        Exec(c_, u"INSERT INTO BOTH_ENDS VALUES (" + std::u16string(v) + u", 'end')");
        Exec(c_, u"INSERT INTO SPARSE VALUES (" + std::u16string(v) + u", 'end')");
    }
    for (const char16_t* v : {u"1e19", u"-9.3e18"}) Exec(c_, u"INSERT INTO WIDER VALUES (" + std::u16string(v) + u", 'wide')");
    Exec(c_, u"INSERT INTO TEXTS VALUES ('東京', 'jp')");
    Exec(c_, u"INSERT INTO TEXTS VALUES (' ', 'blank')");

    for (const auto& c : cases) {
        OneCursor(c_);
        const ReadResult one = ReadSheet(c_, c.table);
        EXPECT_EQ(one.error, u"") << U16ToUtf8(c.table);
        EXPECT_EQ(one.rows.size(), static_cast<std::size_t>(301 + c.extra)) << U16ToUtf8(c.table);
        // Ranges of 8 rows cut at every 8th key; of 64 rows, from a sorted sample of the rows.
        for (const std::int64_t rangeRows : {8, 64}) {
            const std::string name = U16ToUtf8(c.table) + " by " + std::to_string(rangeRows);
            KeyRangeReport report;
            Split(c_, {4, rangeRows, 1, {}, [&](const KeyRangeReport& r) { report = r; }});
            const std::int64_t before = SplitReads(c_);
            EXPECT_EQ(ReadSheet(c_, c.table), one) << name;
            EXPECT_EQ(SplitReads(c_) - before, 1) << name;
            ASSERT_GT(report.rangeRows.size(), 2u) << name;
            EXPECT_LE(*std::max_element(report.rangeRows.begin(), report.rangeRows.end()), rangeRows == 8 ? 8 : 2 * 64)
                << name;
        }
    }
    // The ends themselves, as the client reads them.
    OneCursor(c_);
    const ReadResult ends = ReadSheet(c_, u"BOTH_ENDS");
    EXPECT_EQ(ends.rows.front().substr(0, 22), u"[-9223372036854775808]");
    EXPECT_EQ(ends.rows.back().substr(0, 21), u"[9223372036854775807]");

    // Long numbers, which SQLite keeps as BLOBs after every other number: the
    // key is read by one cursor, in the order of its values.
    Exec(c_, u"INSERT INTO WIDER VALUES (12345678901234567890123, 'long')");
    Exec(c_, u"INSERT INTO WIDER VALUES (-123456789012345678901.5, 'long')");
    const ReadResult one = ReadSheet(c_, u"WIDER");
    Split(c_, {4, 8, 1, {}});
    const std::int64_t before = SplitReads(c_);
    EXPECT_EQ(ReadSheet(c_, u"WIDER"), one);
    EXPECT_EQ(SplitReads(c_), before);
    ASSERT_EQ(one.rows.size(), 305u);
    EXPECT_EQ(one.rows[0].substr(0, 26), u"[-123456789012345678901.5]");
    EXPECT_EQ(one.rows[1].substr(0, 22), u"[-9300000000000000000]");
    EXPECT_EQ(one.rows[304].substr(0, 25), u"[12345678901234567890123]");
}

TEST_F(KeyRangeTest, TheRowCountNotTheRowIdSpanDecidesASplit) {
    // 1000 rows made, all but 50 deleted: the row ids still span 1000.
    Exec(c_, u"CREATE TABLE T (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))");
    Fill(u"T", 1, 1000);
    Exec(c_, u"DELETE FROM T WHERE ID > 1 AND ID < 1000 AND mod(ID, 20) <> 0");
    const std::int64_t before = SplitReads(c_);
    Split(c_, {4, 16, 100, {}});
    EXPECT_EQ(ReadSheet(c_, u"T").rows.size(), 51u);
    EXPECT_EQ(SplitReads(c_), before);
    Split(c_, {4, 16, 50, {}});
    EXPECT_EQ(ReadSheet(c_, u"T").rows.size(), 51u);
    EXPECT_EQ(SplitReads(c_), before + 1);
}

TEST_F(KeyRangeTest, ASlowClientKeepsOnlyABoundedPartOfABigRangeWaiting) {
    // One value of the key's first column holds 50,000 rows: one range (and 1,000 rows a second).
    Exec(c_, u"CREATE TABLE PAIRS (GRP NUMBER(4), CODE NUMBER(8), CONSTRAINT PAIRS_PK PRIMARY KEY (GRP, CODE))");
    Exec(c_, u"INSERT INTO PAIRS WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 50000) "
             u"SELECT 1, i FROM n");
    Exec(c_, u"INSERT INTO PAIRS SELECT 2, CODE FROM PAIRS WHERE CODE <= 1000");
    KeyRangeReport report;
    Split(c_, {4, 16, 1, {}, [&](const KeyRangeReport& r) { report = r; }});
    DbQuery q(c_);
    SheetSql(q, u"PAIRS", u"1, 2");
    q.Open();
    // The client stops after its first row; the readers would read the rest meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::size_t rows = 0;
    for (; !q.Eof(); q.Next()) ++rows;
    EXPECT_EQ(rows, 51000u);
    ASSERT_EQ(report.rangeRows, (std::vector<std::int64_t>{50000, 1000}));
    EXPECT_LT(report.mostRowsWaiting, 25000);
}

TEST_F(KeyRangeTest, RewindAndClosingMidwayLetTheReadersGo) {
    Exec(c_, u"CREATE TABLE T (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))");
    Fill(u"T", 1, 500);
    OneCursor(c_);
    const ReadResult whole = ReadSheet(c_, u"T");
    Split(c_);
    {
        // First() after some rows starts over and still gives every row.
        DbQuery q(c_);
        SheetSql(q, u"T", u"1");
        q.Open();
        for (int i = 0; i < 10; ++i) q.Next();
        q.First();
        ReadResult again;
        for (; !q.Eof(); q.Next()) again.rows.push_back(RowText(q));
        EXPECT_EQ(again, whole);
    }
    // Closed after a few rows (a cancelled load), then again for every size of
    // lookahead: the readers stop and let go of the file, so a writer on
    // another connection commits at once instead of waiting for the lock.
    for (int upTo : {1, 5, 200}) {
        EXPECT_EQ(ReadSheet(c_, u"T", u"1", static_cast<std::size_t>(upTo)).rows.size(), static_cast<std::size_t>(upTo));
        SqliteHandle raw = RawWriter();
        EXPECT_EQ(sqlite3_exec(raw.get(), "UPDATE T SET NAME = 'x' WHERE ID = 1", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(raw.get());
    }
    EXPECT_EQ(SplitReads(c_), 4);
}

TEST_F(KeyRangeTest, AFailedRangeEndsInTheStoresErrorAsOneCursorWould) {
    // Rows of ~300 bytes, so the table spans many pages; one in the middle is then overwritten.
    Exec(c_, u"CREATE TABLE BIG (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(400))");
    Exec(c_, u"INSERT INTO BIG (ID, NAME) WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
             u"SELECT i, rpad('x', 300, 'y') || i FROM n");
    c_.Close();
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(SchemaFile().c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT pageno FROM dbstat WHERE name = 'BIG' AND pagetype = 'leaf' ORDER BY pageno",
                                     -1, &st, nullptr),
                  SQLITE_OK);
        std::vector<std::int64_t> pages;
        while (sqlite3_step(st) == SQLITE_ROW) pages.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(raw);
        ASSERT_GT(pages.size(), 10u);
        std::fstream file(SchemaFile(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((pages[pages.size() / 2] - 1) * 4096);
        const std::string garbage(4096, '\xA5');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    Connect(c_);
    OneCursor(c_);
    const ReadResult one = ReadSheet(c_, u"BIG");
    // Ranges of a few rows: their cuts come from the key alone, the table's pages are the readers'.
    Split(c_, {4, 4, 1, {}});
    const ReadResult split = ReadSheet(c_, u"BIG");
    ASSERT_NE(one.error, u"");
    EXPECT_GT(one.rows.size(), 0u);
    EXPECT_LT(one.rows.size(), 600u);
    EXPECT_EQ(split, one);
    EXPECT_EQ(SplitReads(c_), 1);
}

// Opening a table in key ranges never makes another session's commit fail.
// The second session reads in its transaction before it writes: a write lock
// held by the set-up would refuse that write at once.
TEST_F(KeyRangeTest, AnotherSessionsCommitsNeverFailWhileATableOpensInRanges) {
    Exec(c_, u"CREATE TABLE T (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))");
    Exec(c_, u"CREATE TABLE TALLY (N NUMBER)");
    Exec(c_, u"INSERT INTO TALLY VALUES (0)");
    Fill(u"T", 1, 3000);
    OneCursor(c_);
    const ReadResult whole = ReadSheet(c_, u"T");
    DbConnection other;
    Connect(other);
    auto work = [&other] {
        other.BeginTrans();
        Value(other, u"SELECT N FROM TALLY");
        Exec(other, u"UPDATE TALLY SET N = N + 1");
    };

    // The write while the readers start, the commit after the read.
    std::u16string error;
    Split(c_, {4, 50, 1, [&] {
                   try {
                       work();
                   } catch (const DbError& e) {
                       error = e.Description();
                   }
               }});
    EXPECT_EQ(ReadSheet(c_, u"T"), whole);
    EXPECT_EQ(error, u"");
    EXPECT_NO_THROW(other.CommitTrans());
    EXPECT_EQ(SplitReads(c_), 1);

    // Commits in a loop on a thread of their own while the table opens again and again.
    constexpr int kCommits = 60;
    std::atomic<bool> done = false;
    std::vector<std::u16string> failures;
    std::thread writer([&] {
        for (int i = 0; i < kCommits; ++i) {
            try {
                work();
                other.CommitTrans();
            } catch (const DbError& e) {
                failures.push_back(e.Description());
                if (other.InTransaction()) other.RollbackTrans();
            }
        }
        done = true;
    });
    Split(c_, {4, 50, 1, {}});
    for (int opens = 0; opens < 2000 && !done; ++opens) {
        const ReadResult read = ReadSheet(c_, u"T");
        EXPECT_EQ(read.rows.size(), whole.rows.size());
        EXPECT_EQ(read.error, u"");
    }
    writer.join();
    EXPECT_EQ(failures, std::vector<std::u16string>());
    EXPECT_EQ(Value(c_, u"SELECT N FROM TALLY"), IntToU16(kCommits + 1 - static_cast<int>(failures.size())));
}

// A client that stops reading midway (a load behind a question, a slow
// machine) keeps the readers waiting with the file held: another session's
// commit meanwhile goes through all the same, and the open still shows the
// table as it was when it began.
TEST_F(KeyRangeTest, AnotherSessionsCommitGoesThroughWhileTheClientPauses) {
    Exec(c_, u"CREATE TABLE T (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))");
    Fill(u"T", 1, 20000);
    OneCursor(c_);
    const ReadResult before = ReadSheet(c_, u"T");
    DbConnection other;
    Connect(other);
    // Ranges of 50 rows: the readers wait for room long before the table's end.
    Split(c_, {4, 50, 1, {}});
    DbQuery q(c_);
    SheetSql(q, u"T", u"1");
    ReadResult during;
    q.Open();
    during.rows.push_back(RowText(q));
    EXPECT_EQ(ChangeAndCommit(other, u"T"), u"");
    for (q.Next(); !q.Eof(); q.Next()) during.rows.push_back(RowText(q));
    EXPECT_EQ(during, before);
    EXPECT_EQ(SplitReads(c_), 1);
    EXPECT_EQ(Value(c_, u"SELECT COUNT(*) FROM T WHERE NAME IN ('changed', 'new')"), u"3");
}

// The same with one cursor (a table without a primary key), its client
// taking the rows slowly: the commit goes through before the client's end.
TEST_F(KeyRangeTest, AnotherSessionsCommitGoesThroughWhileOneCursorIsReadSlowly) {
    Exec(c_, u"CREATE TABLE H (ID NUMBER(6), NAME VARCHAR2(20))");
    Fill(u"H", 1, 20000);
    const ReadResult before = ReadSheet(c_, u"H");
    DbConnection other;
    Connect(other);
    DbQuery q(c_);
    SheetSql(q, u"H", u"1");
    ReadResult during;
    q.Open();
    during.rows.push_back(RowText(q));
    std::atomic<bool> committed = false;
    std::u16string error;
    std::thread writer([&] {
        error = ChangeAndCommit(other, u"H");
        committed = true;
    });
    std::size_t slowRows = 0;
    for (q.Next(); !q.Eof(); q.Next()) {
        during.rows.push_back(RowText(q));
        if (!committed) {
            ++slowRows;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    writer.join();
    EXPECT_EQ(error, u"");
    EXPECT_LT(slowRows, during.rows.size());
    EXPECT_EQ(during, before);
    EXPECT_EQ(SplitReads(c_), 0);
    EXPECT_EQ(Value(c_, u"SELECT COUNT(*) FROM H WHERE NAME IN ('changed', 'new')"), u"3");
}

TEST_F(KeyRangeTest, AllRangesReadOneStateOfTheFile) {
    Exec(c_, u"CREATE TABLE T (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))");
    Fill(u"T", 10, 1000, 10);
    OneCursor(c_);
    const ReadResult before = ReadSheet(c_, u"T");
    // Rows for every range, written by another connection.
    const char* addRows = "INSERT INTO T (ID, NAME) WITH n (i) AS (SELECT 5 UNION ALL SELECT i + 10 FROM n WHERE i < 995) "
                          "SELECT i, 'new' FROM n";
    SqliteHandle writerDb = RawWriter();
    sqlite3* writer = writerDb.get();

    // Another writer's open transaction: the readers read the committed
    // state beside it (the uncommitted rows unseen), and it commits after.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN IMMEDIATE; UPDATE T SET NAME = 'open'", nullptr, nullptr, nullptr), SQLITE_OK);
    Split(c_);
    EXPECT_EQ(ReadSheet(c_, u"T"), before);
    EXPECT_EQ(SplitReads(c_), 1);
    ASSERT_EQ(sqlite3_exec(writer, "ROLLBACK; PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);

    // In WAL mode writers commit while others read. A commit made while the
    // readers start lands; the read shows the table wholly before or wholly
    // after it, never some ranges of each (here after: the set-up is made
    // again, and the commit tried again then fails on its keys).
    c_.Close();
    Connect(c_);
    std::vector<int> commits;
    Split(c_, {4, 3, 1, [&] { commits.push_back(sqlite3_exec(writer, addRows, nullptr, nullptr, nullptr)); }});
    const ReadResult whileStarting = ReadSheet(c_, u"T");
    OneCursor(c_);
    const ReadResult after = ReadSheet(c_, u"T");
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.front(), SQLITE_OK);
    EXPECT_EQ(whileStarting, after);
    EXPECT_NE(after, before);
    EXPECT_EQ(SplitReads(c_), 1);
    ASSERT_EQ(sqlite3_exec(writer, "DELETE FROM T WHERE NAME = 'new'", nullptr, nullptr, nullptr), SQLITE_OK);

    // A commit while the ranges are read: none of its rows appear.
    Split(c_);
    {
        DbQuery q(c_);
        SheetSql(q, u"T", u"1");
        ReadResult during;
        q.Open();
        during.rows.push_back(RowText(q));
        ASSERT_EQ(sqlite3_exec(writer, addRows, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(writer);
        for (q.Next(); !q.Eof(); q.Next()) during.rows.push_back(RowText(q));
        EXPECT_EQ(during, before);
    }
    EXPECT_EQ(SplitReads(c_), 2);
    EXPECT_EQ(ReadSheet(c_, u"T").rows.size(), 200u);
}

}  // namespace

// What each numeric column type stores, against a model written from a
// server's documented rules rather than from the store: every type name the
// store takes crossed with values at and just past the ends of each domain,
// values written in several ways, texts and NULL. The dictionary must say
// what the type stores.
#include "HrFixture.h"
#include "SchemaFileState.h"
#include "dbclient/DbProvider.h"
#include "orastore/OraLexer.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- the model ----

// A decimal: its significant digits and how many of them stand before the
// point (0.0123: "123", -1; 1E126: "1", 127).
struct Dec {
    bool negative = false;
    std::string digits;
    int point = 0;
};

Dec Trimmed(Dec d) {
    const std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return {};
    d.point -= static_cast<int>(first);
    d.digits.erase(0, first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

Dec Parse(std::string_view text) {
    Dec d;
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    bool seenPoint = false;
    for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'); ++i) {
        if (text[i] == '.') seenPoint = true;
        else {
            d.digits += text[i];
            if (!seenPoint) ++d.point;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) d.point += std::stoi(std::string(text.substr(i + 1)));
    return Trimmed(d);
}

// Rounded half away from zero to `keep` significant digits.
Dec RoundToDigits(Dec d, int keep) {
    if (keep >= static_cast<int>(d.digits.size())) return d;
    if (keep < 0) return {};
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    d.digits.insert(d.digits.begin(), '0');  // room for a carry
    ++d.point;
    for (std::size_t k = d.digits.size(); up && k-- > 0;) {
        if (d.digits[k] == '9') {
            d.digits[k] = '0';
        } else {
            ++d.digits[k];
            break;
        }
    }
    return Trimmed(d);
}

Dec RoundToScale(const Dec& d, int scale) { return RoundToDigits(d, d.point + scale); }

// The client's text of a number: plain digits, "0." before a fraction.
std::string Shown(const Dec& d) {
    if (d.digits.empty()) return "0";
    std::string s = d.negative ? "-" : "";
    const int n = static_cast<int>(d.digits.size());
    if (d.point <= 0) return s + "0." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
    if (d.point >= n) return s + d.digits + std::string(static_cast<std::size_t>(d.point - n), '0');
    return s + d.digits.substr(0, static_cast<std::size_t>(d.point)) + "." + d.digits.substr(static_cast<std::size_t>(d.point));
}

// A numeric type as a server documents it: NUMBER(p,s) rounds to s places and
// holds p - s digits before the point; a FLOAT of b bits keeps ceil(b log10 2)
// significant digits; every NUMBER keeps 20 base-100 digits counted from the
// point, is 0 below 1E-130 and overflows from 1E126.
struct NumericType {
    const char* declared;
    const char* dictionary;  // DATA_TYPE|DATA_PRECISION|DATA_SCALE
    std::optional<int> precision, scale, bits;
};

const char* const kOverflow = "ORA-01426: numeric overflow";
const char* const kTooLarge = "ORA-01438: value larger than specified precision allowed for this column";

// The value as a NUMBER keeps it; none when it overflows.
std::optional<Dec> AsNumber(Dec d) {
    d = RoundToDigits(d, d.point % 2 == 0 ? 40 : 39);
    if (d.point > 126) return std::nullopt;
    if (d.point < -129) return Dec{};
    return d;
}

std::string Stored(const NumericType& t, std::string_view literal) {
    if (literal == "NULL") return "<null>";
    if (literal.front() == '\'') literal = literal.substr(1, literal.size() - 2);
    // the literal or the text is a NUMBER first, then takes the column's shape
    std::optional<Dec> d = AsNumber(Parse(literal));
    if (!d) return kOverflow;
    if (t.scale) *d = RoundToScale(*d, *t.scale);
    if (t.bits) *d = RoundToDigits(*d, static_cast<int>(std::ceil(*t.bits * std::log10(2.0))));
    // a scale without precision (INTEGER, NUMBER(*,0)) has 38 digits
    const int precision = t.precision.value_or(38);
    if (t.scale && !d->digits.empty() && d->point > precision - *t.scale) return kTooLarge;
    d = AsNumber(*d);
    return d ? Shown(*d) : kOverflow;
}

const NumericType kTypes[] = {
    {"NUMBER", "NUMBER|<null>|<null>", {}, {}, {}},
    {"NUMBER(5)", "NUMBER|5|0", 5, 0, {}},
    {"NUMBER(5,2)", "NUMBER|5|2", 5, 2, {}},
    {"NUMBER(38)", "NUMBER|38|0", 38, 0, {}},
    {"NUMBER(3,-2)", "NUMBER|3|-2", 3, -2, {}},
    {"NUMBER(*,0)", "NUMBER|<null>|0", {}, 0, {}},
    {"NUMBER(*,2)", "NUMBER|<null>|2", {}, 2, {}},
    {"INTEGER", "NUMBER|<null>|0", {}, 0, {}},
    {"INT", "NUMBER|<null>|0", {}, 0, {}},
    {"SMALLINT", "NUMBER|<null>|0", {}, 0, {}},
    {"DECIMAL", "NUMBER|<null>|0", {}, 0, {}},
    {"DEC", "NUMBER|<null>|0", {}, 0, {}},
    {"NUMERIC", "NUMBER|<null>|0", {}, 0, {}},
    {"DECIMAL(7,3)", "NUMBER|7|3", 7, 3, {}},
    {"NUMERIC(5)", "NUMBER|5|0", 5, 0, {}},
    {"FLOAT", "FLOAT|126|<null>", {}, {}, 126},
    {"FLOAT(126)", "FLOAT|126|<null>", {}, {}, 126},
    {"DOUBLE PRECISION", "FLOAT|126|<null>", {}, {}, 126},
    {"REAL", "FLOAT|63|<null>", {}, {}, 63},
    {"FLOAT(63)", "FLOAT|63|<null>", {}, {}, 63},
    {"FLOAT(50)", "FLOAT|50|<null>", {}, {}, 50},
    {"FLOAT(49)", "FLOAT|49|<null>", {}, {}, 49},
    {"FLOAT(10)", "FLOAT|10|<null>", {}, {}, 10},
    {"FLOAT(1)", "FLOAT|1|<null>", {}, {}, 1},
};

// Both ends of each domain and just past them, the same value written in
// several ways (as a text too), halves of either sign.
const char* const kValues[] = {
    "0", "NULL", "1.4", "1.5", "15e-1", "1.50", "'1.5'", "-1.5", "2.5", "-2.5", "0.15", "0.05", "999.994", "999.995",
    "99999", "-99999", "99999.5", "100000", "149.99", "150", "123456", "9007199254740993", "9223372036854775807",
    "-9223372036854775808", "'9223372036854775807'", "12345678901234567890.5",
    "99999999999999999999999999999999999999", "999999999999999999999999999999999999999",
    "9999999999999999999999999999999999999999", "99999999999999999999999999999999999999999",
    "123456789012345678901234567890123456789012345", "'123456789012345678901234567890123456789012345'",
    "0.1234567890123456789012345678901234567890123", "9.999e125", "9.9999999999999999999999999999999999999e125",
    "1e126", "-1e126", "'1e126'", "1e200", "'1e400'", "1e-130", "-1e-130", "1e-131", "'1e-131'", "4.4e-131",
    // halves whose doubles lie below them: the decimal is rounded, not the double
    "2.675", "-1.005", "0.125", "899.99",
};

// The statement's answer as the fixture gives it, for a one-value row.
std::string AnswerOf(const std::string& stored) { return stored.rfind("ORA-", 0) == 0 ? stored : stored + ";"; }

}  // namespace

class NumericColumnTypes : public OracleSqlTest {};

TEST_F(NumericColumnTypes, EveryTypeStoresEachValueAsAServerDoes) {
    for (std::size_t k = 0; k < std::size(kTypes); ++k) {
        const NumericType& t = kTypes[k];
        const std::u16string table = u"T" + Utf8ToU16(std::to_string(k));
        Run({u"create table " + table + u" (ID number(4), X " + Utf8ToU16(t.declared) + u")"});
        EXPECT_EQ(U16ToUtf8(Answer(u"select data_type, data_precision, data_scale from user_tab_columns where table_name = '" +
                                   table + u"' and column_name = 'X'")),
                  std::string(t.dictionary) + ";")
            << t.declared;
        int id = 0;
        for (const char* value : kValues) {
            const std::string expected = Stored(t, value);
            const std::u16string insert = u"insert into " + table + u" values (" + Utf8ToU16(std::to_string(++id)) + u", " +
                                          Utf8ToU16(value) + u")";
            const std::string inserted = U16ToUtf8(Answer(insert));
            if (expected.rfind("ORA-", 0) == 0) {
                EXPECT_EQ(inserted, expected) << t.declared << " <- " << value;
                continue;
            }
            ASSERT_EQ(inserted, "ok 1") << t.declared << " <- " << value;
            const std::u16string where = u" from " + table + u" where ID = " + Utf8ToU16(std::to_string(id));
            EXPECT_EQ(U16ToUtf8(Answer(u"select X" + where)), AnswerOf(expected)) << t.declared << " <- " << value;
            // the value read back finds its row by equality, as its own literal
            if (expected != "<null>") {
                EXPECT_EQ(U16ToUtf8(Answer(u"select count(*)" + where + u" and X = " + Utf8ToU16(expected))), "1;")
                    << t.declared << " <- " << value;
            }
        }
    }
}

TEST_F(NumericColumnTypes, WholeNumberKeysAndWideFloatsHoldTheirValues) {
    Check({
        {u"create table keyed (i integer unique, s smallint, f float, r real, d double precision)", u"ok 0"},
        {u"insert into keyed (i) values (1.4)", u"ok 1"},
        {u"insert into keyed (i) values (1)", u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
        {u"insert into keyed (i) values (-1.5)", u"ok 1"},
        {u"update keyed set i = 2.5 where i = -2", u"ok 1"},
        {u"select i from keyed order by i", u"1;3;"},
        {u"insert into keyed (f, r, d) values (9223372036854775807, 9223372036854775807, 9223372036854775807)", u"ok 1"},
        {u"select f, r, d from keyed where f = 9223372036854775807 and d = 9223372036854775807",
         u"9223372036854775807|9223372036854775807|9223372036854775807;"},
        {u"insert into keyed (f, r) values (1234567890123456789012345678901234567891, 12345678901234567890.5)", u"ok 1"},
        {u"select f, r from keyed where f > 1e39", u"1234567890123456789012345678901234567900|12345678901234567890;"},
        // a text SQLite reads as a double of 17 digits is kept in the exact form that literal has
        {u"insert into keyed (d) select '0.30000000000000004' from dual", u"ok 1"},
        {u"select count(*) from keyed where d = 0.30000000000000004", u"1;"},
        // a table made from a query keeps the column's type
        {u"create table copied as select f from keyed where f is not null", u"ok 0"},
        {u"select data_type, data_precision from user_tab_columns where table_name = 'COPIED'", u"FLOAT|126;"},
        {u"select count(*) from copied where f = 9223372036854775807", u"1;"},
    });
}

TEST_F(NumericColumnTypes, BinaryTypesKeepTheirBinaryPrecision) {
    Check({
        {u"create table bin (bd binary_double, bf binary_float)", u"ok 0"},
        {u"insert into bin values (16777217, 16777217)", u"ok 1"},
        {u"insert into bin values ('0.5', 0.1)", u"ok 1"},
        {u"select bd, bf from bin order by bd", u"0.5|0.10000000149011612;16777217|16777216;"},
        // a double is shown in the fewest digits that read back as it, 17 at most
        {u"insert into bin (bd) values (12345678901234567)", u"ok 1"},
        {u"insert into bin (bd) values (0.30000000000000004)", u"ok 1"},
        {u"insert into bin (bd) select cast(1 as binary_double) / 3 from dual", u"ok 1"},
        {u"select bd from bin where bf is null order by bd", u"0.30000000000000004;0.3333333333333333;12345678901234568;"},
        {u"select count(*) from bin where bd in (12345678901234568, 0.30000000000000004, 0.3333333333333333)", u"3;"},
        {u"select cast(16777217 as binary_float), cast(0.1 as binary_double) from dual", u"16777216|0.1;"},
    });
}

// NUMBER's range wherever a NUMBER is made: a magnitude of 1E126 or more is
// ORA-01426, one below 1E-130 is 0, more digits than a NUMBER keeps round.
TEST_F(NumericColumnTypes, NumbersOutsideTheRangeFailOrBecomeZeroOnEveryPath) {
    const std::u16string kOverflow = u"ORA-01426: numeric overflow";
    Check({
        {u"select to_number('1e400') from dual", kOverflow},
        {u"select to_number('-1e126') from dual", kOverflow},
        {u"select to_number('9.99e125') - to_number('9.99e125') from dual", u"0;"},
        {u"select cast('1e400' as number) from dual", kOverflow},
        {u"select cast('1e126' as float) from dual", kOverflow},
        {u"select 1e126 from dual", kOverflow},
        {u"select -1e400 from dual", kOverflow},
        {u"select 1e-131, -4e-131, to_number('1e-131'), cast('1e-200' as number) from dual", u"0|0|0|0;"},
        {u"select to_number('123456789012345678901234567890123456789012345') from dual",
         u"123456789012345678901234567890123456789000000;"},
        {u"select cast(0.15 as float(1)), cast(123456 as real), cast(1234.5 as float(10)) from dual", u"0.2|123456|1235;"},
        {u"create table n (x number)", u"ok 0"},
        {u"insert into n values ('1e400')", kOverflow},
        {u"insert into n values (1e126)", kOverflow},
        {u"insert into n select 1e100 * 1e30 from dual", kOverflow},
        {u"insert into n values (1)", u"ok 1"},
        {u"update n set x = '-1e300'", kOverflow},
        {u"update n set x = x * 1e-140", u"ok 1"},
        {u"select x from n", u"0;"},
    });
}

// A schema file made while FLOAT columns kept doubles and whole-number
// columns kept fractions is converted at its user's next logon: the FLOAT
// table is made again with its rows, values are rounded as their type
// rounds, and what cannot be recovered stays and is named in the log.
class OlderNumericSchemaFile : public HrTest {};

TEST_F(OlderNumericSchemaFile, FloatAndWholeNumberColumnsTakeTheirShapeOnce) {
    Run({u"create table MEASURES (ID number(4) primary key, F float, I integer, N number, F1 float(1))",
         u"create index MEASURES_F on MEASURES (F)"});
    c_.Close();
    auto schema = [&] { return SchemaFileState(store_, "table") + SchemaFileState(store_, "trigger"); };
    const std::string made = schema();
    {
        // as the earlier make left it: FLOAT declared as such (REAL affinity),
        // no check of an INTEGER's 38 digits, no shape triggers on the
        // columns, and rows only that make took
        SqliteHandle db = RawSchemaFile(store_);
        std::string sql = SchemaTableSql(db.get(), "MEASURES");
        for (std::size_t at; (at = sql.find("NUMBER_BITS(")) != std::string::npos;) sql.replace(at, 11, "FLOAT");
        const std::string check = " CONSTRAINT \"VELMO$P$I\" CHECK (ora_number_fits(\"I\", 38, 0))";
        ASSERT_NE(sql.find(check), std::string::npos) << sql;
        sql.erase(sql.find(check), check.size());
        ReplaceSchemaTableSql(db.get(), "MEASURES", sql);
        std::vector<std::string> shapes;
        {
            SqlStmt s(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'VELMO$FIT$%MEASURES$%'");
            while (s.Step()) shapes.push_back(s.Text(0));
        }
        ASSERT_FALSE(shapes.empty());
        for (const std::string& name : shapes) SqlExec(db.get(), "DROP TRIGGER " + SqlQuoteName(name));
        SqlExec(db.get(), "PRAGMA user_version = 7");
    }
    {
        SqliteHandle db = RawSchemaFile(store_);  // read again: the declared types now give REAL affinity
        SqlExec(db.get(), "INSERT INTO MEASURES VALUES (1, 9223372036854775807, 1.5, 1e400, 0.15)");
        SqlExec(db.get(), "INSERT INTO MEASURES VALUES (2, 0.5, -2.5, 1e-140, 25)");
    }
    ASSERT_NE(schema(), made);

    Connect(c_);
    EXPECT_EQ(schema(), made);
    Check({
        // rounded as the type rounds; the digits the double lost and the infinity stay
        {u"select ID, F, I, N, F1 from MEASURES order by ID", u"1|9223372036854776000|2|Inf|0.2;2|0.5|-3|0|30;"},
        {u"insert into MEASURES (ID, F) values (3, 9223372036854775807)", u"ok 1"},
        {u"select ID from MEASURES where F = 9223372036854775807", u"3;"},
        {u"insert into MEASURES (ID, I) values (4, 0.5)", u"ok 1"},
        {u"select I from MEASURES where ID = 4", u"1;"},
    });
    std::ifstream log(store_ + "/upgrade.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(" DEMO.MEASURES.F: 1 value(s) kept as binary doubles of more than 15 digits"), std::string::npos)
        << text;
    EXPECT_NE(text.find(" DEMO.MEASURES.N: 1 value(s) no NUMBER holds"), std::string::npos) << text;
    c_.Close();
    const std::string converted = schema();
    Connect(c_);
    c_.Close();
    EXPECT_EQ(schema(), converted);  // once
}

TEST_F(OlderNumericSchemaFile, CharacterLengthColumnsTakeTheirByteLimitOnce) {
    Run({u"create table NOTES (ID number(4) primary key, V varchar2(4000 char), S varchar2(10 char))",
         u"insert into NOTES (ID, V) values (1, 'kept')"});
    c_.Close();
    const std::string made = SchemaFileState(store_, "table");
    {
        // as the earlier make left it: characters counted, bytes not
        SqliteHandle db = RawSchemaFile(store_);
        std::string sql = SchemaTableSql(db.get(), "NOTES");
        const std::string limit = "'\"DEMO\".\"NOTES\".\"V\"', 4000)";
        ASSERT_NE(sql.find(limit), std::string::npos) << sql;
        sql.replace(sql.find(limit), limit.size(), "'\"DEMO\".\"NOTES\".\"V\"')");
        ReplaceSchemaTableSql(db.get(), "NOTES", sql);
        SqlExec(db.get(), "PRAGMA user_version = 8");
    }
    ASSERT_NE(SchemaFileState(store_, "table"), made);
    Connect(c_);
    EXPECT_EQ(SchemaFileState(store_, "table"), made);
    std::string wide;
    for (int i = 0; i < 2001; ++i) wide += "\xc3\xa9";
    std::unique_ptr<DbCursor> insert = c_.Session().Prepare("insert into NOTES (ID, V) values (2, :1)");
    insert->BindText(1, wide);
    try {
        insert->Step();
        ADD_FAILURE() << "4002 bytes stored";
    } catch (const DbProviderError& e) {
        EXPECT_STREQ(e.what(), "ORA-12899: value too large for column \"DEMO\".\"NOTES\".\"V\" (actual: 4002, maximum: 4000)");
    }
    Check({{u"select ID, V from NOTES", u"1|kept;"}});
}

// The other types: a length in the national types' two-byte characters, a
// RAW's hex digits, one LONG a table; a type whose values the store cannot
// keep (a time zone, an interval) is refused by name.
TEST_F(NumericColumnTypes, OtherTypesTakeAServersLimitsOrAreRefusedByName) {
    Check({
        {u"create table z (a timestamp with time zone)",
         u"ORA-03001: unimplemented feature (a column of TIMESTAMP WITH TIME ZONE)"},
        {u"create table z (a timestamp(3) with local time zone)",
         u"ORA-03001: unimplemented feature (a column of TIMESTAMP WITH LOCAL TIME ZONE)"},
        {u"create table z (a interval day(3) to second(2))", u"ORA-03001: unimplemented feature (a column of an INTERVAL type)"},
        {u"create table z (a nvarchar2(2001))", u"ORA-00910: specified length too long for its datatype"},
        {u"create table z (a nchar(1001))", u"ORA-00910: specified length too long for its datatype"},
        {u"create table z (a long, b long raw)", u"ORA-01754: a table may contain only one column of type LONG"},
        {u"create table z (a nchar(1000), b nvarchar2(2000), r raw(2), l long)", u"ok 0"},
        {u"alter table z add (m long raw)", u"ORA-01754: a table may contain only one column of type LONG"},
        {u"insert into z (r) values ('0g')", u"ORA-01465: invalid hex number"},
        {u"insert into z (r) values ('0A0B0C')", u"ORA-12899: value too large for column \"DEMO\".\"Z\".\"R\" (maximum: 2)"},
        {u"insert into z (r) values ('0a0B')", u"ok 1"},
        {u"select rawtohex(r) from z", u"0A0B;"},
    });
}

// A column that holds values keeps them: its type may change only where no
// value would (a NUMBER's precision and scale grow, the kind stays).
TEST_F(NumericColumnTypes, ATypeChangeThatWouldChangeStoredValuesNeedsAnEmptyColumn) {
    const std::u16string kDecrease = u"ORA-01440: column to be modified must be empty to decrease precision or scale";
    const std::u16string kKind = u"ORA-01439: column to be modified must be empty to change datatype";
    Check({
        {u"create table mm (x number, n number(6,2), v varchar2(5), e number)", u"ok 0"},
        {u"insert into mm (x, n, v) values (1.5, 1.25, 'a')", u"ok 1"},
        {u"alter table mm modify (x integer)", kDecrease},
        {u"alter table mm modify (n number(6,1))", kDecrease},
        {u"alter table mm modify (n number(5,2))", kDecrease},
        {u"alter table mm modify (v number)", kKind},
        {u"alter table mm modify (x varchar2(10))", kKind},
        {u"alter table mm modify (n number(8,3))", u"ok 0"},
        {u"alter table mm modify (e integer)", u"ok 0"},
        {u"alter table mm modify (x number(*,4))", kDecrease},
        {u"select x, n, v from mm", u"1.5|1.25|a;"},
        {u"delete from mm", u"ok 1"},
        {u"alter table mm modify (x integer)", u"ok 0"},
        {u"insert into mm (x) values (2.5)", u"ok 1"},
        {u"select x from mm", u"3;"},
    });
}

// A numeric column keeps no text, whoever writes into the schema file: its
// check lets NULL, integers, doubles and blobs (the exact form) in, and
// refuses a text, also one SQLite cannot make a number of.
class NumericColumnFile : public HrTest {};

TEST_F(NumericColumnFile, TakesEveryStoredFormButText) {
    Run({u"create table NUMS (N number)"});
    c_.Close();
    SqliteHandle db = RawSchemaFile(store_);
    auto insert = [&](const std::string& value) {
        return sqlite3_exec(db.get(), ("INSERT INTO NUMS (N) VALUES (" + value + ")").c_str(), nullptr, nullptr, nullptr);
    };
    for (const char* value : {"NULL", "7", "-1.5", "x'01'"})
        EXPECT_EQ(insert(value), SQLITE_OK) << value << ": " << sqlite3_errmsg(db.get());
    for (const char* text : {"'abc'", "''", "'1 2'"}) {
        EXPECT_EQ(insert(text) & 0xff, SQLITE_CONSTRAINT) << text;
        EXPECT_NE(std::string(sqlite3_errmsg(db.get())).find("VELMO$N$N"), std::string::npos) << sqlite3_errmsg(db.get());
    }
}

// A row written runs its columns' checks and shaping triggers. A list of more
// than two constants there is built by SQLite into a small table again for
// every row (most of a restore's time once); no column of any type has one.
class ColumnChecksFile : public HrTest {};

TEST_F(ColumnChecksFile, BuildNoTableForEachRowWritten) {
    const char* const types[] = {"number",    "integer",      "number(12,2)",  "number(5,-2)", "float(10)",
                                 "float",     "binary_double", "binary_float", "varchar2(10)", "varchar2(5 char)",
                                 "char(3)",   "nchar(2)",     "date",          "timestamp",    "timestamp(3)",
                                 "timestamp(9)", "raw(4)"};
    std::u16string columns, values;
    int n = 0;
    for (const char* type : types) {
        columns += (n ? u", C" : u"C") + Utf8ToU16(std::to_string(n) + " " + type);
        values += Utf8ToU16((n ? ", ?" : "?") + std::to_string(n + 1));
        ++n;
    }
    Run({u"create table EVERY_TYPE (" + columns + u")"});
    c_.Close();
    SqliteHandle db = RawSchemaFile(store_);
    SqlStmt plan(db.get(), "EXPLAIN INSERT INTO EVERY_TYPE VALUES (" + U16ToUtf8(values) + ")");
    int ops = 0;
    std::vector<std::string> built;
    while (plan.Step()) {
        ++ops;
        if (plan.Text(1) == "OpenEphemeral") built.push_back(plan.Text(0));
    }
    EXPECT_GT(ops, 0);
    EXPECT_TRUE(built.empty()) << built.size() << " built, the first at " << built[0];
}

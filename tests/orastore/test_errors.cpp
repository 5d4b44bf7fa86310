#include "OracleSqlFixture.h"

#include <sqlite3.h>

#include <new>
#include <stdexcept>

#include "dbclient/DbProvider.h"
#include "orastore/OraErrors.h"
#include "orastore/SqliteUtil.h"

using OracleErrors = OracleSqlTest;

// What the store cannot read ends in the error an Oracle server gives, never
// in an internal error carrying the engine's own text.
TEST_F(OracleErrors, SyntaxAndNamesGiveOracleTexts) {
    Run({u"create table T1 (A number, B varchar2(10))", u"insert into T1 values (1, 'x')"});
    Check({
        {u"select * from dual where", u"ORA-00936: missing expression"},
        {u"select a, from T1", u"ORA-00936: missing expression"},
        {u"select a from T1 where a = 1 and", u"ORA-00936: missing expression"},
        {u"select a from T1 where a in ()", u"ORA-00936: missing expression"},
        {u"select a from T1 group by", u"ORA-00936: missing expression"},
        {u"select (1 from dual", u"ORA-00907: missing right parenthesis"},
        {u"select a from T1 where a in (1, 2", u"ORA-00907: missing right parenthesis"},
        {u"select 'abc from dual", u"ORA-01756: quoted string not properly terminated"},
        {u"select a b c from T1", u"ORA-00923: FROM keyword not found where expected"},
        {u"select 1 from dual) ", u"ORA-00933: SQL command not properly ended"},
        {u"selec 1 from dual", u"ORA-00900: invalid SQL statement"},
        {u"select nosuch from T1", u"ORA-00904: \"NOSUCH\": invalid identifier"},
        {u"insert into T1 (ZZ) values (1)", u"ORA-00904: \"ZZ\": invalid identifier"},
        {u"select a from T1 order by 5", u"ORA-01785: ORDER BY item must be the number of a SELECT-list expression"},
        {u"select a from T1 union select a, b from T1", u"ORA-01789: query block has incorrect number of result columns"},
        {u"select a from T1 where a = (select a, b from T1)", u"ORA-00913: too many values"},
        {u"select a from T1 group by count(*)", u"ORA-00934: group function is not allowed here"},
        {u"select * from T1 natural join T1 using (a)", u"ORA-00933: SQL command not properly ended"},
        {u"select 1/0 from dual", u"ORA-01476: divisor is equal to zero"},
        {u"select a / (a - 1) from T1", u"ORA-01476: divisor is equal to zero"},
        {u"select 7/2, -6/-3 from dual", u"3.5|2;"},
    });
}

// An exception other than an Oracle error, raised while a statement is worked
// on, reaches the client as an Oracle error too: the statement fails and is
// never sent on in a form it was not meant to have.
TEST(OraErrorOfException, EveryExceptionBecomesAnOracleText) {
    EXPECT_EQ(OraErrorOf(DbProviderError("ORA-00936: missing expression"), "rewrite"), "ORA-00936: missing expression");
    EXPECT_EQ(OraErrorOf(std::bad_alloc(), "rewrite"), "ORA-04030: out of process memory");
    EXPECT_EQ(OraErrorOf(std::out_of_range("vector"), "rewrite"),
              "ORA-00600: internal error code, arguments: [rewrite], [vector]");
}

// Forms SQLite refuses in its own words end in the error a server gives, or
// in the store's "unimplemented feature" naming what a server would have run.
TEST_F(OracleErrors, RefusedFormsGiveTheServersCodeOrNameWhatIsUnsupported) {
    Run({u"create table T1 (A number, B varchar2(10))", u"create table T2 (A number, C varchar2(10))",
         u"insert into T1 values (1, 'x')",
         u"create function F1 (n number) return number is begin return n; end;"});
    Check({
        // a server's codes
        {u"select upper(b) over () from T1", u"ORA-00923: FROM keyword not found where expected"},
        {u"select b from T1 where b like 'a%' escape 'xy'",
         u"ORA-01425: escape character must be character string of length 1"},
        {u"select * from T1 where (a, b) in (select a from T1)", u"ORA-00947: not enough values"},
        {u"select * from T1 where a in (select a, b from T1)", u"ORA-00913: too many values"},
        {u"with r (n) as (select 1 from dual union all select count(*) from r) select * from r",
         u"ORA-32486: unsupported operation in recursive branch of recursive WITH clause"},
        {u"select * from T1 join T2 using (nosuch)", u"ORA-00904: \"NOSUCH\": invalid identifier"},
        {u"select * from T1 x left outer T2 join y on 1 = 1", u"ORA-00905: missing keyword"},
        {u"select 1 from dual order by 1 union select 2 from dual", u"ORA-00933: SQL command not properly ended"},
        {u"create view V1 (X, Y) as select 1 from dual", u"ORA-01730: invalid number of column names specified"},
        {u"create view V1 as select nosuch_fn(a) x from T1", u"ORA-00904: \"NOSUCH_FN\": invalid identifier"},
        {u"select nosuch_pkg.fn(a) from T1", u"ORA-00904: \"NOSUCH_PKG\".\"FN\": invalid identifier"},
        {u"insert into nosuch.T1 values (2, 'y')", u"ORA-00942: table or view does not exist"},
        // what only SQLite or the store itself has is no name of a server's
        {u"select typeof(a), printf('%d', a) from T1", u"ORA-00904: \"TYPEOF\": invalid identifier"},
        {u"select \"printf\"('x') from dual", u"ORA-00904: \"printf\": invalid identifier"},
        {u"select ora_cmp(1, 2) from dual", u"ORA-00904: \"ORA_CMP\": invalid identifier"},
        {u"select * from json_each('[1]')", u"ORA-00904: \"JSON_EACH\": invalid identifier"},
        {u"update T1 set b = quote(b)", u"ORA-00904: \"QUOTE\": invalid identifier"},
        {u"merge into T1 t using T2 s on (t.a = s.a) when matched then update set t.b = typeof(s.c)",
         u"ORA-00904: \"TYPEOF\": invalid identifier"},
        {u"select * from sqlite_master", u"ORA-00942: table or view does not exist"},
        {u"select ora_hash('x') from dual", u"ORA-03001: unimplemented feature (function ORA_HASH)"},
        // what a server runs and the store does not
        {u"select median(a) over () from T1", u"ORA-03001: unimplemented feature (MEDIAN as an analytic function)"},
        {u"create index T1_U on T1 (upper(b))", u"ORA-03001: unimplemented feature (an index on an expression)"},
        {u"create unique index T1_A on T1 (a + 1, b)", u"ORA-03001: unimplemented feature (an index on an expression)"},
        {u"create index T1_AB on T1 (a desc, b)", u"ok 0"},
        {u"select count(distinct a) over (partition by b) from T1",
         u"ORA-03001: unimplemented feature (DISTINCT in an analytic function)"},
        {u"select 1 from T1 where lnnvl(a = 2)", u"ORA-03001: unimplemented feature (function LNNVL)"},
        {u"select percentile_cont(0.5) within group (order by a) from T1",
         u"ORA-03001: unimplemented feature (PERCENTILE_CONT ... WITHIN GROUP)"},
        {u"select dbms_random.value() from dual", u"ORA-03001: unimplemented feature (package DBMS_RANDOM)"},
        {u"select F1(a) from T1", u"ORA-03001: unimplemented feature (calling PL/SQL F1)"},
        {u"create table sqlite_x (a number)", u"ORA-03001: unimplemented feature (names beginning with SQLITE_)"},
    });
}

namespace {

std::u16string Repeated(std::u16string_view item, std::u16string_view between, int n) {
    std::u16string s;
    for (int i = 0; i < n; ++i) s += (i ? std::u16string(between) : std::u16string()) + std::u16string(item);
    return s;
}

// The limit the store's SQLite is built with, as its error texts quote it.
std::u16string SqliteLimit(int limit) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    const int value = sqlite3_limit(db, limit, -1);
    sqlite3_close(db);
    return Utf8ToU16(std::to_string(value));
}

}  // namespace

// More of SQLite's refusals, each in a server's words: a dotted name, HAVING
// without grouping, a write through a view, a RANGE offset over two keys, the
// limits SQLite is built with, and a form it names in its own words.
TEST_F(OracleErrors, MoreRefusalsGiveTheServersCodeOrNameTheLimit) {
    Run({u"create table T1 (A number, B varchar2(10))", u"insert into T1 values (1, 'x')",
         u"create view V1 as select a from T1"});
    const std::u16string unsupported = u"ORA-03001: unimplemented feature (";
    Check({
        {u"select x.T1.nosuch from T1", u"ORA-00904: \"X\".\"T1\".\"NOSUCH\": invalid identifier"},
        {u"select a from T1 having a > 1", u"ORA-00979: not a GROUP BY expression"},
        {u"insert into V1 values (2)", u"ORA-01732: data manipulation operation not legal on this view"},
        {u"select sum(a) over (order by a, b range between 1 preceding and current row) from T1",
         u"ORA-30486: invalid window aggregation group in the window specification"},
        {u"select greatest(" + Repeated(u"1", u",", 1100) + u") from dual",
         unsupported + u"a call with more than " + SqliteLimit(SQLITE_LIMIT_FUNCTION_ARG) + u" arguments)"},
        {Repeated(u"select 1 from dual", u" union all ", 1100),
         unsupported + u"more than " + SqliteLimit(SQLITE_LIMIT_COMPOUND_SELECT) +
             u" queries joined by UNION, INTERSECT or MINUS)"},
        {u"select " + Repeated(u"(", u"", 1100) + u"1" + Repeated(u")", u"", 1100) + u" from dual",
         unsupported + u"expressions nested deeper than " + SqliteLimit(SQLITE_LIMIT_EXPR_DEPTH) + u" levels)"},
        {u"select 1 from " + Repeated(u"T1", u", ", 70), unsupported + u"more than 64 tables in one query)"},
        {u"select 1 from T1 where b like '" + std::u16string(60000, u'%') + u"'",
         unsupported + u"LIKE patterns longer than " + SqliteLimit(SQLITE_LIMIT_LIKE_PATTERN_LENGTH) + u" bytes)"},
        {u"select raise(ignore) from dual", unsupported + u"RAISE() may only be used within a trigger-program)"},
    });
}

// Failures of the file or the session rather than of the statement are told
// by SQLite's result code, whatever its message; a code of none of them is
// the store's internal error.
TEST(OraErrorTextOfCode, FileAndSessionFailuresByTheirCode) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {SQLITE_BUSY, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {SQLITE_LOCKED_SHAREDCACHE, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"},
        {SQLITE_READONLY, "ORA-16000: database or pluggable database open for read-only access"},
        {SQLITE_CORRUPT, "ORA-01578: ORACLE data block corrupted"},
        {SQLITE_NOTADB, "ORA-01578: ORACLE data block corrupted"},
        {SQLITE_FULL, "ORA-01653: unable to extend table"},
        {SQLITE_NOMEM, "ORA-04030: out of process memory"},
        {SQLITE_INTERRUPT, "ORA-01013: user requested cancel of current operation"},
        {SQLITE_TOOBIG, "ORA-01489: result of string concatenation is too large"},
        {SQLITE_AUTH, "ORA-01031: insufficient privileges"},
        {SQLITE_IOERR_READ, "ORA-00600: internal error code, arguments: [store], [disk I/O error]"},
    };
    for (const auto& c : cases) EXPECT_EQ(OraErrorText(c.code, "a message of no rule", OraErrorContext{}), c.text) << c.code;
}

// Another session's write lock held past the wait: a statement gives the
// server's ORA-00054, also when the store's own reads for it (the table's
// columns, a sequence's number in the catalog) are the ones that meet the lock.
TEST_F(OracleErrors, AStatementThatMeetsAnotherSessionsLockGivesOra00054) {
    Run({u"create table L1 (A number primary key)", u"create sequence S1"});
    const struct {
        std::string file;
        std::u16string_view sql;
    } cases[] = {
        {StoreSchemaPath(store_, "DEMO"), u"select count(*) from L1"},
        {StoreCatalogPath(store_), u"select S1.nextval from dual"},
    };
    for (const auto& c : cases) {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(c.file.c_str(), &raw), SQLITE_OK);
        SqliteHandle holder(raw);
        ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        EXPECT_EQ(U16ToUtf8(Answer(c.sql)), "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired")
            << U16ToUtf8(c.sql);
    }
}

// A reserved word names no table, column, index or sequence unless it is
// quoted; quoted it names one, and the name is kept as written.
TEST_F(OracleErrors, AReservedWordNamesNothingNewUnlessQuoted) {
    Check({
        {u"create table comment (a number)", u"ORA-00903: invalid table name"},
        {u"create table demo.select (a number)", u"ORA-00903: invalid table name"},
        {u"create table r1 (a number, level number)", u"ORA-00904: : invalid identifier"},
        {u"create table r1 (size number)", u"ORA-00904: : invalid identifier"},
        {u"create table r1 (\"COMMENT\" number, \"size\" number, a number)", u"ok 0"},
        {u"create table \"TABLE\" (a number)", u"ok 0"},
        {u"alter table r1 add (date date)", u"ORA-00904: : invalid identifier"},
        {u"alter table r1 rename column a to level", u"ORA-00904: : invalid identifier"},
        {u"alter table r1 rename to view", u"ORA-00903: invalid table name"},
        {u"create index index on r1 (a)", u"ORA-00953: missing or invalid index name"},
        {u"create sequence select", u"ORA-02277: invalid sequence name"},
        {u"create index \"INDEX\" on r1 (\"COMMENT\")", u"ok 0"},
        {u"select column_name from user_tab_columns where table_name = 'R1' order by column_id", u"COMMENT;size;A;"},
        {u"select count(*) from \"TABLE\"", u"0;"},
        // Names that only look like keywords are no reserved words.
        {u"create table r2 (name varchar2(10), type number, text varchar2(5), key number, value number)", u"ok 0"},
    });
}

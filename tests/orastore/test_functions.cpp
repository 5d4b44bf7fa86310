#include "DialectDb.h"
#include "OracleSqlFixture.h"
#include "orastore/OraFunctionNames.h"

#include <set>

using Functions = OracleSqlTest;

TEST_F(Functions, DatesTextsBytesAndRaw) {
    Check({
        {u"select months_between(date '1995-02-02', date '1995-01-01'), months_between(date '2024-03-31', date '2024-02-29'),"
         u" months_between(date '2024-01-15', date '2024-03-15') from dual",
         u"1.032258064516129|1|-2;"},
        {u"select next_day(date '2024-05-17', 'MONDAY'), next_day(date '2024-05-17', 'fri'), next_day(date '2024-05-17', '水曜日')"
         u" from dual",
         u"2024/05/20 00:00:00|2024/05/24 00:00:00|2024/05/22 00:00:00;"},
        {u"select next_day(date '2024-05-17', 'FUNDAY') from dual", u"ORA-01846: not a valid day of the week"},
        {u"select translate('SQL*Plus User''s Guide', ' */''', '___'), translate('日本語', '本語', 'x'), translate('a', 'a', null)"
         u" from dual",
         u"SQL_Plus_Users_Guide|日x|<null>;"},
        {u"select lengthb('日本'), length('日本'), instrb('日本語本', '本', 1, 2), instrb('abcabc', 'c', -1), substrb('日本語', 4, 3),"
         u" substrb('日本語', 2, 4) || '|' from dual",
         u"6|2|10|6|本|    |;"},
        {u"select hextoraw('a1b'), rawtohex(hextoraw('ff')), utl_raw.cast_to_raw('ab'), sys.utl_raw.cast_to_varchar2('6162')"
         u" from dual",
         u"0A1B|FF|6162|ab;"},
        {u"select hextoraw('xyz') from dual", u"ORA-01465: invalid hex number"},
        {u"select nosuch_pkg.fn(1) from dual", u"ORA-00904: \"NOSUCH_PKG\".\"FN\": invalid identifier"},
    });
}

TEST_F(Functions, SessionContextStatisticsAndGuid) {
    Run({u"create table N (V number)", u"insert into N values (1)", u"insert into N values (2)", u"insert into N values (4)",
         u"insert into N values (9)", u"insert into N values (null)"});
    Check({
        {u"select sys_context('USERENV', 'CURRENT_USER'), sys_context('userenv', 'session_user'), userenv('LANGUAGE'),"
         u" sys_context('USERENV', 'ISDBA'), sys_context('MY_CTX', 'X') from dual",
         u"DEMO|DEMO|JAPANESE_JAPAN.AL32UTF8|TRUE|<null>;"},
        {u"alter session set current_schema = DEMO2", u"ok 0"},
        {u"select sys_context('USERENV', 'CURRENT_SCHEMA'), sys_context('USERENV', 'CURRENT_USER') from dual", u"DEMO2|DEMO;"},
        {u"select sys_context('USERENV', 'BOGUS') from dual", u"ORA-02003: invalid USERENV parameter"},
        {u"select round(variance(V), 6), var_pop(V), median(V), round(stddev(V), 6), count(V) from demo.N", u"12.666667|9.5|3|3.559026|4;"},
        {u"select median(V), stddev(V), variance(V), stddev_samp(V) from demo.N where V = 4", u"4|0|0|<null>;"},
        {u"select median(V), stddev(V) from demo.N where V > 100", u"<null>|<null>;"},
        {u"select length(sys_guid()), case when sys_guid() = sys_guid() then 'same' else 'new' end from dual", u"32|new;"},
    });
}

TEST_F(Functions, RegularExpressions) {
    Check({
        {u"select regexp_like('abc123', '^[a-z]+\\d+$'), regexp_like('ABC', '^abc$'), regexp_like('ABC', '^abc$', 'i') from dual",
         u"1|0|1;"},
        {u"select regexp_substr('foo=bar; x=y', '(\\w+)=(\\w+)', 1, 2, null, 2), regexp_substr('a,b,,c', '[^,]+', 1, 3),"
         u" regexp_substr('日本語', '.', 2) from dual",
         u"y|c|本;"},
        {u"select regexp_replace('a1b22c333', '\\d+', '#'), regexp_replace('a1b22c333', '\\d+', '#', 1, 2),"
         u" regexp_replace('John Smith', '(\\w+) (\\w+)', '\\2, \\1'), regexp_replace('abc', 'x') from dual",
         u"a#b#c#|a1b#c333|Smith, John|abc;"},
        {u"select regexp_instr('hello world', 'o', 1, 2), regexp_instr('hello world', 'o', 1, 1, 1), regexp_instr('日本語', '語'),"
         u" regexp_count('banana', 'an'), regexp_count('banana', 'a', 3) from dual",
         u"8|6|3|2|2;"},
        {u"select regexp_substr('abc', '(') from dual", u"ORA-12725: unmatched parentheses in regular expression"},
        {u"select regexp_like(null, 'a'), regexp_replace(null, 'a', 'b') from dual", u"<null>|<null>;"},
    });
}

namespace {

// The upper-case names of the functions an application defined on the connection.
std::set<std::string> DefinedFunctions(sqlite3* db) {
    std::set<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT DISTINCT upper(name) FROM pragma_function_list WHERE builtin = 0", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) names.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

}  // namespace

// The functions a store connection has are the rows of the store's table of
// functions that say so: a function added without its row (the kind of its
// result, narrow or wide, a text argument) would change answers unseen, and a
// row that claims one the connection lacks misleads the rewriter.
TEST(FunctionTable, TheConnectionsFunctionsAreTheRowsThatSaySo) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> bare(raw, sqlite3_close);
    DialectDb store;
    ASSERT_TRUE(store.Registered());
    std::set<std::string> added;
    for (const std::string& name : DefinedFunctions(store.Handle()))
        if (!DefinedFunctions(bare.get()).count(name)) added.insert(name);
    std::set<std::string> rows;
    for (const oradialect::StoreFunction& f : oradialect::functions::kTable)
        if (f.Has(oradialect::kOnConnection)) rows.emplace(f.name);
    EXPECT_EQ(added, rows);
    // Found in any case, and not past the table's ends.
    ASSERT_NE(oradialect::FindStoreFunction("to_Char"), nullptr);
    EXPECT_EQ(oradialect::FindStoreFunction("to_Char")->name, "TO_CHAR");
    for (const char* unknown : {"", "AAA", "ZZZ", "TO_CHA", "TO_CHARS", "ABS "})
        EXPECT_EQ(oradialect::FindStoreFunction(unknown), nullptr) << unknown;
}

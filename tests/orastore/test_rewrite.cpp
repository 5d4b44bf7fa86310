// Oracle statements run through the rewriter on SQLite: rows, values and
// column names as Oracle gives them.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "DialectDb.h"
#include "platform/Clock.h"

// Terms as the failures show them.
void PrintTo(const RewrittenOrderTerm& t, std::ostream* os) { *os << "{" << t.value << " | " << t.direction << " | " << t.keyColumn << "}"; }

namespace {

struct Case {
    const char* sql;
    std::vector<std::vector<std::string>> rows;
};

std::string Show(const QueryResult& r) {
    std::string s = "sql: " + r.sql + "\nerror: " + r.error + "\nrows:";
    for (const auto& row : r.rows) {
        s += "\n ";
        for (const auto& v : row) s += " [" + v + "]";
    }
    return s;
}

class Rewrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Registered());
        db.CreateSample();
    }
    void ExpectRows(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            const QueryResult r = db.Query(c.sql);
            EXPECT_EQ(r.error, "") << c.sql << "\n" << Show(r);
            EXPECT_EQ(r.rows, c.rows) << c.sql << "\n" << Show(r);
        }
    }
    DialectDb db;
};

TEST_F(Rewrite, RownumCountsRowsBeforeOrderBy) {
    ExpectRows({
        // Oracle takes the first rows as stored, then sorts only those.
        {"select ENAME from EMP where rownum <= 3 order by 1", {{"ALLEN"}, {"SMITH"}, {"WARD"}}},
        {"select ENAME from EMP where rownum < 3 order by ENAME desc", {{"SMITH"}, {"ALLEN"}}},
        {"select ENAME from EMP where 2 >= rownum order by 1", {{"ALLEN"}, {"SMITH"}}},
        {"select ENAME from EMP where ROWNUM = 1", {{"SMITH"}}},
        {"select ENAME from EMP where rownum = 2", {}},
        {"select count(*) from EMP where rownum > 0", {{"6"}}},
        {"select count(*) from EMP where rownum > 1", {{"0"}}},
        {"select count(*) from EMP where rownum > -1e300 and rownum <= 1e300", {{"6"}}},
        // The limit applies before aggregation and grouping.
        {"select count(*) as cu from EMP where rownum <= 4", {{"4"}}},
        {"select DEPTNO, count(*) from EMP where rownum <= 3 group by DEPTNO order by 1", {{"20", "1"}, {"30", "2"}}},
        // Other conditions filter before numbering.
        {"select ENAME from EMP where DEPTNO = 30 and rownum <= 1", {{"ALLEN"}}},
        {"select e.ENAME from EMP e where (e.DEPTNO = 20 or e.DEPTNO = 10) and rownum <= 2 order by e.ENAME",
         {{"JONES"}, {"SMITH"}}},
        // rownum in the select list numbers the rows.
        {"select rownum, ENAME from EMP where DEPTNO = 30", {{"1", "ALLEN"}, {"2", "WARD"}}},
        {"select ENAME, rownum from EMP where rownum <= 3 order by ENAME", {{"ALLEN", "2"}, {"SMITH", "1"}, {"WARD", "3"}}},
        // Top-N over a sorted subquery, and the paging idiom.
        {"select * from (select ENAME from EMP order by SAL desc) where rownum <= 2", {{"KING"}, {"JONES"}}},
        {"select ENAME from (select a.*, rownum rn from (select ENAME from EMP order by ENAME) a where rownum <= 4)"
         " where rn > 2",
         {{"JONES"}, {"KING"}}},
        // A join with rownum and ORDER BY: limit first, then sort.
        {"select e.ENAME, d.DNAME from EMP e, DEPT d where e.DEPTNO = d.DEPTNO and d.DEPTNO = 30 and rownum <= 1"
         " order by e.ENAME desc",
         {{"ALLEN", "SALES"}}},
        {"select * from DUAL where rownum = 1", {{"X"}}},
    });
}

TEST_F(Rewrite, OuterJoinsWithPlusMarks) {
    ExpectRows({
        {"select d.DNAME, e.ENAME from DEPT d, EMP e where e.DEPTNO(+) = d.DEPTNO and d.DEPTNO in (10, 40)"
         " order by 1",
         {{"ACCOUNTING", "KING"}, {"OPERATIONS", "<null>"}}},
        // The mark written with blanks, on the right side, with a constant condition in ON.
        {"select d.DNAME, e.ENAME from EMP e, DEPT d where d.DEPTNO = e.DEPTNO ( + ) and e.SAL (+) > 1000"
         " order by d.DEPTNO, e.ENAME",
         {{"ACCOUNTING", "KING"}, {"RESEARCH", "JONES"}, {"SALES", "ALLEN"}, {"SALES", "WARD"}, {"OPERATIONS", "<null>"}}},
        // The optional side is a subquery with GROUP BY (the column query of the sheets).
        {"select d.DNAME, pk.CU from DEPT d , (SELECT DEPTNO, count(*) CU FROM EMP GROUP BY DEPTNO) pk"
         " where pk.DEPTNO(+) = d.DEPTNO order by d.DEPTNO",
         {{"ACCOUNTING", "1"}, {"RESEARCH", "2"}, {"SALES", "2"}, {"OPERATIONS", "<null>"}}},
        // The optional table first in FROM: * keeps Oracle's column order.
        {"select * from EMP e, DEPT d where e.DEPTNO(+) = d.DEPTNO and d.DEPTNO = 40",
         {{"<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "<null>", "40", "OPERATIONS"}}},
        // Two optional tables, the second depending on the first.
        {"select d.DNAME, e.ENAME, m.ENAME from DEPT d, EMP e, EMP m where e.DEPTNO(+) = d.DEPTNO"
         " and m.EMPNO(+) = e.EMPNO and d.DEPTNO = 10",
         {{"ACCOUNTING", "KING", "KING"}}},
    });
}

TEST_F(Rewrite, DecodeNvlAndEmptyText) {
    ExpectRows({
        {"select decode(DEPTNO, 10, 'A', 20, 'R', 'other') from EMP where EMPNO in (7369, 7839, 7499) order by EMPNO",
         {{"R"}, {"other"}, {"A"}}},
        // NULL matches NULL in decode, unlike =.
        {"select decode(DEPTNO, NULL, 'none', 'some') from EMP where EMPNO = 7900", {{"none"}}},
        {"select decode(COMM, 0, 'zero') from EMP where EMPNO in (7839, 7369) order by EMPNO", {{"<null>"}, {"zero"}}},
        {"select decode('TABLE', 'TABLE', 0, 'VIEW', 1, 99), decode('X', 'TABLE', 0, 99) from dual", {{"0", "99"}}},
        {"select nvl(COMM, -1), nvl2(COMM, 'y', 'n') from EMP where EMPNO in (7369, 7499) order by EMPNO",
         {{"-1", "n"}, {"300", "y"}}},
        // '' is NULL.
        {"select count(*) from EMP where ENAME = ''", {{"0"}}},
        {"select nvl('', 'empty') from dual", {{"empty"}}},
        {"select '' as X from dual", {{"<null>"}}},
        // || treats NULL as empty, and an all-NULL result is NULL.
        {"select 'a' || NULL || 'b', NULL || NULL, 'n=' || 1.5 || '/' || 0.5 from dual", {{"ab", "<null>", "n=1.5/.5"}}},
        {"select ENAME || '-' || nvl(COMM, 0) from EMP where EMPNO = 7369", {{"SMITH-0"}}},
        // || has the precedence of +: 1 + 2 || 3 is (1 + 2) || 3, * binds tighter.
        {"select 1 + 2 || 3, 2 * 3 || 'x' from dual", {{"33", "6x"}}},
        // Division is exact, as on Oracle.
        {"select to_char(7 / 2), to_char(2 / 4 * 3), to_char(6 / 3) from dual", {{"3.5", "1.5", "2"}}},
        {"select upper('abc') || lower('DEF') as T from dual", {{"ABCdef"}}},
    });
}

TEST_F(Rewrite, ColumnNamesAsOracleGivesThem) {
    struct NameCase {
        const char* sql;
        std::vector<std::string> names;
    };
    const std::vector<NameCase> cases = {
        {"select count(*) as cu from EMP", {"CU"}},
        {"select count(*) from EMP", {"COUNT(*)"}},
        {"select e.ename, ENAME x, ENAME \"Mixed\" from EMP e", {"ENAME", "X", "Mixed"}},
        {"select nvl(comm, 0), sal + 1 from EMP", {"NVL(COMM,0)", "SAL+1"}},
        {"select min(SAL) as minSAL from EMP", {"MINSAL"}},
        {"select TEXT from (select 'a' as text from dual)", {"TEXT"}},
        {"select 1 as 区分, '→' as 参照 from dual", {"区分", "参照"}},
        {"select rownum, user, sysdate from dual", {"ROWNUM", "USER", "SYSDATE"}},
        {"select * from DEPT", {"DEPTNO", "DNAME"}},
        {"select d.*, 1 from DEPT d", {"DEPTNO", "DNAME", "1"}},
        {"select * from (select ENAME as n from EMP)", {"N"}},
        {"select TEXT, length(TYPE) as len from (select 'a' TEXT, 'b' TYPE from dual)", {"TEXT", "LEN"}},
    };
    for (const NameCase& c : cases) {
        const QueryResult r = db.Query(c.sql);
        EXPECT_EQ(r.error, "") << c.sql << "\n" << Show(r);
        EXPECT_EQ(r.names, c.names) << c.sql << "\n" << Show(r);
    }
}

TEST_F(Rewrite, UnionMinusDualUserAndNesting) {
    ExpectRows({
        {"select DEPTNO from DEPT minus select DEPTNO from EMP order by 1", {{"40"}}},
        // NULL sorts last, and first with DESC, as on Oracle.
        {"select COMM from EMP where EMPNO in (7369, 7499, 7839) order by COMM", {{"0"}, {"300"}, {"<null>"}}},
        {"select COMM from EMP where EMPNO in (7369, 7499, 7839) order by 1 desc", {{"<null>"}, {"300"}, {"0"}}},
        {"select COMM from EMP where EMPNO in (7369, 7499) order by COMM nulls first", {{"<null>"}, {"300"}}},
        {"select 1 as k, 'a' from dual union all select 2, 'b' from dual order by k desc", {{"2", "b"}, {"1", "a"}}},
        {"select user from dual", {{"SCOTT"}}},
        {"select * from dual", {{"X"}}},
        {"select DNAME from DEPT where DEPTNO in (select DEPTNO from EMP where SAL > (select avg(SAL) from EMP))"
         " order by 1",
         {{"ACCOUNTING"}, {"RESEARCH"}}},
        {"select count(*) from EMP where exists (select 1 from DEPT d where d.DEPTNO = EMP.DEPTNO and d.DNAME = 'SALES')",
         {{"2"}}},
        // Comments and CR LF line ends as the program sends them.
        {"select \r\n * \r\n from \"DEPT\" \r\n where \r\n(DEPTNO = 10 --&&SQLSORT,2\r\n)\r\n and \r\n rownum <= 5 \r\n"
         " order by \r\n1\r\n",
         {{"10", "ACCOUNTING"}}},
        {"select q'[it's]', n'x', 'a''b' from dual /* hint */", {{"it's", "x", "a'b"}}},
        // Parenthesised queries as a statement and as members of a compound query.
        {"(select 1 as k from dual) union all (select 2 from dual) order by 1", {{"1"}, {"2"}}},
        {"(select DNAME from DEPT where DEPTNO = 10)", {{"ACCOUNTING"}}},
        {"select count(*) from ((select 1 from dual) union (select 1 from dual))", {{"1"}}},
    });
}

TEST_F(Rewrite, CharacterFunctions) {
    ExpectRows({
        {"select substr('abcdef', 0, 2), substr('abcdef', 3), substr('abcdef', -2), substr('abc', 5)"
         " from dual",
         {{"ab", "cdef", "ef", "<null>"}}},
        {"select substr('日本語テキスト', 2, 3), length('日本語') from dual", {{"本語テ", "3"}}},
        {"select substr('日本語テキスト', -3, 5), substr('日本', 2, 9), substr(-12.5, 2) from dual", {{"キスト", "本", "12.5"}}},
        {"select instr('banana', 'an'), instr('banana', 'an', 1, 2), instr('banana', 'an', -1), instr('x', 'y') from dual",
         {{"2", "4", "4", "0"}}},
        {"select lpad('7', 3, '0'), rpad('ab', 5, '*-'), lpad('abcdef', 3), lpad('x', 0) from dual",
         {{"007", "ab*-*", "abc", "<null>"}}},
        {"select trim('  x  '), ltrim('xxy', 'x'), rtrim('yxx', 'x'), trim('   ') from dual", {{"x", "y", "y", "<null>"}}},
        {"select upper('ａbc'), replace('a-b-c', '-'), replace('abc', 'b', 'BB') from dual", {{"ＡBC", "abc", "aBBc"}}},
        {"select to_number('  12.50 '), to_number('1,234', '9,999'), mod(7, 3), trunc(2.789, 1) from dual",
         {{"12.5", "1234", "1", "2.7"}}},
        {"select count(*) from EMP where ENAME like 's%'", {{"0"}}},
        {"select trim(leading '0' from '0070'), trim(trailing 'x' from 'axx'), trim(both ' ' from ' b '),"
         " trim('x' from 'xcx') from dual",
         {{"70", "a", "b", "c"}}},
        {"select greatest(3, 7, 5), least('b', 'a'), greatest(1, NULL) from dual", {{"7", "a", "<null>"}}},
        {"select chr(65) || ascii('a'), initcap('hello wORLD-x1y') from dual", {{"A97", "Hello World-X1y"}}},
        {"select unique DEPTNO from EMP where DEPTNO = 30", {{"30"}}},
    });
}

TEST_F(Rewrite, DatesAndNumbersToText) {
    ExpectRows({
        {"select to_char(HIRED, 'YYYY/MM/DD HH24:MI:SS') from EMP where EMPNO = 7521", {{"1981/02/22 13:45:00"}}},
        {"select to_char(STAMP, 'YYYY/MM/DD HH24:MI:SS.FF') from EMP where EMPNO = 7369",
         {{"2024/01/05 12:34:56.500000"}}},
        {"select to_char(HIRED, 'DD-MON-YYYY Dy HH:MI AM'), to_char(HIRED, 'fmMonth DD') from EMP where EMPNO = 7839",
         {{"17-NOV-1981 Tue 08:05 AM", "November 17"}}},
        {"select to_char(HIRED) from EMP where EMPNO = 7839", {{"1981/11/17 08:05:09"}}},
        {"select to_char(SAL), to_char(0.5), to_char(-0.5), to_char(1e20), to_char(123.4500) from EMP where EMPNO = 7369",
         {{"800", ".5", "-.5", "100000000000000000000", "123.45"}}},
        {"select to_char(1234.5, '9,999.99'), to_char(-3, '000'), to_char(0.5, 'FM990.00'), to_char(12345, '999')"
         " from dual",
         {{" 1,234.50", "-003", "0.50", "####"}}},
        {"select to_char(0, '999'), to_char(0.5, '9.99'), to_char(-0.5, '9.99'), to_char(1234, '$9,999'),"
         " to_char(123, 'S999'), to_char(-5, '999MI'), to_char(5, 'FM999') from dual",
         {{"   0", "  .50", " -.50", " $1,234", "+123", "  5-", "5"}}},
        // NUMBER values too long for INTEGER and REAL are kept as BLOBs of their decimal text.
        {"select to_char(x), to_char(y), typeof(to_number('12345678901234567890123.45')),"
         " to_char(to_number('-0.12345678901234567890')), decode(x, cast('12345678901234567890123.450' as blob), 'same')"
         " from (select cast('12345678901234567890123.45' as blob) x, cast('-0.1234567890123456789' as blob) y)",
         {{"12345678901234567890123.45", "-.1234567890123456789", "blob", "-.1234567890123456789", "same"}}},
        {"select to_char(to_date('20240105123456','YYYYMMDDHH24MISS'), 'YYYY-MM-DD HH24:MI:SS') from dual",
         {{"2024-01-05 12:34:56"}}},
        {"select to_date('2024/01/05', 'YYYY/MM/DD HH24:MI:SS'), to_date('2024/1/5 7:3', 'YYYY/MM/DD HH24:MI')"
         " from dual",
         {{"2024-01-05 00:00:00", "2024-01-05 07:03:00"}}},
        {"select to_timestamp('2024010512345650','YYYYMMDDHH24MISSFF'),"
         " to_timestamp('2024/01/05 12:34:56.1234567', 'YYYY/MM/DD HH24:MI:SS.FF') from dual",
         {{"2024-01-05 12:34:56.500000", "2024-01-05 12:34:56.123456700"}}},
        {"select count(*) from EMP where HIRED >= to_date('1981/04/02', 'YYYY/MM/DD')", {{"2"}}},
        {"select to_char(DATE '2024-02-29', 'YYYYMMDD'), TIMESTAMP '2024-02-29 01:02:03' from dual",
         {{"20240229", "2024-02-29 01:02:03.000000"}}},
    });
}

TEST_F(Rewrite, ConversionErrorsAreOracleTexts) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"select to_date('2024/13/01', 'YYYY/MM/DD') from dual", "ORA-01843: not a valid month"},
        {"select to_date('2024/02/30', 'YYYY/MM/DD') from dual", "ORA-01839: date not valid for month specified"},
        {"select to_date('2024/01/05 25:00', 'YYYY/MM/DD HH24:MI') from dual", "ORA-01850: hour must be between 0 and 23"},
        {"select to_date('2024x01', 'YYYY\"-\"MM') from dual", "ORA-01861: literal does not match format string"},
        {"select to_date('2024/01/05 10', 'YYYY/MM/DD') from dual",
         "ORA-01830: date format picture ends before converting entire input string"},
        {"select to_date('2024', 'YYYY/ZZ') from dual", "ORA-01821: date format not recognized"},
        {"select to_date('abcd', 'YYYY') from dual",
         "ORA-01858: a non-numeric character was found where a numeric was expected"},
        {"select to_char(HIRED, 'YYYY-BAD') from EMP", "ORA-01821: date format not recognized"},
        {"select to_number('12a') from dual", "ORA-01722: invalid number"},
        {"select sysdate + 1e300 from dual", "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {"select to_char(12, 'X9Z') from dual", "ORA-01481: invalid number format model"},
    };
    for (const auto& [sql, error] : cases) {
        const QueryResult r = db.Query(sql);
        EXPECT_EQ(r.error, error) << sql << "\n" << Show(r);
    }
}

TEST_F(Rewrite, ClockUserAndHooks) {
    FixedClock clock(LocalTime{2024, 3, 9, 14, 5, 6, 789});
    ExpectRows({
        {"select sysdate, systimestamp, to_char(sysdate, 'YYYYMMDD') from dual",
         {{"2024-03-09 14:05:06", "2024-03-09 14:05:06.789000", "20240309"}}},
        // A date mask without a day: the current month's first day, as on Oracle.
        {"select to_date('2023', 'YYYY'), trunc(to_date('2024/03/09 10:11', 'YYYY/MM/DD HH24:MI')) from dual",
         {{"2023-03-01 00:00:00", "2024-03-09 00:00:00"}}},
    });
    EXPECT_EQ(RewriteOracleSql("select s.NEXTVAL, scott.\"Seq\".currval from dual", {"SCOTT"}),
              "select ora_nextval('S') AS \"NEXTVAL\", ora_currval('SCOTT.Seq') AS \"CURRVAL\" FROM (SELECT 'X' AS DUMMY) \"DUAL\"");
    EXPECT_EQ(RewriteOracleSql("select dbms_metadata.get_ddl('TABLE', 'EMP') as TEXT from dual", {"SCOTT"}),
              "select ora_get_ddl('TABLE', 'EMP') as \"TEXT\" FROM (SELECT 'X' AS DUMMY) \"DUAL\"");
    EXPECT_EQ(RewriteOracleSql("truncate table \"EMP\"", {}), "DELETE FROM \"EMP\"");
    EXPECT_EQ(RewriteOracleSql("TRUNCATE TABLE scott.emp;", {}), "DELETE FROM scott.emp");
    // USER is the context's user; a quote in it cannot end the literal.
    EXPECT_EQ(db.Query("select user from dual", "O'NEIL").rows, (std::vector<std::vector<std::string>>{{"O'NEIL"}}));
}

TEST_F(Rewrite, DateArithmeticAndRowLimitClauses) {
    FixedClock clock(LocalTime{2024, 3, 1, 6, 0, 0, 0});
    ExpectRows({
        {"select sysdate - 1, sysdate + 1/24, to_date('2024/03/01','YYYY/MM/DD') - to_date('2024/02/01','YYYY/MM/DD')"
         " from dual",
         {{"2024-02-29 06:00:00", "2024-03-01 07:00:00", "29"}}},
        {"select count(*) from EMP where HIRED > sysdate - 365 * 50", {{"5"}}},
        {"select HIRED + 1, HIRED - to_date('1981/02/01','YYYY/MM/DD'), SAL + COMM, SAL - 0.5, -SAL + 1, 1 + 2"
         " from EMP where EMPNO = 7521",
         {{"1981-02-23 13:45:00", "21.5729166666667", "1750", "1249.5", "-1249", "3"}}},
        {"select count(*) from EMP where SAL + nvl(COMM, 0) > 2000", {{"2"}}},
        {"select ENAME from EMP order by ENAME offset 1 rows fetch next 2 rows only", {{"JAMES"}, {"JONES"}}},
        {"select ENAME from EMP where EMPNO = 7369 for update", {{"SMITH"}}},
        {"select count(*) from EMP where DEPTNO ^= 30", {{"3"}}},
        {"select add_months(to_date('2024/01/31','YYYY/MM/DD'), 1), last_day(to_date('2023/02/10','YYYY/MM/DD')),"
         " extract(year from HIRED), extract(second from STAMP) from EMP where EMPNO = 7369",
         {{"2024-02-29 00:00:00", "2023-02-28 00:00:00", "1980", "56.5"}}},
    });
}

TEST_F(Rewrite, ActionStatements) {
    db.Exec("CREATE TABLE T (ID NUMBER, NAME VARCHAR2, D DATE)");
    for (const char* sql : {
             "insert into \"T\" values (\n1\n,'' \n,to_date('20240105000000','YYYYMMDDHH24MISS')\n)",
             "insert into T (ID, NAME) values (2, 'b' || '')",
             "update T set NAME = nvl(NAME, 'x') || '!' where ID = 1",
         }) {
        const QueryResult r = db.Query(sql);
        EXPECT_EQ(r.error, "") << Show(r);
    }
    EXPECT_EQ(db.Query("insert into T (ID, NAME) (select EMPNO, ENAME from EMP where EMPNO = 7369)").error, "");
    ExpectRows({{"select ID, NAME, D from T order by ID",
                 {{"1", "x!", "2024-01-05 00:00:00"}, {"2", "b", "<null>"}, {"7369", "SMITH", "<null>"}}}});
    // rownum in DELETE and UPDATE limits the rows touched; DELETE without FROM.
    EXPECT_EQ(db.Query("update T set NAME = 'upd' where NAME is not null and rownum <= 1").error, "");
    ExpectRows({{"select count(*) from T where NAME = 'upd'", {{"1"}}}});
    EXPECT_EQ(db.Query("update T t set t.NAME = t.NAME || '2' where t.NAME = 'upd'").error, "");
    ExpectRows({{"select count(*) from T where NAME = 'upd2'", {{"1"}}}});
    EXPECT_EQ(db.Query("delete T where rownum < 3").error, "");
    ExpectRows({{"select count(*) from T", {{"1"}}}});
    EXPECT_EQ(db.Query("truncate table T").error, "");
    ExpectRows({{"select count(*) from T", {{"0"}}}});
}

TEST_F(Rewrite, UnreadableTextGoesThroughUnchanged) {
    for (const char* sql : {"select 'abc from dual", "select \"abc from dual", "select 1 /* open", "select ((1) from dual",
                            "select 1) from dual", "create or replace procedure p is begin null; end;",
                            "BEGIN x := 'a' || ''; END;", ""}) {
        EXPECT_EQ(RewriteOracleSql(sql, {"U"}), sql);
    }
    // Broken statements the rewriter does read: SQLite refuses what comes out.
    for (const char* sql : {"select", "select from", "select , from t", "select * from where", "select a from t where and",
                            "select a from EMP where rownum", "select a from EMP e, where e.x(+) = y", "delete", "update",
                            "update set", "delete from", "update T t set", "select (+) from EMP where (+) = (+)",
                            "select a from EMP where rownum <= ", "select * from (", "select || from dual",
                            "select 1 from dual union", "(select 1 from dual) union all", "select * from EMP order by",
                            "select a.nextval from", "select sysdate - from dual", "select trim(from) from dual",
                            "select extract(from d) from dual", "insert into T (select)", "select case when end from dual"}) {
        const QueryResult r = db.Query(sql);
        EXPECT_NE(r.error, "") << sql << " -> " << r.sql;
    }
    // SQLite then refuses it with an error, never a crash.
    EXPECT_NE(db.Query("select 'abc from dual").error, "");
    EXPECT_NE(db.Query("select x(+) from EMP").error, "");
    // A double-quoted word is always a name, as on Oracle: never taken as a string.
    EXPECT_EQ(db.Query("select \"NOPE\" from dual").error, "no such column: NOPE");
}

// The ORDER BY that ends a statement is handed over as terms, as the
// rewritten text writes them: a wide NUMBER sorted on its keys names its
// column; a statement that goes on after its ORDER BY, or has none, gives none.
TEST(RewriteOrderTerms, TheEndingOrderByComesAsTerms) {
    DialectContext ctx{"U"};
    ctx.columnType = [](const std::string&, const std::string&, const std::string& column) -> std::string {
        return column == "V" ? "NUMBER" : column == "ID" ? "NUMBER(6)" : "";
    };
    ctx.columnNames = [](const std::string&, const std::string&) { return std::vector<std::string>{"ID", "V"}; };
    using Terms = std::vector<RewrittenOrderTerm>;
    const std::pair<const char*, Terms> cases[] = {
        {"select * from T order by ID", {{"ID", "NULLS LAST", ""}}},
        {"select * from T order by V, 1 desc", {{"ora_nkey(V)", "NULLS LAST", "V"}, {"1", "desc NULLS FIRST", ""}}},
        {"select * from T order by \"V\" asc nulls first", {{"ora_nkey(\"V\")", "asc nulls first", "\"V\""}}},
        {"select * from T order by 2", {{"ora_nkey(\"V\")", "NULLS LAST", "\"V\""}}},
        {"select * from T order by ID fetch first 5 rows only", {}},
        {"select * from T", {}},
        {"select count(*) over (order by V) from T", {}},
    };
    for (const auto& [sql, terms] : cases) {
        Terms order{{"stale", "", ""}};
        const std::string rewritten = RewriteOracleSql(sql, ctx, nullptr, &order);
        EXPECT_EQ(order, terms) << sql << "\n" << rewritten;
    }
}

TEST(RewriteFuzz, RandomTextNeverCrashes) {
    static const char* kPieces[] = {"select", "from", "where", "rownum", "<=", "(", ")", "(+)", ",", "'", "\"", "||",
                                    "decode", "order", "by", "and", "or", "union", "minus", "a", "b.c", "1", "--",
                                    "/*", "*/", "\n", "dual", "nvl", "user", "sysdate", ".", "*", "=", "group",
                                    "case", "end", "when", "between", "nextval", "x.nextval", "as", "''", "q'[", "]'"};
    std::mt19937 rng(12345);
    DialectDb db;
    for (int round = 0; round < 3000; ++round) {
        std::string sql = round % 2 ? "select " : "";
        const int n = static_cast<int>(rng() % 30);
        for (int i = 0; i < n; ++i) {
            if (rng() % 10 == 0) {
                sql += static_cast<char>(rng() % 256);
            } else {
                sql += kPieces[rng() % std::size(kPieces)];
                sql += ' ';
            }
        }
        std::string out;
        try {
            out = RewriteOracleSql(sql, {"U"});
        } catch (const DbProviderError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("ORA-", 0), 0u) << sql;
            continue;
        }
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db.Handle(), out.c_str(), -1, &stmt, nullptr) == SQLITE_OK && stmt) {
            for (int k = 0; k < 5 && sqlite3_step(stmt) == SQLITE_ROW; ++k) {
            }
        }
        sqlite3_finalize(stmt);
    }
    // Random masks and inputs for the conversion functions: an ORA- error or a value, never a crash.
    static const char kMaskChars[] = "YMDHISFRAPQWJ0123456789-/:. \",\"xyz9,.$SMIFXEGL";
    sqlite3_stmt* conv = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.Handle(),
                                 "select to_date(?1, ?2), to_timestamp(?1, ?2), to_char(?1, ?2), to_number(?1),"
                                 " to_char(to_date('2024/02/29 13:14:15','YYYY/MM/DD HH24:MI:SS'), ?2)",
                                 -1, &conv, nullptr),
              SQLITE_OK);
    for (int round = 0; round < 20000; ++round) {
        std::string mask, input;
        for (int i = static_cast<int>(rng() % 12); i > 0; --i) mask += kMaskChars[rng() % (sizeof kMaskChars - 1)];
        for (int i = static_cast<int>(rng() % 16); i > 0; --i) input += kMaskChars[rng() % (sizeof kMaskChars - 1)];
        sqlite3_bind_text(conv, 1, input.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(conv, 2, mask.c_str(), -1, SQLITE_TRANSIENT);
        const int rc = sqlite3_step(conv);
        if (rc != SQLITE_ROW) {
            EXPECT_EQ(std::string(sqlite3_errmsg(db.Handle())).rfind("ORA-", 0), 0u) << input << " / " << mask;
        }
        sqlite3_reset(conv);
    }
    sqlite3_finalize(conv);
    // Deep nesting is refused, not recursed into without end.
    const std::string deep = "select " + std::string(100000, '(') + "1" + std::string(100000, ')') + " from dual";
    EXPECT_EQ(RewriteOracleSql(deep, {"U"}), deep);
    // A long run of signs or operators at one level is read without deep recursion.
    std::string signs = "select ";
    for (int i = 0; i < 100000; ++i) signs += "- ";
    signs += "1 || 'a' from dual";
    EXPECT_FALSE(RewriteOracleSql(signs, {"U"}).empty());
}

// Queries put together from the dialect's features at random: every one must
// come out as SQL that SQLite runs.
TEST(RewriteFuzz, ComposedQueriesAlwaysRun) {
    DialectDb db;
    db.CreateSample();
    static const char* kItems[] = {"e.ENAME", "ENAME x", "nvl(e.COMM, 0)", "decode(e.DEPTNO, 10, 'A', NULL, 'N', 'B') k",
                                   "e.ENAME || '-' || e.SAL", "rownum", "sysdate - 1", "to_char(e.HIRED, 'YYYY/MM')",
                                   "e.SAL / 3", "'' as z", "user", "(select count(*) from DEPT) c", "e.*"};
    static const char* kConds[] = {"rownum <= 3", "e.SAL > 1000", "e.ENAME like 'S%'", "e.HIRED < sysdate",
                                   "e.DEPTNO in (select DEPTNO from DEPT where DNAME <> 'X')", "rownum = 1",
                                   "(e.COMM is null or e.COMM > 0)", "e.SAL between 100 and 3000", "1 < rownum"};
    std::mt19937 rng(777);
    for (int round = 0; round < 400; ++round) {
        std::string sql = "select ";
        const int items = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < items; ++i) sql += std::string(i ? ", " : "") + kItems[rng() % std::size(kItems)];
        static const char* kFroms[] = {
            " from EMP e, DEPT d where d.DEPTNO(+) = e.DEPTNO",
            " from EMP e where 1 = 1",
            " from (select * from EMP order by SAL desc) e where 1 = 1",
            " from EMP e, DEPT d, (select DEPTNO, count(*) CU from EMP group by DEPTNO) g"
            " where d.DEPTNO(+) = e.DEPTNO and g.DEPTNO(+) = d.DEPTNO and g.CU(+) > 0",
            " from EMP e, DEPT d where e.DEPTNO = d.DEPTNO and d.DNAME || 'x' <> decode(e.DEPTNO, 1, 'y', 'z')",
        };
        sql += kFroms[rng() % std::size(kFroms)];
        for (int i = static_cast<int>(rng() % 3); i > 0; --i) sql += std::string(" and ") + kConds[rng() % std::size(kConds)];
        const bool compound = rng() % 4 == 0;
        if (compound)
            sql += " union all select e.ENAME" + std::string(items > 1 ? ", NULL" : "") + (items > 2 ? ", NULL" : "") +
                   " from EMP e where rownum <= 1";
        if (rng() % 2) sql += (rng() % 2 || compound) ? " order by 1 desc" : " order by e.ENAME";
        if (round % 5 == 0) {
            // A grouped query over one table or subquery.
            sql = std::string("select ") + (rng() % 2 ? "distinct " : "") + "e.DEPTNO, count(*) n, max(e.SAL) " +
                  (rng() % 2 ? " from EMP e where 1 = 1" : " from (select * from EMP order by SAL) e where 1 = 1");
            for (int i = static_cast<int>(rng() % 3); i > 0; --i) sql += std::string(" and ") + kConds[rng() % std::size(kConds)];
            sql += " group by e.DEPTNO";
            if (rng() % 2) sql += " having count(*) > 0";
            if (rng() % 2) sql += " order by 2 desc, e.DEPTNO";
        }
        const QueryResult r = db.Query(sql);
        // Star items with a compound may not match in width: that is SQL's own error.
        if (sql.find("e.*") != std::string::npos && sql.find("union") != std::string::npos) continue;
        EXPECT_EQ(r.error, "") << sql << "\n" << r.sql;
    }
}

// Connections on several threads at once share nothing through the dialect.
TEST(RewriteThreads, ConcurrentConnectionsGiveTheSameResults) {
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            DialectDb db;
            db.CreateSample();
            for (int i = 0; i < 200; ++i) {
                const QueryResult r = db.Query(
                    "select to_char(HIRED, 'YYYY/MM/DD'), decode(DEPTNO, 10, 'A', 'B') || ENAME from EMP"
                    " where rownum <= 2 order by 1");
                if (r.error != "" || r.rows != std::vector<std::vector<std::string>>{{"1980/12/17", "BSMITH"},
                                                                                     {"1981/02/20", "BALLEN"}})
                    ++failures[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

}  // namespace

#include "HrFixture.h"
#include "SchemaFileState.h"

#include "orastore/OraDialect.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <regex>

// Statements a server refuses although SQLite alone would answer them.
using ServerErrors = HrTest;

TEST_F(ServerErrors, ColumnsOutsideGroupByAreRefused) {
    Check({
        {u"select last_name, count(*) from employees group by department_id", u"ORA-00979: not a GROUP BY expression"},
        {u"select department_id, count(*) from employees group by department_id having salary > 1",
         u"ORA-00979: not a GROUP BY expression"},
        {u"select department_id, count(*) from employees", u"ORA-00937: not a single-group group function"},
        {u"select job_id, count(*) from employees group by rollup(department_id)", u"ORA-00979: not a GROUP BY expression"},
        // qualified or not, aliased, inside functions and aggregates
        {u"select e.department_id, nvl(max(e.salary), 0) + 1 top from employees e where department_id < 50 "
         u"group by department_id order by 1",
         u"10|4401;20|13001;"},
        {u"select upper(substr(job_id, 1, 2)) j, count(*) n from employees group by upper(substr(job_id, 1, 2)) "
         u"having count(*) > 2 order by j",
         u"AD|4;"},
        {u"select extract(year from hire_date) y, count(*) from employees group by extract(year from hire_date) "
         u"having count(*) > 2 order by 1",
         u"2003|3;2005|3;"},
        {u"select count(*), max(salary) from employees", u"9|24000;"},
        // an outer row's column is one value inside a grouped subquery
        {u"select (select d.department_name || count(*) from employees e where e.department_id = d.department_id "
         u"group by e.department_id) from departments d where d.department_id = 20",
         u"Marketing2;"},
        {u"select last_name from employees group by count(*)", u"ORA-00934: group function is not allowed here"},
    });
}

TEST_F(ServerErrors, ScalarSubqueryOfSeveralRowsFails) {
    Check({
        {u"select (select last_name from employees) from dual",
         u"ORA-01427: single-row subquery returns more than one row"},
        {u"select last_name from employees where salary = (select salary from employees where department_id = 90)",
         u"ORA-01427: single-row subquery returns more than one row"},
        {u"select nvl((select last_name from employees where department_id = 20), 'none') from dual",
         u"ORA-01427: single-row subquery returns more than one row"},
        {u"update departments set department_name = (select last_name from employees) where department_id = 10",
         u"ORA-01427: single-row subquery returns more than one row"},
        // one row or none answer as before, correlated or not
        {u"select (select last_name from employees where employee_id = 100), "
         u"nvl((select last_name from employees where employee_id = 1), 'none') from dual",
         u"King|none;"},
        {u"select d.department_id, (select max(salary) from employees e where e.department_id = d.department_id), "
         u"(select e.last_name from employees e where e.employee_id = d.department_id + 90) from departments d order by 1",
         u"10|4400|King;20|13000|<null>;50|3500|<null>;90|24000|<null>;110|<null>|Whalen;"},
        {u"select count(*) from employees where department_id in (select department_id from departments)", u"8;"},
        {u"select count(*) from employees e where exists (select 1 from departments d where d.department_id = "
         u"e.department_id) and salary > (select max(salary) from employees where department_id = 50)",
         u"6;"},
    });
}

// ROWNUM in WHERE limits the rows before grouping and DISTINCT; over a join
// the store does not make that limit and says so.
TEST_F(ServerErrors, RownumBeforeGroupingOverAJoinIsNamedUnsupported) {
    const std::u16string unsupported =
        u"ORA-03001: unimplemented feature (ROWNUM in the WHERE clause of a grouped or DISTINCT query over a join)";
    Check({
        {u"select d.department_name, count(*) from departments d join employees e on e.department_id = d.department_id "
         u"where rownum <= 2 group by d.department_name",
         unsupported},
        {u"select d.department_name, count(*) from departments d, employees e where e.department_id = d.department_id "
         u"and rownum < 3 group by d.department_name",
         unsupported},
        {u"select distinct d.department_name from departments d join employees e on e.department_id = d.department_id "
         u"where rownum <= 2",
         unsupported},
        // one table, an ungrouped join, and a condition that limits nothing are answered
        {u"select count(*) from (select department_id from employees where rownum <= 4 group by department_id) ", u"2;"},
        {u"select count(*) from (select e.last_name from departments d join employees e on e.department_id = d.department_id "
         u"where rownum <= 2)",
         u"2;"},
        {u"select count(*) from departments d join employees e on e.department_id = d.department_id where rownum > 0",
         u"8;"},
    });
}

TEST_F(ServerErrors, MalformedQueriesGetTheParseErrorOfAServer) {
    Check({
        {u"select d where.from", u"ORA-00923: FROM keyword not found where expected"},
        {u"select last_name first last from employees", u"ORA-00923: FROM keyword not found where expected"},
        {u"select last_name from employees where salary", u"ORA-00920: invalid relational operator"},
        {u"select last_name from employees where salary > 1 and (department_id or 1 = 1)",
         u"ORA-00920: invalid relational operator"},
        {u"delete from employees where manager_id", u"ORA-00920: invalid relational operator"},
        {u"select e.last_name from employees e join departments d on d.department_id where 1 = 1",
         u"ORA-00920: invalid relational operator"},
        {u"select last_name from employees where salary > 1 x", u"ORA-00933: SQL command not properly ended"},
        // conditions that are sound
        {u"select count(*) from employees where not (salary between 3000 and 5000 or job_id like 'MK%') "
         u"and regexp_like(last_name, '^[A-K]') and manager_id is not null",
         u"3;"},
    });
}

using GroupingSets = HrTest;

TEST_F(GroupingSets, GrandTotalIsOneRowWithOrWithoutAggregates) {
    Check({
        // 7 department/job pairs, 5 departments (NULL among them), 7 jobs and one grand total
        {u"select count(*) from (select department_id, job_id from employees group by cube(department_id, job_id))",
         u"20;"},
        {u"select department_id, job_id from employees where department_id = 20 group by rollup(department_id, job_id) "
         u"order by 1, 2",
         u"20|MK_MAN;20|MK_REP;20|<null>;<null>|<null>;"},
        {u"select job_id from employees where department_id = 50 group by grouping sets ((job_id), ())",
         u"ST_CLERK;<null>;"},
        {u"select department_id, count(*) from employees where department_id in (10, 20) group by rollup(department_id) "
         u"order by 1",
         u"10|1;20|2;<null>|3;"},
        // GROUPING and GROUPING_ID aggregate nothing: the grand total stays one row
        {u"select department_id, grouping(department_id) from employees group by rollup(department_id) order by 2, 1",
         u"10|0;20|0;50|0;90|0;<null>|0;<null>|1;"},
        {u"select grouping_id(department_id, job_id) g, department_id from employees where department_id in (20, 50) "
         u"group by cube(department_id, job_id) order by 1, 2",
         u"0|20;0|20;0|50;1|20;1|50;2|<null>;2|<null>;2|<null>;3|<null>;"},
        {u"select job_id, grouping(job_id) from employees where department_id = 50 group by grouping sets (job_id, ()) "
         u"order by 2",
         u"ST_CLERK|0;<null>|1;"},
    });
}

TEST_F(GroupingSets, ColumnsKeepTheirNamesInEveryGrouping) {
    // The first grouping leaves job_id out; its column is still JOB_ID, in a view and in a table made of the query.
    Run({u"create view dept_jobs as select e.department_id, e.job_id, count(*) n from employees e "
         u"group by grouping sets (e.department_id, (e.department_id, e.job_id))",
         u"create table dept_job_rows as select department_id, job_id from employees group by rollup(job_id, department_id)"});
    Check({
        {u"select column_name from user_tab_columns where table_name = 'DEPT_JOBS' order by column_id",
         u"DEPARTMENT_ID;JOB_ID;N;"},
        {u"comment on column dept_jobs.job_id is 'the job, or none in a department total'", u"ok 0"},
        {u"select comments from user_col_comments where table_name = 'DEPT_JOBS' and column_name = 'JOB_ID'",
         u"the job, or none in a department total;"},
        {u"select department_id, job_id, n from dept_jobs where department_id = 20 order by job_id",
         u"20|MK_MAN|1;20|MK_REP|1;20|<null>|2;"},
        {u"select column_name from user_tab_columns where table_name = 'DEPT_JOB_ROWS' order by column_id",
         u"DEPARTMENT_ID;JOB_ID;"},
        {u"select count(*), count(job_id), count(department_id) from dept_job_rows", u"15|14|6;"},
    });
}

TEST_F(GroupingSets, GroupingMatchesColumnsHoweverQualifiedAndSorts) {
    Check({
        {u"select e.department_id, grouping(department_id) g, count(*) from employees e where department_id in (10, 20) "
         u"group by rollup(e.department_id) order by 2, 1",
         u"10|0|1;20|0|2;<null>|1|3;"},
        {u"select department_id, count(*) from employees e where department_id in (10, 20) group by rollup(department_id) "
         u"order by grouping(e.department_id) desc, e.department_id",
         u"<null>|3;10|1;20|2;"},
        {u"select department_id, sum(salary) from employees where department_id in (10, 20) group by rollup(department_id) "
         u"order by grouping_id(department_id), count(*) desc",
         u"20|19000;10|4400;<null>|23400;"},
    });
    // A view that labels its rows by GROUPING_ID of columns it groups qualified.
    Run({u"create view dept_totals as select case grouping_id(department_id, job_id) when 1 then 'DEPT TOTAL' "
         u"when 3 then 'GRAND TOTAL' end total, e.department_id, e.job_id, count(*) n from employees e "
         u"where e.department_id in (20, 50) group by grouping sets ((e.department_id, e.job_id), e.department_id, ())"});
    Check({{u"select nvl(total, '-'), department_id, job_id, n from dept_totals order by department_id, job_id",
            u"-|20|MK_MAN|1;-|20|MK_REP|1;DEPT TOTAL|20|<null>|2;-|50|ST_CLERK|2;DEPT TOTAL|50|<null>|2;"
            u"GRAND TOTAL|<null>|<null>|4;"}});
}

// A text compared with or stored into a date column is read by the session's format.
using ImplicitDates = HrTest;

TEST_F(ImplicitDates, TextsAreReadByTheSessionFormat) {
    Run({u"alter session set nls_date_format = 'YYYY-MM-DD'"});
    Check({
        {u"select last_name from employees where hire_date = '2003-06-17'", u"King;"},
        {u"select count(*) from employees where hire_date > '2003-06-17'", u"7;"},
        {u"select count(*) from employees e where '2005-01-01' <= e.hire_date and e.hire_date not in ('2005-09-21')",
         u"3;"},
        {u"select count(*) from employees where hire_date between '2003-01-01' and '2003-12-31'", u"3;"},
        {u"with h as (select hire_date d from employees) select count(*) from h where d > '2003-06-17'", u"7;"},
        // through a view, whose column types are read anew once it is replaced
        {u"create view emp_hires as select employee_id, hire_date from employees", u"ok 0"},
        {u"select count(*) from emp_hires where hire_date > '2003-06-17'", u"7;"},
        {u"create or replace view emp_hires as select employee_id, to_char(hire_date, 'YYYY-MM-DD') hire_date "
         u"from employees",
         u"ok 0"},
        {u"select employee_id from emp_hires where hire_date = '2003-06-17'", u"100;"},
        {u"select count(*) from departments d where exists (select 1 from employees e where e.department_id = "
         u"d.department_id and hire_date < '2002-01-01')",
         u"1;"},
        {u"select count(*) from employees where hire_date = 'June 17, 2003'",
         u"ORA-01858: a non-numeric character was found where a numeric was expected"},
        // MM takes a month's name, as a server does: the year 17
        {u"select count(*) from employees where hire_date = '17-JUN-03'", u"0;"},
        // separators are taken leniently, as a server does
        {u"select last_name from employees where hire_date = '2003/06/17'", u"King;"},
        // a text column compared with a text stays a text comparison
        {u"select count(*) from employees where job_id > '2003-06-17'", u"9;"},
        {u"insert into employees (employee_id, last_name, hire_date, job_id) values (300, 'Ito', '2013-06-17', 'IT_PROG')",
         u"ok 1"},
        {u"insert into employees values (301, 'Sato', '2014-02-03', 'IT_PROG', null, null, null)", u"ok 1"},
        {u"update employees set hire_date = '2013-06-18' where employee_id = 300", u"ok 1"},
        {u"select employee_id, to_char(hire_date, 'YYYYMMDD') from employees where hire_date >= '2013-01-01' order by 1",
         u"300|20130618;301|20140203;"},
        {u"update employees set hire_date = '18.06.2013 10:00' where employee_id = 300",
         u"ORA-01830: date format picture ends before converting entire input string"},
    });
    Run({u"alter session set nls_date_format = 'DD-MON-RR'"});
    Check({
        {u"select last_name from employees where hire_date = '17-JUN-03'", u"King;"},
        {u"select count(*) from employees where hire_date > '17-JUN-03'", u"9;"},
        {u"select count(*) from employees where hire_date = '17.06.2003'", u"ORA-01843: not a valid month"},
    });
}

// A DATE or TIMESTAMP taken as a text is formatted by the session's format.
TEST_F(ImplicitDates, DatesTakenAsTextsFollowTheSessionFormat) {
    Run({u"create table STAMPED (T timestamp(3))", u"insert into STAMPED values (timestamp '2013-06-17 10:11:12.5')"});
    const std::u16string king = u" from employees where employee_id = 100";
    Check({
        {u"select hire_date || '|' || concat(hire_date, '!')" + king, u"2003/06/17 00:00:00|2003/06/17 00:00:00!;"},
        {u"select T || '' from STAMPED", u"2013/06/17 10:11:12.500;"},
        // a literal is formatted as a column is; a TIMESTAMP literal has nine fractional digits
        {u"select date '2013-06-17' || '|' || timestamp '2013-06-17 10:11:12.5' from dual",
         u"2013/06/17 00:00:00|2013/06/17 10:11:12.500000000;"},
    });
    Run({u"alter session set nls_date_format = 'DD-MON-RR'", u"alter session set nls_timestamp_format = 'HH24:MI:SS.FF'"});
    Check({
        {u"select hire_date || ' x', 'x' || (hire_date + 1), concat(hire_date, '!')" + king,
         u"17-JUN-03 x|x18-JUN-03|17-JUN-03!;"},
        {u"select substr(hire_date, 4, 3), length(hire_date), upper(hire_date) || lower(hire_date)" + king,
         u"JUN|9|17-JUN-0317-jun-03;"},
        {u"select last_name from employees where hire_date like '%-05' and hire_date not like '%SEP%' order by 1",
         u"Davies;Fay;"},
        {u"select 'at ' || T from STAMPED", u"at 10:11:12.500;"},
        {u"select date '2013-06-17' || '', 'at ' || timestamp '2013-06-17 10:11:12.5' || '!', "
         u"date '2013-06-17' + 1 || 'x', cast(date '2013-06-17' as timestamp) || '' from dual",
         u"17-JUN-13|at 10:11:12.500000000!|18-JUN-13x|00:00:00.000000;"},
        {u"select count(*) from dual where date '2013-06-17' like '17-JUN%' and length(date '2013-06-17') = 9", u"1;"},
        // an analytic or KEEP aggregate of a date on either side
        {u"select max(hire_date) over () || '|' || '' || max(hire_date) over (order by salary)" + king,
         u"17-JUN-03|17-JUN-03;"},
        {u"select min(hire_date) keep (dense_rank first order by salary) || '' from employees", u"29-JAN-05;"},
        // || binds as + and - do: the date arithmetic before it is its left operand
        {u"select hire_date + 1 || 'x', hire_date - 1/2 || '', 1 + hire_date - 2 || '', hire_date - hire_date || 'd'" +
             king,
         u"18-JUN-03x|16-JUN-03|16-JUN-03|0d;"},
        {u"select 'x' || hire_date + 1" + king, u"ORA-01722: invalid number"},
        // a date's own forms are untouched
        {u"select to_char(hire_date, 'YYYY') || extract(month from hire_date)" + king, u"20036;"},
    });
}

// A text compared with a number is read as a number, as a server reads it:
// a text that is no number fails the statement.
using ImplicitNumbers = HrTest;

TEST_F(ImplicitNumbers, TextsComparedWithNumbersAreReadAsNumbers) {
    Run({u"create table CODES (C varchar2(10), N number)", u"insert into CODES values ('1', 1)",
         u"insert into CODES values ('01', 2)", u"insert into CODES values (' 3', 3)",
         u"insert into CODES values ('10', 4)", u"insert into CODES values (null, 5)"});
    Check({
        {u"select N from CODES where C = 1 order by N", u"1;2;"},
        {u"select N from CODES where C > 2 order by N", u"3;4;"},
        {u"select N from CODES where C in (3, 10) or C between 0 and 1.5 order by N", u"1;2;3;4;"},
        {u"select N from CODES where not C <> N order by N", u"1;3;"},
        // an arithmetic chain is one operand: ' 3' reads as 3 against employee_id - 99 too
        {u"select c.N from CODES c join employees e on e.employee_id - 99 = c.N where c.C = e.employee_id - 99",
         u"1;3;"},
        {u"select count(*) from employees where salary = '24000' or employee_id = '0101'", u"2;"},
        {u"select count(*) from dual where '1.0' = 1", u"1;"},
        // a text compared with a text stays a text comparison ('10' < '2')
        {u"select N from CODES where C = '1' or C > '2' order by N", u"1;"},
        {u"update CODES set N = N + 10 where C = 10", u"ok 1"},
        {u"insert into CODES values ('x', 6)", u"ok 1"},
        {u"select N from CODES where C = 1", u"ORA-01722: invalid number"},
        {u"delete from CODES where C between 1 and 2", u"ORA-01722: invalid number"},
        {u"select count(*) from employees where salary = 'abc'", u"ORA-01722: invalid number"},
        {u"select count(*) from employees where hire_date = 1",
         u"ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
    });
}

// A column's type comes from its expression: a text shaped like a stored date stays a text.
using ExpressionTypes = HrTest;

TEST_F(ExpressionTypes, TextsShapedLikeDatesStayTexts) {
    Check({
        {u"select to_char(hire_date, 'YYYY-MM-DD HH24:MI:SS'), nvl(null, '2013-06-17 10:11:12'), '2013-06-17 10:11:12', "
         u"decode(employee_id, 100, '2013-06-17 10:11:12'), case when salary > 0 then '2013-06-17 10:11:12.000001' end "
         u"from employees where employee_id = 100",
         u"2003-06-17 00:00:00|2013-06-17 10:11:12|2013-06-17 10:11:12|2013-06-17 10:11:12|2013-06-17 10:11:12.000001;"},
        {u"with w as (select to_char(hire_date, 'YYYY-MM-DD HH24:MI:SS') t from employees where employee_id = 100) "
         u"select t, w.t || '' from w",
         u"2003-06-17 00:00:00|2003-06-17 00:00:00;"},
        {u"select x from (select '2013-06-17 10:11:12' x from dual) union all select to_char(sysdate, 'x') from dual "
         u"where 1 = 0",
         u"2013-06-17 10:11:12;"},
        {u"create table hire_texts as select to_char(hire_date, 'YYYY-MM-DD HH24:MI:SS') t, hire_date d, "
         u"'2013-06-17 10:11:12' lit from employees where employee_id = 100",
         u"ok 0"},
        {u"select column_name, data_type from user_tab_columns where table_name = 'HIRE_TEXTS' order by column_id",
         u"T|VARCHAR2;D|DATE;LIT|VARCHAR2;"},
        {u"select t, d, lit from hire_texts", u"2003-06-17 00:00:00|2003/06/17 00:00:00|2013-06-17 10:11:12;"},
        // and dates stay dates
        {u"select hire_date + 1, trunc(hire_date), nvl(hire_date, sysdate), case when 1 = 1 then hire_date end, "
         u"(select max(e2.hire_date) from employees e2 where e2.department_id = e.department_id), "
         u"to_date('2013-06-17', 'YYYY-MM-DD') from employees e where employee_id = 100",
         u"2003/06/18 00:00:00|2003/06/17 00:00:00|2003/06/17 00:00:00|2003/06/17 00:00:00|2005/09/21 00:00:00|"
         u"2013/06/17 00:00:00;"},
    });
}

// CHECK constraints hold while enabled, as on a server.
using CheckConstraints = HrTest;

TEST_F(CheckConstraints, EnabledChecksRefuseRowsAndFollowTheirState) {
    Run({u"alter table employees add constraint emp_salary_min check (salary > 0)"});
    Check({
        {u"update employees set salary = -1 where employee_id = 100", u"ORA-02290: check constraint (DEMO.EMP_SALARY_MIN) violated"},
        {u"insert into employees (employee_id, last_name, hire_date, job_id, salary) values (1, 'X', sysdate, 'J', 0)",
         u"ORA-02290: check constraint (DEMO.EMP_SALARY_MIN) violated"},
        // NULL is no violation
        {u"insert into employees (employee_id, last_name, hire_date, job_id) values (1, 'X', sysdate, 'J')", u"ok 1"},
        {u"create table grades (grade varchar2(1) check (grade in ('A', 'B')), lo number, hi number, "
         u"constraint grades_range check (lo <= hi))",
         u"ok 0"},
        {u"insert into grades values ('C', 1, 2)", u"ORA-02290: check constraint (DEMO.SYS_C0000007) violated"},
        {u"insert into grades values ('A', 3, 2)", u"ORA-02290: check constraint (DEMO.GRADES_RANGE) violated"},
        {u"insert into grades values ('B', 2, 3)", u"ok 1"},
        // DISABLE lets such rows in; ENABLE checks them unless NOVALIDATE
        {u"alter table grades disable constraint grades_range", u"ok 0"},
        {u"insert into grades values ('A', 9, 1)", u"ok 1"},
        {u"alter table grades enable constraint grades_range",
         u"ORA-02293: cannot validate (DEMO.GRADES_RANGE) - check constraint violated"},
        {u"insert into grades values ('A', 8, 1)", u"ok 1"},
        {u"alter table grades enable novalidate constraint grades_range", u"ok 0"},
        {u"insert into grades values ('A', 7, 1)", u"ORA-02290: check constraint (DEMO.GRADES_RANGE) violated"},
        {u"select count(*) from grades", u"3;"},
        {u"alter table grades enable validate constraint grades_range",
         u"ORA-02293: cannot validate (DEMO.GRADES_RANGE) - check constraint violated"},
        {u"alter table employees add constraint emp_salary_max check (salary < 20000)",
         u"ORA-02293: cannot validate (DEMO.EMP_SALARY_MAX) - check constraint violated"},
        {u"alter table employees add constraint emp_salary_max check (salary < 20000) enable novalidate", u"ok 0"},
        {u"update employees set salary = 21000 where employee_id = 101",
         u"ORA-02290: check constraint (DEMO.EMP_SALARY_MAX) violated"},
        {u"select constraint_name, status, validated from user_constraints where table_name = 'GRADES' order by 1",
         u"GRADES_RANGE|ENABLED|NOT VALIDATED;SYS_C0000007|ENABLED|VALIDATED;"},
        // the condition sees the value as stored: rounded to the scale, padded to the length
        {u"create table fitted (amount number(6,2) check (amount <= 10), code char(3) check (code = 'ab ' and length(code) = 3))",
         u"ok 0"},
        {u"insert into fitted values (10.004, 'ab')", u"ok 1"},
        {u"update fitted set amount = 9.996, code = 'ab'", u"ok 1"},
        {u"insert into fitted values (10.005, 'ab')", u"ORA-02290: check constraint (DEMO.SYS_C0000008) violated"},
        {u"select amount, code || '.' from fitted", u"10|ab .;"},
    });
}

using ForeignKeys = HrTest;

TEST_F(ForeignKeys, EnabledKeysRefuseOrphansAndFollowTheirState) {
    Run({u"alter table employees add constraint emp_dept_fk foreign key (department_id) references departments"});
    const std::u16string parentMissing = u"ORA-02291: integrity constraint (DEMO.EMP_DEPT_FK) violated - parent key not found";
    const std::u16string childFound = u"ORA-02292: integrity constraint (DEMO.EMP_DEPT_FK) violated - child record found";
    const std::u16string notValid = u"ORA-02298: cannot validate (DEMO.EMP_DEPT_FK) - parent keys not found";
    auto hire = [](const char16_t* id, const char16_t* dept) {
        return std::u16string(u"insert into employees (employee_id, last_name, hire_date, job_id, department_id) values (") +
               id + u", 'X', sysdate, 'J', " + dept + u")";
    };
    Check({
        // the child: a key must have its parent row; NULL passes; the stored (rounded) key counts
        {hire(u"1", u"30"), parentMissing},
        {hire(u"1", u"null"), u"ok 1"},
        {hire(u"2", u"20.4"), u"ok 1"},
        {u"update employees set department_id = 30 where employee_id = 100", parentMissing},
        {u"update employees set department_id = 110 where employee_id = 178", u"ok 1"},
        // the parent: no row with children goes, no key with children changes
        {u"delete from departments where department_id = 110", childFound},
        {u"update departments set department_id = 30 where department_id = 10", childFound},
        {u"update departments set department_name = 'Admin', department_id = 10 where department_id = 10", u"ok 1"},
        {u"insert into departments values (30, 'Purchasing')", u"ok 1"},
        {u"update departments set department_id = 40 where department_id = 30", u"ok 1"},
        {u"delete from departments where department_id = 40", u"ok 1"},
        // the keys hold on while either table is rebuilt or renamed
        {u"alter table departments add (region varchar2(10))", u"ok 0"},
        {u"alter table employees rename column department_id to dept_id", u"ok 0"},
        {u"alter table departments rename to divisions", u"ok 0"},
        {u"delete from divisions where department_id = 110", childFound},
        {u"update employees set dept_id = 30 where employee_id = 100", parentMissing},
        {u"alter table divisions rename to departments", u"ok 0"},
        {u"alter table employees rename column dept_id to department_id", u"ok 0"},
        {u"drop table departments", u"ORA-02449: unique/primary keys in table referenced by foreign keys"},
        {u"truncate table departments", u"ORA-02266: unique/primary keys in table referenced by enabled foreign keys"},
        // DISABLE lets orphans in; ENABLE checks the rows there unless NOVALIDATE
        {u"alter table employees disable constraint emp_dept_fk", u"ok 0"},
        {hire(u"3", u"30"), u"ok 1"},
        {u"delete from departments where department_id = 110", u"ok 1"},
        {u"alter table employees enable constraint emp_dept_fk", notValid},
        {u"alter table employees enable novalidate constraint emp_dept_fk", u"ok 0"},
        {hire(u"4", u"40"), parentMissing},
        {u"select status, validated, delete_rule from user_constraints where constraint_name = 'EMP_DEPT_FK'",
         u"ENABLED|NOT VALIDATED|NO ACTION;"},
        {u"alter table employees enable validate constraint emp_dept_fk", notValid},
        {u"delete from employees where department_id in (30, 110)", u"ok 2"},
        {u"alter table employees enable validate constraint emp_dept_fk", u"ok 0"},
        {u"alter table employees add constraint emp_mgr_fk foreign key (manager_id) references employees",
         u"ORA-02298: cannot validate (DEMO.EMP_MGR_FK) - parent keys not found"},
        // a table that refers to itself: a row may be its own parent
        {u"alter table employees add constraint emp_mgr_fk foreign key (manager_id) references employees enable novalidate",
         u"ok 0"},
        {u"insert into employees (employee_id, last_name, hire_date, job_id, manager_id) values (300, 'S', sysdate, 'J', 300)",
         u"ok 1"},
        {u"delete from employees where employee_id = 101",
         u"ORA-02292: integrity constraint (DEMO.EMP_MGR_FK) violated - child record found"},
        {u"delete from employees where employee_id = 300", u"ok 1"},
    });
}

TEST_F(ForeignKeys, KeysOfSeveralColumnsDeleteRulesAndDroppedParents) {
    Run({u"create table projects (dept number(4), code varchar2(5), name varchar2(20), constraint projects_pk "
         u"primary key (dept, code))",
         u"create table tasks (id number primary key, dept number(4), code varchar2(5), constraint task_project "
         u"foreign key (dept, code) references projects (dept, code) on delete cascade)",
         u"create table notes (id number, emp number(6) constraint note_emp references employees on delete set null)",
         u"insert into projects values (10, 'A', 'Alpha')", u"insert into projects values (20, 'A', 'Beta')",
         u"insert into notes values (1, 202)"});
    Check({
        {u"insert into tasks values (1, 10, 'A')", u"ok 1"},
        {u"insert into tasks values (2, 10, 'B')",
         u"ORA-02291: integrity constraint (DEMO.TASK_PROJECT) violated - parent key not found"},
        {u"insert into tasks values (3, null, 'B')", u"ok 1"},
        {u"insert into tasks values (4, 20, null)", u"ok 1"},
        {u"insert into tasks values (5, 20, 'A')", u"ok 1"},
        {u"update projects set code = 'Z' where dept = 20",
         u"ORA-02292: integrity constraint (DEMO.TASK_PROJECT) violated - child record found"},
        // ON DELETE CASCADE takes the children along, SET NULL empties their key
        {u"delete from projects where dept = 10", u"ok 1"},
        {u"select id from tasks order by id", u"3;4;5;"},
        {u"delete from employees where employee_id = 202", u"ok 1"},
        {u"select id, emp from notes", u"1|<null>;"},
        {u"select constraint_name, delete_rule from user_constraints where constraint_type = 'R' order by 1",
         u"NOTE_EMP|SET NULL;TASK_PROJECT|CASCADE;"},
        {u"drop table projects", u"ORA-02449: unique/primary keys in table referenced by foreign keys"},
        {u"drop table projects cascade constraints", u"ok 0"},
        {u"select count(*) from user_constraints where table_name = 'TASKS'", u"1;"},
        {u"insert into tasks values (6, 99, 'Z')", u"ok 1"},
        // a dropped child leaves its parent free
        {u"drop table notes", u"ok 0"},
        {u"truncate table employees", u"ok 0"},
    });
}

// A key that foreign keys refer to is dropped or disabled, or loses a column,
// only with them (CASCADE).
TEST_F(ForeignKeys, ReferencedKeysAreDroppedOrDisabledOnlyWithTheirForeignKeys) {
    Run({u"create table kinds (id number constraint kinds_pk primary key, code varchar2(5) constraint kinds_code unique)",
         u"create table items (id number constraint items_pk primary key, kind number constraint item_kind references kinds, "
         u"code varchar2(5) constraint item_code references kinds (code), parent number constraint item_parent references items)",
         u"insert into kinds values (1, 'A')", u"insert into items values (1, 1, 'A', null)",
         u"insert into items values (2, 1, 'A', 1)"});
    const std::u16string referenced = u"ORA-02273: this unique/primary key is referenced by some foreign keys";
    const std::u16string states = u"select constraint_name, status from user_constraints where table_name in ('KINDS', "
                                  u"'ITEMS') and constraint_type <> 'C' order by 1";
    Check({
        {u"alter table kinds drop primary key", referenced},
        {u"alter table kinds drop constraint kinds_code", referenced},
        {u"alter table kinds drop column id", u"ORA-12992: cannot drop parent key column"},
        {u"alter table kinds disable primary key", u"ORA-02297: cannot disable constraint (DEMO.KINDS_PK) - dependencies exist"},
        {u"alter table kinds modify constraint kinds_code disable",
         u"ORA-02297: cannot disable constraint (DEMO.KINDS_CODE) - dependencies exist"},
        // the table's own key counts too
        {u"alter table items drop constraint items_pk", referenced},
        {u"alter table items drop (id, kind)", u"ORA-12992: cannot drop parent key column"},
        {u"alter table items disable constraint items_pk",
         u"ORA-02297: cannot disable constraint (DEMO.ITEMS_PK) - dependencies exist"},
        {u"update kinds set id = 2", u"ORA-02292: integrity constraint (DEMO.ITEM_KIND) violated - child record found"},
        // CASCADE disables the keys that refer to it; a disabled one stops a drop, not a disable
        {u"alter table kinds disable primary key cascade", u"ok 0"},
        {states, u"ITEMS_PK|ENABLED;ITEM_CODE|ENABLED;ITEM_KIND|DISABLED;ITEM_PARENT|ENABLED;KINDS_CODE|ENABLED;KINDS_PK|DISABLED;"},
        {u"insert into items values (3, 9, null, null)", u"ok 1"},
        {u"alter table kinds enable primary key", u"ok 0"},
        {u"alter table kinds drop primary key", referenced},
        {u"alter table items disable constraint items_pk cascade", u"ok 0"},
        {u"insert into items values (4, null, null, 99)", u"ok 1"},
        // CASCADE drops them
        {u"alter table kinds drop column code cascade constraints", u"ok 0"},
        {u"alter table items drop primary key cascade", u"ok 0"},
        {u"alter table kinds drop constraint kinds_pk cascade", u"ok 0"},
        {states, u""},
        {u"insert into items values (5, 7, 'Z', 8)", u"ok 1"},
        {u"delete from kinds", u"ok 1"},
    });
}

// A schema file of an older make kept its constraints in the dictionary but
// had no triggers to enforce them; opening it makes them once.
class OlderSchemaFile : public HrTest {
protected:
    SqliteHandle RawFile() const { return RawSchemaFile(store_); }
    // The file's format and its triggers, name and text.
    std::string State() const { return SchemaFileState(store_, "trigger"); }
};

TEST_F(OlderSchemaFile, OpeningItMakesTheTriggersOfItsConstraintsOnce) {
    Run({u"alter table employees add constraint emp_dept_fk foreign key (department_id) references departments",
         u"alter table employees add constraint emp_salary_min check (salary > 0)"});
    c_.Close();
    const std::string made = State();
    ASSERT_NE(made.find("VELMO$FK$EMP_DEPT_FK$INSERT"), std::string::npos);
    ASSERT_NE(made.find("VELMO$CK$9$EMPLOYEES$EMP_SALARY_MIN$INSERT"), std::string::npos);
    ASSERT_NE(made.find("VELMO$FIT$9$EMPLOYEES$SALARY$INSERT"), std::string::npos);
    {
        // as an earlier version left it, with a row a server would not have taken
        SqliteHandle db = RawFile();
        SqlStmt s(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name NOT LIKE 'VELMO$ID$%'");
        std::vector<std::string> names;
        while (s.Step()) names.push_back(s.Text(0));
        for (const std::string& name : names) SqlExec(db.get(), "DROP TRIGGER " + SqlQuoteName(name));
        SqlExec(db.get(), "PRAGMA user_version = 1");
        SqlExec(db.get(), "INSERT INTO EMPLOYEES (EMPLOYEE_ID, LAST_NAME, HIRE_DATE, JOB_ID, SALARY, DEPARTMENT_ID) "
                          "VALUES (300, 'Old', '2001-01-01 00:00:00', 'J', -5, 999)");
    }
    ASSERT_EQ(State().find("VELMO$FK$"), std::string::npos);

    Connect(c_);
    EXPECT_EQ(State(), made);  // the same triggers CREATE and ALTER TABLE made, and the file current
    Check({
        {u"insert into employees (employee_id, last_name, hire_date, job_id, department_id) values (1, 'X', sysdate, 'J', 30)",
         u"ORA-02291: integrity constraint (DEMO.EMP_DEPT_FK) violated - parent key not found"},
        {u"update employees set salary = -1 where employee_id = 100", u"ORA-02290: check constraint (DEMO.EMP_SALARY_MIN) violated"},
        {u"delete from departments where department_id = 90",
         u"ORA-02292: integrity constraint (DEMO.EMP_DEPT_FK) violated - child record found"},
        {u"update employees set salary = 1234.567 where employee_id = 100", u"ok 1"},
        // the rows there are kept as they are
        {u"select employee_id, salary, department_id from employees where employee_id in (100, 300) order by 1",
         u"100|1234.57|90;300|-5|999;"},
    });
    c_.Close();
    const std::string remade = State();
    Connect(c_);
    c_.Close();
    EXPECT_EQ(State(), remade);
}

// The make before named a table's triggers by table and column or constraint
// joined with '$', so that tables X$Y (constraint Z) and X (constraint Y$Z)
// shared names and the later table's trigger took the other's place: opening
// such a file makes every trigger anew under its own name.
TEST_F(OlderSchemaFile, TriggersNamedAlikeAreMadeAnewUnderTheirOwnNames) {
    Run({u"create table \"X$Y\" (a number(5,2) constraint z check (a > 0), k number generated always as identity)",
         u"create table x (a number(5,2) constraint \"Y$Z\" check (a < 10))", u"create index x_a on x (a)",
         u"alter table x add constraint x_uk unique (a) enable novalidate"});
    c_.Close();
    const std::string made = State();
    {
        // the same triggers under the names the earlier make gave them, made in turn, each replacing its namesake
        SqliteHandle db = RawFile();
        std::vector<std::pair<std::string, std::string>> triggers;
        SqlStmt s(db.get(), "SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' ORDER BY rowid");
        while (s.Step()) triggers.emplace_back(s.Text(0), s.Text(1));
        const std::regex length(R"(VELMO\$(CK|FIT|ID|KEY)\$[0-9]+\$)");
        for (const auto& [name, sql] : triggers) SqlExec(db.get(), "DROP TRIGGER " + SqlQuoteName(name));
        for (const auto& [name, sql] : triggers) {
            const std::string old = std::regex_replace(name, length, "VELMO$$$1$$");
            SqlExec(db.get(), "DROP TRIGGER IF EXISTS " + SqlQuoteName(old));
            SqlExec(db.get(), std::regex_replace(sql, length, "VELMO$$$1$$"));
        }
        SqlExec(db.get(), "PRAGMA user_version = 2");
    }
    ASSERT_NE(State().find("VELMO$CK$X$Y$Z$INSERT"), std::string::npos);
    ASSERT_EQ(State().find("VELMO$CK$3$X$Y$Z$INSERT"), std::string::npos);

    Connect(c_);
    EXPECT_EQ(State(), made);
    Check({
        {u"insert into \"X$Y\" (a) values (-1)", u"ORA-02290: check constraint (DEMO.Z) violated"},
        {u"insert into \"X$Y\" (a, k) values (1, 5)", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"insert into x values (11)", u"ORA-02290: check constraint (DEMO.Y$Z) violated"},
        {u"insert into x values (1.001)", u"ok 1"},
        {u"insert into x values (1)", u"ORA-00001: unique constraint (DEMO.X_UK) violated"},
    });
}

// A schema file made while a TIMESTAMP kept microseconds: the checks of its
// TIMESTAMP columns took six fractional digits and a TIMESTAMP(6) had no
// shape trigger. Opening it lets them keep nine, the rows there as they were.
TEST_F(OlderSchemaFile, TimestampColumnsOfTheEarlierMakeTakeNineDigits) {
    Run({u"create table STAMPS (ID number, T3 timestamp(3), T6 timestamp, T9 timestamp(9), D date)",
         u"insert into STAMPS values (1, timestamp '2024-01-05 10:00:00.125', timestamp '2024-01-05 10:00:00.123456', "
         u"timestamp '2024-01-05 10:00:00.5', date '2024-01-05')"});
    c_.Close();
    auto table = [&] { return SchemaTableSql(RawFile().get(), "STAMPS"); };
    const std::string made = table() + State();
    // a TIMESTAMP's stored lengths, as this make and as the earlier one check them
    const std::regex nineLengths(R"re(\(length\(("T[0-9]")\) = 19 OR length\(\1\) = 26 OR length\(\1\) = 29\))re");
    ASSERT_TRUE(std::regex_search(made, nineLengths));
    {
        // as the earlier make left it
        SqliteHandle db = RawFile();
        ReplaceSchemaTableSql(db.get(), "STAMPS", std::regex_replace(table(), nineLengths, "length($1) IN (19, 26)"));
        std::vector<std::string> shapes;
        SqlStmt s(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND name LIKE 'VELMO$FIT$%STAMPS$T%'");
        while (s.Step()) shapes.push_back(s.Text(0));
        for (const std::string& name : shapes) SqlExec(db.get(), "DROP TRIGGER " + SqlQuoteName(name));
        SqlExec(db.get(), "PRAGMA user_version = 4");
    }
    ASSERT_FALSE(std::regex_search(table(), nineLengths));

    Connect(c_);
    EXPECT_EQ(table() + State(), made);
    const std::u16string nine = u"timestamp '2024-02-29 23:59:59.999999999'";
    Check({
        {u"insert into STAMPS values (2, " + nine + u", " + nine + u", " + nine + u", null)", u"ok 1"},
        {u"insert into STAMPS (ID, T6, T9) values (3, '2024-01-05 10:00:00.1234565', '2024-01-05 10:00:00.123456789')",
         u"ok 1"},
        {u"select ID, to_char(T3, 'YYYY-MM-DD HH24:MI:SS.FF9'), to_char(T6, 'MI:SS.FF9'), to_char(T9, 'MI:SS.FF9'), "
         u"to_char(D, 'YYYY-MM-DD') from STAMPS order by ID",
         u"1|2024-01-05 10:00:00.125000000|00:00.123456000|00:00.500000000|2024-01-05;"
         u"2|2024-03-01 00:00:00.000000000|00:00.000000000|59:59.999999999|<null>;"
         u"3|<null>|00:00.123457000|00:00.123456789|<null>;"},
    });
}

// A schema file whose indexes had their own names in SQLite: opening it moves
// them to names of their kind, so that a table may take an index's name.
TEST_F(OlderSchemaFile, ItsIndexesMoveOutOfTheTablesWay) {
    Run({u"create index emp_name on employees (last_name desc)"});
    c_.Close();
    {
        SqliteHandle db = RawFile();
        SqlExec(db.get(), "DROP INDEX \"VELMO$INDEX$EMP_NAME\"");
        SqlExec(db.get(), "CREATE INDEX \"EMP_NAME\" ON \"EMPLOYEES\" (\"LAST_NAME\" DESC)");
        SqlExec(db.get(), "PRAGMA user_version = 6");
    }
    Connect(c_);
    const std::string state = SchemaFileState(store_, "index");
    EXPECT_NE(state.find("\nVELMO$INDEX$EMP_NAME: CREATE INDEX \"VELMO$INDEX$EMP_NAME\" ON \"EMPLOYEES\" (\"LAST_NAME\" DESC)"),
              std::string::npos) << state;
    EXPECT_EQ(state.find("\nEMP_NAME:"), std::string::npos) << state;
    Check({
        {u"create table emp_name (a number)", u"ok 0"},
        {u"select index_name, table_name from user_indexes where index_name = 'EMP_NAME'", u"EMP_NAME|EMPLOYEES;"},
        {u"drop index emp_name", u"ok 0"},
        {u"select count(*) from user_indexes where index_name = 'EMP_NAME'", u"0;"},
    });
}

// A schema file made while an identity column's NOT NULL was no constraint of
// its own: opening it lists one for each such column, as a new table has.
TEST_F(OlderSchemaFile, IdentityColumnsGetTheirNotNullConstraint) {
    Run({u"create table IDS (ID number generated always as identity primary key, V varchar2(5) not null)"});
    c_.Close();
    {
        // as the earlier make left it: the column NOT NULL, no constraint saying so
        SqliteHandle catalog = OpenSqliteFile(StoreCatalogPath(store_), false, "no catalog");
        const std::string identity = "FROM \"VELMO$CONSTRAINTS\" WHERE TABLE_NAME = 'IDS' AND SEARCH_CONDITION = '\"ID\" IS NOT NULL'";
        SqlExec(catalog.get(), "DELETE FROM \"VELMO$CONS_COLUMNS\" WHERE CONSTRAINT_NAME IN (SELECT CONSTRAINT_NAME " + identity + ")");
        SqlExec(catalog.get(), "DELETE " + identity);
        SqlExec(RawFile().get(), "PRAGMA user_version = 5");
    }
    Connect(c_);
    Check({
        {u"select constraint_type, search_condition, generated from user_constraints where table_name = 'IDS' order by 1, 2",
         u"C|\"ID\" IS NOT NULL|GENERATED NAME;C|\"V\" IS NOT NULL|GENERATED NAME;P|<null>|GENERATED NAME;"},
        {u"select count(*) from user_cons_columns where table_name = 'IDS' and column_name = 'ID'", u"2;"},
        {u"insert into IDS (V) values ('a')", u"ok 1"},
        {u"select ID, V from IDS", u"1|a;"},
    });
}

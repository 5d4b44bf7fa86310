#include "OracleSqlFixture.h"

using ExactNumbers = OracleSqlTest;

// NUMBER arithmetic is exact decimal, rounded to the 40 (or 39) digits a
// server keeps; the answers are a server's. The client reads a number with
// its leading zero ("0.5"), to_char without it (".5").
TEST_F(ExactNumbers, ArithmeticComparisonAndFunctionsWorkOnTheDecimalValue) {
    Check({
        {u"select to_char(0.1 + 0.2), to_char(0.1 * 3), to_char(1.1 * 1.1) from dual", u".3|.3|1.21;"},
        {u"select case when 0.1 + 0.2 = 0.3 then 'Y' else 'N' end, case when 0.3 - 0.1 = 0.2 then 'Y' else 'N' end from dual",
         u"Y|Y;"},
        {u"select 1/3, to_char(1/3), to_char(2/3) from dual",
         u"0.3333333333333333333333333333333333333333|.3333333333333333333333333333333333333333|"
         u".6666666666666666666666666666666666666667;"},
        {u"select to_char(10/3), to_char(1/3*3), 7/2, 6/3 from dual",
         u"3.33333333333333333333333333333333333333|.9999999999999999999999999999999999999999|3.5|2;"},
        {u"select power(2, 64), power(2, -2), power(1.5, 3), power(4, 0.5) from dual",
         u"18446744073709551616|0.25|3.375|2;"},
        {u"select 99999999999999999999 + 1, 123456789.123456789 * 1000, -0.5 * 3 from dual",
         u"100000000000000000000|123456789123.456789|-1.5;"},
        {u"select mod(10.5, 3), mod(-7, 2), mod(5, 0), round(1/3, 5), trunc(2/3, 3) from dual", u"1.5|-1|5|0.33333|0.666;"},
        {u"select case when 1/3 < 0.34 then 'Y' else 'N' end, case when 2/3 > 0.6 then 'Y' else 'N' end from dual", u"Y|Y;"},
        {u"select 1/0 from dual", u"ORA-01476: divisor is equal to zero"},
        {u"select power(10, 130) from dual", u"ORA-01426: numeric overflow"},
        {u"select 'a' * 2 from dual", u"ORA-01722: invalid number"},
    });
}

TEST_F(ExactNumbers, ColumnsSumsAndAveragesAreExact) {
    Run({u"create table LINES (ID number(4) primary key, QUANTITY number(6), UNIT_PRICE number(8,2), SALARY number(8))",
         u"insert into LINES values (1, 3, 0.1, 24000)", u"insert into LINES values (2, 7, 0.1, 1000)",
         u"insert into LINES values (3, 1, 0.2, 2000)", u"insert into LINES values (4, 11, 19.99, null)"});
    Check({
        {u"select sum(QUANTITY * UNIT_PRICE), sum(UNIT_PRICE), avg(UNIT_PRICE) from LINES", u"221.09|20.39|5.0975;"},
        {u"select avg(SALARY), to_char(avg(QUANTITY)) from LINES", u"9000|5.5;"},
        {u"select avg(x) from (select 1 x from dual union all select 1 from dual union all select 2 from dual)",
         u"1.33333333333333333333333333333333333333;"},
        {u"select ID from LINES where SALARY * 1.1 = 26400", u"1;"},
        {u"select ID from LINES where UNIT_PRICE > (select avg(UNIT_PRICE) from LINES) order by ID", u"4;"},
        {u"select ID, sum(UNIT_PRICE) over (order by ID) from LINES order by ID", u"1|0.1;2|0.2;3|0.4;4|20.39;"},
        {u"select sum(QUANTITY) from LINES where ID > 99", u"<null>;"},
    });
}

// A column's type shapes what it stores, on insert and on update.
TEST_F(ExactNumbers, NumberAndCharColumnsShapeWhatTheyStore) {
    Run({u"create table SHAPES (ID number(3), A number(8,2), B number(6), C number(2,2), D number(5,-2), E char(5), "
         u"F varchar2(25), G varchar2(25 char), H nchar(3))"});
    Check({
        {u"insert into SHAPES (ID, A, B, C, D, E, H) values (1, 1234.567, 1.5, 0.125, 12345, 'ab', '日')", u"ok 1"},
        {u"select A, B, C, to_char(C), D, E || '|', length(E), length(H) from SHAPES",
         u"1234.57|2|0.13|.13|12300|ab   ||5|3;"},
        {u"update SHAPES set A = 1.005, B = -2.5, E = 'x'", u"ok 1"},
        {u"select A, B, E || '|' from SHAPES", u"1.01|-3|x    |;"},
        {u"insert into SHAPES (ID, A) values (2, 999999.994)", u"ok 1"},
        {u"select A from SHAPES where ID = 2", u"999999.99;"},
        {u"insert into SHAPES (ID, A) values (3, 999999.995)",
         u"ORA-01438: value larger than specified precision allowed for this column"},
        {u"insert into SHAPES (ID, C) values (3, 0.995)",
         u"ORA-01438: value larger than specified precision allowed for this column"},
        // VARCHAR2(n) counts bytes; VARCHAR2(n CHAR) characters
        {u"insert into SHAPES (ID, F) values (4, 'ééééééééééééé')",
         u"ORA-12899: value too large for column \"DEMO\".\"SHAPES\".\"F\" (actual: 26, maximum: 25)"},
        {u"insert into SHAPES (ID, G) values (4, 'ééééééééééééé')", u"ok 1"},
        {u"insert into SHAPES (ID, G) values (5, 'éééééééééééééééééééééééééé')",
         u"ORA-12899: value too large for column \"DEMO\".\"SHAPES\".\"G\" (actual: 26, maximum: 25)"},
        {u"select count(*) from SHAPES", u"3;"},
    });
}

#include "OracleSqlFixture.h"

#include <random>
#include <string>
#include <vector>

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

// Whole numbers that leave 64 bits keep every digit, through every operator
// and function: SQLite's own integers would turn to doubles or overflow.
TEST_F(ExactNumbers, WholeNumbersPast64BitsAreExact) {
    Run({u"create table WIDE (ID number(2) primary key, N number)", u"insert into WIDE values (1, 9223372036854775807)",
         u"insert into WIDE values (2, -9223372036854775808)", u"insert into WIDE values (3, -12345678901234567.5)"});
    Check({
        {u"select 4294967296*4294967296, 99999999999*99999999999, 999999999999999 * -999999999999999, 3*4 from dual",
         u"18446744073709551616|9999999999800000000001|-999999999999998000000000000001|12;"},
        {u"select -N, abs(N), N * N, N + N, N - 1 from WIDE order by ID",
         u"-9223372036854775807|9223372036854775807|85070591730234615847396907784232501249|18446744073709551614|"
         u"9223372036854775806;"
         u"9223372036854775808|9223372036854775808|85070591730234615865843651857942052864|-18446744073709551616|"
         u"-9223372036854775809;"
         u"12345678901234567.5|12345678901234567.5|152415787532388357872275656912056.25|-24691357802469135|"
         u"-12345678901234568.5;"},
        {u"select sum(N), avg(N), sum(N * N) from WIDE where ID < 3",
         u"-1|-0.5|170141183460469231713240559642174554113;"},
        {u"select power(-2, 63), power(2, 64), -(-9223372036854775808), 9223372036854775807 + 1 from dual",
         u"-9223372036854775808|18446744073709551616|9223372036854775808|9223372036854775808;"},
        {u"select -hired from (select date '2020-01-01' hired from dual)",
         u"ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {u"select abs('x') from dual", u"ORA-01722: invalid number"},
        {u"select -'5', abs(-2.5), -null from dual", u"-5|2.5|<null>;"},
    });
}

// Values of up to 38 digits are computed in machine integers, longer ones and
// results past 128 bits in GMP decimals: the answers are the same exact ones
// on both sides of every switch (a sum that outgrows 128 bits, a fraction
// digit that makes it outgrow them, products of many digits, tiny values).
TEST_F(ExactNumbers, ArithmeticStaysExactAcrossItsFastAndLongPaths) {
    Run({u"create table MIXED (ID number(2) primary key, A number(10,2), B number, C number)",
         u"insert into MIXED values (1, 0.1, 3, 9E37)", u"insert into MIXED values (2, 19.99, 0.142857142857143, 9E37)",
         u"insert into MIXED values (3, -5.05, 1E-30, null)",
         u"insert into MIXED values (4, 12345678.91, 12345678901234567.5, -1)"});
    Check({
        {u"select sum(A * B), sum(A), avg(A) from MIXED", u"152415787640603572947724.5807142857142886|12345693.95|3086423.4875;"},
        {u"select sum(C), avg(C) from MIXED",
         u"179999999999999999999999999999999999999|59999999999999999999999999999999999999.67;"},
        {u"select A * A * A * A * A, A * B from MIXED where ID = 4",
         u"286797187191500426596348737873148932.6201|152415787640603572947721.425;"},
        {u"select B * 7, A - B, B * B * 1E60 from MIXED where ID in (2, 3) order by ID",
         u"1.000000000000001|19.847142857142857|20408163265306163265306122449000000000000000000000000000000;"
         u"0.000000000000000000000000000007|-5.050000000000000000000000000001|1;"},
        {u"select ID, sum(A) over (order by ID rows between 1 preceding and current row) from MIXED order by ID",
         u"1|0.1;2|20.09;3|14.94;4|12345673.86;"},
    });
}

// A stored double stands for the shortest decimal that reads back as it: the
// fast path finds the same decimal as to_char does, for numbers of every size.
TEST_F(ExactNumbers, StoredDoublesAreTheirShortestDecimalOnTheFastPath) {
    Run({u"create table REALS (ID number(4) primary key, X number, T varchar2(40))"});
    std::mt19937_64 random(47);
    for (int id = 1; id <= 300; ++id) {
        std::string digits = std::to_string(random() % 1'000'000'000'000'000ULL + 1);  // 1 to 15 digits
        digits.resize(1 + random() % digits.size());
        const int exponent = static_cast<int>(random() % 60) - 40;
        const std::string literal = (random() % 2 ? "-" : "") + digits + "E" + std::to_string(exponent);
        Exec(c_, Utf8ToU16("insert into REALS values (" + std::to_string(id) + ", " + literal + ", '" + literal + "')"));
    }
    // the rows where a product, a sum or a negation differs from the value
    EXPECT_EQ(U16ToUtf8(Answer(u"select T || ': ' || to_char(X * 1) || ' ' || to_char(X + 0) || ' ' || to_char(-X) "
                               u"from REALS where to_char(X * 1) <> to_char(to_number(T)) or "
                               u"to_char(X + 0) <> to_char(X) or to_char(-X) <> to_char(0 - X)")),
              "");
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

// to_number reads a text by its mask: signs, currency, group separators and
// the hexadecimal and scientific forms, as a server reads them.
TEST_F(ExactNumbers, ToNumberReadsTheTextByItsMask) {
    Check({
        // without a mask: digits alone, and the forms around them
        {u"select to_number('007'), to_number('-0'), to_number('-123456789012345678'), to_number('1234567890123456789'), "
         u"to_number(' 12'), to_number('+5'), to_number('12.') from dual",
         u"7|0|-123456789012345678|1234567890123456789|12|5|12;"},
        {u"select to_number('12a') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('-') from dual", u"ORA-01722: invalid number"},
        {u"select to_number(to_char(-5, '9MI'), '9MI'), to_number('<5>', '9PR'), to_number('5+', '9S'), "
         u"to_number('5-', '9S'), to_number('FF', 'XX'), to_number('ff', 'xx') from dual",
         u"-5|-5|5|-5|255|255;"},
        {u"select to_number(to_char(1234.5, 'L9G999D99'), 'L9G999D99'), to_number('$1,234.50', '$9,999.99'), "
         u"to_number('-1.23E-04', '9.99EEEE'), to_number(' 0012', '0999') from dual",
         u"1234.5|1234.5|-0.000123|12;"},
        // the trailing sign's place is part of the text; fill mode drops it
        {u"select to_number('99.00 ', '9999D99MI'), to_number('99', 'FM9999MI') from dual", u"99|99;"},
        {u"select to_number('99.00', '9999D99MI') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('1234', '999') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('1.234', '9.99') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('12,34', '9,999') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('5', '$9') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('5', 'S9') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('FG', 'XX') from dual", u"ORA-01722: invalid number"},
        {u"select to_number('5', '9Q') from dual", u"ORA-01481: invalid number format model"},
        {u"select to_number('5', null), to_number(null, '9') from dual", u"<null>|<null>;"},
    });
}

// Every mask to_char takes, to_number takes back: to_number(to_char(x, m), m) = x.
TEST_F(ExactNumbers, ToNumberReadsBackWhatToCharWrites) {
    struct MaskValues {
        const char16_t* mask;
        std::vector<std::u16string> values;
    };
    const std::vector<std::u16string> decimals = {u"0", u"5", u"-5", u"0.25", u"-0.5", u"12.5", u"-1234.56", u"9999.99"};
    const std::vector<std::u16string> wholes = {u"0", u"7", u"-7", u"1234", u"-9999"};
    const std::vector<std::u16string> hexes = {u"0", u"1", u"255", u"4096", u"65535"};
    const std::vector<std::u16string> scientific = {u"0", u"5", u"-5", u"1200", u"-0.000123", u"98700000000"};
    const std::vector<MaskValues> table = {
        {u"9999", wholes},          {u"0999", wholes},          {u"FM9999", wholes},        {u"9,999", wholes},
        {u"9G999", wholes},         {u"S9999", wholes},         {u"9999S", wholes},         {u"FMS9999", wholes},
        {u"9999MI", wholes},        {u"FM9999MI", wholes},      {u"9999PR", wholes},        {u"FM9999PR", wholes},
        {u"9,999.99", decimals},    {u"9G999D99", decimals},    {u"FM9,990.00", decimals},  {u"FM9999.99", decimals},
        {u"$9,999.99", decimals},   {u"L9G999D99", decimals},   {u"FML9G999D99", decimals}, {u"S$9999.99", decimals},
        {u"9999.99MI", decimals},   {u"9999.99PR", decimals},   {u"0000.00", decimals},     {u"9.99EEEE", scientific},
        {u"S9.99EEEE", scientific}, {u"FM9.99EEEE", scientific}, {u"XXXX", hexes},          {u"xxxx", hexes},
        {u"0XXX", hexes},           {u"FMXXXX", hexes},
    };
    for (const MaskValues& row : table) {
        for (const std::u16string& x : row.values) {
            const std::u16string m = std::u16string(u"'") + row.mask + u"'";
            const std::u16string sql = u"select case when to_number(to_char(" + x + u", " + m + u"), " + m + u") = " + x +
                                       u" then 'same' else '[' || to_char(" + x + u", " + m + u") || ']' end from dual";
            EXPECT_EQ(U16ToUtf8(Answer(sql)), "same;") << U16ToUtf8(sql);
        }
    }
}

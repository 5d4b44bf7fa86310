#include "OracleSqlFixture.h"

using NumbersAndDates = OracleSqlTest;

// Results as Oracle documents them; a wrong number is worse than an error.
TEST_F(NumbersAndDates, RoundAndTruncOfNumbersAtAnyPlace) {
    Check({
        {u"select round(1234.5678, -1), round(1250, -2), round(-1250, -2), trunc(1234.5678, -2) from dual",
         u"1230|1300|-1300|1200;"},
        {u"select round(15.193, 1), round(15.193, -1), trunc(15.79, -1), trunc(-15.79, 1) from dual", u"15.2|20|10|-15.7;"},
        {u"select round(0.5), round(-0.5), round(2.5), round(1.005, 2), round(99.96, 1), round(4, -2), round(50, -2) from dual",
         u"1|-1|3|1.01|100|0|100;"},
        {u"select round(123456789012345678901234.5), trunc('7.9'), round(null, 1), round(1, null) from dual",
         u"123456789012345678901235|7|<null>|<null>;"},
        {u"select round('x') from dual", u"ORA-01722: invalid number"},
    });
}

TEST_F(NumbersAndDates, RoundAndTruncOfDatesPerFormat) {
    // 2024-05-17 is a Friday; 2024 begins on a Monday, May on a Wednesday.
    const std::u16string d = u"to_date('2024-05-17 13:45:50', 'YYYY-MM-DD HH24:MI:SS')";
    const std::pair<const char16_t*, const char16_t*> formats[] = {
        {u"YYYY", u"2024/01/01 00:00:00|2024/01/01 00:00:00;"}, {u"YEAR", u"2024/01/01 00:00:00|2024/01/01 00:00:00;"},
        {u"Q", u"2024/04/01 00:00:00|2024/07/01 00:00:00;"},    {u"MM", u"2024/05/01 00:00:00|2024/06/01 00:00:00;"},
        {u"MON", u"2024/05/01 00:00:00|2024/06/01 00:00:00;"},  {u"WW", u"2024/05/13 00:00:00|2024/05/20 00:00:00;"},
        {u"IW", u"2024/05/13 00:00:00|2024/05/20 00:00:00;"},   {u"W", u"2024/05/15 00:00:00|2024/05/15 00:00:00;"},
        {u"DDD", u"2024/05/17 00:00:00|2024/05/18 00:00:00;"},  {u"DD", u"2024/05/17 00:00:00|2024/05/18 00:00:00;"},
        {u"J", u"2024/05/17 00:00:00|2024/05/18 00:00:00;"},    {u"DAY", u"2024/05/12 00:00:00|2024/05/19 00:00:00;"},
        {u"HH", u"2024/05/17 13:00:00|2024/05/17 14:00:00;"},   {u"HH24", u"2024/05/17 13:00:00|2024/05/17 14:00:00;"},
        {u"MI", u"2024/05/17 13:45:00|2024/05/17 13:46:00;"},   {u"CC", u"2001/01/01 00:00:00|2001/01/01 00:00:00;"},
    };
    for (const auto& [format, answer] : formats) {
        const std::u16string sql = u"select trunc(" + d + u", '" + format + u"'), round(" + d + u", '" + format + u"') from dual";
        EXPECT_EQ(U16ToUtf8(Answer(sql)), U16ToUtf8(answer)) << U16ToUtf8(format);
    }
    Check({
        {u"select round(date '2024-07-01', 'YYYY'), round(date '2024-02-15', 'Q'), round(date '2024-05-16', 'MM') from dual",
         u"2025/01/01 00:00:00|2024/01/01 00:00:00|2024/06/01 00:00:00;"},
        {u"select trunc(" + std::u16string(d) + u"), round(" + d + u") from dual",
         u"2024/05/17 00:00:00|2024/05/18 00:00:00;"},
        {u"select trunc(date '2024-05-17', 'XX') from dual", u"ORA-01821: date format not recognized"},
    });
}

TEST_F(NumbersAndDates, CastConvertsAsOracleDoes) {
    Check({
        {u"select cast('12.5' as number), cast(12.345 as number(5,1)), cast(12.35 as number(5, 1)), cast(1250 as number(5,-2)) from dual",
         u"12.5|12.3|12.4|1300;"},
        {u"select cast(12.7 as integer), cast(-12.5 as int), cast(0.5 as varchar2(5)), cast(12 as varchar2(5)) from dual",
         u"13|-13|.5|12;"},
        {u"select cast('ab' as char(4)) || '|', cast('日本' as varchar2(2 char)) from dual", u"ab  ||日本;"},
        {u"select cast(date '2024-01-02' as varchar2(30)), cast('2024/01/02 10:11:12' as date) from dual",
         u"2024/01/02 00:00:00|2024/01/02 10:11:12;"},
        {u"select cast(timestamp '2024-01-02 10:11:12.5' as date) from dual", u"2024/01/02 10:11:12;"},
        {u"select cast(1234.5 as number(3)) from dual", u"ORA-01438: value larger than specified precision allowed for this column"},
        {u"select cast('x' as number) from dual", u"ORA-01722: invalid number"},
        {u"select cast('abcdef' as varchar2(3)) from dual", u"ORA-25137: Data value out of range"},
        {u"select cast('日本' as varchar2(2)) from dual", u"ORA-25137: Data value out of range"},
        {u"select cast(1 as date) from dual", u"ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        {u"select cast(date '2024-01-02' as number) from dual", u"ORA-00932: inconsistent datatypes: expected NUMBER got DATE"},
        {u"select cast(1 as xmltype) from dual", u"ORA-00902: invalid datatype"},
        {u"select cast(null as number(3)), cast('x' as varchar2(0)) from dual", u"ORA-00910: specified length too long for its datatype"},
    });
}

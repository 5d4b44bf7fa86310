#include "OracleSqlFixture.h"
#include "platform/Clock.h"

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
        // the same types again, read by the same connection after a dozen others
        {u"select cast(1 as xmltype) from dual", u"ORA-00902: invalid datatype"},
        {u"select cast(12.35 as number(5, 1)), cast(1250 as number(5,-2)), cast('ab' as char(4)) || '|' from dual",
         u"12.4|1300|ab  |;"},
    });
}

// Each element to_date reads, under a clock at 9 March 2024 14:05:06: fields
// the input does not give come from it (this year and month, day 1, midnight).
TEST_F(NumbersAndDates, ToDateReadsEachMaskElement) {
    FixedClock clock(LocalTime{2024, 3, 9, 14, 5, 6, 0});
    struct Case {
        const char16_t* input;
        const char16_t* mask;
        const char16_t* answer;  // as YYYY-MM-DD HH24:MI:SS
    };
    const Case cases[] = {
        {u"15", u"DD", u"2024-03-15 00:00:00"},
        {u"2013", u"YYYY-MM-DD", u"2013-03-01 00:00:00"},  // the mask's month not reached: the clock's
        {u"2024/03/15", u"SYYYY/MM/DD", u"2024-03-15 00:00:00"},
        {u"987", u"YYY", u"2987-03-01 00:00:00"},
        {u"99", u"YY", u"2099-03-01 00:00:00"},
        {u"7", u"Y", u"2027-03-01 00:00:00"},
        {u"99", u"RR", u"1999-03-01 00:00:00"},
        {u"49", u"RR", u"2049-03-01 00:00:00"},
        {u"99", u"RRRR", u"1999-03-01 00:00:00"},
        {u"1899", u"RRRR", u"1899-03-01 00:00:00"},
        {u"feb 2024", u"MON YYYY", u"2024-02-01 00:00:00"},
        {u"February", u"MONTH", u"2024-02-01 00:00:00"},
        {u"FEB", u"Month", u"2024-02-01 00:00:00"},
        {u"2024 060", u"YYYY DDD", u"2024-02-29 00:00:00"},
        {u"2024/05/17 6", u"YYYY/MM/DD D", u"2024-05-17 00:00:00"},
        {u"2024/05/17 fri", u"YYYY/MM/DD DY", u"2024-05-17 00:00:00"},
        {u"2024/05/17 Friday", u"YYYY/MM/DD DAY", u"2024-05-17 00:00:00"},
        {u"12:30 AM", u"HH:MI AM", u"2024-03-01 00:30:00"},
        {u"01 P.M.", u"HH12 A.M.", u"2024-03-01 13:00:00"},
        {u"11 pm", u"HH12 PM", u"2024-03-01 23:00:00"},
        {u"49550", u"SSSSS", u"2024-03-01 13:45:50"},
        {u"2460448", u"J", u"2024-05-17 00:00:00"},
        {u"2024-05-17T13:45", u"YYYY-MM-DD\"T\"HH24:MI", u"2024-05-17 13:45:00"},
        {u"2024.05.17", u"FXYYYY/MM/DD", u"2024-05-17 00:00:00"},
        {u"2,013-06", u"Y,YYY-MM", u"2013-06-01 00:00:00"},
        {u"17-06-2013 ad", u"DD-MM-YYYY B.C.", u"2013-06-17 00:00:00"},
    };
    for (const Case& k : cases) {
        const std::u16string sql = u"select to_char(to_date('" + std::u16string(k.input) + u"', '" + k.mask +
                                   u"'), 'YYYY-MM-DD HH24:MI:SS') from dual";
        EXPECT_EQ(U16ToUtf8(Answer(sql)), U16ToUtf8(std::u16string(k.answer) + u";")) << U16ToUtf8(k.mask);
    }
    Check({
        // The fraction is read to the nanosecond; FF6 shows six digits of it, and a
        // cast to TIMESTAMP(6) rounds it, carrying into the next second (before 1970 too).
        {u"select to_char(to_timestamp('2024/12/31 23:59:59.9999999', 'YYYY/MM/DD HH24:MI:SS.FF'),"
         u" 'YYYY-MM-DD HH24:MI:SS.FF9 FF6'), to_char(to_timestamp('56.123', 'SS.FF9'), 'SS.FF6') from dual",
         u"2024-12-31 23:59:59.999999900 999999|56.123000;"},
        {u"select to_char(cast(to_timestamp('2024/12/31 23:59:59.9999999', 'YYYY/MM/DD HH24:MI:SS.FF') as timestamp(6)),"
         u" 'YYYY-MM-DD HH24:MI:SS.FF6'), to_char(cast(to_timestamp('1960/06/15 10:00:59.9999999',"
         u" 'YYYY/MM/DD HH24:MI:SS.FF') as timestamp), 'YYYY-MM-DD HH24:MI:SS.FF6') from dual",
         u"2025-01-01 00:00:00.000000|1960-06-15 10:01:00.000000;"},
    });
    // a server's own default format, whose X is the radix character
    Run({u"alter session set nls_timestamp_format = 'DD-MON-RR HH.MI.SSXFF AM'"});
    Check({
        {u"select to_char(to_timestamp('17-JUN-13 10.11.12.5 PM'), 'YYYY-MM-DD HH24:MI:SS.FF3'), "
         u"timestamp '2013-06-17 10:11:12.5' || '' from dual",
         u"2013-06-17 22:11:12.500|17-JUN-13 10.11.12.500000000 AM;"},
    });
}

TEST_F(NumbersAndDates, ToDateRefusesWhatOracleRefuses) {
    Check({
        {u"select to_date('2024 2', 'YYYY Q') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2024 20', 'YYYY WW') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2024 2', 'YYYY W') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2024 20', 'YYYY IW') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2024', 'IYYY') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('21', 'CC') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2013 XY', 'YYYY AD') from dual", u"ORA-01856: BC/B.C. or AD/A.D. required"},
        {u"select to_date('2013 BC', 'YYYY AD') from dual", u"ORA-03001: unimplemented feature (dates before the year 1)"},
        {u"select to_date('-2013', 'SYYYY') from dual", u"ORA-03001: unimplemented feature (dates before the year 1)"},
        {u"select to_date('01 4', 'MM I') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2024 24', 'YYYY YY') from dual", u"ORA-01810: format code appears twice"},
        {u"select to_date('2024/05/17 8', 'YYYY/MM/DD D') from dual", u"ORA-01846: not a valid day of the week"},
        {u"select to_date('2024/05/17 Fry', 'YYYY/MM/DD DY') from dual", u"ORA-01846: not a valid day of the week"},
        {u"select to_date('Foo', 'MON') from dual", u"ORA-01843: not a valid month"},
        {u"select to_date('13', 'HH12') from dual", u"ORA-01849: hour must be between 1 and 12"},
        {u"select to_date('10:60', 'HH24:MI') from dual", u"ORA-01851: minutes must be between 0 and 59"},
        {u"select to_date('10:00:60', 'HH24:MI:SS') from dual", u"ORA-01852: seconds must be between 0 and 59"},
        {u"select to_date('86400', 'SSSSS') from dual", u"ORA-01853: seconds in day must be between 0 and 86399"},
        {u"select to_date('2023 366', 'YYYY DDD') from dual",
         u"ORA-01848: day of year must be between 1 and 365 (366 for leap year)"},
        {u"select to_date('2024/01/32', 'YYYY/MM/DD') from dual",
         u"ORA-01847: day of month must be between 1 and last day of month"},
        {u"select to_date('10 XM', 'HH AM') from dual", u"ORA-01855: AM/A.M. or PM/P.M. required"},
        {u"select to_date('0000', 'YYYY') from dual",
         u"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {u"select to_date('12.5', 'SS.FF') from dual", u"ORA-01821: date format not recognized"},
        {u"select to_timestamp('56.1239', 'SS.FF3') from dual",
         u"ORA-01830: date format picture ends before converting entire input string"},
    });
}

// FF without a count gives the TIMESTAMP's fractional precision as its column
// declares it, and an expression of the column keeps it; FFn gives n digits.
TEST_F(NumbersAndDates, FractionDigitsFollowTheTimestampsPrecision) {
    Run({u"create table STAMPS (T0 timestamp(0), T3 timestamp(3), T6 timestamp, T9 timestamp(9))",
         u"insert into STAMPS values (timestamp '2024-01-05 12:34:56', timestamp '2024-01-05 12:34:56.125',"
         u" timestamp '2024-01-05 12:34:56.125', timestamp '2024-01-05 12:34:56.125')",
         u"create view STAMPS_V as select T3, T9 from STAMPS",
         u"create view STAMPS_FF as select to_char(T0, 'SS.FF') F0, to_char(s.T3, 'SS.FF') F3, to_char(nvl(T9, T6), 'SS.FF') F9,"
         u" to_char(T3) TS from STAMPS s",
         u"create view STAMPS_VFF as select to_char(T3, 'SS.FF') F3 from STAMPS_V"});
    struct Case {
        const char16_t* expr;
        const char16_t* ff;  // to_char(expr, 'SS.FF'), then to_char(expr, 'SS.FF3')
        const char16_t* from = u"STAMPS s";
    };
    const Case cases[] = {
        {u"T0", u"56.|56.000"},
        {u"T3", u"56.125|56.125"},
        {u"T6", u"56.125000|56.125"},
        {u"T9", u"56.125000000|56.125"},
        {u"s.T3", u"56.125|56.125"},
        {u"nvl(T3, T9)", u"56.125|56.125"},
        {u"case when T3 is null then null else T9 end", u"56.125000000|56.125"},
        {u"(select max(T9) from STAMPS)", u"56.125000000|56.125"},
        {u"cast(T6 as timestamp(3))", u"56.125|56.125"},
        {u"d.T3", u"56.125|56.125", u"(select T3 from STAMPS) d"},
        {u"T9", u"56.125000000|56.125", u"STAMPS_V"},
    };
    for (const Case& k : cases) {
        const std::u16string sql = u"select to_char(" + std::u16string(k.expr) + u", 'SS.FF'), to_char(" + k.expr +
                                   u", 'SS.FF3') from " + k.from;
        EXPECT_EQ(U16ToUtf8(Answer(sql)), U16ToUtf8(std::u16string(k.ff) + u";")) << U16ToUtf8(sql);
    }
    // The session's NLS_TIMESTAMP_FORMAT ends in FF.
    Check({
        {u"select to_char(T3), to_char(T6), to_char(T9) from STAMPS",
         u"2024/01/05 12:34:56.125|2024/01/05 12:34:56.125000|2024/01/05 12:34:56.125000000;"},
        // to_char written inside a view's definition
        {u"select F0, F3, F9, TS from STAMPS_FF", u"56.|56.125|56.125000000|2024/01/05 12:34:56.125;"},
        {u"select F3 from STAMPS_VFF", u"56.125;"},
    });
}

// A TIMESTAMP(n) column stores its value rounded to n fractional digits, the
// carry running on into the second, minute, day and year; a DATE keeps whole
// seconds.
TEST_F(NumbersAndDates, TimestampColumnsRoundWhatTheyStoreToTheirPrecision) {
    Run({u"create table ROUNDED (ID number, T0 timestamp(0), T3 timestamp(3), T6 timestamp, D date)",
         u"create table STAMP_KEYS (T timestamp(0) primary key)"});
    const std::u16string all = u"select ID, to_char(T0, 'YYYY-MM-DD HH24:MI:SS.FF6'), to_char(T3, 'HH24:MI:SS.FF6'), "
                               u"to_char(T6, 'SS.FF6'), to_char(D, 'YYYY-MM-DD HH24:MI:SS') from ROUNDED where ID = ";
    Check({
        {u"insert into ROUNDED values (1, timestamp '2024-01-05 10:00:00.4', timestamp '2024-01-05 10:00:00.1239', "
         u"timestamp '2024-01-05 10:00:00.1239', timestamp '2024-01-05 10:00:00.9')",
         u"ok 1"},
        {all + u"1", u"1|2024-01-05 10:00:00.000000|10:00:00.124000|00.123900|2024-01-05 10:00:00;"},
        {u"insert into ROUNDED values (2, timestamp '2024-12-31 23:59:59.5', timestamp '2024-01-05 23:59:59.9995', "
         u"timestamp '2024-01-05 10:00:00.9999', null)",
         u"ok 1"},
        {all + u"2", u"2|2025-01-01 00:00:00.000000|00:00:00.000000|00.999900|<null>;"},
        {u"select to_char(T3, 'YYYY-MM-DD') from ROUNDED where ID = 2", u"2024-01-06;"},
        // half a unit down stays, half a unit up rounds; texts and updates are shaped the same way
        {u"insert into ROUNDED (ID, T3) values (3, '2024/02/29 10:00:00.1234')", u"ok 1"},
        {u"update ROUNDED set T0 = to_timestamp('2024-02-29 10:00:59.5', 'YYYY-MM-DD HH24:MI:SS.FF'), T3 = T6 where ID = 1",
         u"ok 1"},
        {all + u"1", u"1|2024-02-29 10:01:00.000000|10:00:00.124000|00.123900|2024-01-05 10:00:00;"},
        {u"select T3 from ROUNDED where ID = 3", u"2024/02/29 10:00:00.123000;"},
        {u"select count(*) from ROUNDED where T3 = timestamp '2024-02-29 10:00:00.123'", u"1;"},
        // two values that round to one second are one key
        {u"insert into STAMP_KEYS values (timestamp '2024-01-05 10:00:00.4')", u"ok 1"},
        {u"insert into STAMP_KEYS values (timestamp '2024-01-05 09:59:59.6')",
         u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
    });
}

// TIMESTAMP(7), (8) and (9) keep every digit they are given: each column
// rounds a value to its precision, values that differ past the sixth digit
// compare, sort and key apart, one value written two ways is one key, and
// FF, casts and arithmetic see all nine digits.
TEST_F(NumbersAndDates, TimestampsKeepNineFractionDigits) {
    Run({u"create table NANOS (ID number, T6 timestamp, T7 timestamp(7), T8 timestamp(8), T9 timestamp(9))",
         u"create table NANO_KEYS (T timestamp(9) primary key)"});
    const std::u16string nine = u"timestamp '2024-01-05 10:00:00.123456789'";
    Check({
        // a literal or a text of the store's form, rounded to each column's precision, not cut
        {u"insert into NANOS values (1, " + nine + u", " + nine + u", " + nine + u", " + nine + u")", u"ok 1"},
        {u"insert into NANOS values (2, '2024-01-05 10:00:00.9999999996', '2024-01-05 10:00:00.99999996', "
         u"'2024-01-05 10:00:00.999999996', '2024-01-05 10:00:00.9999999996')",
         u"ok 1"},
        {u"select ID, to_char(T6, 'SS.FF9'), to_char(T7, 'SS.FF9'), to_char(T8, 'SS.FF9'), to_char(T9, 'SS.FF9') "
         u"from NANOS order by ID",
         u"1|00.123457000|00.123456800|00.123456790|00.123456789;2|01.000000000|01.000000000|01.000000000|01.000000000;"},
        // FF gives the column's digits; the session's format too
        {u"select to_char(T7, 'FF'), to_char(T8, 'FF'), to_char(T9, 'FF'), to_char(T9, 'FF7'), to_char(T9) "
         u"from NANOS where ID = 1",
         u"1234568|12345679|123456789|1234567|2024/01/05 10:00:00.123456789;"},
        // order, comparison and keys by all nine digits
        {u"insert into NANOS (ID, T9) values (3, timestamp '2024-01-05 10:00:00.123456')", u"ok 1"},
        {u"insert into NANOS (ID, T9) values (4, timestamp '2024-01-05 10:00:00.1234561')", u"ok 1"},
        {u"insert into NANOS (ID, T9) values (5, timestamp '2024-01-05 10:00:00.123457')", u"ok 1"},
        {u"select ID from NANOS order by T9, ID", u"3;4;1;5;2;"},
        {u"select ID from NANOS where T9 > timestamp '2024-01-05 10:00:00.123456' and T9 < " + nine + u" order by ID",
         u"4;"},
        {u"select ID from NANOS where T9 = timestamp '2024-01-05 10:00:00.123457000'", u"5;"},
        {u"select to_char(min(T9), 'FF9'), to_char(max(T9), 'SS.FF9') from NANOS where ID <> 2", u"123456000|00.123457000;"},
        {u"insert into NANO_KEYS values (timestamp '2024-01-05 10:00:00.5')", u"ok 1"},
        {u"insert into NANO_KEYS values (timestamp '2024-01-05 10:00:00.500000000')",
         u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
        {u"insert into NANO_KEYS values ('2024-01-05 10:00:00.500000000')",
         u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
        {u"insert into NANO_KEYS values (timestamp '2024-01-05 10:00:00.500000001')", u"ok 1"},
        {u"select count(*) from NANO_KEYS", u"2;"},
        // casts round, arithmetic and EXTRACT see the nanoseconds
        {u"select to_char(cast(T9 as timestamp(7)), 'FF9'), to_char(cast(T9 as timestamp(3)), 'FF9') from NANOS where ID = 1",
         u"123456800|123000000;"},
        {u"select round((a.T9 - b.T9) * 86400 * 1e9), extract(second from a.T9) from NANOS a, NANOS b "
         u"where a.ID = 1 and b.ID = 4",
         u"689|0.123456789;"},
        {u"select to_char(T9 + 1, 'YYYY-MM-DD HH24:MI:SS') from NANOS where ID = 1", u"2024-01-06 10:00:00;"},
        // a TIMESTAMP literal and to_timestamp are TIMESTAMP(9): FF gives nine digits
        {u"select to_char(" + nine + u", 'SS.FF'), to_char(to_timestamp('5.5', 'SS.FF'), 'SS.FF') from dual",
         u"00.123456789|05.500000000;"},
    });
}

// A text read by the session's NLS_DATE_FORMAT is read as a server reads it:
// any punctuation for the mask's, a month's name in any case for MON, MONTH
// or MM, a whole year of four digits for RR or YY; a DATE literal is a day.
TEST_F(NumbersAndDates, TextsAreReadAsDatesAsAServerReadsThem) {
    FixedClock clock(LocalTime{2024, 3, 9, 14, 5, 6, 0});
    Run({u"alter session set nls_date_format = 'DD-MON-RR'", u"create table HIRED (ID number, D date)",
         u"insert into HIRED values (1, date '2013-06-17')", u"insert into HIRED values (2, date '1999-01-31')"});
    const std::u16string day = u"select to_char(to_date('";
    Check({
        {u"select ID from HIRED where D = '17/jun/2013'", u"1;"},
        {u"select ID from HIRED where D in ('17.jun.13', '31-January-99') order by 1", u"1;2;"},
        {u"select ID from HIRED where D between '01-JAN-1999' and '1-feb-99'", u"2;"},
        {day + u"17-JUN-2013'), 'YYYY-MM-DD') from dual", u"2013-06-17;"},
        {day + u"17-JUN-99'), 'YYYY-MM-DD') from dual", u"1999-06-17;"},
        {day + u"17-JUN-99', 'DD-MON-YY'), 'YYYY-MM-DD') || to_char(to_date('17 June 2013', 'DD-MON-YY'), '/YYYY') "
               u"from dual",
         u"2099-06-17/2013;"},
        {day + u"17-jun-2013', 'DD-MM-YYYY'), 'YYYY-MM-DD') from dual", u"2013-06-17;"},
        // digits without separators are read element by element
        {day + u"170613', 'DDMMRR'), 'YYYY-MM-DD') || to_char(to_date('20130617', 'RRRRMMDD'), '/YYYY-MM-DD') "
               u"from dual",
         u"2013-06-17/2013-06-17;"},
        // what a server refuses
        {u"select ID from HIRED where D = '17-JUN-2013 10:00'",
         u"ORA-01830: date format picture ends before converting entire input string"},
        {u"select to_date('17-JUX-13') from dual", u"ORA-01843: not a valid month"},
        {u"select to_date('31-JUN-13') from dual", u"ORA-01839: date not valid for month specified"},
        // DATE and TIMESTAMP literals
        {u"select to_char(date '2013-6-7', 'YYYY-MM-DD') from dual", u"2013-06-07;"},
        {u"select date '2013-06-17 10:00:00' from dual", u"ORA-01861: literal does not match format string"},
        {u"select ID from HIRED where D < date '2013-13-01'", u"ORA-01843: not a valid month"},
        {u"select date '2013-02-29' from dual", u"ORA-01839: date not valid for month specified"},
        {u"select date '2013-06' from dual", u"ORA-01840: input value not long enough for date format"},
        {u"select to_char(timestamp '2013-06-17 10:11:12.5', 'HH24:MI:SS.FF3') from dual", u"10:11:12.500;"},
        {u"select timestamp '2013-06-17 25:00:00' from dual", u"ORA-01850: hour must be between 0 and 23"},
    });
}

// A connection keeps the masks it has read: each value is still read by its
// own mask, past as many masks as are kept at once and back, by the session's
// format as it is now, and a mask that is none fails every time.
TEST_F(NumbersAndDates, EveryValueIsReadByItsOwnMaskOnAConnectionThatKeepsThem) {
    FixedClock clock(LocalTime{2024, 3, 9, 14, 5, 6, 0});
    // rows 1..24: day i of January 2003 with a quoted literal "i" in both text and mask
    const std::u16string days = u"with n as (select mod(level - 1, 12) + 1 i from dual connect by level <= 24) "
                                u"select listagg(to_char(to_date('2003-01-' || lpad(i, 2, '0') || ' ' || i, "
                                u"'YYYY-MM-DD \"' || i || '\"'), 'DD'), ',') within group (order by i) from n";
    Check({
        {days, u"01,01,02,02,03,03,04,04,05,05,06,06,07,07,08,08,09,09,10,10,11,11,12,12;"},
        {u"select to_char(to_date('03/02/01', m), 'YYYY-MM-DD') from (select 1 k, 'YY/MM/DD' m from dual union all "
         u"select 2, 'DD/MM/YY' from dual union all select 3, 'YY/MM/DD' from dual) order by k",
         u"2003-02-01;2001-02-03;2003-02-01;"},
        {u"select to_char(to_timestamp(v, m), 'SS.FF3') from (select 1 k, '05.25' v, 'SS.FF' m from dual union all "
         u"select 2, '07', 'SS' from dual) order by k",
         u"05.250;07.000;"},
        {u"select to_date('2013', 'QQQ') from dual", u"ORA-01820: format code cannot appear in date input format"},
        {u"select to_date('2013', 'QQQ') from dual", u"ORA-01820: format code cannot appear in date input format"},
    });
    Run({u"alter session set nls_date_format = 'DD-MON-RR'"});
    Check({{u"select to_char(to_date('17-JUN-13'), 'YYYY-MM-DD') from dual", u"2013-06-17;"}});
    Run({u"alter session set nls_date_format = 'RR/MM/DD'"});
    Check({{u"select to_char(to_date('13/06/17'), 'YYYY-MM-DD') from dual", u"2013-06-17;"}});
}

// CURRENT_DATE, CURRENT_TIMESTAMP and LOCALTIMESTAMP are the clock's date and
// time, as SYSDATE (SQLite's own words give the UTC day as a text).
TEST_F(NumbersAndDates, CurrentDateAndTimestampAreTheClocks) {
    FixedClock clock(LocalTime{2024, 3, 9, 14, 5, 6, 0});
    Check({
        {u"select to_char(current_date, 'YYYY-MM-DD HH24:MI:SS'), to_char(current_timestamp, 'HH24:MI:SS'), "
         u"to_char(localtimestamp, 'DD HH24:MI'), current_date - sysdate from dual",
         u"2024-03-09 14:05:06|14:05:06|09 14:05|0;"},
        {u"select uid from dual", u"ORA-03001: unimplemented feature (function UID)"},
    });
}

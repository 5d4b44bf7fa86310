// Query forms and objects a server answers that reports and summaries use:
// analytic window frames, KEEP, ratio_to_report and remainder; materialized
// views and dimensions; JSON_TABLE over a text column.
#include "OracleSqlFixture.h"

namespace {

class Summaries : public OracleSqlTest {
protected:
    void SetUp() override {
        OracleSqlTest::SetUp();
        Run({u"create table E (ID number primary key, D number, S number(8,2), N varchar2(20))",
             u"insert into E values (1, 10, 100, 'a')", u"insert into E values (2, 10, 200, 'b')",
             u"insert into E values (3, 20, 300, 'c')", u"insert into E values (4, 20, 300, 'd')",
             u"insert into E values (5, 20, null, 'e')"});
    }
};

}  // namespace

TEST_F(Summaries, AnalyticWindowFrames) {
    Check({
        {u"select ID, sum(S) over (order by ID rows between 1 preceding and current row) from E order by ID",
         u"1|100;2|300;3|500;4|600;5|300;"},
        {u"select ID, sum(S) over (order by ID rows 2 preceding) from E order by ID", u"1|100;2|300;3|600;4|800;5|600;"},
        {u"select ID, count(*) over (partition by D order by S range between unbounded preceding and current row) "
         u"from E order by ID",
         u"1|1;2|2;3|2;4|2;5|3;"},
        {u"select ID, max(ID) over (order by ID rows between current row and unbounded following) from E order by ID",
         u"1|5;2|5;3|5;4|5;5|5;"},
    });
}

TEST_F(Summaries, KeepAndRemainder) {
    Run({u"insert into E values (6, 10, 100.25, 'f')"});
    Check({
        {u"select D, max(N) keep (dense_rank first order by S), min(N) keep (dense_rank last order by S), "
         u"sum(S) keep (dense_rank first order by S), count(*) keep (dense_rank last order by S) "
         u"from E group by D order by D",
         u"10|a|b|100|1;20|d|e|600|1;"},
        {u"select max(ID) keep (dense_rank last order by S nulls first) from E", u"4;"},
        {u"select avg(S) keep (dense_rank first order by D desc, N) from E", u"300;"},
        {u"select remainder(11, 4), remainder(10, 4), remainder(14, 4), remainder(-11, 4), remainder(5.5, 2), "
         u"remainder(1, 3) from DUAL",
         u"-1|2|-2|1|-0.5|1;"},
        {u"select remainder(1, 0) from DUAL", u"ORA-01476: divisor is equal to zero"},
    });
}

TEST_F(Summaries, RatioToReport) {
    Check({
        {u"select ID, 10 * ratio_to_report(S) over (partition by D) from E where D = 20 order by ID", u"3|5;4|5;5|<null>;"},
        {u"select ID, 100 * ratio_to_report(S) over () from E where ID in (1, 3) order by ID", u"1|25;3|75;"},
        {u"select ratio_to_report(0) over () from DUAL", u"<null>;"},
    });
}

TEST_F(Summaries, MaterializedViewsAndDimensions) {
    Check({
        {u"create materialized view MV build immediate refresh complete on demand enable query rewrite as "
         u"select D, sum(S) TOTAL from E group by D",
         u"ok 0"},
        {u"select D, TOTAL from MV order by D", u"10|300;20|600;"},
        {u"select object_type from user_objects where object_name = 'MV' order by object_type",
         u"MATERIALIZED VIEW;TABLE;"},
        {u"drop table MV", u"ORA-12083: must use DROP MATERIALIZED VIEW to drop \"DEMO\".\"MV\""},
        {u"create materialized view MV2 (DEPT, CNT) build deferred as select D, count(*) from E group by D", u"ok 0"},
        {u"select count(*) from MV2", u"0;"},
        {u"drop materialized view MV", u"ok 0"},
        {u"select count(*) from user_objects where object_name = 'MV'", u"0;"},
        {u"drop materialized view MV", u"ORA-12003: materialized view \"DEMO\".\"MV\" does not exist"},
        {u"create dimension DIM level EMP is (E.ID) level DEPT is (E.D) hierarchy H (EMP child of DEPT)", u"ok 0"},
        {u"select object_type from user_objects where object_name = 'DIM'", u"DIMENSION;"},
        {u"create dimension DIM2 level L is (NO_SUCH.ID)", u"ORA-00942: table or view does not exist"},
        {u"create dimension DIM2 level L is (E.NOPE)", u"ORA-00904: \"NOPE\": invalid identifier"},
        {u"create dimension DIM level L is E.ID", u"ORA-00955: name is already used by an existing object"},
        {u"create or replace dimension DIM level L is E.ID", u"ok 0"},
        {u"drop dimension DIM", u"ok 0"},
        {u"drop dimension DIM", u"ORA-30333: dimension does not exist"},
    });
}

TEST_F(Summaries, JsonTableOverATextColumn) {
    Run({u"create table DOCS (ID number, DOC varchar2(400))",
         u"insert into DOCS values (1, '{\"items\":[{\"sku\":\"A1\",\"qty\":2},{\"sku\":\"B2\",\"qty\":5}]}')",
         u"insert into DOCS values (2, '{\"items\":[{\"sku\":\"C3\",\"qty\":1}]}')"});
    Check({
        {u"select d.ID, jt.SKU, jt.QTY from DOCS d, json_table(d.DOC, '$.items[*]' columns (SKU varchar2(10) path "
         u"'$.sku', QTY number path '$.qty')) jt order by d.ID, jt.SKU",
         u"1|A1|2;1|B2|5;2|C3|1;"},
        {u"select ID, sum(QTY) from DOCS, json_table(DOC, '$.items[*]' columns (QTY number path '$.qty')) "
         u"group by ID order by ID",
         u"1|7;2|1;"},
        {u"select * from json_table('[10, 20, 30]', '$[*]' columns (N for ordinality, V number path '$'))",
         u"1|10;2|20;3|30;"},
        {u"select * from json_table('{\"a\":{\"b\":\"x\"}}', '$.a' columns (b varchar2(5)))", u"x;"},
    });
    // The headings are the columns' names.
    DbQuery q(c_);
    q.SQL.Add(u"select jt.* from json_table('[1]', '$[*]' columns (RN for ordinality, VAL number path '$')) jt");
    q.Open();
    ASSERT_EQ(q.FieldCount(), 2);
    EXPECT_EQ(q.Field(0).Name(), u"RN");
    EXPECT_EQ(q.Field(1).Name(), u"VAL");
}

TEST_F(Summaries, DateAndNumberFormatElements) {
    Check({
        {u"select to_char(date '2021-01-03', 'IW') || '/' || to_char(date '2020-12-31', 'IW') || '/' || "
         u"to_char(date '2021-01-04', 'IW') from DUAL",
         u"53/53/01;"},
        // the ISO year is the year of the week's Thursday
        {u"select to_char(date '2021-01-03', 'IYYY-IW IYY IY I') || '|' || to_char(date '2024-12-30', 'IYYY\"W\"IW YYYY') "
         u"|| '|' || to_char(date '2013-06-17', 'fmIYYY-IW') from DUAL",
         u"2020-53 020 20 0|2025W01 2024|2013-25;"},
        {u"select to_char(date '2013-06-17', 'Y,YYY CC SCC CCth AD b.c. A.D.') || to_char(date '2000-01-01', ' CC') || "
         u"to_char(timestamp '2013-06-17 10:11:12.5', ' HH24:MI:SSXFF3') from DUAL",
         u"2,013 21  21 21st AD a.d. A.D. 20 10:11:12.500;"},
        {u"select to_char(date '2024-03-05', 'DDTH Ddsp ddspth') from DUAL", u"05TH Five fifth;"},
        {u"select to_char(date '2024-03-22', 'fmDDth \"of\" Month') from DUAL", u"22nd of March;"},
        {u"select to_char(date '2024-03-12', 'DDSPTH') || ' ' || to_char(date '2024-03-20', 'DDSPTH') from DUAL",
         u"TWELFTH TWENTIETH;"},
        {u"select to_char(255, 'XXXX') || '|' || to_char(255, 'xx') || '|' || to_char(255, '0XXX') || '|' || "
         u"to_char(255, 'FMXXXX') || '|' || to_char(256, 'XX') from DUAL",
         u"   FF| ff| 00FF|FF|###;"},
        {u"select to_char(12345.678, '9.99EEEE') || '|' || to_char(-0.000123, '9.9EEEE') || '|' || "
         u"to_char(0, 'FM9.99EEEE') from DUAL",
         u" 1.23E+04|-1.2E-04|0.00E+00;"},
        {u"select to_char(1234.5, 'FML9G999D99') from DUAL", u"\uffe51,234.5;"},
    });
}

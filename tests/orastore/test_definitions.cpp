#include "OracleSqlFixture.h"

using Definitions = OracleSqlTest;

// Keys make their indexes as Oracle does; constraints can be turned off and
// on, with the store enforcing what is on.
TEST_F(Definitions, KeyIndexesAndConstraintStates) {
    Check({
        {u"create table K (ID number constraint K_PK primary key, CODE varchar2(5) constraint K_U unique, N number not null)",
         u"ok 0"},
        {u"select INDEX_NAME, UNIQUENESS from USER_INDEXES where TABLE_NAME = 'K' order by 1", u"K_PK|UNIQUE;K_U|UNIQUE;"},
        {u"select INDEX_NAME, COLUMN_NAME, COLUMN_POSITION from USER_IND_COLUMNS order by 1", u"K_PK|ID|1;K_U|CODE|1;"},
        {u"select OBJECT_NAME, OBJECT_TYPE from USER_OBJECTS order by 1", u"K|TABLE;K_PK|INDEX;K_U|INDEX;"},
        {u"select CONSTRAINT_NAME, STATUS, INDEX_NAME from USER_CONSTRAINTS where CONSTRAINT_TYPE in ('P', 'U') order by 1",
         u"K_PK|ENABLED|K_PK;K_U|ENABLED|K_U;"},
        {u"drop index K_PK", u"ORA-02429: cannot drop index used for enforcement of unique/primary key"},
        {u"insert into K values (1, 'a', 1)", u"ok 1"},
        {u"alter table K disable constraint K_PK", u"ok 0"},
        {u"select STATUS, INDEX_NAME from USER_CONSTRAINTS where CONSTRAINT_NAME = 'K_PK'", u"DISABLED|<null>;"},
        {u"select count(*) from USER_INDEXES where INDEX_NAME = 'K_PK'", u"0;"},
        {u"insert into K values (1, 'b', 2)", u"ok 1"},
        {u"alter table K enable validate constraint K_PK", u"ORA-02437: cannot validate (DEMO.K_PK) - primary key violated"},
        {u"delete from K where CODE = 'b'", u"ok 1"},
        {u"alter table K enable constraint K_PK", u"ok 0"},
        {u"insert into K values (1, 'c', 3)", u"ORA-00001: unique constraint (DEMO.K_PK) violated"},
        {u"alter table K modify constraint K_U disable novalidate", u"ok 0"},
        {u"insert into K values (2, 'a', 3)", u"ok 1"},
        {u"alter table K disable constraint NOSUCH", u"ORA-02430: cannot enable constraint (DEMO.NOSUCH) - no such constraint"},
        {u"alter table K rename to K2", u"ok 0"},
        {u"select TABLE_NAME from USER_INDEXES where INDEX_NAME = 'K_PK'", u"K2;"},
        {u"create table O (ID number primary key, V varchar2(5)) organization index", u"ok 0"},
        {u"select count(*) from USER_INDEXES where TABLE_NAME = 'O'", u"1;"},
        // a key added over an index made before uses that index, which outlives the key
        {u"create table P (ID number not null)", u"ok 0"},
        {u"create unique index P_PK on P (ID)", u"ok 0"},
        {u"alter table P add constraint P_PK primary key (ID)", u"ok 0"},
        {u"select INDEX_NAME from USER_CONSTRAINTS where CONSTRAINT_NAME = 'P_PK'", u"P_PK;"},
        {u"alter table P drop constraint P_PK", u"ok 0"},
        {u"drop index P_PK", u"ok 0"},
        {u"create table D (ID number, constraint D_U unique (ID) disable)", u"ok 0"},
        {u"select STATUS from USER_CONSTRAINTS where CONSTRAINT_NAME = 'D_U'", u"DISABLED;"},
    });
}

TEST_F(Definitions, CreateTableAsSelectViewConstraintsAndTriggerStates) {
    Run({u"create table S (ID number primary key, NAME varchar2(10), AMOUNT number(8,2), MADE date)",
         u"insert into S values (1, 'a', 1.5, date '2024-01-02')", u"insert into S values (2, 'b', 2.5, date '2024-01-03')"});
    Check({
        {u"create table C1 as select ID, NAME, AMOUNT * 2 as TWICE, MADE + 1 as NEXT_DAY from S where ID > 0", u"ok 0"},
        {u"select COLUMN_NAME, DATA_TYPE from USER_TAB_COLUMNS where TABLE_NAME = 'C1' order by COLUMN_ID",
         u"ID|NUMBER;NAME|VARCHAR2;TWICE|NUMBER;NEXT_DAY|DATE;"},
        {u"select ID, NAME, TWICE, NEXT_DAY from C1 order by ID", u"1|a|3|2024/01/03 00:00:00;2|b|5|2024/01/04 00:00:00;"},
        {u"create table C2 (K, N) as select ID, count(*) from S group by ID", u"ok 0"},
        {u"select K, N from C2 order by K", u"1|1;2|1;"},
        {u"create table C3 as select count(*) from S", u"ORA-00998: must name this expression with a column alias"},
        {u"create table C4 (A) as select ID, NAME from S", u"ORA-01730: invalid number of column names specified"},
        {u"create table C5 as select * from NOSUCH", u"ORA-00942: table or view does not exist"},
        {u"create view V1 as select * from S with read only", u"ok 0"},
        {u"create view V2 as select * from S where ID > 1 with check option constraint V2_CK", u"ok 0"},
        {u"select TABLE_NAME, CONSTRAINT_TYPE from USER_CONSTRAINTS where TABLE_NAME like 'V%' order by 1", u"V1|O;V2|V;"},
        {u"select CONSTRAINT_NAME from USER_CONSTRAINTS where TABLE_NAME = 'V2'", u"V2_CK;"},
        {u"drop view V2", u"ok 0"},
        {u"select count(*) from USER_CONSTRAINTS where CONSTRAINT_NAME = 'V2_CK'", u"0;"},
        {u"create trigger S_BI before insert on S for each row begin null; end;", u"ok 0"},
        {u"alter trigger S_BI disable", u"ok 0"},
        {u"alter trigger S_BI enable", u"ok 0"},
        {u"alter trigger NOSUCH compile", u"ORA-04080: trigger 'NOSUCH' does not exist"},
        {u"alter table S disable all triggers", u"ok 0"},
    });
}

TEST_F(Definitions, IdentityColumns) {
    Check({
        {u"create table T (ID number generated always as identity (start with 10 increment by 5) primary key, V varchar2(5))",
         u"ok 0"},
        {u"insert into T (V) values ('a')", u"ok 1"},
        {u"insert into T (V) values ('b')", u"ok 1"},
        {u"select ID, V from T order by ID", u"10|a;15|b;"},
        {u"insert into T (ID, V) values (1, 'x')", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"update T set ID = 99 where V = 'a'", u"ORA-32796: cannot update a generated always identity column"},
        {u"select NULLABLE, DATA_DEFAULT from USER_TAB_COLUMNS where TABLE_NAME = 'T' and COLUMN_NAME = 'ID'",
         u"N|\"DEMO\".\"ISEQ$$_1\".nextval;"},
        {u"select SEQUENCE_NAME, INCREMENT_BY from USER_SEQUENCES", u"ISEQ$$_1|5;"},
        {u"alter table T add (W number)", u"ok 0"},  // the table is made again: its identity stays
        // an identity column's NOT NULL is a constraint of its own, one however it is declared
        {u"create table C (ID number generated by default as identity constraint C_NN not null, V number, "
         u"I number generated always as identity)",
         u"ok 0"},
        {u"select TABLE_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, GENERATED from USER_CONSTRAINTS order by 1, 2, 3",
         u"C|C|\"I\" IS NOT NULL|GENERATED NAME;C|C|\"ID\" IS NOT NULL|USER NAME;"
         u"T|C|\"ID\" IS NOT NULL|GENERATED NAME;T|P|<null>|GENERATED NAME;"},
        {u"drop table C", u"ok 0"},
        {u"insert into T (V) values ('c')", u"ok 1"},
        {u"select max(ID) from T", u"20;"},
        {u"create table D (ID number generated by default on null as identity, V varchar2(5))", u"ok 0"},
        {u"insert into D (V) values ('a')", u"ok 1"},
        {u"insert into D values (100, 'b')", u"ok 1"},
        {u"alter table D modify ID generated by default as identity (start with limit value)", u"ok 0"},
        {u"insert into D (V) values ('c')", u"ok 1"},
        {u"select ID, V from D order by ID", u"1|a;100|b;101|c;"},
        {u"select COLUMN_NAME, IDENTITY_COLUMN from USER_TAB_COLUMNS where TABLE_NAME = 'D' order by COLUMN_ID",
         u"ID|YES;V|NO;"},
        {u"select TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME, IDENTITY_OPTIONS from USER_TAB_IDENTITY_COLS "
         u"order by 1",
         u"D|ID|BY DEFAULT|ISEQ$$_5|START WITH: 101, INCREMENT BY: 1, MAX_VALUE: 9999999999999999999999999999, MIN_VALUE: 1, "
         u"CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N;"
         u"T|ID|ALWAYS|ISEQ$$_1|START WITH: 10, INCREMENT BY: 5, MAX_VALUE: 9999999999999999999999999999, MIN_VALUE: 1, "
         u"CYCLE_FLAG: N, CACHE_SIZE: 20, ORDER_FLAG: N;"},
        {u"alter table D modify V generated always as identity", u"ORA-30673: column to be modified is not an identity column"},
        {u"create table X (ID varchar2(5) generated always as identity)", u"ORA-30675: identity column must be a numeric type"},
        {u"drop table T", u"ok 0"},
        {u"select count(*) from USER_SEQUENCES", u"1;"},
    });
}

// ENABLE NOVALIDATE keeps the rows there when a non-unique index of the table
// can serve the key, and checks new rows only; without one the key's unique
// index needs unique rows. VALIDATE checks the rows there.
TEST_F(Definitions, KeyEnabledWithoutValidatingKeepsTheRowsThere) {
    Run({u"create table NV (ID number, CODE varchar2(5), constraint NV_PK primary key (ID) disable, "
         u"constraint NV_U unique (CODE) disable)",
         u"insert into NV values (1, 'a')", u"insert into NV values (1, 'a')", u"insert into NV values (2, 'b')"});
    Check({
        {u"alter table NV enable novalidate constraint NV_U", u"ORA-02299: cannot validate (DEMO.NV_U) - duplicate keys found"},
        {u"alter table NV enable novalidate primary key", u"ORA-02437: cannot validate (DEMO.NV_PK) - primary key violated"},
        {u"create index NV_CODE on NV (CODE)", u"ok 0"},
        {u"alter table NV enable novalidate constraint NV_U", u"ok 0"},
        {u"select STATUS, VALIDATED, INDEX_NAME from USER_CONSTRAINTS where CONSTRAINT_NAME = 'NV_U'",
         u"ENABLED|NOT VALIDATED|NV_CODE;"},
        {u"select count(*) from NV where CODE = 'a'", u"2;"},
        {u"insert into NV values (3, 'a')", u"ORA-00001: unique constraint (DEMO.NV_U) violated"},
        {u"insert into NV values (3, null)", u"ok 1"},
        {u"insert into NV values (4, null)", u"ok 1"},
        {u"update NV set CODE = 'b' where ID = 3", u"ORA-00001: unique constraint (DEMO.NV_U) violated"},
        {u"update NV set ID = 5 where CODE = 'a'", u"ok 2"},
        {u"insert into NV select 20 + ID, 'z' from NV where ID in (2, 3)", u"ORA-00001: unique constraint (DEMO.NV_U) violated"},
        {u"drop index NV_CODE", u"ORA-02429: cannot drop index used for enforcement of unique/primary key"},
        {u"alter table NV add (W number)", u"ok 0"},  // the table is made again: the key still spares the rows there
        {u"insert into NV (ID, CODE) values (6, 'b')", u"ORA-00001: unique constraint (DEMO.NV_U) violated"},
        {u"alter table NV modify constraint NV_U enable validate", u"ORA-02299: cannot validate (DEMO.NV_U) - duplicate keys found"},
        {u"delete from NV where CODE = 'a'", u"ok 2"},
        {u"alter table NV enable validate constraint NV_U", u"ok 0"},
        {u"select VALIDATED from USER_CONSTRAINTS where CONSTRAINT_NAME = 'NV_U'", u"VALIDATED;"},
        {u"insert into NV (ID, CODE) values (7, 'b')", u"ORA-00001: unique constraint (DEMO.NV_U) violated"},
        {u"create table A2 (X number)", u"ok 0"},
        {u"insert into A2 select 1 from NV", u"ok 3"},
        {u"create index A2_X on A2 (X)", u"ok 0"},
        {u"alter table A2 add constraint A2_U unique (X) enable novalidate", u"ok 0"},
        {u"insert into A2 values (1)", u"ORA-00001: unique constraint (DEMO.A2_U) violated"},
        {u"alter table A2 add constraint A2_PK primary key (X)", u"ORA-02437: cannot validate (DEMO.A2_PK) - primary key violated"},
    });
}

// What a statement gives an identity column, by kind: left out it takes the
// next value; an explicit NULL fails unless ON NULL; ALWAYS takes nothing given.
TEST_F(Definitions, IdentityValueGivenLeftOutOrNull) {
    Run({u"create table A (ID number generated always as identity, V varchar2(5))",
         u"create table B (ID number generated by default as identity, V varchar2(5))",
         u"create table N (ID number generated by default on null as identity, V varchar2(5))",
         u"create table SRC (K number, V varchar2(5))", u"insert into SRC values (1, 'p')", u"insert into SRC values (2, 'q')"});
    Check({
        {u"insert into A (ID, V) values (null, 'x')", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"insert into A values (null, 'x')", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"insert into A (V) select V from SRC", u"ok 2"},
        {u"insert into A (ID, V) select K, V from SRC", u"ORA-32795: cannot insert into a generated always identity column"},
        {u"update A set ID = null", u"ORA-32796: cannot update a generated always identity column"},
        {u"select ID, V from A order by ID", u"1|p;2|q;"},
        {u"insert into B (ID, V) values (null, 'x')", u"ORA-01400: cannot insert NULL into (\"DEMO\".\"B\".\"ID\")"},
        {u"insert into B (ID, V) select null, V from SRC", u"ORA-01400: cannot insert NULL into (\"DEMO\".\"B\".\"ID\")"},
        {u"insert into B (V) values ('a')", u"ok 1"},
        {u"insert into B values (50, 'b')", u"ok 1"},
        {u"update B set ID = null where V = 'a'", u"ORA-01407: cannot update (\"DEMO\".\"B\".\"ID\") to NULL"},
        {u"merge into B t using SRC s on (t.V = s.V) when not matched then insert (V) values (s.V)", u"ok 2"},
        {u"merge into B t using (select 'z' V from dual) s on (t.V = s.V) when not matched then insert (ID, V) values (null, s.V)",
         u"ORA-01400: cannot insert NULL into (\"DEMO\".\"B\".\"ID\")"},
        {u"select ID, V from B order by V", u"1|a;50|b;2|p;3|q;"},
        {u"insert into N (ID, V) values (null, 'a')", u"ok 1"},
        {u"insert into N (ID, V) select null, V from SRC", u"ok 2"},
        {u"insert into N (V) values ('b')", u"ok 1"},
        {u"update N set ID = null where V = 'a'", u"ORA-01407: cannot update (\"DEMO\".\"N\".\"ID\") to NULL"},
        {u"select ID, V from N order by ID", u"1|a;2|p;3|q;4|b;"},
    });
}

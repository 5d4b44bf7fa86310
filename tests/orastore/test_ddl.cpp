/*
 * Runs definition statements through a client connection and checks their results against the
 * Oracle-style dictionary views. The areas covered are: table columns, defaults, keys and
 * comments; failing definitions that leave nothing behind; ALTER, DROP and TRUNCATE; tables in
 * another schema; PL/SQL source; sequences; views; and synonyms. The fixture connects one
 * connection after the base store setup, and each test builds its own objects on it. Tests open
 * further connections where a new session, or the DEMO2 user, must see the result. Results are
 * compared as flat strings, as single values, or as exact error texts.
 */
#include "StoreFixture.h"
#include "support/QueryRows.h"
#include "platform/GccWarnings.h"

class DdlTest : public StoreTest {
protected:
    // The base SetUp runs first so that Connect opens onto whatever store the base fixture
    // prepares.
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
    }
    // All rows of a query, fields joined by '|' and rows by ';'.
    std::u16string Rows(std::u16string_view sql) { return QueryRows(c_, sql); }
    DbConnection c_;
};

TEST_F(DdlTest, CreateTableKeepsOracleTypesConstraintsAndComments) {
    Exec(c_, u"CREATE TABLE emp (\r\n"
             u"  empno NUMBER(4) CONSTRAINT pk_emp PRIMARY KEY,\r\n"
             u"  ename VARCHAR2(10 CHAR) NOT NULL,\r\n"
             u"  \"Mixed\" varchar2(20) default 'x',\r\n"
             u"  sal NUMBER(7,2) DEFAULT 0,\r\n"
             u"  hired DATE DEFAULT SYSDATE,\r\n"
             u"  stamp TIMESTAMP,\r\n"
             u"  qty INTEGER,\r\n"
             u"  constraint uq_emp unique (ename, sal)\r\n"
             u") tablespace users");
    Exec(c_, u"comment on table EMP is 'Employees'");
    Exec(c_, u"comment on column emp.ename is '名前'");
    // Unquoted names fold to upper case, while "Mixed" keeps its case. The 10 CHAR column reports
    // 40 bytes with CHAR_USED C, while "Mixed" reports 20 with B. NUMBER reports length 22, DATE
    // 7, TIMESTAMP as TIMESTAMP(6) with length 11 and scale 6, and INTEGER as NUMBER with scale 0
    // and no precision. Defaults are listed as the text written, and the primary key column shows
    // N.
    EXPECT_EQ(Rows(u"select COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, "
                   u"DATA_DEFAULT, CHAR_USED from USER_TAB_COLUMNS where TABLE_NAME = 'EMP' order by COLUMN_ID"),
              u"EMPNO|NUMBER|22|4|0|N|1||;"
              u"ENAME|VARCHAR2|40|||N|2||C;"
              u"Mixed|VARCHAR2|20|||Y|3|'x'|B;"
              u"SAL|NUMBER|22|7|2|Y|4|0|;"
              u"HIRED|DATE|7|||Y|5|SYSDATE|;"
              u"STAMP|TIMESTAMP(6)|11||6|Y|6||;"
              u"QTY|NUMBER|22||0|Y|7||;");
    // UQ_EMP lists its two columns at positions 1 and 2 in declared order, and both constraints
    // keep their declared names.
    EXPECT_EQ(Rows(u"select c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, cc.COLUMN_NAME, cc.POSITION from USER_CONSTRAINTS c, "
                   u"USER_CONS_COLUMNS cc where cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME and c.CONSTRAINT_TYPE in ('P','U') "
                   u"order by 1, 4"),
              u"PK_EMP|P|EMPNO|1;UQ_EMP|U|ENAME|1;UQ_EMP|U|SAL|2;");
    EXPECT_EQ(Rows(u"select COMMENTS from USER_TAB_COMMENTS where TABLE_NAME = 'EMP'"), u"Employees;");
    EXPECT_EQ(Rows(u"select COLUMN_NAME, COMMENTS from USER_COL_COMMENTS where TABLE_NAME = 'EMP' and COMMENTS is not null"),
              u"ENAME|名前;");
    EXPECT_EQ(Rows(u"select OBJECT_TYPE, STATUS from USER_OBJECTS where OBJECT_NAME = 'EMP'"), u"TABLE|VALID;");
    // defaults apply
    Exec(c_, u"insert into EMP (EMPNO, ENAME) values (1, 'A')");
    // HIRED comes from SYSDATE, so its exact value varies. Only its text length of 19 and its Date
    // kind are checked.
    DbQuery q(c_);
    q.SQL.Add(u"select \"Mixed\", SAL, HIRED from EMP");
    q.Open();
    EXPECT_EQ(q.Field(0).AsText(), u"x");
    EXPECT_EQ(q.Field(1).AsText(), u"0");
    EXPECT_EQ(q.Field(2).AsText().size(), 19u);
    EXPECT_EQ(q.Field(2).Kind(), DbFieldKind::Date);
}

TEST_F(DdlTest, DefinitionErrorsAndNothingHalfMade) {
    Exec(c_, u"create table T (A number)");
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"create table T (B number)", u"ORA-00955: name is already used by an existing object"},
        {u"create table T2 (A numbr)", u"ORA-00902: invalid datatype"},
        {u"create table T2 (A varchar2)", u"ORA-00906: missing left parenthesis"},
        {u"create table T2 (A number, A number)", u"ORA-00957: duplicate column name"},
        {u"create table T2 (A number, primary key (B))", u"ORA-00904: \"B\": invalid identifier"},
        {u"create table T2 (A number primary key, B number primary key)", u"ORA-02260: table can have only one primary key"},
        {u"create table T2 (A number(40))", u"ORA-01727: numeric precision specifier is out of range (1 to 38)"},
        {u"drop table NOSUCH", u"ORA-00942: table or view does not exist"},
        {u"create user X identified by secretpw", u"ORA-01031: insufficient privileges"},
        {u"create tablespace TS datafile 'ts.dbf' size 10M", u"ORA-00900: invalid SQL statement"},
        {u"create table T2 (A number", u"ORA-00907: missing right parenthesis"},
    };
    for (const auto& [sql, text] : cases) EXPECT_EQ(ErrorOf(c_, sql), text) << U16ToUtf8(sql);
    // Only T is left, so none of the refused statements made a partial object or extra dictionary
    // rows.
    EXPECT_EQ(Rows(u"select OBJECT_NAME from USER_OBJECTS order by 1"), u"T;");
    EXPECT_EQ(ErrorOf(c_, u"select * from T2"), u"ORA-00942: table or view does not exist");
}

TEST_F(DdlTest, AlterDropTruncateAndIndexes) {
    Exec(c_, u"create table T (A number primary key, B varchar2(5), C date)");
    Exec(c_, u"insert into T values (1, 'x', NULL)");
    Exec(c_, u"create index T_B on T (B desc)");
    Exec(c_, u"comment on column T.B is 'bee'");
    Exec(c_, u"alter table T add (D number(3) default 7, E varchar2(2))");
    Exec(c_, u"alter table T rename column B to BB");
    Exec(c_, u"alter table T drop column C");
    // E is null in the one existing row, so NOT NULL cannot be enabled. Likewise, a NOT NULL
    // column without a default cannot be added while the table holds a row.
    EXPECT_EQ(ErrorOf(c_, u"alter table T modify (E varchar2(10) not null)"),
              u"ORA-02296: cannot enable constraint - null values found");
    EXPECT_EQ(ErrorOf(c_, u"alter table T add (F number not null)"),
              u"ORA-01758: table must be empty to add mandatory (NOT NULL) column");
    Exec(c_, u"update T set E = 'e'");
    Exec(c_, u"alter table T modify (E varchar2(10) not null)");
    // The value is 11 characters against a width of 10, and both numbers appear in the message.
    EXPECT_EQ(ErrorOf(c_, u"insert into T (A, E) values (2, '12345678901')"),
              u"ORA-12899: value too large for column \"DEMO\".\"T\".\"E\" (actual: 11, maximum: 10)");
    EXPECT_EQ(Rows(u"select A, BB, D, E from T"), u"1|x|7|e;");
    EXPECT_EQ(Rows(u"select COLUMN_NAME, NULLABLE from USER_TAB_COLUMNS where TABLE_NAME = 'T' order by COLUMN_ID"),
              u"A|N;BB|Y;D|Y;E|N;");
    // the primary key's index beside the table's own
    EXPECT_EQ(Rows(u"select INDEX_NAME, COLUMN_NAME, DESCEND from USER_IND_COLUMNS order by 1"), u"SYS_C0000001|A|ASC;T_B|BB|DESC;");
    // The comment made on B and the index T_B both follow the rename to BB. C's drop leaves the
    // column order A, BB, D, E.
    EXPECT_EQ(Rows(u"select COLUMN_NAME, COMMENTS from USER_COL_COMMENTS where COMMENTS is not null"), u"BB|bee;");
    // A repeated A value of 1 is refused by the primary key's generated index SYS_C0000001.
    EXPECT_EQ(ErrorOf(c_, u"insert into T (A, BB, E) values (1, 'y', 'e')"),
              u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated");
    Exec(c_, u"alter table T rename to T3");
    Exec(c_, u"truncate table T3");
    EXPECT_EQ(Rows(u"select count(*) from T3"), u"0;");
    // Renaming the table and truncating it keep both index objects. Only the rows go.
    EXPECT_EQ(Rows(u"select OBJECT_NAME, OBJECT_TYPE from USER_OBJECTS order by 1"), u"SYS_C0000001|INDEX;T3|TABLE;T_B|INDEX;");
    Exec(c_, u"drop index T_B");
    Exec(c_, u"drop table T3 cascade constraints purge");
    // Dropping T3 also removes its key index and every column and constraint row. All three
    // dictionary counts must fall to 0.
    EXPECT_EQ(Rows(u"select count(*) from USER_OBJECTS"), u"0;");
    EXPECT_EQ(Rows(u"select count(*) from USER_TAB_COLUMNS"), u"0;");
    EXPECT_EQ(Rows(u"select count(*) from USER_CONSTRAINTS"), u"0;");
}

TEST_F(DdlTest, TableInAnotherSchemaByOwner) {
    // DEMO creates the table in DEMO2 by naming the owner. DEMO2 then reads it, and sees it in
    // USER_OBJECTS, as its own object without a prefix.
    Exec(c_, u"create table DEMO2.SHARED (ID number primary key)");
    Exec(c_, u"insert into DEMO2.SHARED values (5)");
    DbConnection other;
    Connect(other, "DEMO2", kDemo2Password);
    EXPECT_EQ(Value(other, u"select ID from SHARED"), u"5");
    EXPECT_EQ(Value(other, u"select OBJECT_NAME from USER_OBJECTS"), u"SHARED");
    EXPECT_EQ(ErrorOf(c_, u"create table NOBODY.X (A number)"), u"ORA-01918: user 'NOBODY' does not exist");
}

TEST_F(DdlTest, PlsqlUnitsAreKeptAsSource) {
    Exec(c_, u"create or replace procedure Add_Emp(p number) is\r\nbegin\r\n  insert into T values (p);\r\nend;\r\n");
    // The source is kept one row per line, with CRLF turned into \n and no newline after the last
    // line. The unit's name is upper-cased in NAME while TEXT keeps the case as written.
    EXPECT_EQ(Rows(u"select NAME, TYPE, LINE, TEXT from USER_SOURCE order by LINE"),
              u"ADD_EMP|PROCEDURE|1|procedure Add_Emp(p number) is\n;ADD_EMP|PROCEDURE|2|begin\n;"
              u"ADD_EMP|PROCEDURE|3|  insert into T values (p);\n;ADD_EMP|PROCEDURE|4|end;;");
    EXPECT_EQ(ErrorOf(c_, u"create procedure ADD_EMP is begin null; end;"), u"ORA-00955: name is already used by an existing object");
    Exec(c_, u"create or replace procedure ADD_EMP is begin null; end;");
    // The first attempt lacks OR REPLACE and is refused. The one-line replacement then replaces
    // all four stored lines.
    EXPECT_EQ(Rows(u"select count(*) from USER_SOURCE"), u"1;");
    Exec(c_, u"create package PK is procedure x; end;");
    Exec(c_, u"create package body PK is procedure x is begin null; end; end;");
    EXPECT_EQ(Rows(u"select OBJECT_NAME, OBJECT_TYPE, STATUS from USER_OBJECTS order by 1, 2"),
              u"ADD_EMP|PROCEDURE|VALID;PK|PACKAGE|VALID;PK|PACKAGE BODY|VALID;");
    // Dropping the package removes both its PACKAGE and PACKAGE BODY objects, so after the
    // procedure goes, USER_OBJECTS is empty.
    Exec(c_, u"drop package PK");
    Exec(c_, u"drop procedure ADD_EMP");
    EXPECT_EQ(Rows(u"select count(*) from USER_OBJECTS"), u"0;");
    EXPECT_EQ(ErrorOf(c_, u"drop function NOPE"), u"ORA-04043: object NOPE does not exist");
}

TEST_F(DdlTest, SequencesHandOutValues) {
    // The values are handed out in order: the insert takes 10, then 15 (which CURRVAL repeats),
    // then 20 through the owner-qualified name. The next value, 25, passes MAXVALUE and is
    // refused. USER_SEQUENCES reports LAST_NUMBER 25, and T keeps only the 10.
    Exec(c_, u"create sequence S start with 10 increment by 5 maxvalue 20 nocache");
    Exec(c_, u"create table T (A number)");
    EXPECT_EQ(ErrorOf(c_, u"select S.CURRVAL from dual"), u"ORA-08002: sequence S.CURRVAL is not yet defined in this session");
    Exec(c_, u"insert into T values (S.NEXTVAL)");
    EXPECT_EQ(Value(c_, u"select S.NEXTVAL from dual"), u"15");
    EXPECT_EQ(Value(c_, u"select S.CURRVAL from dual"), u"15");
    EXPECT_EQ(Value(c_, u"select DEMO.S.NEXTVAL from dual"), u"20");
    EXPECT_EQ(ErrorOf(c_, u"select S.NEXTVAL from dual"), u"ORA-08004: sequence S.NEXTVAL exceeds MAXVALUE and cannot be instantiated");
    EXPECT_EQ(Rows(u"select A from T"), u"10;");
    EXPECT_EQ(Rows(u"select SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, LAST_NUMBER from USER_SEQUENCES"), u"S|1|20|5|25;");
    Exec(c_, u"drop sequence S");
    EXPECT_EQ(ErrorOf(c_, u"select S.NEXTVAL from dual"), u"ORA-02289: sequence does not exist");
}

TEST_F(DdlTest, ViewsReadLikeTablesAndShowTheirColumns) {
    Exec(c_, u"create table EMP (EMPNO number(4) primary key, ENAME varchar2(10), HIRED date)");
    Exec(c_, u"insert into EMP values (1, 'A', NULL)");
    Exec(c_, u"insert into EMP values (2, 'B', NULL)");
    Exec(c_, u"create or replace view EMP_V (NO, NAME) as\r\nselect EMPNO, ENAME from EMP where EMPNO > 1\r\nwith read only");
    EXPECT_EQ(Rows(u"select * from EMP_V"), u"2|B;");
    // The view's listed names NO and NAME take their types from EMPNO NUMBER(4) and ENAME
    // VARCHAR2(10).
    EXPECT_EQ(Rows(u"select COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION from USER_TAB_COLUMNS "
                   u"where TABLE_NAME = 'EMP_V' order by COLUMN_ID"),
              u"NO|NUMBER|22|4;NAME|VARCHAR2|10|;");
    // TEXT keeps only the query, without the leading line break or WITH READ ONLY.
    EXPECT_EQ(Rows(u"select VIEW_NAME, TEXT from USER_VIEWS"), u"EMP_V|select EMPNO, ENAME from EMP where EMPNO > 1;");
    // a view over the dictionary cannot live in the schema file: it is made per session
    Exec(c_, u"create view MY_TABLES as select TABLE_NAME from USER_TABLES");
    EXPECT_EQ(Rows(u"select * from MY_TABLES"), u"EMP;");
    DbConnection again;
    // A fresh session as the same user still finds MY_TABLES.
    Connect(again);
    EXPECT_EQ(Value(again, u"select TABLE_NAME from MY_TABLES"), u"EMP");
    // the view in the schema file is reached from another schema by owner
    DbConnection other;
    Connect(other, "DEMO2", kDemo2Password);
    EXPECT_EQ(Value(other, u"select NAME from DEMO.EMP_V"), u"B");
    // changing the table keeps the view
    Exec(c_, u"alter table EMP add (SAL number)");
    // Adding SAL to EMP leaves the view reading only its two named columns.
    EXPECT_EQ(Rows(u"select * from EMP_V"), u"2|B;");
    // A name already taken by a view is refused without OR REPLACE. A view over a missing table is
    // refused at creation.
    EXPECT_EQ(ErrorOf(c_, u"create view EMP_V as select 1 from EMP"), u"ORA-00955: name is already used by an existing object");
    EXPECT_EQ(ErrorOf(c_, u"create view BAD as select * from NOSUCH"), u"ORA-00942: table or view does not exist");
    Exec(c_, u"drop view EMP_V");
    Exec(c_, u"drop view MY_TABLES");
    EXPECT_EQ(ErrorOf(c_, u"select * from EMP_V"), u"ORA-00942: table or view does not exist");
    EXPECT_EQ(Rows(u"select OBJECT_NAME from USER_OBJECTS order by 1"), u"EMP;SYS_C0000001;");  // EMP and its key's index
    EXPECT_EQ(Rows(u"select count(*) from USER_TAB_COLUMNS where TABLE_NAME <> 'EMP'"), u"0;");
}

TEST_F(DdlTest, SynonymsReachTheirTarget) {
    DbConnection other;
    Connect(other, "DEMO2", kDemo2Password);
    Exec(other, u"create table DEPT (DEPTNO number(2), DNAME varchar2(14))");
    Exec(other, u"insert into DEPT values (10, 'ACCOUNTING')");
    // The private synonym points into DEMO2, and LT points at a local table of the same user.
    Exec(c_, u"create synonym DEPT for DEMO2.DEPT");
    Exec(c_, u"create table LOCAL_T (A number)");
    Exec(c_, u"create synonym LT for LOCAL_T");
    Exec(c_, u"insert into LOCAL_T values (7)");
    EXPECT_EQ(Rows(u"select DNAME from DEPT"), u"ACCOUNTING;");
    EXPECT_EQ(Rows(u"select A from LT"), u"7;");
    EXPECT_EQ(Rows(u"select SYNONYM_NAME, TABLE_OWNER, TABLE_NAME from USER_SYNONYMS order by 1"),
              u"DEPT|DEMO2|DEPT;LT|DEMO|LOCAL_T;");
    // the column dictionary follows a synonym through the DBA views
    EXPECT_EQ(Rows(u"select sn.TABLE_OWNER, ob.OBJECT_TYPE from USER_SYNONYMS sn, DBA_OBJECTS ob "
                   u"where sn.SYNONYM_NAME = 'DEPT' and ob.OWNER = sn.TABLE_OWNER and ob.OBJECT_NAME = sn.TABLE_NAME "
                   u"and ob.OBJECT_TYPE in ('TABLE','VIEW')"),
              u"DEMO2|TABLE;");
    // a new session makes the cross-schema synonym again
    DbConnection again;
    Connect(again);
    EXPECT_EQ(Value(again, u"select DEPTNO from DEPT"), u"10");
    // public synonyms reach everyone, but never hide an own object
    Exec(c_, u"create public synonym PUB_DEPT for DEMO2.DEPT");
    // A public synonym named LOCAL_T collides with DEMO's own table. The new session still reads
    // the table's 7 rather than DEMO2.DEPT.
    Exec(c_, u"create public synonym LOCAL_T for DEMO2.DEPT");
    DbConnection third;
    Connect(third);
    EXPECT_EQ(Value(third, u"select DNAME from PUB_DEPT"), u"ACCOUNTING");
    EXPECT_EQ(Value(third, u"select A from LOCAL_T"), u"7");
    Exec(c_, u"drop synonym DEPT");
    Exec(c_, u"drop public synonym PUB_DEPT");
    EXPECT_EQ(ErrorOf(c_, u"select * from DEPT"), u"ORA-00942: table or view does not exist");
    // The first drop removed DEPT, so a second drop is refused with the private-synonym error.
    EXPECT_EQ(ErrorOf(c_, u"drop synonym DEPT"), u"ORA-01434: private synonym to be dropped does not exist");
}

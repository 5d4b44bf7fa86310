// Objects kept only in the catalog (database links, clusters), the
// dependencies derived from views and PL/SQL, the DDL text of
// dbms_metadata.get_ddl run back, and who may read which dictionary views.
#include "StoreFixture.h"
#include "support/QueryRows.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include "platform/GccWarnings.h"

namespace {

class ObjectsTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
    }
    std::u16string Rows(std::u16string_view sql) { return QueryRows(c_, sql, u"<null>"); }
    DbConnection c_;
};

TEST_F(ObjectsTest, DatabaseLinksAndClustersAreKeptAsObjects) {
    Exec(c_, u"create database link Sales.Example connect to scott identified by \"Tiger-Secret-9\" using 'SALESDB'");
    Exec(c_, u"create public database link SHARED_LINK using 'OTHER'");
    Exec(c_, u"create cluster EMP_CL (DEPTNO number(2)) size 512 storage (initial 100K)");
    EXPECT_EQ(Rows(u"select DB_LINK, USERNAME, HOST from USER_DB_LINKS"), u"SALES.EXAMPLE|SCOTT|SALESDB;");
    EXPECT_EQ(Rows(u"select OWNER, DB_LINK from DBA_DB_LINKS order by 1"), u"DEMO|SALES.EXAMPLE;PUBLIC|SHARED_LINK;");
    EXPECT_EQ(Rows(u"select OBJECT_NAME, OBJECT_TYPE, STATUS from USER_OBJECTS order by 1"),
              u"EMP_CL|CLUSTER|VALID;SALES.EXAMPLE|DATABASE LINK|VALID;");
    // The link's password is never kept, in any file of the store.
    for (const auto& e : std::filesystem::recursive_directory_iterator(store_)) {
        if (!e.is_regular_file()) continue;
        const std::string bytes = ReadFileBytes(e.path());
        EXPECT_EQ(bytes.find("Tiger-Secret-9"), std::string::npos) << e.path();
    }
    EXPECT_EQ(ErrorOf(c_, u"create database link SALES.EXAMPLE using 'X'"), u"ORA-02011: duplicate database link name");
    EXPECT_EQ(ErrorOf(c_, u"create cluster EMP_CL (A number)"), u"ORA-00955: name is already used by an existing object");
    EXPECT_EQ(ErrorOf(c_, u"create cluster C2"), u"ORA-00906: missing left parenthesis");
    Exec(c_, u"drop database link sales.example");
    Exec(c_, u"drop public database link SHARED_LINK");
    Exec(c_, u"drop cluster EMP_CL including tables cascade constraints");
    EXPECT_EQ(Rows(u"select count(*) from DBA_OBJECTS"), u"0;");
    EXPECT_EQ(ErrorOf(c_, u"drop database link SALES.EXAMPLE"), u"ORA-02024: database link not found");
    EXPECT_EQ(ErrorOf(c_, u"drop cluster EMP_CL"), u"ORA-00943: cluster does not exist");
    EXPECT_EQ(ErrorOf(c_, u"drop public cluster EMP_CL"), u"ORA-00950: invalid DROP option");
}

TEST_F(ObjectsTest, MetadataDdlRunsBackToTheSameDefinition) {
    Exec(c_, u"create table DEPT (DEPTNO number(2) constraint PK_DEPT primary key, DNAME varchar2(14 char))");
    Exec(c_, u"create table EMP (\r\n"
             u"  EMPNO number(4) primary key,\r\n"
             u"  ENAME varchar2(10) constraint NN_ENAME not null,\r\n"
             u"  JOB char(9) default 'CLERK' not null,\r\n"
             u"  SAL number(7,2) check (SAL > 0),\r\n"
             u"  QTY integer, RATE float, AVG_RATE binary_double, STAMP timestamp(3), CODE raw(8), MEMO clob,\r\n"
             u"  DEPTNO number(2) constraint FK_DEPT references DEPT,\r\n"
             u"  constraint UQ_NAME unique (ENAME, JOB))");
    const std::u16string columns = u"select COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, "
                                   u"DATA_DEFAULT, CHAR_USED from USER_TAB_COLUMNS where TABLE_NAME = 'EMP' order by COLUMN_ID";
    const std::u16string constraints = u"select c.CONSTRAINT_NAME, c.CONSTRAINT_TYPE, c.SEARCH_CONDITION, c.R_CONSTRAINT_NAME, "
                                       u"cc.COLUMN_NAME, cc.POSITION from USER_CONSTRAINTS c, USER_CONS_COLUMNS cc "
                                       u"where cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME and c.TABLE_NAME = 'EMP' "
                                       u"and c.CONSTRAINT_NAME not like 'SYS%' order by 1, 6";
    const std::u16string before = Rows(columns), beforeKeys = Rows(constraints);
    const std::u16string ddl = Value(c_, u"select dbms_metadata.get_ddl('TABLE', 'EMP') from dual");
    const std::u16string_view start = u"\n  CREATE TABLE \"DEMO\".\"EMP\" \n   (\t\"EMPNO\" NUMBER(4,0)";
    EXPECT_EQ(ddl.substr(0, start.size()), start);
    EXPECT_NE(ddl.find(u"\"ENAME\" VARCHAR2(10) CONSTRAINT \"NN_ENAME\" NOT NULL ENABLE"), std::u16string::npos);
    EXPECT_NE(ddl.find(u"\"JOB\" CHAR(9) DEFAULT 'CLERK' NOT NULL ENABLE"), std::u16string::npos);
    EXPECT_NE(ddl.find(u" CONSTRAINT \"FK_DEPT\" FOREIGN KEY (\"DEPTNO\")\n\t  REFERENCES \"DEMO\".\"DEPT\" (\"DEPTNO\") ENABLE"),
              std::u16string::npos);
    Exec(c_, u"drop table EMP");
    Exec(c_, ddl);
    EXPECT_EQ(Rows(columns), before);
    EXPECT_EQ(Rows(constraints), beforeKeys);

    Exec(c_, u"create view EMP_V as select EMPNO, ENAME, SAL * 12 as ANNUAL from EMP where DEPTNO = 10");
    const std::u16string viewDdl = Value(c_, u"select dbms_metadata.get_ddl('VIEW', 'EMP_V') from dual");
    EXPECT_EQ(viewDdl, u"\n  CREATE OR REPLACE FORCE VIEW \"DEMO\".\"EMP_V\" (\"EMPNO\", \"ENAME\", \"ANNUAL\") AS \n  "
                       u"select EMPNO, ENAME, SAL * 12 as ANNUAL from EMP where DEPTNO = 10");
    Exec(c_, viewDdl);
    Exec(c_, u"create public synonym PEMP for DEMO.EMP");
    Exec(c_, u"create synonym DEMO2.THEIR_EMP for DEMO.EMP");
    const std::u16string pub = Value(c_, u"select dbms_metadata.get_ddl('SYNONYM', 'PEMP', 'PUBLIC') from dual");
    EXPECT_EQ(pub, u"\n  CREATE OR REPLACE PUBLIC SYNONYM \"PEMP\" FOR \"DEMO\".\"EMP\"");
    Exec(c_, pub);
    EXPECT_EQ(Value(c_, u"select dbms_metadata.get_ddl('SYNONYM', 'THEIR_EMP', 'DEMO2') from dual"),
              u"\n  CREATE OR REPLACE SYNONYM \"DEMO2\".\"THEIR_EMP\" FOR \"DEMO\".\"EMP\"");
    EXPECT_EQ(ErrorOf(c_, u"select dbms_metadata.get_ddl('SYNONYM', 'NOPE') from dual"),
              u"ORA-31603: object \"NOPE\" of type SYNONYM not found in schema \"DEMO\"");
    // Other kinds the package knows.
    Exec(c_, u"create sequence S start with 5 maxvalue 99 cycle");
    EXPECT_EQ(Value(c_, u"select dbms_metadata.get_ddl('SEQUENCE', 'S') from dual"),
              u"\n   CREATE SEQUENCE  \"DEMO\".\"S\"  MINVALUE 1 MAXVALUE 99 INCREMENT BY 1 START WITH 5 CACHE 20  NOORDER  CYCLE ");
    Exec(c_, u"create index EMP_IX on EMP (DEPTNO, SAL desc)");
    EXPECT_EQ(Value(c_, u"select dbms_metadata.get_ddl('INDEX', 'EMP_IX') from dual"),
              u"\n  CREATE INDEX \"DEMO\".\"EMP_IX\" ON \"DEMO\".\"EMP\" (\"DEPTNO\", \"SAL\" DESC) \n  TABLESPACE \"USERS\" ");
    Exec(c_, u"create procedure P is\nbegin\n  null;\nend;");
    EXPECT_EQ(Value(c_, u"select dbms_metadata.get_ddl('PROCEDURE', 'P') from dual"),
              u"\n  CREATE OR REPLACE procedure P is\nbegin\n  null;\nend;\n");
}

TEST_F(ObjectsTest, DependenciesFollowReplaceAndDrop) {
    Exec(c_, u"create table T (A number)");
    Exec(c_, u"create table U (A number)");
    Exec(c_, u"create table DEMO2.W (A number)");
    Exec(c_, u"create public synonym PU for DEMO.U");
    const std::u16string deps = u"select NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE from "
                                u"USER_DEPENDENCIES where REFERENCED_OWNER <> 'SYS' order by 1, 2, 3, 4";
    Exec(c_, u"create view V as select A from T");
    EXPECT_EQ(Rows(deps), u"V|VIEW|DEMO|T|TABLE;");
    Exec(c_, u"create or replace view V as select A from U");
    EXPECT_EQ(Rows(deps), u"V|VIEW|DEMO|U|TABLE;");
    // Qualified names, public synonyms, text in strings and comments.
    Exec(c_, u"create procedure P is\nbegin\n  insert into DEMO2.W select A from PU; -- T\n"
             u"  update T set A = 1 where 'U' is not null;\nend;");
    EXPECT_EQ(Rows(deps), u"P|PROCEDURE|DEMO|T|TABLE;P|PROCEDURE|DEMO2|W|TABLE;P|PROCEDURE|PUBLIC|PU|SYNONYM;"
                          u"V|VIEW|DEMO|U|TABLE;");
    Exec(c_, u"drop view V");
    Exec(c_, u"drop table T");
    EXPECT_EQ(Rows(deps), u"P|PROCEDURE|DEMO2|W|TABLE;P|PROCEDURE|PUBLIC|PU|SYNONYM;");
    Exec(c_, u"drop procedure P");
    EXPECT_EQ(Rows(u"select count(*) from USER_DEPENDENCIES"), u"0;");
}

TEST_F(ObjectsTest, DictionaryViewsFollowTheUsersRight) {
    DbConnection other;
    Connect(other, "DEMO2", kDemo2Password);
    for (const char16_t* view : {u"DBA_OBJECTS", u"DBA_TAB_COLUMNS", u"DBA_COL_COMMENTS", u"DBA_CONSTRAINTS",
                                 u"DBA_CONS_COLUMNS", u"DBA_USERS", u"DBA_DEPENDENCIES"})
        EXPECT_EQ(ErrorOf(other, u"select * from " + std::u16string(view)), u"ORA-00942: table or view does not exist")
            << U16ToUtf8(view);
    for (const char16_t* view : {u"USER_OBJECTS", u"USER_TABLES", u"USER_DEPENDENCIES", u"USER_SOURCE", u"USER_VIEWS",
                                 u"USER_SYNONYMS", u"USER_SEQUENCES", u"V$SESSION", u"V$VERSION", u"V$PROCESS", u"DUAL"})
        EXPECT_EQ(ErrorOf(other, u"select * from " + std::u16string(view)), u"") << U16ToUtf8(view);
    EXPECT_EQ(Value(other, u"select USERNAME from V$SESSION where TYPE = 'USER'"), u"DEMO2");
    for (const char16_t* view : {u"DBA_OBJECTS", u"DBA_TAB_COLUMNS", u"DBA_USERS", u"DBA_DEPENDENCIES"})
        EXPECT_EQ(ErrorOf(c_, u"select * from " + std::u16string(view)), u"") << U16ToUtf8(view);
    // Rows of the dictionary may be counted; the catalog itself stays closed.
    EXPECT_EQ(Value(c_, u"select count(*) from DBA_USERS"), u"2");
    EXPECT_EQ(Value(other, u"select count(*) from USER_OBJECTS"), u"0");
    for (const char16_t* sql : {u"select count(*) from \"VELMO$CAT\".\"VELMO$USERS\"", u"select count(*) from \"VELMO$USERS\"",
                                u"select PASSWORD_HASH from \"VELMO$USERS\""})
        EXPECT_NE(ErrorOf(c_, sql), u"") << U16ToUtf8(sql);
    // Tables and views have their comment rows, with their kind.
    Exec(c_, u"create table T (A number)");
    Exec(c_, u"create view V as select A from T");
    Exec(c_, u"comment on table V is 'ビュー'");
    EXPECT_EQ(Rows(u"select TABLE_NAME, TABLE_TYPE, COMMENTS from USER_TAB_COMMENTS order by 1"), u"T|TABLE|<null>;V|VIEW|ビュー;");
}

TEST_F(ObjectsTest, CutOrOddStatementsFailWithOracleTexts) {
    // Every cut of these statements either runs or fails with an ORA- text.
    for (std::u16string full : {u"create public database link L.X connect to U identified by \"p w\" using 'S'",
                                u"create cluster DEMO.C (K number(2), J varchar2(3)) size 512", u"drop public database link L.X",
                                u"drop cluster DEMO.C including tables"}) {
        for (std::size_t cut = 0; cut <= full.size(); ++cut) {
            const std::u16string part = full.substr(0, cut);
            const std::u16string error = ErrorOf(c_, part);
            EXPECT_TRUE(error.empty() || error.rfind(u"ORA-", 0) == 0) << U16ToUtf8(part) << " -> " << U16ToUtf8(error);
        }
    }
    for (const char16_t* sql : {u"select dbms_metadata.get_ddl(NULL, NULL) from dual",
                                u"select dbms_metadata.get_ddl('TABLE', NULL) from dual",
                                u"select dbms_metadata.get_ddl(1, 2, 3) from dual",
                                u"select dbms_metadata.get_ddl('PACKAGE_BODY', 'X''Y', 'NOBODY') from dual"}) {
        const std::u16string error = ErrorOf(c_, sql);
        EXPECT_EQ(error.substr(0, 8), u"ORA-3160") << U16ToUtf8(sql) << " -> " << U16ToUtf8(error);
    }
}

}  // namespace

// The statements the workbench itself sends, byte for byte, against stand-in
// dictionary tables: each must give Oracle's rows and column names.
#include <gtest/gtest.h>

#include "DialectDb.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

class DialectProgramSql : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Registered());
        db.CreateSample();
        db.Exec(
            "CREATE TABLE USER_OBJECTS (OBJECT_NAME TEXT, OBJECT_TYPE TEXT);"
            "INSERT INTO USER_OBJECTS VALUES ('EMP','TABLE'),('DEPT','TABLE'),('EMP_V','VIEW'),('SYN','SYNONYM'),"
            " ('PKG','PACKAGE');"
            "CREATE TABLE USER_TAB_COMMENTS (TABLE_NAME TEXT, COMMENTS TEXT);"
            "INSERT INTO USER_TAB_COMMENTS VALUES ('EMP','社員'),('EMP_V',NULL);"
            "CREATE TABLE DBA_OBJECTS (OWNER TEXT, OBJECT_NAME TEXT, OBJECT_TYPE TEXT);"
            "INSERT INTO DBA_OBJECTS VALUES ('SCOTT','EMP','TABLE'),('SCOTT','DEPT','TABLE'),('HR','JOBS','TABLE');"
            "CREATE TABLE USER_SYNONYMS (SYNONYM_NAME TEXT, TABLE_OWNER TEXT, TABLE_NAME TEXT, DB_LINK TEXT);"
            "INSERT INTO USER_SYNONYMS VALUES ('SYN','HR','JOBS',NULL);"
            "CREATE TABLE DBA_TAB_COLUMNS (OWNER TEXT, TABLE_NAME TEXT, COLUMN_NAME TEXT, COLUMN_ID NUMBER);"
            "INSERT INTO DBA_TAB_COLUMNS VALUES ('HR','JOBS','JOB_ID',1),('HR','JOBS','TITLE',2),"
            " ('SCOTT','EMP','EMPNO',1),('SCOTT','EMP','ENAME',2);"
            "CREATE TABLE DBA_CONS_COLUMNS (OWNER TEXT, TABLE_NAME TEXT, CONSTRAINT_NAME TEXT, COLUMN_NAME TEXT);"
            "INSERT INTO DBA_CONS_COLUMNS VALUES ('HR','JOBS','JOBS_PK','JOB_ID'),('HR','JOBS','JOBS_UK','TITLE');"
            "CREATE TABLE DBA_CONSTRAINTS (OWNER TEXT, CONSTRAINT_NAME TEXT, CONSTRAINT_TYPE TEXT);"
            "INSERT INTO DBA_CONSTRAINTS VALUES ('HR','JOBS_PK','P'),('HR','JOBS_UK','U');"
            "CREATE TABLE DBA_COL_COMMENTS (OWNER TEXT, TABLE_NAME TEXT, COLUMN_NAME TEXT, COMMENTS TEXT);"
            "INSERT INTO DBA_COL_COMMENTS VALUES ('HR','JOBS','TITLE','職名');"
            "CREATE TABLE USER_SOURCE (NAME TEXT, TYPE TEXT, LINE NUMBER, TEXT TEXT);"
            "INSERT INTO USER_SOURCE VALUES ('PKG','PACKAGE BODY',1,'package body PKG is'),"
            " ('PKG','PACKAGE',1,'package PKG is'),('PKG','PACKAGE',2,'end;');"
            "CREATE TABLE USER_DEPENDENCIES (NAME TEXT, TYPE TEXT, REFERENCED_OWNER TEXT, REFERENCED_NAME TEXT,"
            " REFERENCED_TYPE TEXT);"
            "INSERT INTO USER_DEPENDENCIES VALUES ('EMP_V','VIEW','SCOTT','EMP','TABLE'),"
            " ('EMP_V','VIEW','SYS','STANDARD','PACKAGE'),('PKG','PACKAGE BODY','SCOTT','EMP_V','VIEW');"
            "CREATE TABLE \"V$SESSION\" (SID NUMBER, USERNAME TEXT);"
            "INSERT INTO \"V$SESSION\" VALUES (12,'SCOTT');");
    }
    QueryResult Expect(const std::string& sql, const std::vector<std::string>& names, const Rows& rows) {
        QueryResult r = db.Query(sql);
        EXPECT_EQ(r.error, "") << r.sql;
        if (!names.empty()) {
            EXPECT_EQ(r.names, names) << r.sql;
        }
        EXPECT_EQ(r.rows, rows) << r.sql;
        return r;
    }
    DialectDb db;
};

TEST_F(DialectProgramSql, ConnectionProbes) {
    Expect("select * from USER_OBJECTS", {"OBJECT_NAME", "OBJECT_TYPE"},
           {{"EMP", "TABLE"}, {"DEPT", "TABLE"}, {"EMP_V", "VIEW"}, {"SYN", "SYNONYM"}, {"PKG", "PACKAGE"}});
    Expect("select * from DBA_OBJECTS where OWNER = 'SCOTT'    and ROWNUM = 1", {}, {{"SCOTT", "EMP", "TABLE"}});
    Expect("select * from DBA_OBJECTS where OWNER = 'NOBODY'    and ROWNUM = 1", {}, {});
}

TEST_F(DialectProgramSql, ObjectListWithDecodeAndOuterJoin) {
    Expect("select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'TABLE',0,'VIEW',1,'SYNONYM',2,99) as TYPE_NO  ,cm.COMMENTS "
           " from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('TABLE','VIEW','SYNONYM')"
           "   and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ",
           {"OBJECT_NAME", "TYPE_NO", "COMMENTS"},
           {{"DEPT", "0", "<null>"}, {"EMP", "0", "社員"}, {"EMP_V", "1", "<null>"}, {"SYN", "2", "<null>"}});
}

TEST_F(DialectProgramSql, SynonymAndColumnQueries) {
    Expect("select sn.*, ob.OBJECT_TYPE  from USER_SYNONYMS sn  ,  DBA_OBJECTS ob  where sn.SYNONYM_NAME = 'SYN'"
           "   and ob.OWNER = sn.TABLE_OWNER   and ob.OBJECT_NAME = sn.TABLE_NAME   and ob.OBJECT_TYPE in ('TABLE','VIEW')"
           " order by sn.SYNONYM_NAME ",
           {"SYNONYM_NAME", "TABLE_OWNER", "TABLE_NAME", "DB_LINK", "OBJECT_TYPE"}, {{"SYN", "HR", "JOBS", "<null>", "TABLE"}});
    // The column dictionary with its primary-key subquery joined by (+).
    Expect("select tb.*, pk.COLUMN_NAME as PK_UMU   from DBA_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME "
           "      FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc      WHERE ucc.OWNER = 'HR'        AND ucc.TABLE_NAME = 'JOBS' "
           "       AND uc.OWNER = ucc.OWNER       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P' "
           "      GROUP BY ucc.COLUMN_NAME    ) pk  where tb.OWNER = 'HR'    and tb.TABLE_NAME = 'JOBS' "
           "   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.TABLE_NAME, tb.COLUMN_ID ",
           {"OWNER", "TABLE_NAME", "COLUMN_NAME", "COLUMN_ID", "PK_UMU"},
           {{"HR", "JOBS", "JOB_ID", "1", "JOB_ID"}, {"HR", "JOBS", "TITLE", "2", "<null>"}});
    // The detail pane: three (+) conditions on the same optional table.
    Expect("select tb.*, cm.COMMENTS from DBA_TAB_COLUMNS tb    , DBA_COL_COMMENTS cm  where tb.OWNER = 'HR' "
           "   and tb.TABLE_NAME = 'JOBS'   and cm.OWNER(+) = tb.OWNER    and cm.TABLE_NAME(+) = tb.TABLE_NAME"
           "   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.COLUMN_ID ",
           {}, {{"HR", "JOBS", "JOB_ID", "1", "<null>"}, {"HR", "JOBS", "TITLE", "2", "職名"}});
}

TEST_F(DialectProgramSql, SheetLoad) {
    Expect("select count(*) as cu from \r\n\"EMP\"\r\n where \r\n(DEPTNO = 30\r\n)\r\n", {"CU"}, {{"2"}});
    // A limited load: the first rows as stored, then sorted by the key.
    Expect("select \r\n * \r\n from \"EMP\" \r\n where \r\n(SAL > 900\r\n--&&SQLSORT,2 desc\r\n)\r\n and \r\n"
           " rownum <= 3\r\n order by \r\n2 desc\r\n",
           {"EMPNO", "ENAME", "DEPTNO", "SAL", "COMM", "HIRED", "STAMP"},
           {{"7521", "WARD", "30", "1250", "500", "1981-02-22 13:45:00", "<null>"},
            {"7566", "JONES", "20", "2975", "<null>", "1981-04-02 00:00:00", "<null>"},
            {"7499", "ALLEN", "30", "1600", "300", "1981-02-20 00:00:00", "<null>"}});
    // Explicit column list with conversions.
    Expect("select \r\n\"EMPNO\"\r\n,to_char(\"HIRED\", 'YYYY/MM/DD HH24:MI:SS') \r\n"
           ",to_char(\"STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') \r\n,to_char(\"SAL\") \r\n from \"EMP\" \r\n where \r\n"
           " rownum <= 1\r\n order by \r\n1\r\n",
           {"EMPNO", "TO_CHAR(\"HIRED\",'YYYY/MM/DDHH24:MI:SS')", "TO_CHAR(\"STAMP\",'YYYY/MM/DDHH24:MI:SS.FF')",
            "TO_CHAR(\"SAL\")"},
           {{"7369", "1980/12/17 00:00:00", "2024/01/05 12:34:56.500000", "800"}});
}

TEST_F(DialectProgramSql, RowWrites) {
    db.Exec("CREATE TABLE T (ID NUMBER, NAME VARCHAR2, D DATE, TS TIMESTAMP)");
    for (const char* sql : {
             "insert into \"T\" values (\r\n1\r\n,'a''b' \r\n,to_date('20240105000000','YYYYMMDDHH24MISS')\r\n"
             ",to_timestamp('2024010512345650','YYYYMMDDHH24MISSFF')\r\n)\r\n",
             "insert into \"T\" values (\r\n2\r\n,'' \r\n,NULL\r\n,NULL\r\n)\r\n",
             "update \"T\" set \r\n\"NAME\" = 'new' \r\n WHERE  \"ID\" = 1\r\n AND  \"D\" = "
             "to_date('20240105000000','YYYYMMDDHH24MISS')\r\n",
             "delete from \"T\" \r\n where  \"ID\" = 2\r\n",
         }) {
        EXPECT_EQ(db.Query(sql).error, "") << sql;
    }
    Expect("select * from T", {}, {{"1", "new", "2024-01-05 00:00:00", "2024-01-05 12:34:56.500000"}});
    // The filter dialog's conditions.
    Expect("select ID from T where \r\n    \"D\" = to_date('2024/01/05','YYYY/MM/DD')\r\nand \"TS\" = "
           "to_timestamp('2024/01/05 12:34:56.5','YYYY/MM/DD HH24:MI:SS.FF')\r\nand \"NAME\" is NOT NULL\r\n",
           {}, {{"1"}});
    Expect("select count(*) from T where \"D\" = to_date('2024/01/05 00:00','YYYY/MM/DD HH24:MI')", {}, {{"1"}});
}

TEST_F(DialectProgramSql, SourcesDependenciesAndMenus) {
    Expect("select TEXT, length(TYPE) as len from USER_SOURCE where NAME = 'PKG'    and TYPE in ('PACKAGE','PACKAGE BODY') "
           " order by TYPE, LINE",
           {"TEXT", "LEN"}, {{"package PKG is", "7"}, {"end;", "7"}, {"package body PKG is", "12"}});
    Expect("-- 依存性情報\r\nselect 1 as 区分\r\n , NAME as 基準名\r\n , '→' as 参照\r\n , REFERENCED_TYPE as 種類\r\n"
           " , REFERENCED_OWNER as 所有者\r\n , REFERENCED_NAME as 名前\r\n  from USER_DEPENDENCIES\r\n"
           " where NAME = 'EMP_V'\r\n   and REFERENCED_OWNER not in ('SYS')\r\n   and REFERENCED_NAME <> NAME\r\n"
           "union all\r\nselect 2 as 区分\r\n , REFERENCED_NAME as 基準名\r\n , '←' as 参照\r\n , TYPE as 種類\r\n"
           " , '' as 所有者\r\n , NAME as 名前\r\n  from USER_DEPENDENCIES\r\n where REFERENCED_NAME = 'EMP_V'\r\n"
           "   and REFERENCED_NAME <> NAME\r\norder by 区分, 種類, 名前\r\n",
           {"区分", "基準名", "参照", "種類", "所有者", "名前"},
           {{"1", "EMP_V", "→", "TABLE", "SCOTT", "EMP"}, {"2", "EMP_V", "←", "PACKAGE BODY", "<null>", "PKG"}});
    Expect("-- プロセス情報\r\nselect SID\r\n, USERNAME\r\nfrom V$SESSION\r\norder by SID\r\n", {"SID", "USERNAME"},
           {{"12", "SCOTT"}});
    Expect("select DEPTNO, count(*) as cu\r\n from EMP\r\n group by DEPTNO\r\n having count(*) > 1 \r\n order by DEPTNO\r\n",
           {"DEPTNO", "CU"}, {{"20", "2"}, {"30", "2"}});
    Expect("select min(SAL) as minSAL,max(SAL) as maxSAL \r\n from EMP\r\n", {"MINSAL", "MAXSAL"}, {{"800", "5000"}});
    Expect("select * from dual", {"DUMMY"}, {{"X"}});
}

TEST_F(DialectProgramSql, GetDdlCallsTheStoreHook) {
    // The store registers ora_get_ddl; here a stand-in shows the call's arguments.
    sqlite3_create_function_v2(
        db.Handle(), "ora_get_ddl", -1, SQLITE_UTF8, nullptr,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            std::string s = "CREATE";
            for (int i = 0; i < argc; ++i) s += std::string(" ") + reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
            sqlite3_result_text(ctx, s.c_str(), -1, SQLITE_TRANSIENT);
        },
        nullptr, nullptr, nullptr);
    Expect("select dbms_metadata.get_ddl('VIEW', 'EMP_V') as TEXT from dual", {"TEXT"}, {{"CREATE VIEW EMP_V"}});
    Expect("select DBMS_METADATA.GET_DDL('SYNONYM', 'SYN', 'SCOTT') from dual", {}, {{"CREATE SYNONYM SYN SCOTT"}});
}

}  // namespace

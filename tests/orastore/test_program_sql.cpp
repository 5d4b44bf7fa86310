// Every dictionary and data statement the workbench sends, as it sends them
// (byte for byte, line ends included), against the demo schema: the rows,
// the column names and the kinds an Oracle server gives.
#include "DemoStore.h"

#include <initializer_list>
#include "platform/GccWarnings.h"

namespace {

// The start of a text, as long as the expected start.
std::u16string Head(const std::u16string& s, std::u16string_view like) { return s.substr(0, like.size()); }

class ProgramSql : public DemoStoreTest {
protected:
    void SetUp() override {
        Connect(c_);
    }

    // Chosen fields of every row, by name as the program reads them.
    std::u16string Pick(std::u16string_view sql, std::initializer_list<std::u16string_view> names) {
        DbQuery q(c_);
        q.SQL.Add(sql);
        q.Open();
        std::u16string out;
        for (; !q.Eof(); q.Next()) {
            bool first = true;
            for (std::u16string_view n : names) {
                const DbField f = q.FieldByName(n);
                out += first ? u"" : u"|";
                out += f.IsNull() ? u"<null>" : f.AsText();
                first = false;
            }
            out += u";";
        }
        return out;
    }

    DbConnection c_;
};

TEST_F(ProgramSql, LoginProbesFollowTheDbaRight) {
    EXPECT_EQ(Names(c_, u"select * from USER_OBJECTS"),
              u"OBJECT_NAME|SUBOBJECT_NAME|OBJECT_ID|DATA_OBJECT_ID|OBJECT_TYPE|CREATED|LAST_DDL_TIME|TIMESTAMP|STATUS|"
              u"TEMPORARY|GENERATED|SECONDARY");
    EXPECT_EQ(Pick(u"select * from DBA_OBJECTS where OWNER = 'DEMO'    and ROWNUM = 1", {u"OWNER"}), u"DEMO;");
    DbConnection other;
    Connect(other, "DEMO2", kDemoStore2Password);
    EXPECT_EQ(Rows(other, u"select OBJECT_NAME, OBJECT_TYPE from USER_OBJECTS order by 1"),
              u"ITEM_MASTER|TABLE;PK_ITEM_MASTER|INDEX;");
    EXPECT_EQ(ErrorOf(other, u"select * from DBA_OBJECTS where OWNER = 'DEMO2'    and ROWNUM = 1"),
              u"ORA-00942: table or view does not exist");
}

TEST_F(ProgramSql, ObjectListOfEachTab) {
    auto list = [&](std::u16string_view decode, std::u16string_view in) {
        return Rows(c_, u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE" + std::u16string(decode) +
                            u",99) as TYPE_NO  ,cm.COMMENTS  from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where "
                            u"ob.OBJECT_TYPE IN (" + std::u16string(in) +
                            u")   and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ");
    };
    EXPECT_EQ(Names(c_, u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'TABLE',0,99) as TYPE_NO  ,cm.COMMENTS  from "
                        u"USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('TABLE')   and "
                        u"cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME "),
              u"OBJECT_NAME|TYPE_NO|COMMENTS");
    EXPECT_EQ(list(u",'TABLE',0,'VIEW',1,'SYNONYM',2", u"'TABLE','VIEW','SYNONYM'"),
              u"BIG_TABLE|0|大量データ;DEPT|0|部署;EMP|0|社員;EMP_HISTORY|0|異動履歴;EMP_VIEW|1|社員一覧;"
              u"ITEM|2|<null>;REMOTE_ITEM|2|<null>;SALES|0|売上;TYPE_SAMPLE|0|型見本;");
    const std::u16string units =
        list(u",'PACKAGE',30,'PACKAGE BODY',31,'PROCEDURE',32,'FUNCTION',33", u"'PACKAGE','PACKAGE BODY','PROCEDURE','FUNCTION'");
    EXPECT_TRUE(units == u"DEPT_TOTAL|33|<null>;EMP_PKG|30|<null>;EMP_PKG|31|<null>;RAISE_SALARY|32|<null>;" ||
                units == u"DEPT_TOTAL|33|<null>;EMP_PKG|31|<null>;EMP_PKG|30|<null>;RAISE_SALARY|32|<null>;")
        << U16ToUtf8(units);
    const struct {
        const char16_t* type;
        const char16_t* rows;
    } others[] = {
        // with the indexes of the primary and unique keys, as on Oracle
        {u"'INDEX'", u"EMP_DEPT_IX|40|<null>;PK_BIG_TABLE|40|<null>;PK_DEPT|40|<null>;PK_EMP|40|<null>;PK_EMP_HISTORY|40|<null>;"
                     u"PK_SALES|40|<null>;SYS_C0000006|40|<null>;UQ_EMP_MAIL|40|<null>;"},
        {u"'SEQUENCE'", u"EMP_SEQ|40|<null>;"},
        {u"'DATABASE LINK'", u"DEMO_LINK|40|<null>;"},
        {u"'TRIGGER'", u"EMP_BIU|40|<null>;"},
        {u"'CLUSTER'", u"DEMO_CLUSTER|40|<null>;"},
    };
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    for (const auto& k : others) EXPECT_EQ(list(u"," + std::u16string(k.type) + u",40", k.type), k.rows) << U16ToUtf8(k.type);
    VELMO_STRING_COPY_WARNINGS_ON
}

TEST_F(ProgramSql, ColumnDictionaryWithKeysOfOwnTableAndSynonymTarget) {
    // Own table with a three-column key.
    EXPECT_EQ(Pick(u"select tb.*, pk.COLUMN_NAME as PK_UMU   from USER_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME "
                   u"      FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc      WHERE ucc.TABLE_NAME = 'SALES' "
                   u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P' "
                   u"      GROUP BY ucc.COLUMN_NAME    ) pk  where tb.TABLE_NAME = 'SALES' "
                   u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.TABLE_NAME, tb.COLUMN_ID ",
                   {u"COLUMN_NAME", u"DATA_TYPE", u"DATA_LENGTH", u"DATA_PRECISION", u"PK_UMU"}),
              u"SALE_YM|CHAR|6|<null>|SALE_YM;DEPT_CD|VARCHAR2|4|<null>|DEPT_CD;SEQ_NO|NUMBER|22|4|SEQ_NO;"
              u"ITEM_CD|VARCHAR2|8|<null>|<null>;QUANTITY|NUMBER|22|8|<null>;AMOUNT|NUMBER|22|12|<null>;");
    // A synonym is followed through the DBA views to the other schema's table.
    EXPECT_EQ(Rows(c_, u"select sn.*, ob.OBJECT_TYPE  from USER_SYNONYMS sn  ,  DBA_OBJECTS ob  where sn.SYNONYM_NAME = "
                       u"'ITEM'   and ob.OWNER = sn.TABLE_OWNER   and ob.OBJECT_NAME = sn.TABLE_NAME   and ob.OBJECT_TYPE "
                       u"in ('TABLE','VIEW') order by sn.SYNONYM_NAME "),
              u"ITEM|DEMO2|ITEM_MASTER|<null>|TABLE;");
    EXPECT_EQ(Pick(u"select tb.*, pk.COLUMN_NAME as PK_UMU   from DBA_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME "
                   u"      FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc      WHERE ucc.OWNER = 'DEMO2' "
                   u"       AND ucc.TABLE_NAME = 'ITEM_MASTER'        AND uc.OWNER = ucc.OWNER"
                   u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P' "
                   u"      GROUP BY ucc.COLUMN_NAME    ) pk  where tb.OWNER = 'DEMO2'    and tb.TABLE_NAME = 'ITEM_MASTER' "
                   u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.TABLE_NAME, tb.COLUMN_ID ",
                   {u"OWNER", u"COLUMN_NAME", u"DATA_TYPE", u"DATA_PRECISION", u"PK_UMU"}),
              u"DEMO2|ITEM_CD|VARCHAR2|<null>|ITEM_CD;DEMO2|ITEM_NAME|VARCHAR2|<null>|<null>;"
              u"DEMO2|PRICE|NUMBER|9|<null>;DEMO2|ON_SALE|CHAR|<null>|<null>;");
}

TEST_F(ProgramSql, ColumnListShowsEveryTypeAsOracleDoes) {
    EXPECT_EQ(Rows(c_, u"-- フィールド一覧\r\nselect COLUMN_NAME, DATA_TYPE\r\n  , DATA_LENGTH, DATA_PRECISION, DATA_SCALE\r\n"
                       u"  , NULLABLE, DATA_DEFAULT\r\n  from USER_TAB_COLUMNS\r\n where TABLE_NAME = 'TYPE_SAMPLE'\r\n"
                       u"order by COLUMN_ID\r\n"),
              u"ID|NUMBER|22|10|0|N|<null>;C_VARCHAR|VARCHAR2|20|<null>|<null>|Y|<null>;C_CHAR|CHAR|3|<null>|<null>|Y|<null>;"
              u"C_NCHAR|NCHAR|4|<null>|<null>|Y|<null>;C_NVAR|NVARCHAR2|20|<null>|<null>|Y|<null>;"
              u"C_NUMBER|NUMBER|22|<null>|<null>|Y|<null>;C_NUM20|NUMBER|22|20|0|Y|<null>;"
              u"C_DECIMAL|NUMBER|22|7|3|Y|<null>;C_FLOAT|FLOAT|22|126|<null>|Y|<null>;"
              u"C_DOUBLE|BINARY_DOUBLE|8|<null>|<null>|Y|<null>;C_BFLOAT|BINARY_FLOAT|4|<null>|<null>|Y|<null>;"
              u"C_DATE|DATE|7|<null>|<null>|Y|<null>;C_STAMP|TIMESTAMP(6)|11|<null>|6|Y|<null>;"
              u"C_CLOB|CLOB|4000|<null>|<null>|Y|<null>;C_RAW|RAW|16|<null>|<null>|Y|<null>;");
    // The same through the synonym and the DBA views.
    EXPECT_EQ(Rows(c_, u"-- フィールド一覧\r\nselect fd.TABLE_NAME, fd.COLUMN_NAME, fd.DATA_TYPE\r\n"
                       u"  , fd.DATA_LENGTH, fd.DATA_PRECISION, fd.DATA_SCALE\r\n  , fd.NULLABLE, fd.DATA_DEFAULT\r\n"
                       u" from USER_SYNONYMS sn\r\n    , DBA_TAB_COLUMNS fd\r\n where sn.SYNONYM_NAME = 'ITEM'\r\n"
                       u" and fd.OWNER = sn.TABLE_OWNER\r\n and fd.TABLE_NAME = sn.TABLE_NAME\r\norder by COLUMN_ID\r\n"),
              u"ITEM_MASTER|ITEM_CD|VARCHAR2|8|<null>|<null>|N|<null>;ITEM_MASTER|ITEM_NAME|VARCHAR2|60|<null>|<null>|N|<null>;"
              u"ITEM_MASTER|PRICE|NUMBER|22|9|2|Y|<null>;ITEM_MASTER|ON_SALE|CHAR|1|<null>|<null>|Y|'Y';");
    // The table writer's query: defaults as written.
    EXPECT_EQ(Pick(u"select tb.* from USER_TAB_COLUMNS tb where tb.TABLE_NAME = 'SALES' order by tb.COLUMN_ID ",
                   {u"COLUMN_NAME", u"NULLABLE", u"DATA_DEFAULT", u"COLUMN_ID"}),
              u"SALE_YM|N|<null>|1;DEPT_CD|N|<null>|2;SEQ_NO|N|<null>|3;ITEM_CD|N|<null>|4;QUANTITY|N|1|5;AMOUNT|Y|<null>|6;");
}

TEST_F(ProgramSql, DetailPaneColumnsCommentsAndKeys) {
    EXPECT_EQ(Pick(u"select tb.*, cm.COMMENTS from USER_TAB_COLUMNS tb    , USER_COL_COMMENTS cm  where tb.TABLE_NAME = "
                   u"'DEPT'   and cm.TABLE_NAME(+) = tb.TABLE_NAME   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME order by "
                   u"tb.COLUMN_ID ",
                   {u"COLUMN_NAME", u"DATA_TYPE", u"COMMENTS"}),
              u"DEPT_CD|VARCHAR2|部署コード;DEPT_NAME|VARCHAR2|部署名;LOCATION|VARCHAR2|所在地;CREATED_ON|DATE|登録日;");
    // A view has columns too, typed by what they read.
    EXPECT_EQ(Pick(u"select tb.*, cm.COMMENTS from USER_TAB_COLUMNS tb    , USER_COL_COMMENTS cm  where tb.TABLE_NAME = "
                   u"'EMP_VIEW'   and cm.TABLE_NAME(+) = tb.TABLE_NAME   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME order by "
                   u"tb.COLUMN_ID ",
                   {u"COLUMN_NAME", u"DATA_TYPE", u"DATA_PRECISION"}),
              u"EMP_NO|NUMBER|6;EMP_NAME|VARCHAR2|<null>;DEPT_CD|VARCHAR2|<null>;DEPT_NAME|VARCHAR2|<null>;"
              u"HIRE_DATE|DATE|<null>;SALARY|NUMBER|9;");
    EXPECT_EQ(Pick(u"select tb.*, cm.COMMENTS from DBA_TAB_COLUMNS tb    , DBA_COL_COMMENTS cm  where tb.OWNER = 'DEMO2' "
                   u"   and tb.TABLE_NAME = 'ITEM_MASTER'   and cm.OWNER(+) = tb.OWNER    and cm.TABLE_NAME(+) = tb.TABLE_NAME"
                   u"   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.COLUMN_ID ",
                   {u"COLUMN_NAME", u"COMMENTS"}),
              u"ITEM_CD|商品コード;ITEM_NAME|商品名;PRICE|単価;ON_SALE|販売中;");
    EXPECT_EQ(Pick(u"select ucc.*  FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc  WHERE ucc.TABLE_NAME = 'EMP_HISTORY' "
                   u"   AND ucc.CONSTRAINT_NAME = uc.CONSTRAINT_NAME   AND uc.CONSTRAINT_TYPE = 'P' ",
                   {u"CONSTRAINT_NAME", u"COLUMN_NAME", u"POSITION"}),
              u"PK_EMP_HISTORY|EMP_NO|1;PK_EMP_HISTORY|VALID_FROM|2;");
    EXPECT_EQ(Pick(u"select ucc.*  FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc  WHERE ucc.OWNER = 'DEMO2' "
                   u"   AND ucc.TABLE_NAME = 'ITEM_MASTER'    AND uc.OWNER = ucc.OWNER   AND uc.CONSTRAINT_NAME = "
                   u"ucc.CONSTRAINT_NAME   AND uc.CONSTRAINT_TYPE = 'P' ",
                   {u"OWNER", u"COLUMN_NAME"}),
              u"DEMO2|ITEM_CD;");
}

TEST_F(ProgramSql, StoredSourceViewTextAndSynonymRows) {
    DbQuery q(c_);
    q.SQL.Add(u"select TEXT, length(TYPE) as len from USER_SOURCE where NAME = 'EMP_PKG'    and TYPE in "
              u"('PACKAGE','PACKAGE BODY')  order by TYPE, LINE");
    q.Open();
    std::vector<std::u16string> lines;
    std::vector<std::int64_t> lens;
    for (; !q.Eof(); q.Next()) {
        lines.push_back(q.FieldByName(u"TEXT").AsText());
        lens.push_back(q.FieldByName(u"LEN").AsInteger());
    }
    ASSERT_EQ(lines.size(), 20u);
    EXPECT_EQ(lines[0], u"PACKAGE EMP_PKG IS\n");
    EXPECT_EQ(lines[1], u"  -- 社員の異動と売上の整理\n");
    EXPECT_EQ(lines[4], u"END EMP_PKG;");
    EXPECT_EQ(lines[5], u"PACKAGE BODY EMP_PKG IS\n");
    EXPECT_EQ(lens[4], 7);
    EXPECT_EQ(lens[5], 12);
    EXPECT_EQ(Head(Rows(c_, u"select TEXT, length(TYPE) as len from user_source where NAME = 'DEPT_TOTAL'    and TYPE in "
                            u"('FUNCTION')  order by TYPE, LINE"),
                   u"FUNCTION DEPT_TOTAL(p_dept_cd IN VARCHAR2) RETURN NUMBER IS\n|8;"),
              u"FUNCTION DEPT_TOTAL(p_dept_cd IN VARCHAR2) RETURN NUMBER IS\n|8;");
    const std::u16string view = Rows(c_, u"select TEXT from user_views where VIEW_NAME = 'EMP_VIEW' ");
    EXPECT_EQ(Head(view, u"SELECT e.EMP_NO, e.EMP_NAME"), u"SELECT e.EMP_NO, e.EMP_NAME");
    EXPECT_EQ(view.substr(view.size() - 31), u"WHERE d.DEPT_CD(+) = e.DEPT_CD;");
    EXPECT_EQ(Rows(c_, u"select tb.* from USER_SYNONYMS tb where tb.SYNONYM_NAME = 'REMOTE_ITEM' order by tb.SYNONYM_NAME "),
              u"REMOTE_ITEM|DEMO2|ITEM_MASTER|DEMO_LINK;");
    EXPECT_EQ(Names(c_, u"select tb.* from USER_SYNONYMS tb where tb.SYNONYM_NAME = 'ITEM' order by tb.SYNONYM_NAME "),
              u"SYNONYM_NAME|TABLE_OWNER|TABLE_NAME|DB_LINK");
}

TEST_F(ProgramSql, MetadataDdlOfTableViewAndSynonym) {
    EXPECT_EQ(Rows(c_, u"select dbms_metadata.get_ddl('TABLE', 'SALES') as TEXT from dual"),
              u"\n  CREATE TABLE \"DEMO\".\"SALES\" \n   (\t\"SALE_YM\" CHAR(6), \n\t\"DEPT_CD\" VARCHAR2(4), \n"
              u"\t\"SEQ_NO\" NUMBER(4,0), \n\t\"ITEM_CD\" VARCHAR2(8) NOT NULL ENABLE, \n"
              u"\t\"QUANTITY\" NUMBER(8,0) DEFAULT 1 NOT NULL ENABLE, \n\t\"AMOUNT\" NUMBER(12,2), \n"
              u"\t CONSTRAINT \"PK_SALES\" PRIMARY KEY (\"SALE_YM\", \"DEPT_CD\", \"SEQ_NO\") ENABLE\n"
              u"   ) TABLESPACE \"USERS\" ;");
    EXPECT_EQ(Names(c_, u"select dbms_metadata.get_ddl('TABLE', 'SALES') as TEXT from dual"), u"TEXT");
    const std::u16string view = Rows(c_, u"select dbms_metadata.get_ddl('VIEW', 'EMP_VIEW') as TEXT from dual");
    const std::u16string_view viewStart =
        u"\n  CREATE OR REPLACE FORCE VIEW \"DEMO\".\"EMP_VIEW\" (\"EMP_NO\", \"EMP_NAME\", \"DEPT_CD\", "
        u"\"DEPT_NAME\", \"HIRE_DATE\", \"SALARY\") AS \n  SELECT e.EMP_NO";
    EXPECT_EQ(Head(view, viewStart), viewStart);
    EXPECT_EQ(Rows(c_, u"select dbms_metadata.get_ddl('SYNONYM', 'REMOTE_ITEM') as TEXT from dual"),
              u"\n  CREATE OR REPLACE SYNONYM \"DEMO\".\"REMOTE_ITEM\" FOR \"DEMO2\".\"ITEM_MASTER\"@\"DEMO_LINK\";");
    EXPECT_EQ(Head(Rows(c_, u"select dbms_metadata.get_ddl('TABLE', 'ITEM_MASTER', 'DEMO2') as TEXT from dual"),
                   u"\n  CREATE TABLE \"DEMO2\".\"ITEM_MASTER\" \n   (\t"),
              u"\n  CREATE TABLE \"DEMO2\".\"ITEM_MASTER\" \n   (\t");
    EXPECT_EQ(ErrorOf(c_, u"select dbms_metadata.get_ddl('TABLE', 'EMP_VIEW') as TEXT from dual"),
              u"ORA-31603: object \"EMP_VIEW\" of type TABLE not found in schema \"DEMO\"");
    EXPECT_EQ(ErrorOf(c_, u"select dbms_metadata.get_ddl('TABLES', 'EMP') as TEXT from dual"),
              u"ORA-31600: invalid input value TABLES for parameter OBJECT_TYPE in function GET_DDL");
}

TEST_F(ProgramSql, DependenciesOfUnitsAndViews) {
    EXPECT_EQ(Names(c_, u"SELECT * FROM USER_DEPENDENCIES  WHERE NAME = 'EMP_PKG' "),
              u"NAME|TYPE|REFERENCED_OWNER|REFERENCED_NAME|REFERENCED_TYPE|REFERENCED_LINK_NAME|SCHEMAID|DEPENDENCY_TYPE");
    auto refs = [&](std::u16string_view name) {
        return Pick(u"SELECT * FROM USER_DEPENDENCIES  WHERE NAME = '" + std::u16string(name) +
                        u"'    AND REFERENCED_NAME <> '" + std::u16string(name) +
                        u"'    AND REFERENCED_OWNER <> 'SYS'  ORDER BY NAME, REFERENCED_NAME, REFERENCED_TYPE ",
                    {u"TYPE", u"REFERENCED_OWNER", u"REFERENCED_NAME", u"REFERENCED_TYPE"});
    };
    EXPECT_EQ(refs(u"EMP_PKG"),
              u"PACKAGE BODY|DEMO|EMP|TABLE;PACKAGE BODY|DEMO|EMP_HISTORY|TABLE;PACKAGE BODY|DEMO|SALES|TABLE;");
    EXPECT_EQ(refs(u"RAISE_SALARY"), u"PROCEDURE|DEMO|EMP|TABLE;PROCEDURE|DEMO|EMP_HISTORY|TABLE;");
    EXPECT_EQ(refs(u"DEPT_TOTAL"), u"FUNCTION|DEMO|SALES|TABLE;");
    EXPECT_EQ(refs(u"EMP_VIEW"), u"VIEW|DEMO|DEPT|TABLE;VIEW|DEMO|EMP|TABLE;");
    EXPECT_EQ(refs(u"EMP_BIU"), u"TRIGGER|DEMO|EMP|TABLE;");
    EXPECT_EQ(refs(u"EMP"), u"");
    // PL/SQL depends on SYS.STANDARD, a package body on its package.
    EXPECT_EQ(Rows(c_, u"select REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE from USER_DEPENDENCIES where NAME = "
                       u"'EMP_PKG' and TYPE = 'PACKAGE BODY' and (REFERENCED_OWNER = 'SYS' or REFERENCED_NAME = NAME) "
                       u"order by 1"),
              u"DEMO|EMP_PKG|PACKAGE;SYS|STANDARD|PACKAGE;");
    // The information SQL of the object list: both directions.
    EXPECT_EQ(Rows(c_, u"-- 依存性情報\r\nselect 1 as 区分\r\n , NAME as 基準名\r\n , '→' as 参照\r\n , REFERENCED_TYPE as 種類\r\n"
                       u" , REFERENCED_OWNER as 所有者\r\n , REFERENCED_NAME as 名前\r\n  from USER_DEPENDENCIES\r\n"
                       u" where NAME = 'EMP'\r\n   and REFERENCED_OWNER not in ('SYS')\r\n   and REFERENCED_NAME <> NAME\r\n"
                       u"union all\r\nselect 2 as 区分\r\n , REFERENCED_NAME as 基準名\r\n , '←' as 参照\r\n , TYPE as 種類\r\n"
                       u" , '' as 所有者\r\n , NAME as 名前\r\n  from USER_DEPENDENCIES\r\n where REFERENCED_NAME = 'EMP'\r\n"
                       u"   and REFERENCED_NAME <> NAME\r\norder by 区分, 種類, 名前\r\n"),
              u"2|EMP|←|PACKAGE BODY|<null>|EMP_PKG;2|EMP|←|PROCEDURE|<null>|RAISE_SALARY;2|EMP|←|TRIGGER|<null>|EMP_BIU;"
              u"2|EMP|←|VIEW|<null>|EMP_VIEW;");
    const std::u16string_view sourceStart =
        u"PROCEDURE RAISE_SALARY(p_dept_cd IN VARCHAR2, p_rate IN NUMBER) IS\n;BEGIN\n;  UPDATE EMP SET";
    EXPECT_EQ(Head(Rows(c_, u"SELECT TEXT FROM USER_SOURCE  WHERE NAME = 'RAISE_SALARY'    AND TYPE in ('PACKAGE BODY',"
                            u"'PROCEDURE','FUNCTION')  ORDER BY LINE "),
                   sourceStart),
              sourceStart);
}

TEST_F(ProgramSql, InformationMenus) {
    EXPECT_EQ(Names(c_, u"-- プロセス情報\r\nselect SID\r\n, USERNAME\r\n, LOCKWAIT\r\n, STATUS\r\n, SCHEMANAME\r\n, OSUSER\r\n"
                        u", PROCESS\r\n, MACHINE\r\n, TERMINAL\r\n, PROGRAM\r\n, TYPE\r\n, MODULE\r\n, ACTION\r\n, LOGON_TIME\r\n"
                        u"from V$SESSION\r\norder by SID\r\n"),
              u"SID|USERNAME|LOCKWAIT|STATUS|SCHEMANAME|OSUSER|PROCESS|MACHINE|TERMINAL|PROGRAM|TYPE|MODULE|ACTION|LOGON_TIME");
    EXPECT_EQ(Pick(u"select * from V$SESSION where USERNAME is not null", {u"USERNAME", u"SCHEMANAME", u"STATUS", u"TYPE"}),
              u"DEMO|DEMO|ACTIVE|USER;");
    {
        DbQuery q(c_);
        q.SQL.Add(u"select LOGON_TIME from V$SESSION where USERNAME = 'DEMO'");
        q.Open();
        EXPECT_EQ(q.Field(0).Kind(), DbFieldKind::Date);
    }
    // The instance views declare Oracle's types, which a sheet sizes its columns by;
    // a table made from them keeps those lengths.
    const struct {
        const char16_t* sql;
        const char16_t* types;
    } typed[] = {
        {u"select BANNER from V$VERSION", u"VARCHAR2(80)"},
        {u"select SID, USERNAME, MACHINE, PROGRAM, LOGON_TIME from V$SESSION",
         u"NUMBER|VARCHAR2(30)|VARCHAR2(64)|VARCHAR2(48)|DATE"},
        {u"select PID, SPID, PROGRAM from V$PROCESS", u"NUMBER|VARCHAR2(24)|VARCHAR2(48)"},
    };
    for (const auto& t : typed) {
        DbQuery q(c_);
        q.SQL.Add(t.sql);
        q.Open();
        std::u16string types;
        for (int i = 0; i < q.FieldCount(); ++i) types += (i ? u"|" : u"") + q.Field(i).TypeName();
        EXPECT_EQ(types, t.types) << U16ToUtf8(t.sql);
    }
    auto exec = [&](std::u16string_view sql) {
        DbQuery q(c_);
        q.SQL.Add(sql);
        q.ExecSQL();
    };
    exec(u"create table VER_COPY as select * from V$VERSION");
    EXPECT_EQ(Rows(c_, u"select DATA_TYPE, DATA_LENGTH from USER_TAB_COLUMNS where TABLE_NAME = 'VER_COPY'"), u"VARCHAR2|80;");
    EXPECT_EQ(Rows(c_, u"select max(length(BANNER)) from V$VERSION"), u"73;");
    exec(u"drop table VER_COPY");
    EXPECT_EQ(Head(Rows(c_, u"-- テーブル一覧\r\nselect * from USER_TABLES\r\n order by TABLE_NAME\r\n"), u"BIG_TABLE|USERS|"),
              u"BIG_TABLE|USERS|");
    EXPECT_EQ(Pick(u"-- テーブル一覧\r\nselect * from USER_TABLES\r\n order by TABLE_NAME\r\n", {u"TABLE_NAME"}),
              u"BIG_TABLE;DEPT;EMP;EMP_HISTORY;SALES;TYPE_SAMPLE;");
    EXPECT_EQ(Pick(u"-- ユーザー一覧\r\nselect * from DBA_USERS\r\n order by USERNAME, USER_ID\r\n", {u"USERNAME"}),
              u"DEMO;DEMO2;");
    EXPECT_EQ(Names(c_, u"-- データベース・バージョン情報\r\nselect * from V$VERSION\r\n order by 1\r\n"), u"BANNER");
    EXPECT_NE(Rows(c_, u"-- データベース・バージョン情報\r\nselect * from V$VERSION\r\n order by 1\r\n"), u"");
    EXPECT_EQ(Pick(u"-- アクティブなプロセス一覧\r\nselect * from V$PROCESS\r\n order by PID\r\n", {u"PID"}), u"1;2;");
    const struct {
        const char16_t* condition;
        const char16_t* names;
    } lists[] = {
        {u"= 'VIEW'", u"EMP_VIEW;"},           {u"= 'SYNONYM'", u"ITEM;REMOTE_ITEM;"},
        {u"= 'PACKAGE'", u"EMP_PKG;"},         {u"= 'FUNCTION'", u"DEPT_TOTAL;"},
        {u"= 'PROCEDURE'", u"RAISE_SALARY;"},
    };
    for (const auto& l : lists)
        EXPECT_EQ(Pick(u"-- 一覧\r\nselect * from USER_OBJECTS\r\n where OBJECT_TYPE " + std::u16string(l.condition) +
                           u"\r\n order by OBJECT_NAME\r\n",
                       {u"OBJECT_NAME"}),
                  l.names);
    EXPECT_EQ(Rows(c_, u"select * from dual"), u"X;");
    EXPECT_EQ(Rows(c_, u"select count(*) from DUAL d, DEPT t where t.DEPT_CD = 'D010'"), u"1;");
}

TEST_F(ProgramSql, SheetLoadsThroughTablesViewsAndSynonyms) {
    EXPECT_EQ(Rows(c_, u"select count(*) as cu from \r\n\"BIG_TABLE\"\r\n"), u"100000;");
    EXPECT_EQ(Rows(c_, u"select count(*) as cu from \r\n\"BIG_TABLE\"\r\n where \r\n(AMOUNT > 990\r\n)\r\n"), u"999;");
    EXPECT_EQ(Rows(c_, u"select count(*) from (select \r\n * \r\n from \"BIG_TABLE\" \r\n where \r\n rownum <= 1000\r\n"
                       u" order by \r\n1\r\n)"),
              u"1000;");
    EXPECT_EQ(Rows(c_, u"select \r\n * \r\n from \"BIG_TABLE\" \r\n where \r\n(ID = 100000\r\n)\r\n order by \r\n1\r\n"),
              u"100000|C0100000|Row 100000|0|14285.714285714286|2024/03/23 00:00:00;");
    EXPECT_EQ(Rows(c_, u"select \r\n * \r\n from \"ITEM\" \r\n order by \r\n1\r\n"),
              u"A0001|ボールペン|1500|Y;B0002|ノート|12800|Y;C0003|消しゴム|490.25|N;");
    EXPECT_EQ(Rows(c_, u"select \r\n * \r\n from \"EMP_VIEW\" \r\n where \r\n(DEPT_CD = 'D020'\r\n)\r\n order by \r\n1\r\n"),
              u"1002|佐藤 花子|D020|営業部|2018/10/01 00:00:00|420000.5;1003|鈴木 一郎|D020|営業部|2020/04/01 10:00:00|300000;");
    // Conversions of the explicit column list.
    EXPECT_EQ(Rows(c_, u"select \r\n\"ID\"\r\n,\"C_VARCHAR\"\r\n,to_char(\"C_NUM20\") \r\n"
                       u",to_char(\"C_DATE\", 'YYYY/MM/DD HH24:MI:SS') \r\n,to_char(\"C_STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') \r\n"
                       u",\"C_DOUBLE\"\r\n from \"TYPE_SAMPLE\" \r\n order by \r\n1\r\n"),
              u"1|文字列|12345678901234567890|2024/03/31 00:00:00|2024/03/31 23:59:59.123456|3.25;"
              u"2|<null>|<null>|<null>|<null>|<null>;");
    DbQuery q(c_);
    q.SQL.Add(u"select * from \"TYPE_SAMPLE\" order by 1");
    q.Open();
    EXPECT_EQ(q.FieldByName(u"C_NUMBER").Kind(), DbFieldKind::Number);
    EXPECT_EQ(q.FieldByName(u"C_DATE").Kind(), DbFieldKind::Date);
    EXPECT_EQ(q.FieldByName(u"C_STAMP").Kind(), DbFieldKind::Timestamp);
    EXPECT_EQ(q.FieldByName(u"C_NVAR").Kind(), DbFieldKind::Text);
}

TEST_F(ProgramSql, DataWindowStatementsAndRolledBackWrites) {
    EXPECT_EQ(Rows(c_, u"select DEPT_CD, count(*) as cu\r\n from SALES\r\n group by DEPT_CD\r\n having count(*) > 1 \r\n"
                       u" order by DEPT_CD\r\n"),
              u"D020|3;");
    EXPECT_EQ(Names(c_, u"select min(AMOUNT) as minAMOUNT,max(AMOUNT) as maxAMOUNT \r\n from SALES\r\n"), u"MINAMOUNT|MAXAMOUNT");
    EXPECT_EQ(Rows(c_, u"select min(AMOUNT) as minAMOUNT,max(AMOUNT) as maxAMOUNT \r\n from SALES\r\n"), u"980.5|15000;");
    EXPECT_EQ(Rows(c_, u"select EMP_NO from EMP where \r\n    \"HIRE_DATE\" = to_date('2020/04/01 10:00:00','YYYY/MM/DD "
                       u"HH24:MI:SS')\r\nand \"MAIL\" is NULL\r\n"),
              u"1003;");
    c_.BeginTrans();
    DbQuery w(c_);
    for (const char16_t* sql : {
             u"insert into \"SALES\" values (\r\n'202403'\r\n,'D010' \r\n,1\r\n,'A0001' \r\n,5\r\n,7500\r\n)\r\n",
             u"update \"SALES\" set \r\n\"AMOUNT\" = 7000 \r\n WHERE  \"SALE_YM\" = '202403'\r\n AND  \"DEPT_CD\" = 'D010'\r\n"
             u" AND  \"SEQ_NO\" = 1\r\n",
             u"delete from \"SALES\" \r\n where  \"SALE_YM\" = '202401'\r\n AND  \"DEPT_CD\" = 'D030'\r\n AND  \"SEQ_NO\" = 1\r\n",
         }) {
        w.SQL.Clear();
        w.SQL.Add(sql);
        EXPECT_EQ(w.ExecSQL(), 1) << U16ToUtf8(sql);
    }
    EXPECT_EQ(Rows(c_, u"select sum(AMOUNT) from SALES"), u"25280.5;");
    c_.RollbackTrans();
    EXPECT_EQ(Rows(c_, u"select sum(AMOUNT) from SALES"), u"33280.5;");
    EXPECT_EQ(ErrorOf(c_, u"insert into \"SALES\" values ('202401','D020',1,'X',1,1)"),
              u"ORA-00001: unique constraint (DEMO.PK_SALES) violated");
}

}  // namespace

// The statements the workbench's data module sends, run against a real store
// through the client, the dialect and the dictionary views together.
#include "StoreFixture.h"

class WorkbenchSqlTest : public StoreTest {
protected:
    // Creates EMP with EMPNO as its only primary-key column, so just that column is marked K by
    // the dictionary query.
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
        Exec(c_, u"create table EMP (EMPNO number(4) primary key, ENAME varchar2(10), HIREDATE date, "
                 u"SAL number(7,2), STAMP timestamp(6), BIG number(20))");
    }
    DbConnection c_;
};

TEST_F(WorkbenchSqlTest, ColumnDictionaryQueryFindsKeyColumns) {
    DbQuery q(c_);
    // The (+) outer join keeps every EMP column. PK_UMU is non-null only for columns of a 'P'
    // constraint.
    q.SQL.Add(u"select tb.*, pk.COLUMN_NAME as PK_UMU   from USER_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME       "
              u"FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc      WHERE ucc.TABLE_NAME = 'EMP'        "
              u"AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P'       "
              u"GROUP BY ucc.COLUMN_NAME    ) pk  where tb.TABLE_NAME = 'EMP'    and pk.COLUMN_NAME(+) = tb.COLUMN_NAME "
              u"order by tb.TABLE_NAME, tb.COLUMN_ID ");
    q.Open();
    std::u16string seen;
    for (; !q.Eof(); q.Next())
        seen += q.FieldByName(u"COLUMN_NAME").AsText() + u":" + q.FieldByName(u"DATA_TYPE").AsText() + u":" +
                q.FieldByName(u"DATA_LENGTH").AsText() + u":" + q.FieldByName(u"DATA_PRECISION").AsText() + u":" +
                (q.FieldByName(u"PK_UMU").IsNull() ? u"-" : u"K") + u";";
    // NUMBER reports length 22, DATE 7 and TIMESTAMP 11. Precision is empty where none was
    // declared, and the timestamp's data type carries its (6).
    EXPECT_EQ(seen, u"EMPNO:NUMBER:22:4:K;ENAME:VARCHAR2:10::-;HIREDATE:DATE:7::-;SAL:NUMBER:22:7:-;"
                    u"STAMP:TIMESTAMP(6):11::-;BIG:NUMBER:22:20:-;");
}

TEST_F(WorkbenchSqlTest, RowWritesAndSheetReadWithConversions) {
    // The FF part "12" is a fraction of .12, which the plain select later shows as .120000.
    Exec(c_, u"insert into \"EMP\" values (\r\n7369\r\n,'SMITH' \r\n,to_date('20240105123456','YYYYMMDDHH24MISS')\r\n"
             u",800.5\r\n,to_timestamp('2024010512345612','YYYYMMDDHH24MISSFF')\r\n,12345678901234567890\r\n)");
    Exec(c_, u"update \"EMP\" set \r\n\"ENAME\" = 'O''Neil' \r\n WHERE \r\n \"EMPNO\" = 7369");
    EXPECT_EQ(Value(c_, u"select count(*) as cu from \r\n\"EMP\""), u"1");
    DbQuery q(c_);
    // The select is split over many SQL lines, as the workbench sends it, and must be read as one
    // statement.
    for (const char16_t* line : {u"select ", u"\"EMPNO\"", u",\"ENAME\"", u",to_char(\"HIREDATE\", 'YYYY/MM/DD HH24:MI:SS') ",
                                 u",\"SAL\"", u",to_char(\"STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') ", u",to_char(\"BIG\") ",
                                 u" from \"EMP\" ", u" where ", u"ENAME like 'O%'", u" and ", u" rownum <= 1000",
                                 u" order by ", u"1"})
        q.SQL.Add(line);
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Field(0).AsText(), u"7369");
    EXPECT_EQ(q.Field(1).AsText(), u"O'Neil");
    EXPECT_EQ(q.Field(2).AsText(), u"2024/01/05 12:34:56");
    EXPECT_EQ(q.Field(3).AsText(), u"800.5");
    // Only the first 19 characters are compared, since the width of the FF output is not fixed
    // here.
    EXPECT_EQ(q.Field(4).AsText().substr(0, 19), u"2024/01/05 12:34:56");
    EXPECT_EQ(q.Field(5).AsText(), u"12345678901234567890");
    // and the plain select of the same sheet
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(u"select * from \"EMP\" order by 1");
    q.Open();
    EXPECT_EQ(q.FieldByName(u"HIREDATE").AsText(), u"2024/01/05 12:34:56");
    EXPECT_EQ(q.FieldByName(u"STAMP").AsText(), u"2024/01/05 12:34:56.120000");
    EXPECT_EQ(q.FieldByName(u"BIG").AsText(), u"12345678901234567890");
    Exec(c_, u"delete from \"EMP\" \r\n where  \"EMPNO\" = 7369");
    EXPECT_EQ(Value(c_, u"select count(*) as cu from \"EMP\""), u"0");
}

TEST_F(WorkbenchSqlTest, LoginProbes) {
    // Empty error text means the statement succeeded.
    EXPECT_EQ(ErrorOf(c_, u"select * from USER_OBJECTS"), u"");
    // Value gives the first column of the first row: here the owner that was filtered on, and X
    // for dual.
    EXPECT_EQ(Value(c_, u"select * from DBA_OBJECTS where OWNER = 'DEMO'    and ROWNUM = 1"), u"DEMO");
    EXPECT_EQ(Value(c_, u"select * from dual"), u"X");
}

#include "LoadFixture.h"

#include <functional>

namespace {

using Lines = std::vector<std::u16string>;

class RowWriteTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        LoadDemo();
        Login();
        MyGlobal->SetLimitCu(0);
    }
    void RemoveLogs() {
        std::filesystem::remove(U16ToUtf8(WorkFile(u"err.log")));
        std::filesystem::remove(U16ToUtf8(WorkFile(u"VelmoErr.log")));
    }
    // Loads row r of the slot into the edit buffer and sets the named values.
    void Edit(int slot, int r, std::initializer_list<std::pair<std::u16string_view, std::u16string_view>> values) {
        CMyDB* rs = db_.GetMyDB(slot);
        if (r < 0) {
            rs->NewRow();
        } else {
            ASSERT_EQ(rs->LoadRow(r), 0);
        }
        for (const auto& [name, value] : values) ASSERT_EQ(rs->SetValueByName(name, value), 0) << U16ToUtf8(name);
    }
    // Writes the edit buffer as the sheet does when the cursor leaves the row.
    int Commit(int slot) {
        CMyDB* rs = db_.GetMyDB(slot);
        const int result = rs->GetEditRow() < 0 ? db_.InsertRow(nullptr, slot) : db_.UpdateRow(nullptr, slot);
        if (result == 0) {
            rs->StoreRow();
        } else {
            rs->CancelEdit();
        }
        return result;
    }
};

TEST_F(RowWriteTest, ValueTextGivesEveryLiteralForm) {
    struct Case {
        FIELD_TYPE type;
        std::u16string_view text;
        std::u16string_view literal;
    };
    const Case cases[] = {
        {FIELD_TEXT, u"abc", u"'abc' "},
        {FIELD_TEXT, u"", u"'' "},
        {FIELD_TEXT, u"O'Neil", u"'O''Neil' "},
        {FIELD_TEXT, u"''", u"'''''' "},
        {FIELD_NUMBER, u"", u"NULL"},
        {FIELD_NUMBER, u"-12.5", u"-12.5"},
        {FIELD_DATE, u"", u"NULL"},
        {FIELD_DATE, u"2024/01/05", u"to_date('20240105000000','YYYYMMDDHH24MISS')"},
        {FIELD_DATE, u"2024/01/05 12:00:00", u"to_date('20240105120000','YYYYMMDDHH24MISS')"},
        {FIELD_TIMESTAMP, u"", u"NULL"},
        {FIELD_TIMESTAMP, u"2024/01/05 12:34:56.5", u"to_timestamp('2024010512345650','YYYYMMDDHH24MISSFF')"},
        {FIELD_TIMESTAMP, u"2024/01/05 12:34:56.123456",
         u"to_timestamp('20240105123456123456','YYYYMMDDHH24MISSFF')"},
        {FIELD_TIMESTAMP, u"2024/01/05", u"to_timestamp('2024010500000000','YYYYMMDDHH24MISSFF')"},
        {FIELD_OTHER, u"anything", u"NULL"},
    };
    for (const Case& c : cases) EXPECT_EQ(TDB::MakeValueText(c.type, c.text), c.literal) << U16ToUtf8(c.text);
}

// The statements line for line: an update of the changed columns keyed by the
// stored values (a key column changed too), an insert of every column, a
// delete by a two-column key.
TEST_F(RowWriteTest, StatementsAreSentLineForLine) {
    ASSERT_EQ(Load(0, u"EMP_HISTORY"), 0);
    ASSERT_EQ(SlotRows(0), u"1001|2015/04/01|D010|250000|入社;1001|2019/04/01|D010|300000|昇給;"
                           u"1002|2018/10/01|D020|380000|入社;");
    Edit(0, 1, {{u"VALID_FROM", u"2019/05/01"}, {u"REMARKS", u"O'Neil 昇給"}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun),
              (Lines{u"update \"EMP_HISTORY\" set ",
                     u"\"VALID_FROM\" = to_date('20190501000000','YYYYMMDDHH24MISS')",
                     u",\"REMARKS\" = 'O''Neil 昇給' ", u" WHERE  \"EMP_NO\" = 1001",
                     u" AND  \"VALID_FROM\" = to_date('20190401000000','YYYYMMDDHH24MISS')"}));
    Edit(0, -1, {{u"EMP_NO", u"1003"}, {u"VALID_FROM", u"2020/04/01 10:00"}, {u"SALARY", u"1.5E3"}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun),
              (Lines{u"insert into \"EMP_HISTORY\" values (", u"1003",
                     u",to_date('20200401100000','YYYYMMDDHH24MISS')", u",'' ", u",1.5E3", u",'' ", u")"}));
    ASSERT_EQ(db_.DeleteRow(0, 0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun), (Lines{u"delete from \"EMP_HISTORY\" ", u" where  \"EMP_NO\" = 1001",
                                          u" and  \"VALID_FROM\" = to_date('20150401000000','YYYYMMDDHH24MISS')"}));
    db_.GetMyDB(0)->DeleteRow(0);
    // The sheet and the database agree row for row.
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(SlotRows(0), u"1001|2019/05/01|D010|300000|O'Neil 昇給;1002|2018/10/01|D020|380000|入社;"
                           u"1003|2020/04/01 10:00||1500|;");
    EXPECT_EQ(boxes_.Count(), 0u);
    // An update that changes nothing sends nothing.
    db_.dbRun.SQL.Clear();
    Edit(0, 0, {{u"REMARKS", u"O'Neil 昇給"}});
    EXPECT_EQ(Commit(0), 0);
    EXPECT_EQ(db_.dbRun.SQL.Count(), 0);
}

// Text with quotes, CR LF and trailing blanks, dates and timestamps: what is
// written is what is read back, in the sheet and in the database.
TEST_F(RowWriteTest, ValuesRoundTripThroughTheDatabase) {
    ASSERT_EQ(Load(0, u"TYPE_SAMPLE"), 0);
    const std::u16string text = u"it's \"q\"\r\nline 2  ";
    Edit(0, -1,
         {{u"ID", u"3"},
          {u"C_VARCHAR", text},
          {u"C_CHAR", u"A'B"},
          {u"C_NUMBER", u"-12.000123"},
          {u"C_NUM20", u"98765432109876543210"},
          {u"C_DATE", u"2024/02/29 23:59:58"},
          {u"C_STAMP", u"2024/02/29 23:59:58.000001"}});
    ASSERT_EQ(Commit(0), 0);
    ASSERT_EQ(db_.GetMyDB(0)->GetRecordCount(), 3);
    const std::u16string written = SlotRows(0);
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(SlotRows(0), written);
    EXPECT_EQ(db_.GetMyDB(0)->GetValue(1, 2), text);
    EXPECT_EQ(DbRows(u"select C_VARCHAR, C_CHAR, C_NUMBER, C_NUM20, to_char(C_DATE, 'YYYY/MM/DD HH24:MI:SS'), "
                     u"to_char(C_STAMP, 'YYYY/MM/DD HH24:MI:SS.FF') from TYPE_SAMPLE where ID = 3"),
              text + u"|A'B|-12.000123|98765432109876543210|2024/02/29 23:59:58|2024/02/29 23:59:58.000001;");

    // Every value of the demo row as read, inserted as a new row: the database
    // holds the same values (columns of other types - FLOAT, BINARY_FLOAT,
    // CLOB, RAW - are read-only and written as NULL).
    CMyDB* rs = db_.GetMyDB(0);
    std::vector<std::u16string> read;
    for (int c = 0; c < rs->GetFieldCount(); ++c) read.emplace_back(rs->GetValue(c, 0));
    rs->NewRow();
    for (int c = 1; c < rs->GetFieldCount(); ++c) ASSERT_EQ(rs->SetValue(c, read[c]), 0);
    rs->SetValue(0, u"4");
    ASSERT_EQ(Commit(0), 0);
    const std::u16string columns =
        u"C_VARCHAR, C_CHAR, C_NCHAR, C_NVAR, C_NUMBER, C_NUM20, C_DECIMAL, C_DOUBLE, "
        u"to_char(C_DATE, 'YYYY/MM/DD HH24:MI:SS'), to_char(C_STAMP, 'YYYY/MM/DD HH24:MI:SS.FF')";
    EXPECT_EQ(DbRows(u"select " + columns + u" from TYPE_SAMPLE where ID = 4"),
              DbRows(u"select " + columns + u" from TYPE_SAMPLE where ID = 1"));
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A column the sheet cannot edit is never named in an UPDATE, whatever its
// edit-buffer text: the database keeps its value.
TEST_F(RowWriteTest, AnUpdateNamesOnlyTheColumnsTheSheetMayEdit) {
    ASSERT_EQ(Load(0, u"TYPE_SAMPLE"), 0);
    const std::u16string others = u"select C_FLOAT, C_BFLOAT, C_CLOB, C_RAW from TYPE_SAMPLE where ID = 1";
    const std::u16string before = DbRows(others);
    Edit(0, 0, {{u"C_VARCHAR", u"changed"}, {u"C_FLOAT", u""}, {u"C_BFLOAT", u"9"}, {u"C_CLOB", u"qq"}, {u"C_RAW", u""}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun), (Lines{u"update \"TYPE_SAMPLE\" set ", u"\"C_VARCHAR\" = 'changed' ",
                                          u" WHERE  \"ID\" = 1"}));
    EXPECT_EQ(DbRows(others), before);
    EXPECT_EQ(DbRows(u"select C_VARCHAR from TYPE_SAMPLE where ID = 1"), u"changed;");
}

// A TIMESTAMP(7), (8) or (9) cell typed with all its digits keeps them: the
// sheet shows them after the write and the database holds them, each column
// rounding what it is given to its own precision.
TEST_F(RowWriteTest, TimestampCellsKeepEveryFractionDigitTyped) {
    Admin(u"create table NANOS (ID number(4) primary key, T7 timestamp(7), T8 timestamp(8), T9 timestamp(9))");
    ASSERT_EQ(Load(0, u"NANOS"), 0);
    const std::u16string typed = u"2024/02/29 23:59:58.123456789";
    Edit(0, -1, {{u"ID", u"1"}, {u"T7", typed}, {u"T8", typed}, {u"T9", typed}});
    ASSERT_EQ(Commit(0), 0);
    Edit(0, -1, {{u"ID", u"2"}, {u"T9", u"2024/02/29 23:59:58.000000001"}});
    ASSERT_EQ(Commit(0), 0);
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(SlotRows(0), u"1|2024/02/29 23:59:58.1234568|2024/02/29 23:59:58.12345679|2024/02/29 23:59:58.123456789;"
                           u"2|||2024/02/29 23:59:58.000000001;");
    EXPECT_EQ(DbRows(u"select to_char(T9, 'FF9') from NANOS order by ID"), u"123456789;000000001;");
    // a row edited again keeps what it had
    Edit(0, 0, {{u"T7", u"2024/02/29 23:59:58.9999999"}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(DbRows(u"select to_char(T7, 'SS.FF7'), to_char(T9, 'SS.FF9') from NANOS where ID = 1"), u"58.9999999|58.123456789;");
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A composite key changes exactly the row edited; rows sharing part of the
// key stay as they were.
TEST_F(RowWriteTest, EndToEndOnACompositeKeyTable) {
    ASSERT_EQ(Load(0, u"SALES"), 0);
    const std::u16string sql = u"select * from SALES order by 1, 2, 3";
    ASSERT_EQ(SlotRows(0), DbRows(sql));
    Edit(0, 1, {{u"QUANTITY", u"5"}});  // 202401|D020|2
    ASSERT_EQ(Commit(0), 0);
    Edit(0, -1, {{u"SALE_YM", u"202403"}, {u"DEPT_CD", u"D010"}, {u"SEQ_NO", u"1"}, {u"ITEM_CD", u"Z9"},
                 {u"QUANTITY", u"1"}, {u"AMOUNT", u"0.25"}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(DbRows(sql), u"202401|D020|1|A0001|3|4500;202401|D020|2|B0002|5|12800;202401|D030|1|A0001|10|15000;"
                           u"202402|D020|1|C0003|2|980.5;202403|D010|1|Z9|1|0.25;");
    // Delete the first two rows as the delete job does: the same index twice.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(db_.DeleteRow(0, 0), 0);
        db_.GetMyDB(0)->DeleteRow(0);
    }
    EXPECT_EQ(SlotRows(0), DbRows(sql));
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(SlotRows(0), DbRows(sql));
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 3);
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A failing write leaves the database as it was and ends in the notice with
// the database's text, "err.log" with the statement, "VelmoErr.log" and the flag.
TEST_F(RowWriteTest, FailingWriteChangesNothingAndIsReported) {
    ASSERT_EQ(Load(0, u"DEPT"), 0);
    const std::u16string before = DbRows(u"select * from DEPT order by 1");
    RemoveLogs();
    Edit(0, -1, {{u"DEPT_CD", u"D010"}, {u"DEPT_NAME", u"重複"}});  // the key is taken
    EXPECT_EQ(Commit(0), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::u16string error = boxes_.Last().text;
    EXPECT_EQ(error.substr(0, 4), u"ORA-");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    const std::u16string sent = u"insert into \"DEPT\" values (\r\n'D010' \r\n,'重複' \r\n,'' \r\n,NULL\r\n)\r\n";
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(sent));
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(error, sent));
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_EQ(DbRows(u"select * from DEPT order by 1"), before);
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 3);

    // An update that breaks a constraint.
    boxes_.Clear();
    Edit(0, 0, {{u"DEPT_NAME", u""}});  // NOT NULL
    EXPECT_EQ(Commit(0), -1);
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(DbRows(u"select * from DEPT order by 1"), before);
    EXPECT_EQ(SlotRows(0).substr(0, 9), u"D010|総務部|");
}

// A number cell must hold a numeric literal: anything else is refused with
// a notice before any SQL is sent.
TEST_F(RowWriteTest, NumberCellThatIsNoNumberIsRefusedAndNothingSent) {
    ASSERT_EQ(Load(0, u"SALES"), 0);
    const std::u16string before = DbRows(u"select * from SALES order by 1, 2, 3");
    const std::u16string_view bad[] = {u"1 or 1=1", u"0);delete from SALES--", u"1,2", u"abc", u"1e", u"--1",
                                       u".", u"0x10"};
    for (std::u16string_view value : bad) {
        boxes_.Clear();
        db_.dbRun.SQL.Clear();
        Edit(0, 0, {{u"AMOUNT", value}});
        EXPECT_EQ(Commit(0), -1) << U16ToUtf8(value);
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, u"数値項目に数値以外の値が指定されているため書き込みませんでした。\n項目：AMOUNT\n値：" +
                                          std::u16string(value));
        EXPECT_EQ(db_.dbRun.SQL.Count(), 0);
        Edit(0, -1, {{u"SALE_YM", u"209912"}, {u"DEPT_CD", u"D010"}, {u"SEQ_NO", u"1"}, {u"ITEM_CD", u"X"},
                     {u"AMOUNT", value}});
        EXPECT_EQ(Commit(0), -1);
        EXPECT_EQ(db_.dbRun.SQL.Count(), 0);
    }
    EXPECT_EQ(DbRows(u"select * from SALES order by 1, 2, 3"), before);
    EXPECT_EQ(db_.GetErrFlag(), 0);
    const std::u16string_view good[] = {u"12", u"-3.5", u"+.5", u"1.", u"2E+3", u" 7 "};
    for (std::u16string_view value : good) {
        Edit(0, 0, {{u"AMOUNT", value}});
        EXPECT_EQ(Commit(0), 0) << U16ToUtf8(value);
    }
}

TEST_F(RowWriteTest, MissingSlotRowOrKeyIsRefusedWithItsNotice) {
    Admin(u"create table NK (A varchar2(4), B number(4))");
    Admin(u"insert into NK values ('x', 1)");
    Admin(u"insert into NK values ('x', 2)");
    ASSERT_EQ(Load(0, u"NK"), 0);
    struct Case {
        const char* name;
        std::function<int()> run;
        std::u16string_view notice;
    };
    const Case cases[] = {
        {"insert, empty slot", [&] { return db_.InsertRow(nullptr, 7); }, u"DBが存在しません。"},
        {"update, slot 100", [&] { return db_.UpdateRow(nullptr, 100); }, u"DBが存在しません。"},
        {"delete, empty slot", [&] { return db_.DeleteRow(7, 0); }, u"DBが存在しません。"},
        {"delete all, empty slot", [&] { return db_.DeleteRows(7, 0); }, u"DBが存在しません。"},
        {"delete, row = count", [&] { return db_.DeleteRow(0, 2); }, u"データが存在しません。"},
        {"update without key",
         [&] {
             Edit(0, 0, {{u"B", u"9"}});
             return Commit(0);
         },
         u"更新キーが存在しないため更新しませんでした。"},
        {"delete without key", [&] { return db_.DeleteRow(0, 0); }, u"更新キーが存在しないため削除しませんでした。"},
        {"save, empty slot", [&] { return db_.SaveToFile(7, WorkFile(u"x.txt"), 0); },
         u"オブジェクトが作成されていません。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.Clear();
        EXPECT_EQ(c.run(), -1);
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, c.notice);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
    }
    EXPECT_EQ(DbRows(u"select * from NK order by 2"), u"x|1;x|2;");
}

// A provisional key that matches several rows writes none of them; an update
// whose row is gone says so instead of reporting success.
TEST_F(RowWriteTest, UpdateReachesExactlyOneRowOrNone) {
    Admin(u"create table NK (A varchar2(4), B number(4))");
    Admin(u"insert into NK values ('x', 1)");
    Admin(u"insert into NK values ('x', 2)");
    Admin(u"insert into NK values ('y', 3)");
    ASSERT_EQ(Load(0, u"NK"), 0);
    db_.GetMyDB(0)->GetField(0)->key = 2;  // the user's key on A
    Edit(0, 0, {{u"B", u"9"}});
    EXPECT_EQ(Commit(0), -1);
    EXPECT_EQ(boxes_.Last().text, u"更新キーに一致する行が複数あるため更新しませんでした。");
    EXPECT_EQ(db_.DeleteRow(0, 1), -1);
    EXPECT_EQ(boxes_.Last().text, u"更新キーに一致する行が複数あるため削除しませんでした。");
    EXPECT_EQ(DbRows(u"select * from NK order by 2"), u"x|1;x|2;y|3;");
    // Unique under the key: written.
    Edit(0, 2, {{u"B", u"4"}});
    EXPECT_EQ(Commit(0), 0);
    // Gone in the database meanwhile.
    Admin(u"delete from NK where A = 'y'");
    boxes_.Clear();
    Edit(0, 2, {{u"B", u"5"}});
    EXPECT_EQ(Commit(0), -1);
    EXPECT_EQ(boxes_.Last().text, u"更新対象の行が見つからないため更新しませんでした。");
    EXPECT_EQ(db_.GetMyDB(0)->GetValue(1, 2), u"4");
    EXPECT_EQ(DbRows(u"select * from NK order by 2"), u"x|1;x|2;");
    // A delete of a row that is gone already is done.
    EXPECT_EQ(db_.DeleteRow(0, 2), 0);
}

TEST_F(RowWriteTest, DeleteRowsTakesTheFilterInParentheses) {
    Admin(u"create table DR (K number(4) primary key, W number(4))");
    for (int i = 1; i <= 6; ++i) Admin(u"insert into DR values (" + IntToU16(i) + u", " + IntToU16(i % 3) + u")");
    ASSERT_EQ(Load(0, u"DR"), 0);
    AddFilter(0, {u"W = 0 or W = 1", u"-- note"});
    ASSERT_EQ(db_.DeleteRows(0, 1), 0);
    EXPECT_EQ(SqlLines(db_.dbRun), (Lines{u"delete from \"DR\" ", u" where (", u"W = 0 or W = 1", u"-- note", u")"}));
    EXPECT_EQ(DbRows(u"select K from DR order by 1"), u"2;5;");
    // Only directive lines: the database rejects the statement, reported.
    db_.GetMyDB(0)->GetWhere(1)->Clear();
    AddFilter(0, {u"--&&SQLSORT,1"});
    EXPECT_EQ(db_.DeleteRows(0, 1), -1);
    EXPECT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_EQ(DbRows(u"select K from DR order by 1"), u"2;5;");
    // Flag 0: every row.
    ASSERT_EQ(db_.DeleteRows(0, 0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun), (Lines{u"delete from \"DR\" "}));
    EXPECT_EQ(DbRows(u"select K from DR order by 1"), u"");
}

TEST_F(RowWriteTest, SaveToFileWritesTheSheetWithItsHeader) {
    ASSERT_EQ(Load(0, u"DEPT"), 0);
    const std::u16string path = WorkFile(u"dept.txt");
    ASSERT_EQ(db_.SaveToFile(0, path, 0), 0);
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.substr(0, Utf16Le(u"DEPT_CD\tDEPT_NAME").size()), Utf16Le(u"DEPT_CD\tDEPT_NAME"));
    EXPECT_NE(bytes.find(Utf16Le(u"D030\t開発部\t福岡")), std::string::npos);
}


// Names with quotes stay names: the dictionary literal doubles the single
// quote, the identifiers double the double quote.
TEST_F(RowWriteTest, QuotesInNamesStayInsideTheirLiterals) {
    if (!ErrorOf(admin_, u"create table \"O'T\" (\"K\"\"1\" number(2) primary key, \"B'\" varchar2(5))").empty())
        GTEST_SKIP() << "the store takes no such names";
    Admin(u"insert into \"O'T\" values (1, 'a')");
    ASSERT_EQ(Load(0, u"O'T"), 0);
    ASSERT_EQ(db_.GetMyDB(0)->GetFieldCount(), 2);
    EXPECT_EQ(db_.GetMyDB(0)->GetField(0)->Name(), u"K\"1");
    EXPECT_EQ(SlotRows(0), u"1|a;");
    Edit(0, 0, {{u"B'", u"b'c"}});
    ASSERT_EQ(Commit(0), 0);
    EXPECT_EQ(SqlLines(db_.dbRun), (Lines{u"update \"O'T\" set ", u"\"B'\" = 'b''c' ", u" WHERE  \"K\"\"1\" = 1"}));
    EXPECT_EQ(DbRows(u"select * from \"O'T\""), u"1|b'c;");
    EXPECT_EQ(boxes_.Count(), 0u);
}

}  // namespace

// Saved SQL sheets: a plain sheet of one query, a multi-select sheet with a
// section per SELECT, the object list of a dependency analysis, and the
// failures on the way.
#include "JobsFixture.h"

#include <stdexcept>

// Each test starts with table T1 holding the rows (1,'x') and (2,'y'), made through the admin
// connection before JobLogin, so every saved sheet below can query T1 in the job's session.
class OpenBTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        Admin(u"CREATE TABLE T1 (A NUMBER(6) PRIMARY KEY, B VARCHAR2(9))");
        Admin(u"INSERT INTO T1 VALUES (1, 'x')");
        Admin(u"INSERT INTO T1 VALUES (2, 'y')");
        JobLogin();
    }
    // Status rows of multi-select sheets are compared as whole strings, so their start, end and
    // elapsed cells must read exactly this stamp.
    static constexpr std::u16string_view kStamp = u"2026/01/02 03:04:05";
};

// A saved SQL with no head is loaded into slot 3 as a sheet of alias "Q", with one field per
// selected column in select order.
TEST_F(OpenBTest, PlainSheetTakesItsColumnsFromTheQuery) {
    Admin(u"CREATE TABLE TY (N6 NUMBER(6), N12 NUMBER(12,2), D DATE, S VARCHAR2(9), BD BINARY_DOUBLE, N NUMBER)");
    Admin(u"INSERT INTO TY VALUES (7, 1.25, DATE '2024-03-31', 'txt', 0.5, 12)");
    SaveSql(u"Q", SqlHead::None, {u"select N6, N12, D, S, BD, N", u"  from TY"});
    ASSERT_EQ(LoadSaved(3, u"Q"), 0);
    const CMyDB* rs = jdb_.GetMyDB(3);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetType(), OBJ_MYSQL);
    EXPECT_EQ(rs->GetAlias(), u"Q");
    ASSERT_EQ(rs->GetFieldCount(), 6);
    // Small integers and floating point are numbers, dates dates, decimals text.
    // Every number of the database is drawn right-aligned, decimals too.
    const FIELD_TYPE types[] = {FIELD_NUMBER, FIELD_TEXT, FIELD_DATE, FIELD_TEXT, FIELD_NUMBER, FIELD_TEXT};
    const int rightAlign[] = {1, 1, 0, 0, 1, 1};
    // Whatever the column's type, every field gets the same input maximum and data length of
    // 10000, width 70 and no key.
    for (int i = 0; i < 6; ++i) {
        const FIELD_REC& f = *rs->GetField(i);
        EXPECT_EQ(f.type, types[i]) << i;
        EXPECT_EQ(f.rightAlign, rightAlign[i]) << i;
        EXPECT_EQ(f.inputMax, 10000);
        EXPECT_EQ(f.dataLen, 10000);
        EXPECT_EQ(f.width, 70);
        EXPECT_EQ(f.key, 0);
    }
    EXPECT_EQ(rs->GetField(3)->Name(), u"S");
    // The one inserted row gives one record, and a good load shows no message box.
    EXPECT_EQ(rs->GetRecordCount(), 1);
    EXPECT_EQ(boxes_.Count(), 0u);
}

// An AnaSel head with only one statement still gives a plain sheet with no analyser, and its
// single SQL line loses both the trailing ';' and the "-- comment" text.
TEST_F(OpenBTest, AnaSelWithOneStatementIsAPlainSheet) {
    SaveSql(u"Q", SqlHead::AnaSel, {u"select A, B", u"  from T1 -- comment", u" order by A;"});
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"Q", u"Q", OBJ_MYSQL), 0);
    EXPECT_EQ(jdb_.Analyzer(), nullptr);
    ASSERT_EQ(jdb_.dbQuery.SQL.Count(), 1);
    EXPECT_EQ(jdb_.dbQuery.SQL[0].find(u';'), std::u16string::npos);
    EXPECT_EQ(jdb_.dbQuery.SQL[0].find(u"comment"), std::u16string::npos);
    EXPECT_EQ(jdb_.Work()->GetField(1)->Name(), u"B");
    jdb_.Close();
}

// Three SELECTs and a SET TITLE give three sections, and the sheet takes kDefaultFieldMax generic
// columns F1, F2 and so on instead of the queries' own.
TEST_F(OpenBTest, MultiSelectSheetHasASectionPerStatement) {
    SaveSql(u"M", SqlHead::AnaSel,
            {u"select A, B from T1 order by A;", u"SET TITLE = 'A';", u"select B from T1 where A = 1;",
             u"select A from T1 where A = 2;"});
    ASSERT_EQ(LoadSaved(0, u"M"), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->GetFieldCount(), CMySqlAnalyze::kDefaultFieldMax);
    EXPECT_EQ(rs->GetField(0)->Name(), u"F1");
    EXPECT_EQ(rs->GetField(49)->Name(), u"F50");
    EXPECT_TRUE(rs->IsSqlSheet());
    const std::u16string t(kStamp);
    // Each section is a status row, a column-name row, its data rows and an empty row. Section 1
    // (two rows) spans rows 0 to 4, section 2 spans 5 to 8 and section 3 spans 9 to 12. After SET
    // TITLE = 'A', later sections show 'A' and an elapsed cell, not 選択 with start and end.
    EXPECT_EQ(Rows(0, 6), u"■選択(1)||||開始：" + t + u"|終了：" + t + u";A|B||||;1|x||||;2|y||||;|||||;"
                          u"■'A'(2)||||経過：" + t + u"|;B|||||;x|||||;|||||;"
                          u"■'A'(3)||||経過：" + t + u"|;A|||||;2|||||;|||||;");
    // These indices follow from the layout above: the status rows are 0, 5 and 9, and the
    // column-name rows right after them are 1, 6 and 10.
    for (int r : {0, 5, 9}) EXPECT_TRUE(rs->IsStatusRow(r)) << r;
    for (int r : {1, 6, 10}) EXPECT_TRUE(rs->IsShortRow(r)) << r;
    EXPECT_FALSE(rs->IsStatusRow(2));
    EXPECT_EQ(end_.processed, 3 + 2 + 2);  // per section its head rows as one step, then each row
}

// A 12000-character CLOB value must arrive whole in a multi-select sheet, with no box.
TEST_F(OpenBTest, AMultiSelectSheetKeepsATextLongerThanItsColumns) {
    Admin(u"CREATE TABLE LT (L CLOB)");
    Admin(u"INSERT INTO LT VALUES (rpad('x', 12000, 'y'))");
    SaveSql(u"M", SqlHead::AnaSel, {u"select L from LT;", u"select A from T1 where A = 1;"});
    ASSERT_EQ(LoadSaved(0, u"M"), 0);
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    ASSERT_GT(rs->GetRecordCount(), 2);
    EXPECT_EQ(rs->GetValue(0, 2).size(), 12000u);  // title row, column names, the value
    EXPECT_EQ(boxes_.Count(), 0u);
}

// SET FIELD_MAX = 3 before the selects cuts the sheet to three columns F1 to F3. T5's five columns
// then show only C1 to C3, and with no TITLE set both sections keep the 選択(n) title.
TEST_F(OpenBTest, FieldMaxLimitsTheSheetsColumns) {
    Admin(u"CREATE TABLE T5 (C1 NUMBER(1), C2 NUMBER(1), C3 NUMBER(1), C4 NUMBER(1), C5 NUMBER(1))");
    Admin(u"INSERT INTO T5 VALUES (1, 2, 3, 4, 5)");
    SaveSql(u"M", SqlHead::AnaSel, {u"SET FIELD_MAX = 3;", u"select A from T1 where A = 1;", u"select * from T5;"});
    ASSERT_EQ(LoadSaved(0, u"M"), 0);
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_EQ(rs->GetFieldCount(), 3);
    EXPECT_EQ(rs->GetField(2)->Name(), u"F3");
    // Without a column count, Rows shows all three columns, cells joined by '|' and rows ended by
    // ';'.
    EXPECT_EQ(Rows(0), u"■選択(1)||;A||;1||;||;■選択(2)||;C1|C2|C3;1|2|3;||;");
}

// The undefined substitution &UNDEF in the second statement makes OpenB fail with one 注意 box,
// leaving neither a work sheet nor an analyser. So the next plain load in the same slot shows no
// leftover report.
TEST_F(OpenBTest, AnalyserRefusalLeavesNoSheetAndNoLeftover) {
    SaveSql(u"M", SqlHead::AnaSel, {u"select A from T1;", u"select A from T1 where A = &UNDEF;"});
    EXPECT_EQ(jdb_.OpenB(0, u"DEMO", u"M", u"M", OBJ_MYSQL), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(jdb_.Work(), nullptr);
    EXPECT_EQ(jdb_.Analyzer(), nullptr);
    boxes_.Clear();
    SaveSql(u"Q", SqlHead::None, {u"select A from T1"});
    ASSERT_EQ(LoadSaved(0, u"Q"), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(OpenBTest, ObjectListReadsTheNamesAndDefinesTheDependencyColumns) {
    // A two-name object list file makes OpenB keep the names in order (index 1 is T1), set list
    // kind 1 and give the sheet eight fixed dependency columns.
    ASSERT_EQ(WriteObjListSqlFile(OwnSqlFilePath(u"L"), std::vector<std::u16string>{u"EMP_PKG", u"T1"}), 0);
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"L", u"L", OBJ_MYSQL), 0);
    ASSERT_EQ(jdb_.dbQuery.SQL.Count(), 1);
    EXPECT_EQ(jdb_.dbQuery.SQL[0], u"select * from dual");
    EXPECT_EQ(jdb_.GetObjListKind(), 1);
    ASSERT_NE(jdb_.ObjNames(), nullptr);
    ASSERT_EQ(jdb_.ObjNames()->GetCount(), 2);
    EXPECT_EQ(jdb_.ObjNames()->GetStr(1), u"T1");
    const CMyDB* rs = jdb_.Work();
    const std::u16string_view names[] = {u"No", u"ソース名", u"オブジェクトユーザ", u"オブジェクト名",
                                         u"オブジェクトタイプ", u"INSERT数", u"UPDATE数", u"DELETE数"};
    ASSERT_EQ(rs->GetFieldCount(), 8);
    for (int i = 0; i < 8; ++i) {
        const FIELD_REC& f = *rs->GetField(i);
        // No and the three count columns are numbers with input maximum 10, and the four name and
        // type columns are text with 1000.
        const bool number = i == 0 || i >= 5;
        EXPECT_EQ(f.Name(), names[i]);
        EXPECT_EQ(f.type, number ? FIELD_NUMBER : FIELD_TEXT);
        EXPECT_EQ(f.inputMax, number ? 10 : 1000);
    }
    jdb_.Close();
}

TEST_F(OpenBTest, Failures) {
    // No such file.
    EXPECT_EQ(jdb_.OpenB(0, u"DEMO", u"NONE", u"NONE", OBJ_MYSQL), -1);
    EXPECT_EQ(boxes_.Last().text, u"ファイルのオープンに失敗しました。");
    EXPECT_EQ(jdb_.Work(), nullptr);
    // Slot out of range.
    SaveSql(u"Q", SqlHead::None, {u"select A from T1"});
    EXPECT_EQ(jdb_.OpenB(100, u"DEMO", u"Q", u"Q", OBJ_MYSQL), -1);
    EXPECT_EQ(boxes_.Last().text, u"DB指定数を超えました。");
    // A load left over is reported and dropped.
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"Q", u"Q", OBJ_MYSQL), 0);
    boxes_.Clear();
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"Q", u"Q", OBJ_MYSQL), 0);
    EXPECT_EQ(boxes_.Last().text, u"異常終了した恐れがあります。クリアして実行し直します。");
    jdb_.Close();
    // A database error: its text, the SQL in "err.log", the error flag.
    boxes_.Clear();
    // A missing table gives one box carrying the database's ORA-00942 text. It also sets the error
    // flag to 1, writes err.log and leaves no work sheet.
    SaveSql(u"BAD", SqlHead::None, {u"select * from NO_SUCH"});
    EXPECT_EQ(jdb_.OpenB(0, u"DEMO", u"BAD", u"BAD", OBJ_MYSQL), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_NE(boxes_.Last().text.find(u"ORA-00942"), std::u16string::npos);
    EXPECT_EQ(jdb_.GetErrFlag(), 1);
    EXPECT_TRUE(Exists(WorkFile(u"err.log")));
    EXPECT_EQ(jdb_.Work(), nullptr);
}

// The section steps return different codes by state. Before any open, MakeDB_OpenNextSel gives -2,
// ReadField(100) gives -1 and ReadField(0) gives -2; after a plain OpenB, ReadField(0) gives -3.
TEST_F(OpenBTest, SectionStepsOutsideARun) {
    EXPECT_EQ(jdb_.MakeDB_OpenNextSel(), -2);
    EXPECT_EQ(jdb_.ReadField(100), -1);
    EXPECT_EQ(jdb_.ReadField(0), -2);
    SaveSql(u"Q", SqlHead::None, {u"select A from T1"});
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"Q", u"Q", OBJ_MYSQL), 0);
    EXPECT_EQ(jdb_.ReadField(0), -3);
    jdb_.Close();
}

TEST_F(OpenBTest, LoadThroughMakeDBAndTheInstalledProgressWindow) {
    // With the fetch window installed, MakeDB loads the two-statement sheet into slot 4 with no
    // box. Rows(4, 1) shows only the first column of each section.
    InstallFetchWindow(jdb_);
    SaveSql(u"M", SqlHead::AnaSel, {u"select A from T1 where A = 1;", u"select B from T1 where A = 2;"});
    ASSERT_EQ(jdb_.MakeDB(4, u"DEMO", u"M", u"M", OBJ_MYSQL), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Rows(4, 1), u"■選択(1);A;1;;■選択(2);B;y;;");
    EXPECT_EQ(jdb_.GetMyDB(4)->GetAlias(), u"M");
    // A plain saved SQL of more than 20 rows: the rest through the window too.
    Admin(u"CREATE TABLE T30 (N NUMBER(6))");
    // The recursive WITH inserts 1 through 30, so the sheet must end with record index 29 holding
    // "30".
    Admin(u"INSERT INTO T30 (N) WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 30) "
          u"SELECT i FROM n");
    SaveSql(u"P", SqlHead::None, {u"select N from T30 order by N"});
    ASSERT_EQ(jdb_.MakeDB(5, u"DEMO", u"P", u"P", OBJ_MYSQL), 0);
    EXPECT_EQ(jdb_.GetMyDB(5)->GetRecordCount(), 30);
    EXPECT_EQ(jdb_.GetMyDB(5)->GetValue(0, 29), u"30");
}

namespace {

// Fails the first box with an exception and passes every later one on: a
// failure of a saved SQL's load outside the database.
class FirstBoxFails : public MsgBoxHandler {
public:
    // The constructor installs this handler and remembers the one it replaced, and the destructor
    // puts that one back. Copying is deleted so each install is undone exactly once.
    FirstBoxFails() : previous_(SetMsgBoxHandler(this)) {}
    ~FirstBoxFails() override { SetMsgBoxHandler(previous_); }
    FirstBoxFails(const FirstBoxFails&) = delete;
    FirstBoxFails& operator=(const FirstBoxFails&) = delete;
    // Only the first box throws; every later request goes to the previous handler, so the
    // fixture's boxes_ still records it.
    int Show(const MsgRequest& request) override {
        if (!failed_) {
            failed_ = true;
            throw std::runtime_error("box failed");
        }
        return previous_->Show(request);
    }

private:
    MsgBoxHandler* previous_;
    bool failed_ = false;
};

}  // namespace

// The handler lives only inside the block, so the 予期しないエラー warning raised after the throw is
// recorded by boxes_. The analyser, object names, list kind and field count are all reset, but the
// work sheet stays.
TEST_F(OpenBTest, AnUnexpectedFailureLeavesNoRunForTheNextTableLoad) {
    // The analyser refuses the second statement and its notice fails: the
    // last-resort path, with a multi-select run already made.
    SaveSql(u"E", SqlHead::AnaSel, {u"select A from T1;", u"select A from T1 where A = &UNDEF;"});
    {
        FirstBoxFails fail;
        EXPECT_EQ(jdb_.OpenB(0, u"DEMO", u"E", u"E", OBJ_MYSQL), -1);
    }
    EXPECT_EQ(boxes_.Last().text, u"予期しないエラーの発生(11)");
    EXPECT_EQ(boxes_.Last().caption, u"警告");
    EXPECT_EQ(jdb_.Analyzer(), nullptr);
    EXPECT_EQ(jdb_.ObjNames(), nullptr);
    EXPECT_EQ(jdb_.GetObjListKind(), 0);
    EXPECT_EQ(jdb_.CurFieldCount(), 0);
    EXPECT_NE(jdb_.Work(), nullptr);  // left for the next load to report

    // The next table load reports the leftover and reads the table's rows only.
    boxes_.Clear();
    // Loading table T1 into slot 1 reports the leftover with exactly one box. The sheet then holds
    // only T1's two rows and is not a SQL sheet.
    ASSERT_EQ(LoadTable(1, u"T1"), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"異常終了した恐れがあります。クリアして実行し直します。");
    EXPECT_EQ(Rows(1), u"1|x;2|y;");
    EXPECT_FALSE(jdb_.GetMyDB(1)->IsSqlSheet());
}

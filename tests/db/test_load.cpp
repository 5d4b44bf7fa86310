#include "LoadFixture.h"

#include <functional>

#include "files/OwnSqlFile.h"

namespace {

using Lines = std::vector<std::u16string>;

class SheetLoadTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        LoadDemo();
        Login();
    }
    // A table of n rows: K number(4) primary key, V varchar2(10), W number(4).
    void MakeRows(int n) {
        Admin(u"create table R (K number(4) primary key, V varchar2(10), W number(4))");
        for (int i = 1; i <= n; ++i)
            Admin(u"insert into R values (" + IntToU16(i) + u", 'v" + IntToU16(i) + u"', " + IntToU16(i % 3) + u")");
    }
    std::u16string ManyRows(int total, int limit) {
        return u"データが多いですが全件出力します。\nよろしいですか？\n「はい」：全件出力(" + IntToU16(total) +
               u"件)\n「いいえ」：件数を絞って出力(" + IntToU16(limit) + u"件)";
    }
};

// The SELECT, line for line, for the key orders, filters and limits a sheet
// can have; the filter in parentheses, closed on a line of its own.
TEST_F(SheetLoadTest, SelectLinesFollowKeysFiltersAndLimit) {
    MyGlobal->SetLimitCu(0);
    ASSERT_EQ(Load(0, u"SALES"), 0);
    EXPECT_EQ(SqlLines(db_.dbQuery), (Lines{u"select ", u" * ", u" from \"SALES\" ", u" order by ", u"1,2,3"}));
    const CMyDB* rs = db_.GetMyDB(0);
    ASSERT_EQ(rs->GetSortKeyCount(), 3);
    EXPECT_EQ(rs->GetSortKeyCol(2), 2);

    struct Case {
        const char* name;
        std::vector<std::u16string_view> filter;
        int limitCu;  // 0: no count, no limit
        Lines tail;   // the lines after " from ... "
    };
    const Case cases[] = {
        {"condition", {u"DEPT_CD = 'D020'"}, 0, {u" where (", u"DEPT_CD = 'D020'", u")", u" order by ", u"1,2,3"}},
        {"full data switch", {u"--&&SQLFULLDATA", u"DEPT_CD = 'D020'"}, 0, {u" order by ", u"1,2,3"}},
        {"sort line only", {u"--&&SQLSORT,2 desc"}, 0, {u" order by ", u"2 desc"}},
        {"sort line and condition",
         {u"--&&SQLSORT,6 desc,1", u"AMOUNT > 1000"},
         0,
         {u" where (", u"--&&SQLSORT,6 desc,1", u"AMOUNT > 1000", u")", u" order by ", u"6 desc,1"}},
        {"empty line is a condition",
         {u"", u"SEQ_NO = 1"},
         0,
         {u" where (", u"", u"SEQ_NO = 1", u")", u" order by ", u"1,2,3"}},
        {"or with a limit",
         {u"DEPT_CD = 'D030' or SEQ_NO = 2"},
         2,
         {u" where (", u"DEPT_CD = 'D030' or SEQ_NO = 2", u")", u" and ", u" rownum <= 1", u" order by ", u"1,2,3"}},
        {"comment closes before the limit",
         {u"SEQ_NO = 2 -- the second"},
         1,
         {u" where (", u"SEQ_NO = 2 -- the second", u")", u" and ", u" rownum <= 1", u" order by ", u"1,2,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db_.GetMyDB(0)->GetWhere(1)->Clear();
        AddFilter(0, c.filter);
        MyGlobal->SetLimitCu(c.limitCu);
        MyGlobal->SetLimitView(1);
        if (c.limitCu > 0) boxes_.Queue(IDNO);
        ASSERT_EQ(Reload(0), 0);
        Lines expected{u"select ", u" * ", u" from \"SALES\" "};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(SqlLines(db_.dbQuery), expected);
        // The filter lines pass to the new record set unchanged.
        const ConditionList* where = db_.GetMyDB(0)->GetWhere();
        ASSERT_NE(where, nullptr);
        ASSERT_EQ(where->GetCount(), static_cast<int>(c.filter.size()));
        for (int i = 0; i < where->GetCount(); ++i) EXPECT_EQ(where->GetStr(i), c.filter[i]);
    }
    // The OR stayed inside the limit: one row, and one that matches.
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 1);
}

TEST_F(SheetLoadTest, ExplicitColumnListConvertsDatesStampsAndLongNumbers) {
    MyGlobal->SetLimitCu(0);
    db_.SetSelFieldOn(true);
    ASSERT_EQ(Load(0, u"EMP_HISTORY"), 0);
    EXPECT_EQ(SqlLines(db_.dbQuery),
              (Lines{u"select ", u"\"EMP_NO\"", u",to_char(\"VALID_FROM\", 'YYYY/MM/DD HH24:MI:SS') ", u",\"DEPT_CD\"",
                     u",\"SALARY\"", u",\"REMARKS\"", u" from \"EMP_HISTORY\" ", u" order by ", u"1,2"}));
    // Without the option the timestamp column alone asks for the column list.
    db_.SetSelFieldOn(false);
    ASSERT_EQ(Load(1, u"TYPE_SAMPLE"), 0);
    const Lines lines = SqlLines(db_.dbQuery);
    ASSERT_GT(lines.size(), 14u);
    EXPECT_EQ(lines[6], u",to_char(\"C_NUMBER\") ");   // NUMBER without precision: data length 22
    EXPECT_EQ(lines[7], u",to_char(\"C_NUM20\") ");
    EXPECT_EQ(lines[8], u",\"C_DECIMAL\"");
    EXPECT_EQ(lines[13], u",to_char(\"C_STAMP\", 'YYYY/MM/DD HH24:MI:SS.FF') ");
    EXPECT_EQ(SlotRows(1),
              u"1|文字列|ABC|あい|全角テキスト|123.456|12345678901234567890|1234.567|0.5|3.25|1.5|2024/03/31|"
              u"2024/03/31 23:59:59.123456|長いテキスト|0A0B0C;2||||||||||||||;");

    struct Item {
        int index;
        FIELD_TYPE type;
        int len;
        std::u16string_view name;
        std::u16string_view item;
    };
    const Item items[] = {
        {0, FIELD_TEXT, 10, u"A", u"\"A\""},
        {1, FIELD_NUMBER, 15, u"N", u",\"N\""},
        {1, FIELD_NUMBER, 16, u"N", u",to_char(\"N\") "},
        {2, FIELD_DATE, 24, u"D", u",to_char(\"D\", 'YYYY/MM/DD HH24:MI:SS') "},
        {0, FIELD_TIMESTAMP, 32, u"T", u"to_char(\"T\", 'YYYY/MM/DD HH24:MI:SS.FF') "},
        {3, FIELD_OTHER, 4000, u"say \"hi\"", u",\"say \"\"hi\"\"\""},
    };
    for (const Item& i : items) EXPECT_EQ(db_.MakeSelectColumn(i.index, i.type, i.len, i.name), i.item);
}

TEST_F(SheetLoadTest, OrderByTakesLongNumberKeysByNameAndStopsAt250Characters) {
    MyGlobal->SetLimitCu(0);
    Admin(u"create table K2 (A varchar2(4), B number(2), C number(20), D varchar2(2), primary key (A, C))");
    ASSERT_EQ(Load(0, u"K2"), 0);
    EXPECT_EQ(SqlLines(db_.dbQuery).back(), u"1,\"C\"");
    EXPECT_EQ(db_.GetMyDB(0)->GetSortKeyCol(1), 2);

    // Five number keys of 58-character names: ",\"" + 58 + "\"" is 61 characters
    // each, so the fifth would make the list 305 long and is left out.
    std::u16string ddl = u"create table K5 (";
    std::u16string key = u"primary key (";
    for (int i = 0; i < 5; ++i) {
        const std::u16string name = std::u16string(57, u'N') + IntToU16(i);
        ddl += name + u" number(20), ";
        key += (i ? u", " : u"") + name;
    }
    Admin(ddl + key + u"))");
    ASSERT_EQ(Load(1, u"K5"), 0);
    const std::u16string order = SqlLines(db_.dbQuery).back();
    EXPECT_EQ(order.size(), 4u * 61u - 1u);
    EXPECT_EQ(db_.GetMyDB(1)->GetSortKeyCount(), 4);
    // No primary key: column 0 and "1".
    Admin(u"create table NOKEY (X varchar2(2), Y number)");
    ASSERT_EQ(Load(2, u"NOKEY"), 0);
    EXPECT_EQ(SqlLines(db_.dbQuery).back(), u"1");
    EXPECT_EQ(db_.GetMyDB(2)->GetSortKeyCount(), 1);
    EXPECT_EQ(db_.GetMyDB(2)->GetSortKeyCol(0), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The count query, the question at exactly LIMIT-CU rows, and both answers.
TEST_F(SheetLoadTest, LargeTableQuestionLimitsTheLoadOnNo) {
    MakeRows(25);
    MyGlobal->SetLimitCu(25);
    MyGlobal->SetLimitView(10);
    boxes_.Queue(IDNO);
    ASSERT_EQ(Load(0, u"R"), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"確認");
    EXPECT_EQ(boxes_.Last().text, ManyRows(25, 10));
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
    const CMyDB* rs = db_.GetMyDB(0);
    EXPECT_EQ(rs->GetRecordCount(), 10);
    EXPECT_EQ(rs->GetLimit(), 10);
    EXPECT_EQ(rs->GetTotalCount(), 25);
    EXPECT_EQ(SqlLines(db_.dbQuery), (Lines{u"select ", u" * ", u" from \"R\" ", u" where ", u" rownum <= 10",
                                          u" order by ", u"1"}));

    // Yes: all rows. The filter goes into the count as well.
    boxes_.Clear();
    boxes_.Queue(IDYES);
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 25);
    EXPECT_EQ(db_.GetMyDB(0)->GetLimit(), 0);
    AddFilter(0, {u"W = 0 or W = 1"});
    boxes_.Clear();
    ASSERT_EQ(Reload(0), 0);  // 17 rows match: below LIMIT-CU, no question
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 17);
    // A count one below LIMIT-CU: no question.
    MyGlobal->SetLimitCu(26);
    db_.GetMyDB(0)->GetWhere(1)->Clear();
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    // LIMIT-CU 0: never a count, never a question.
    MyGlobal->SetLimitCu(0);
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 25);
}

// The first 20 rows are read at once; the rest through the fetch job when
// one is plugged in, else by FetchRest in this thread.
TEST_F(SheetLoadTest, RowsBeyondTheFirst20GoToTheFetchJob) {
    MyGlobal->SetLimitCu(0);
    MakeRows(19);
    std::vector<int> jobs;
    db_.SetFetchJob([&](int slot, CMySqlAnalyze* analyzer) {
        jobs.push_back(slot);
        EXPECT_EQ(analyzer, nullptr);
        EXPECT_EQ(db_.FetchRest(slot, {}, {}), 0);
        return true;
    });
    ASSERT_EQ(Load(3, u"R"), 0);
    EXPECT_TRUE(jobs.empty());
    EXPECT_EQ(db_.GetMyDB(3)->GetRecordCount(), 19);
    Admin(u"insert into R values (20, 'v20', 2)");
    ASSERT_EQ(Reload(3), 0);
    EXPECT_EQ(jobs, std::vector<int>{3});  // the 20th row opens the job, which finds the end
    EXPECT_EQ(db_.GetMyDB(3)->GetRecordCount(), 20);

    // A job that stops after two more rows: the break row tells how many were read.
    for (int i = 21; i <= 30; ++i) Admin(u"insert into R values (" + IntToU16(i) + u", 'x', 0)");
    std::vector<int> counts;
    db_.SetFetchJob([&](int slot, CMySqlAnalyze*) {
        EXPECT_EQ(db_.FetchRest(
                      slot, [&] { return counts.size() == 2; }, [&](int n) { counts.push_back(n); }),
                  1);
        return true;
    });
    ASSERT_EQ(Reload(3), 0);
    EXPECT_EQ(counts, (std::vector<int>{21, 22}));
    EXPECT_EQ(db_.GetMyDB(3)->GetRecordCount(), 22);
    EXPECT_EQ(db_.GetMyDB(3)->GetBreakRow(), 22);

    // Without a job every row is read here.
    db_.SetFetchJob({});
    ASSERT_EQ(Reload(3), 0);
    EXPECT_EQ(db_.GetMyDB(3)->GetRecordCount(), 30);
    EXPECT_EQ(db_.GetMyDB(3)->GetBreakRow(), 0);
    EXPECT_EQ(SlotRows(3).substr(0, 16), u"1|v1|1;2|v2|2;3|");
}

TEST_F(SheetLoadTest, FindDbReloadAndDeleteDb) {
    MyGlobal->SetLimitCu(0);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"DEPT", 1), 0);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"DEPT", 0), -1);
    ASSERT_EQ(db_.MakeDB(0, u"DEMO", u"DEPT", u"部署", OBJ_TABLE), 0);
    ASSERT_EQ(db_.MakeDB(1, u"DEMO", u"EMP_VIEW", u"", OBJ_VIEW), 0);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"DEPT", 1), 0);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"EMP_VIEW", 0), 1);
    EXPECT_EQ(db_.FindDB(u"demo", u"DEPT", 0), -1);  // case-sensitive
    EXPECT_EQ(db_.FindDB(u"DEMO", u"dept", 1), 2);   // the lowest free slot
    db_.DeleteDB(0);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"SALES", 1), 0);
    for (int i = 0; i < TDB::kSlots; ++i)
        if (!db_.GetMyDB(i)) db_.PutSlot(i, std::make_unique<CMyDB>());
    EXPECT_EQ(db_.FindDB(u"DEMO", u"SALES", 1), -1);
    EXPECT_EQ(db_.FindDB(u"DEMO", u"EMP_VIEW", 1), 1);

    // A re-read keeps owner, name, alias and type, and the widths the user
    // set in the sheet it replaces.
    db_.GetMyDB(1)->SetFdWidth(0, 99);
    ASSERT_EQ(Reload(1), 0);
    const CMyDB* rs = db_.GetMyDB(1);
    EXPECT_EQ(rs->GetOwner(), u"DEMO");
    EXPECT_EQ(rs->GetName(), u"EMP_VIEW");
    EXPECT_EQ(rs->GetAlias(), u"");
    EXPECT_EQ(rs->GetType(), OBJ_VIEW);
    EXPECT_EQ(rs->GetFdWidth(0), 99);
    EXPECT_EQ(rs->GetYear(), u"2026");
    EXPECT_EQ(rs->GetRecordCount(), 4);
    // Dropping the sheet saves its changed layout.
    db_.GetMyDB(1)->SetFdWidth(1, 77);
    db_.DeleteDB(1);
    EXPECT_EQ(db_.GetMyDB(1), nullptr);
    ASSERT_EQ(db_.MakeDB(1, u"DEMO", u"EMP_VIEW", u"", OBJ_VIEW), 0);
    EXPECT_EQ(db_.GetMyDB(1)->GetFdWidth(1), 77);
    db_.DeleteDB(100);
    db_.DeleteDB(-1);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(SheetLoadTest, SynonymLoadsItsTargetsRows) {
    MyGlobal->SetLimitCu(0);
    if (!ErrorOf(admin_, u"select * from ITEM").empty()) GTEST_SKIP() << "no synonyms in the store yet";
    ASSERT_EQ(Load(0, u"ITEM", OBJ_SYNONYM), 0);
    EXPECT_EQ(SlotRows(0), u"A0001|ボールペン|1500|Y;B0002|ノート|12800|Y;C0003|消しゴム|490.25|N;");
}

// The demo's synonym over its database link reads the other schema's table
// when the link's service is this store; while the service does not resolve,
// the load fails with the server's text for it.
TEST_F(SheetLoadTest, SynonymOverALinkToThisStoreLoadsItsTargetsRows) {
    MyGlobal->SetLimitCu(1);
    boxes_.Clear();
    EXPECT_EQ(Load(0, u"REMOTE_ITEM", OBJ_SYNONYM), -1);
    ASSERT_GE(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"ORA-12154: TNS:could not resolve the connect identifier specified");

    ASSERT_TRUE(RegisterNetService(services_, u"DEMO", NetService{"embedded", store_}));
    boxes_.Clear();
    ASSERT_EQ(Load(0, u"REMOTE_ITEM", OBJ_SYNONYM), 0);
    EXPECT_EQ(SlotRows(0), u"A0001|ボールペン|1500|Y;B0002|ノート|12800|Y;C0003|消しゴム|490.25|N;");
}

TEST_F(SheetLoadTest, HasWhereLooksForAConditionBeforeTheFullDataSwitch) {
    struct Case {
        std::vector<std::u16string_view> lines;
        bool expected;
    };
    const Case cases[] = {
        {{}, false},
        {{u"A = 1"}, true},
        {{u""}, false},  // a blank line is no condition
        {{u"", u"A = 1"}, true},
        {{u"-- comment", u"--&&SQLSORT,1"}, false},
        {{u"  -- indented comment"}, false},
        {{u"--&&SQLSORT,1", u"A = 1"}, true},
        {{u"--&&SQLFULLDATA", u"A = 1"}, false},
        {{u"A = 1", u"--&&SQLFULLDATA"}, false},
        {{u" --&&SQLFULLDATA", u"A = 1"}, true},  // the switch stands at the start of its line
        {{u"--&&SQLFULLDATAX", u"A = 1"}, true},
    };
    EXPECT_FALSE(TDB::HasWhere(nullptr));
    for (const Case& c : cases) {
        ConditionList list;
        for (std::u16string_view line : c.lines) list.SetStr(list.GetCount(), line);
        EXPECT_EQ(TDB::HasWhere(&list), c.expected) << (c.lines.empty() ? "" : U16ToUtf8(c.lines[0]));
    }
}

// Failures: each ends in its notice, the old sheet stays whole.
TEST_F(SheetLoadTest, FailedLoadsKeepTheOldSheetAndEndInTheirNotice) {
    MyGlobal->SetLimitCu(1);
    ASSERT_EQ(Load(0, u"DEPT"), 0);
    const std::u16string dept = SlotRows(0);
    ASSERT_EQ(dept.substr(0, 12), u"D010|総務部|東京|");

    // No name and nothing in the slot.
    EXPECT_EQ(Reload(5), -1);
    EXPECT_EQ(boxes_.Last().text, u"オブジェクト名を指定してください。");
    // No columns.
    MyGlobal->SetLimitCu(0);
    EXPECT_EQ(db_.MakeDB(0, u"DEMO", u"NO_SUCH", u"", OBJ_TABLE), -1);
    EXPECT_EQ(boxes_.Last().text, u"フィールドの取得に失敗しました。");
    EXPECT_EQ(SlotRows(0), dept);
    MyGlobal->SetLimitCu(1);
    // A slot of 100.
    boxes_.Clear();
    EXPECT_EQ(db_.MakeDB(100, u"DEMO", u"DEPT", u"", OBJ_TABLE), -1);
    EXPECT_EQ(boxes_.Last().text, u"DB指定数を超えました。");

    // A filter the database rejects fails the count: its notice (the
    // database's text, then a line that points at the condition),
    // VelmoErr.log with the database's text alone, the error flag, no
    // err.log, nothing opened.
    AddFilter(0, {u"NO_COLUMN = 1"});
    boxes_.Clear();
    EXPECT_EQ(Reload(0), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::u16string hint = u"\n抽出条件を確認してください。";
    auto databaseText = [&hint](const std::u16string& notice) {
        EXPECT_EQ(notice.substr(0, 4), u"ORA-");
        EXPECT_TRUE(notice.ends_with(hint)) << U16ToUtf8(notice);
        return notice.substr(0, notice.size() >= hint.size() ? notice.size() - hint.size() : 0);
    };
    const std::u16string error = databaseText(boxes_.Last().text);
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_FALSE(Exists(WorkFile(u"err.log")));
    const std::u16string countSql =
        u"select count(*) as cu from \r\n\"DEPT\"\r\n where (\r\nNO_COLUMN = 1\r\n)\r\n";
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(error, countSql));
    EXPECT_EQ(SlotRows(0), dept);

    // Without the count the SELECT fails: err.log holds it as well.
    MyGlobal->SetLimitCu(0);
    boxes_.Clear();
    EXPECT_EQ(Reload(0), -1);
    const std::u16string selectSql =
        u"select \r\n * \r\n from \"DEPT\" \r\n where (\r\nNO_COLUMN = 1\r\n)\r\n order by \r\n1\r\n";
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(selectSql));
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(databaseText(boxes_.Last().text), selectSql));
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_EQ(SlotRows(0), dept);
    EXPECT_EQ(db_.GetMyDB(0)->GetWhere()->GetCount(), 1);

    // A load that never reached its end is cleared by the next one.
    db_.GetMyDB(0)->GetWhere(1)->Clear();
    ASSERT_EQ(db_.Open(1, u"DEMO", u"EMP", OBJ_TABLE, 0, 0), 0);
    boxes_.Clear();
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(boxes_.Last().text, u"異常終了した恐れがあります。クリアして実行し直します。");
    EXPECT_EQ(db_.GetErrFlag(), 0);
    EXPECT_EQ(SlotRows(0), dept);
    EXPECT_EQ(db_.GetMyDB(1), nullptr);
    // Reads and closes without a load.
    EXPECT_EQ(db_.Read(0), -2);
    EXPECT_EQ(db_.Read(100), -1);
    EXPECT_EQ(db_.Close(), -1);
}

// A row read that fails ends the fetch with its notice only; the rows read
// so far become the sheet and the load still succeeds.
TEST_F(SheetLoadTest, FailedRowReadKeepsTheRowsReadSoFar) {
    MyGlobal->SetLimitCu(0);
    Admin(u"create table R2 (K number(4) primary key, V varchar2(8))");
    for (int i = 1; i <= 25; ++i)
        Admin(u"insert into R2 values (" + IntToU16(i) + u", '" + (i == 22 ? u"bad" : u"20240101") + u"')");
    Admin(u"create view RV as select K, to_date(V, 'YYYYMMDD') as D from R2");
    if (ErrorOf(admin_, u"select * from RV order by 1").empty()) GTEST_SKIP() << "the store reads a bad date";
    ASSERT_EQ(Load(0, u"RV", OBJ_VIEW), 0);
    EXPECT_EQ(db_.GetMyDB(0)->GetRecordCount(), 21);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text.substr(0, 4), u"ORA-");
    EXPECT_EQ(db_.GetErrFlag(), 0);
    EXPECT_FALSE(Exists(WorkFile(u"VelmoErr.log")));
}


// A saved SQL opens through the same road: its rows, its alias kept on a re-read.
TEST_F(SheetLoadTest, SavedSqlSheetLoadsThroughTheSameRoad) {
    MakeRows(25);
    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"my"), SqlHead::None,
                              std::vector<std::u16string>{u"select K, V from R", u" where W >= 0"}),
              0);
    ASSERT_EQ(db_.MakeDB(4, u"DEMO", u"my", u"my", OBJ_MYSQL), 0);
    const CMyDB* rs = db_.GetMyDB(4);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetRecordCount(), 25);  // beyond the first 20: fetched here without a job
    EXPECT_EQ(rs->GetType(), OBJ_MYSQL);
    ASSERT_EQ(Reload(4), 0);
    EXPECT_EQ(db_.GetMyDB(4)->GetAlias(), u"my");
    EXPECT_EQ(db_.GetMyDB(4)->GetRecordCount(), 25);
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

// What a column holds loads whole, whatever its input limit: numbers whose
// text is longer than twice their precision, a CLOB, and in a saved SQL
// sheet a text longer than its columns' 10000 characters.
TEST_F(SheetLoadTest, EveryValueLoadsWholeWhateverTheColumnsInputLimit) {
    MyGlobal->SetLimitCu(0);
    Admin(u"create table WHOLE (K number(2) primary key, N11 number(1,1), N22 number(2,2), BD binary_double, "
          u"L clob)");
    Admin(u"insert into WHOLE values (1, 0.3, -0.99, 0.142857142857143, rpad('x', 12000, 'y'))");
    const std::u16string longText = u"x" + std::u16string(11999, u'y');
    ASSERT_EQ(Load(0, u"WHOLE"), 0);
    EXPECT_TRUE(SlotRows(0) == u"1|0.3|-0.99|0.142857142857143|" + longText + u";");

    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"whole"), SqlHead::None,
                              std::vector<std::u16string>{u"select N22, L from WHOLE"}),
              0);
    ASSERT_EQ(db_.MakeDB(1, u"DEMO", u"whole", u"whole", OBJ_MYSQL), 0);
    EXPECT_TRUE(SlotRows(1) == u"-0.99|" + longText + u";");
    EXPECT_EQ(boxes_.Count(), 0u);
}

}  // namespace

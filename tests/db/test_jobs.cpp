// Background jobs behind the progress window: fetch, paste, clear, delete,
// their questions and transaction ends.
#include "JobsFixture.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <thread>
#include "db/UserSinks.h"
#include "platform/GccWarnings.h"

namespace {

constexpr std::u16string_view kErrorQuestion =
    u"エラーが発生しました。処理を取り消しますか？\n「はい」：処理を取り消します。\n「いいえ」：中断するまでの内容を反映します。";
constexpr std::u16string_view kCancelQuestion =
    u"処理を取り消しますか？\n「はい」：処理を取り消します。\n「いいえ」：中断するまでの内容を反映します。";

}  // namespace

TEST(RunSqlWindow, FormAsDesigned) {
    TfrmRunSql w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("処理中・・・"));
    EXPECT_EQ(w.size(), QSize(305, 145));
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.Label1->text(), QStringLiteral("処理中です。"));
    EXPECT_EQ(w.lbl_Count->text(), QStringLiteral("0"));
    EXPECT_EQ(w.lbl_Count->geometry(), QRect(136, 40, 49, 13));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("件"));
    EXPECT_EQ(w.cmd_Cancel->text(), QStringLiteral("キャンセル(&C)"));
    EXPECT_EQ(w.cmd_Cancel->geometry(), QRect(96, 72, 113, 33));
    EXPECT_EQ(w.IsRolledBack(), 0);
}

TEST(RunSqlWindow, ParseField) {
    struct Case {
        std::u16string_view text;
        int csv;
        std::u16string_view field;
        std::size_t stop;
    } const cases[] = {
        {u"abc\tdef", 0, u"abc", 3},
        {u"a,b", 0, u"a,b", 3},
        {u"a,b", 1, u"a", 1},
        {u"x\r\ny", 0, u"x", 1},
        {u"\"l1\nl2\"\tz", 0, u"l1\nl2", 7},       // a value keeps its own line ends
        {u"\"l1\r\nl2\"", 0, u"l1\r\nl2", 8},
        {u"\"l1\rl2\r\"", 0, u"l1\rl2\r", 8},
        {u"\"say \"\"hi\"\"\"", 0, u"say \"hi\"", 12},
        {u"\"a\tb\"c\td", 0, u"a\tbc", 6},
        {u"ab\"c\td\"e\tf", 0, u"ab\"c", 4},       // a quote inside a value is its own
        {u"", 0, u"", 0},
    };
    for (const Case& c : cases) {
        std::u16string field;
        EXPECT_EQ(CMyThread::ParseField(c.csv, c.text, 0, field), c.stop) << U16ToUtf8(c.text);
        EXPECT_EQ(field, c.field) << U16ToUtf8(c.text);
    }
    // A field is never cut, however long.
    std::u16string field;
    const std::u16string longText(6000, u'x');
    EXPECT_EQ(CMyThread::ParseField(0, longText, 0, field), 6000u);
    EXPECT_EQ(field.size(), 6000u);
}

// ---- fetch ----------------------------------------------------------------

// The counter reaches its sink only in the GUI thread, in order, and its last
// count is shown however the counts in between were thinned out.
TEST(JobCounter, ReachesItsSinkInTheGuiThreadUpToTheLastCount) {
    struct Counter : ProgressSink {
        std::vector<std::u16string> texts;
        bool offGuiThread = false;
        void ShowCount(std::u16string_view text) override {
            offGuiThread = offGuiThread || QThread::currentThread() != qApp->thread();
            texts.emplace_back(text);
        }
    } counter;
    CMyThread thread;
    thread.SetSinks(&counter, nullptr);
    thread.SetJob(CMyThread::Job::Work([](const std::function<bool()>& step) {
        // A burst of steps (thinned out), then a last one well after the one before.
        for (int i = 0; i < 11; ++i) step();
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        step();
    }));
    QEventLoop loop;
    thread.OnTerminate = [&loop] { loop.quit(); };
    thread.Start();
    loop.exec();
    thread.WaitFor();
    ASSERT_FALSE(counter.texts.empty());
    EXPECT_EQ(counter.texts.back(), u"12");
    EXPECT_TRUE(std::is_sorted(counter.texts.begin(), counter.texts.end(),
                               [](const std::u16string& a, const std::u16string& b) {
                                   return std::stoi(U16ToUtf8(a)) < std::stoi(U16ToUtf8(b));
                               }));
    EXPECT_FALSE(counter.offGuiThread);
    EXPECT_EQ(thread.GetProcessed(), 12);
}

TEST_F(JobTest, FetchOf25RowsCountsFrom20AndEndsByItself) {
    MakeTable(u"T25", 25);
    JobLogin();
    std::vector<int> steps;
    ASSERT_EQ(LoadTable(0, u"T25", [&](TfrmRunSql&, int n) { steps.push_back(n); }), 0);
    EXPECT_EQ(steps, (std::vector<int>{21, 22, 23, 24, 25}));
    EXPECT_EQ(end_.interrupted, 0);
    EXPECT_EQ(end_.label, u"25");
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetRecordCount(), 25);
    EXPECT_EQ(rs->GetBreakRow(), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(JobTest, FetchOf100000RowsCancelledHalfWayKeepsTheRowsRead) {
    MakeTable(u"T100K", 100000);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"T100K",
                        [](TfrmRunSql& w, int n) {
                            if (n == 50000) ClickCancel(w);
                        }),
              0);
    EXPECT_EQ(end_.interrupted, 1);
    EXPECT_EQ(end_.processed, 50000);
    EXPECT_EQ(end_.label, u"50000");
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->GetRecordCount(), 50000);
    EXPECT_EQ(rs->GetBreakRow(), 50000);
    // The rows read so far, in key order, whole.
    EXPECT_EQ(rs->GetValue(0, 0), u"1");
    EXPECT_EQ(rs->GetValue(1, 49999), u"N50000");
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(JobTest, FetchReadInKeyRangesCountsAndCancelsAsOneCursor) {
    MakeTable(u"T300", 300);
    JobLogin();
    auto load = [&](int slot, KeyRangeOptions split, int cancelAt) {
        SetEmbeddedKeyRanges(jdb_.dbConnection.Session(), std::move(split));
        std::vector<int> steps;
        EXPECT_EQ(LoadTable(slot, u"T300",
                            [&](TfrmRunSql& w, int n) {
                                steps.push_back(n);
                                if (n == cancelAt) ClickCancel(w);
                            }),
                  0);
        return steps;
    };
    // The same progress counts and rows as one cursor's, read in ranges of 7 rows.
    const std::vector<int> oneSteps = load(0, {1, 0, 0, {}}, 0);
    const std::vector<int> splitSteps = load(1, {4, 7, 1, {}}, 0);
    EXPECT_EQ(EmbeddedKeyRangeReads(jdb_.dbConnection.Session()), 1);
    EXPECT_EQ(splitSteps, oneSteps);
    EXPECT_EQ(end_.label, u"300");
    ASSERT_EQ(jdb_.GetMyDB(1)->GetRecordCount(), 300);
    EXPECT_EQ(Rows(1), Rows(0));

    // Cancelled halfway: the rows read so far, whole, and the readers gone with
    // their hold on the file (another connection writes at once).
    const std::vector<int> cancelled = load(2, {4, 7, 1, {}}, 150);
    EXPECT_EQ(cancelled.back(), 150);
    EXPECT_EQ(end_.interrupted, 1);
    EXPECT_EQ(end_.processed, 150);
    const CMyDB* rs = jdb_.GetMyDB(2);
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->GetRecordCount(), 150);
    EXPECT_EQ(rs->GetBreakRow(), 150);
    EXPECT_EQ(Rows(2), Rows(0).substr(0, Rows(2).size()));
    Admin(u"UPDATE T300 SET NAME = 'x' WHERE ID = 1");
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM T300 WHERE ID = 1"), u"x");
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The readers of a table read in key ranges pack its rows for the record set
// themselves: every value stored as the one cursor's fetch stores it (dates
// completed, a text cut at a zero character, short and long, wide and
// narrow values, NULLs).
TEST_F(JobTest, RowsPackedByTheKeyRangeReadersAreStoredAsOneCursorStoresThem) {
    Admin(u"CREATE TABLE MIX (ID NUMBER(6) PRIMARY KEY, D DATE, T VARCHAR2(200), "
          u"N NUMBER(12,2), J NVARCHAR2(20))");
    Admin(u"INSERT INTO MIX WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
          u"SELECT i, DATE '2026-01-01' + i + MOD(i, 3) / 24, "
          u"CASE MOD(i, 6) WHEN 0 THEN NULL WHEN 1 THEN 'x' || chr(0) || 'y' WHEN 2 THEN rpad('L', 60, 'l') "
          u"WHEN 3 THEN 'tab' || chr(9) || i ELSE 'N' || i END, "
          u"CASE WHEN MOD(i, 5) = 0 THEN NULL ELSE i / 4 END, CASE WHEN MOD(i, 2) = 0 THEN '日本語' || i END FROM n");
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"MIX"), 0);
    KeyRangeReport report;
    SetEmbeddedKeyRanges(jdb_.dbConnection.Session(), {4, 7, 1, {}, [&](const KeyRangeReport& r) { report = r; }});
    ASSERT_EQ(LoadTable(1, u"MIX"), 0);
    EXPECT_EQ(EmbeddedKeyRangeReads(jdb_.dbConnection.Session()), 1);
    EXPECT_TRUE(report.shaped);
    ASSERT_EQ(jdb_.GetMyDB(1)->GetRecordCount(), 300);
    EXPECT_EQ(Rows(1), Rows(0));
    const CMyDB* rs = jdb_.GetMyDB(1);
    EXPECT_EQ(rs->GetValue(1, 0).substr(0, 16), u"2026/01/02 01:00");  // the seconds as the settings show them
    EXPECT_EQ(rs->GetValue(2, 0), u"x");
    EXPECT_EQ(rs->GetValue(2, 2), u"tab\t3");
    EXPECT_EQ(rs->GetValue(4, 1), u"日本語2");
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A table of plain NUMBER columns (read through to_char of every column, as
// a NUMBER of more than 15 digits needs) is read in key ranges too: integers,
// fractions such as 1/3, values of 30 and more digits, NULLs, dates,
// timestamps and texts come whole, exactly as one cursor stores them. Keys
// sorted on their number keys, a NUMBER(19) value in a NUMBER(20) key, and a
// DATE key by position.
TEST_F(JobTest, ATableOfPlainNumbersIsReadInKeyRangesWithEveryValueWhole) {
    Admin(u"CREATE TABLE REAL_SHAPE (ID NUMBER PRIMARY KEY, QTY NUMBER, RATIO NUMBER, BIG NUMBER, "
          u"MADE_ON DATE, STAMP TIMESTAMP(3), NAME VARCHAR2(40), PLACE NVARCHAR2(20), PRICE NUMBER(20,4))");
    Admin(u"INSERT INTO REAL_SHAPE WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
          u"SELECT CASE WHEN MOD(i, 50) = 0 THEN i + 0.5 ELSE i * 3 END, "
          u"CASE WHEN MOD(i, 7) = 0 THEN NULL ELSE i - 150 END, "
          u"CASE MOD(i, 4) WHEN 0 THEN 1 / 3 WHEN 1 THEN -i / 7 WHEN 2 THEN 0.5 ELSE NULL END, "
          u"CASE MOD(i, 3) WHEN 0 THEN 123456789012345678901234567890 + i WHEN 1 THEN -0.000000000000000000012345 * i "
          u"ELSE 1E30 END, "
          u"CASE WHEN MOD(i, 5) = 0 THEN NULL ELSE DATE '2026-01-01' + i + MOD(i, 4) / 24 END, "
          u"CASE WHEN MOD(i, 6) = 0 THEN NULL ELSE TIMESTAMP '2025-03-04 05:06:07.125' + i END, "
          u"CASE MOD(i, 3) WHEN 0 THEN 'name ' || i WHEN 1 THEN '日本語の名前' || i END, "
          u"'東京' || MOD(i, 9), 1234567890123456.7891 - i FROM n");
    Admin(u"CREATE TABLE DATE_KEY (D DATE PRIMARY KEY, N NUMBER)");
    Admin(u"INSERT INTO DATE_KEY WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
          u"SELECT DATE '2020-01-01' + i, i / 3 FROM n");
    Admin(u"CREATE TABLE WIDE_KEY (ID NUMBER(20) PRIMARY KEY, N NUMBER(5))");
    Admin(u"INSERT INTO WIDE_KEY WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
          u"SELECT 1234567890123456789 - i * 1000000000007, i FROM n");
    JobLogin();
    const struct {
        const char16_t* table;
        int rows;
        bool split;  // a DATE key is ordered by its to_char text: one cursor reads
    } cases[] = {{u"REAL_SHAPE", 300, true}, {u"WIDE_KEY", 100, true}, {u"DATE_KEY", 100, false}};
    for (const auto& c : cases) {
        SetEmbeddedKeyRanges(jdb_.dbConnection.Session(), {1, 0, 0, {}});
        ASSERT_EQ(LoadTable(0, c.table), 0);
        const std::int64_t before = EmbeddedKeyRangeReads(jdb_.dbConnection.Session());
        KeyRangeReport report;
        SetEmbeddedKeyRanges(jdb_.dbConnection.Session(), {4, 7, 1, {}, [&](const KeyRangeReport& r) { report = r; }});
        ASSERT_EQ(LoadTable(1, c.table), 0);
        EXPECT_EQ(EmbeddedKeyRangeReads(jdb_.dbConnection.Session()) - before, c.split ? 1 : 0) << U16ToUtf8(c.table);
        EXPECT_EQ(report.shaped, c.split) << U16ToUtf8(c.table);
        ASSERT_EQ(jdb_.GetMyDB(1)->GetRecordCount(), c.rows);
        EXPECT_EQ(Rows(1), Rows(0)) << U16ToUtf8(c.table);
    }
    // The values themselves, as a server shows them.
    SetEmbeddedKeyRanges(jdb_.dbConnection.Session(), {4, 7, 1, {}});
    ASSERT_EQ(LoadTable(1, u"REAL_SHAPE"), 0);
    const CMyDB* rs = jdb_.GetMyDB(1);
    EXPECT_EQ(rs->GetValue(0, 15), u"48");
    EXPECT_EQ(rs->GetValue(0, 16), u"50.5");
    EXPECT_EQ(rs->GetValue(1, 6), u"");
    EXPECT_EQ(rs->GetValue(2, 0), u"-.1428571428571428571428571428571428571429");
    EXPECT_EQ(rs->GetValue(2, 1), u".5");
    EXPECT_EQ(rs->GetValue(2, 3), u".3333333333333333333333333333333333333333");
    EXPECT_EQ(rs->GetValue(3, 0), u"-.000000000000000000012345");
    EXPECT_EQ(rs->GetValue(3, 1), u"1000000000000000000000000000000");
    EXPECT_EQ(rs->GetValue(3, 2), u"123456789012345678901234567893");
    EXPECT_EQ(rs->GetValue(4, 0), u"2026/01/02 01:00");
    EXPECT_EQ(rs->GetValue(4, 3), u"2026/01/05");
    EXPECT_EQ(rs->GetValue(5, 0), u"2025/03/05 05:06:07.000");
    EXPECT_EQ(rs->GetValue(6, 0), u"日本語の名前1");
    EXPECT_EQ(rs->GetValue(7, 0), u"東京1");
    EXPECT_EQ(rs->GetValue(8, 0), u"1234567890123455.7891");
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(JobTest, WindowStaysOpenUntilTheJobEnds) {
    MakeTable(u"T50", 50);
    JobLogin();
    bool visibleAfterClose = false, visibleAfterEsc = false;
    ASSERT_EQ(LoadTable(0, u"T50",
                        [&](TfrmRunSql& w, int n) {
                            if (n != 30) return;
                            RunInGuiThread([&] {
                                w.close();
                                visibleAfterClose = w.isVisible();
                                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                                QApplication::sendEvent(&w, &esc);
                                visibleAfterEsc = w.isVisible();
                            });
                        }),
              0);
    EXPECT_TRUE(visibleAfterClose);
    EXPECT_TRUE(visibleAfterEsc);
    EXPECT_EQ(end_.interrupted, 0);
    EXPECT_EQ(jdb_.GetMyDB(0)->GetRecordCount(), 50);
}

// ---- paste ----------------------------------------------------------------

class PasteTest : public JobTest {
protected:
    // The paste job on the slot through the progress window.
    void Paste(int slot, const std::u16string& text, int col, int row,
               std::function<void(TfrmRunSql&, int)> onStep = {}) {
        TfrmRunSql window(nullptr, &jdb_);
        window_ = &window;
        window.SetPasteJob(slot, 0, &text, col, row);
        RunWindow(window, onStep);
        window_ = nullptr;
    }
    static std::u16string Lines(int from, int to, int bad = -1) {
        std::u16string text;
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        for (int i = from; i <= to; ++i)
            text += IntToU16(i) + u"\t" + (i == bad ? u"" : u"P" + IntToU16(i)) + u"\r\n";
        VELMO_STRING_COPY_WARNINGS_ON
        return text;
    }
    const TfrmRunSql* window_ = nullptr;
};

TEST_F(PasteTest, ThousandRowsWhose500thFailsAsksAndBothAnswersHold) {
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        const std::u16string table = answer == IDYES ? u"PT_Y" : u"PT_N";
        MakeTable(table, 0);
        JobLogin();
        ASSERT_EQ(LoadTable(1, table), 0);
        boxes_.Queue(IDOK);  // the database's notice
        boxes_.Queue(answer);
        const QWidget* owner = nullptr;
        Paste(1, Lines(1, 1000, 500), 0, 0, [&](TfrmRunSql& w, int) { owner = &w; });
        const std::vector<MsgRequest> boxes = boxes_.Boxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, u"注意");
        EXPECT_NE(boxes[0].text.find(u"ORA-"), std::u16string::npos);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[1].caption, u"確認");
        EXPECT_EQ(boxes[1].text, kErrorQuestion);
        EXPECT_EQ(boxes[1].style, MsgStyle::YesNoExclamation);
        EXPECT_EQ(boxes[1].owner, owner);
        EXPECT_EQ(end_.processed, 499);
        EXPECT_EQ(end_.rolledBack, answer == IDYES ? 1 : 0);
        EXPECT_EQ(Count(table), answer == IDYES ? 0 : 499);
        EXPECT_FALSE(jdb_.dbConnection.InTransaction());
        // The failed row's values are not stored; the written ones are.
        EXPECT_EQ(jdb_.GetMyDB(1)->GetRecordCount(), 499);
        EXPECT_FALSE(jdb_.GetMyDB(1)->IsEditing());
        jdb_.DeleteDB(1);
        boxes_.Clear();
    }
}

TEST_F(PasteTest, FailedLastLineEndsTheTransactionOnce) {
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer);
        const std::u16string table = answer == IDYES ? u"PL_Y" : u"PL_N";
        MakeTable(table, 0);
        JobLogin();
        ASSERT_EQ(LoadTable(0, table), 0);
        boxes_.Queue(IDOK);
        boxes_.Queue(answer);
        const std::size_t errorsBefore = jdb_.dbConnection.Errors().size();
        Paste(0, u"1\tA\r\n2\t\r\n", 0, 0);  // the second line breaks NOT NULL
        ASSERT_EQ(boxes_.Count(), 2u);
        EXPECT_EQ(boxes_.Last().text, kErrorQuestion);
        EXPECT_EQ(end_.rolledBack, answer == IDYES ? 1 : 0);
        EXPECT_EQ(Count(table), answer == IDYES ? 0 : 1);
        // Only the failed insert added an error: no second commit or rollback.
        EXPECT_EQ(jdb_.dbConnection.Errors().size(), errorsBefore + 1);
        EXPECT_FALSE(jdb_.dbConnection.InTransaction());
        jdb_.DeleteDB(0);
        boxes_.Clear();
    }
}

TEST_F(PasteTest, SingleLineWritesNothingAndStaysInTheEditBuffer) {
    MakeTable(u"PT", 5);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"PT"), 0);
    for (const std::u16string text : {u"7\tX", u"7\tX\r\n"}) {
        Paste(0, text, 0, 3);
        const CMyDB* rs = jdb_.GetMyDB(0);
        ASSERT_TRUE(rs->IsEditing());
        EXPECT_EQ(rs->GetEditRow(), 3);
        EXPECT_EQ(rs->GetEditValue(0), u"7");
        EXPECT_EQ(rs->GetEditValue(1), u"X");
        EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 4"), u"N4");
        EXPECT_FALSE(jdb_.dbConnection.InTransaction());
        jdb_.GetMyDB(0)->CancelEdit();
    }
}

TEST_F(PasteTest, TwoLinesAtTheLastRowUpdateItAndInsertOne) {
    MakeTable(u"PT", 3);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"PT"), 0);
    // More values than columns: the extra ones are dropped.
    Paste(0, u"3\tLAST\textra\r\n9\tNEW\r\n", 0, 2);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(end_.processed, 1);
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 3"), u"LAST");
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 9"), u"NEW");
    EXPECT_EQ(Rows(0), u"1|N1;2|N2;3|LAST;9|NEW;");
    EXPECT_FALSE(jdb_.dbConnection.InTransaction());
}

TEST_F(PasteTest, PendingEditOfAnotherRowIsWrittenNotOverwritten) {
    MakeTable(u"PT", 4);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"PT"), 0);
    CMyDB* rs = jdb_.GetMyDB(0);
    rs->LoadRow(3);
    rs->SetValue(1, u"EDITED");
    Paste(0, u"1\tA\r\n2\tB\r\n", 0, 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Rows(0), u"1|A;2|B;3|N3;4|EDITED;");
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 4"), u"EDITED");
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 1"), u"A");
}

TEST_F(PasteTest, ValueTooLongForItsColumnIsNotCutButRefused) {
    MakeTable(u"PT", 2);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"PT"), 0);
    boxes_.Queue(IDOK);
    boxes_.Queue(IDNO);
    // Longer than the sheet lets the column hold (twice its 20 characters).
    const std::u16string longName(50, u'L');
    Paste(0, u"1\tOK1\r\n2\t" + longName + u"\r\n3\tNEVER\r\n", 0, 0);
    const std::vector<MsgRequest> boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"値が項目に入らないため書き込みませんでした。\n項目：NAME\n行：2");
    EXPECT_EQ(boxes[1].text, kErrorQuestion);
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 1"), u"OK1");
    EXPECT_EQ(AdminValue(u"SELECT NAME FROM PT WHERE ID = 2"), u"N2");
    EXPECT_EQ(Count(u"PT"), 2);
}

TEST_F(PasteTest, CancelAsksAndKeepsOrRollsBack) {
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        const std::u16string table = answer == IDYES ? u"PT_Y" : u"PT_N";
        MakeTable(table, 0);
        JobLogin();
        ASSERT_EQ(LoadTable(0, table), 0);
        boxes_.Queue(answer);
        Paste(0, Lines(1, 50), 0, 0, [](TfrmRunSql& w, int n) {
            if (n == 10) ClickCancel(w);
        });
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, kCancelQuestion);
        EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
        EXPECT_EQ(end_.interrupted, 1);
        EXPECT_EQ(end_.rolledBack, answer == IDYES ? 1 : 0);
        EXPECT_EQ(Count(table), answer == IDYES ? 0 : 10);
        EXPECT_FALSE(jdb_.dbConnection.InTransaction());
        jdb_.DeleteDB(0);
        boxes_.Clear();
    }
}

// ---- clear ----------------------------------------------------------------

TEST_F(JobTest, ClearEmptiesTheRectangleInOneTransaction) {
    Admin(u"CREATE TABLE CT (ID NUMBER(6) PRIMARY KEY, A VARCHAR2(9), B VARCHAR2(9), C VARCHAR2(9))");
    for (int i = 1; i <= 4; ++i)
        Admin(u"INSERT INTO CT VALUES (" + IntToU16(i) + u", 'a', 'b', 'c')");
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"CT"), 0);
    TfrmRunSql window(nullptr, &jdb_);
    window.SetClearJob(0, 1, 1, 2, 99);  // columns A..B of rows 2..4 (the last row is the sheet's)
    RunWindow(window, {});
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(end_.processed, 3);
    EXPECT_EQ(Rows(0), u"1|a|b|c;2|||c;3|||c;4|||c;");
    EXPECT_EQ(AdminValue(u"SELECT COUNT(*) FROM CT WHERE A IS NULL AND B IS NULL AND C = 'c'"), u"3");
    // Cells already empty: nothing sent, the rows still count.
    TfrmRunSql again(nullptr, &jdb_);
    again.SetClearJob(0, 1, 1, 2, 3);
    RunWindow(again, {});
    EXPECT_EQ(end_.processed, 3);
    EXPECT_FALSE(jdb_.dbConnection.InTransaction());
}

TEST_F(JobTest, ClearKeepsAPendingEdit) {
    Admin(u"CREATE TABLE CT (ID NUMBER(6) PRIMARY KEY, A VARCHAR2(9), B VARCHAR2(9), C VARCHAR2(9))");
    Admin(u"INSERT INTO CT VALUES (1, 'a', 'b', 'c')");
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"CT"), 0);
    CMyDB* rs = jdb_.GetMyDB(0);
    rs->LoadRow(0);
    rs->SetValue(3, u"typed");
    TfrmRunSql window(nullptr, &jdb_);
    window.SetClearJob(0, 1, 0, 2, 0);
    RunWindow(window, {});
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Rows(0), u"1|||typed;");
    EXPECT_EQ(AdminValue(u"SELECT C FROM CT WHERE A IS NULL"), u"typed");
}

TEST_F(JobTest, ClearWithoutKeyIsRefusedThenAsked) {
    Admin(u"CREATE TABLE NK (A VARCHAR2(9), B VARCHAR2(9))");
    Admin(u"INSERT INTO NK VALUES ('a', 'b')");
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"NK"), 0);
    boxes_.Queue(IDOK);
    boxes_.Queue(IDYES);
    TfrmRunSql window(nullptr, &jdb_);
    window.SetClearJob(0, 0, 0, 1, 0);
    RunWindow(window, {});
    const std::vector<MsgRequest> boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, u"更新キーが存在しないため更新しませんでした。");
    EXPECT_EQ(boxes[0].owner, &window);
    EXPECT_EQ(boxes[1].text, kErrorQuestion);
    EXPECT_EQ(end_.rolledBack, 1);
    EXPECT_EQ(Rows(0), u"a|b;");
}

// ---- delete ---------------------------------------------------------------

TEST_F(JobTest, DeleteOfManyRowsCommitsOnceAtTheEnd) {
    MakeTable(u"DT", 400);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"DT"), 0);
    std::u16string seenMidway;
    TfrmRunSql window(nullptr, &jdb_);
    window.SetDeleteJob(0, 10, 309);
    RunWindow(window, [&](TfrmRunSql&, int n) {
        // Another session sees nothing of the job until its end.
        if (n == 150) seenMidway = AdminValue(u"SELECT COUNT(*) FROM DT");
    });
    EXPECT_EQ(seenMidway, u"400");
    EXPECT_EQ(end_.processed, 300);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Count(u"DT"), 100);
    EXPECT_FALSE(jdb_.dbConnection.InTransaction());
    EXPECT_EQ(jdb_.GetMyDB(0)->GetRecordCount(), 100);
    EXPECT_EQ(jdb_.GetMyDB(0)->GetValue(0, 10), u"311");
}

TEST_F(JobTest, DeleteStopsAtAFailedRowWithoutAQuestion) {
    MakeTable(u"DT", 12);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"DT"), 0);
    // Rows 5 to 9 (indexes 4..8); the third one's key is not a number.
    CMyDB* rs = jdb_.GetMyDB(0);
    rs->LoadRow(6);
    rs->SetValue(0, u"x");
    ASSERT_EQ(rs->StoreRow(), 0);
    TfrmRunSql window(nullptr, &jdb_);
    window.SetDeleteJob(0, 4, 8);
    RunWindow(window, {});
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(end_.processed, 2);
    EXPECT_EQ(end_.rolledBack, 0);
    EXPECT_EQ(Count(u"DT"), 10);
    EXPECT_EQ(AdminValue(u"SELECT COUNT(*) FROM DT WHERE ID IN (5, 6)"), u"0");
    EXPECT_FALSE(jdb_.dbConnection.InTransaction());
}

TEST_F(JobTest, DeleteCancelledAfterTwoRows) {
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        const std::u16string table = answer == IDYES ? u"DT_Y" : u"DT_N";
        MakeTable(table, 10);
        JobLogin();
        ASSERT_EQ(LoadTable(0, table), 0);
        boxes_.Queue(answer);
        TfrmRunSql window(nullptr, &jdb_);
        window.SetDeleteJob(0, 0, 9);
        RunWindow(window, [](TfrmRunSql& w, int n) {
            if (n == 2) ClickCancel(w);
        });
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, kCancelQuestion);
        EXPECT_EQ(end_.interrupted, 1);
        EXPECT_EQ(end_.rolledBack, answer == IDYES ? 1 : 0);
        EXPECT_EQ(Count(table), answer == IDYES ? 10 : 8);
        EXPECT_FALSE(jdb_.dbConnection.InTransaction());
        jdb_.DeleteDB(0);
        boxes_.Clear();
    }
}

namespace {

class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

}  // namespace

TEST_F(PasteTest, OtherWindowsDoNotPaintWhileTheJobChangesTheSheet) {
    MakeTable(u"PT", 0);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"PT"), 0);
    PaintCounter sheet;
    sheet.resize(100, 100);
    sheet.show();
    QApplication::processEvents();
    int before = -1, during = -1;
    Paste(0, Lines(1, 3), 0, 0, [&](TfrmRunSql&, int n) {
        if (n != 1) return;
        RunInGuiThread([&] {
            before = sheet.paints;
            sheet.repaint();
            during = sheet.paints;
        });
    });
    EXPECT_EQ(during, before);
    // What was held back is painted once the job has ended.
    for (int i = 0; i < 5 && sheet.paints == during; ++i) QApplication::processEvents();
    EXPECT_GT(sheet.paints, during);
    EXPECT_EQ(Count(u"PT"), 3);
}

TEST_F(JobTest, TransactionThatCannotBeginIsReported) {
    MakeTable(u"DT", 3);
    JobLogin();
    ASSERT_EQ(LoadTable(0, u"DT"), 0);
    jdb_.BeginTrans();  // one transaction already open on the session
    TfrmRunSql window(nullptr, &jdb_);
    window.SetDeleteJob(0, 0, 2);
    RunWindow(window, {});
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(end_.processed, 0);
    jdb_.RollbackTrans();
    EXPECT_EQ(Count(u"DT"), 3);
    EXPECT_EQ(jdb_.GetMyDB(0)->GetRecordCount(), 3);
}

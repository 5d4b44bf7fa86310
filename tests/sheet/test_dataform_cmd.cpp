// The data window's sheet commands: paste, delete, clear, delete all and the
// backup, re-read, export, local sort, the information queries, and the
// filter builder's "DB読込" through to the re-read sheet.
#include <QAbstractButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "DataFormFixture.h"
#include "files/MyPath.h"
#include "platform/Clock.h"
#include "platform/QtMsgBox.h"
#include "platform/Services.h"
#include "sheet/F_Where.h"
#include "sqlwin/F_Sql.h"
#include "sheet/WhereFixture.h"
#include "support/BoxWatcher.h"
#include "support/TestFiles.h"
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kId = 0, kCode = 1, kName = 2, kAmount = 3;  // BIG_TABLE's columns

// Marks a selection as the mouse would: col -1 whole rows, row -1 whole columns.
void Select(TfrmData& f, int col1, int row1, int col2, int row2) {
    f.Painter()->SetSel(col1, row1, 0);
    f.Painter()->SetSel(col2, row2, 1);
}

// An information query of whole columns col1..col2 from the column menu: the
// text it opens in the SQL window, without CRs.
std::u16string InfoQueryText(TfrmData& f, int col1, int col2, const std::function<void(TfrmData&)>& command) {
    Select(f, col1, -1, col2, 0);
    f.popRightColPopup();
    command(f);
    std::u16string shown = U16(frmSql->txt_Sql->toPlainText());
    std::erase(shown, u'\r');
    return shown;
}

// The cursor to a cell and the selection on it alone, as a click does.
void Click(TfrmData& f, int col, int row) {
    f.Painter()->SetSel(col, row, 0);
    f.Painter()->MoveCursor(col, row);
    f.EditFollow();
}

int DbCount(std::u16string_view table) {
    const int slot = DB->FindDB(u"", u"", 1);
    EXPECT_GE(DB->MakeDB(slot, u"DEMO", table, table, OBJ_TABLE), 0);
    const CMyDB* db = DB->GetMyDB(slot);
    const int n = db ? db->GetRecordCount() : -1;
    DB->DeleteDB(slot);
    return n;
}

std::vector<std::u16string> Column(const CMyDB& db, int col) {
    std::vector<std::u16string> out;
    for (int r = 0; r < db.GetRecordCount(); ++r) out.emplace_back(db.GetValue(col, r));
    return out;
}

std::filesystem::path Databak() { return std::filesystem::path(U16ToUtf8(GetProjectPath())) / "databak"; }

std::vector<std::string> Files(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// ---- paste -------------------------------------------------------------------------------

TEST_F(DataFormTest, PasteFillsACellOrRunsTheJobAsTheClipboardTextSays) {
    FillBigTable(3);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    const int beeps = BeepCount();
    SetClipboardText(u"x");
    f->PasteData();  // not in edit mode
    EXPECT_EQ(BeepCount(), beeps + 1);
    EditModeOn(*f);

    struct Case {
        std::u16string clip;
        int col, row;                 // the cursor cell (row -1: the blank row after the last)
        bool asks;                    // the multi-record question
        int rows;                     // the sheet's records afterwards
        std::vector<std::u16string> names;  // NAME of every row afterwards
    };
    const Case cases[] = {
        {u"Alpha\r\n", kName, 0, false, 3, {u"Alpha", u"Row 2", u"Row 3"}},
        {u"Beta\t7", kName, 1, false, 3, {u"Alpha", u"Beta", u"Row 3"}},
        {u"901\tC901\tTwo1\r\n902\tC902\tTwo2", kId, -1, true, 5, {u"Alpha", u"Beta", u"Row 3", u"Two1", u"Two2"}},
        // A text from a Linux program: LF only.
        {u"911\tC911\tL1\n912\tC912\tL2\n913\tC913\tL3", kId, -1, true, 8,
         {u"Alpha", u"Beta", u"Row 3", u"Two1", u"Two2", u"L1", u"L2", u"L3"}},
        // A double quote inside a value (inches, a quotation) is the value's
        // own: only one that opens a field quotes it.
        {u"12\" pipe", kName, 0, false, 8, {u"12\" pipe", u"Beta", u"Row 3", u"Two1", u"Two2", u"L1", u"L2", u"L3"}},
        {u"931\tC931\t5\" disk\r\n932\tC932\tsay \"hi\"", kId, -1, true, 10,
         {u"12\" pipe", u"Beta", u"Row 3", u"Two1", u"Two2", u"L1", u"L2", u"L3", u"5\" disk", u"say \"hi\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.clip));
        boxes_.Clear();
        const int row = c.row < 0 ? f->CurrentDB()->GetRecordCount() : c.row;
        MoveTo(*f, c.col, row);
        SetClipboardText(c.clip);
        Key(*f, Qt::Key_V, Qt::ControlModifier);
        if (c.asks) {
            ASSERT_EQ(boxes_.Count(), 1u);
            EXPECT_EQ(boxes_.Last().caption, u"確認");
            EXPECT_EQ(boxes_.Last().text, u"複数レコードの貼り付けを実行します。\nよろしいですか？");
            EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
        } else {
            EXPECT_EQ(boxes_.Count(), 0u);
        }
        // A single value stays in the edit buffer until the cursor leaves the row.
        if (f->CurrentDB()->IsEditing()) Key(*f, Qt::Key_Down);
        EXPECT_EQ(f->CurrentDB()->GetRecordCount(), c.rows);
        EXPECT_EQ(Column(*f->CurrentDB(), kName), c.names);
    }
    EXPECT_EQ(DbValue(u"BIG_TABLE", kAmount, 1), u"7");
    EXPECT_EQ(DbCount(u"BIG_TABLE"), 10);
    EXPECT_EQ(DbValue(u"BIG_TABLE", kName, 9), u"say \"hi\"");

    // Records asked about and refused: nothing changes.
    boxes_.Queue(IDNO);
    SetClipboardText(u"921\tC921\r\n922\tC922");
    f->PasteData();
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 10);
}

// Awkward cell values go through the clipboard and back unchanged: a whole
// column copied and pasted through the paste job, and each cell alone.
TEST_F(DataFormTest, CopyThenPasteGivesTheSameCells) {
    const std::vector<std::u16string> values = {
        u"a\tb", u"\t", u"a\nb", u"line\n", u"a\rb", u"x\r", u"a\r\nb", u"a\r\n\r\nb", u"say \"hi\"", u"\"",
        u"\"quoted\"", u" lead", u"trail ", u"  ", u"", u"\U0002000B", u"a\U0001F600b", u"日本\tテキスト\n改行",
    };
    // Each value as an SQL expression: quoted runs and CHR() of the control characters.
    auto expression = [](std::u16string_view v) {
        if (v.empty()) return std::u16string(u"NULL");
        std::u16string sql, run;
        auto add = [&sql](std::u16string piece) { sql += (sql.empty() ? u"" : u" || ") + piece; };
        for (char16_t c : v) {
            if (c == u'\t' || c == u'\n' || c == u'\r') {
                if (!run.empty()) add(u"'" + std::exchange(run, u"") + u"'");
                add(u"CHR(" + IntToU16(c) + u")");
            } else {
                run += c;
            }
        }
        if (!run.empty()) add(u"'" + run + u"'");
        return sql;
    };
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE AWKWARD (K NUMBER(3) PRIMARY KEY, V VARCHAR2(100), W VARCHAR2(100), "
                          u"X VARCHAR2(100))"),
              0);
    const int n = static_cast<int>(values.size());
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO AWKWARD (K, V) VALUES (" + IntToU16(i) + u", " +
                              expression(values[static_cast<std::size_t>(i)]) + u")"),
                  0);
    ASSERT_EQ(Open(u"AWKWARD"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_EQ(Column(*f->CurrentDB(), 1), values);
    EditModeOn(*f);

    // The column through the paste job, one row a line.
    Select(*f, 1, 0, 1, n - 1);
    Key(*f, Qt::Key_C, Qt::ControlModifier);
    Click(*f, 2, 0);
    boxes_.Queue(IDYES);  // several records
    Key(*f, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Column(*f->CurrentDB(), 2), values);

    // Each cell alone: into the cursor cell, or through the job when quoted.
    for (int i = 0; i < n; ++i) {
        if (values[static_cast<std::size_t>(i)].empty()) continue;  // nothing to copy
        Click(*f, 1, i);
        Key(*f, Qt::Key_C, Qt::ControlModifier);
        Click(*f, 3, i);
        Key(*f, Qt::Key_V, Qt::ControlModifier);
    }
    Click(*f, 1, 0);  // the last row is written
    EXPECT_EQ(boxes_.Count(), 1u);
    ASSERT_EQ(f->ReQuery(), 0);
    EXPECT_EQ(Column(*f->CurrentDB(), 2), values);
    EXPECT_EQ(Column(*f->CurrentDB(), 3), values);
}

// Columns the sheet cannot edit (a CLOB, a FLOAT) keep their values
// through every paste, clear, cut and Delete: the cell stays as it was, the
// notice is the one typing gives, and the row's write leaves them alone.
TEST_F(DataFormTest, PasteClearAndDeleteNeverChangeAColumnTheSheetCannotEdit) {
    constexpr int kV = 1, kC = 2, kA = 3, kF = 4, kB = 5;
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE LOCKED (K NUMBER(2) PRIMARY KEY, V VARCHAR2(10), C CLOB, "
                          u"A NUMBER(5,1), F FLOAT, B NUMBER(5,1))"),
              0);
    for (int i = 1; i <= 3; ++i) {
        const std::u16string n = IntToU16(i);
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO LOCKED VALUES (" + n + u", 'v" + n + u"', 'clob" + n + u"', " + n +
                              u", 0.5, " + n + u")"),
                  0);
    }
    ASSERT_EQ(Open(u"LOCKED"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    ASSERT_EQ(f->Painter()->GetFieldDef(kC).type, FIELD_OTHER);
    ASSERT_EQ(f->Painter()->GetFieldDef(kF).type, FIELD_OTHER);
    const std::u16string_view notice = u"編集できない項目です。";
    auto paste = [f](const QString& text) {
        GiveClipboardText(text);
        Key(*f, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    };
    auto stored = [](int col) {
        std::vector<std::u16string> out;
        for (int r = 0; r < 3; ++r) out.push_back(DbValue(u"LOCKED", col, r));
        return out;
    };
    using Values = std::vector<std::u16string>;

    // One line over V and the CLOB: V takes its value, the CLOB keeps its own.
    MoveTo(*f, kV, 1);
    paste(QStringLiteral("zz\tqq"));
    EXPECT_EQ(boxes_.Last().text, notice);
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kV), u"zz");
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kC), u"clob2");
    Key(*f, Qt::Key_Down);
    ASSERT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(stored(kV), (Values{u"v1", u"zz", u"v3"}));
    EXPECT_EQ(f->CurrentDB()->GetValue(kC, 1), u"clob2");

    // Across a FLOAT between two numbers.
    MoveTo(*f, kA, 0);
    paste(QStringLiteral("1.1\t0.9\t2.2"));
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kF), u"0.5");
    Key(*f, Qt::Key_Down);
    ASSERT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(DbValue(u"LOCKED", kA, 0), u"1.1");
    EXPECT_EQ(DbValue(u"LOCKED", kB, 0), u"2.2");
    EXPECT_EQ(stored(kF), (Values{u"0.5", u"0.5", u"0.5"}));

    // Several lines run the paste job: each row is written, the CLOB as it was.
    MoveTo(*f, kV, 0);
    boxes_.Clear();
    boxes_.Queue(IDYES);  // several records
    paste(QStringLiteral("r1\tx1\nr2\tx2\n"));
    EXPECT_NE(std::find_if(boxes_.Boxes().begin(), boxes_.Boxes().end(),
                           [&](const auto& b) { return b.text == notice; }),
              boxes_.Boxes().end());
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(stored(kV), (Values{u"r1", u"r2", u"v3"}));
    EXPECT_EQ(Column(*f->CurrentDB(), kC), (Values{u"clob1", u"clob2", u"clob3"}));

    // Delete and Ctrl+X on the CLOB itself change nothing; Ctrl+X still copies.
    MoveTo(*f, kC, 2);
    boxes_.Clear();
    Key(*f, Qt::Key_Delete);
    EXPECT_EQ(boxes_.Last().text, notice);
    Key(*f, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    EXPECT_EQ(ClipboardText(), u"clob3");
    EXPECT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(f->CurrentDB()->GetValue(kC, 2), u"clob3");
    EXPECT_FALSE(f->CurrentDB()->IsEditing());  // nothing was cleared, so no row waits

    // Delete over V..A of one row clears V and A only.
    ClickCell(*f, kV, 2);
    Key(*f, Qt::Key_Right, Qt::ShiftModifier);
    Key(*f, Qt::Key_Right, Qt::ShiftModifier);
    Key(*f, Qt::Key_Delete);
    EXPECT_EQ(boxes_.Last().text, notice);
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kV), u"");
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kA), u"");
    Key(*f, Qt::Key_Up);
    ASSERT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(stored(kV), (Values{u"r1", u"r2", u""}));
    EXPECT_EQ(DbValue(u"LOCKED", kA, 2), u"");

    // The clear job over two rows clears V and leaves the CLOB.
    ClickCell(*f, kV, 0);
    Key(*f, Qt::Key_Right, Qt::ShiftModifier);
    Key(*f, Qt::Key_Down, Qt::ShiftModifier);
    boxes_.Clear();
    boxes_.Queue(IDYES);  // several records
    Key(*f, Qt::Key_Delete);
    EXPECT_EQ(boxes_.Last().text, notice);
    EXPECT_EQ(stored(kV), (Values{u"", u"", u""}));
    EXPECT_EQ(stored(kC), (Values{u"clob1", u"clob2", u"clob3"}));
    EXPECT_EQ(Column(*f->CurrentDB(), kC), (Values{u"clob1", u"clob2", u"clob3"}));

    // Delete on the CLOB's whole column has nothing to clear: the notice
    // alone, without the question of several records first.
    ClickCell(*f, kC, -1);
    boxes_.Clear();
    Key(*f, Qt::Key_Delete);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, notice);
    EXPECT_EQ(stored(kC), (Values{u"clob1", u"clob2", u"clob3"}));
}

TEST_F(DataFormTest, ARolledBackPasteIsFollowedByAReRead) {
    FillBigTable(2);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    MoveTo(*f, kName, 0);
    // The first line is written, the second refused; the job is rolled back.
    SetClipboardText(u"Changed\t5\r\nOther\tnot a number");
    boxes_.Queue(IDYES);  // several records
    boxes_.Queue(IDOK);   // the refused value
    boxes_.Queue(IDYES);  // roll back
    f->PasteData();
    EXPECT_EQ(boxes_.Count(), 3u);
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(DbValue(u"BIG_TABLE", kName, 0), u"Row 1");
    EXPECT_EQ(f->CurrentDB()->GetValue(kName, 0), u"Row 1");  // read again
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"再読込完了");
}

// A row left pending is the user's, not the job's: it is written before a
// paste job starts, so a job rolled back after its own error takes only its
// own rows with it; a pending row the database refuses stops the job.
TEST_F(DataFormTest, APendingRowIsWrittenBeforeAPasteJobAndOutlivesItsRollback) {
    constexpr int kDeptName = 1, kLocation = 2;
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    auto typePending = [f](int col, int row, const QString& text) {
        MoveTo(*f, col, row);
        Key(*f, Qt::Key_F2);
        for (int i = 0; i < 40; ++i) Key(*f, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
        Type(*f, text);
        Key(*f, Qt::Key_Return);  // into the edit buffer; the row stays pending
    };
    auto clickHeader = [f](int col) {  // selects the column and writes nothing
        int x = 0, width = 0;
        ASSERT_TRUE(f->Painter()->GetColPos(col, x, width));
        const QRect sheet = f->Painter()->GetSheetRect();
        Mouse(*f, QEvent::MouseButtonPress, sheet.x() + x + width / 2, sheet.y() + 5);
        Mouse(*f, QEvent::MouseButtonRelease, sheet.x() + x + width / 2, sheet.y() + 5);
    };
    // The second value is 40 characters but 120 bytes: the database refuses it.
    const std::u16string paste = u"短い\r\n" + std::u16string(40, u'東');

    typePending(kLocation, 2, QStringLiteral("6E"));
    clickHeader(kDeptName);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(DbValue(u"DEPT", kLocation, 2), u"福岡");
    SetClipboardText(paste);
    boxes_.Queue(IDYES);  // several records
    boxes_.Queue(IDOK);   // the database's refusal of the second row
    boxes_.Queue(IDYES);  // take the processing back
    Key(*f, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes_.Count(), 3u);
    EXPECT_NE(boxes_.Boxes()[1].text.find(u"ORA-12899"), std::u16string::npos);
    EXPECT_EQ(DbValue(u"DEPT", kDeptName, 0), u"総務部");  // the job's rows went back
    EXPECT_EQ(DbValue(u"DEPT", kLocation, 2), u"6E");      // the pending row did not
    EXPECT_EQ(f->CurrentDB()->GetValue(kLocation, 2), u"6E");
    EXPECT_FALSE(f->CurrentDB()->IsEditing());

    // A pending row the database refuses (the name is required) stops the
    // paste before it starts: one notice, the row still pending, no job.
    boxes_.Clear();
    typePending(kDeptName, 2, QString());
    clickHeader(kLocation);
    boxes_.Queue(IDYES);  // several records
    Key(*f, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_NE(boxes_.Last().text.find(u"ORA-"), std::u16string::npos);
    EXPECT_TRUE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kDeptName), u"");
    EXPECT_EQ(DbValue(u"DEPT", kDeptName, 2), u"開発部");
    EXPECT_EQ(DbValue(u"DEPT", kLocation, 0), u"東京");
}

// Every box of a failed paste opens above the window it belongs to: the
// job's database error above the progress window, the question before the
// job and the re-read's question after it above the data window, though no
// window is active yet when the progress window has just closed.
TEST_F(DataFormTest, AFailedPastesBoxesOpenAboveTheWindowsTheyBelongTo) {
    FillBigTable(3);
    MyGlobal->SetLimitCu(2);
    boxes_.Queue(IDYES);  // every row
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    MoveTo(*f, kId, 0);
    SetClipboardText(u"7\r\n7");  // the second row would take the first one's key
    {
        QtMsgBoxHandler realBoxes;
        BoxWatcher watcher;
        f->activateWindow();
        ASSERT_TRUE(WaitFor([f] { return QApplication::activeWindow() == f; }, 5000));
        Key(*f, Qt::Key_V, Qt::ControlModifier);
        bool dbError = false;
        std::vector<QString> told;  // outside the job
        for (const BoxWatcher::Seen& box : watcher.seen) {
            if (box.progress) {
                dbError = dbError || box.text.startsWith(QStringLiteral("ORA-"));
                EXPECT_EQ(box.owner, box.progress) << box.text.toStdString();
                EXPECT_TRUE(box.onTop) << box.text.toStdString();
                continue;
            }
            told.push_back(box.text);
            EXPECT_EQ(box.owner, f) << box.text.toStdString();
            EXPECT_EQ(box.transientParent, f->windowHandle()) << box.text.toStdString();
        }
        EXPECT_TRUE(dbError);
        ASSERT_EQ(told.size(), 2u);
        EXPECT_EQ(told[0], QStr(u"複数レコードの貼り付けを実行します。\nよろしいですか？"));
        EXPECT_TRUE(told[1].startsWith(QStr(u"データが多いですが全件出力します。"))) << told[1].toStdString();
    }
    EXPECT_EQ(DbValue(u"BIG_TABLE", kId, 0), u"1");  // rolled back
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 3);
}

// ---- delete ------------------------------------------------------------------------------

TEST_F(DataFormTest, DeletingRowsAsksAndBacksUpAsTheSelectionSays) {
    FixedClock clock({2024, 1, 5, 7, 8, 9, 0});
    struct Case {
        const char* what;
        std::u16string filter;    // a filter line of the sheet
        int r1, r2;               // whole rows (r2 -1: the last)
        std::vector<int> answers;
        std::vector<std::u16string> questions;
        int sheetRows, dbRows;
        std::vector<std::string> backups;
    };
    const Case cases[] = {
        {"one row", u"", 1, 1, {}, {}, 3, 3, {}},
        {"two rows", u"", 1, 2, {IDYES}, {u"複数レコードを削除します。\nよろしいですか？"}, 2, 2, {}},
        {"two rows, No", u"", 1, 2, {IDNO}, {u"複数レコードを削除します。\nよろしいですか？"}, 4, 4, {}},
        {"every row of the table", u"", 0, -1, {IDYES}, {u"全てのレコードを削除します。\nよろしいですか？"}, 0, 0,
         {"BIG_TABLE20240105.txt"}},
        {"every shown row of a filtered sheet", u"ID <= 3", 0, -1, {IDYES},
         {u"画面上のレコードを全て削除します。\nよろしいですか？\n※DB上から全て削除するわけではありません。"}, 0, 1,
         {"BIG_TABLE20240105070809.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DB->ExecSQL(u"DELETE FROM BIG_TABLE"), 0);
        FillBigTable(4);
        std::filesystem::remove_all(Databak());
        ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
        TfrmData* f = Form();
        if (!c.filter.empty()) {
            f->CurrentDB()->GetWhere(1)->SetStr(0, c.filter);
            ASSERT_EQ(f->ReQuery(), 0);
        }
        EditModeOn(*f);
        Select(*f, -1, c.r1, 0, c.r2 < 0 ? f->CurrentDB()->GetRecordCount() - 1 : c.r2);
        boxes_.Clear();
        for (int a : c.answers) boxes_.Queue(a);
        Key(*f, Qt::Key_Delete);
        std::vector<std::u16string> asked;
        for (const MsgRequest& b : boxes_.Boxes()) asked.push_back(b.text);
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(f->CurrentDB()->GetRecordCount(), c.sheetRows);
        EXPECT_EQ(DbCount(u"BIG_TABLE"), c.dbRows);
        EXPECT_EQ(Files(Databak()), c.backups);
        if (c.sheetRows != 4) {
            EXPECT_FALSE(f->Painter()->IsSelShown());
        }
    }
    // The warning question of a partial sheet defaults to No.
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation);
}

// A sheet whose load stopped on a row it could not read shows part of its
// rows: deleting every shown row asks the partial sheet's question and never
// deletes the rows that were not read.
TEST_F(DataFormTest, DeletingEveryRowOfALoadThatStoppedAsksAsForAPartialSheet) {
    ASSERT_EQ(DB->ExecSQL(u"create table R3 (K number(4) primary key, V varchar2(8))"), 0);
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(DB->ExecSQL(u"insert into R3 values (" + IntToU16(i) + u", '" + (i == 4 ? u"bad" : u"20240101") +
                              u"')"),
                  0);
    ASSERT_EQ(DB->ExecSQL(u"create view RV3 as select K, to_date(V, 'YYYYMMDD') as D from R3"), 0);
    boxes_.Clear();
    ASSERT_EQ(Open(u"RV3", OBJ_VIEW), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_EQ(f->CurrentDB()->GetRecordCount(), 3);
    f->CurrentDB()->GetField(0)->key = 2;  // a provisional key makes the view's sheet editable
    f->CurrentDB()->SetKeyMode(2);
    f->SelectTab(0);
    EditModeOn(*f);
    Select(*f, -1, 0, 0, 2);
    boxes_.Clear();
    boxes_.Queue(IDNO);
    Key(*f, Qt::Key_Delete);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text,
              u"画面上のレコードを全て削除します。\nよろしいですか？\n※DB上から全て削除するわけではありません。");
    EXPECT_EQ(DbCount(u"R3"), 5);
}

TEST_F(DataFormTest, EveryDeleteOfACompleteTableWritesAFreshBackupAndAFailedOneDeletesNothing) {
    FixedClock clock({2024, 1, 5, 7, 8, 9, 0});
    FillBigTable(2);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    // Today's copy exists: the next takes the time form, then a counter.
    std::filesystem::create_directories(Databak());
    std::ofstream(Databak() / "BIG_TABLE20240105.txt") << "earlier";
    std::ofstream(Databak() / "BIG_TABLE20240105070809.txt") << "earlier";
    Select(*f, -1, 0, 0, 1);
    boxes_.Queue(IDYES);
    f->DeleteData();
    EXPECT_EQ(DbCount(u"BIG_TABLE"), 0);
    EXPECT_EQ(Files(Databak()), (std::vector<std::string>{"BIG_TABLE20240105.txt", "BIG_TABLE20240105070809.txt",
                                                           "BIG_TABLE20240105070809_2.txt"}));
    const std::string bytes = ReadFileBytes(Databak() / "BIG_TABLE20240105070809_2.txt");
    EXPECT_NE(bytes.find("Row 2"), std::string::npos);  // the sheet in the export format

    // "databak" is a file: no backup, and every row stays.
    FillBigTable(2);
    ASSERT_EQ(f->ReQuery(), 0);
    std::filesystem::remove_all(Databak());
    std::ofstream(Databak()) << "in the way";
    Select(*f, -1, 0, 0, 1);
    boxes_.Clear();
    boxes_.Queue(IDYES);
    f->DeleteData();
    EXPECT_EQ(boxes_.Count(), 2u);  // the question, then the file's notice
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 2);
    EXPECT_EQ(DbCount(u"BIG_TABLE"), 2);
}

TEST_F(DataFormTest, DeleteAllEmptiesTheTableWhateverTheFilterAndWritesNoBackup) {
    FillBigTable(5);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    f->CurrentDB()->GetWhere(1)->SetStr(0, u"ID <= 2");
    ASSERT_EQ(f->ReQuery(), 0);
    EditModeOn(*f);
    Select(*f, -1, 0, 0, 0);  // one row only
    f->mnusRecAllDelClick();
    EXPECT_EQ(boxes_.Last().text, u"全データ選択でないため全データ削除はできません。");
    Select(*f, -1, -1, 0, 0);  // everything
    f->popRightDetPopup();
    EXPECT_TRUE(f->mnusRecDel->isEnabled());
    EXPECT_TRUE(f->mnusRecAllDel->isEnabled());

    boxes_.Clear();
    boxes_.Queue(IDYES);
    boxes_.Queue(IDNO);  // the second question refused: nothing happens
    f->mnusRecAllDelClick();
    EXPECT_EQ(DbCount(u"BIG_TABLE"), 5);
    boxes_.Queue(IDYES);
    boxes_.Queue(IDYES);
    f->mnusRecAllDelClick();
    const std::vector<MsgRequest> asked = boxes_.Boxes();
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[2].caption, u"確認");
    EXPECT_EQ(asked[2].text, u"全データ(画面表示以外のデータ含む）を削除します。\nよろしいですか？");
    EXPECT_EQ(asked[3].caption, u"再確認");
    EXPECT_EQ(asked[3].text, u"実行するとデータは戻りません。\n本当によろしいですか？");
    EXPECT_EQ(asked[3].style, MsgStyle::YesNoExclamation);
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 0);
    EXPECT_EQ(DbCount(u"BIG_TABLE"), 0);
    EXPECT_FALSE(std::filesystem::exists(Databak()));
}

TEST_F(DataFormTest, DeleteAllOfALimitedSheetLeavesNoStaleCountInTheStatusBar) {
    FillBigTable(5);
    MyGlobal->SetLimitCu(3);
    MyGlobal->SetLimitView(2);
    boxes_.Queue(IDNO);  // "件数を絞って出力"
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_EQ(f->CurrentDB()->GetRecordCount(), 2);
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB件数5(制限抽出)");
    EditModeOn(*f);
    Select(*f, -1, -1, 0, 0);
    boxes_.Queue(IDYES);
    boxes_.Queue(IDYES);
    f->mnusRecAllDelClick();
    ASSERT_EQ(DbCount(u"BIG_TABLE"), 0);
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/0 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"");
}

TEST_F(DataFormTest, ALimitedSheetsDatabaseCountFollowsTheRowsItDeletesAndAdds) {
    FillBigTable(6);
    MyGlobal->SetLimitCu(3);
    MyGlobal->SetLimitView(3);
    boxes_.Queue(IDNO);  // "件数を絞って出力"
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_EQ(f->CurrentDB()->GetRecordCount(), 3);
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB件数6(制限抽出)");
    EditModeOn(*f);

    // Two whole rows, Delete, Yes.
    Select(*f, -1, 0, 0, 1);
    boxes_.Clear();
    boxes_.Queue(IDYES);
    Key(*f, Qt::Key_Delete);
    ASSERT_EQ(DbCount(u"BIG_TABLE"), 4);
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/1 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB件数4(制限抽出)");

    // One row typed on the blank row after the last, written as the cursor leaves it.
    MoveTo(*f, kId, 1);
    Type(*f, QStringLiteral("99"));
    Key(*f, Qt::Key_Right);
    Type(*f, QStringLiteral("C99"));
    Key(*f, Qt::Key_Up);
    ASSERT_EQ(DbCount(u"BIG_TABLE"), 5);
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/2 列:2");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB件数5(制限抽出)");

    // A re-read counts the table again: the same figure.
    boxes_.Queue(IDNO);
    f->mnuFileReQuery->trigger();
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB件数5(制限抽出)");
}

TEST_F(DataFormTest, ClearingCellsOfOneRowChangesOnlyTheEditBuffer) {
    FillBigTable(3);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    Select(*f, kName, 1, kAmount, 1);
    f->DeleteData();
    EXPECT_EQ(boxes_.Count(), 0u);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kName), u"");
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kAmount), u"");
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kCode), u"C2");
    EXPECT_EQ(DbValue(u"BIG_TABLE", kName, 1), u"Row 2");
    // While the row is pending, only its own cells can be cleared.
    Select(*f, kName, 0, kName, 2);
    f->DeleteData();
    EXPECT_EQ(boxes_.Last().text, u"編集外のデータは削除できません。");
    // Escape drops the change.
    Key(*f, Qt::Key_Escape);
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(f->CurrentDB()->GetValue(kName, 1), u"Row 2");

    // Several rows: asked, then cleared in the database.
    Select(*f, kName, 0, kName, 2);
    boxes_.Clear();
    boxes_.Queue(IDYES);
    f->DeleteData();
    EXPECT_EQ(boxes_.Last().text, u"複数レコードのデータをクリアします。\nよろしいですか？");
    EXPECT_EQ(Column(*f->CurrentDB(), kName), (std::vector<std::u16string>{u"", u"", u""}));
    EXPECT_EQ(DbValue(u"BIG_TABLE", kName, 2), u"");
}

// ---- re-read, sort, export ---------------------------------------------------------------

TEST_F(DataFormTest, AReReadKeepsTheScrollPositionsAndCutsTheCursorRow) {
    FillBigTable(200);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    f->scr_Right->setValue(50);
    MoveTo(*f, kName, 55);
    ASSERT_EQ(f->scr_Right->value(), 50) << f->Painter()->GetTopRow();
    ASSERT_EQ(DB->ExecSQL(u"DELETE FROM BIG_TABLE WHERE ID > 100"), 0);
    EXPECT_EQ(f->ReQuery(), 0);
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 100);
    EXPECT_EQ(f->scr_Right->value(), 50);
    EXPECT_EQ(f->Painter()->GetCurRow(), 55);
    EXPECT_EQ(f->Painter()->GetCurCol(), kName);
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"再読込完了");

    // The sheet shrinks under the cursor: it goes to the blank row after the last.
    MoveTo(*f, kName, 99);
    ASSERT_EQ(DB->ExecSQL(u"DELETE FROM BIG_TABLE WHERE ID > 60"), 0);
    EXPECT_EQ(f->ReQuery(), 0);
    EXPECT_EQ(f->Painter()->GetCurRow(), 60);

    // A pending row is written first; one the database refuses stops the re-read.
    MoveTo(*f, kName, 3);
    f->SetCellText(u"Kept");
    EXPECT_EQ(f->ReQuery(), 0);
    EXPECT_EQ(DbValue(u"BIG_TABLE", kName, 3), u"Kept");
    MoveTo(*f, kCode, 4);
    f->SetCellText(u"");  // CODE is required
    boxes_.Clear();
    EXPECT_EQ(f->ReQuery(), -1);
    EXPECT_GE(boxes_.Count(), 1u);
    EXPECT_TRUE(f->CurrentDB()->IsEditing());
    EXPECT_NE(f->StatusBar1->PanelText(0), u"再読込中・・・");
}

TEST_F(DataFormTest, ASecondLocalSortPutsItsColumnsFirst) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    Select(*f, 4, -1, 4, 0);  // DEPT_CD
    f->SortData(1);
    Select(*f, 6, -1, 6, 0);  // SALARY
    f->SortData(0);
    const CMyDB& db = *f->CurrentDB();
    ASSERT_EQ(db.GetSortKeyCount(), 2);
    EXPECT_EQ(db.GetSortKeyCol(0), 6);
    EXPECT_EQ(db.GetSortKeyCol(1), 4);
    EXPECT_EQ(Column(db, 6), (std::vector<std::u16string>{u"280000", u"300000", u"350000", u"420000.5"}));
    // A pending row stops the sort.
    EditModeOn(*f);
    MoveTo(*f, 1, 0);
    f->SetCellText(u"Someone");
    f->SortData(0);
    EXPECT_EQ(boxes_.Last().text, u"編集中のためソートできません。");
}

// A FLOAT or BINARY_FLOAT column, which the sheet cannot edit and keeps
// as text, still holds numbers: one too wide for its cell shows as stars,
// never as its first digits, and the local sort orders the column by value.
TEST_F(DataFormTest, NumbersOfAColumnTheSheetCannotEditShowWholeOrAsStarsAndSortByValue) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE FLT (K NUMBER(2) PRIMARY KEY, F FLOAT, BF BINARY_FLOAT)"), 0);
    for (const char16_t* row : {u"1, 500000500000123.25, 1e-20", u"2, 9, 9", u"3, 10, 10", u"4, -2, 100"})
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO FLT VALUES (" + std::u16string(row) + u")"), 0);
    ASSERT_EQ(Open(u"FLT"), RunResult::Done);
    TfrmData* f = Form();
    CMyDB& rs = *f->CurrentDB();
    ASSERT_EQ(f->Painter()->GetFieldDef(1).type, FIELD_OTHER);
    ASSERT_EQ(f->Painter()->GetFieldDef(2).type, FIELD_OTHER);
    // 1e-20 as BINARY_FLOAT: every digit of the float, wider than the cell.
    const std::u16string tiny(rs.GetValue(2, 0));
    ASSERT_GT(tiny.size(), 10u);
    ASSERT_EQ(tiny.substr(0, 5), u"0.000");
    MoveTo(*f, 0, 1);  // the cursor's frame away from the cells looked at
    f->pai_Sheet->Repaint();

    // Whether cell (col, row) shows text drawn at tx from its left edge.
    const QRect sheet = f->Painter()->GetSheetRect();
    auto shows = [&](int col, int row, int tx, std::u16string_view text) {
        int x = 0, w = 0;
        EXPECT_TRUE(f->Painter()->GetColPos(col, x, w));
        const QImage shot = f->pai_Sheet->Image().copy();
        QImage ref = shot;
        const QRect cell(sheet.x() + x, sheet.y() - f->SheetTop() + rs.GetHeadHeight() + row * CMyDBDraw::kRowHeight,
                         w - 1, CMyDBDraw::kRowHeight - 1);
        {
            Canvas dc(ref);
            dc.FillRect(cell.x(), cell.y(), cell.width(), cell.height(), ColorToRef(QColor(Qt::white)));
            dc.IntersectClip(cell.x(), cell.y(), cell.width(), cell.height());
            dc.SetBkMode(BkMode::Transparent);
            dc.SetFont(SheetFont(12));
            dc.TextOut(cell.x() + tx, cell.y() + 1, text);
        }
        return ref.copy(cell) == shot.copy(cell);
    };
    EXPECT_TRUE(shows(1, 0, 2, u"**********"));
    EXPECT_TRUE(shows(2, 0, 2, u"**********"));
    EXPECT_FALSE(shows(2, 0, 2, tiny));  // cut, it read as 0
    EXPECT_TRUE(shows(1, 3, 2, u"-2"));                       // one that fits stays as it was drawn

    // The rows' keys in the sorted order.
    Select(*f, 1, -1, 1, 0);
    f->SortData(1);
    EXPECT_EQ(Column(rs, 0), (std::vector<std::u16string>{u"1", u"3", u"2", u"4"}));
    Select(*f, 2, -1, 2, 0);
    f->SortData(0);
    EXPECT_EQ(Column(rs, 0), (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DataFormTest, ExportAddsTxtOnlyToANameWithoutExtensionAndAsksBeforeReplacing) {
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    const std::string dir = U16ToUtf8(Work());
    auto exportTo = [&](const std::string& name) {
        ModalDriver driver;
        driver.Then<QFileDialog>([&](QFileDialog& d) {
            d.selectFile(QString::fromStdString(dir + "/" + name));
            QMetaObject::invokeMethod(&d, "accept");
        });
        driver.Start();
        f->tbtn_ExportClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
    };
    exportTo("depts");
    EXPECT_TRUE(std::filesystem::exists(dir + "/depts.txt"));
    exportTo("depts.csv");
    EXPECT_TRUE(std::filesystem::exists(dir + "/depts.csv"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/depts.csv.txt"));
    boxes_.Clear();
    boxes_.Queue(IDNO);
    exportTo("depts.txt");
    EXPECT_EQ(boxes_.Last().text, u"既にファイルがあります。上書きしてもよろしいですか？");
    std::filesystem::create_directories(dir + "/folder.txt");
    exportTo("folder");
    EXPECT_EQ(boxes_.Last().text, u"フォルダが存在するため指定できません。");
}

// ---- the filter builder ------------------------------------------------------------------

TEST_F(DataFormTest, TheFilterBuildersReadMakesTheSheetAndARefusedConditionOpensItAgain) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    ModalDriver driver;
    driver.Then<TfrmWhere>([](TfrmWhere& d) {
        d.SetMemoLines({u"SALARY >= 300000"});
        d.gri_MakeWhereDblClick(5, TfrmWhere::kColDesc);  // DEPT_CD descending
        d.gri_MakeWhereDblClick(7, TfrmWhere::kColAsc);   // SALARY
        d.cmd_OkClick();
    });
    driver.Start();
    f->mnuFileWhereClick();
    driver.Stop();
    EXPECT_EQ(driver.Done(), 1u);
    EXPECT_EQ(Column(*f->CurrentDB(), 1), (std::vector<std::u16string>{u"鈴木 一郎", u"佐藤 花子", u"山田 太郎"}));

    ModalDriver again;
    again.Then<TfrmWhere>([](TfrmWhere& d) {
        d.SetMemoLines({u"NO_SUCH_COLUMN = 1"});
        d.cmd_OkClick();
    });
    std::vector<std::u16string> shown;
    again.Then<TfrmWhere>([&](TfrmWhere& d) {
        shown = d.GetMemoLines();
        d.cmd_CancelClick();
    });
    boxes_.Clear();
    again.Start();
    f->mnuFileWhereClick();
    again.Stop();
    EXPECT_EQ(again.Done(), 2u);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"NO_SUCH_COLUMN = 1"}));
    ASSERT_GE(boxes_.Count(), 1u);
    EXPECT_NE(boxes_.Boxes().front().text.find(u"ORA-"), std::u16string::npos);
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 3);  // the sheet as it was
}

TEST_F(DataFormTest, AConditionTypedWithItsOwnOperatorFailsTheReadAndSaysWhereToLook) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    MoveTo(*f, 6, 0);  // SALARY: the builder opens on its condition cell
    ModalDriver driver;
    driver.Then<TfrmWhere>([](TfrmWhere& d) {
        TypeIntoGrid(d, QStringLiteral(">= 300000"));
        d.cmd_UpWhere->click();
        d.cmd_Ok->click();
    });
    std::vector<std::u16string> shown;
    driver.Then<TfrmWhere>([&](TfrmWhere& d) {
        shown = d.GetMemoLines();
        d.cmd_Cancel->click();
    });
    driver.Start();
    f->mnuFileWhereClick();
    driver.Stop();
    EXPECT_EQ(driver.Done(), 2u);
    EXPECT_EQ(shown, std::vector<std::u16string>{u"    \"SALARY\" = >= 300000"});
    const std::u16string hint = u"\n抽出条件を確認してください。";
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::u16string notice = boxes_.Last().text;
    EXPECT_EQ(notice.substr(0, 4), u"ORA-");
    ASSERT_GT(notice.size(), hint.size());
    EXPECT_EQ(notice.substr(notice.size() - hint.size()), hint);
    // The old rows stay, and the status bar says the read failed.
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 4);
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"再読込失敗");

    // Every later re-read fails on the kept condition, and says so again.
    boxes_.Clear();
    f->mnuFileReQuery->trigger();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text.substr(boxes_.Last().text.size() - hint.size()), hint);
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"再読込失敗");

    // With "条件無効" the condition is not applied and the read succeeds.
    f->CurrentDB()->GetWhere(1)->SetStr(0, u"--&&SQLFULLDATA");
    f->CurrentDB()->GetWhere(1)->SetStr(1, u"    \"SALARY\" = >= 300000");
    boxes_.Clear();
    f->mnuFileReQuery->trigger();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"再読込完了");
}

// ---- copy --------------------------------------------------------------------------------

TEST_F(DataFormTest, CopyPutsCaptionHeaderAndDataAsItsFlagsSay) {
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    Select(*f, 0, 0, 1, 1);
    struct Case {
        QAction* item;
        std::u16string clip;
    };
    const Case cases[] = {
        {f->mnusCopyDet, u"D010\t総務部\r\nD020\t営業部\r\n"},
        {f->mnusHeadOnCopyDet, u"DEPT_CD\tDEPT_NAME\r\nD010\t総務部\r\nD020\t営業部\r\n"},
        {f->mnusTitleHeadOnCopyDet, u"DEPT\r\nDEPT_CD\tDEPT_NAME\r\nD010\t総務部\r\nD020\t営業部\r\n"},
        {f->mnusFieldNameCopy, u"DEPT_CD\tDEPT_NAME\r\n"},
    };
    for (const Case& c : cases) {
        SetClipboardText(u"");
        c.item->trigger();
        EXPECT_EQ(ClipboardText(), c.clip) << c.item->text().toStdString();
    }
    Key(*f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), cases[0].clip);
    f->mnusTabNameCopy->trigger();
    EXPECT_EQ(ClipboardText(), u"DEPT");
    EXPECT_EQ(boxes_.Count(), 0u);
}

// Numbers whose text is longer than twice their precision: shown, copied,
// and typed back.
TEST_F(DataFormTest, EveryNumberAColumnHoldsIsCopiedAndCanBeTyped) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE FRACTIONS (K NUMBER(2) PRIMARY KEY, N11 NUMBER(1,1), N22 NUMBER(2,2), "
                          u"BD BINARY_DOUBLE)"),
              0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO FRACTIONS VALUES (1, 0.5, -0.99, 0.142857142857143)"), 0);
    ASSERT_EQ(Open(u"FRACTIONS"), RunResult::Done);
    TfrmData* f = Form();
    Select(*f, 1, 0, 3, 0);
    Key(*f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(ClipboardText(), u"0.5\t-0.99\t0.142857142857143\r\n");

    EditModeOn(*f);
    const struct {
        int col;
        QString typed;
    } cases[] = {{1, QStringLiteral("-0.3")}, {2, QStringLiteral("-0.01")}, {3, QStringLiteral("-0.0000123456789012345")}};
    for (const auto& c : cases) {
        MoveTo(*f, c.col, 0);
        Type(*f, c.typed);
        Key(*f, Qt::Key_Return);
    }
    Key(*f, Qt::Key_Down);  // leaves the row: it is written
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(DbValue(u"FRACTIONS", 1, 0), u"-0.3");
    EXPECT_EQ(DbValue(u"FRACTIONS", 2, 0), u"-0.01");
    EXPECT_EQ(DbValue(u"FRACTIONS", 3, 0), u"-0.0000123456789012345");
}

TEST_F(DataFormTest, InformationQueriesAndTheFilterRefuseASavedSqlSheet) {
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    f->popRightColPopup();
    EXPECT_TRUE(f->mnusMakeSqlGroup->isEnabled());
    f->CurrentDB()->SetType(OBJ_MYSQL);
    f->popRightColPopup();
    EXPECT_FALSE(f->mnusMakeSqlGroup->isEnabled());
    struct Case {
        std::function<void()> command;
        std::u16string notice;
    };
    const Case cases[] = {
        {[f] { f->mnusMakeSqlGroupClick(0); }, u"テーブル以外は指定できません。"},
        {[f] { f->mnusMakeSqlMinClick(1); }, u"テーブル以外は指定できません。"},
        {[f] { f->mnuFileWhereClick(); }, u"処理の対象外です。"},
    };
    for (const Case& c : cases) {
        boxes_.Clear();
        c.command();
        EXPECT_EQ(boxes_.Last().text, c.notice);
    }
    f->CurrentDB()->SetType(OBJ_TABLE);
    f->tbtn_SqlClick();
    EXPECT_EQ(boxes_.Last().text, u"処理の対象外です。");
}

TEST_F(DataFormTest, InformationQueriesOpenInTheSqlWindowWithTheColumnsThatFit) {
    TfrmSql sqlWindow;
    frmSql = &sqlWindow;
    // Seven names of 30 characters: six fit into the 200-character list (185 + 30 would not).
    std::vector<std::u16string> names;
    std::u16string create = u"CREATE TABLE WIDE_NAMES (";
    for (char16_t ch = u'A'; ch <= u'G'; ++ch) {
        names.emplace_back(30, ch);
        create += (ch == u'A' ? u"" : u", ") + names.back() + u" NUMBER";
    }
    ASSERT_EQ(DB->ExecSQL(create + u")"), 0);
    // A name that is no plain upper-case identifier stays one quoted name.
    const std::u16string odd = u"\"T; DELETE FROM EMP\"";
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE " + odd + u" (ID NUMBER, \"a b\" VARCHAR2(10))"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO " + odd + u" VALUES (1, 'x')"), 0);
    const int emps = DbCount(u"EMP");
    std::u16string six = names[0];
    for (int i = 1; i < 6; ++i) six += u"," + names[static_cast<std::size_t>(i)];
    struct Case {
        std::u16string table;
        int c1, c2;
        std::function<void(TfrmData&)> command;
        std::u16string sql;  // without CR
        int notices;
    };
    const Case cases[] = {
        {u"EMP", 4, 4, [](TfrmData& f) { f.mnusMakeSqlHaving->trigger(); },
         u"select DEPT_CD, count(*) as cu\n from EMP\n group by DEPT_CD\n having count(*) > 1 \n order by DEPT_CD\n", 0},
        {u"EMP", 6, 6, [](TfrmData& f) { f.mnusMakeSqlMax->trigger(); },
         u"select max(SALARY) as maxSALARY \n from EMP\n", 0},
        {u"WIDE_NAMES", 0, 6, [](TfrmData& f) { f.mnusMakeSqlGroup->trigger(); },
         u"select " + six + u", count(*) as cu\n from WIDE_NAMES\n group by " + six + u"\n order by " + six + u"\n", 1},
        {u"T; DELETE FROM EMP", 0, 1, [](TfrmData& f) { f.mnusMakeSqlGroup->trigger(); },
         u"select ID,\"a b\", count(*) as cu\n from " + odd + u"\n group by ID,\"a b\"\n order by ID,\"a b\"\n", 0},
        {u"T; DELETE FROM EMP", 0, 1, [](TfrmData& f) { f.mnusMakeSqlMin->trigger(); },
         u"select min(ID) as minID,min(\"a b\") as \"mina b\" \n from " + odd + u"\n", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(U16ToUtf8(k.sql));
        ASSERT_EQ(Open(k.table), RunResult::Done) << U16ToUtf8(boxes_.Last().text);
        boxes_.Clear();
        EXPECT_EQ(InfoQueryText(*Form(), k.c1, k.c2, k.command), k.sql);
        EXPECT_TRUE(sqlWindow.isVisible());
        EXPECT_EQ(static_cast<int>(boxes_.Count()), k.notices);
        if (k.notices) {
            EXPECT_EQ(boxes_.Last().text, u"指定フィールドが多いため有効分のみ使用します。");
        }
        sqlWindow.hide();
    }
    // The last text runs as the one query it is.
    sqlWindow.SetHost(main_.get());
    sqlWindow.show();
    sqlWindow.cmd_OkClick();
    EXPECT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
    const CMyDB* result = DB->GetMyDB(Form()->GetDBNo());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetValue(1, 0), u"x");
    EXPECT_EQ(DbCount(u"EMP"), emps);
    sqlWindow.SetHost(nullptr);
    frmSql = nullptr;
}

TEST_F(DataFormTest, InformationQueriesQuoteNamesThatAreReservedWordsAndRun) {
    TfrmSql sqlWindow;
    frmSql = &sqlWindow;
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE \"ORDER\" (\"DATE\" DATE, \"LEVEL\" NUMBER, US NUMBER)"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO \"ORDER\" VALUES (DATE '2024-05-06', 3, 7)"), 0);
    struct Case {
        std::function<void(TfrmData&)> command;
        std::u16string sql;  // without CR
        std::u16string first;  // the first cell of the answer
    };
    const Case cases[] = {
        {[](TfrmData& f) { f.mnusMakeSqlGroup->trigger(); },
         u"select \"DATE\",\"LEVEL\",US, count(*) as cu\n from \"ORDER\"\n group by \"DATE\",\"LEVEL\",US\n"
         u" order by \"DATE\",\"LEVEL\",US\n",
         u"2024/05/06"},
        // an alias that the server would read as a reserved word (MINUS) is quoted too
        {[](TfrmData& f) { f.mnusMakeSqlMin->trigger(); },
         u"select min(\"DATE\") as minDATE,min(\"LEVEL\") as minLEVEL,min(US) as \"minUS\" \n from \"ORDER\"\n",
         u"2024/05/06"},
    };
    sqlWindow.SetHost(main_.get());
    for (const Case& k : cases) {
        SCOPED_TRACE(U16ToUtf8(k.sql));
        ASSERT_EQ(Open(u"ORDER"), RunResult::Done) << U16ToUtf8(boxes_.Last().text);
        boxes_.Clear();
        EXPECT_EQ(InfoQueryText(*Form(), 0, 2, k.command), k.sql);
        sqlWindow.cmd_OkClick();
        EXPECT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
        const CMyDB* result = DB->GetMyDB(Form()->GetDBNo());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetValue(0, 0), k.first);
        sqlWindow.hide();
    }
    sqlWindow.SetHost(nullptr);
    frmSql = nullptr;
}

// Ctrl+X deletes only what it could copy: a cut whose copy is refused (more
// than the clipboard takes) leaves the rows where they are, as the editor's
// cut leaves its selection.
TEST_F(DataFormTest, ACutWhoseCopyFailsDeletesNothing) {
    // Over ten million characters: 2,510 rows of 4,000.
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE HUGE (K NUMBER(5) PRIMARY KEY, V VARCHAR2(4000))"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO HUGE (K, V)\n"
                          u"  WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 2510)\n"
                          u"  SELECT i, RPAD('x', 4000, 'x') FROM n"),
              0);
    ASSERT_EQ(Open(u"HUGE"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_EQ(f->CurrentDB()->GetRecordCount(), 2510);
    ASSERT_EQ(f->CurrentDB()->GetValue(1, 0).size(), 4000u);
    EditModeOn(*f);
    Select(*f, -1, 0, 0, 2508);  // every row but the last, whole
    boxes_.Clear();
    boxes_.Queue(IDYES);  // were the several records' question asked
    Key(*f, Qt::Key_X, Qt::ControlModifier, QStringLiteral("\x18"));
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"サイズをオーバーしました。10Mバイト以上のコピーはできません。");
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 2510);
    EXPECT_EQ(DbCount(u"HUGE"), 2510);
}

// A value the table stores otherwise than it was typed (rounded to its
// scale or to a whole number, a CHAR padded, fractions of a second cut, a
// number of more digits than a NUMBER keeps) shows as the table holds it
// once its row is written: by an UPDATE, an INSERT of the append row and
// the paste job alike.
TEST_F(DataFormTest, AWrittenRowShowsTheValuesAsTheTableHoldsThem) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE STORED_AS (K NUMBER(3) PRIMARY KEY, N NUMBER(5,1), C CHAR(4), "
                          u"T TIMESTAMP(2), I INTEGER, W NUMBER)"),
              0);
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO STORED_AS VALUES (" + IntToU16(i) + u", 1, 'a', NULL, 1, 1)"), 0);
    ASSERT_EQ(Open(u"STORED_AS"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    CMyDB& rs = *f->CurrentDB();
    struct Case {
        int col;
        const char16_t* typed;
        const char16_t* held;
    };
    const Case cases[] = {
        {1, u"1.26", u"1.3"},
        {2, u"ab", u"ab  "},
        {3, u"2024/01/02 03:04:05.126", u"2024/01/02 03:04:05.13"},
        {4, u"1.5", u"2"},
        {5, u"123456789012345678901234567890123456789012345", u"123456789012345678901234567890123456789000000"},
    };
    auto typeRow = [&](int row, int firstCol) {
        for (const Case& c : cases) {
            if (c.col < firstCol) continue;
            MoveTo(*f, c.col, row);
            Type(*f, QString::fromStdU16String(c.typed));
            Key(*f, Qt::Key_Return);
            ASSERT_FALSE(f->Editor()->IsEditing());
        }
    };
    auto expectHeld = [&](int row) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << c.col);
            EXPECT_EQ(rs.GetValue(c.col, row), c.held);
            EXPECT_EQ(DbValue(u"STORED_AS", c.col, row), c.held);
        }
    };

    // An UPDATE of every column at once, written as the cursor leaves the row.
    typeRow(0, 1);
    Key(*f, Qt::Key_Down);
    ASSERT_FALSE(rs.IsEditing());
    expectHeld(0);

    // An INSERT of the append row.
    MoveTo(*f, 0, 3);
    Type(*f, QStringLiteral("9"));
    Key(*f, Qt::Key_Return);
    typeRow(3, 1);
    Key(*f, Qt::Key_Up);
    ASSERT_FALSE(rs.IsEditing());
    ASSERT_EQ(rs.GetRecordCount(), 4);
    expectHeld(3);

    // The paste job over two rows.
    MoveTo(*f, 1, 1);
    GiveClipboardText(QStringLiteral("2.34\tx\n-7.25\tyz\n"));
    boxes_.Queue(IDYES);  // several records
    Key(*f, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    EXPECT_EQ(Column(rs, 1), (std::vector<std::u16string>{u"1.3", u"2.3", u"-7.3", u"1.3"}));
    EXPECT_EQ(Column(rs, 2), (std::vector<std::u16string>{u"ab  ", u"x   ", u"yz  ", u"ab  "}));
    EXPECT_EQ(DbValue(u"STORED_AS", 1, 2), u"-7.3");
    EXPECT_EQ(DbValue(u"STORED_AS", 2, 1), u"x   ");
}

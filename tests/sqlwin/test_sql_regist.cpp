// Registering and running from the SQL window against the demo schema: the
// refusals, temporary SQL, renames, the analyser path with its one
// transaction, a failed run that keeps the stored SQL, and the questions.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>

#include "files/MyPath.h"
#include "main/MySqlFixture.h"
#include "platform/FileIo.h"
#include "dialogs/F_DataDetail.h"
#include "sql/CMySqlAnalyze.h"
#include "platform/QtMsgBox.h"
#include "support/BoxWatcher.h"
#include "support/TestFiles.h"

namespace {

// The lines of a saved SQL file as written (UTF-16LE, CR LF).
std::vector<std::u16string> FileLines(std::u16string_view path) {
    const std::string bytes = ReadFileBytes(NativePath(path));
    std::vector<std::u16string> lines;
    std::u16string line;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto c = static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                             static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    return lines;
}

// Activates the window and waits until the program sees it active.
bool Activate(QWidget* w) {
    w->activateWindow();
    return WaitFor([w] { return QApplication::activeWindow() == w; }, 5000);
}

// The box opened above the window: owned by it, stacked above it, and on top
// when the window is.
void ExpectAbove(const BoxWatcher::Seen& box, QWidget* window) {
    EXPECT_EQ(box.owner, window) << box.text.toStdString();
    EXPECT_EQ(box.transientParent, window->windowHandle()) << box.text.toStdString();
    EXPECT_EQ(box.onTop, window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << box.text.toStdString();
}

// Whether the cell of column col in row r (the pane's own coordinates) shows
// the text drawn at tx from its left edge: the sheet's picture against the
// same picture with that cell drawn afresh.
bool CellShows(TfrmData& f, int col, int r, int tx, std::u16string_view text) {
    int x = 0, w = 0;
    if (!f.Painter()->GetColPos(col, x, w)) return false;
    const QImage shot = f.pai_Sheet->Image().copy();
    QImage ref = shot;
    const QRect cell(x, f.CurrentDB()->GetHeadHeight() + r * CMyDBDraw::kRowHeight, w - 1, CMyDBDraw::kRowHeight - 1);
    {
        Canvas dc(ref);
        dc.FillRect(cell.x(), cell.y(), cell.width(), cell.height(), ColorToRef(QColor(Qt::white)));
        dc.IntersectClip(cell.x(), cell.y(), cell.width(), cell.height());
        dc.SetBkMode(BkMode::Transparent);
        dc.SetFont(SheetFont(12));
        dc.TextOut(cell.x() + tx, cell.y() + 1, text);
    }
    return ref.copy(cell) == shot.copy(cell);
}

// The values of column col, top to bottom.
std::vector<std::u16string> ColumnValues(const CMyDB& rs, int col) {
    std::vector<std::u16string> values;
    for (int r = 0; r < rs.GetRecordCount(); ++r) values.emplace_back(rs.GetValue(col, r));
    return values;
}

}  // namespace

class SqlRegistTest : public MySqlTest {
protected:
    // The window calls the main window of the run, as the program entry hands it over.
    void SetUp() override {
        MySqlTest::SetUp();
        sql_->SetHost(main_.get());
    }
    // The window opened for a new SQL, named and filled.
    void NewSql(std::u16string_view name, std::u16string_view text, bool save = true) {
        if (sql_->isVisible()) CloseSql();
        main_->tbt_NewSqlClick();
        ASSERT_TRUE(sql_->isVisible());
        sql_->txt_Name->setText(QStr(name));
        sql_->txt_Sql->setPlainText(QStr(text));
        sql_->chk_Save->setChecked(save);
    }
    // The stored SQL opened from the own-SQL list.
    void OpenFromList(std::u16string_view name) {
        if (sql_->isVisible()) CloseSql();
        main_->OpenObj(RowOf(name), false);
        ASSERT_TRUE(sql_->isVisible());
    }
    static std::u16string Location(int row) { return DbValue(u"DEPT", 2, row); }
    // The sheet of the stored SELECT Q open, and EMP shown beside it in edit
    // mode; nullptr when either did not open.
    TfrmData* QuerySheetBesideEditedEmp() {
        Register(u"Q");
        main_->SetMySqlKind(u"Q", SqlKind::Select);
        if (main_->RunMySql(u"Q", u"Q", false) != RunResult::Done || Open(u"EMP") != RunResult::Done) return nullptr;
        TfrmData* f = Form();
        EditModeOn(*f);
        return f;
    }
    std::optional<SqlKind> KindOf(std::u16string_view name) const {
        for (int i = 0; i < main_->GetObjCount(); ++i)
            if (const OBJ_REC* rec = main_->GetObj(i); rec && rec->type == OBJ_MYSQL && RecText(rec->name) == name)
                return rec->sqlKind;
        return std::nullopt;
    }
};

TEST_F(SqlRegistTest, RefusalsNameTheirReasonAndWriteNothing) {
    Register(u"TAKEN");
    const std::u16string tooLong(1001, u'x');
    std::u16string analyserError;
    {
        CMySqlAnalyze ana;
        ana.SetText(u"select &NOVAR from DUAL", 0);
        ASSERT_LT(ana.CountStatements(), 0);
        analyserError = ana.GetErrMsg();
    }
    enum Focus { kNone, kName, kSql };
    const struct Case {
        std::u16string name, text;
        bool save;
        std::u16string message;
        Focus focus;
    } cases[] = {
        {u"", u"select 1 from DUAL", true, u"名前を入力してください。", kName},
        {u"N", u"select 1 from DUAL\n" + tooLong, true, u"１行あたりの文字数が1000を超えました。", kSql},
        {u"N", u"select 1 --&& from DUAL", true, u"「--&&」はシステムで使用しているため使用しないでください。", kSql},
        {u"_N", u"select 1 from DUAL", true, u"名前の先頭にアンダバーは使用出来ません。", kName},
        {u"*N", u"select 1 from DUAL", true, u"名前の先頭に「*」は使用出来ません。", kName},
        {u"TAKEN", u"select 1 from DUAL", true, u"既に登録された名前です。", kNone},
        {u"N", u"select &NOVAR from DUAL", true, analyserError, kNone},
        {u"N", u"", true, u"処理を入力してください。", kNone},
        {u"N", u"select 1 from DUAL;\ndelete from DEPT", true, u"更新処理とSELECT文は同時に処理することは出来ません。", kNone},
        {u"N", u"select rowid from DEPT", true, u"ROWIDは使用出来ません。", kNone},
        {u"N", u"delete from DEPT", false, u"更新処理では「保存する」にチェックしてください。", kNone},
    };
    for (const Case& c : cases) {
        NewSql(c.name, c.text, c.save);
        sql_->cmd_Ok->setFocus();
        boxes_.Clear();
        sql_->cmd_OkClick();
        ASSERT_EQ(boxes_.Count(), 1u) << U16ToUtf8(c.message);
        EXPECT_EQ(boxes_.Last().text, c.message);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
        EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
        QWidget* focus = c.focus == kName ? static_cast<QWidget*>(sql_->txt_Name) : c.focus == kSql ? static_cast<QWidget*>(sql_->txt_Sql) : sql_->cmd_Ok;
        EXPECT_EQ(sql_->focusWidget(), focus) << U16ToUtf8(c.message);
        EXPECT_TRUE(sql_->isVisible());
        EXPECT_EQ(CheckPath(OwnSqlFilePath(u"N")), 0);
    }
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"TAKEN"});
    EXPECT_EQ(DbValue(u"DEPT", 0, 0), u"D010");
}

TEST_F(SqlRegistTest, NewSelectWithoutSavingRunsFromATemporaryFileOutsideTheList) {
    NewSql(u"一時", u"select * from DEPT", false);
    EXPECT_FALSE(sql_->cmd_Save->isEnabled());
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_FALSE(sql_->isVisible());
    const std::u16string file = u"_TMP" + MyGlobal->GetStartTime() + u"_1";
    EXPECT_EQ(sql_->GetFileName(), file);
    EXPECT_EQ(FileLines(OwnSqlFilePath(file)), (std::vector<std::u16string>{u"--&&SQL", u"select * from DEPT"}));
    ASSERT_NE(Form(0), nullptr);
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"一時"});
    EXPECT_TRUE(ListNames().empty());
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"一時")), 0);
}

TEST_F(SqlRegistTest, NumbersOfAQueryAreRightAlignedInItsSheetTextsLeft) {
    NewSql(u"数値", u"select e.EMP_NO, e.SALARY, e.EMP_NAME, t.PCT_FREE\n  from EMP e, USER_TABLES t\n"
                   u" where t.TABLE_NAME = 'EMP' order by 1", false);
    sql_->cmd_OkClick();
    ASSERT_EQ(boxes_.Count(), 0u);
    TfrmData* f = Form(0);
    ASSERT_NE(f, nullptr);
    const CMyDB& rs = *f->CurrentDB();
    ASSERT_EQ(rs.GetFieldCount(), 4);
    ASSERT_GE(rs.GetRecordCount(), 1);
    f->pai_Sheet->Repaint();
    const QImage& image = f->pai_Sheet->Image();
    const int top = rs.GetHeadHeight();  // row 0, in the pane (the sheet stands at its top left)
    // The first and last pixel columns of the cell's text in row 0.
    auto ink = [&](int col) {
        int x = 0, w = 0;
        EXPECT_TRUE(f->Painter()->GetColPos(col, x, w));
        int first = -1, last = -1;
        for (int px = 1; px < w - 2; ++px)
            for (int py = top + 2; py < top + CMyDBDraw::kRowHeight - 2; ++py)
                if (image.pixelColor(x + px, py).lightness() < 160) {
                    if (first < 0) first = px;
                    last = px;
                    break;
                }
        return std::pair{first, last};
    };
    const int w = rs.GetFdWidth(0), cw = f->Painter()->GetCharWidth();
    struct Case {
        int col;
        bool right;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{3, true}}) {
        const auto [first, last] = ink(c.col);
        const int chars = static_cast<int>(rs.GetValue(c.col, 0).size());
        ASSERT_GT(first, 0) << c.col;
        if (c.right) {
            // The first glyph's ink starts at most a pixel right of its origin.
            EXPECT_NEAR(first, w - 5 - chars * cw, 1) << c.col << " " << U16ToUtf8(rs.GetValue(c.col, 0));
            EXPECT_LT(last, w - 5) << c.col;
        } else {
            EXPECT_LE(first, 3) << c.col;
        }
    }
}

// A query's number that does not fit its cell shows as stars, as a table's
// NUMBER does, never as its first digits; a local sort of such a column
// orders the values by size, long and fractional ones included.
TEST_F(SqlRegistTest, AQuerysNumbersShowWholeOrAsStarsAndSortByValue) {
    const std::u16string_view values[] = {u"2", u"9", u"10", u"100", u"1000", u"500000500000", u"-98765432109",
                                          u"0.5", u"12.75"};
    std::u16string sql = u"select N from (";
    for (std::u16string_view v : values)
        sql += (v == values[0] ? u"select " : u" union all select ") + std::u16string(v) + u" N from dual";
    NewSql(u"桁", sql + u")", false);
    sql_->cmd_OkClick();
    ASSERT_EQ(boxes_.Count(), 0u);
    TfrmData* f = Form(0);
    ASSERT_NE(f, nullptr);
    CMyDB& rs = *f->CurrentDB();
    ASSERT_EQ(rs.GetRecordCount(), 9);
    ASSERT_EQ(rs.GetValue(0, 5), u"500000500000");
    f->pai_Sheet->Repaint();

    int x = 0, w = 0;
    ASSERT_TRUE(f->Painter()->GetColPos(0, x, w));
    const int cw = f->Painter()->GetCharWidth();
    EXPECT_TRUE(CellShows(*f, 0, 5, 2, u"**********")) << "500000500000";
    EXPECT_TRUE(CellShows(*f, 0, 6, 2, u"**********")) << "-98765432109";
    EXPECT_FALSE(CellShows(*f, 0, 5, 2, u"50000050000"));
    EXPECT_TRUE(CellShows(*f, 0, 8, w - 5 - 5 * cw, u"12.75"));  // one that fits ends where a number does

    ClickCell(*f, 0, -1);  // the column chosen by its name, then sorted from the menu
    f->mnuDataSortDesc->trigger();
    EXPECT_EQ(ColumnValues(rs, 0), (std::vector<std::u16string>{u"500000500000", u"1000", u"100", u"12.75", u"10",
                                                                u"9", u"2", u"0.5", u"-98765432109"}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(SqlRegistTest, ASheetOfSeveralSelectsShowsLongNumbersAsStarsAndSortsNumbersByValue) {
    NewSql(u"複数", u"select 500000500000 N, 'abcdefghijklmnopq' T, 2 from dual;\n"
                   u"select -98765432109 N, '9' T, 10 from dual;\n"
                   u"select 12.75 N, '10' T, 9 from dual;", false);
    sql_->cmd_OkClick();
    ASSERT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
    TfrmData* f = Form(0);
    ASSERT_NE(f, nullptr);
    CMyDB& rs = *f->CurrentDB();
    ASSERT_TRUE(rs.IsSqlSheet());
    // Each statement: its title row, its column names, its row, an empty row.
    ASSERT_EQ(rs.GetRecordCount(), 12);
    ASSERT_EQ(rs.GetValue(0, 2), u"500000500000");
    f->pai_Sheet->Repaint();

    const struct Case {
        int col, row;
        std::u16string_view shown;  // drawn from the cell's left edge
    } cases[] = {
        {0, 2, u"**********"},         // 500000500000
        {0, 6, u"**********"},         // -98765432109
        {0, 10, u"12.75"},             // a number that fits stays as it was
        {1, 2, u"abcdefghijklmnopq"},  // text as far as it fits
    };
    for (const Case& c : cases)
        EXPECT_TRUE(CellShows(*f, c.col, c.row, 2, c.shown)) << c.col << " " << U16ToUtf8(rs.GetValue(c.col, c.row));
    EXPECT_FALSE(CellShows(*f, 0, 2, 2, u"500000500000"));

    // The third column holds numbers only (the literals' own names among
    // them); the second has text beside its numbers and stays in text order.
    ClickCell(*f, 2, -1);
    f->mnuDataSortDesc->trigger();
    const std::u16string none;
    EXPECT_EQ(ColumnValues(rs, 2), (std::vector<std::u16string>{u"10", u"10", u"9", u"9", u"2", u"2", none, none, none,
                                                                none, none, none}));
    ClickCell(*f, 1, -1);
    f->mnuDataSortDesc->trigger();
    EXPECT_EQ(ColumnValues(rs, 1), (std::vector<std::u16string>{u"T", u"T", u"T", u"abcdefghijklmnopq", u"9", u"10",
                                                                none, none, none, none, none, none}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(SqlRegistTest, RenameMovesTheFileAndTheLayoutAndRenamesTheEntry) {
    NewSql(u"A", u"select * from DEPT");
    sql_->cmd_SaveClick();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"A"});
    const std::u16string layoutA = MakeFileName(FK_LAYOUT, OBJ_MYSQL, u"A");
    {
        SaveFile layout;
        ASSERT_TRUE(layout.Open(layoutA) && layout.Write("layout", 6) && layout.Commit());
    }

    OpenFromList(u"A");
    EXPECT_EQ(U16(sql_->txt_Sql->toPlainText()), u"select * from DEPT");
    EXPECT_FALSE(sql_->chk_Save->isEnabled());
    sql_->txt_Name->setText(QStringLiteral("a"));  // another name only by letter case
    sql_->cmd_SaveClick();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"a"});
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"A")), 0);
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"a")), (std::vector<std::u16string>{u"--&&SQL", u"select * from DEPT"}));
    EXPECT_EQ(CheckPath(layoutA), 0);
    EXPECT_EQ(CheckPath(MakeFileName(FK_LAYOUT, OBJ_MYSQL, u"a")), 1);
    // The registration keeps the window's rectangle.
    EXPECT_EQ(MyGlobal->GetFormPos(TfrmSql::kFormSlot).width, sql_->width());
}

// A SQL renamed with "登録のみ" while its sheet is open: the sheet reads the
// renamed file from then on, for the SQL window and for a re-read alike.
TEST_F(SqlRegistTest, ASheetFollowsItsSqlRenamedWhileItIsOpen) {
    Register(u"Q", u"select * from DEPT order by DEPT_CD");
    ASSERT_EQ(main_->RunMySql(u"Q", u"Q", false), RunResult::Done);
    OpenFromList(u"Q");
    sql_->txt_Name->setText(QStringLiteral("R"));
    QTest::mouseClick(sql_->cmd_Save, Qt::LeftButton);
    ASSERT_FALSE(sql_->isVisible());
    ASSERT_EQ(ListNames(), std::vector<std::u16string>{u"R"});
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"Q")), 0);
    TfrmData* f = Form();
    EXPECT_EQ(Captions(*f), std::vector<std::u16string>{u"R"});

    boxes_.Clear();
    f->tbtn_Sql->trigger();
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_EQ(sql_->GetSqlName(), u"R");
    EXPECT_EQ(sql_->GetFileName(), u"R");
    EXPECT_FALSE(sql_->GetNewFlag());
    EXPECT_EQ(SqlText(), u"select * from DEPT order by DEPT_CD");
    CloseSql();

    f->mnuFileReQuery->trigger();
    EXPECT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
    EXPECT_EQ(f->CurrentDB()->GetName(), u"R");
    EXPECT_EQ(f->CurrentDB()->GetValue(0, 0), u"D010");
    // Its layout is kept under the new name when the sheet closes.
    f->CurrentDB()->SetFdWidth(0, 77);
    f->close();
    EXPECT_EQ(CheckPath(MakeFileName(FK_LAYOUT, OBJ_MYSQL, u"R")), 1);
    EXPECT_EQ(CheckPath(MakeFileName(FK_LAYOUT, OBJ_MYSQL, u"Q")), 0);
}

TEST_F(SqlRegistTest, SemicolonOrColonTakesTheAnalyserPath) {
    // One SELECT with ";" goes to the analyser; the data module makes a
    // plain sheet of one statement.
    NewSql(u"M", u"select * from DEPT;");
    sql_->cmd_OkClick();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"M")),
              (std::vector<std::u16string>{u"--&&ANA_SEL", u"--&&SQL", u"select * from DEPT;"}));
    EXPECT_EQ(KindOf(u"M"), SqlKind::Select);

    // Two SELECTs: one multi-select sheet.
    NewSql(u"M2", u"select * from DEPT;\nselect * from EMP");
    sql_->cmd_OkClick();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"M2")).front(), u"--&&ANA_SEL");
    const std::optional<SheetPlace> place = main_->FindDataSheet(u"M2", OBJ_MYSQL);
    ASSERT_TRUE(place);
    const CMyDB* db = DB->GetMyDB(Form(place->slot)->GetTabDB(place->tab));
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->IsStatusRow(0));

    // A ':' inside a literal is enough.
    NewSql(u"C", u"select 'a:b' X from DUAL");
    sql_->cmd_OkClick();
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"C")).front(), u"--&&ANA_SEL");

    // Action statements run one by one in one transaction.
    NewSql(u"U", u"update DEPT set LOCATION = '札幌' where DEPT_CD = 'D010';\n"
                 u"update DEPT set LOCATION = '仙台' where DEPT_CD = 'D020';");
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"ＤＢを更新します。よろしいですか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"U")).front(), u"--&&ANA_AC");
    EXPECT_EQ(Location(0), u"札幌");
    EXPECT_EQ(Location(1), u"仙台");
    EXPECT_EQ(KindOf(u"U"), SqlKind::Action);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"M", u"M2", u"C", u"U"}));
}

TEST_F(SqlRegistTest, ShiftEnterEndsALineOfTheRunAndOfTheFile) {
    NewSql(u"U", u"update DEPT set LOCATION = '札幌' -- note");
    sql_->txt_Sql->moveCursor(QTextCursor::End);
    QTest::keyClick(sql_->txt_Sql, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(sql_->txt_Sql, QStringLiteral("where DEPT_CD = 'D010'"));
    sql_->cmd_OkClick();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(Location(0), u"札幌");
    EXPECT_EQ(Location(1), u"大阪");  // the WHERE was run
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"U")),
              (std::vector<std::u16string>{u"--&&SQL", u"update DEPT set LOCATION = '札幌' -- note",
                                           u"where DEPT_CD = 'D010'"}));
}

TEST_F(SqlRegistTest, FailingScriptRollsBackShowsTheLogAndKeepsTheStoredSql) {
    Register(u"S1");
    OpenFromList(u"S1");
    sql_->txt_Name->setText(QStringLiteral("S2"));
    sql_->txt_Sql->setPlainText(QStr(u"update DEPT set LOCATION = 'X' where DEPT_CD = 'D010';\n"
                                     u"insert into NO_SUCH_TABLE values (1);"));
    sql_->cmd_OkClick();
    EXPECT_EQ(Location(0), u"東京");
    EXPECT_TRUE(sql_->isVisible());
    std::u16string log;
    ASSERT_TRUE(ReadTextFileAnyCode(GetBaseFilePath(u"VelmoErr.log"), log));
    EXPECT_NE(log.find(u"NO_SUCH_TABLE"), std::u16string::npos);
    EXPECT_EQ(U16(sql_->mem_Log->toPlainText()), QString::fromStdU16String(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdU16String());
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"S1")), (std::vector<std::u16string>{u"--&&SQL", u"select * from DEPT"}));
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"S1"});
    EXPECT_EQ(sql_->GetSqlName(), u"S1");

    // Mended and pressed again, the rename goes through: the file the failed
    // run wrote is the window's own to write again.
    boxes_.Clear();
    sql_->txt_Sql->setPlainText(QStr(u"update DEPT set LOCATION = 'X' where DEPT_CD = 'D010';"));
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"ＤＢを更新します。よろしいですか？");
    EXPECT_EQ(Location(0), u"X");
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"S2"});
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"S1")), 0);
    // The window closed, and closing clears the log pane.
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_TRUE(sql_->mem_Log->toPlainText().isEmpty());
}

// The file a failed run wrote under a name the user then gives up goes
// with the rename: no file outside the list holds that name afterwards.
TEST_F(SqlRegistTest, ARenameAfterAFailedRunTakesTheFailedRunsFileAlong) {
    const std::u16string failing = u"update NO_SUCH_TABLE set X = 1";
    auto press = [](QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); };  // Yes to the question
    NewSql(u"A", failing);
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"A")), 1);
    sql_->txt_Name->setText(QStringLiteral("B"));
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"A")), 0);
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"B")), 1);
    sql_->txt_Name->setText(QStringLiteral("C"));
    sql_->txt_Sql->setPlainText(QStringLiteral("select * from DEPT"));
    press(sql_->cmd_Save);
    ASSERT_FALSE(sql_->isVisible());
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"C"});
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"B")), 0);

    // A stored SQL keeps its own file through a failed run under a new name.
    OpenFromList(u"C");
    sql_->txt_Name->setText(QStringLiteral("D"));
    sql_->txt_Sql->setPlainText(QStr(failing));
    press(sql_->cmd_Ok);
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"C")), (std::vector<std::u16string>{u"--&&SQL", u"select * from DEPT"}));
    sql_->txt_Name->setText(QStringLiteral("E"));
    press(sql_->cmd_Save);
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"E"});
    for (std::u16string_view gone : {u"C", u"D"}) EXPECT_EQ(CheckPath(OwnSqlFilePath(gone)), 0) << U16ToUtf8(gone);

    // The names given up are free again.
    boxes_.Clear();
    for (std::u16string_view name : {u"A", u"B", u"D"}) {
        NewSql(name, u"select * from DEPT");
        press(sql_->cmd_Save);
    }
    EXPECT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"E", u"A", u"B", u"D"}));
}

// The file a failed run wrote under a new name goes when the window closes
// without registering it, by its close button or with the program: the
// name is free again. A stored SQL's own file stays.
TEST_F(SqlRegistTest, ClosingAfterAFailedRunFreesTheNameAndKeepsTheStoredSql) {
    const std::u16string failing = u"update NO_SUCH_TABLE set X = 1";
    auto press = [](QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); };  // Yes to the question
    NewSql(u"A", failing);
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    ASSERT_EQ(CheckPath(OwnSqlFilePath(u"A")), 1);
    press(sql_->cmd_Cancel);
    ASSERT_FALSE(sql_->isVisible());
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"A")), 0);

    // A stored SQL failing under a new name, then under its own.
    Register(u"C");
    const std::vector<std::u16string> stored = FileLines(OwnSqlFilePath(u"C"));
    OpenFromList(u"C");
    sql_->txt_Name->setText(QStringLiteral("D"));
    sql_->txt_Sql->setPlainText(QStr(failing));
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    press(sql_->cmd_Cancel);
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"D")), 0);
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"C")), stored);
    OpenFromList(u"C");
    sql_->txt_Sql->setPlainText(QStr(failing));
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    press(sql_->cmd_Cancel);
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"C")), 1);

    // The program ends with the window still open after a failed run.
    NewSql(u"B", failing);
    press(sql_->cmd_Ok);
    ASSERT_TRUE(sql_->isVisible());
    sql_->SetHost(nullptr);
    sql_ = std::make_unique<TfrmSql>();
    frmSql = sql_.get();
    sql_->SetHost(main_.get());
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"B")), 0);

    boxes_.Clear();
    for (std::u16string_view name : {u"A", u"B", u"D"}) {
        NewSql(name, u"select * from DEPT");
        press(sql_->cmd_Save);
    }
    EXPECT_EQ(boxes_.Count(), 0u) << U16ToUtf8(boxes_.Last().text);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"C", u"A", u"B", u"D"}));
}

TEST_F(SqlRegistTest, RegisteredOnlyUpdateRunsFromTheListAfterTheQuestion) {
    NewSql(u"U1", u"update DEPT set LOCATION = '札幌' where DEPT_CD = 'D010'");
    sql_->cmd_SaveClick();
    ASSERT_EQ(ListNames(), std::vector<std::u16string>{u"U1"});
    EXPECT_EQ(Location(0), u"東京");

    OpenFromList(u"U1");
    boxes_.Queue(IDNO);
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"ＤＢを更新します。よろしいですか？");
    EXPECT_TRUE(sql_->isVisible());
    EXPECT_EQ(Location(0), u"東京");

    sql_->cmd_OkClick();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(Location(0), u"札幌");
    EXPECT_EQ(KindOf(u"U1"), SqlKind::Action);
    EXPECT_EQ(FileLines(OwnSqlFilePath(u"U1")),
              (std::vector<std::u16string>{u"--&&SQL", u"update DEPT set LOCATION = '札幌' where DEPT_CD = 'D010'"}));
}

TEST_F(SqlRegistTest, StoredKindsAskBeforeChangingAndBeforeReReadingAnOpenSheet) {
    Register(u"Q");
    main_->SetMySqlKind(u"Q", SqlKind::Select);  // ran as a SELECT
    OpenFromList(u"Q");
    EXPECT_EQ(sql_->GetSqlKind(), SqlKind::Select);
    sql_->txt_Sql->setPlainText(QStringLiteral("delete from DEPT"));
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"SELECT処理からアクション処理に変更することは出来ません。");

    main_->SetMySqlKind(u"Q", SqlKind::Action);  // ran as action SQL
    OpenFromList(u"Q");
    boxes_.Clear();
    boxes_.Queue(IDNO);
    sql_->cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"アクション処理からSELECT処理に変更しようとしています。\nよろしいですか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation);
    EXPECT_TRUE(sql_->isVisible());

    ASSERT_EQ(main_->RunMySql(u"Q", u"Q", false), RunResult::Done);  // its sheet is open
    boxes_.Clear();
    boxes_.Queue(IDYES);
    boxes_.Queue(IDNO);
    sql_->cmd_OkClick();
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Last().text, u"既に開かれています。ＤＢの読み直しをしますか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNo);
    EXPECT_EQ(boxes_.Last().owner, sql_.get());
    EXPECT_TRUE(sql_->isVisible());

    boxes_.Clear();
    boxes_.Queue(IDYES);
    boxes_.Queue(IDYES);
    sql_->cmd_OkClick();  // Yes to both: re-read in place
    EXPECT_EQ(boxes_.Count(), 2u);
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"Q"});
    EXPECT_EQ(KindOf(u"Q"), SqlKind::Select);
}

TEST_F(SqlRegistTest, ARunWritesTheCellBeingTypedToItsOwnRowBeforeItsSheetIsReRead) {
    TfrmData* f = QuerySheetBesideEditedEmp();
    ASSERT_NE(f, nullptr);
    MoveTo(*f, 1, 0);
    Type(*f, QStringLiteral("Suzuki"));
    ASSERT_TRUE(f->Editor()->IsEditing());
    const std::u16string deptName = DbValue(u"DEPT", 1, 0);

    OpenFromList(u"Q");
    boxes_.Clear();
    boxes_.Queue(IDYES);  // re-read the open sheet
    sql_->cmd_OkClick();
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(DbValue(u"EMP", 1, 0), u"Suzuki");
    EXPECT_EQ(DbValue(u"DEPT", 1, 0), deptName);  // the SQL's rows are not touched
    EXPECT_EQ(f->CurrentDB()->GetName(), u"Q");
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_FALSE(DB->GetMyDB(f->GetTabDB(1))->IsEditing());
}

TEST_F(SqlRegistTest, PaneAndItsMenuOpenEntriesWithTheirStoredKind) {
    // The own-SQL tab's double click and its "SQL表示..." item both open the
    // stored SQL; an entry never run carries no stored kind into the window,
    // so that it may still run as an action (see the update test above).
    NewSql(u"U", u"update DEPT set LOCATION = '那覇' where DEPT_CD = 'D010'");
    sql_->cmd_SaveClick();
    ASSERT_FALSE(sql_->isVisible());
    ASSERT_EQ(KindOf(u"U"), SqlKind::NotRun);
    Register(u"S");
    Register(u"A");
    main_->SetMySqlKind(u"S", SqlKind::Select);
    main_->SetMySqlKind(u"A", SqlKind::Action);
    const struct {
        const char16_t* name;
        SqlKind windowKind;
    } cases[] = {{u"U", SqlKind::NotRun}, {u"S", SqlKind::Select}, {u"A", SqlKind::Action}};
    for (const auto& c : cases) {
        for (bool byMenu : {false, true}) {
            SCOPED_TRACE(U16ToUtf8(c.name) + (byMenu ? " menu" : " double click"));
            if (sql_->isVisible()) CloseSql();
            Select(RowOf(c.name));
            if (byMenu)
                main_->mnusSqlView->trigger();
            else
                main_->pai_ObjDblClick();
            ASSERT_TRUE(sql_->isVisible());
            EXPECT_EQ(sql_->GetSqlName(), c.name);
            EXPECT_FALSE(sql_->GetNewFlag());
            EXPECT_EQ(sql_->GetSqlKind(), c.windowKind);
        }
    }
}

TEST_F(SqlRegistTest, ARunStoppedByARefusedCellValueShowsNoLogOfAnEarlierError) {
    // An earlier failure left its log, and the window showed it.
    NewSql(u"U", u"insert into NO_SUCH_TABLE values (1);");
    boxes_.Queue(IDYES);
    sql_->cmd_OkClick();
    ASSERT_NE(sql_->mem_Log->toPlainText().indexOf(QStringLiteral("NO_SUCH_TABLE")), -1);
    CloseSql();

    TfrmData* f = QuerySheetBesideEditedEmp();
    ASSERT_NE(f, nullptr);
    MoveTo(*f, 5, 0);  // the hire date
    Type(*f, QStringLiteral("abc"));
    ASSERT_TRUE(f->Editor()->IsEditing());

    const auto run = [&] {
        boxes_.Clear();
        boxes_.Queue(IDYES);  // re-read the open sheet
        sql_->cmd_OkClick();
    };
    // The sheet's own SQL re-read, and a new SQL beside it: each run stops at the value.
    OpenFromList(u"Q");
    sql_->mem_Log->setPlainText(QStringLiteral("shown before"));
    run();
    NewSql(u"N", u"select * from SALES");
    run();
    for (const MsgRequest& b : boxes_.Boxes()) EXPECT_NE(b.text, u"エラーログファイルは存在しません。");
    EXPECT_EQ(boxes_.Last().text, u"データが不正です。");
    EXPECT_TRUE(sql_->isVisible());
    EXPECT_TRUE(f->Editor()->IsEditing());
    EXPECT_EQ(U16(sql_->mem_Log->toPlainText()), u"");

    // A row the database refuses in the same place writes the log the window shows.
    Key(*f, Qt::Key_Escape);
    Key(*f, Qt::Key_Escape);
    MoveTo(*f, 1, 0);
    Key(*f, Qt::Key_F2);
    for (int i = 0; i < 60; ++i) Key(*f, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    Key(*f, Qt::Key_Return);  // an empty name, pending in the row
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    run();
    std::u16string log;
    ASSERT_TRUE(ReadTextFileAnyCode(GetBaseFilePath(u"VelmoErr.log"), log));
    EXPECT_NE(log.find(u"EMP"), std::u16string::npos);
    EXPECT_EQ(U16(sql_->mem_Log->toPlainText()),
              QString::fromStdU16String(log).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdU16String());
}

// A box asked for without an owner belongs to the window the user acted in:
// it opens above that window (the SQL window stays on top, so must its
// box), never beneath it where it would freeze the window out of sight.
TEST_F(SqlRegistTest, AnOwnerlessBoxOpensAboveTheWindowTheUserActedIn) {
    QtMsgBoxHandler realBoxes;
    BoxWatcher watcher;
    auto expectOwner = [&](QWidget* window, std::u16string_view text) {
        ASSERT_FALSE(watcher.seen.empty());
        const BoxWatcher::Seen& box = watcher.seen.back();
        EXPECT_NE(box.text.indexOf(QStr(text)), -1) << box.text.toStdString();
        ExpectAbove(box, window);
    };

    NewSql(u"N", u"select nosuchcol from dept");
    ASSERT_TRUE(Activate(sql_.get()));
    QTest::mouseClick(sql_->cmd_Ok, Qt::LeftButton);
    expectOwner(sql_.get(), u"ORA-00904");
    EXPECT_TRUE(sql_->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    CloseSql();

    ASSERT_TRUE(Activate(main_.get()));
    main_->mnusDelSql->trigger();
    expectOwner(main_.get(), u"選択してください。");

    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_TRUE(Activate(f));
    f->CurrentDB()->SetType(OBJ_MYSQL);
    f->mnusMakeSqlGroup->trigger();
    expectOwner(f, u"テーブル以外は指定できません。");
    f->CurrentDB()->SetType(OBJ_TABLE);
}

// The error of a failed action SQL comes right after the update question has
// closed, before the window manager has made any window active again: it
// still opens above the SQL window.
TEST_F(SqlRegistTest, AnActionSqlFailingAfterItsQuestionShowsItsErrorAboveTheSqlWindow) {
    QtMsgBoxHandler realBoxes;
    const struct {
        std::u16string name, text, error;
    } cases[] = {
        {u"U1", u"update NO_SUCH_TABLE set X = 1", u"ORA-00942"},
        {u"U2", u"update DEPT set LOCATION = 'X' where DEPT_CD = 'D010';\ndelete from NO_SUCH_TABLE;", u"ORA-00942"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.text));
        BoxWatcher watcher;
        NewSql(c.name, c.text);
        ASSERT_TRUE(Activate(sql_.get()));
        QTest::mouseClick(sql_->cmd_Ok, Qt::LeftButton);  // はい to the question
        ASSERT_EQ(watcher.seen.size(), 2u);
        EXPECT_EQ(watcher.seen[0].text, QStr(u"ＤＢを更新します。よろしいですか？"));
        EXPECT_NE(watcher.seen[1].text.indexOf(QStr(c.error)), -1) << watcher.seen[1].text.toStdString();
        for (const BoxWatcher::Seen& box : watcher.seen) ExpectAbove(box, sql_.get());
        EXPECT_TRUE(sql_->isVisible());
        EXPECT_EQ(Location(0), u"東京");
    }
}

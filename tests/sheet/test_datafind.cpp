// The data window's searches (the find dialog, F3 and Shift+F3, the column
// search), the cell viewer and the provisional keys, on the demo store with
// the modal dialogs answered from a queued step.
#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>

#include "DataFormFixture.h"
#include "dialogs/F_DataDetail.h"
#include "sheet/F_FieldSel.h"
#include "sheet/F_Find.h"
#include "sheet/F_FindField.h"

namespace {

// A key stroke or typed text on a dialog's component.
void KeyOn(QWidget* target, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}
void TypeOn(QWidget* target, const QString& text) {
    for (QChar c : text) KeyOn(target, Qt::Key_unknown, QString(c));
}

class DataFindTest : public DataFormTest {
protected:
    void SetUp() override {
        DataFormTest::SetUp();
        find_ = std::make_unique<TfrmFind>();  // as the program entry makes it
        frmFind = find_.get();
    }
    void TearDown() override {
        DataFormTest::TearDown();
        frmFind = nullptr;
        find_.reset();
    }

    // A table without primary key: 4 rows in insertion order.
    static void MakeNotes() {
        ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE NOTES (ID NUMBER(4), TITLE VARCHAR2(20), BODY VARCHAR2(200))"), 0);
        for (const char16_t* row : {u"1, 'alpha', 'first note'", u"2, 'beta', 'has KEY word'",
                                    u"3, 'gamma', 'a' || CHR(10) || 'b' || CHR(10) || 'c'", u"4, 'key', 'last'"})
            ASSERT_EQ(DB->ExecSQL(u"INSERT INTO NOTES VALUES (" + std::u16string(row) + u")"), 0);
    }

    // Runs a command while the driver answers its dialogs; no other dialog may appear.
    static void Run(ModalDriver& driver, const std::function<void()>& command, std::size_t dialogs) {
        driver.Start();
        command();
        driver.Stop();
        EXPECT_EQ(driver.Done(), dialogs);
        EXPECT_TRUE(driver.Unexpected().empty()) << driver.Unexpected().front();
    }
    static void Trigger(QAction* action) {
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
    }
    static std::pair<int, int> Cursor(const TfrmData& f) { return {f.Painter()->GetCurCol(), f.Painter()->GetCurRow()}; }

    std::unique_ptr<TfrmFind> find_;
};

using Cell = std::pair<int, int>;  // column, row

TEST_F(DataFindTest, FindDialogStoresItsTextOnlyOnASearchAndKeepsIt) {
    TfrmFind& d = *frmFind;
    EXPECT_EQ(U16(d.windowTitle()), u"検索");
    EXPECT_EQ(d.txt_Data->maxLength(), 50);
    EXPECT_EQ(d.GetResult(), 0);
    EXPECT_TRUE(d.cmd_DownFind->isDefault());
    struct Case {
        const char16_t* typed;
        std::function<void(TfrmFind&)> answer;
        int result;
        const char16_t* stored;  // the settings object's search text afterwards
    };
    const Case cases[] = {
        {u"abc", [](TfrmFind& f) { f.cmd_UpFind->click(); }, -1, u"abc"},
        {u"def", [](TfrmFind& f) { f.cmd_DownFind->click(); }, 1, u"def"},
        {u"ghi", [](TfrmFind& f) { f.cmd_Cancel->click(); }, 0, u"def"},
        {u"jkl", [](TfrmFind& f) { KeyOn(f.txt_Data, Qt::Key_Escape); }, 0, u"def"},
        {u"mno", [](TfrmFind& f) { KeyOn(f.txt_Data, Qt::Key_Return, QStringLiteral("\r")); }, 1, u"mno"},
        // The close box after a search still means cancel.
        {u"pqr", [](TfrmFind& f) { f.close(); }, 0, u"mno"},
    };
    for (const Case& c : cases) {
        ModalDriver driver;
        driver.Then<TfrmFind>([&](TfrmFind& f) {
            f.txt_Data->setText(QStr(c.typed));
            c.answer(f);
        });
        Run(driver, [&] { d.ShowModal(); }, 1);
        EXPECT_EQ(d.GetResult(), c.result) << U16ToUtf8(c.typed);
        EXPECT_EQ(MyGlobal->GetFindText(), c.stored) << U16ToUtf8(c.typed);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(U16(d.txt_Data->text()), c.typed);  // the edit keeps its text for the next search
    }
}

TEST_F(DataFindTest, F3OpensTheDialogOnceThenSearchesFromTheCursorWithoutIt) {
    MakeNotes();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    TfrmData* f = Form();
    EXPECT_EQ(f->mnuDataFind->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    EXPECT_EQ(f->mnuDataFindDown->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(f->mnuDataFindUp->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F3));
    ASSERT_TRUE(MyGlobal->GetFindText().empty());

    // No text stored: F3 asks, and the dialog's "上検索" gives the direction.
    {
        ModalDriver driver;
        driver.Then<TfrmFind>([](TfrmFind& d) {
            d.txt_Data->setText(QStringLiteral("KEY"));
            d.cmd_DownFind->click();
        });
        Run(driver, [&] { Trigger(f->mnuDataFindDown); }, 1);
    }
    EXPECT_EQ(Cursor(*f), (Cell{2, 1}));  // "has KEY word"
    // Then F3 and Shift+F3 search at once, letter case ignored.
    ModalDriver none;
    Run(none, [&] { Trigger(f->mnuDataFindDown); }, 0);
    EXPECT_EQ(Cursor(*f), (Cell{1, 3}));  // "key"
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:4/4 列:2");
    Run(none, [&] { Trigger(f->mnuDataFindUp); }, 0);
    EXPECT_EQ(Cursor(*f), (Cell{2, 1}));
    // Upwards past the first match: a miss, shown and beeped; the cursor stays.
    const int beeps = BeepCount();
    Run(none, [&] { Trigger(f->mnuDataFindUp); }, 0);
    EXPECT_EQ(Cursor(*f), (Cell{2, 1}));
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"見つかりません");
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(boxes_.Count(), 0u);

    // Ctrl+F and the tool button always ask; a cancel leaves text and cursor alone.
    for (QAction* command : {f->mnuDataFind, f->tbtn_Find}) {
        ModalDriver driver;
        driver.Then<TfrmFind>([](TfrmFind& d) {
            d.txt_Data->setText(QStringLiteral("alpha"));
            d.cmd_Cancel->click();
        });
        Run(driver, [&] { Trigger(command); }, 1);
        EXPECT_EQ(MyGlobal->GetFindText(), u"KEY");
        EXPECT_EQ(Cursor(*f), (Cell{2, 1}));
    }
    // The dialog stands centred over the data window, never left of or above the screen's origin.
    f->move(-300, -200);
    ModalDriver driver;
    QPoint at;
    driver.Then<TfrmFind>([&](TfrmFind& d) {
        at = d.frameGeometry().topLeft();
        d.cmd_UpFind->click();
    });
    Run(driver, [&] { Trigger(f->tbtn_Find); }, 1);
    const QRect w = f->frameGeometry();
    EXPECT_EQ(at.x(), std::max(w.left() + (w.width() - frmFind->frameGeometry().width()) / 2, 0));
    EXPECT_EQ(at.y(), 0);
    EXPECT_EQ(Cursor(*f), (Cell{1, 0}));  // "alpha" was typed before the cancel: the edit kept it
}

TEST_F(DataFindTest, ASearchInsideASelectionStopsAtItsEnd) {
    MakeNotes();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    TfrmData* f = Form();
    MyGlobal->SetFindText(u"e");
    // Rows 0-2 of TITLE and BODY selected, the cursor at the start.
    f->Painter()->SetSel(1, 0, 0);
    f->Painter()->SetSel(2, 2, 1);
    ASSERT_EQ(f->Painter()->GetSelectKind(), 1);
    std::vector<Cell> found;
    for (int i = 0; i < 5; ++i) {
        f->mnuDataFindDownClick();
        found.push_back(Cursor(*f));
    }
    // alpha? no "e" in it; "first note", "beta", "has KEY word", then nothing further
    // inside the selection ("key" in row 3 lies outside).
    EXPECT_EQ(found, (std::vector<Cell>{{2, 0}, {1, 1}, {2, 1}, {2, 1}, {2, 1}}));
    EXPECT_EQ(f->StatusBar1->PanelText(0), u"見つかりません");
}

TEST_F(DataFindTest, AFoundCellOutOfViewScrollsTheSheetAndTheBarsFollow) {
    FillBigTable(300);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    MyGlobal->SetFindText(u"row 250");
    f->mnuDataFindDownClick();
    EXPECT_EQ(Cursor(*f), (Cell{2, 249}));
    EXPECT_GT(f->Painter()->GetTopRow(), 0);
    EXPECT_EQ(f->scr_Right->value(), f->Painter()->GetTopRow());
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:250/300 列:3");
}

TEST_F(DataFindTest, ACellThatCannotBeShownIsReportedAndTheCursorStays) {
    MakeNotes();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    TfrmData* f = Form();
    // ID and TITLE frozen, ID wider than the window: TITLE can never be shown.
    f->CurrentDB()->SetFdWidth(0, 5000);
    f->Painter()->SetSel(0, 0, 0);
    f->Painter()->SetSel(1, 0, 1);
    f->Painter()->ToggleFixCol();
    f->Painter()->ClearSel();
    MyGlobal->SetFindText(u"gamma");
    f->mnuDataFindDownClick();
    EXPECT_EQ(boxes_.Last().text, u"移動できません。ウィンドウ幅を広げてください。");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(Cursor(*f), (Cell{0, 0}));
}

TEST_F(DataFindTest, ColumnSearchMatchesNamesAndAliasesAndWrapsToTheCursorColumn) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    // EMP_NO EMP_NAME KANA_NAME MAIL DEPT_CD HIRE_DATE SALARY BONUS_RATE UPDATED_AT
    f->CurrentDB()->GetField(6)->SetAlias(u"給与額");
    MoveTo(*f, 3, 0);
    struct Step {
        const char16_t* text;
        bool found;
        int col;
    };
    const Step steps[] = {
        {u"name", true, 1},     // wraps from MAIL to the first match from the left
        {u"name", true, 2},
        {u"name", true, 1},
        {u"給与", true, 6},     // by alias
        {u"SALARY", true, 6},   // the only match: the cursor column itself
        {u"zzz", false, 6},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(f->FindField(s.text), s.found) << U16ToUtf8(s.text);
        EXPECT_EQ(Cursor(*f), (Cell{s.col, 0})) << U16ToUtf8(s.text);
    }
    EXPECT_EQ(f->StatusBar1->PanelText(1).substr(f->StatusBar1->PanelText(1).find(u"列")), u"列:7");

    // The dialog searches on each change and on "次へ", and says when nothing matched.
    MoveTo(*f, 0, 0);
    ModalDriver driver;
    std::vector<int> cols;
    QPoint at;
    driver.Then<TfrmFindField>([&](TfrmFindField& d) {
        at = d.frameGeometry().topLeft();
        EXPECT_EQ(U16(d.windowTitle()), u"フィールド検索");
        EXPECT_TRUE(d.lbl_FindUmu->isHidden());
        TypeOn(d.txt_Find, QStringLiteral("DA"));  // "D" finds DEPT_CD, "DA" HIRE_DATE
        cols.push_back(f->Painter()->GetCurCol());
        d.cmd_Next->click();
        cols.push_back(f->Painter()->GetCurCol());
        TypeOn(d.txt_Find, QStringLiteral("X"));
        EXPECT_FALSE(d.lbl_FindUmu->isHidden());
        EXPECT_EQ(U16(d.lbl_FindUmu->text()), u"該当フィールドは見つかりません");
        d.txt_Find->clear();
        EXPECT_TRUE(d.lbl_FindUmu->isHidden());
        d.cmd_Cancel->click();
    });
    Run(driver, [&] { Trigger(f->tbtn_FindField); }, 1);
    EXPECT_EQ(cols, (std::vector<int>{5, 8}));  // HIRE_DATE, then UPDATED_AT
    const QRect w = f->frameGeometry();
    EXPECT_EQ(at.y(), std::max(w.top(), 0));
}

TEST_F(DataFindTest, CellViewerShowsLineFeedPartsAsLines) {
    MakeNotes();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    TfrmData* f = Form();
    MoveTo(*f, 2, 2);
    ASSERT_EQ(f->Painter()->GetCurValue(), u"a\nb\nc");
    ModalDriver driver;
    driver.Then<TfrmDataDetail>([](TfrmDataDetail& d) {
        EXPECT_EQ(U16(d.windowTitle()), u"データ詳細");
        ASSERT_EQ(d.mem_Main->document()->blockCount(), 3);
        EXPECT_EQ(U16(d.mem_Main->document()->findBlockByNumber(2).text()), u"c");
        d.close();
    });
    Run(driver, [&] { Trigger(f->mnusDataDetail); }, 1);
}

TEST_F(DataFindTest, ProvisionalKeysAreChosenSavedWithTheLayoutAndCanBeTakenAway) {
    MakeNotes();
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    EXPECT_FALSE(Form()->CanSetKariKey());  // a primary key is never replaced
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_TRUE(f->CanSetKariKey());
    EXPECT_FALSE(f->tbtn_Edit->isEnabled());
    f->tbtn_Edit->setChecked(true);
    EXPECT_FALSE(f->IsEditMode());

    // Cancel changes nothing; OK with ID chosen (by a double click) makes it the key.
    for (const bool ok : {false, true}) {
        ModalDriver driver;
        driver.Then<TfrmFieldSel>([ok](TfrmFieldSel& d) {
            EXPECT_EQ(U16(d.windowTitle()), u"項目選択");
            ASSERT_EQ(d.lst_From->count(), 3);
            EXPECT_EQ(d.lst_To->count(), 0);
            d.cmd_SelClick();  // nothing selected
            EXPECT_EQ(d.lst_To->count(), 0);
            SetItemIndex(*d.lst_From, 0);
            emit d.lst_From->itemDoubleClicked(d.lst_From->item(0));
            ASSERT_EQ(d.lst_To->count(), 1);
            EXPECT_EQ(U16(d.lst_To->item(0)->text()), u"ID");
            (ok ? d.cmd_Ok : d.cmd_Quit)->click();
        });
        Run(driver, [&] { Trigger(f->mnuFileKariKey); }, 1);
        EXPECT_EQ(boxes_.Last().text, u"選択してください。");
        EXPECT_EQ(f->CurrentDB()->GetKeyMode(), ok ? 2 : 0);
        if (ok) {
            EXPECT_TRUE(f->CurrentDB()->IsLayoutChanged());
        }
    }
    EXPECT_EQ(f->CurrentDB()->GetField(0)->key, 2);
    EXPECT_EQ(f->CurrentDB()->GetField(1)->key, 0);
    EXPECT_TRUE(f->tbtn_Edit->isEnabled());
    EXPECT_TRUE(f->IsEditMode());  // the button was down
    EXPECT_EQ(f->Painter()->GetEditMode(), 1);

    // The keys go with the sheet's layout and are in force at the next opening.
    f->close();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    f = Form();
    EXPECT_EQ(f->CurrentDB()->GetKeyMode(), 2);
    EXPECT_EQ(f->CurrentDB()->GetField(0)->key, 2);
    EXPECT_TRUE(f->tbtn_Edit->isEnabled());
    EXPECT_TRUE(f->CanSetKariKey());

    // The key listed on the right, moved back: no key at all, and no editing.
    f->tbtn_Edit->setChecked(true);
    ASSERT_TRUE(f->IsEditMode());
    ModalDriver driver;
    driver.Then<TfrmFieldSel>([](TfrmFieldSel& d) {
        ASSERT_EQ(d.lst_To->count(), 1);
        EXPECT_EQ(U16(d.lst_To->item(0)->text()), u"ID");
        SetItemIndex(*d.lst_To, 0);
        d.cmd_CancelClick();
        EXPECT_EQ(d.lst_To->count(), 0);
        EXPECT_EQ(U16(d.lst_From->item(2)->text()), u"ID");  // at the end of the left list
        d.cmd_Ok->click();
    });
    Run(driver, [&] { Trigger(f->mnuFileKariKey); }, 1);
    EXPECT_EQ(f->CurrentDB()->GetKeyMode(), 0);
    EXPECT_EQ(f->CurrentDB()->GetField(0)->key, 0);
    EXPECT_FALSE(f->tbtn_Edit->isEnabled());
    EXPECT_FALSE(f->IsEditMode());
    EXPECT_EQ(f->Painter()->GetEditMode(), 0);
}

}  // namespace

namespace {

// A row whose key cannot name it is never deleted or updated: a RAW key (no
// literal names it) or a provisional key holding NULL. The row stays in the
// sheet as in the table, with a notice that says why, and the rows deleted
// before it stay deleted.
TEST_F(DataFindTest, ARowWhoseKeyCannotNameItIsNeitherDeletedNorUpdated) {
    const std::u16string_view notice = u"更新キーで行を特定できないため削除しませんでした。";
    auto stored = [](std::u16string_view table) {
        const int slot = DB->FindDB(u"", u"", 1);
        EXPECT_GE(DB->MakeDB(slot, u"DEMO", table, table, OBJ_TABLE), 0);
        const int n = DB->GetMyDB(slot) ? DB->GetMyDB(slot)->GetRecordCount() : -1;
        DB->DeleteDB(slot);
        return n;
    };
    auto deleteRows = [this](TfrmData& f, int r1, int r2) {
        f.tbtn_Edit->setChecked(true);
        ASSERT_TRUE(f.IsEditMode());
        f.Painter()->SetSel(-1, r1, 0);
        f.Painter()->SetSel(0, r2, 1);
        boxes_.Clear();
        if (r1 != r2) boxes_.Queue(IDYES);  // several records
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(f.pai_Sheet, &del);
    };

    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE RAWKEY (ID RAW(4) PRIMARY KEY, V VARCHAR2(10))"), 0);
    for (const char16_t* row : {u"HEXTORAW('0A0B'), 'a'", u"HEXTORAW('0C0D'), 'b'"})
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO RAWKEY VALUES (" + std::u16string(row) + u")"), 0);
    ASSERT_EQ(Open(u"RAWKEY"), RunResult::Done);
    deleteRows(*Form(), 0, 0);
    EXPECT_EQ(boxes_.Last().text, notice);
    EXPECT_EQ(Form()->CurrentDB()->GetRecordCount(), 2);
    EXPECT_EQ(stored(u"RAWKEY"), 2);
    MoveTo(*Form(), 1, 1);
    Type(*Form(), QStringLiteral("zz"));
    Key(*Form(), Qt::Key_Return);
    Key(*Form(), Qt::Key_Up);
    EXPECT_EQ(boxes_.Last().text, u"更新キーで行を特定できないため更新しませんでした。");
    EXPECT_EQ(DbValue(u"RAWKEY", 1, 1), u"b");
    Key(*Form(), Qt::Key_Escape);  // the refused row is dropped

    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE NULLKEY (K VARCHAR2(5), V VARCHAR2(5))"), 0);
    for (const char16_t* row : {u"'a', '1'", u"NULL, '2'", u"'c', '3'"})
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO NULLKEY VALUES (" + std::u16string(row) + u")"), 0);
    ASSERT_EQ(Open(u"NULLKEY"), RunResult::Done);
    TfrmData* f = Form();
    ModalDriver driver;
    driver.Then<TfrmFieldSel>([](TfrmFieldSel& d) {
        SetItemIndex(*d.lst_From, 0);
        d.cmd_SelClick();
        d.cmd_Ok->click();
    });
    Run(driver, [&] { Trigger(f->mnuFileKariKey); }, 1);
    ASSERT_EQ(f->CurrentDB()->GetKeyMode(), 2);
    ASSERT_EQ(f->CurrentDB()->GetValue(0, 2), u"");  // the NULL key comes last
    deleteRows(*f, 1, 2);
    EXPECT_EQ(boxes_.Last().text, notice);
    ASSERT_EQ(f->CurrentDB()->GetRecordCount(), 2);
    EXPECT_EQ(f->CurrentDB()->GetValue(1, 1), u"2");
    EXPECT_EQ(stored(u"NULLKEY"), 2);
}

TEST_F(DataFindTest, APendingRowIsWrittenBeforeASearchMovesOrTheKeysChange) {
    // A refused write keeps the cursor and shows only the database's notice.
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    MoveTo(*f, 1, 0);  // EMP_NAME is required
    Key(*f, Qt::Key_F2);
    for (int i = 0; i < 60; ++i) Key(*f, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    Key(*f, Qt::Key_Return);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    MyGlobal->SetFindText(f->CurrentDB()->GetValue(3, 1));  // the next row's mail
    const std::size_t before = boxes_.Count();
    const Cell at = Cursor(*f);
    f->mnuDataFindDownClick();
    EXPECT_EQ(Cursor(*f), at);
    EXPECT_TRUE(f->CurrentDB()->IsEditing());
    ASSERT_EQ(boxes_.Count(), before + 1);
    EXPECT_NE(boxes_.Last().text, u"移動できません。ウィンドウ幅を広げてください。");
    Key(*f, Qt::Key_Escape);
    f->close();

    // The keys a pending row was read with write it before they can change.
    MakeNotes();
    ASSERT_EQ(Open(u"NOTES"), RunResult::Done);
    f = Form();
    f->CurrentDB()->GetField(0)->key = 2;
    f->CurrentDB()->SetKeyMode(2);
    f->SelectTab(0);
    EditModeOn(*f);
    MoveTo(*f, 1, 0);
    Key(*f, Qt::Key_F2);
    Type(*f, QStringLiteral("!"));
    Key(*f, Qt::Key_Return);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    ModalDriver driver;
    driver.Then<TfrmFieldSel>([](TfrmFieldSel& d) { d.cmd_Quit->click(); });
    Run(driver, [&] { Trigger(f->mnuFileKariKey); }, 1);
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(DbValue(u"NOTES", 1, 0), u"alpha!");
}

}  // namespace

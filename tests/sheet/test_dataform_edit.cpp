// The data window's input: typing into a cell and writing the row, refused
// values, control keys that type nothing, pending rows that survive a failed
// close, the input method on an idle cell, the drag timer, Shift with a
// click, and what editing switches off.
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <array>

#include "DataFormFixture.h"

namespace {
constexpr int kName = 1, kHireDate = 5;  // EMP's columns

// Whether each command of the menu bar's menus and the tool bar is enabled.
std::vector<bool> CommandStates(const TfrmData& f) {
    std::vector<bool> states;
    for (const QMenu* menu : {f.mnuFile, f.mnuData})
        for (const QAction* a : menu->actions()) states.push_back(a->isEnabled());
    for (const QAction* a : f.ToolBar1->actions()) states.push_back(a->isEnabled());
    return states;
}
}  // namespace

TEST_F(DataFormTest, ATypedCellIsCommittedByDownAndWrittenToTheDatabase) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    MoveTo(*f, kName, 0);
    const std::vector<bool> idle = CommandStates(*f);
    ASSERT_TRUE(f->mnuFileReQuery->isEnabled());  // F5, Ctrl+F and F3 are live when idle
    ASSERT_TRUE(f->mnuDataFind->isEnabled());
    Type(*f, QStringLiteral("Tanaka"));
    ASSERT_TRUE(f->Editor()->IsEditing());
    EXPECT_EQ(f->Editor()->GetText(), u"Tanaka");
    // While the cell is edited the strip, the bars, menus, tool buttons and
    // so their short-cuts rest.
    EXPECT_FALSE(f->tab_Main->isEnabled());
    EXPECT_FALSE(f->scr_Bottom->isEnabled());
    EXPECT_FALSE(f->menuBar()->isEnabled());
    EXPECT_EQ(CommandStates(*f), std::vector<bool>(idle.size(), false));
    const int boxes = static_cast<int>(boxes_.Count());
    f->FormMouseWheelDown();
    f->FormMouseDown(Qt::RightButton, 0, 100, f->SheetTop() + 40);
    EXPECT_FALSE(f->popRightDet->isVisible());
    EXPECT_EQ(static_cast<int>(boxes_.Count()), boxes);

    Key(*f, Qt::Key_Down);
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(f->Painter()->GetCurRow(), 1);
    EXPECT_FALSE(f->CurrentDB()->IsEditing());  // the row was written when the cursor left it
    EXPECT_TRUE(f->tab_Main->isEnabled());
    EXPECT_EQ(CommandStates(*f), idle);
    EXPECT_EQ(f->CurrentDB()->GetValue(kName, 0), u"Tanaka");
    EXPECT_EQ(DbValue(u"EMP", kName, 0), u"Tanaka");
    EXPECT_EQ(f->StatusBar1->PanelText(1).substr(0, 4), u"行:2/");
}

TEST_F(DataFormTest, RefusedValuesAndCellsLeaveTheSheetAsItWas) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    const std::u16string before(f->CurrentDB()->GetValue(kHireDate, 0));
    MoveTo(*f, kHireDate, 0);
    Type(*f, QStringLiteral("abc"));
    Key(*f, Qt::Key_Return);
    EXPECT_EQ(boxes_.Last().text, u"データが不正です。");
    EXPECT_EQ(f->Painter()->GetCurCol(), kHireDate);  // the cursor stays
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(f->CurrentDB()->GetEditValue(kHireDate), before);
    // Escape drops the pending row.
    Key(*f, Qt::Key_Escape);
    EXPECT_FALSE(f->CurrentDB()->IsEditing());

    // A typed letter on a number starts empty; Escape keeps the value.
    const std::u16string number(f->CurrentDB()->GetValue(0, 0));
    MoveTo(*f, 0, 0);
    Type(*f, QStringLiteral("7"));
    EXPECT_EQ(f->Editor()->GetText(), u"7");
    Key(*f, Qt::Key_Escape);
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(f->CurrentDB()->GetValue(0, 0), number);

    // Edit mode off: typing starts nothing.
    f->tbtn_Edit->setChecked(false);
    Type(*f, QStringLiteral("x"));
    EXPECT_FALSE(f->Editor()->IsEditing());

    // A column the sheet cannot edit (a CLOB): F2 starts nothing.
    ASSERT_EQ(Open(u"TYPE_SAMPLE"), RunResult::Done);
    EditModeOn(*f);
    int other = -1;
    for (int c = 0; c < f->CurrentDB()->GetFieldCount() && other < 0; ++c)
        if (f->Painter()->GetFieldDef(c).type == FIELD_OTHER) other = c;
    ASSERT_GE(other, 0);
    MoveTo(*f, other, 0);
    Key(*f, Qt::Key_F2);
    EXPECT_EQ(boxes_.Last().text, u"編集できない項目です。");
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_TRUE(f->tab_Main->isEnabled());
}

// Keys whose text is a control character (Tab, Backspace, Escape, Ctrl
// with a letter) on an idle cell start no edit: the value stays, in the
// sheet and, once the cursor leaves the row, in the database. In the open
// editor they type nothing.
TEST_F(DataFormTest, AControlCharacterTypedOnACellNeverStartsAnEditNorChangesTheValue) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE KEEP (K NUMBER(2) PRIMARY KEY, S VARCHAR2(10), N NUMBER(5))"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO KEEP VALUES (1, 'abcdef', 42)"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO KEEP VALUES (2, 'second', 7)"), 0);
    ASSERT_EQ(Open(u"KEEP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        QString text;
    } keys[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, QStringLiteral("\t")},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")},
        {"Escape", Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01")},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("\x7f")},
    };
    for (const auto& k : keys) {
        for (int col : {1, 2}) {
            SCOPED_TRACE(std::string(k.name) + " on column " + std::to_string(col));
            MoveTo(*f, col, 0);
            Key(*f, k.key, k.mods, k.text);
            EXPECT_FALSE(f->Editor()->IsEditing());
            Key(*f, Qt::Key_Down);
            EXPECT_FALSE(f->CurrentDB()->IsEditing());
            EXPECT_EQ(f->CurrentDB()->GetValue(1, 0), u"abcdef");
            EXPECT_EQ(f->CurrentDB()->GetValue(2, 0), u"42");
        }
    }
    EXPECT_EQ(DbValue(u"KEEP", 1, 0), u"abcdef");
    EXPECT_EQ(DbValue(u"KEEP", 2, 0), u"42");
    EXPECT_EQ(boxes_.Count(), 0u);

    // In the open editor they type nothing either (Ctrl+Backspace sends DEL).
    for (const auto& k : keys) {
        if (k.key == Qt::Key_Escape || k.key == Qt::Key_Backspace) continue;  // they end the edit or delete
        SCOPED_TRACE(std::string(k.name) + " in the editor");
        MoveTo(*f, 1, 1);
        Key(*f, Qt::Key_F2);
        ASSERT_TRUE(f->Editor()->IsEditing());
        Key(*f, k.key, k.mods, k.text);
        EXPECT_EQ(f->Editor()->GetText(), u"second");
        Key(*f, Qt::Key_Escape);
        Key(*f, Qt::Key_Escape);
    }
    MoveTo(*f, 1, 1);
    Key(*f, Qt::Key_F2);
    Key(*f, Qt::Key_Backspace, Qt::ControlModifier, QStringLiteral("\x7f"));
    EXPECT_EQ(f->Editor()->GetText().find(u'\x7f'), std::u16string::npos);
}

TEST_F(DataFormTest, APendingRowSurvivesAFailedCloseOfTheWindowAndOfItsTab) {
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    // The name is required: an empty one cannot be written.
    MoveTo(*f, kName, 0);
    Key(*f, Qt::Key_F2);
    ASSERT_TRUE(f->Editor()->IsEditing());
    for (int i = 0; i < 60; ++i) Key(*f, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_EQ(f->Editor()->GetText(), u"");
    Key(*f, Qt::Key_Return);  // stores into the edit buffer, stays in the row
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    const int before = static_cast<int>(boxes_.Count());

    f->close();
    EXPECT_GT(static_cast<int>(boxes_.Count()), before);  // the database's refusal was shown
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(MyGlobal->GetWinUse(0));
    EXPECT_TRUE(f->CurrentDB()->IsEditing());
    f->mnusTabDelClick();
    EXPECT_EQ(f->TabCount(), 2);
    // Nor does edit mode end under it (outside it the row could not be written).
    f->tbtn_Edit->setChecked(false);
    EXPECT_TRUE(f->tbtn_Edit->isChecked());
    EXPECT_TRUE(f->IsEditMode());
    EXPECT_TRUE(f->CurrentDB()->IsEditing());
    // Nor is the sheet replaced or the program closed under it.
    EXPECT_EQ(Open(u"SALES", OBJ_TABLE, 0, false), RunResult::Failed);
    EXPECT_EQ(f->CurrentDB()->GetName(), u"EMP");
    EXPECT_FALSE(main_->CommitDataForms());
    // Escape drops the row; a good one is written as edit mode ends.
    Key(*f, Qt::Key_Escape);
    Key(*f, Qt::Key_F2);
    Type(*f, QStringLiteral("2"));
    Key(*f, Qt::Key_Return);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    const std::u16string name(f->CurrentDB()->GetValue(kName, 0));
    f->tbtn_Edit->setChecked(false);
    EXPECT_FALSE(f->IsEditMode());
    EXPECT_FALSE(f->CurrentDB()->IsEditing());
    EXPECT_EQ(DbValue(u"EMP", kName, 0), name);
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_FALSE(MyGlobal->GetWinUse(0));
}

TEST_F(DataFormTest, TheInputMethodComposesAtTheIdleCellAndItsTextStartsTheEdit) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    MoveTo(*f, kName, 1);
    const EDIT_CELL_REC& cell = f->GetEditCell();
    QInputMethodEvent compose(QStringLiteral("とうきょう"), {});
    QApplication::sendEvent(f->pai_Sheet, &compose);
    EXPECT_EQ(f->pai_Sheet->Preedit(), QStringLiteral("とうきょう"));
    EXPECT_FALSE(f->Editor()->IsEditing());
    const QRect caret = f->pai_Sheet->CaretRect();
    EXPECT_GE(caret.x(), cell.x);
    EXPECT_LT(caret.x(), cell.x + cell.width);
    EXPECT_EQ(caret.y() + f->SheetTop() >= cell.y && caret.y() + f->SheetTop() < cell.y + cell.rowHeight, true);

    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("東京"));
    QApplication::sendEvent(f->pai_Sheet, &commit);
    ASSERT_TRUE(f->Editor()->IsEditing());
    EXPECT_EQ(f->Editor()->GetText(), u"東京");

    // A Ctrl stroke that typed nothing (Ctrl+Home) leaves no Ctrl behind for
    // the text committed next: its first character starts the edit.
    Key(*f, Qt::Key_Escape);
    ASSERT_FALSE(f->Editor()->IsEditing());
    Key(*f, Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(f->Painter()->GetCurRow(), 0);
    QInputMethodEvent next;
    next.setCommitString(QStringLiteral("大阪"));
    QApplication::sendEvent(f->pai_Sheet, &next);
    ASSERT_TRUE(f->Editor()->IsEditing());
    EXPECT_EQ(f->Editor()->GetText(), u"大阪");
}

// A character outside the basic plane (two UTF-16 units) typed as the last
// one that fits, from the keyboard or committed by the input method, goes
// in whole or not at all.
TEST_F(DataFormTest, ASurrogatePairTypedAtTheLimitGoesInWholeOrNotAtAll) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE PAIRS (K NUMBER(2) PRIMARY KEY, S VARCHAR2(4))"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO PAIRS VALUES (1, NULL)"), 0);
    ASSERT_EQ(Open(u"PAIRS"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    const QString pair = QString::fromUtf16(u"\U0002000B");  // 𠀋
    const struct {
        QString before;  // typed first, one key a character
        bool ime;        // the pair committed by the input method, else one key stroke
        std::u16string value;
    } cases[] = {
        {QStringLiteral("abc"), false, u"abc"},
        {QStringLiteral("abc"), true, u"abc"},
        {QStringLiteral("ab"), false, u"ab\U0002000B"},
        {QStringLiteral("ab"), true, u"ab\U0002000B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.toStdString() + (c.ime ? " ime" : " key"));
        MoveTo(*f, 1, 0);
        Type(*f, c.before);
        if (c.ime) {
            QInputMethodEvent commit;
            commit.setCommitString(pair);
            QApplication::sendEvent(f->pai_Sheet, &commit);
        } else {
            Key(*f, Qt::Key_unknown, Qt::NoModifier, pair);
        }
        EXPECT_EQ(f->Editor()->GetText(), c.value);
        Key(*f, Qt::Key_Return);
        EXPECT_EQ(f->CurrentDB()->GetEditValue(1), c.value);
        Key(*f, Qt::Key_Escape);  // the row is dropped
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DataFormTest, TheDragTimerSpeedsUpWhileTheMouseStaysAndSlowsWhenItComesBack) {
    FillBigTable(200);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_TRUE(f->scr_Right->isEnabled());
    // A row selection from a row number, dragged below the sheet.
    const int rowY = f->SheetTop() + 30;
    f->FormMouseDown(Qt::LeftButton, 0, 5, rowY);
    ASSERT_EQ(f->Painter()->GetDragMode(), 2);
    const int below = f->scr_Right->y() + f->scr_Right->height() + 20;
    f->FormMouseMove(0, 5, below);
    EXPECT_TRUE(f->Timer1->isActive());
    std::vector<int> intervals;
    for (int i = 0; i < 25; ++i) {
        f->Timer1Timer();
        intervals.push_back(f->TimerInterval());
    }
    EXPECT_EQ(std::vector<int>(intervals.begin(), intervals.begin() + 3), (std::vector<int>{670, 640, 610}));
    EXPECT_EQ(intervals.back(), 10);
    EXPECT_EQ(f->scr_Right->value(), 25);  // one row per tick
    f->FormMouseMove(0, 5, below - 5);     // back towards the sheet
    f->Timer1Timer();
    EXPECT_EQ(f->TimerInterval(), 210);
    f->FormMouseUp(Qt::LeftButton, 0, 5, below - 5);
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->TimerInterval(), 210);  // the next drag starts with the last interval
    // That tick still scrolled; the wheel moves one row per notch.
    EXPECT_EQ(f->scr_Right->value(), 26);
    f->FormMouseWheelUp();
    EXPECT_EQ(f->scr_Right->value(), 25);
}

// Shift with a click extends the selection from where it began, as Shift
// with the arrows and dragging do: cells, whole rows and whole columns.
TEST_F(DataFormTest, AShiftClickExtendsTheSelectionFromWhereItBegan) {
    FillBigTable(10);
    ASSERT_EQ(Open(u"BIG_TABLE"), RunResult::Done);
    TfrmData* f = Form();
    using Sel = std::array<int, 4>;
    auto selection = [f] {
        Sel s{};
        f->Painter()->GetSelection(s[0], s[1], s[2], s[3]);
        return s;
    };
    const int lastCol = f->CurrentDB()->GetFieldCount() - 1;

    ClickCell(*f, 1, 1);
    ClickCell(*f, 3, 4, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (Sel{1, 1, 3, 4}));
    Key(*f, Qt::Key_Down, Qt::ShiftModifier);  // the keys go on from the clicked cell
    EXPECT_EQ(selection(), (Sel{1, 1, 3, 5}));
    ClickCell(*f, 2, 0, Qt::ShiftModifier);  // back above where it began
    EXPECT_EQ(selection(), (Sel{1, 0, 2, 1}));
    Key(*f, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
    EXPECT_EQ(ClipboardText(), u"C1\tRow 1\r\nC2\tRow 2\r\n");
    ClickCell(*f, 2, 3);  // a plain click starts afresh
    EXPECT_EQ(selection(), (Sel{2, 3, 2, 3}));

    ClickCell(*f, -1, 2);
    ClickCell(*f, -1, 5, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (Sel{0, 2, lastCol, 5}));
    ClickCell(*f, 1, -1);
    ClickCell(*f, 3, -1, Qt::ShiftModifier);
    EXPECT_EQ(selection(), (Sel{1, 0, 3, 9}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

// A line copied with its line end (as a terminal or an editor copies a line)
// pasted into the open editor is one value, as pasted onto an idle cell: the
// line end does not go into the value. Text of several lines keeps them.
TEST_F(DataFormTest, ALinePastedIntoTheEditorWithItsLineEndIsOneValue) {
    constexpr int kSalary = 6;
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    EditModeOn(*f);
    ASSERT_EQ(f->Painter()->GetFieldDef(kSalary).type, FIELD_NUMBER);
    struct Case {
        int col;
        QString clip;
        std::u16string stored;
    };
    const Case cases[] = {
        {kName, QStringLiteral("Kim\n"), u"Kim"},
        {kSalary, QStringLiteral("123\n"), u"123"},
        {kSalary, QStringLiteral("124\r\n"), u"124"},
        {kName, QStringLiteral("a\nb\n"), u"a\r\nb\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip.toStdString());
        boxes_.Clear();
        MoveTo(*f, c.col, 0);
        Key(*f, Qt::Key_F2);
        Key(*f, Qt::Key_Home, Qt::ShiftModifier);
        GiveClipboardText(c.clip);
        Key(*f, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        Key(*f, Qt::Key_Return);
        Key(*f, Qt::Key_Down);
        EXPECT_EQ(boxes_.Count(), 0u);
        EXPECT_FALSE(f->CurrentDB()->IsEditing());
        EXPECT_EQ(DbValue(u"EMP", c.col, 0), c.stored);
    }
}

// The filter and sort builder on a record set of its own.
#include <QCheckBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>

#include "WhereFixture.h"
#include "model/RecordSetFixture.h"
#include "model/ConditionList.h"

namespace {

// Builds twelve columns, the first five typed and one with a double quote in its name, so the
// grid, sort keys and quoting have something to work on.
class WhereTest : public WhereFolderTest {
protected:
    void SetUp() override {
        WhereFolderTest::SetUp();
        SetColumns(db_, {{u"ID", FIELD_NUMBER}, {u"NAME", FIELD_TEXT}, {u"HIRED", FIELD_DATE},
                         {u"STAMP", FIELD_TIMESTAMP}, {u"A\"B", FIELD_TEXT}, {u"C6"}, {u"C7"}, {u"C8"}, {u"C9"},
                         {u"C10"}, {u"C11"}, {u"C12"}});
        // A date given without a year takes 2024, as the "1/5 9:30" case shows.
        db_.SetYear(u"2024");
    }
    CMyDB db_;
};

TEST_F(WhereTest, GridListsTheColumnsUnderTheTitles) {
    TfrmWhere d;
    // -1 gives no cursor column, so the first column's condition cell becomes current.
    d.SetData(&db_, -1);
    Show(d);
    EXPECT_EQ(U16(d.windowTitle()), u"抽出条件設定");
    const std::u16string titles[] = {u"No", u"フィールド名", u"条件", u"昇順", u"降順"};
    // Fixed pixel widths of the five grid columns.
    const int widths[] = {30, 157, 182, 36, 34};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(U16(d.gri_MakeWhere->horizontalHeaderItem(c)->text()), titles[c]);
        EXPECT_EQ(d.gri_MakeWhere->columnWidth(c), widths[c]);
    }
    ASSERT_EQ(d.gri_MakeWhere->rowCount(), 12);
    // Grid row index 2 is the third column, HIRED. Both of its sort cells show the double-click
    // prompt until one is picked.
    const std::u16string row3[] = {u"3", u"HIRED", u"", u"▲ダブルクリックで選択", u"▲ダブルクリックで選択"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(U16(d.gri_MakeWhere->item(2, c)->text()), row3[c]);
        // Only the condition column takes typing.
        EXPECT_EQ((d.gri_MakeWhere->item(2, c)->flags() & Qt::ItemIsEditable) != 0, c == 2) << c;
    }
    EXPECT_EQ(U16(d.txt_Sort->text()), u"(キー項目で昇順に並べる)");
    EXPECT_FALSE(d.cmd_UpWhere->isEnabled());
    EXPECT_FALSE(d.cmd_UpWhereAdd->isEnabled());
    EXPECT_FALSE(d.cmd_WhereUndo->isEnabled());
    EXPECT_EQ(U16(d.mnuEditPaste->title()), u"整形貼り付け");
    EXPECT_TRUE(d.mnuEditPasteQuote->isEnabled());
    EXPECT_TRUE(d.mnuEditPasteNumber->isEnabled());
    // Without a cursor column the first column's condition cell is current.
    EXPECT_EQ(d.gri_MakeWhere->currentRow(), 0);
    EXPECT_EQ(d.gri_MakeWhere->currentColumn(), 2);
}

TEST_F(WhereTest, ConditionListIsReadIntoMemoSortKeysAndAnUncheckedSwitch) {
    struct Case {
        std::vector<std::u16string> lines;
        int columns;  // the sheet's column count
        std::vector<std::u16string> memo;
        std::u16string sortText;
    };
    // A --&&SQLSORT line gives 1-based column numbers, each with an optional desc, and the sort
    // text shows at most ten keys. No --&& line reaches the memo, not even an indented one.
    const Case cases[] = {
        // Column 5 lies beyond a sheet of 3 columns: the keys stop there.
        {{u"--&&SQLSORT,2 desc,5", u"    \"ID\" = 1"}, 3, {u"    \"ID\" = 1"}, u"NAME desc"},
        {{u"--&&SQLSORT,3,1 desc"}, 12, {}, u"HIRED,ID desc"},
        {{u"--&&SQLFULLDATA", u"a = 1", u"", u"and b = 2"}, 12, {u"a = 1", u"", u"and b = 2"},
         u"(キー項目で昇順に並べる)"},
        {{u"  --&&SQLOTHER", u"x = 1"}, 12, {u"x = 1"}, u"(キー項目で昇順に並べる)"},
        {{u"--&&SQLSORT,1,2,3,4,5,6,7,8,9,10,11,12"}, 12, {}, u"ID,NAME,HIRED,STAMP,A\"B,C6,C7,C8,C9,C10"},
    };
    for (const Case& c : cases) {
        CMyDB db;
        CMyField fields;
        // The record set gets only the first columns fields of the fixture's twelve, so any sort
        // key past them is dropped.
        for (int i = 0; i < c.columns; ++i) fields.Add(*db_.GetField(i));
        db.SetFields(fields);
        SetLines(*db.GetWhere(1), c.lines);
        TfrmWhere d;
        d.SetData(&db, -1);
        Show(d);
        SCOPED_TRACE(U16ToUtf8(c.lines.front()));
        EXPECT_EQ(d.GetMemoLines(), c.memo);
        EXPECT_EQ(U16(d.txt_Sort->text()), c.sortText);
        EXPECT_FALSE(d.chk_NoWhere->isChecked());
        // The stored lines come back unchanged; the --&& lines are left out only of what the
        // dialog shows.
        EXPECT_EQ(ListLines(db.GetWhere()), c.lines);  // reading changes nothing
    }
}

TEST_F(WhereTest, GridConditionsBecomeLinesByTheColumnsType) {
    struct Case {
        int row;
        std::u16string cond;
        std::u16string line;  // empty: no line, the notice instead
    };
    // Numbers go in bare, text in single quotes with ' doubled, and the is-null words keep their
    // case. Dates are padded to two digits and formatted to the precision given. A date without a
    // day, or a timestamp that is not one, is refused. A double quote in a column name is doubled,
    // while one in a value stays single.
    const Case cases[] = {
        {1, u"10", u"    \"ID\" = 10"},
        {2, u"O'Brien", u"    \"NAME\" = 'O''Brien'"},
        {2, u"not null", u"    \"NAME\" is not null"},
        {2, u"Null", u"    \"NAME\" is Null"},
        {3, u"2024/1/5", u"    \"HIRED\" = to_date('2024/01/05','YYYY/MM/DD')"},
        {3, u"1/5 9:30", u"    \"HIRED\" = to_date('2024/01/05 09:30','YYYY/MM/DD HH24:MI')"},
        {3, u"2024/1/5 9:30:15", u"    \"HIRED\" = to_date('2024/01/05 09:30:15','YYYY/MM/DD HH24:MI:SS')"},
        {3, u"2024/1", u""},
        {4, u"2024/1/5 9:30:15.25",
         u"    \"STAMP\" = to_timestamp('2024/01/05 09:30:15.25','YYYY/MM/DD HH24:MI:SS.FF')"},
        {4, u"abc", u""},
        {5, u"x\"y", u"    \"A\"\"B\" = 'x\"y'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.cond));
        TfrmWhere d;
        d.SetData(&db_, -1);
        Show(d);
        // Cleared so that the count below covers this apply only.
        boxes_.Clear();
        d.SetCondition(c.row, c.cond);
        // Argument 0 replaces the memo with the grid's lines, and 1 appends them to it.
        d.cmd_UpWhereClick(0);
        // An empty expected line means a refused condition: the memo stays empty and one notice
        // box is shown.
        if (c.line.empty()) {
            EXPECT_EQ(d.GetMemoLines(), std::vector<std::u16string>{});
            ASSERT_EQ(boxes_.Count(), 1u);
            EXPECT_EQ(boxes_.Last().caption, u"注意");
            EXPECT_EQ(boxes_.Last().text, u"不正なデータです。");
        } else {
            EXPECT_EQ(d.GetMemoLines(), std::vector<std::u16string>{c.line});
            EXPECT_EQ(boxes_.Count(), 0u);
        }
    }
}

TEST_F(WhereTest, ApplyReplacesOrAppendsInColumnOrderAndUndoBringsTheMemoBack) {
    TfrmWhere d;
    d.SetData(&db_, -1);
    Show(d);
    const std::vector<std::u16string> typed = {u"-- 社員の条件", u"    \"NAME\" like '山%'"};
    d.SetMemoLines(typed);
    // The conditions are set out of order, yet the lines still come in column order ID, NAME,
    // HIRED. The first line is indented by four spaces and the rest start with "and".
    d.SetCondition(3, u"2024/1/5");
    d.SetCondition(2, u"bad date is fine here");
    // STAMP refuses this text with one box, but the other three rows still give their lines.
    d.SetCondition(4, u"not a time");  // refused; the other rows still give lines
    d.SetCondition(1, u"7");
    boxes_.Clear();
    d.cmd_UpWhereClick(0);
    EXPECT_EQ(boxes_.Count(), 1u);
    const std::vector<std::u16string> replaced = {u"    \"ID\" = 7", u"and \"NAME\" = 'bad date is fine here'",
                                                  u"and \"HIRED\" = to_date('2024/01/05','YYYY/MM/DD')"};
    EXPECT_EQ(d.GetMemoLines(), replaced);
    EXPECT_TRUE(d.cmd_WhereUndo->isEnabled());
    // The undo copy: UTF-16LE with its mark, one CR LF line per memo line.
    const std::string undo = ReadBytes(project_ + u"_TMP_WhereUndo.tmp");
    EXPECT_EQ(undo.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(undo.size(), 2 + 2 * (typed[0].size() + typed[1].size() + 4));

    // Undo reads that file back and gives the memo as it was before the apply.
    d.cmd_WhereUndoClick();
    EXPECT_EQ(d.GetMemoLines(), typed);

    d.SetCondition(4, u"");
    d.SetCondition(2, u"");
    d.SetCondition(3, u"");
    // Only ID is left, and the append keeps the typed lines, starting even its first added line
    // with "and".
    d.cmd_UpWhereClick(1);
    EXPECT_EQ(d.GetMemoLines(), (std::vector<std::u16string>{typed[0], typed[1], u"and \"ID\" = 7"}));
    d.cmd_WhereUndoClick();
    EXPECT_EQ(d.GetMemoLines(), typed);
}

TEST_F(WhereTest, UndoKeepsTheByteOrderMarksThatStartTheMemo) {
    TfrmWhere d;
    d.SetData(&db_, -1);
    Show(d);
    // Two marks open the first line and one mark is the whole second line. Undo must keep them
    // all, apart from the mark the file itself starts with.
    const std::vector<std::u16string> typed = {u"\uFEFF\uFEFF\"ID\" = 1", u"\uFEFF"};
    d.SetMemoLines(typed);
    d.cmd_UpWhereClick(0);
    d.cmd_WhereUndoClick();
    EXPECT_EQ(d.GetMemoLines(), typed);
}

TEST_F(WhereTest, UndoWithoutItsFileDoesNothing) {
    TfrmWhere d;
    d.SetData(&db_, -1);
    Show(d);
    d.SetMemoLines({u"a = 1"});
    // No apply has written an undo file, so undo leaves the memo alone and shows no box.
    d.cmd_WhereUndoClick();
    EXPECT_EQ(d.GetMemoLines(), std::vector<std::u16string>{u"a = 1"});
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(WhereTest, SortKeysByDoubleClickAreWrittenInOrderWithTheirDirection) {
    TfrmWhere d;
    d.SetData(&db_, -1);
    Show(d);
    // Grid column 3 (ascending) of row 3 gives HIRED and column 4 (descending) of row 1 gives "ID
    // desc", in the order clicked.
    d.gri_MakeWhereDblClick(3, 3);
    d.gri_MakeWhereDblClick(1, 4);
    d.gri_MakeWhereDblClick(2, 2);  // the condition column adds nothing
    EXPECT_EQ(U16(d.txt_Sort->text()), u"HIRED,ID desc");
    // A column that is already a key is refused with a notice, and the count stays 2.
    d.gri_MakeWhereDblClick(1, 3);
    EXPECT_EQ(boxes_.Last().text, u"既に設定されています。");
    EXPECT_EQ(d.GetSortCount(), 2);
    // Nine more rows are tried, but the keys stop at ten and a notice is given for the rest.
    for (int row = 4; row <= 12; ++row) d.gri_MakeWhereDblClick(row, 3);
    EXPECT_EQ(d.GetSortCount(), 10);
    EXPECT_EQ(boxes_.Last().text, u"これ以上ソート条件の追加はできません。");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    // Each delete removes the last key, so 10 and 11 go and eight keys remain.
    d.cmd_SortDelClick();
    d.cmd_SortDelClick();
    EXPECT_EQ(d.GetSortCount(), 8);
    // OK writes the keys as one --&&SQLSORT line of 1-based column numbers.
    d.cmd_OkClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(ListLines(db_.GetWhere()), std::vector<std::u16string>{u"--&&SQLSORT,3,1 desc,4,5,6,7,8,9"});

    TfrmWhere again;
    again.SetData(&db_, -1);
    Show(again);
    EXPECT_EQ(again.GetSortCount(), 8);
    // Clearing all keys brings back the default key-order text.
    again.cmd_SortClrClick();
    EXPECT_EQ(U16(again.txt_Sort->text()), u"(キー項目で昇順に並べる)");
}

TEST_F(WhereTest, SwitchOffWritesFullDataFirstAndReopensUnchecked) {
    SetLines(*db_.GetWhere(1), {u"--&&SQLSORT,2", u"a = 1"});
    TfrmWhere d;
    d.SetData(&db_, -1);
    Show(d);
    // The memo is disabled while the switch is checked.
    d.chk_NoWhere->setChecked(true);
    EXPECT_FALSE(d.mem_Main->isEnabled());
    d.cmd_OkClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_FALSE(d.isVisible());
    // The --&&SQLFULLDATA line goes first, and the lines already stored are kept after it.
    EXPECT_EQ(ListLines(db_.GetWhere()),
              (std::vector<std::u16string>{u"--&&SQLFULLDATA", u"--&&SQLSORT,2", u"a = 1"}));

    TfrmWhere again;
    again.SetData(&db_, -1);
    Show(again);
    // On reopening, the switch reads as unchecked and the memo shows only the condition line.
    EXPECT_FALSE(again.chk_NoWhere->isChecked());
    EXPECT_TRUE(again.mem_Main->isEnabled());
    EXPECT_EQ(again.GetMemoLines(), std::vector<std::u16string>{u"a = 1"});
}

TEST_F(WhereTest, TypedButUnappliedConditionIsAskedAboutBeforeReading) {
    SetLines(*db_.GetWhere(1), {u"a = 1"});
    TfrmWhere d;
    // Column 1 under the cursor makes row 1 (NAME) of the condition column current.
    d.SetData(&db_, 1);  // the data window's cursor on NAME
    Show(d);
    EXPECT_EQ(d.gri_MakeWhere->currentRow(), 1);
    EXPECT_EQ(d.gri_MakeWhere->currentColumn(), 2);
    TypeIntoGrid(d, QStringLiteral("x"));
    // Typing into a cell without applying it marks the dialog unapplied and enables both apply
    // buttons.
    EXPECT_TRUE(d.IsUnapplied());
    EXPECT_TRUE(d.cmd_UpWhere->isEnabled());
    EXPECT_TRUE(d.cmd_UpWhereAdd->isEnabled());

    // The queued answer No stops OK: the dialog stays open, the result is 0 and the list is left
    // alone.
    boxes_.Queue(IDNO);
    d.cmd_OkClick();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"確認");
    EXPECT_EQ(boxes_.Last().text, u"条件追加のデータが破棄します。\nよろしいですか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation);
    EXPECT_EQ(d.GetResult(), 0);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(ListLines(db_.GetWhere()), std::vector<std::u16string>{u"a = 1"});

    // Applying clears the question; the typed text reached its cell.
    d.cmd_UpWhereClick(1);
    EXPECT_FALSE(d.IsUnapplied());
    EXPECT_EQ(d.GetCondition(2), u"x");
    // After Yes, the "y" typed after the apply is lost, and only "x" reaches the list.
    TypeIntoGrid(d, QStringLiteral("y"));
    boxes_.Queue(IDYES);
    d.cmd_OkClick();
    EXPECT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(ListLines(db_.GetWhere()), (std::vector<std::u16string>{u"a = 1", u"and \"NAME\" = 'x'"}));
}

TEST_F(WhereTest, CancelLeavesTheListAndCloseStoresPlaceAndAidHeight) {
    SetLines(*db_.GetWhere(1), {u"a = 1"});
    {
        TfrmWhere d;
        // Column 99 does not exist, so no grid row is picked.
        d.SetData(&db_, 99);  // outside the columns: no initial row
        Show(d);
        d.SetMemoLines({u"b = 2"});
        d.gri_MakeWhereDblClick(1, 3);
        d.SetPanel3Height(120);
        d.setGeometry(40, 50, 600, 420);
        // Cancel writes nothing to the list, but closing still stores the size and the panel
        // height for the next dialog.
        d.cmd_CancelClick();
        EXPECT_EQ(d.GetResult(), 0);
        EXPECT_FALSE(d.isVisible());
    }
    EXPECT_EQ(ListLines(db_.GetWhere()), std::vector<std::u16string>{u"a = 1"});
    const FormRect r = MyGlobal->GetFormPos(1);
    EXPECT_EQ(r.width, 600);
    EXPECT_EQ(r.height, 420);
    EXPECT_EQ(MyGlobal->GetWhereHeight(), 120);

    TfrmWhere next;
    next.SetData(&db_, -1);
    Show(next);
    EXPECT_EQ(next.width(), 600);
    EXPECT_EQ(next.height(), 420);
    EXPECT_EQ(next.GetPanel3Height(), 120);
}

TEST_F(WhereTest, MemoTabStopIsTheSettingInAverageCharacterWidths) {
    // Settings 2 and 8 are used as they are, while 0 and 9 fall back to four characters.
    for (const auto& [setting, chars] : {std::pair{2, 2}, std::pair{8, 8}, std::pair{0, 4}, std::pair{9, 4}}) {
        MyGlobal->SetTabSpcSu(setting);
        TfrmWhere d;
        d.SetData(&db_, -1);
        Show(d);
        EXPECT_EQ(d.mem_Main->tabStopDistance(), chars * d.mem_Main->fontMetrics().averageCharWidth()) << setting;
    }
}

}  // namespace

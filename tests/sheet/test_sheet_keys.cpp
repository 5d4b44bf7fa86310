// The sheet's input side: keys, cursor moves and scrolling, the mouse,
// starting and ending a cell edit, frozen columns and the local sort.
#include "SheetFixture.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/Input.h"

namespace {

class SheetKeysTest : public SheetTest {
protected:
    void SetView(int col, int row, int top, int left) {
        DATA_TAB_REC rec;
        sheet_.GetState(rec);
        rec.curCol = col;
        rec.curRow = row;
        rec.topRow = top;
        rec.leftCol = left;
        sheet_.SetState(rec);
        Paint();
    }
    std::array<int, 4> Selection() const {
        std::array<int, 4> s{};
        sheet_.GetSelection(s[0], s[1], s[2], s[3]);
        return s;
    }
};

TEST_F(SheetKeysTest, KeysMoveTheCursorAndScrollAsTheTableSays) {
    struct Case {
        const char* what;
        int rows, cols, editMode, moveRet;
        int col, row, top, left;
        bool pending;
        int key;
        int ecol, erow, kind, etop, eleft, moved;
    };
    const Case cases[] = {
        {"PgDn near the end", 50, 3, 0, 0, 1, 45, 26, 0, false, VK_NEXT, 1, 49, kScrollRows, 30, 0, 1},
        {"PgUp near the top", 50, 3, 0, 0, 1, 10, 0, 0, false, VK_PRIOR, 1, 0, kScrollNone, 0, 0, 1},
        {"Down below the page", 50, 3, 0, 0, 0, 19, 0, 0, false, VK_DOWN, 0, 20, kScrollRows, 1, 0, 1},
        {"Up above the page", 50, 3, 0, 0, 0, 5, 5, 0, false, VK_UP, 0, 4, kScrollRows, 4, 0, 1},
        {"Down at the last row", 5, 3, 0, 0, 0, 4, 0, 0, false, VK_DOWN, 0, 4, kScrollNone, 0, 0, 0},
        {"Down reaches the append row", 5, 3, 1, 0, 0, 4, 0, 0, false, VK_DOWN, 0, 5, kScrollNone, 0, 0, 1},
        {"Right at the last column", 10, 3, 0, 0, 2, 3, 0, 0, false, VK_RIGHT, 2, 3, kScrollNone, 0, 0, 0},
        {"Right wraps to the next row", 10, 3, 0, 1, 2, 3, 0, 0, false, VK_RIGHT, 0, 4, kScrollNone, 0, 0, 1},
        {"Left wraps to the row above", 10, 3, 0, 1, 0, 3, 0, 0, false, VK_LEFT, 2, 2, kScrollNone, 0, 0, 1},
        {"Left at column 0", 10, 3, 0, 0, 0, 3, 0, 0, false, VK_LEFT, 0, 3, kScrollNone, 0, 0, 0},
        {"Enter does not wrap a pending row", 10, 3, 1, 1, 2, 3, 0, 0, true, VK_RETURN, 2, 3, kScrollNone, 0, 0, 0},
        {"Enter moves right in a pending row", 10, 3, 1, 1, 1, 3, 0, 0, true, VK_RETURN, 2, 3, kScrollNone, 0, 0, 1},
        {"End scrolls the last column in", 10, 10, 0, 0, 0, 0, 0, 0, false, VK_END, 9, 0, kScrollCols, 0, 4, 1},
        {"Home scrolls back", 10, 10, 0, 0, 9, 0, 0, 4, false, VK_HOME, 0, 0, kScrollCols, 0, 0, 1},
        {"Right into a hidden column", 10, 10, 0, 0, 5, 0, 0, 0, false, VK_RIGHT, 6, 0, kScrollCols, 0, 1, 1},
        {"Left into a scrolled-off column", 10, 10, 0, 0, 4, 0, 0, 4, false, VK_LEFT, 3, 0, kScrollCols, 0, 3, 1},
        {"Escape drops the pending row", 10, 3, 1, 0, 1, 3, 0, 0, true, VK_ESCAPE, 1, 3, kScrollBoth, 0, 0, 0},
        {"Escape without a pending row", 10, 3, 1, 0, 1, 3, 0, 0, false, VK_ESCAPE, 1, 3, kScrollNone, 0, 0, 0},
        {"Another key", 10, 3, 0, 0, 1, 3, 0, 0, false, VK_F2, 1, 3, kScrollNone, 0, 0, 0},
    };
    for (const Case& c : cases) {
        MyGlobal->SetEditMoveRet(c.moveRet);
        MakeGrid(c.cols, 60, c.rows, c.editMode);
        if (c.pending) {
            ASSERT_EQ(db_.LoadRow(c.row), 0);
        }
        SetView(c.col, c.row, c.top, c.left);
        const MOVE_REC& m = sheet_.KeyDown(c.key, 0);
        EXPECT_EQ(sheet_.GetCurCol(), c.ecol) << c.what;
        EXPECT_EQ(sheet_.GetCurRow(), c.erow) << c.what;
        EXPECT_EQ(m.kind, c.kind) << c.what;
        EXPECT_EQ(m.topRow, c.etop) << c.what;
        EXPECT_EQ(m.leftCol, c.eleft) << c.what;
        EXPECT_EQ(m.moved, c.moved) << c.what;
        if (c.key == VK_ESCAPE) {
            EXPECT_FALSE(db_.IsEditing()) << c.what;
        }
        db_.CancelEdit();
    }
}

// Moves at the edges of the view and across frozen columns, typed on the
// pane as the keyboard sends them.
TEST_F(SheetKeysTest, KeysOnThePaneAtTheViewsEdgesAndAcrossFrozenColumns) {
    MOVE_REC m;
    pane_->OnKeyDown = [&](int key, int shift) { m = sheet_.KeyDown(key, shift); };
    struct Case {
        const char* what;
        int cols, fixCol, moveRet;
        int col, row, top, left;
        Qt::Key key;
        int ecol, erow, kind, etop, eleft;
    };
    const Case cases[] = {
        {"Right in the frozen columns scrolls back", 10, 2, 0, 0, 3, 0, 3, Qt::Key_Right, 1, 3, kScrollCols, 0, 0},
        {"Right in the frozen columns, unscrolled", 10, 2, 0, 0, 3, 0, 0, Qt::Key_Right, 1, 3, kScrollNone, 0, 0},
        {"Right out of the frozen columns", 10, 2, 0, 1, 3, 0, 3, Qt::Key_Right, 2, 3, kScrollCols, 0, 0},
        {"Left past the frozen columns", 10, 2, 0, 5, 3, 0, 3, Qt::Key_Left, 4, 3, kScrollCols, 0, 2},
        {"Enter wraps below the page to column 0", 10, 0, 1, 9, 19, 0, 4, Qt::Key_Return, 0, 20, kScrollBoth, 1, 0},
        {"Left wraps above the page to the last column", 10, 0, 1, 0, 5, 5, 0, Qt::Key_Left, 9, 4, kScrollBoth, 4, 4},
        {"PgUp above the page", 3, 0, 0, 1, 30, 25, 0, Qt::Key_PageUp, 1, 11, kScrollRows, 11, 0},
    };
    for (const Case& c : cases) {
        MyGlobal->SetEditMoveRet(c.moveRet);
        MakeGrid(c.cols, 60, 50);
        db_.SetFixCol(c.fixCol);
        sheet_.SetDB(3, &db_, 0, 1);
        SetView(c.col, c.row, c.top, c.left);
        m = MOVE_REC{};
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(pane_.get(), &press);
        EXPECT_EQ(sheet_.GetCurCol(), c.ecol) << c.what;
        EXPECT_EQ(sheet_.GetCurRow(), c.erow) << c.what;
        EXPECT_EQ(m.moved, 1) << c.what;
        EXPECT_EQ(m.kind, c.kind) << c.what;
        EXPECT_EQ(m.topRow, c.etop) << c.what;
        EXPECT_EQ(m.leftCol, c.eleft) << c.what;
    }
}

TEST_F(SheetKeysTest, ShiftMarksFromTheAnchorAndAPlainKeyRemovesIt) {
    MakeGrid(5, 60, 20);
    SetView(2, 5, 0, 0);
    sheet_.SetSel(2, 5, 0);
    for (int i = 0; i < 3; ++i) sheet_.KeyDown(VK_DOWN, ssShift);
    EXPECT_EQ(sheet_.GetSelectKind(), 1);
    EXPECT_EQ(Selection(), (std::array<int, 4>{2, 5, 2, 8}));
    EXPECT_EQ(Px(ColX(2) + 50, RowY(6) + 5), 0u);  // marked
    sheet_.KeyDown(VK_RIGHT, 0);
    EXPECT_EQ(sheet_.GetSelectKind(), 0);
    EXPECT_EQ(sheet_.GetCurCol(), 3);
    EXPECT_EQ(sheet_.GetCurRow(), 8);
    EXPECT_EQ(Px(ColX(2) + 50, RowY(6) + 5), kWhite);
}

TEST_F(SheetKeysTest, MoveCursorScrollsAndReportsTheCell) {
    MakeGrid(10, 60, 50);
    Paint();
    const EDIT_CELL_REC r = sheet_.MoveCursor(9, 30);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.topRow, 11);
    EXPECT_EQ(r.leftCol, 4);
    EXPECT_EQ(r.col, 0);  // the cursor when the call began
    EXPECT_EQ(r.row, 0);
    EXPECT_EQ(r.x, kX + 40 + 5 * 60);
    EXPECT_EQ(r.y, kY + 20 + (30 - 11) * 18);
    EXPECT_EQ(r.width, 60);
    EXPECT_EQ(r.rowHeight, 18);
    EXPECT_EQ(sheet_.GetCurCol(), 9);
    EXPECT_EQ(sheet_.GetTopRow(), 11);
    EXPECT_TRUE(sheet_.IsCursorDrawn());
    EXPECT_EQ(Px(r.x + 20, r.y), kWhite ^ 0x0000FFu);

    EXPECT_EQ(sheet_.MoveCursor(8, 29).result, 0);  // in view: the frame moves alone
    EXPECT_EQ(sheet_.MoveCursor(10, 0).result, -1);
    EXPECT_EQ(sheet_.MoveCursor(0, 50).result, -1);
    EXPECT_EQ(sheet_.GetCurCol(), 8);

    // Frozen columns wider than the sheet: the last one cannot be shown.
    db_.SetFixCol(8);
    sheet_.SetDB(3, &db_, 0, 1);
    Paint(0, 0);
    EXPECT_EQ(sheet_.MoveCursor(7, 0).result, -1);
    EXPECT_EQ(sheet_.CalcLeftCol(9), 1);  // too wide alone: the column itself
}

TEST_F(SheetKeysTest, MarkedColumnsForCtrlLeftAndRight) {
    MakeGrid(6, 60, 2);
    db_.GetField(3)->mark = 1;
    db_.GetField(5)->mark = 1;  // the last column is never tested
    EXPECT_EQ(sheet_.FindMarkCol(1, 0), 3);
    EXPECT_EQ(sheet_.FindMarkCol(1, 3), 5);
    EXPECT_EQ(sheet_.FindMarkCol(-1, 5), 3);
    EXPECT_EQ(sheet_.FindMarkCol(-1, 3), 0);
    db_.GetField(3)->mark = 0;
    EXPECT_EQ(sheet_.FindMarkCol(1, 0), 5);
}

TEST_F(SheetKeysTest, MouseHitsRowsColumnsAndBorders) {
    MakeGrid(5, 60, 30);
    Paint();
    struct RowCase {
        int y, row;
    };
    for (const RowCase& c : {RowCase{kY - 1, -3}, {kY, -1}, {kY + 17, -1}, {kY + 18, -2}, {kY + 21, -2},
                             {kY + 22, 0}, {kY + 20 + 18 * 3 + 1, 3}, {kY + 5000, 29}})
        EXPECT_EQ(sheet_.HitRow(c.y), c.row) << c.y;
    struct ColCase {
        int x, col, border, left;
    };
    const int c1 = ColX(1);
    for (const ColCase& c : {ColCase{kX, -2, -1, kX}, {kX + 40, -1, -1, kX}, {kX + 41, 0, -1, kX + 40},
                             {c1 - 3, 0, -1, kX + 40}, {c1 - 2, 0, 0, kX + 40}, {c1 + 2, 0, 0, kX + 40},
                             {c1 + 3, 1, -1, c1}, {kX + kW - 1, 4, -1, kX + 280}}) {
        int border = -9, left = -9;
        EXPECT_EQ(sheet_.HitCol(c.x, border, left), c.col) << c.x;
        EXPECT_EQ(border, c.border) << c.x;
        EXPECT_EQ(left, c.left) << c.x;
    }
    // Pointer shapes without a drag.
    EXPECT_EQ(sheet_.MouseMove(pane_.get(), kX + 10, kY + 19), 2);
    EXPECT_EQ(sheet_.MouseMove(pane_.get(), c1 - 1, kY + 5), 1);
    EXPECT_EQ(sheet_.MouseMove(pane_.get(), c1 + 30, kY + 5), 0);
    EXPECT_EQ(sheet_.MouseMove(pane_.get(), c1 - 1, RowY(2)), 0);
}

TEST_F(SheetKeysTest, MouseSelectsRowsColumnsCellsAndEverything) {
    MakeGrid(5, 60, 30);
    Paint();
    // A row number, dragged two rows down.
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX + 10, RowY(7) + 5), -2);
    EXPECT_EQ(sheet_.GetDragMode(), 2);
    EXPECT_EQ(sheet_.GetSelectKind(), 2);
    EXPECT_EQ(Selection(), (std::array<int, 4>{0, 7, 4, 7}));
    EXPECT_EQ(sheet_.GetCurRow(), 7);
    sheet_.MouseMove(pane_.get(), kX + 10, RowY(9) + 5);
    EXPECT_EQ(Selection(), (std::array<int, 4>{0, 7, 4, 9}));
    EXPECT_EQ(sheet_.MouseUp(pane_.get(), kX + 10, RowY(9) + 5), 0);
    EXPECT_EQ(sheet_.GetDragMode(), 0);

    // Cells: the cursor and then the selection follow the pointer.
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), ColX(1) + 20, RowY(2) + 5), 0);
    EXPECT_EQ(sheet_.GetSelectKind(), 0);
    EXPECT_EQ(sheet_.GetCurCol(), 1);
    EXPECT_EQ(sheet_.GetCurRow(), 2);
    sheet_.MouseMove(pane_.get(), ColX(3) + 20, RowY(4) + 5);
    EXPECT_EQ(Selection(), (std::array<int, 4>{1, 2, 3, 4}));
    sheet_.MouseMove(pane_.get(), ColX(3) + 20, kY + 3);  // over the header: the top row
    EXPECT_EQ(Selection(), (std::array<int, 4>{1, 0, 3, 2}));
    sheet_.MouseUp(pane_.get(), 0, 0);

    // A column name, dragged one column right; then the corner.
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), ColX(2) + 20, kY + 5), -3);
    sheet_.MouseMove(pane_.get(), ColX(3) + 20, RowY(5));
    EXPECT_EQ(sheet_.GetSelectKind(), 3);
    EXPECT_EQ(Selection(), (std::array<int, 4>{2, 0, 3, 29}));
    sheet_.MouseUp(pane_.get(), 0, 0);
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX + 10, kY + 5), -2);
    EXPECT_EQ(sheet_.GetSelectKind(), 9);
    EXPECT_FALSE(sheet_.IsCursorDrawn());
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX - 1, kY + 5), -1);
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX + 10, kY - 1), -1);
}

TEST_F(SheetKeysTest, WidthAndHeightDragsWithXorLines) {
    MakeGrid(5, 60, 30);
    HideCursor();
    Paint();
    const int c1 = ColX(1);
    const int edge = c1 + 59;
    const std::uint32_t line = kWhite ^ kGrid;
    const int y = RowY(3) + 15;  // below the cell texts
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), edge, kY + 5), 0);
    EXPECT_EQ(Px(edge - 1, y), line);
    EXPECT_EQ(sheet_.MouseMove(pane_.get(), edge + 20, kY + 5), 1);
    EXPECT_EQ(Px(edge + 20, y), line);
    EXPECT_EQ(Px(edge + 21, y), line);  // 3 pixels wide
    EXPECT_EQ(Px(edge - 1, y), kWhite); // the old one is gone
    EXPECT_EQ(Px(edge, y), kGrid);
    Paint();                            // a full paint drops the line
    EXPECT_EQ(Px(edge + 20, y), kWhite);
    EXPECT_EQ(sheet_.MouseUp(pane_.get(), c1 - 5, kY + 5), 0);
    EXPECT_EQ(db_.GetFdWidth(1), 10);              // released left of the column: the least width
    EXPECT_TRUE(db_.IsLayoutChanged());
    sheet_.MouseDown(pane_.get(), ColX(2) + 59, kY + 5);
    sheet_.MouseUp(pane_.get(), ColX(2) + 90, kY + 5);
    EXPECT_EQ(db_.GetFdWidth(2), 90);

    struct Case {
        int releaseY, height;
    };
    for (const Case& c : {Case{kY + 200, 100}, {kY + 3, 10}, {kY + 35, 35}}) {
        Paint();
        const std::uint32_t right = Px(ColX(0) + 10, kY + 60);
        EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX + 10, RowY(0) - 1), -2);
        EXPECT_EQ(sheet_.MouseMove(pane_.get(), kX + 10, kY + 60), 2);
        EXPECT_EQ(Px(kX + 10, kY + 60), kHeadColor ^ kGrid);  // across the row-number column only
        EXPECT_EQ(Px(ColX(0) + 10, kY + 60), right);
        sheet_.MouseUp(pane_.get(), kX + 10, c.releaseY);
        EXPECT_EQ(db_.GetHeadHeight(), c.height) << c.releaseY;
    }
}

TEST_F(SheetKeysTest, EditingACellLoadsTheRowAndHidesTheFrame) {
    MakeSheet({{u"T", FIELD_TEXT}, {u"N", FIELD_NUMBER}, {u"X", FIELD_OTHER}}, {60, 60, 60}, 4, 1);
    Paint();
    sheet_.MoveCursor(1, 2);
    EXPECT_TRUE(sheet_.CanEditCur());
    const EDIT_CELL_REC r = sheet_.BeginEdit(0);
    EXPECT_EQ(r.result, 0);
    EXPECT_TRUE(db_.IsEditing());
    EXPECT_EQ(db_.GetEditRow(), 2);
    EXPECT_EQ(r.x, ColX(1));
    EXPECT_EQ(r.y, RowY(2));
    EXPECT_EQ(r.width, 60);
    EXPECT_EQ(r.type, FIELD_NUMBER);
    EXPECT_EQ(r.maxLen, 100);  // a number column's input limit, being above its data length + 10
    EXPECT_EQ(r.text, u"21");
    EXPECT_TRUE(sheet_.IsCellEditing());
    EXPECT_FALSE(sheet_.IsCursorDrawn());
    EXPECT_EQ(Px(ColX(0) + 40, RowY(2) + 5), 0xC8FFFFu);  // the row shows it is being edited
    sheet_.EndEdit();
    EXPECT_TRUE(sheet_.IsCursorDrawn());

    // Query only: nothing loaded, nothing hidden.
    db_.CancelEdit();
    const EDIT_CELL_REC q = sheet_.BeginEdit(1);
    EXPECT_EQ(q.result, 0);
    EXPECT_FALSE(db_.IsEditing());
    EXPECT_TRUE(sheet_.IsCursorDrawn());

    // The append row starts a new row; a column of other type cannot be edited.
    sheet_.MoveCursor(0, 4);
    EXPECT_EQ(sheet_.BeginEdit(0).result, 0);
    EXPECT_EQ(db_.GetEditRow(), -1);
    EXPECT_EQ(sheet_.GetRowCount(), 6);
    sheet_.EndEdit();
    sheet_.KeyDown(VK_ESCAPE, 0);
    sheet_.MoveCursor(2, 1);
    EXPECT_FALSE(sheet_.CanEditCur());

    DATA_TAB_REC saved;
    sheet_.GetState(saved);
    EXPECT_EQ(saved.curCol, 2);
    EXPECT_EQ(saved.curRow, 1);
}

TEST_F(SheetKeysTest, FreezingAndSortingTheSelection) {
    MakeGrid(12, 30, 5);
    Paint();
    sheet_.MoveCursor(1, 0);
    sheet_.ToggleFixCol();  // nothing marked: up to the cursor column
    EXPECT_EQ(sheet_.GetFixCol(), 2);
    EXPECT_EQ(db_.GetFixCol(), 2);
    EXPECT_TRUE(db_.IsLayoutChanged());
    sheet_.ToggleFixCol();
    EXPECT_EQ(sheet_.GetFixCol(), 0);
    sheet_.SetSel(-1, 1, 0);
    sheet_.SetSel(0, 2, 1);  // whole rows: every column
    sheet_.ToggleFixCol();
    EXPECT_EQ(sheet_.GetFixCol(), 12);
    sheet_.ToggleFixCol();

    // Eleven columns afresh: ten keys, then the refusal; nothing sorted.
    sheet_.SetSel(0, 0, 0);
    sheet_.SetSel(10, 2, 1);
    EXPECT_EQ(sheet_.SortSel(1, 0), -1);
    EXPECT_EQ(db_.GetSortKeyCount(), 10);
    EXPECT_EQ(db_.GetValue(0, 0), u"r0c0");

    sheet_.SetSel(0, 0, 0);
    sheet_.SetSel(0, 2, 1);
    EXPECT_EQ(sheet_.SortSel(1, 0), 0);
    EXPECT_EQ(db_.GetSortKeyCount(), 1);
    EXPECT_EQ(db_.GetValue(0, 0), u"r4c0");
    sheet_.SetSel(2, 0, 0);
    sheet_.SetSel(3, 2, 1);
    EXPECT_EQ(sheet_.SortSel(0, 1), 0);  // appended in front: 2, 3, then 0
    EXPECT_EQ(db_.GetSortKeyCount(), 3);
    EXPECT_EQ(db_.GetSortKeyCol(0), 2);
    EXPECT_EQ(db_.GetSortKeyCol(1), 3);
    EXPECT_EQ(db_.GetSortKeyCol(2), 0);
    ASSERT_EQ(db_.LoadRow(0), 0);
    EXPECT_EQ(sheet_.SortSel(0, 0), -9);
}

}  // namespace

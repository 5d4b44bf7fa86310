// The data sheet's pixel geometry: drawn columns and their edges, the row and
// column under a point, scrolling a cell into view and selection bands.
#include <gtest/gtest.h>

#include <QRect>
#include <array>
#include <vector>

#include "core/SheetGeometry.h"

namespace {

// A sheet at window (10, 30), 300 x 200, header 20, rows 18, row numbers 40
// wide, six columns 50 ... 100 wide, rows 5 on in view.
SheetGeometry Sheet(int fixCol, int leftCol, int rowCount = 100) {
    static const std::vector<int> widths{50, 60, 70, 80, 90, 100};
    SheetGeometry g;
    g.sheetX = 10;
    g.sheetY = 30;
    g.sheetW = 300;
    g.sheetH = 200;
    g.headHeight = 20;
    g.rowHeight = 18;
    g.rowNumWidth = 40;
    g.fixCol = fixCol;
    g.leftCol = leftCol;
    g.topRow = 5;
    g.colCount = static_cast<int>(widths.size());
    g.rowCount = rowCount;
    g.colWidth = [](int col) { return widths[static_cast<std::size_t>(col)]; };
    return g;
}

TEST(SheetGeometry, ColumnsAreDrawnFrozenFirstThenFromTheScrollOffsetUpToTheRightEdge) {
    std::vector<SheetColumn> drawn;
    Sheet(0, 0).DrawnColumns(drawn);
    EXPECT_EQ(drawn, (std::vector<SheetColumn>{{-1, 0, 40}, {0, 40, 50}, {1, 90, 60}, {2, 150, 70}, {3, 220, 80}}));
    Sheet(1, 2).DrawnColumns(drawn);
    EXPECT_EQ(drawn, (std::vector<SheetColumn>{{-1, 0, 40}, {0, 40, 50}, {3, 90, 80}, {4, 170, 90}, {5, 260, 100}}));

    struct Case {
        const char* what;
        int fixCol, leftCol, col;
        bool drawn, whole;
        int x, width;
    };
    const Case cases[] = {
        {"first column", 0, 0, 0, true, true, 40, 50},
        {"ends exactly at the right edge", 0, 0, 3, true, true, 220, 80},
        {"starts at the right edge: not drawn", 0, 0, 4, false, false, 0, 32},
        {"frozen column", 1, 2, 0, true, true, 40, 50},
        {"scrolled off between frozen and shown", 1, 2, 1, false, false, 0, 32},
        {"first scrolled column after the frozen", 1, 2, 3, true, true, 90, 80},
        {"cut by the right edge: drawn, not whole", 1, 2, 5, true, false, 260, 100},
        {"past the last column", 1, 2, 6, false, false, 0, 32},
    };
    for (const Case& c : cases) {
        const SheetGeometry g = Sheet(c.fixCol, c.leftCol);
        int x = -1, w = -1;
        EXPECT_EQ(g.ColPos(c.col, x, w), c.drawn) << c.what;
        EXPECT_EQ(x, c.x) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(g.IsColWhollyShown(c.col), c.whole) << c.what;
    }
}

TEST(SheetGeometry, APointFallsOnARowAndAColumnOrOnAnEdge) {
    struct RowCase {
        const char* what;
        int y, rowCount, row;
    };
    const RowCase rows[] = {
        {"above the sheet", 29, 100, -3},
        {"header", 30, 100, -1},
        {"header, last pixel before its edge", 47, 100, -1},
        {"header's bottom edge", 48, 100, -2},
        {"header's bottom edge, last pixel", 51, 100, -2},
        {"top row", 52, 100, 5},
        {"second row", 70, 100, 6},
        {"below the last row: the last row", 200, 7, 6},
    };
    for (const RowCase& c : rows) EXPECT_EQ(Sheet(1, 2, c.rowCount).HitRow(c.y), c.row) << c.what;

    struct ColCase {
        const char* what;
        int x;
        bool dragging;
        int col, border, left;
    };
    const ColCase cols[] = {
        {"left of the sheet", 10, false, -2, -1, 10},
        {"row numbers", 50, false, -1, -1, 10},
        {"inside the frozen column", 60, false, 0, -1, 50},
        {"two pixels left of its right edge", 98, false, 0, 0, 50},
        {"two pixels right of its right edge", 102, false, 0, 0, 50},
        {"first scrolled column", 103, false, 3, -1, 100},
        {"past the last drawn column: the last", 400, false, 5, -1, 270},
        {"a drag left of the sheet: the first drawn", 5, true, 0, -1, 50},
    };
    for (const ColCase& c : cols) {
        int border = -9, left = -9;
        EXPECT_EQ(Sheet(1, 2).HitCol(c.x, c.dragging, border, left), c.col) << c.what;
        EXPECT_EQ(border, c.border) << c.what;
        EXPECT_EQ(left, c.left) << c.what;
    }
}

TEST(SheetGeometry, BringingACellIntoViewScrollsRowsAndColumnsAsLittleAsNeeded) {
    EXPECT_EQ(Sheet(1, 2).PageRows(), 9);
    EXPECT_EQ(Sheet(1, 2).RowTop(6), 68);
    EXPECT_EQ(Sheet(1, 2).LastVisibleRow(), 15);
    EXPECT_EQ(Sheet(1, 0).CalcLeftCol(5), 3);  // columns 4 and 5 fill the space after the frozen one
    EXPECT_EQ(Sheet(1, 0).CalcLeftCol(2), 0);

    struct Case {
        const char* what;
        int col, row;
        int result, leftCol, topRow;
    };
    const Case cases[] = {
        {"in view", 3, 8, 0, 2, 5},
        {"above the top row: becomes the top row", 3, 3, 1, 2, 3},
        {"below the page: becomes its last row", 3, 14, 1, 2, 6},
        {"cut by the right edge: shown whole at the right", 5, 8, 2, 3, 5},
        {"scrolled off to the left: the first scrolled", 1, 8, 2, 0, 5},
        {"both", 5, 20, 3, 3, 12},
        {"frozen", 0, 8, 0, 2, 5},
    };
    for (const Case& c : cases) {
        int leftCol = 2, topRow = 5;
        EXPECT_EQ(Sheet(1, 2).BringIntoView(c.col, c.row, leftCol, topRow), c.result) << c.what;
        EXPECT_EQ(leftCol, c.leftCol) << c.what;
        EXPECT_EQ(topRow, c.topRow) << c.what;
    }
    // A frozen column the sheet is too narrow for cannot be shown.
    SheetGeometry narrow = Sheet(2, 0);
    narrow.sheetW = 80;
    int leftCol = 0, topRow = 5;
    EXPECT_EQ(narrow.BringIntoView(1, 5, leftCol, topRow), -1);
}

TEST(SheetGeometry, ASelectionMarksItsFrozenAndItsScrolledPartAsOneBandEach) {
    struct Case {
        const char* what;
        int col1, row1, col2, row2;
        std::vector<QRect> bands;
    };
    const Case cases[] = {
        {"a single cell: nothing", 3, 6, 3, 6, {}},
        {"rows", -1, 6, 0, 7, {QRect(10, 68, 300, 36)}},
        {"rows partly above the top row", -1, 2, 0, 6, {QRect(10, 50, 300, 36)}},
        {"rows wholly above the top row", -1, 1, 0, 3, {}},
        {"cells over frozen and scrolled columns", 0, 5, 4, 5, {QRect(50, 50, 50, 18), QRect(100, 50, 170, 18)}},
        {"cells of the scrolled-off columns only", 1, 5, 2, 6, {}},
        {"a whole column, header included", 3, -1, 3, 0, {QRect(100, 30, 80, 200)}},
        {"a column cut by the right edge ends there", 5, 5, 5, 6, {QRect(270, 50, 40, 36)}},
    };
    for (const Case& c : cases) {
        std::array<QRect, 2> bands{};
        const int n = Sheet(1, 2).SelBands(c.col1, c.row1, c.col2, c.row2, bands);
        EXPECT_EQ(std::vector<QRect>(bands.begin(), bands.begin() + n), c.bands) << c.what;
    }
}

}  // namespace

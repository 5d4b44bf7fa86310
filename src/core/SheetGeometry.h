// The data sheet's pixel geometry, apart from the window that draws it: the
// row and column under a point, where each drawn column starts and ends,
// which rows and columns are in view, how far to scroll to show a cell, and
// the bands a selection marks.
//
// Positions are window coordinates of the data window, except a column's x,
// which is relative to the sheet's left edge. Columns are drawn from the
// row-number column's right edge: the frozen columns first, then the
// scrolled ones from fixCol + leftCol on, as far as they start inside the
// sheet and at most 250 of them. A column that runs over the right edge is
// drawn.
#pragma once

#include <QRect>
#include <array>
#include <cassert>
#include <functional>
#include <vector>

// What showing a cell scrolled: flags that combine.
enum SheetScroll : int {
    kScrollNone = 0,
    kScrollRows = 1,  // the top row changed
    kScrollCols = 2,  // the left offset changed
    kScrollBoth = kScrollRows | kScrollCols,
};

// One drawn column: col -1 is the row-number column.
struct SheetColumn {
    int col;
    int x;  // relative to the sheet's left edge
    int width;
    friend bool operator==(const SheetColumn&, const SheetColumn&) = default;
};

struct SheetGeometry {
    static constexpr int kMaxDrawnCols = 250;
    static constexpr int kBorderHit = 2;         // pixels left of a column edge that grab it
    static constexpr int kPageMargin = 10;       // pixels kept free below the last whole row of a page
    static constexpr int kDefaultColWidth = 32;  // what ColPos gives for a column not drawn

    // The sheet's rectangle in the window.
    int sheetX = 0, sheetY = 0, sheetW = 320, sheetH = 200;
    int headHeight = 20;
    int rowHeight = 18;
    int rowNumWidth = 32;
    int fixCol = 0;    // frozen columns
    int leftCol = 0;   // scrolled-off columns after the frozen ones
    int topRow = 0;
    int colCount = 0;
    int rowCount = 0;  // rows the cursor can reach
    std::function<int(int)> colWidth;  // a column's display width

    // Window y of a row's top edge.
    int RowTop(int row) const { return sheetY + headHeight + (row - topRow) * rowHeight; }
    // The top row plus the rows whose top lies inside the sheet.
    int LastVisibleRow() const { return topRow + (sheetH - headHeight) / rowHeight; }
    // Whole rows of a page, with the margin kept free below them.
    int PageRows() const { return (sheetH - kPageMargin - headHeight) / rowHeight; }

    // Calls visit(column, x, width) for each drawn column in drawn order
    // until it returns false.
    template <class Visit>
    void ForDrawnColumns(Visit&& visit) const;
    // The row-number column, then the drawn columns.
    void DrawnColumns(std::vector<SheetColumn>& out) const;
    // Column drawn: true with its x and width; else false with (0, 32).
    bool ColPos(int col, int& x, int& width) const;
    // Drawn and not cut by the right edge (a frozen column always counts).
    bool IsColWhollyShown(int col) const;
    // The scroll offset that shows the column whole at the right edge.
    int CalcLeftCol(int col) const;
    // Scrolls toLeftCol and toTopRow (the view to come) so that the cell is
    // shown: the SheetScroll flags of what changed, or -1 for a frozen column
    // that cannot be shown.
    int BringIntoView(int col, int row, int& toLeftCol, int& toTopRow) const;

    // The row at window y: -3 above the sheet, -1 the header, -2 the
    // header's bottom edge; a row past the last gives the last row.
    int HitRow(int y) const;
    // The column at window x: -2 left of the sheet and -1 the row-number
    // column, unless a drag runs (then the first drawn column); border gets
    // the column whose right edge x grabs (else -1), left that column's
    // window x.
    int HitCol(int x, bool dragging, int& border, int& left) const;

    // The visible bands (window coordinates) a selection from (col1, row1)
    // to (col2, row2) marks: col -1 whole rows, row -1 whole columns, both
    // the whole sheet. The frozen and the scrolled part are one band each;
    // the count of bands, 0 for a single cell.
    int SelBands(int col1, int row1, int col2, int row2, std::array<QRect, 2>& bands) const;
};

template <class Visit>
void SheetGeometry::ForDrawnColumns(Visit&& visit) const {
    assert(fixCol >= 0 && leftCol >= 0);
    int x = rowNumWidth;
    int drawn = 0;
    for (int c = fixCol > 0 ? 0 : leftCol; c < colCount && drawn < kMaxDrawnCols && x < sheetW; ++drawn) {
        const int w = colWidth(c);
        if (!visit(c, x, w)) return;
        x += w;
        c = c + 1 == fixCol ? fixCol + leftCol : c + 1;
    }
}

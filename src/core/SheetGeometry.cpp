#include "core/SheetGeometry.h"

#include <algorithm>
#include <cassert>

// ---- columns ---------------------------------------------------------------------

void SheetGeometry::DrawnColumns(std::vector<SheetColumn>& out) const {
    out.clear();
    out.push_back({-1, 0, rowNumWidth});
    ForDrawnColumns([&out](int c, int x, int w) {
        out.push_back({c, x, w});
        return true;
    });
}

bool SheetGeometry::ColPos(int col, int& x, int& width) const {
    bool found = false;
    x = 0;
    width = kDefaultColWidth;
    ForDrawnColumns([&](int c, int cx, int w) {
        if (c == col) {
            x = cx;
            width = w;
            found = true;
        }
        return c < col;
    });
    return found;
}

bool SheetGeometry::IsColWhollyShown(int col) const {
    int x = 0, w = 0;
    if (!ColPos(col, x, w)) return false;
    return col < fixCol || x + w <= sheetW;
}

int SheetGeometry::CalcLeftCol(int col) const {
    col = std::min(col, colCount - 1);
    int x = rowNumWidth;
    for (int c = 0; c < fixCol; ++c) x += colWidth(c);
    for (int c = col; c >= fixCol; --c) {
        const int w = colWidth(c);
        if (x + w > sheetW) return std::max(std::min(c + 1, col) - fixCol, 0);
        x += w;
    }
    return 0;
}

// ---- the view ----------------------------------------------------------------------

int SheetGeometry::BringIntoView(int col, int row, int& toLeftCol, int& toTopRow) const {
    assert(rowHeight > 0);
    int scrolled = kScrollNone;
    const int page = PageRows();
    if (row < toTopRow) {
        toTopRow = row;
        scrolled |= kScrollRows;
    } else if (row >= toTopRow + page) {
        toTopRow = std::max(row - page + 1, 0);
        scrolled |= kScrollRows;
    }
    if (!IsColWhollyShown(col)) {
        if (col < fixCol) return -1;
        toLeftCol = col < fixCol + toLeftCol ? std::max(col - fixCol, 0) : CalcLeftCol(col);
        scrolled |= kScrollCols;
    }
    return scrolled;
}

// ---- points ------------------------------------------------------------------------

int SheetGeometry::HitRow(int y) const {
    if (y < sheetY) return -3;
    const int d = y - sheetY;
    if (d < headHeight - 2) return -1;
    if (d < headHeight + 2) return -2;
    assert(rowHeight > 0);
    return std::min(topRow + (d - headHeight) / rowHeight, rowCount - 1);
}

int SheetGeometry::HitCol(int x, bool dragging, int& border, int& left) const {
    border = -1;
    left = sheetX;
    if (!dragging) {
        if (x <= sheetX) return -2;
        if (x <= sheetX + rowNumWidth) return -1;
    }
    int hit = -1;
    ForDrawnColumns([&](int c, int cx, int w) {
        const int right = sheetX + cx + w;
        hit = c;
        left = sheetX + cx;
        if (right + kBorderHit >= x) {
            if (x >= right - kBorderHit) border = c;
            return false;
        }
        return true;
    });
    return hit;
}

// ---- selection bands ---------------------------------------------------------------

int SheetGeometry::SelBands(int col1, int row1, int col2, int row2, std::array<QRect, 2>& bands) const {
    if (col1 != -1 && row1 != -1 && col1 == col2 && row1 == row2) return 0;
    const int cmin = std::min(col1, col2), cmax = std::max(col1, col2);
    int rmin = std::min(row1, row2), rmax = std::max(row1, row2);

    // Rows, relative to sheet y; whole columns start at the sheet's top.
    int top = 0;
    if (row1 == -1) {
        rmax = rowCount - 1;
    } else {
        top = headHeight + std::max(0, rmin - topRow) * rowHeight;
    }
    if (top >= sheetH || rmax >= rowCount || rmax < topRow) return 0;
    const int bottom = std::min(headHeight + (rmax - topRow + 1) * rowHeight, sheetH);
    if (bottom <= top) return 0;

    auto band = [&](int xa, int xb) { return QRect(sheetX + xa, sheetY + top, xb - xa, bottom - top); };
    if (cmin == -1) {
        bands[0] = band(0, sheetW);
        return 1;
    }

    int n = 0;
    int x = 0, w = 0;
    // Frozen part.
    if (cmin < fixCol) {
        const int xa = ColPos(cmin, x, w) ? x : rowNumWidth;
        const int lastFrozen = std::min(cmax, fixCol - 1);
        const int xb = ColPos(lastFrozen, x, w) ? x + w : sheetW;
        if (xb > xa) bands[static_cast<std::size_t>(n++)] = band(xa, std::min(xb, sheetW));
    }
    // Scrolled part.
    const int firstShown = fixCol + leftCol;
    if (cmax >= fixCol && cmax >= firstShown) {
        bool from = true;
        int xa = 0;
        if (cmin < firstShown) {
            if (fixCol == 0) {
                xa = rowNumWidth;
            } else if (ColPos(fixCol - 1, x, w)) {
                xa = x + w;
            } else {
                from = false;
            }
        } else if (ColPos(cmin, x, w)) {
            xa = x;
        } else {
            from = false;
        }
        const int xb = ColPos(cmax, x, w) ? std::min(x + w, sheetW) : sheetW;
        if (from && xb > xa) bands[static_cast<std::size_t>(n++)] = band(xa, xb);
    }
    return n;
}

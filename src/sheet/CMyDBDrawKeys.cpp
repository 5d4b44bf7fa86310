// The sheet's input side: moving the cursor and scrolling, the navigation
// keys, the mouse (cell, row, column and whole-sheet selection, column-width
// and header-height drags), starting and ending the editing of a cell, the
// row write when the cursor leaves an edited row, frozen columns and the
// local sort.
#include <QWidget>
#include <algorithm>

#include "db/DB_Main.h"
#include "dialogs/WindowNotices.h"
#include "model/CMyDB.h"
#include "platform/Input.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "sheet/CMyDBDraw.h"

// ---- bringing a cell into view ---------------------------------------------------------

int CMyDBDraw::GetPageRows() const { return Geometry().PageRows(); }

int CMyDBDraw::CalcLeftCol(int col) const { return Geometry().CalcLeftCol(col); }

void CMyDBDraw::FillEditCell(EDIT_CELL_REC& rec, int col, int row) const {
    rec = EDIT_CELL_REC{};
    rec.leftCol = leftCol_;
    rec.topRow = topRow_;
    rec.col = col;
    rec.row = row;
    rec.rowHeight = rowHeight_;
}

bool CMyDBDraw::CellGeometry(EDIT_CELL_REC& rec, int col, int row, int topRow) const {
    int x = 0, w = 0;
    if (!GetColPos(col, x, w)) return false;
    rec.x = sheetX_ + x;
    rec.y = sheetY_ + HeadHeight() + (row - topRow) * rowHeight_;
    rec.width = w;
    rec.text = db_->IsEditing() ? std::u16string(db_->GetEditValue(col)) : std::u16string();
    return true;
}

void CMyDBDraw::MoveFrame(int col, int row) {
    if (!window_) {
        curCol_ = col;
        curRow_ = row;
        return;
    }
    Canvas dc = WindowDC();
    DrawCursor(dc, col, row, 1);
}

const EDIT_CELL_REC& CMyDBDraw::MoveCursor(int col, int row) {
    EDIT_CELL_REC& rec = editCell_;
    FillEditCell(rec, curCol_, curRow_);
    if (!db_ || col < 0 || col >= ColCount() || row < 0 || row >= GetRowCount()) {
        rec.result = -1;
        return rec;
    }
    if (db_->IsEditing() && CommitRow() < 0) {
        rec.result = -1;
        return rec;
    }
    int leftCol = leftCol_, topRow = topRow_;
    rec.result = Geometry().BringIntoView(col, row, leftCol, topRow);
    if (rec.result < 0) return rec;
    rec.leftCol = leftCol;
    rec.topRow = topRow;

    MoveFrame(col, row);
    if (rec.result > 0) {
        curCol_ = col;
        curRow_ = row;
        leftCol_ = leftCol;
        topRow_ = topRow;
        Repaint(leftCol, topRow, 1);
    }
    if (!CellGeometry(rec, col, row, topRow)) rec.result = -1;
    return rec;
}

int CMyDBDraw::FindMarkCol(int direction, int col) const {
    const int last = ColCount() - 1;
    if (direction == 1) {
        for (int c = col + 1; c < last; ++c)
            if (GetFieldDef(c).mark == 1) return c;
        return std::max(last, 0);
    }
    for (int c = col - 1; c >= 1; --c)
        if (GetFieldDef(c).mark == 1) return c;
    return 0;
}

// ---- keys ---------------------------------------------------------------------------------

namespace {

// A navigation key's move being planned: the sheet as the key finds it, the
// cursor and view to come, and what of the view the move scrolls.
struct KeyMove {
    const SheetGeometry& g;  // the view before the key
    bool wrap;               // Right and Left go on to the next or previous row
    bool editing;            // a row is being edited
    int col, row;            // the cursor to come
    int leftCol, topRow;     // the view to come
    int scrolled = kScrollNone;

    int Rows() const { return g.rowCount; }
    int LastCol() const { return g.colCount - 1; }
    int Page() const { return g.PageRows(); }
    void ScrollRowsTo(int r) {
        topRow = r;
        scrolled |= kScrollRows;
    }
    void ScrollColsTo(int c) {
        leftCol = c;
        scrolled |= kScrollCols;
    }
    bool InPage(int r) const { return r >= g.topRow && r <= g.topRow + Page() - 1; }
    bool IsDrawn(int c) const {
        int x = 0, w = 0;
        return g.ColPos(c, x, w);
    }
    // Scrolling up: the row becomes the top row.
    void ShowAbove(int r) {
        if (!InPage(r)) ScrollRowsTo(r);
    }
    // Scrolling down: the row becomes the last of the page.
    void ShowBelow(int r) {
        if (!InPage(r)) ScrollRowsTo(std::max(r - Page() + 1, 0));
    }
    // A column moved to by Right, Enter or End.
    void ShowRightward(int c) {
        if (c < g.fixCol) {
            if (g.leftCol != 0) ScrollColsTo(0);
        } else if (!g.IsColWhollyShown(c)) {
            ScrollColsTo(g.CalcLeftCol(c));
        }
    }
    // A page key always moves.
    int PageStep() const { return std::max(Page() - 1, 1); }
};

// Right and Enter: the next column, or at the last one the first column of
// the next row (not for Enter in an edited row).
void MoveRight(KeyMove& m, int key) {
    if (m.Rows() <= 0) return;
    if (m.col < m.LastCol()) {
        m.ShowRightward(++m.col);
    } else if (m.col == m.LastCol() && m.wrap && m.row < m.Rows() - 1 && !(key == VK_RETURN && m.editing)) {
        m.col = 0;
        m.ShowBelow(++m.row);
        if (!m.IsDrawn(0)) m.ScrollColsTo(0);
    }
}

void MoveEnd(KeyMove& m, int) {
    if (m.Rows() <= 0 || m.col >= m.LastCol()) return;
    m.col = std::max(m.LastCol(), 0);
    m.ShowRightward(m.col);
}

// Left: the column before, or at the first one the last column of the row above.
void MoveLeft(KeyMove& m, int) {
    if (m.Rows() <= 0) return;
    if (m.col > 0) {
        --m.col;
        if (!m.IsDrawn(m.col)) m.ScrollColsTo(std::max(m.col - m.g.fixCol, 0));
    } else if (m.col == 0 && m.wrap && m.row > 0) {
        m.col = std::max(m.LastCol(), 0);
        m.ShowAbove(--m.row);
        if (!m.g.IsColWhollyShown(m.col)) m.ScrollColsTo(m.g.CalcLeftCol(m.col));
    }
}

void MoveHome(KeyMove& m, int) {
    if (m.Rows() <= 0 || m.col <= 0) return;
    m.col = 0;
    if (!m.IsDrawn(0)) m.ScrollColsTo(0);
}

void MoveUp(KeyMove& m, int) {
    if (m.row > 0) m.ShowAbove(--m.row);
}

void MovePageUp(KeyMove& m, int) {
    if (m.row <= 0) return;
    m.row = std::max(m.row - m.PageStep(), 0);
    m.ShowAbove(m.row);
}

void MoveDown(KeyMove& m, int) {
    if (m.row < m.Rows() - 1) m.ShowBelow(++m.row);
}

void MovePageDown(KeyMove& m, int) {
    if (m.row >= m.Rows() - 1) return;
    m.row = std::max(std::min(m.row + m.PageStep(), m.Rows() - 1), 0);
    m.ShowBelow(m.row);
}

using KeyStep = void (*)(KeyMove& m, int key);
struct KeyAction {
    int key;
    KeyStep step;
};
constexpr KeyAction kKeyActions[] = {
    {VK_RIGHT, MoveRight}, {VK_RETURN, MoveRight}, {VK_END, MoveEnd},
    {VK_LEFT, MoveLeft},   {VK_HOME, MoveHome},
    {VK_UP, MoveUp},       {VK_PRIOR, MovePageUp},
    {VK_DOWN, MoveDown},   {VK_NEXT, MovePageDown},
};

KeyStep FindKeyStep(int key) {
    for (const KeyAction& a : kKeyActions)
        if (a.key == key) return a.step;
    return nullptr;
}

}  // namespace

const MOVE_REC& CMyDBDraw::KeyDown(int key, int shift) {
    move_ = MOVE_REC{};
    move_.leftCol = leftCol_;
    move_.topRow = topRow_;
    if (!db_) return move_;
    const bool shiftHeld = (shift & ssShift) != 0;
    if (!shiftHeld && selShown_) SetSel(curCol_, curRow_, 0);
    const bool editing = db_->IsEditing();
    if (key == VK_ESCAPE) {
        if (editing) {
            db_->CancelEdit();
            move_.kind = kScrollBoth;  // the window repaints the sheet whole
        }
        return move_;
    }
    const KeyStep step = FindKeyStep(key);
    if (!step) return move_;

    const SheetGeometry g = Geometry();
    KeyMove m{.g = g,
              .wrap = MoveRet() != 0,
              .editing = editing,
              .col = curCol_,
              .row = curRow_,
              .leftCol = leftCol_,
              .topRow = topRow_};
    step(m, key);

    // Leaving an edited row writes it; a failed write keeps the cursor there.
    if (editing && m.row != curRow_ && CommitRow() < 0) return move_;
    if (m.col == curCol_ && m.row == curRow_) return move_;

    move_.moved = 1;
    move_.kind = m.scrolled;
    move_.leftCol = m.leftCol;
    move_.topRow = m.topRow;
    if (m.scrolled == kScrollNone) {
        MoveFrame(m.col, m.row);
    } else {
        // The window repaints with the new view; the frame goes there.
        curCol_ = m.col;
        curRow_ = m.row;
        leftCol_ = m.leftCol;
        topRow_ = m.topRow;
    }
    SetSel(m.col, m.row, shiftHeld ? 1 : 0);
    return move_;
}

// ---- editing a cell and writing its row -------------------------------------------------

bool CMyDBDraw::CanEditCur() const {
    return db_ && db_->IsEditable(curCol_);
}

const EDIT_CELL_REC& CMyDBDraw::BeginEdit(int repositionOnly) {
    EDIT_CELL_REC& rec = editCell_;
    FillEditCell(rec, curCol_, curRow_);
    if (!db_ || curCol_ < 0 || curCol_ >= ColCount() || curRow_ < 0 || curRow_ >= GetRowCount()) {
        rec.result = -1;
        return rec;
    }
    if (!repositionOnly) {
        if (selShown_) SetSel(curCol_, curRow_, 0);
        if (!db_->IsEditing()) {
            if (curRow_ >= db_->GetRecordCount()) {
                db_->NewRow();
            } else {
                db_->LoadRow(curRow_);
            }
            Repaint(leftCol_, topRow_, 0);
        }
    }
    int leftCol = leftCol_, topRow = topRow_;
    rec.result = Geometry().BringIntoView(curCol_, curRow_, leftCol, topRow);
    if (rec.result < 0) return rec;
    rec.leftCol = leftCol;
    rec.topRow = topRow;
    if (!repositionOnly && rec.result > 0) {
        leftCol_ = leftCol;
        topRow_ = topRow;
        Repaint(leftCol, topRow, 1);
    }
    if (!CellGeometry(rec, curCol_, curRow_, topRow_)) {
        rec.result = -1;
        return rec;
    }
    const FIELD_REC& f = GetFieldDef(curCol_);
    rec.type = f.type;
    // A number's text may be longer than its digits (sign, point, leading
    // zeros): every value the column holds can be typed.
    rec.maxLen = f.type == FIELD_NUMBER ? std::max(f.dataLen + 10, f.inputMax) : f.dataLen;
    if (!repositionOnly) {
        cellEditing_ = true;
        MoveFrame(curCol_, curRow_);  // takes the frame away: none is drawn while editing
    }
    return rec;
}

void CMyDBDraw::EndEdit() {
    cellEditing_ = false;
    MoveFrame(curCol_, curRow_);
}

int CMyDBDraw::CommitRow() {
    if (!db_ || !db_->IsEditing()) return 0;
    if (!DB) return -1;
    WindowNotices notices(window_ ? window_->window() : nullptr);
    const bool insert = db_->GetEditRow() < 0;
    const int written = insert ? DB->InsertRow(&notices, slot_) : DB->UpdateRow(&notices, slot_);
    if (written < 0) return -1;
    if (db_->StoreRow() < 0) return -1;
    Repaint(leftCol_, topRow_, 0);
    return insert ? 2 : 1;
}

bool CMyDBDraw::CommitOtherRow(int row) {
    if (!db_ || !db_->IsEditing() || row == EditRowIndex()) return true;
    return CommitRow() >= 0;
}

// ---- mouse ------------------------------------------------------------------------------

int CMyDBDraw::HitRow(int y) const { return Geometry().HitRow(y); }

int CMyDBDraw::HitCol(int x, int& border, int& left) const {
    return Geometry().HitCol(x, dragMode_ != 0, border, left);
}

int CMyDBDraw::MouseDown(PaintBox* window, int x, int y, bool extend) {
    if (window) window_ = window;
    if (!db_ || x < sheetX_ || y < sheetY_) return -1;
    const int row = HitRow(y);
    int border = -1, left = 0;
    const int col = HitCol(x, border, left);
    if (!window_) return -1;
    // Where an extended row or column selection begins: the present one's
    // start, or the cursor's row or column when it marks no such line.
    const int fromRow = anchorRow_ >= 0 ? anchorRow_ : curRow_;
    const int fromCol = anchorCol_ >= 0 ? anchorCol_ : curCol_;

    if (col == -1 && row >= 0) {  // a row number: the row whole
        if (!CommitOtherRow(row)) return -1;
        {
            Canvas dc = WindowDC();
            DrawCursor(dc, curCol_, row, 1);
        }
        dragMode_ = 2;
        anchorCol_ = -1;
        anchorRow_ = extend ? fromRow : row;
        endCol_ = 0;
        endRow_ = row;
        Canvas dc = WindowDC();
        ShowSel(dc, anchorCol_, anchorRow_, endCol_, endRow_, 1);
        return -2;
    }
    if (col == -1 && row == -2) {  // the header's bottom edge: its height
        resizeDrag_ = 2;
        lastLinePos_ = y;
        Canvas dc = WindowDC();
        DrawHeadLine(dc, y, 0);
        return -2;
    }
    if (col == -1) {  // the corner: everything
        if (db_->IsEditing() && CommitRow() < 0) return -1;
        Canvas dc = WindowDC();
        DrawCursor(dc, curCol_, -1, 1);  // the frame goes; the cursor stays
        dragMode_ = 9;
        anchorCol_ = -1;
        anchorRow_ = -1;
        endCol_ = 0;
        endRow_ = 0;
        ShowSel(dc, -1, -1, 0, 0, 1);
        return -2;
    }
    if (col < 0) return -2;  // the sheet's left border
    if (row == -1 && border >= 0) {  // a column's right edge in the header: its width
        resizeDrag_ = 1;
        dragCol_ = border;
        dragColLeft_ = left;
        lastLinePos_ = x;
        Canvas dc = WindowDC();
        DrawColLine(dc, x, 0);
        return 0;
    }
    if (row == -1) {  // a column name: the column whole
        dragMode_ = 3;
        anchorCol_ = extend ? fromCol : col;
        anchorRow_ = -1;
        endCol_ = col;
        endRow_ = 0;
        Canvas dc = WindowDC();
        ShowSel(dc, anchorCol_, -1, col, 0, 1);
        return -3;
    }
    // A cell, or the header's bottom edge over a data column.
    if (!CommitOtherRow(row)) return 0;
    MoveFrame(col, row);
    dragMode_ = 1;
    SetSel(curCol_, curRow_, extend ? 1 : 0);
    return 0;
}

int CMyDBDraw::MouseMove(PaintBox* window, int x, int y) {
    if (window) window_ = window;
    if (!window_) return 0;
    if (resizeDrag_ == 1 || resizeDrag_ == 2) {
        Canvas dc = WindowDC();
        if (resizeDrag_ == 1) {
            DrawColLine(dc, x, 1);
        } else {
            DrawHeadLine(dc, y, 1);
        }
        return resizeDrag_;
    }
    int border = -1, left = 0;
    switch (dragMode_) {
        case 1: {
            int row = HitRow(y);
            if (row < 0) row = topRow_;
            int col = HitCol(x, border, left);
            if (col < 0) col = leftCol_;
            if (col != endCol_ || row != endRow_) SetSel(col, row, 1);
            return 0;
        }
        case 2: {
            int row = HitRow(y);
            if (row < 0) row = topRow_;
            if (row != endRow_) SetSel(0, row, 1);
            return 0;
        }
        case 3: {
            const int col = HitCol(x, border, left);
            if (col >= 0 && col != endCol_) SetSel(col, 0, 1);
            return 0;
        }
        case 9:
            return 0;
        default:
            break;
    }
    const int row = HitRow(y);
    const int col = HitCol(x, border, left);
    if (col == -1 && row == -2) return 2;
    if (row == -1 && col >= 0 && border >= 0) return 1;
    return 0;
}

int CMyDBDraw::MouseUp(PaintBox* window, int x, int y) {
    if (window) window_ = window;
    if (!resizeDrag_) {
        if (dragMode_ > 0) dragMode_ = 0;
        return 0;
    }
    if (db_) {
        if (resizeDrag_ == 1) {
            db_->SetFdWidth(dragCol_, x - dragColLeft_);
        } else {
            db_->SetHeadHeight(y - sheetY_);
        }
    }
    if (window_ && lineShown_) {
        Canvas dc = WindowDC();
        EraseDragLine(dc);  // the line goes now; the new layout follows with the repaint
    }
    resizeDrag_ = 0;
    lastLinePos_ = -1;
    if (window_) window_->Invalidate();
    return 0;
}

// ---- frozen columns and the local sort -------------------------------------------------

void CMyDBDraw::ToggleFixCol() {
    if (!db_) return;
    int fix = 0;
    if (fixCol_ == 0) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        GetSelection(c1, r1, c2, r2);
        fix = c2 + 1;
    }
    db_->SetFixCol(fix);
    fixCol_ = db_->GetFixCol();
    // The header shows the new column order too.
    Repaint(leftCol_, topRow_, 1);
}

int CMyDBDraw::SortSel(int descending, int append) {
    if (!db_) return -8;
    if (db_->IsEditing()) return -9;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    GetSelection(c1, r1, c2, r2);
    if (!append) {
        db_->ClearSortKeys();
        for (int c = c1; c <= c2; ++c)
            if (const int rc = db_->AddSortKey(c, descending); rc != 0) return rc;
    } else {
        for (int c = c2; c >= c1; --c)
            if (const int rc = db_->PushSortKey(c, descending); rc != 0) return rc;
    }
    return db_->Sort() ? 0 : -8;
}

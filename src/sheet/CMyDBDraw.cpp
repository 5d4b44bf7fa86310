// The sheet's fields, geometry and painting, its cursor frame and the drag
// lines of column-width and header-height drags.
#include "sheet/CMyDBDraw.h"

#include <algorithm>
#include <string>

#include "model/CMyDB.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGridPen = 0x7D7D7D;
constexpr std::uint32_t kType9Text = 0x0000FF;
constexpr std::uint32_t kViewCursor = 0x0000FF;
constexpr std::uint32_t kEditCursor = 0x00FF00;
constexpr std::uint32_t kRowLine = 0x646400;
constexpr int kDragLineWidth = 3;
constexpr int kTextLeft = 2;        // cell text after the cell's left edge
constexpr int kTextTop = 1;         // and below the row's top
constexpr int kNumberRight = 5;     // numbers end this far left of the cell's right edge
constexpr int kMaxStars = 10;       // a number too wide shows at most this many '*'
constexpr int kLabelLeft = 3;       // row label after the sheet's left edge
constexpr int kRowNumPad = 16;      // row-number column: digits + this
constexpr int kHeadTextOff = 3;     // header text after the cell's corner
constexpr int kNoWrap = 2000;       // header wrap width when names are not wrapped
constexpr int kAliasMinRoom = 32;   // an alias shares the name's last line from this room on
constexpr int kHeadLineMinY = 11;   // header-height drag line refused above this window y
constexpr std::u16string_view kSheetFace = u"ＭＳ ゴシック(True Type)";

std::u16string NumText(int n) { return IntToU16(n); }

}  // namespace

CMyDBDraw::CMyDBDraw() = default;
CMyDBDraw::~CMyDBDraw() = default;

// ---- options ---------------------------------------------------------------------

std::u16string_view CMyDBDraw::FindText() { return MyGlobal ? std::u16string_view(MyGlobal->GetFindText()) : u""; }
int CMyDBDraw::FindMode() { return MyGlobal ? MyGlobal->GetFindMode() : 3; }
bool CMyDBDraw::LineCursorOn() { return MyGlobal ? MyGlobal->GetLineCursor() : true; }
bool CMyDBDraw::HeadTextWrap() { return MyGlobal ? MyGlobal->GetEditHTextRet() : true; }
int CMyDBDraw::MoveRet() { return MyGlobal ? MyGlobal->GetEditMoveRet() : 0; }
int CMyDBDraw::AliasCopy() { return MyGlobal ? MyGlobal->GetEditHAliasCopy() : 1; }
std::uint32_t CMyDBDraw::MultiSelColor() { return MyGlobal ? MyGlobal->GetFmtColor(4) : kWhite; }

// ---- set-up ----------------------------------------------------------------------

int CMyDBDraw::Init(PaintBox* window, int x, int y, int width, int height) {
    window_ = window;
    sheetX_ = x;
    sheetY_ = y;
    sheetW_ = width;
    sheetH_ = height;
    if (window_) {
        Canvas dc = window_->GetCanvas();
        SetFont(dc, 0, 12);
    } else {
        QImage scratch(1, 1, QImage::Format_RGB32);
        Canvas dc(scratch);
        SetFont(dc, 0, 12);
    }
    return 0;
}

int CMyDBDraw::SetFont(Canvas& dc, int /*width: the face is fixed pitch*/, int height) {
    font_ = MapFont(kSheetFace, height);
    hasFont_ = true;
    dc.Save();
    dc.SetFont(font_);
    const QSize w = dc.TextExtent(u"W");
    dc.Restore();
    charWidth_ = w.width();
    charHeight_ = w.height() + 2;
    return 0;
}

void CMyDBDraw::SetDB(int slot, CMyDB* db, int editMode, int reset) {
    slot_ = slot;
    db_ = db;
    editMode_ = editMode ? 1 : 0;
    fixCol_ = db_ ? db_->GetFixCol() : 0;
    if (reset) {
        curCol_ = 0;
        curRow_ = 0;
        dragMode_ = 0;
        selShown_ = 0;
    }
}

void CMyDBDraw::Resize(PaintBox* window, int width, int height) {
    if (window) window_ = window;
    sheetW_ = width;
    sheetH_ = height;
    if (db_) Repaint(leftCol_, topRow_, 0);
}

void CMyDBDraw::GetState(DATA_TAB_REC& rec) const {
    rec.curCol = curCol_;
    rec.curRow = curRow_;
    rec.topRow = topRow_;
    rec.leftCol = leftCol_;
    rec.fixCol = fixCol_;
    rec.dragMode = dragMode_;
    rec.selShown = selShown_;
    rec.anchorCol = anchorCol_;
    rec.anchorRow = anchorRow_;
    rec.endCol = endCol_;
    rec.endRow = endRow_;
    rec.markCol1 = mark_[0];
    rec.markRow1 = mark_[1];
    rec.markCol2 = mark_[2];
    rec.markRow2 = mark_[3];
}

void CMyDBDraw::SetState(const DATA_TAB_REC& rec) {
    curCol_ = rec.curCol;
    curRow_ = rec.curRow;
    topRow_ = rec.topRow;
    leftCol_ = rec.leftCol;
    fixCol_ = rec.fixCol;
    dragMode_ = rec.dragMode;
    selShown_ = rec.selShown;
    anchorCol_ = rec.anchorCol;
    anchorRow_ = rec.anchorRow;
    endCol_ = rec.endCol;
    endRow_ = rec.endRow;
    mark_ = {rec.markCol1, rec.markRow1, rec.markCol2, rec.markRow2};
}

const FIELD_REC& CMyDBDraw::GetFieldDef(int col) const {
    const FIELD_REC* f = db_ ? db_->GetField(col) : nullptr;
    return f ? *f : emptyField_;
}

// ---- geometry --------------------------------------------------------------------

int CMyDBDraw::HeadHeight() const { return db_ ? db_->GetHeadHeight() : 20; }
int CMyDBDraw::ColCount() const { return db_ ? db_->GetFieldCount() : 0; }
int CMyDBDraw::RecordCount() const { return db_ ? db_->GetRecordCount() : 0; }

SheetGeometry CMyDBDraw::Geometry() const {
    SheetGeometry g;
    g.sheetX = sheetX_;
    g.sheetY = sheetY_;
    g.sheetW = sheetW_;
    g.sheetH = sheetH_;
    g.headHeight = HeadHeight();
    g.rowHeight = rowHeight_;
    g.rowNumWidth = rowNumWidth_;
    g.fixCol = fixCol_;
    g.leftCol = leftCol_;
    g.topRow = topRow_;
    g.colCount = ColCount();
    g.rowCount = GetRowCount();
    const CMyDB* db = db_;
    g.colWidth = [db](int col) { return db ? db->GetFdWidth(col) : SheetGeometry::kDefaultColWidth; };
    return g;
}

int CMyDBDraw::EditRowIndex() const {
    if (!db_ || !db_->IsEditing()) return -1;
    return db_->GetEditRow() < 0 ? db_->GetRecordCount() : db_->GetEditRow();
}

int CMyDBDraw::GetRowCount() const {
    if (!db_) return 0;
    int n = db_->GetRecordCount() + editMode_;
    if (db_->IsEditing() && db_->GetEditRow() < 0) ++n;
    return n;
}

bool CMyDBDraw::GetColPos(int col, int& x, int& width) const { return Geometry().ColPos(col, x, width); }

void CMyDBDraw::ToWindow(Canvas& dc) const { dc.SetViewportOrg(-sheetX_, -sheetY_); }

Canvas CMyDBDraw::WindowDC() const {
    Canvas dc = window_->GetCanvas();
    ToWindow(dc);
    dc.IntersectClip(sheetX_, sheetY_, sheetW_, sheetH_);
    return dc;
}

void CMyDBDraw::Repaint(int leftCol, int topRow, int withHeader) {
    if (!window_) return;
    Canvas dc = window_->GetCanvas();
    Paint(dc, leftCol, topRow, withHeader);
}

// ---- painting --------------------------------------------------------------------

void CMyDBDraw::FillRect(Canvas& dc, int x, int y, int width, int height, std::uint32_t color) {
    dc.FillRect(x, y, width, height, color);
}

void CMyDBDraw::Paint(Canvas& dc, int leftCol, int topRow, int withHeader) {
    if (!db_) return;
    dc.Save();
    ToWindow(dc);
    dc.IntersectClip(sheetX_, sheetY_, sheetW_, sheetH_);
    // What was drawn over the last paint: the cells are painted afresh, but a
    // paint without the header must take its part there away first.
    if (!withHeader) EraseScreenMarks(dc);
    cursorDrawn_ = false;
    invertedCount_ = 0;
    lineShown_ = false;

    // 1. Black text on a transparent background, the sheet font, the grid pen.
    dc.SetTextColor(kBlack);
    dc.SetBkMode(BkMode::Transparent);
    dc.SetFont(font_);
    dc.SetPen(kGridPen);
    dc.SetPenMode(PenMode::Copy);
    leftCol_ = std::max(leftCol, 0);
    topRow_ = std::max(topRow, 0);

    // 2. The row-number column fits the top row's index.
    const int numWidth = std::max(kMinRowNumWidth, charWidth_ * static_cast<int>(NumText(topRow_).size()) + kRowNumPad);
    bool header = withHeader != 0;
    if (numWidth != rowNumWidth_) {
        rowNumWidth_ = numWidth;
        header = true;
    }

    // 3. Header and the drawn columns.
    std::vector<DrawnCol> drawn;
    int firstScrolled = -1;
    PaintHeader(dc, header, drawn, firstScrolled);
    const int h = HeadHeight();
    const int bottom = sheetY_ + sheetH_;

    // 4. The row-number column below the header.
    dc.FillRect(sheetX_, sheetY_ + h, rowNumWidth_, sheetH_, headColor_);

    // 5, 6. Rows, then the append row.
    bool reachedBottom = false;
    int y = PaintRows(dc, topRow_, drawn, reachedBottom);
    const DrawnCol& last = drawn.back();
    const int rightEdge = sheetX_ + last.x + last.width;
    if (editMode_ && !reachedBottom) {
        dc.TextOut(sheetX_ + kLabelLeft, y, u"*");
        for (std::size_t i = 1; i < drawn.size(); ++i)
            dc.FillRect(sheetX_ + drawn[i].x, y, drawn[i].width, rowHeight_, kWhite);
        y += rowHeight_;
        dc.MoveTo(sheetX_, y - 1);
        dc.LineTo(rightEdge, y - 1);
    }

    // 7. Vertical grid lines below the header; a double line after the frozen columns.
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const int x = sheetX_ + drawn[i].x;
        dc.MoveTo(x - 1, sheetY_ + h);
        dc.LineTo(x - 1, bottom);
        if (static_cast<int>(i) == firstScrolled) {
            dc.MoveTo(x, sheetY_ + h);
            dc.LineTo(x, bottom);
        }
    }

    // 8. The empty areas right of the columns and below the rows.
    if (rightEdge < sheetX_ + sheetW_)
        dc.FillRect(rightEdge - 1, sheetY_ + h, sheetX_ + sheetW_ - rightEdge + 1, sheetH_, emptyColor_);
    if (y < bottom) dc.FillRect(sheetX_, y, sheetW_, bottom - y, emptyColor_);

    // 9. The cursor frame and the marking go back on top.
    DrawCursor(dc, curCol_, curRow_, 0);
    if (selShown_) ShowSel(dc, mark_[0], mark_[1], mark_[2], mark_[3], 0);
    dc.Restore();
}

void CMyDBDraw::PaintHeader(Canvas& dc, bool withHeader, std::vector<DrawnCol>& drawn,
                            int& firstScrolled) {
    const int h = HeadHeight();
    const int top = sheetY_;
    if (withHeader) dc.FillRect(sheetX_, top, rowNumWidth_, h, headColor_);
    dc.MoveTo(sheetX_ + rowNumWidth_ - 1, top);
    dc.LineTo(sheetX_ + rowNumWidth_ - 1, top + h);

    Geometry().DrawnColumns(drawn);
    for (std::size_t i = 1; i < drawn.size(); ++i) {
        const DrawnCol& d = drawn[i];
        const int x = sheetX_ + d.x;
        if (withHeader) {
            dc.FillRect(x, top, d.width, h, headColor_);
            const FIELD_REC& f = GetFieldDef(d.col);
            DrawHeadCell(dc, x, top, d.width, h, f.Name(), f);
            dc.MoveTo(x + d.width - 1, top);
            dc.LineTo(x + d.width - 1, top + h);
        }
        if (fixCol_ > 0 && firstScrolled < 0 && d.col >= fixCol_) firstScrolled = static_cast<int>(i);
    }
    if (withHeader) {
        const DrawnCol& last = drawn.back();
        const int rightEdge = sheetX_ + last.x + last.width;
        if (rightEdge < sheetX_ + sheetW_) dc.FillRect(rightEdge, top, sheetX_ + sheetW_ - rightEdge, h, headColor_);
        dc.MoveTo(sheetX_, top + h - 1);
        dc.LineTo(sheetX_ + sheetW_, top + h - 1);
    }
}

int CMyDBDraw::PaintRows(Canvas& dc, int topRow, const std::vector<DrawnCol>& drawn, bool& reachedBottom) {
    const int e = EditRowIndex();
    const int n = e == RecordCount() ? RecordCount() + 1 : RecordCount();
    const bool multi = db_->IsSqlSheet();
    const std::uint32_t multiColor = multi ? MultiSelColor() : kWhite;
    const std::u16string_view find = FindText();
    const int findMode = FindMode();
    const DrawnCol& last = drawn.back();
    const int rightEdge = sheetX_ + last.x + last.width;
    const int bottom = sheetY_ + sheetH_;
    int y = sheetY_ + HeadHeight();
    for (int r = topRow; r < n; ++r) {
        std::uint32_t brush = kWhite;
        std::u16string label = NumText(r + 1);
        if (r == e) {
            label += u"E";
            brush = editColor_;
        } else if (multi && (db_->IsStatusRow(r) || db_->IsShortRow(r))) {
            brush = multiColor;
        }
        dc.TextOut(sheetX_ + kLabelLeft, y + kTextTop, label);

        int prev = -2;
        for (std::size_t i = 1; i < drawn.size(); ++i) {
            const int c = drawn[i].col;
            std::u16string_view value;
            if (r == e) {
                value = db_->GetEditValue(c);
            } else {
                value = c == prev + 1 ? db_->GetNextValue() : db_->GetValue(c, r);
                prev = c;
            }
            const bool hit = !value.empty() && !find.empty() && r != e && MatchText(value, find, findMode);
            PaintCell(dc, drawn[i], y, value, brush, hit);
        }

        y += rowHeight_;
        if (y > bottom) {
            reachedBottom = true;
            return y;
        }
        dc.MoveTo(sheetX_, y - 1);
        dc.LineTo(rightEdge, y - 1);
    }
    reachedBottom = false;
    return y;
}

void CMyDBDraw::PaintCell(Canvas& dc, const DrawnCol& cell, int top, std::u16string_view value, std::uint32_t brush,
                          bool findHit) {
    const int x = sheetX_ + cell.x;
    const int w = cell.width;
    dc.FillRect(x, top, w - 1, rowHeight_ - 1, findHit ? findColor_ : brush);
    if (value.empty()) return;
    const FIELD_REC& field = GetFieldDef(cell.col);
    const int len = static_cast<int>(value.size());
    const int fits = charWidth_ > 0 ? (w - kNumberRight) / charWidth_ : 0;
    // A number that does not fit shows as stars: its first digits alone
    // would read as a smaller number.
    auto stars = [&] {
        dc.TextOut(x + kTextLeft, top + kTextTop, std::u16string(static_cast<std::size_t>(std::min(len, kMaxStars)), u'*'));
    };
    if (!field.HoldsNumbers()) {
        // A column with no one type (a multi-select sheet's) or one kept as
        // text (FLOAT, BINARY_FLOAT): each value that reads as a number is one.
        if (len > fits && db_->ValuesDecideNumbers(cell.col) && IsNumberText(value))
            stars();
        else
            dc.TextOut(x + kTextLeft, top + kTextTop, value);
        return;
    }
    if (len <= fits)
        dc.TextOut(x + w - kNumberRight - len * charWidth_, top + kTextTop, value);
    else
        stars();
}

int CMyDBDraw::FitChars(Canvas& dc, std::u16string_view text, int limit, int& usedWidth) {
    usedWidth = 0;
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and kept as one character.
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size();
        const std::size_t len = pair ? 2 : 1;
        const int w = dc.TextExtent(text.substr(i, len)).width();
        if (usedWidth + w >= limit && count > 0) break;
        usedWidth += w;
        count += static_cast<int>(len);
        i += len;
        if (usedWidth >= limit) break;
    }
    return count;
}

void CMyDBDraw::DrawHeadCell(Canvas& dc, int x, int y, int width, int headHeight, std::u16string_view name,
                             const FIELD_REC& field) {
    if (name.empty()) return;
    const int ox = x + kHeadTextOff;
    int ly = y + kHeadTextOff;
    const int wrap = HeadTextWrap() ? width - kHeadTextOff : kNoWrap;
    const int lineHeight = dc.TextExtent(name).height() + 2;
    const std::uint32_t textColor = field.type == FIELD_OTHER ? kType9Text : kBlack;
    dc.SetTextColor(textColor);

    auto out = [&](int tx, int ty, std::u16string_view piece, bool bold) {
        dc.TextOut(tx, ty, piece);
        if (bold) dc.TextOut(tx + 1, ty, piece);
    };
    const bool key = field.key != 0;
    int lastWidth = dc.TextExtent(name).width();
    if (lastWidth <= wrap) {
        out(ox, ly, name, key);
    } else {
        std::u16string_view rest = name;
        bool first = true;
        while (!rest.empty()) {
            if (!first) ly += lineHeight;
            first = false;
            const int n = FitChars(dc, rest, wrap, lastWidth);
            out(ox, ly, rest.substr(0, static_cast<std::size_t>(n)), key);
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    std::u16string_view alias = field.Alias();
    if (!alias.empty()) {
        dc.SetTextColor(aliasColor_);
        int used = 0;
        const int room = wrap - lastWidth - 2;
        int n = 0;
        if (room >= kAliasMinRoom) {
            n = FitChars(dc, alias, room, used);
            dc.TextOut(ox + lastWidth + 2, ly, alias.substr(0, static_cast<std::size_t>(n)));
        } else {
            ly += lineHeight;
            n = FitChars(dc, alias, wrap, used);
            dc.TextOut(ox, ly, alias.substr(0, static_cast<std::size_t>(n)));
        }
        alias.remove_prefix(static_cast<std::size_t>(n));
        while (!alias.empty()) {
            ly += lineHeight;
            if (ly >= y + headHeight) break;
            n = FitChars(dc, alias, wrap, used);
            dc.TextOut(ox, ly, alias.substr(0, static_cast<std::size_t>(n)));
            alias.remove_prefix(static_cast<std::size_t>(n));
        }
    }
    dc.SetTextColor(kBlack);
}

// ---- cursor frame and drag lines --------------------------------------------------

std::uint32_t CMyDBDraw::CursorPen() const { return editMode_ ? kEditCursor : kViewCursor; }

void CMyDBDraw::DrawFrame(Canvas& dc, int x1, int y1, int x2, int y2) {
    dc.Polyline({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
    dc.Polyline({{x1 - 2, y1 - 1}, {x2 - 2, y1 - 1}, {x2 - 2, y2 - 2}, {x1 - 2, y2 - 2}, {x1 - 2, y1 - 1}});
}

void CMyDBDraw::DrawCursor(Canvas& dc, int col, int row, int eraseFirst) {
    auto xorFrame = [&](const QRect& r, bool rowLine, std::uint32_t pen) {
        dc.Save();
        dc.SetPenMode(PenMode::Xor);
        dc.SetPen(pen);
        DrawFrame(dc, r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
        if (rowLine) {
            const int y2 = r.top() + r.height();
            dc.SetPen(kRowLine);
            dc.MoveTo(sheetX_, y2);
            dc.LineTo(sheetW_, y2);  // to the sheet width itself, as the frame has always reached
        }
        dc.Restore();
    };
    // The frame on the screen is taken away where it was drawn.
    if (eraseFirst && cursorDrawn_) xorFrame(frameRect_, frameRowLine_, framePen_);
    cursorDrawn_ = false;
    if (cellEditing_) return;

    const SheetGeometry g = Geometry();
    int x = 0, w = 0;
    if (row < 0 || row < topRow_ || row > g.LastVisibleRow() || row >= GetRowCount() || !g.ColPos(col, x, w)) return;
    frameRect_ = QRect(sheetX_ + x, g.RowTop(row), w, rowHeight_);
    frameRowLine_ = LineCursorOn() && row != EditRowIndex();
    framePen_ = CursorPen();
    xorFrame(frameRect_, frameRowLine_, framePen_);
    cursorDrawn_ = true;
    curCol_ = col;
    curRow_ = row;
}

void CMyDBDraw::EraseScreenMarks(Canvas& dc) {
    if (cursorDrawn_) DrawCursor(dc, curCol_, -1, 1);  // row -1: erase only
    InvertBands(dc);
    EraseDragLine(dc);
}

void CMyDBDraw::EraseDragLine(Canvas& dc) {
    if (!lineShown_) return;
    // Drawn once more, the XOR line is gone.
    dc.Save();
    dc.SetPenMode(PenMode::Xor);
    dc.SetPen(kGridPen, kDragLineWidth);
    if (resizeDrag_ == 2) {
        dc.MoveTo(sheetX_, lastLinePos_);
        dc.LineTo(sheetX_ + rowNumWidth_, lastLinePos_);
    } else {
        dc.MoveTo(lastLinePos_, sheetY_ + 2);
        dc.LineTo(lastLinePos_, sheetY_ + sheetH_);
    }
    dc.Restore();
    lineShown_ = false;
}

int CMyDBDraw::DrawColLine(Canvas& dc, int x, int eraseFirst) {
    if (lastLinePos_ < 0 || x <= dragColLeft_) return -1;
    if (eraseFirst) EraseDragLine(dc);
    dc.Save();
    dc.SetPenMode(PenMode::Xor);
    dc.SetPen(kGridPen, kDragLineWidth);
    dc.MoveTo(x, sheetY_ + 2);
    dc.LineTo(x, sheetY_ + sheetH_);
    dc.Restore();
    lastLinePos_ = x;
    lineShown_ = true;
    return 0;
}

int CMyDBDraw::DrawHeadLine(Canvas& dc, int y, int eraseFirst) {
    if (lastLinePos_ < 0 || y < kHeadLineMinY) return -1;
    if (eraseFirst) EraseDragLine(dc);
    dc.Save();
    dc.SetPenMode(PenMode::Xor);
    dc.SetPen(kGridPen, kDragLineWidth);
    dc.MoveTo(sheetX_, y);
    dc.LineTo(sheetX_ + rowNumWidth_, y);
    dc.Restore();
    lastLinePos_ = y;
    lineShown_ = true;
    return 0;
}

// The self-drawn data sheet of a data window: it paints one record set
// (header, row numbers, frozen and scrolled columns, cells, the append row),
// keeps the view state (cursor cell, top row, scrolled columns, frozen
// columns, selection), turns a selection into clipboard text, finds cells,
// moves the cursor by keys and mouse and writes an edited row back when the
// cursor leaves it.
//
// Coordinates at this interface are those of the data window's client area:
// the sheet is the rectangle (sheet x, sheet y, width, height) of it. The
// pane it draws on (a PaintBox) has its top-left corner at window point
// (sheet x, sheet y); drawing is shifted onto the pane once, through the
// canvas origin, and the window hands mouse positions over in window
// coordinates (pane position + sheet x, sheet y).
//
// A paint reads only what is visible: the rows from the top row to the
// sheet's bottom, the columns up to its right edge (at most 250), each row
// with one positioned read and then sequential reads. The cursor frame, the
// selection marking and the drag lines are XOR or inverted pixels drawn into
// the pane's image outside the paint; drawing them again removes them.
//
// Units:
//   CMyDBDraw.cpp      fields, geometry, painting, cursor frame, drag lines
//   CMyDBDrawSel.cpp   selection and its marking, clipboard text, find
//   CMyDBDrawKeys.cpp  cursor moves, keys, mouse, editing a cell, row commit,
//                      frozen columns, local sort
#pragma once

#include <QFont>
#include <QRect>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/SheetGeometry.h"
#include "model/MyField.h"
#include "sheet/DataTabRec.h"

class Canvas;
class CMyDB;
class PaintBox;

// Result of a key (KeyDown).
struct MOVE_REC {
    std::uint8_t moved = 0;  // 1 when the key moved the cursor
    std::int32_t kind = kScrollNone;  // SheetScroll flags of what the move scrolled (Escape: kScrollBoth, repaint)
    std::int32_t leftCol = 0;
    std::int32_t topRow = 0;
};

// Result of MoveCursor and BeginEdit: where the cell stands for the editor.
struct EDIT_CELL_REC {
    std::int32_t result = 0;  // -1 failure, else the SheetScroll flags of what the move scrolled
    std::int32_t leftCol = 0;
    std::int32_t topRow = 0;
    std::int32_t x = 0;       // window x of the cell's left edge
    std::int32_t y = 0;       // window y of the cell's top edge
    std::int32_t width = 0;   // the column's display width
    std::int32_t rowHeight = 0;
    std::int32_t col = 0;     // the cursor cell when the call began
    std::int32_t row = 0;
    std::int32_t type = 0;    // FIELD_TYPE of the column (BeginEdit only)
    std::int32_t maxLen = 0;  // input limit: data length; numbers + 10, at least their input limit (BeginEdit only)
    std::u16string text;      // the edit buffer's value of the column
};

class CMyDBDraw {
public:
    static constexpr int kRowHeight = 18;
    static constexpr int kMinRowNumWidth = 40;

    CMyDBDraw();
    ~CMyDBDraw();
    CMyDBDraw(const CMyDBDraw&) = delete;
    CMyDBDraw& operator=(const CMyDBDraw&) = delete;

    // ---- set-up and painting (CMyDBDraw.cpp) ----
    // Every operation that takes a canvas expects it in window coordinates (a
    // pane canvas passed through ToWindow); only Paint shifts the pane's paint
    // canvas itself.
    // The pane to draw on (its top-left corner is window point (x, y)) and the
    // sheet's rectangle; makes the sheet font. 0.
    int Init(PaintBox* window, int x, int y, int width, int height);
    // The sheet font at the given pixel height; measures "W". 0.
    int SetFont(Canvas& dc, int width, int height);
    void SetDB(int slot, CMyDB* db, int editMode, int reset);
    void Resize(PaintBox* window, int width, int height);
    // The whole sheet from the given scroll position (header too when asked).
    void Paint(Canvas& dc, int leftCol, int topRow, int withHeader);
    void GetState(DATA_TAB_REC& rec) const;
    void SetState(const DATA_TAB_REC& rec);
    // Rows the cursor can reach: records, the append row in edit mode, a new row.
    int GetRowCount() const;
    // Column drawn: true with its x (relative to sheet x) and width; else
    // false with (0, 32). A column that runs over the right edge is drawn.
    bool GetColPos(int col, int& x, int& width) const;
    void DrawCursor(Canvas& dc, int col, int row, int eraseFirst);
    const FIELD_REC& GetFieldDef(int col) const;
    // Shifts a canvas of the pane to window coordinates.
    void ToWindow(Canvas& dc) const;

    void SetHeadColor(std::uint32_t color) { headColor_ = color; }
    void SetEditColor(std::uint32_t color) { editColor_ = color; }
    void SetFindColor(std::uint32_t color) { findColor_ = color; }
    void SetAliasColor(std::uint32_t color) { aliasColor_ = color; }
    void SetEditMode(int on) { editMode_ = on ? 1 : 0; }
    int GetEditMode() const { return editMode_; }
    int GetCurCol() const { return curCol_; }
    int GetCurRow() const { return curRow_; }
    int GetTopRow() const { return topRow_; }
    int GetLeftCol() const { return leftCol_; }
    int GetFixCol() const { return fixCol_; }
    int GetDragMode() const { return dragMode_; }
    int GetRowNumWidth() const { return rowNumWidth_; }
    int GetCharWidth() const { return charWidth_; }
    int GetCharHeight() const { return charHeight_; }
    int GetSlot() const { return slot_; }
    CMyDB* GetDB() const { return db_; }
    bool IsCursorDrawn() const { return cursorDrawn_; }
    QRect GetSheetRect() const { return QRect(sheetX_, sheetY_, sheetW_, sheetH_); }

    void FillRect(Canvas& dc, int x, int y, int width, int height, std::uint32_t color);
    void DrawFrame(Canvas& dc, int x1, int y1, int x2, int y2);
    // Characters of text whose running width stays below limit (at least one
    // of a non-empty text); usedWidth gets their width.
    int FitChars(Canvas& dc, std::u16string_view text, int limit, int& usedWidth);
    void DrawHeadCell(Canvas& dc, int x, int y, int width, int headHeight, std::u16string_view name,
                      const FIELD_REC& field);
    int DrawColLine(Canvas& dc, int x, int eraseFirst);
    int DrawHeadLine(Canvas& dc, int y, int eraseFirst);

    // ---- selection, clipboard text, find (CMyDBDrawSel.cpp) ----
    void SetSel(int col, int row, int extend);
    void ShowSel(Canvas& dc, int col1, int row1, int col2, int row2, int eraseFirst);
    void InvertSel(Canvas& dc, int col1, int row1, int col2, int row2);
    int GetSelectKind() const;  // 0 none, 1 cells, 2 rows, 3 columns, 9 all
    void GetSelection(int& col1, int& row1, int& col2, int& row2) const;
    void ClearSel() { selShown_ = 0; }
    bool IsSelShown() const { return selShown_ != 0; }
    std::u16string GetCurValue() const;
    // The clipboard text of the selection (header line and/or rows), appended
    // to out when given; the number of UTF-16 units either way.
    int CopyText(std::u16string* out, int withHeader, int withData) const;
    // One cell of that text: a cell holding a TAB, CR, LF or double quote is
    // enclosed in double quotes, each quote inside doubled and its line ends
    // kept as they are; any other cell as it is. Appended to out when given;
    // the number of UTF-16 units either way.
    static int QuoteCell(std::u16string_view text, std::u16string* out);
    static bool MatchText(std::u16string_view cell, std::u16string_view find, int mode);
    static int FindStrNoCase(int start, std::u16string_view text, std::u16string_view find);
    // 1 with the next matching cell in the direction (-1 backward), else 0.
    int FindNext(int direction, int& col, int& row) const;

    // ---- cursor, keys, mouse, editing, commit (CMyDBDrawKeys.cpp) ----
    int GetPageRows() const;
    const EDIT_CELL_REC& MoveCursor(int col, int row);
    int CalcLeftCol(int col) const;
    int FindMarkCol(int direction, int col) const;
    const MOVE_REC& KeyDown(int key, int shift);
    bool CanEditCur() const;
    const EDIT_CELL_REC& BeginEdit(int repositionOnly);
    void EndEdit();
    int CommitRow();  // 0 nothing pending, 1 updated, 2 inserted, -1 failed
    int HitRow(int y) const;
    // The column at x (-2 left of the sheet, -1 the row-number column); border
    // gets the column whose right edge x grabs (else -1), left its x.
    int HitCol(int x, int& border, int& left) const;
    // extend (Shift held): the selection runs on from where it began, to the
    // cell, row or column clicked, as the Shift keys and a drag extend it.
    int MouseDown(PaintBox* window, int x, int y, bool extend = false);
    int MouseMove(PaintBox* window, int x, int y);
    int MouseUp(PaintBox* window, int x, int y);
    void ToggleFixCol();
    int SortSel(int descending, int append);
    const MOVE_REC& GetMoveRec() const { return move_; }
    const EDIT_CELL_REC& GetEditCell() const { return editCell_; }
    bool IsCellEditing() const { return cellEditing_; }

private:
    using DrawnCol = SheetColumn;

    // ---- geometry (CMyDBDraw.cpp) ----
    // The geometry of the sheet as it stands now.
    SheetGeometry Geometry() const;
    int HeadHeight() const;
    int ColCount() const;
    int RecordCount() const;
    // The row the edit buffer shows (a new row after the last record), or -1.
    int EditRowIndex() const;
    Canvas WindowDC() const;          // a canvas of the pane in window coordinates, clipped to the sheet
    void Repaint(int leftCol, int topRow, int withHeader);
    void PaintHeader(Canvas& dc, bool withHeader, std::vector<DrawnCol>& drawn, int& firstScrolled);
    int PaintRows(Canvas& dc, int topRow, const std::vector<DrawnCol>& drawn, bool& reachedBottom);
    void PaintCell(Canvas& dc, const DrawnCol& cell, int top, std::u16string_view value, std::uint32_t brush,
                   bool findHit);
    void EraseScreenMarks(Canvas& dc);  // frame, marking and drag line out of the image
    void EraseDragLine(Canvas& dc);
    std::uint32_t CursorPen() const;

    // Options of the settings object (defaults when there is none).
    static std::u16string_view FindText();
    static int FindMode();
    static bool LineCursorOn();
    static bool HeadTextWrap();
    static int MoveRet();
    static int AliasCopy();
    static std::uint32_t MultiSelColor();

    // ---- selection (CMyDBDrawSel.cpp) ----
    void InvertBands(Canvas& dc);
    // The column limit of a multi-select sheet from a column-name row.
    int ShortRowLimit(int row, int lastCol) const;

    // ---- keys and mouse (CMyDBDrawKeys.cpp) ----
    void FillEditCell(EDIT_CELL_REC& rec, int col, int row) const;
    bool CellGeometry(EDIT_CELL_REC& rec, int col, int row, int topRow) const;
    void MoveFrame(int col, int row);
    bool CommitOtherRow(int row);  // commits a pending row of another row; false when that failed

    // ---- fields ----
    PaintBox* window_ = nullptr;  // the pane every drawing outside Paint goes to
    int sheetX_ = 0, sheetY_ = 0, sheetW_ = 320, sheetH_ = 200;
    int editMode_ = 0;                // green cursor, append row, one more row
    int rowHeight_ = kRowHeight;
    int rowNumWidth_ = 32;            // recomputed by Paint
    QFont font_;
    bool hasFont_ = false;
    int charWidth_ = 0, charHeight_ = 0;
    bool cursorDrawn_ = false;        // the XOR frame is in the image
    QRect frameRect_;                 // where it stands (window coordinates)
    bool frameRowLine_ = false;       // with its row line
    std::uint32_t framePen_ = 0;      // in this colour
    int curCol_ = 0, curRow_ = 0;
    int leftCol_ = 0;                 // scrolled-off columns after the frozen ones
    int topRow_ = 0;
    int fixCol_ = 0;
    int dragMode_ = 0;                // 0 none, 1 cells, 2 rows, 3 columns, 9 all
    int selShown_ = 0;
    int anchorCol_ = 0, anchorRow_ = 0, endCol_ = 0, endRow_ = 0;
    std::array<int, 4> mark_{};       // col 1, row 1, col 2, row 2 of the marking
    std::array<QRect, 2> inverted_{}; // bands inverted in the image now
    int invertedCount_ = 0;
    bool cellEditing_ = false;        // the editor covers the cursor cell
    int resizeDrag_ = 0;              // 1 column width, 2 header height
    int lastLinePos_ = -1;            // position of the XOR drag line; -1 no drag
    bool lineShown_ = false;          // that line is in the image
    int dragCol_ = 0;
    int dragColLeft_ = 0;
    std::uint32_t headColor_ = 0xC8C8C8;
    std::uint32_t aliasColor_ = 0x00B900;
    std::uint32_t emptyColor_ = 0xA0A0A0;
    std::uint32_t editColor_ = 0xC8FFFF;
    std::uint32_t findColor_ = 0xFFFF64;
    FIELD_REC emptyField_{};          // stands for a missing column
    MOVE_REC move_;
    EDIT_CELL_REC editCell_;
    int slot_ = 0;
    CMyDB* db_ = nullptr;             // owned by its TDB slot
};

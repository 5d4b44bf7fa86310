// The text model of the cell editor that the data window lays over the
// cursor cell of its sheet while a value is typed: the text as a list of lines
// (the current one in a line buffer), the caret, the selection, the box's
// geometry and scrolling, and what keys, typed characters, pastes and the
// mouse do to them. It holds no window and no font: the window that shows it
// (an EditView) gives the font's measures and is told when to draw the box and
// place the caret anew. Without a view it works the same and shows nothing.
//
// Rules a reader must know before touching it:
//  - A character is one UTF-16 unit, except a surrogate pair, which is
//    stepped over, deleted and overwritten as one.
//  - Widths are counted in half-width units (East Asian Width: Na and H count
//    1, W, F and A count 2; a surrogate unit 1, so a pair 2). Text, caret and
//    selection all stand on one grid of one "W" width per unit, so they agree
//    even for characters the font lacks.
//  - Typed characters and line breaks keep the total length (a line break
//    counting 2) below the column's length limit; what would reach it is
//    dropped silently. No line and no text ever exceeds kMaxLen units: a
//    longer value is refused by BeginEdit, a paste or a join that would pass
//    it is not made, so GetText never hands back a cut value.
//
// Units:
//   EditModel.cpp       life cycle and the lines     (BeginEdit ... JoinNextLine)
//   EditModelKeys.cpp   keys, typed characters, selection and clipboard
//                                                    (KeyDown, CharInput, CopySel, Paste, DeleteSel ...)
//   EditModelCaret.cpp  measures, box growth, caret placement and scrolling, mouse
//                                                    (SurrogateKind ... MouseUp)
#pragma once

#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/EditView.h"
#include "model/CMyLine.h"

class EditModel {
public:
    static constexpr int kMaxLen = 5124;  // longest line, longest text, highest length limit

    // BeginEdit / MoveEdit flags.
    static constexpr int kNumeric = 1;     // number column: right-aligned, one line, no growth
    static constexpr int kTypedStart = 2;  // editing began with a typed character
    static constexpr int kCaretAtEnd = 4;  // the caret starts at the end of the first line

    // Measures until a view gives its own: the editor font at 12 pixels.
    static constexpr int kDefaultCharWidth = 6;
    static constexpr int kDefaultCharHeight = 13;

    // FitForward modes.
    enum FitMode { FirstNotFitting, LastFitting };

    // A place in the text: a line and an index in it.
    struct TextPos {
        int line;
        int pos;
    };

    EditModel() = default;
    EditModel(const EditModel&) = delete;
    EditModel& operator=(const EditModel&) = delete;

    // The window that shows the model (null: none). It must outlive the model
    // or be detached first.
    void SetView(EditView* view) { view_ = view; }
    // Reads the view's measures (after its font changed).
    void Remeasure();

    // The owner's key-down path. After a typed character the model sends the
    // right-arrow key through it and the owner hands it back to KeyDown before
    // CharInput returns. Unset, the model calls KeyDown itself.
    std::function<void(int key, int shift)> SendKeyDown;

    // ---- life cycle and text (EditModel.cpp) ----
    // Starts editing over a cell: the cell's x and y, the cell width - 1, the
    // row height, the growth limits, the text, the flags above and the length
    // limit (outside 1 .. kMaxLen it becomes kMaxLen). 0, or -1 for a text
    // longer than kMaxLen units: then the model is not editing and holds an
    // empty text.
    int BeginEdit(int x, int y, int width, int height, int maxWidth, int maxHeight, std::u16string_view text,
                  int flags, int limit);
    // While not editing: moves the hidden editor to a cell with a text (the
    // maxima kept) and places the caret without showing it, so that the input
    // method composes at that cell. 0, or -1 as BeginEdit.
    int MoveEdit(int x, int y, int width, int height, std::u16string_view text, int flags);
    // Stores the line buffer, drops the selection, hides the caret, ends
    // editing. The text stays for GetText.
    void EndEdit();
    // The whole text, lines joined by CR LF.
    std::u16string GetText() const;
    // Recounts and returns the total length (line breaks 2).
    int GetTextLen();
    // Replaces the text (the caret and view are the caller's); the last line index.
    int SetText(std::u16string_view text);
    bool IsEditing() const { return editing_; }
    // A line's text (the current line from the line buffer).
    std::u16string_view LineText(int line) const;

    // ---- keys, characters and clipboard (EditModelKeys.cpp) ----
    // A key with the shift state (ShiftBits). 0: store and stay; 2: store and
    // let the sheet handle the key; -1: end without storing; 1: handled.
    int KeyDown(int key, int shift);
    // A typed character (one UTF-16 unit; committed input-method text arrives
    // unit by unit).
    void CharInput(char16_t ch);
    // The selected text with CR LF between lines; empty without a selection.
    std::u16string CopySel() const;
    // Replaces the selection by the text (CR LF or CR breaks lines, TAB becomes
    // a blank). Not made when the whole text would exceed kMaxLen units.
    void Paste(std::u16string_view text);
    // 1 when a selection was deleted, else 0; redraws.
    int DeleteSel();
    // The selection's ends in text order; false without a selection.
    bool SelectionRange(TextPos& start, TextPos& end) const;
    bool HasSelection() const;  // an anchor apart from the caret

    // ---- caret, scrolling and mouse (EditModelCaret.cpp) ----
    // Caret to a position of the current line, scrolling horizontally (normal
    // mode / numeric mode); shows the caret and redraws.
    void PlaceCaret(int position);
    void PlaceCaretRight(int position);
    // Half-width units between the view's edge and the caret (-1 left of the
    // view in normal mode; from the caret to the visible end in numeric mode).
    int CaretColumn(int position) const;
    // The same over any line's text.
    int ColumnIn(std::u16string_view text, int position) const;
    // The caret's box in window pixels: 2 wide in insert mode, the character's
    // width when overwriting.
    QRect CaretRect() const;
    // Index walks in pixels over the current line.
    int FitForward(int limit, int start, FitMode mode) const;
    int FitBackward(int limit, int position) const;
    // Widens the box for a line of that length, up to the maximum width.
    void GrowWidth(int lineLength);
    // The character index at a column of the box (half-width units).
    int PosFromColumn(std::u16string_view text, int column) const;
    // 1 when the press lies inside the box and was handled, else 0.
    int MouseDown(int x, int y);
    // 1 while a mouse selection runs.
    int MouseMove(int x, int y);
    void MouseUp();

    // ---- measures ----
    static int SurrogateKind(char16_t unit);  // 0 ordinary, 1 high, 2 low
    static bool IsHalfWidth(char16_t ch);     // the text's end (0) counts as half-width
    static int GetWidth(std::u16string_view text);
    static int RangeWidth(std::u16string_view text, int from, int to);
    // Units of the character at i (a pair is two) and of the one before i.
    static int StepAt(std::u16string_view text, int i);
    static int StepBefore(std::u16string_view text, int i);
    // Half-width units of the character at i (the text's end counts 1).
    static int WidthAt(std::u16string_view text, int i);

    // ---- state, read by the view and by tests ----
    QRect BoxRect() const { return QRect(boxX_, boxY_, boxW_, boxH_); }
    int MaxWidth() const { return maxW_; }
    int CaretPos() const { return caret_; }
    int CurrentLine() const { return curLine_; }
    int LastLine() const { return lastLine_; }
    int FirstVisibleLine() const { return topLine_; }
    int CaretScreenLine() const { return caretLine_; }
    int HOffset() const { return hOffset_; }
    int VisibleColumns() const { return visCols_; }
    int VisibleLines() const { return visLines_; }
    bool InsertMode() const { return insertMode_; }
    bool IsNumeric() const { return numeric_; }
    int TotalLength() const { return total_; }  // as kept while typing (GetTextLen recounts)
    int CharWidth() const { return charW_; }
    int CharHeight() const { return charH_; }
    int LineHeight() const { return lineH_; }

private:
    // ---- lines (EditModel.cpp) ----
    void PlaceBox(int x, int y, int width, int height, int flags);
    void ResetView();
    int LineLen() const { return static_cast<int>(buf_.size()); }
    char16_t CharAt(int position) const;
    int StepRight(int position) const;  // units of the character at the position (2 for a pair)
    int StepLeft(int position) const;   // units of the character before the position
    void InsertChars(int position, std::u16string_view chars, bool insert);
    void DeleteChars(int position, int count);
    int DeleteSelText();
    void SplitLine();
    bool JoinNextLine();  // false when no line follows or the joined line would pass kMaxLen
    void StoreLine();
    void LoadLine();
    void GotoLine(int column, int line);
    void ShowCurrentLine();  // scrolls the view to the current line; sets the caret screen line
    void GrowLine();  // the box one line higher (and one visible line more)

    // ---- keys (EditModelKeys.cpp) ----
    void CaretLeft(bool shift);
    void CaretRight(bool shift);
    void ShiftSelect(bool shift);   // Shift: anchor on the caret when none; else no selection
    void ScrollLeftEdge(bool shift);
    void HomeKey(bool shift);
    void EndKey(bool shift);
    void VerticalKey(bool up, bool shift);
    void DeleteKey();

    // ---- caret and notices to the view (EditModelCaret.cpp) ----
    void MoveCaretTo(int position);  // PlaceCaret or PlaceCaretRight by the mode
    void MouseToCaret(int x, int y);
    void Draw();                // the view draws the box anew
    void SetCaret(bool show);   // the view makes the caret anew
    void HideCaret();

    EditView* view_ = nullptr;      // the window that shows the model (null: none)
    int charW_ = kDefaultCharWidth;   // width of "W" in the editor font
    int charH_ = kDefaultCharHeight;  // height of "W" in the editor font
    int lineH_ = kDefaultCharHeight + 2;  // character height + 2
    bool editing_ = false;          // from BeginEdit to EndEdit
    bool insertMode_ = true;        // insert, else overwrite; Insert swaps it
    bool numeric_ = false;          // right-aligned number box
    bool typedStart_ = false;       // editing began with a typed character
    int limit_ = kMaxLen;           // the total length stays below it
    int boxY_ = 0, boxX_ = 0;       // window position of the box
    int boxW_ = 0, boxH_ = 0;       // size of the box
    int maxW_ = 0, maxH_ = 0;       // growth limits of the box
    int topLine_ = 0;               // first visible line
    int hOffset_ = 0;               // normal: first visible character; numeric: characters hidden at the right
    int caret_ = 0;                 // caret index in the current line
    int caretLine_ = 0;             // current line - first visible line
    int visCols_ = 1, visLines_ = 1;
    bool justTyped_ = false;        // a typed character until the next key was handled
    bool highWritten_ = false;      // the last typed unit was a high surrogate that was written
    bool mouseSelecting_ = false;   // between a press inside the box and its release
    int anchorPos_ = -1;            // the selection's fixed end; -1 none
    int anchorLine_ = 0;
    bool modified_ = false;         // the line buffer differs from its stored line
    int longest_ = 0;               // longest line length + 1 seen so far
    std::u16string buf_;            // the current line
    int total_ = 0;                 // length of the whole text, line breaks 2
    int curLine_ = 0;               // the line in the buffer
    int lastLine_ = 0;              // number of lines - 1
    CMyLine lines_{CMyLine::kDefaultBlock};  // one string per line, without line breaks
};

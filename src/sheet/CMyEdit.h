// The in-place cell editor that the data window lays over the cursor cell of
// its sheet while a value is typed. It is no edit control: it keeps the text
// as a list of lines (the current one in a line buffer), handles keys, typed
// characters, selection and the clipboard itself, and draws its box through
// an off-screen surface into the data window's pane.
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
//  - Without a pane (before Init) the editor works the same and draws
//    nothing; the text, caret and key behaviour are tested that way.
//
// Units:
//   CMyEdit.cpp       life cycle and the text model   (BeginEdit ... JoinNextLine)
//   CMyEditKeys.cpp   keys, typed characters, selection and clipboard
//                                                      (KeyDown, CharInput, CopySel, Paste, DeleteSel ...)
//   CMyEditDraw.cpp   font, box geometry, measures, drawing, caret, input method and mouse
//                                                      (Init ... MouseUp)
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "model/CMyLine.h"
#include "platform/PaintBox.h"

class CMyEdit {
public:
    static constexpr int kMaxLen = 5124;  // longest line, longest text, highest length limit

    // BeginEdit / MoveEdit flags.
    static constexpr int kNumeric = 1;     // number column: right-aligned, one line, no growth
    static constexpr int kTypedStart = 2;  // editing began with a typed character
    static constexpr int kCaretAtEnd = 4;  // the caret starts at the end of the first line

    // FitForward modes.
    enum FitMode { FirstNotFitting, LastFitting };

    CMyEdit();
    ~CMyEdit();
    CMyEdit(const CMyEdit&) = delete;
    CMyEdit& operator=(const CMyEdit&) = delete;

    // The owner's key-down path. After a typed character the editor sends the
    // right-arrow key through it and the owner hands it back to KeyDown before
    // CharInput returns. Unset, the editor calls KeyDown itself.
    std::function<void(int key, int shift)> SendKeyDown;

    // ---- life cycle and text (CMyEdit.cpp) ----
    // Starts editing over a cell: the cell's x and y, the cell width - 1, the
    // row height, the growth limits, the text, the flags above and the length
    // limit (outside 1 .. kMaxLen it becomes kMaxLen). 0, or -1 for a text
    // longer than kMaxLen units: then the editor is not editing and holds an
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
    void SetBackColor(std::uint32_t color) { backColor_ = color; }

    // ---- keys, characters and clipboard (CMyEditKeys.cpp) ----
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

    // ---- drawing, caret, input method and mouse (CMyEditDraw.cpp) ----
    // The pane the editor draws into and whose caret it uses.
    void Init(PaintBox* window);
    // The editor font ("ＭＳ ゴシック" at the height in pixels) and its "W" measures.
    void SetFont(int height);
    void Draw();
    // Draws the box while editing; the owner calls it after painting the sheet.
    void Paint();
    // Re-creates and places the caret and tells the input method where it is.
    void SetCaret(bool show);
    // Caret to a position of the current line, scrolling horizontally (normal
    // mode / numeric mode); shows the caret and redraws.
    void PlaceCaret(int position);
    void PlaceCaretRight(int position);
    // Half-width units between the view's edge and the caret (-1 left of the
    // view in normal mode; from the caret to the visible end in numeric mode).
    int CaretColumn(int position) const;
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

    // ---- measures shared by both sides ----
    static int SurrogateKind(char16_t unit);  // 0 ordinary, 1 high, 2 low
    static bool IsHalfWidth(char16_t ch);     // the text's end (0) counts as half-width
    static int GetWidth(std::u16string_view text);
    static int RangeWidth(std::u16string_view text, int from, int to);

    // ---- state, read by the owner and by tests ----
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
    bool HasSelection() const;  // an anchor apart from the caret
    int TotalLength() const { return total_; }  // as kept while typing (GetTextLen recounts)
    int CharWidth() const { return charW_; }
    int CharHeight() const { return charH_; }
    int LineHeight() const { return lineH_; }
    const QFont& Font() const { return font_; }

private:
    // ---- text model (CMyEdit.cpp) ----
    void PlaceBox(int x, int y, int width, int height, int flags);
    void ResetView();
    std::u16string_view LineText(int line) const;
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

    // ---- keys (CMyEditKeys.cpp) ----
    void CaretLeft(bool shift);
    void CaretRight(bool shift);
    void ShiftSelect(bool shift);   // Shift: anchor on the caret when none; else no selection
    void ScrollLeftEdge(bool shift);
    void HomeKey(bool shift);
    void EndKey(bool shift);
    void VerticalKey(bool up, bool shift);
    void DeleteKey();
    struct TextPos {
        int line;
        int pos;
    };
    // The selection's ends in text order; false without a selection.
    bool SelectionRange(TextPos& start, TextPos& end) const;

    // ---- drawing (CMyEditDraw.cpp) ----
    void MoveCaretTo(int position);  // PlaceCaret or PlaceCaretRight by the mode
    int StepWidth(std::u16string_view text, int position) const;  // half-width units of one step
    void DrawLine(Canvas& dc, std::u16string_view text, int y);
    void DrawSelection(Canvas& dc, std::u16string_view text, int line, int y);
    int ColumnIn(std::u16string_view text, int position) const;  // CaretColumn over any line
    void EnsureSurface();
    void MouseToCaret(int x, int y);

    QPointer<PaintBox> window_;     // the data window's pane (null before Init)
    QImage surface_;                // off-screen surface, at least as large as the box
    QFont font_;                    // the editor font
    int charW_ = 6;                 // width of "W" in the editor font
    int charH_ = 13;                // height of "W" in the editor font
    std::uint32_t textColor_ = 0;   // 0x00BBGGRR
    std::uint32_t backColor_ = 0xC8FFFF;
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
    int lineH_ = 15;                // character height + 2
    int curLine_ = 0;               // the line in the buffer
    int lastLine_ = 0;              // number of lines - 1
    CMyLine lines_{CMyLine::kDefaultBlock};  // one string per line, without line breaks
};

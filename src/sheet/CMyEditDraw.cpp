// The cell editor's visible side: font, box growth, measures, drawing through
// the off-screen surface, the caret with the input method, and the mouse.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "platform/Text.h"
#include "sheet/CMyEdit.h"

namespace {

constexpr int kSurfaceHeight = 64;   // height of a fresh off-screen surface
constexpr int kNumericExtra = 4;     // a numeric box is drawn this much wider than its width
constexpr int kInsertCaretWidth = 2; // the caret in insert mode

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char16_t At(std::u16string_view text, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : u'\0';
}

// Units of the character at i (a pair is two) and of the one before i.
int StepAt(std::u16string_view text, int i) { return IsHigh(At(text, i)) && IsLow(At(text, i + 1)) ? 2 : 1; }
int StepBefore(std::u16string_view text, int i) {
    return i >= 2 && IsLow(At(text, i - 1)) && IsHigh(At(text, i - 2)) ? 2 : 1;
}

// Half-width units of one unit: a surrogate unit 1 (a pair 2), else 1 or 2.
int UnitWidth(char16_t c) { return IsHigh(c) || IsLow(c) ? 1 : (CMyEdit::IsHalfWidth(c) ? 1 : 2); }

// Half-width units of the character at i (the text's end counts 1).
int WidthAt(std::u16string_view text, int i) {
    return StepAt(text, i) == 2 ? 2 : UnitWidth(At(text, i));
}

}  // namespace

// ---- measures -------------------------------------------------------------------

int CMyEdit::SurrogateKind(char16_t unit) { return IsHigh(unit) ? 1 : IsLow(unit) ? 2 : 0; }

bool CMyEdit::IsHalfWidth(char16_t ch) {
    if (ch == 0) return true;
    if (IsHigh(ch) || IsLow(ch)) return false;
    return CharColumns(ch) == 1;
}

int CMyEdit::GetWidth(std::u16string_view text) {
    return RangeWidth(text, 0, static_cast<int>(text.size()));
}

int CMyEdit::RangeWidth(std::u16string_view text, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(text.size()));
    int units = 0;
    for (int i = from; i < to; ++i) units += UnitWidth(text[static_cast<std::size_t>(i)]);
    return units;
}

int CMyEdit::StepWidth(std::u16string_view text, int position) const { return WidthAt(text, position); }

int CMyEdit::ColumnIn(std::u16string_view text, int position) const {
    if (numeric_) return RangeWidth(text, position, std::max(0, static_cast<int>(text.size()) - hOffset_));
    return position < hOffset_ ? -1 : RangeWidth(text, hOffset_, position);
}

int CMyEdit::CaretColumn(int position) const { return ColumnIn(buf_, position); }

int CMyEdit::FitForward(int limit, int start, FitMode mode) const {
    const int n = LineLen();
    if (n == 0) return 0;
    if (start >= n) start = n - 1;
    start = std::max(start, 0);
    if (start > 0 && IsLow(buf_[start])) --start;
    int sum = 0, last = start;
    for (int i = start; i < n;) {
        const int w = WidthAt(buf_, i) * charW_;
        if (sum + w >= limit) return mode == FirstNotFitting ? i : last;
        sum += w;
        last = i;
        i += StepAt(buf_, i);
    }
    return n;
}

int CMyEdit::FitBackward(int limit, int position) const {
    const int n = LineLen();
    if (n == 0) return 0;
    if (position >= n) position = n - 1;
    position = std::max(position, 0);
    if (position > 0 && IsLow(buf_[position])) --position;
    int sum = WidthAt(buf_, position) * charW_;
    int i = position;
    while (sum < limit && i > 0) {
        const int j = i - StepBefore(buf_, i);
        const int w = WidthAt(buf_, j) * charW_;
        if (sum + w >= limit) break;
        sum += w;
        i = j;
    }
    return i;
}

int CMyEdit::PosFromColumn(std::u16string_view text, int column) const {
    const int n = static_cast<int>(text.size());
    if (hOffset_ >= n) return 2 * n;  // caret placement turns it into the line end
    if (!numeric_) {
        if (column < 0 && hOffset_ > 0) return hOffset_ - 1;
        int i = hOffset_, sum = 0;
        while (i < n && sum < column) {
            sum += WidthAt(text, i);
            i += StepAt(text, i);
        }
        return i;
    }
    const int end = n - hOffset_;
    int sum = visCols_;
    if (column > sum) return end;
    int i = end;
    while (sum > column && i > 0) {
        i -= StepBefore(text, i);
        sum -= WidthAt(text, i);
    }
    return i;
}

// ---- font and box -----------------------------------------------------------------

void CMyEdit::SetFont(int height) {
    font_ = MapFont(u"ＭＳ ゴシック(True Type)", height);
    const QFontMetrics fm(font_);
    charW_ = std::max(1, fm.horizontalAdvance(QLatin1Char('W')));
    charH_ = std::max(1, fm.height());
    lineH_ = charH_ + 2;
}

void CMyEdit::GrowWidth(int lineLength) {
    longest_ = std::max(longest_, lineLength + 1);
    if (longest_ * charW_ > boxW_) {
        boxW_ = std::max(boxW_, std::min(longest_ * charW_, maxW_));
        visCols_ = std::max(1, boxW_ / charW_);
    }
}

void CMyEdit::Init(PaintBox* window) {
    window_ = window;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->size().width() : 1024;
    surface_ = QImage(std::max(width, 1), kSurfaceHeight, QImage::Format_RGB32);
    surface_.fill(Qt::white);
}

void CMyEdit::EnsureSurface() {
    // The box can grow past a fresh surface (line breaks, wide columns).
    const int w = boxW_ + kNumericExtra, h = std::max(boxH_, 1);
    if (surface_.width() >= w && surface_.height() >= h) return;
    QImage next(std::max(surface_.width(), w), std::max(surface_.height(), h), QImage::Format_RGB32);
    next.fill(Qt::white);
    surface_ = std::move(next);
}

// ---- drawing ------------------------------------------------------------------------

// Characters stand on the grid, one W per half-width unit, and only the
// visible ones are drawn: a keystroke costs by the box, not by the value.
void CMyEdit::DrawLine(Canvas& dc, std::u16string_view text, int y) {
    const int n = static_cast<int>(text.size());
    if (!numeric_) {
        for (int i = hOffset_, x = 0; i < n && x < boxW_;) {
            const int step = StepAt(text, i);
            dc.TextOut(x, y, text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(step)));
            x += WidthAt(text, i) * charW_;
            i += step;
        }
        return;
    }
    if (n < hOffset_ || n == hOffset_) return;
    const int end = n - hOffset_;  // the last visible character ends at the box width
    int i = end, x = boxW_;
    while (i > 0 && x > 0) {
        i -= StepBefore(text, i);
        x -= WidthAt(text, i) * charW_;
    }
    while (i < end) {
        const int step = StepAt(text, i);
        dc.TextOut(x, y, text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(step)));
        x += WidthAt(text, i) * charW_;
        i += step;
    }
}

void CMyEdit::DrawSelection(Canvas& dc, std::u16string_view text, int line, int y) {
    TextPos s, e;
    if (!SelectionRange(s, e) || line < s.line || line > e.line) return;
    const int from = line == s.line ? s.pos : 0;
    const int to = line == e.line ? e.pos : static_cast<int>(text.size());
    if (from >= to) return;
    int x, w;
    if (numeric_) {
        x = boxW_ - ColumnIn(text, from) * charW_;
        w = (ColumnIn(text, from) - ColumnIn(text, to)) * charW_;
    } else {
        x = from < hOffset_ ? 0 : RangeWidth(text, hOffset_, from) * charW_;
        w = to < hOffset_ ? 0 : RangeWidth(text, std::max(from, hOffset_), to) * charW_;
    }
    if (w > 0) dc.InvertRect(x, y, w, charH_);
}

void CMyEdit::Draw() {
    if (!window_) return;
    EnsureSurface();
    const int width = boxW_ + (numeric_ ? kNumericExtra : 0);
    {
        Canvas dc(surface_);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetFont(font_);
        dc.SetTextColor(textColor_);
        dc.FillRect(0, 0, width, boxH_, backColor_);
        for (int i = topLine_, y = 0; i <= lastLine_ && y < boxH_; ++i, y += lineH_) {
            const std::u16string_view text = LineText(i);
            DrawLine(dc, text, y);
            DrawSelection(dc, text, i, y);
        }
    }
    if (!editing_) return;
    window_->HideCaret();
    {
        Canvas wc = window_->GetCanvas();
        wc.CopyFrom(surface_, 0, 0, width, boxH_, boxX_, boxY_);
    }
    window_->ShowCaret();
}

void CMyEdit::Paint() {
    if (window_ && editing_) Draw();
}

// ---- caret ------------------------------------------------------------------------

void CMyEdit::SetCaret(bool show) {
    if (!window_) return;
    window_->DestroyCaret();
    int width = kInsertCaretWidth;
    if (!insertMode_ && !(numeric_ && caret_ >= LineLen())) width = StepWidth(buf_, caret_) * charW_;
    window_->CreateCaret(width, charH_);
    window_->SetImeFont(font_);  // the composition is drawn in the editor font
    const int col = CaretColumn(caret_);
    const int x = numeric_ ? boxX_ + boxW_ - col * charW_ : boxX_ + col * charW_;
    window_->SetCaretPos(x, boxY_ + caretLine_ * lineH_);
    if (show) window_->ShowCaret();
}

void CMyEdit::MoveCaretTo(int position) {
    if (numeric_)
        PlaceCaretRight(position);
    else
        PlaceCaret(position);
}

void CMyEdit::PlaceCaret(int position) {
    if (position < 0) return;
    const int n = LineLen();
    if (position >= n) {
        position = n;
    } else if (IsLow(buf_[position])) {
        if (--position < 0) return;
    }
    caret_ = position;
    if (position < hOffset_)
        hOffset_ = position;
    else
        hOffset_ = std::max(hOffset_, FitBackward(maxW_, position));
    SetCaret(true);
    Draw();
}

void CMyEdit::PlaceCaretRight(int position) {
    const int n = LineLen();
    const int fit = FitForward(maxW_, 0, FirstNotFitting);
    if (position < 0) {
        position = 0;
        hOffset_ = fit == 0 ? 0 : std::max(0, n - fit);
    } else if (position > n) {
        position = n;
        hOffset_ = 0;
    } else {
        if (position > 0 && IsLow(At(buf_, position))) --position;
        if (fit < n) {
            const int visibleEnd = std::max(0, n - hOffset_);
            const int firstShown = FitBackward(maxW_, visibleEnd);
            if (position < firstShown)
                hOffset_ = n - FitForward(maxW_, position, LastFitting);
            else if (position >= visibleEnd)
                hOffset_ = std::max(0, n - position - 1);
        } else {
            hOffset_ = 0;
        }
    }
    caret_ = position;
    SetCaret(true);
    Draw();
}

// ---- mouse --------------------------------------------------------------------------

void CMyEdit::MouseToCaret(int x, int y) {
    const int line = std::clamp((y - boxY_) / lineH_ + topLine_, 0, lastLine_);
    if (line != curLine_) {
        StoreLine();
        curLine_ = line;
        LoadLine();
    }
    caretLine_ = std::max(0, curLine_ - topLine_);
    const int column = (x - boxX_) / charW_;
    MoveCaretTo(PosFromColumn(buf_, column));
}

int CMyEdit::MouseDown(int x, int y) {
    if (!editing_ || !window_) return 0;
    if (x < boxX_ || x > boxX_ + boxW_ || y < boxY_ || y > boxY_ + boxH_) return 0;
    StoreLine();
    MouseToCaret(x, y);
    SetCaret(true);
    if (anchorPos_ >= 0) {
        anchorPos_ = -1;
        Draw();
    }
    anchorPos_ = caret_;  // an empty selection until the mouse moves
    anchorLine_ = curLine_;
    mouseSelecting_ = true;
    return 1;
}

int CMyEdit::MouseMove(int x, int y) {
    if (!mouseSelecting_ || anchorPos_ < 0 || !editing_) return 0;
    MouseToCaret(x, y);
    Draw();
    return 1;
}

void CMyEdit::MouseUp() {
    mouseSelecting_ = false;
    if (window_ && editing_) window_->ShowCaret();
}

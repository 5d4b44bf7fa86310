// The cell editor's measures, box growth, caret placement with horizontal
// scrolling, the mouse, and the notices that let the view show them.
#include <algorithm>

#include "core/EditModel.h"
#include "platform/Text.h"

namespace {

constexpr int kInsertCaretWidth = 2;  // the caret in insert mode

bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char16_t At(std::u16string_view text, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : u'\0';
}

// Half-width units of one unit: a surrogate unit 1 (a pair 2), else 1 or 2.
int UnitWidth(char16_t c) { return IsHigh(c) || IsLow(c) ? 1 : (EditModel::IsHalfWidth(c) ? 1 : 2); }

}  // namespace

// ---- measures -------------------------------------------------------------------

int EditModel::SurrogateKind(char16_t unit) { return IsHigh(unit) ? 1 : IsLow(unit) ? 2 : 0; }

bool EditModel::IsHalfWidth(char16_t ch) {
    if (ch == 0) return true;
    if (IsHigh(ch) || IsLow(ch)) return false;
    return CharColumns(ch) == 1;
}

int EditModel::GetWidth(std::u16string_view text) {
    return RangeWidth(text, 0, static_cast<int>(text.size()));
}

int EditModel::RangeWidth(std::u16string_view text, int from, int to) {
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(text.size()));
    int units = 0;
    for (int i = from; i < to; ++i) units += UnitWidth(text[static_cast<std::size_t>(i)]);
    return units;
}

int EditModel::StepAt(std::u16string_view text, int i) {
    return IsHigh(At(text, i)) && IsLow(At(text, i + 1)) ? 2 : 1;
}

int EditModel::StepBefore(std::u16string_view text, int i) {
    return i >= 2 && IsLow(At(text, i - 1)) && IsHigh(At(text, i - 2)) ? 2 : 1;
}

int EditModel::WidthAt(std::u16string_view text, int i) {
    return StepAt(text, i) == 2 ? 2 : UnitWidth(At(text, i));
}

int EditModel::ColumnIn(std::u16string_view text, int position) const {
    if (numeric_) return RangeWidth(text, position, std::max(0, static_cast<int>(text.size()) - hOffset_));
    return position < hOffset_ ? -1 : RangeWidth(text, hOffset_, position);
}

int EditModel::CaretColumn(int position) const { return ColumnIn(buf_, position); }

int EditModel::FitForward(int limit, int start, FitMode mode) const {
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

int EditModel::FitBackward(int limit, int position) const {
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

int EditModel::PosFromColumn(std::u16string_view text, int column) const {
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

// ---- box ----------------------------------------------------------------------------

void EditModel::GrowWidth(int lineLength) {
    longest_ = std::max(longest_, lineLength + 1);
    if (longest_ * charW_ > boxW_) {
        boxW_ = std::max(boxW_, std::min(longest_ * charW_, maxW_));
        visCols_ = std::max(1, boxW_ / charW_);
    }
}

// ---- caret ------------------------------------------------------------------------

QRect EditModel::CaretRect() const {
    int width = kInsertCaretWidth;
    if (!insertMode_ && !(numeric_ && caret_ >= LineLen())) width = WidthAt(buf_, caret_) * charW_;
    const int col = CaretColumn(caret_);
    const int x = numeric_ ? boxX_ + boxW_ - col * charW_ : boxX_ + col * charW_;
    return QRect(x, boxY_ + caretLine_ * lineH_, width, charH_);
}

void EditModel::MoveCaretTo(int position) {
    if (numeric_)
        PlaceCaretRight(position);
    else
        PlaceCaret(position);
}

void EditModel::PlaceCaret(int position) {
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

void EditModel::PlaceCaretRight(int position) {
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

void EditModel::MouseToCaret(int x, int y) {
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

int EditModel::MouseDown(int x, int y) {
    if (!editing_) return 0;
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

int EditModel::MouseMove(int x, int y) {
    if (!mouseSelecting_ || anchorPos_ < 0 || !editing_) return 0;
    MouseToCaret(x, y);
    Draw();
    return 1;
}

void EditModel::MouseUp() {
    mouseSelecting_ = false;
    if (editing_ && view_) view_->ShowCaret(true);
}

// ---- notices to the view ------------------------------------------------------------

void EditModel::Draw() {
    if (view_) view_->Redraw();
}

void EditModel::SetCaret(bool show) {
    if (view_) view_->RemakeCaret(show);
}

void EditModel::HideCaret() {
    if (view_) view_->ShowCaret(false);
}

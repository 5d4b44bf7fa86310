// The cell editor's life cycle and lines: starting and ending an edit, the
// lines and the line buffer, and the inner operations on them.
#include "core/EditModel.h"

#include <algorithm>

void EditModel::Remeasure() {
    if (!view_) return;
    charW_ = std::max(1, view_->CharWidth());
    charH_ = std::max(1, view_->CharHeight());
    lineH_ = charH_ + 2;
}

// ---- starting and ending ----------------------------------------------------

void EditModel::ResetView() {
    topLine_ = 0;
    hOffset_ = 0;
    caret_ = 0;
    caretLine_ = 0;
    longest_ = 0;
    anchorPos_ = -1;
    anchorLine_ = 0;
    justTyped_ = false;
    highWritten_ = false;
    mouseSelecting_ = false;
}

void EditModel::PlaceBox(int x, int y, int width, int height, int flags) {
    numeric_ = (flags & kNumeric) != 0;
    boxX_ = x + 2;
    boxY_ = y + 1;
    boxW_ = std::max(1, width - (numeric_ ? 6 : 3));
    boxH_ = std::max(height - 2, charH_);
    visCols_ = std::max(1, boxW_ / charW_);
    visLines_ = std::max(1, (boxH_ + 2) / lineH_);
}

int EditModel::BeginEdit(int x, int y, int width, int height, int maxWidth, int maxHeight, std::u16string_view text,
                       int flags, int limit) {
    editing_ = true;
    ResetView();
    PlaceBox(x, y, width, height, flags);
    maxW_ = numeric_ ? boxW_ : std::max(maxWidth, boxW_);
    maxH_ = std::max(maxHeight, boxH_);
    typedStart_ = (flags & kTypedStart) != 0;
    limit_ = limit < 1 || limit > kMaxLen ? kMaxLen : limit;
    if (text.size() > static_cast<std::size_t>(kMaxLen)) {
        // Refused whole: a cut value must never come back to be stored.
        SetText(u"");
        editing_ = false;
        HideCaret();
        return -1;
    }
    SetText(text);
    if (flags & kCaretAtEnd) MoveCaretTo(LineLen());
    SetCaret(true);
    Draw();
    return 0;
}

int EditModel::MoveEdit(int x, int y, int width, int height, std::u16string_view text, int flags) {
    if (editing_) return 0;
    ResetView();
    PlaceBox(x, y, width, height, flags);
    maxW_ = numeric_ ? boxW_ : std::max(maxW_, boxW_);
    maxH_ = std::max(maxH_, boxH_);
    const bool tooLong = text.size() > static_cast<std::size_t>(kMaxLen);
    SetText(tooLong ? std::u16string_view() : text);
    if (!tooLong && (flags & kCaretAtEnd)) {
        caret_ = LineLen();
        if (!numeric_) hOffset_ = FitBackward(maxW_, caret_);
    }
    SetCaret(false);
    return tooLong ? -1 : 0;
}

void EditModel::EndEdit() {
    StoreLine();
    anchorPos_ = -1;
    mouseSelecting_ = false;
    HideCaret();
    editing_ = false;
}

// ---- whole text ---------------------------------------------------------------

int EditModel::SetText(std::u16string_view text) {
    total_ = 0;
    lastLine_ = 0;
    curLine_ = 0;
    topLine_ = 0;
    lines_.Clear();
    buf_.clear();
    modified_ = false;
    int widest = 0, longestLen = 0;
    auto note = [&] {
        widest = std::max(widest, GetWidth(buf_));
        longestLen = std::max(longestLen, LineLen());
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            lines_.SetStr(lastLine_, buf_);
            note();
            ++lastLine_;
            total_ += 2;
            buf_.clear();
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            continue;
        }
        if (LineLen() >= kMaxLen) break;  // the rest of the text is dropped
        buf_.push_back(c);
        ++total_;
    }
    lines_.SetStr(lastLine_, buf_);
    note();
    longest_ = longestLen + 1;
    if (widest * charW_ > boxW_) {
        boxW_ = std::max(boxW_, std::min(widest * charW_, maxW_));
        visCols_ = std::max(1, boxW_ / charW_);
    }
    if (lastLine_ > 0) buf_ = lines_.GetStr(0);  // the buffer holds line 0, the current line
    caret_ = std::min(caret_, LineLen());
    return lastLine_;
}

std::u16string EditModel::GetText() const {
    std::u16string text;
    for (int i = 0; i <= lastLine_; ++i) {
        if (i > 0) text += u"\r\n";
        text += LineText(i);
    }
    if (text.size() > static_cast<std::size_t>(kMaxLen)) text.resize(kMaxLen);
    return text;
}

int EditModel::GetTextLen() {
    int total = 2 * lastLine_;
    for (int i = 0; i <= lastLine_; ++i) total += static_cast<int>(LineText(i).size());
    total_ = total;
    return total_;
}

// ---- lines and the line buffer ------------------------------------------------

std::u16string_view EditModel::LineText(int line) const {
    return line == curLine_ ? std::u16string_view(buf_) : lines_.GetStr(line);
}

char16_t EditModel::CharAt(int position) const {
    return position >= 0 && position < LineLen() ? buf_[position] : u'\0';
}

int EditModel::StepRight(int position) const { return StepAt(buf_, position); }

int EditModel::StepLeft(int position) const { return StepBefore(buf_, position); }

void EditModel::StoreLine() {
    if (!modified_) return;
    lines_.SetStr(curLine_, buf_);
    modified_ = false;
}

void EditModel::LoadLine() {
    buf_ = lines_.GetStr(curLine_);
    modified_ = false;
    const int n = LineLen();
    if (numeric_)
        caret_ = std::clamp(n - (visCols_ - caret_) - hOffset_, 0, n);
    else
        caret_ = std::min(caret_, n);
    if (caret_ > 0 && caret_ < n && SurrogateKind(buf_[caret_]) == 2 && SurrogateKind(buf_[caret_ - 1]) == 1)
        --caret_;
}

void EditModel::ShowCurrentLine() {
    if (curLine_ < topLine_)
        topLine_ = curLine_;
    else if (curLine_ >= topLine_ + visLines_)
        topLine_ = curLine_ - visLines_ + 1;
    caretLine_ = curLine_ - topLine_;
}

void EditModel::GotoLine(int column, int line) {
    StoreLine();
    curLine_ = std::clamp(line, 0, lastLine_);
    LoadLine();
    ShowCurrentLine();
    MoveCaretTo(column);
}

void EditModel::GrowLine() {
    boxH_ += lineH_;
    ++visLines_;
}

// ---- inner editing operations -------------------------------------------------

void EditModel::InsertChars(int position, std::u16string_view chars, bool insert) {
    const int n = LineLen();
    if (position < 0 || position > n || chars.empty()) return;
    const int count = static_cast<int>(chars.size());
    if (insert) {
        buf_.insert(static_cast<std::size_t>(position), chars);
        total_ += count;
    } else {
        // Overwriting past the line end lengthens the line by what stands beyond it.
        const int over = std::min(count, n - position);
        buf_.replace(static_cast<std::size_t>(position), static_cast<std::size_t>(over), chars);
        total_ += count - over;
    }
    modified_ = true;
    GrowWidth(LineLen());
}

void EditModel::DeleteChars(int position, int count) {
    const int n = LineLen();
    if (position < 0 || position >= n || count <= 0) return;
    count = std::min(count, n - position);
    buf_.erase(static_cast<std::size_t>(position), static_cast<std::size_t>(count));
    total_ -= count;
    modified_ = true;
}

void EditModel::SplitLine() {
    std::u16string rest = buf_.substr(static_cast<std::size_t>(std::min(caret_, LineLen())));
    buf_.resize(static_cast<std::size_t>(std::min(caret_, LineLen())));
    lines_.SetStr(curLine_, buf_);
    lines_.InsertLines(curLine_ + 1, 1);
    ++curLine_;
    buf_ = std::move(rest);
    lines_.SetStr(curLine_, buf_);
    caret_ = 0;
    hOffset_ = 0;
    ++lastLine_;
    total_ += 2;
    modified_ = true;
    // Each break makes room for its line, beyond the maximum height if need be.
    if (boxH_ < (lastLine_ + 1) * lineH_ + 2) GrowLine();
    ShowCurrentLine();
}

bool EditModel::JoinNextLine() {
    if (curLine_ >= lastLine_) return false;
    const std::u16string_view next = lines_.GetStr(curLine_ + 1);
    // A line never exceeds the longest value; such a join is not made.
    if (buf_.size() + next.size() > static_cast<std::size_t>(kMaxLen)) return false;
    buf_ += next;
    lines_.Delete(curLine_ + 1);
    --lastLine_;
    total_ -= 2;
    modified_ = true;
    return true;
}

// The cell editor's keys, typed characters, selection and clipboard.
#include <algorithm>
#include <vector>

#include "core/EditModel.h"
#include "platform/Input.h"

namespace {

// A pasted text as lines: CR ends a line, an LF right after a CR is skipped
// (an LF elsewhere belongs to the line), and every TAB becomes a blank.
std::vector<std::u16string> PasteLines(std::u16string_view text) {
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            lines.emplace_back();
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            lines.back().push_back(c == u'\t' ? u' ' : c);
        }
    }
    return lines;
}

}  // namespace

// ---- selection ------------------------------------------------------------------

bool EditModel::SelectionRange(TextPos& start, TextPos& end) const {
    if (anchorPos_ < 0 || anchorLine_ < 0 || anchorLine_ > lastLine_) return false;
    const TextPos anchor{anchorLine_, std::min(anchorPos_, static_cast<int>(LineText(anchorLine_).size()))};
    const TextPos caret{curLine_, caret_};
    if (anchor.line == caret.line && anchor.pos == caret.pos) return false;  // an empty selection counts as none
    const bool anchorFirst = anchor.line < caret.line || (anchor.line == caret.line && anchor.pos < caret.pos);
    start = anchorFirst ? anchor : caret;
    end = anchorFirst ? caret : anchor;
    return true;
}

bool EditModel::HasSelection() const {
    TextPos s, e;
    return SelectionRange(s, e);
}

void EditModel::ShiftSelect(bool shift) {
    if (!shift) {
        anchorPos_ = -1;
    } else if (anchorPos_ < 0) {
        anchorPos_ = caret_;
        anchorLine_ = curLine_;
    }
}

int EditModel::DeleteSelText() {
    TextPos s, e;
    if (!SelectionRange(s, e)) return 0;
    StoreLine();
    if (s.line == e.line) {
        DeleteChars(s.pos, e.pos - s.pos);
    } else {
        for (int k = s.line + 1; k < e.line; ++k) {
            lines_.Delete(s.line + 1);
            --lastLine_;
        }
        const std::u16string_view endLine = lines_.GetStr(s.line + 1);
        lines_.SetStr(s.line + 1, std::u16string(endLine.substr(std::min<std::size_t>(e.pos, endLine.size()))));
        curLine_ = s.line;
        buf_ = lines_.GetStr(s.line).substr(0, static_cast<std::size_t>(s.pos));
        JoinNextLine();
    }
    modified_ = true;
    StoreLine();
    anchorPos_ = -1;
    GetTextLen();
    curLine_ = s.line;
    ShowCurrentLine();
    MoveCaretTo(s.pos);
    return 1;
}

std::u16string EditModel::CopySel() const {
    TextPos s, e;
    std::u16string text;
    if (!SelectionRange(s, e)) return text;
    for (int i = s.line; i <= e.line; ++i) {
        const std::u16string_view line = LineText(i);
        const std::size_t from = std::min<std::size_t>(i == s.line ? s.pos : 0, line.size());
        const std::size_t to = std::min<std::size_t>(i == e.line ? e.pos : line.size(), line.size());
        if (from < to) text += line.substr(from, to - from);
        if (i < e.line) text += u"\r\n";
    }
    return text;
}

int EditModel::DeleteSel() {
    const int deleted = DeleteSelText();
    SetCaret(true);
    Draw();
    return deleted;
}

void EditModel::Paste(std::u16string_view text) {
    const std::vector<std::u16string> parts = PasteLines(text);
    int pasted = 2 * static_cast<int>(parts.size() - 1);
    for (const std::u16string& p : parts) pasted += static_cast<int>(p.size());
    // The whole text never passes the longest value, so nothing is ever cut.
    if (GetTextLen() - static_cast<int>(CopySel().size()) + pasted > kMaxLen) return;

    if (HasSelection())
        DeleteSelText();
    else
        StoreLine();
    if (text.empty()) return;

    if (parts.size() == 1) {
        InsertChars(caret_, parts[0], true);
        MoveCaretTo(caret_ + static_cast<int>(parts[0].size()));
    } else {
        const int n = static_cast<int>(parts.size());
        const std::u16string rest = buf_.substr(static_cast<std::size_t>(caret_));
        buf_.resize(static_cast<std::size_t>(caret_));
        buf_ += parts[0];
        modified_ = true;
        StoreLine();
        lines_.InsertLines(curLine_ + 1, n - 1);
        for (int i = 1; i < n; ++i) {
            // Added lines grow the box while it stays within the maximum height.
            const int need = (lastLine_ + 2) * lineH_ + 2;
            if (need < maxH_ && need > boxH_) GrowLine();
            ++lastLine_;
            lines_.SetStr(curLine_ + i, i == n - 1 ? parts[i] + rest : parts[i]);
        }
        GotoLine(static_cast<int>(parts[n - 1].size()), curLine_ + n - 1);
    }
    anchorPos_ = -1;
    GetTextLen();
    SetCaret(true);
    Draw();
}

// ---- caret steps ------------------------------------------------------------------

void EditModel::CaretLeft(bool shift) {
    if (caret_ == 0 && curLine_ > 0) {
        StoreLine();
        --curLine_;
        LoadLine();
        ShowCurrentLine();
        MoveCaretTo(LineLen());
        return;
    }
    ShiftSelect(shift);
    MoveCaretTo(caret_ - StepLeft(caret_));
}

void EditModel::CaretRight(bool shift) {
    if (caret_ < LineLen()) {
        ShiftSelect(shift);
        MoveCaretTo(caret_ + StepRight(caret_));
    } else if (curLine_ < lastLine_) {
        StoreLine();
        ++curLine_;
        LoadLine();
        caret_ = 0;
        hOffset_ = 0;
        ShowCurrentLine();
        SetCaret(true);
        Draw();
    }
}

// At the box's left edge with characters hidden to the left, the view
// scrolls one character left.
void EditModel::ScrollLeftEdge(bool shift) {
    if (numeric_ || hOffset_ == 0 || caret_ != hOffset_) return;
    CaretLeft(shift);
    CaretRight(shift);
}

// ---- keys -----------------------------------------------------------------------

void EditModel::HomeKey(bool shift) {
    ShiftSelect(shift);
    caret_ = 0;
    hOffset_ = numeric_ ? std::max(0, LineLen() - FitForward(boxW_, 0, FirstNotFitting)) : 0;
    SetCaret(true);
    Draw();
}

void EditModel::EndKey(bool shift) {
    ShiftSelect(shift);
    MoveCaretTo(LineLen());
}

void EditModel::VerticalKey(bool up, bool shift) {
    if (up ? curLine_ == 0 : curLine_ >= lastLine_) return;
    ShiftSelect(shift);
    StoreLine();
    curLine_ += up ? -1 : 1;
    LoadLine();
    ShowCurrentLine();
    // Normal mode keeps the caret inside the box on the new line.
    if (!numeric_) MoveCaretTo(caret_);
    Draw();
    SetCaret(true);
}

void EditModel::DeleteKey() {
    if (HasSelection()) {
        DeleteSelText();
    } else {
        anchorPos_ = -1;
        if (numeric_) {
            // k counts the character's half-width units (2 for a full-width one).
            const int k = caret_ < LineLen() ? RangeWidth(buf_, caret_, caret_ + StepRight(caret_)) : 1;
            if (CaretColumn(caret_) + k > visCols_) hOffset_ = std::max(0, hOffset_ - k);
        }
        if (caret_ >= LineLen())
            JoinNextLine();
        else
            DeleteChars(caret_, StepRight(caret_));
    }
    SetCaret(true);
    Draw();
}

int EditModel::KeyDown(int key, int shiftState) {
    if (!editing_) return 0;
    if (justTyped_) shiftState &= ~ssShift;  // the step after a typed character never selects
    const bool shift = (shiftState & ssShift) != 0;
    const bool arrowEnds = typedStart_ && !justTyped_;
    highWritten_ = false;
    int result = 1;
    if (shiftState & (ssCtrl | ssAlt)) {
        if (key == VK_RETURN && !numeric_) {
            anchorPos_ = -1;
            if (total_ + 2 < limit_) {
                SplitLine();
                SetCaret(true);
                Draw();
            }
        }
    } else {
        switch (key) {
            case VK_RETURN:
                anchorPos_ = -1;
                EndEdit();
                result = 2;
                break;
            case VK_ESCAPE:
                anchorPos_ = -1;
                EndEdit();
                result = -1;
                break;
            case VK_BACK:
                if (caret_ == 0 && curLine_ > 0) {
                    anchorPos_ = -1;  // the lines change under an anchor
                    CaretLeft(false);
                    JoinNextLine();
                    SetCaret(true);
                    Draw();
                } else if (caret_ > 0) {
                    anchorPos_ = -1;
                    CaretLeft(false);
                    DeleteChars(caret_, StepRight(caret_));
                    SetCaret(true);
                    Draw();
                    ScrollLeftEdge(false);
                }
                break;
            case VK_HOME:
                if (typedStart_) result = 0;
                else HomeKey(shift);
                break;
            case VK_END:
                if (typedStart_) result = 0;
                else EndKey(shift);
                break;
            case VK_LEFT:
                if (arrowEnds) {
                    result = 2;
                } else {
                    CaretLeft(shift);
                    ScrollLeftEdge(shift);
                }
                break;
            case VK_RIGHT:
                if (arrowEnds) result = 2;
                else CaretRight(shift);
                break;
            case VK_UP:
            case VK_DOWN:
                if (arrowEnds) result = 2;
                else VerticalKey(key == VK_UP, shift);
                break;
            case VK_INSERT:
                insertMode_ = !insertMode_;
                SetCaret(true);
                break;
            case VK_DELETE:
                DeleteKey();
                break;
            default:
                break;
        }
    }
    justTyped_ = false;
    return result;
}

// ---- typed characters ---------------------------------------------------------

void EditModel::CharInput(char16_t ch) {
    if (!editing_ || ch == u'\r' || ch == u'\b' || ch == u'\t') return;
    const bool afterHigh = highWritten_;
    highWritten_ = false;
    if (HasSelection()) {
        DeleteSelText();
        SetCaret(true);
        Draw();
    }
    if (ch < 32) return;

    const int kind = SurrogateKind(ch);
    // A low unit completes the high unit typed at the caret just before; alone it is dropped.
    if (kind == 2 && !afterHigh) return;
    int position = kind == 2 ? caret_ + 1 : caret_;
    bool insert = insertMode_;
    if (!insert) {
        const int here = SurrogateKind(CharAt(position));
        if (kind == 1 && here != 1 && position < LineLen()) {
            insert = true;  // the pair then replaces one ordinary character
        } else if (kind != 1 && kind != 2 && here == 1 && StepRight(position) == 2) {
            DeleteChars(position, 1);  // an ordinary character replaces a whole pair
        }
    }
    const bool overwrites = !insert && position < LineLen();
    // A high unit needs room for its low unit as well, so that a pair goes in
    // whole or not at all (a dropped high unit takes its low unit with it).
    int grows = overwrites ? 0 : 1;
    if (kind == 1 && (insertMode_ || position >= LineLen())) ++grows;
    if (grows > 0 && total_ + grows >= limit_) return;  // would reach the limit: dropped
    InsertChars(position, std::u16string_view(&ch, 1), insert);

    anchorPos_ = -1;
    modified_ = true;
    justTyped_ = true;
    if (kind == 1) {
        highWritten_ = true;  // the caret waits for the low unit
        return;
    }
    Draw();
    if (SendKeyDown)
        SendKeyDown(VK_RIGHT, 0);
    else
        KeyDown(VK_RIGHT, 0);
}

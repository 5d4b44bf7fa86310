// The sheet's selection: its rectangle and its inverted marking, the
// clipboard text of a selection, and finding cells by the search text.
#include <algorithm>
#include <utility>
#include <vector>

#include "model/CMyDB.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "sheet/CMyDBDraw.h"

namespace {

constexpr int kFindChars = 60;     // the search text takes part up to here
constexpr int kTitleRowCells = 6;  // a multi-select title row is copied with this many cells

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

// ---- the selection and its marking -------------------------------------------------

void CMyDBDraw::SetSel(int col, int row, int extend) {
    if (!extend) {
        anchorCol_ = col;
        anchorRow_ = row;
    }
    endCol_ = col;
    endRow_ = row;
    if (!window_) return;
    Canvas dc = WindowDC();
    ShowSel(dc, anchorCol_, anchorRow_, endCol_, endRow_, 1);
}

void CMyDBDraw::ShowSel(Canvas& dc, int col1, int row1, int col2, int row2, int eraseFirst) {
    if (eraseFirst && selShown_) {
        if (mark_ == std::array<int, 4>{col1, row1, col2, row2}) return;
        InvertBands(dc);
        selShown_ = 0;
    }
    if (col1 == col2 && row1 == row2) return;
    InvertSel(dc, col1, row1, col2, row2);
    selShown_ = 1;
    mark_ = {col1, row1, col2, row2};
}

void CMyDBDraw::InvertSel(Canvas& dc, int col1, int row1, int col2, int row2) {
    InvertBands(dc);  // what is marked now goes first: one marking at a time
    std::array<QRect, 2> bands;
    invertedCount_ = Geometry().SelBands(col1, row1, col2, row2, bands);
    for (int i = 0; i < invertedCount_; ++i) {
        inverted_[static_cast<std::size_t>(i)] = bands[static_cast<std::size_t>(i)];
        const QRect& b = bands[static_cast<std::size_t>(i)];
        dc.InvertRect(b.x(), b.y(), b.width(), b.height());
    }
}

void CMyDBDraw::InvertBands(Canvas& dc) {
    for (int i = 0; i < invertedCount_; ++i) {
        const QRect& b = inverted_[static_cast<std::size_t>(i)];
        dc.InvertRect(b.x(), b.y(), b.width(), b.height());
    }
    invertedCount_ = 0;
}

int CMyDBDraw::GetSelectKind() const {
    if (!selShown_) return 0;
    if (mark_[0] == -1 && mark_[1] == -1) return 9;
    if (mark_[0] == -1) return 2;
    if (mark_[1] == -1) return 3;
    return 1;
}

void CMyDBDraw::GetSelection(int& col1, int& row1, int& col2, int& row2) const {
    if (!selShown_) {
        col1 = col2 = curCol_;
        row1 = row2 = curRow_;
        return;
    }
    if (mark_[0] == -1) {
        col1 = 0;
        col2 = ColCount() - 1;
    } else {
        col1 = std::min(mark_[0], mark_[2]);
        col2 = std::max(mark_[0], mark_[2]);
    }
    if (mark_[1] == -1) {
        row1 = 0;
        row2 = RecordCount() - 1;
    } else {
        row1 = std::min(mark_[1], mark_[3]);
        row2 = std::max(mark_[1], mark_[3]);
    }
}

std::u16string CMyDBDraw::GetCurValue() const {
    if (!db_) return {};
    return std::u16string(db_->GetValue(curCol_, curRow_));
}

// ---- clipboard text ------------------------------------------------------------------

int CMyDBDraw::QuoteCell(std::u16string_view text, std::u16string* out) {
    // A cell holding a separator, a line end or a double quote is quoted, so
    // that a paste reads it back as one value with its own line ends.
    bool quote = false;
    int quotes = 0;
    for (char16_t c : text) {
        if (c == u'"') ++quotes;
        if (c == u'"' || c == u'\t' || c == u'\r' || c == u'\n') quote = true;
    }
    if (out) {
        if (quote) out->push_back(u'"');
        for (char16_t c : text) {
            out->push_back(c);
            if (c == u'"') out->push_back(u'"');
        }
        if (quote) out->push_back(u'"');
    }
    const int n = static_cast<int>(text.size());
    return quote ? n + quotes + 2 : n;
}

int CMyDBDraw::ShortRowLimit(int row, int lastCol) const {
    int n = 0;
    std::u16string_view v = db_->GetValue(0, row);
    while (n < ColCount() && n < lastCol + 1 && !v.empty()) {
        ++n;
        v = db_->GetNextValue();
    }
    return n;
}

int CMyDBDraw::CopyText(std::u16string* out, int withHeader, int withData) const {
    if (!db_) return 0;
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    GetSelection(c1, r1, c2, r2);
    int count = 0;
    auto add = [&](std::u16string_view text) {
        count += static_cast<int>(text.size());
        if (out) out->append(text);
    };

    if (withHeader) {
        const bool withAlias = AliasCopy() == 1;
        for (int c = c1; c <= c2; ++c) {
            if (c > c1) add(u"\t");
            const FIELD_REC& f = GetFieldDef(c);
            std::u16string cell(f.Name());
            if (withAlias && !f.Alias().empty()) {
                cell += u'(';
                cell += f.Alias();
                cell += u')';
            }
            count += QuoteCell(cell, out);
        }
        if (c1 != c2 || withData) add(u"\r\n");
    }
    if (!withData) return count;

    // A multi-select sheet copied from its first column: each row keeps the
    // cells of its own section.
    const bool multi = db_->IsSqlSheet() && selShown_ && c1 == 0;
    int limit = ColCount();
    if (multi) {
        for (int r = r1 - 1; r >= 0; --r) {
            if (db_->IsShortRow(r)) {
                limit = ShortRowLimit(r, c2);
                break;
            }
        }
    }
    const int e = EditRowIndex();
    const int columns = ColCount();
    for (int r = r1; r <= r2; ++r) {
        if (multi) {
            if (db_->IsStatusRow(r)) {
                limit = kTitleRowCells;
            } else if (db_->IsShortRow(r)) {
                limit = ShortRowLimit(r, c2);
            }
        }
        // The row is read from its first selected column on, one value after
        // the other; each value is written before the next is read.
        for (int c = c1; c <= c2 && c < columns; ++c) {
            std::u16string_view v;
            if (r == e) {
                v = db_->GetEditValue(c);
            } else {
                v = c == c1 ? db_->GetValue(c, r) : db_->GetNextValue();
            }
            if (multi && c >= limit) break;
            if (c > c1) add(u"\t");
            count += QuoteCell(v, out);
        }
        if (r1 != r2 || c1 != c2 || withHeader) add(u"\r\n");
    }
    return count;
}

// ---- find ------------------------------------------------------------------------------

int CMyDBDraw::FindStrNoCase(int start, std::u16string_view text, std::u16string_view find) {
    if (find.empty() || start < 0) return -1;
    const std::size_t n = find.size();
    for (std::size_t i = static_cast<std::size_t>(start); i + n <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < n && FoldAscii(text[i + k]) == FoldAscii(find[k])) ++k;
        if (k == n) return static_cast<int>(i);
    }
    return -1;
}

bool CMyDBDraw::MatchText(std::u16string_view cell, std::u16string_view find, int /*mode: always "contains"*/) {
    if (cell.empty() || find.empty()) return false;
    return FindStrNoCase(0, cell, find.substr(0, std::min<std::size_t>(find.size(), kFindChars))) >= 0;
}

int CMyDBDraw::FindNext(int direction, int& col, int& row) const {
    if (!db_) return 0;
    int c1 = 0, r1 = 0, c2 = ColCount() - 1, r2 = RecordCount() - 1;
    if (selShown_) GetSelection(c1, r1, c2, r2);
    r2 = std::min(r2, RecordCount() - 1);  // a new row and the append row are never searched
    c2 = std::min(c2, ColCount() - 1);
    if (c1 > c2 || r1 > r2) return 0;
    const std::u16string_view find = FindText();
    const int mode = FindMode();
    const bool back = direction == -1;
    int c = curCol_ + (back ? -1 : 1);
    int r = curRow_;

    if (!back) {
        if (c < c1) {
            c = c1;
        } else if (c > c2) {
            c = c1;
            ++r;
        }
        if (r < r1) r = r1;
        // Downwards each value is tested as it is read, before the next read
        // overwrites it: no copy of a cell on the way.
        for (; r <= r2; ++r, c = c1) {
            for (int k = c; k <= c2; ++k) {
                if (MatchText(k == c ? db_->GetValue(k, r) : db_->GetNextValue(), find, mode)) {
                    col = k;
                    row = r;
                    return 1;
                }
            }
        }
    } else {
        if (c < c1) {
            c = c2;
            --r;
        } else if (c > c2) {
            c = c2;
        }
        if (r > r2) r = r2;
        // Upwards the match nearest to the right end of a row's part wins; the
        // part is read from its left, each value tested as it is read.
        for (; r >= r1; --r, c = c2) {
            int hit = -1;
            for (int k = c1; k <= c; ++k)
                if (MatchText(k == c1 ? db_->GetValue(k, r) : db_->GetNextValue(), find, mode)) hit = k;
            if (hit >= 0) {
                col = hit;
                row = r;
                return 1;
            }
        }
    }
    return 0;
}

// The SQL formatter of CMySqlAnalyze: re-lays out a text split with comments
// kept. Clause keywords start new lines and end in the same column as SELECT,
// list items start with a leading comma, parenthesised sub-queries are laid
// out the same way shifted to their parenthesis, each ";" is followed by one
// empty line.
#include <algorithm>

#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"

namespace {

constexpr auto KindOf = CMyWord::KindOf;
constexpr auto TextOf = CMyWord::TextOf;
constexpr auto IsKeyword = CMyWord::IsKeyword;
constexpr auto IsSymbol = CMyWord::IsSymbol;

// Clause keywords end the line before them: the indent of their own line and
// the indent of the lines after it (0: unchanged).
struct Clause {
    std::u16string_view word;
    int indent;
    int nextIndent;
};
constexpr Clause kClauses[] = {
    {u"FROM", 2, 5}, {u"WHERE", 1, 0}, {u"AND", 3, 0},   {u"OR", 4, 0},
    {u"ORDER", 1, 8}, {u"GROUP", 1, 8}, {u"HAVING", 1, 0}, {u"SET", 1, 0},
};

const Clause* FindClause(std::u16string_view word) {
    if (KindOf(word) != CMyWord::kText) return nullptr;
    for (const Clause& c : kClauses) {
        if (EqualsNoCase(TextOf(word), c.word)) return &c;
    }
    return nullptr;
}

bool IsLineComment(std::u16string_view word) {
    return KindOf(word) == CMyWord::kComment && TextOf(word).starts_with(u"--");
}

// A VAR date value left without its closing "#" ends at its line's end: a
// word after it on the same line would read as part of the date.
bool IsOpenDate(std::u16string_view word) {
    if (KindOf(word) != CMyWord::kText) return false;
    const std::u16string_view t = TextOf(word);
    return t.starts_with(u'#') && (t.size() == 1 || !t.ends_with(u'#'));
}

}  // namespace

std::optional<std::u16string_view> CMySqlAnalyze::NextFormatLine() {
    out_.clear();
    outFailed_ = false;
    if (words_.Failed()) {
        SetError(kErrNoRoom, kNoRoomText);
        return std::nullopt;
    }
    if (cursor_ >= words_.GetCount()) return std::nullopt;
    if (pendingEmpty_ > 0) {
        --pendingEmpty_;
        return std::u16string_view(out_);
    }
    // Blanks are capped so that a pathological text cannot make every line
    // longer than the text itself.
    const int blanks = indent_ + (level_ > 0 ? startCol_[level_ - 1] : 0);
    AppendBlanks(std::min(blanks, kMaxIndent));
    if (nextIndent_ > 0) indent_ = nextIndent_;
    const int next = FormatStep(cursor_);
    if (next < 0) return std::nullopt;
    cursor_ = next;
    if (outFailed_) {
        SetError(kErrNoRoom, kNoRoomText);
        cursor_ = words_.GetCount();
        return std::nullopt;
    }
    return std::u16string_view(out_);
}

void CMySqlAnalyze::StartFormatStatement(std::u16string_view word, int i) {
    if (EqualsNoCase(word, u"SELECT")) {
        kind_ = kKindSelect;
        indent_ = 5;
        ++counters_[1];
    } else if (EqualsNoCase(word, u"INSERT")) {
        kind_ = kKindInsert;
        indent_ = 1;
        table_ = IsKeyword(words_.GetWord(NextNonComment(i)), u"INTO") ? TableAfter(i, u"INTO") : -1;
        ++counters_[2];
    } else if (EqualsNoCase(word, u"UPDATE")) {
        kind_ = kKindUpdate;
        indent_ = 1;
        table_ = NextNonComment(i);
        ++counters_[3];
    } else if (EqualsNoCase(word, u"DELETE")) {
        kind_ = kKindDelete;
        indent_ = 1;
        table_ = TableAfter(i, u"FROM");
        ++counters_[4];
    }
}

// Opens a parenthesis level at the current output position. Beyond the
// levels laid out, a parenthesis counts in the innermost level's depth and
// shifts nothing further.
void CMySqlAnalyze::OpenLevel(int indent) {
    if (level_ >= kMaxLevels) {
        ++depth_[kMaxLevels - 1];
        return;
    }
    startCol_[level_] = static_cast<int>(std::min<std::size_t>(out_.size() + 2, kMaxIndent));
    savedIndent_[level_] = indent_;
    depth_[level_] = 1;
    ++level_;
    indent_ = indent;
}

// Copies a parenthesised list (i stands on its "(") onto the line, up to the
// ")" that closes it.
CMySqlAnalyze::CopyEnd CMySqlAnalyze::CopyList(int i, bool blankFirst) {
    if (blankFirst) Append(u" ");
    Append(u"(");
    ++i;
    int depth = 1;
    for (;;) {
        const std::u16string_view w = words_.GetWord(i);
        if (w.empty()) return {i, false};
        ++i;
        Append(TextOf(w));
        // A line comment inside the list would swallow the rest of the line.
        if (IsLineComment(w) || IsOpenDate(w)) return {i, true};
        if (IsSymbol(w, u"(")) ++depth;
        if (IsSymbol(w, u")") && --depth == 0) {
            const std::u16string_view after = words_.GetWord(i);
            if (!IsSymbol(after, u",") && !IsSymbol(after, u")")) Append(u" ");
            return {i, false};
        }
        const std::u16string_view after = words_.GetWord(i);
        // No blank after a joiner or host prefix, nor before a joiner (a.b, v$x, :x).
        const bool glued = KindOf(w) == CMyWord::kJoiner || KindOf(w) == CMyWord::kHost ||
                           KindOf(after) == CMyWord::kJoiner || IsSymbol(after, u",") || IsSymbol(after, u")");
        if (!glued) Append(u" ");
    }
}

int CMySqlAnalyze::FormatStep(int i) {
    nextIndent_ = 0;
    const std::u16string_view first = words_.GetWord(i);
    if (first.empty()) return -1;
    Append(TextOf(first));
    ++i;
    if (closeFlag_ == 1) {
        if (level_ > 0) {
            --level_;
            indent_ = savedIndent_[level_];
        }
        closeFlag_ = 0;
    }
    if (KindOf(first) == CMyWord::kComment || IsOpenDate(first)) return i;
    if (kind_ == kKindNone && KindOf(first) == CMyWord::kText) StartFormatStatement(TextOf(first), i);

    int gap = 1;
    for (;;) {
        const std::u16string_view w = words_.GetWord(i);
        if (w.empty()) return i;
        const char16_t k = KindOf(w);
        const std::u16string_view t = TextOf(w);
        const std::u16string_view next = words_.GetWord(i + 1);
        if (k == CMyWord::kSymbol) {
            if (t == u",") return i;
            if (t == u";") {
                Append(u";");
                kind_ = kKindNone;
                table_ = -1;
                indent_ = 0;
                pendingEmpty_ = 1;
                return i + 1;
            }
            if (t == u"(") {
                if (kind_ == kKindInsert && level_ == 0) return i;
                OpenLevel(IsKeyword(next, u"SELECT") ? 5 : 1);
            } else if (t == u")") {
                if (level_ > 0) {
                    if (--depth_[level_ - 1] == 0) {
                        closeFlag_ = 1;
                        indent_ = 0;
                        return i;
                    }
                } else if (kind_ == kKindInsert) {
                    if (!IsKeyword(next, u"SELECT")) {
                        indent_ = 1;
                        return i;
                    }
                    OpenLevel(6);
                }
            }
        } else if (const Clause* c = FindClause(w)) {
            indent_ = c->indent;
            nextIndent_ = c->nextIndent;
            return i;
        }

        int gapAfter = 1;
        if (k == CMyWord::kJoiner || k == CMyWord::kHost) {
            gapAfter = 0;
        } else if (IsSymbol(w, u"(")) {
            if (IsKeyword(next, u"SELECT")) {
                gapAfter = 0;
            } else if (KindOf(next) == CMyWord::kText &&
                       (IsSymbol(words_.GetWord(i + 2), u",") || IsSymbol(words_.GetWord(i + 2), u")"))) {
                gapAfter = 3;
            } else {
                gapAfter = 7;
            }
        }
        AppendBlanks(k == CMyWord::kJoiner ? 0 : gap);
        Append(t);
        ++i;
        if (k == CMyWord::kComment || IsOpenDate(w)) return i;
        gap = gapAfter;
        if (k == CMyWord::kText && IsSymbol(next, u"(") && !IsKeyword(words_.GetWord(i + 1), u"SELECT") &&
            !(kind_ == kKindInsert && level_ == 0)) {
            const CopyEnd e = CopyList(i, EqualsNoCase(t, u"IN"));
            i = e.next;
            if (e.lineEnds) return i;
        }
    }
}

#include "sql/CMyWord.h"

#include <algorithm>
#include <new>

#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsOtherWordChar(char16_t c) { return c == u'`' || c >= 127; }
bool IsWordChar(char16_t c) { return IsDigit(c) || IsLetter(c) || IsOtherWordChar(c); }
bool IsCompare(char16_t c) { return c == u'<' || c == u'=' || c == u'>'; }

// Prefixes that open a literal together with the quote right after them:
// N'...' (national text) and Q'[...]' / NQ'[...]' (alternative quoting).
bool IsNationalPrefix(std::u16string_view w) { return w == u"N" || w == u"n"; }
bool IsAltQuotePrefix(std::u16string_view w) {
    return EqualsNoCase(w, u"q") || EqualsNoCase(w, u"nq");
}

}  // namespace

bool CMyWord::IsKeyword(std::u16string_view word, std::u16string_view keyword) {
    return KindOf(word) == kText && EqualsNoCase(TextOf(word), keyword);
}

CMyWord::CMyWord(std::size_t maxChars) : maxChars_(std::min(maxChars, kMaxChars)) {}
CMyWord::~CMyWord() = default;

void CMyWord::SetMode(int mode) { mode_ = mode; }

int CMyWord::GetCount() const { return static_cast<int>(starts_.size()) - 1; }

std::u16string_view CMyWord::GetWord(int index) const {
    if (index < 0 || index >= GetCount()) return {};
    const std::uint32_t from = starts_[static_cast<std::size_t>(index)];
    const std::uint32_t to = starts_[static_cast<std::size_t>(index) + 1];
    return std::u16string_view(text_).substr(from, to - from);
}

bool CMyWord::Find(std::u16string_view text) const {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        std::u16string_view w = GetWord(i);
        if (w.empty()) break;
        if (EqualsNoCase(w.substr(1), text)) return true;
    }
    return false;
}

bool CMyWord::SaveToFile(std::u16string_view path) const {
    CMyFile file;
    if (file.Open(path, CMyFile::kWrite, CMyFile::kCodeAnsi) != 0) return false;
    bool ok = true;
    const int n = GetCount();
    for (int i = 0; i < n && ok; ++i) {
        ok = file.WriteText(GetWord(i)) > 0 && file.WriteEol() > 0;
    }
    return file.Close() && ok;
}

// ---------------------------------------------------------------------------
// Storing words and pending pieces

void CMyWord::ReportNoRoom() {
    if (!failed_) MsgBox(u"単語取得中", u"領域の確保に失敗しました。", MsgStyle::OkExclamation);
    failed_ = true;
}

void CMyWord::AddWord(char16_t kind, std::u16string_view text) { AddWord2(kind, text, {}); }

void CMyWord::AddWord2(char16_t kind, std::u16string_view first, std::u16string_view second) {
    if (failed_) return;
    const std::size_t end = text_.size() + 1 + first.size() + second.size();
    if (end > maxChars_) {
        ReportNoRoom();
        return;
    }
    try {
        // Large buffers grow fourfold: fewer copies of a long script's words.
        // When that much cannot be had, they grow as usual.
        if (end > text_.capacity() && text_.capacity() >= (std::size_t{1} << 20)) {
            try {
                text_.reserve(std::min(end * 4, maxChars_));
            } catch (const std::bad_alloc&) {
            }
        }
        if (starts_.size() == starts_.capacity() && starts_.capacity() >= (std::size_t{1} << 20)) {
            try {
                starts_.reserve(starts_.size() * 4);
            } catch (const std::bad_alloc&) {
            }
        }
        text_ += kind;
        text_.append(first).append(second);
        starts_.push_back(static_cast<std::uint32_t>(end));
    } catch (const std::bad_alloc&) {
        text_.resize(starts_.back());
        ReportNoRoom();
        return;
    }
}

void CMyWord::StorePending(std::u16string_view piece) {
    if (failed_) return;
    if (text_.size() + piece.size() > maxChars_) {
        pending_.clear();
        ReportNoRoom();
        return;
    }
    try {
        pending_.assign(piece);
    } catch (const std::bad_alloc&) {
        pending_.clear();
        ReportNoRoom();
    }
}

void CMyWord::AppendPending(std::u16string_view piece) {
    if (failed_) return;
    if (text_.size() + pending_.size() + 2 + piece.size() > maxChars_) {
        ReportNoRoom();
        return;
    }
    try {
        pending_.append(u"\r\n").append(piece);
    } catch (const std::bad_alloc&) {
        ReportNoRoom();
    }
}

// ---------------------------------------------------------------------------
// Character classes

std::size_t CMyWord::SkipBlanks(std::u16string_view s, std::size_t pos) {
    while (pos < s.size() && IsBlank(s[pos])) ++pos;
    return pos;
}

bool CMyWord::IsHostPrefix(std::u16string_view s, std::size_t pos) {
    if (s[pos] == u'&') return true;
    return s[pos] == u':' && !(pos + 1 < s.size() && s[pos + 1] == u'=');
}

// "#" opens a date value only in VAR name = #...#, i.e. three words after VAR.
bool CMyWord::HashOpensQuote() const {
    if (GetCount() < 3) return false;
    std::u16string_view w = GetWord(GetCount() - 3);
    return !w.empty() && w[0] == kText && EqualsNoCase(w.substr(1), u"VAR");
}

char16_t CMyWord::AltClose(char16_t open) {
    switch (open) {
        case u'[': return u']';
        case u'(': return u')';
        case u'{': return u'}';
        case u'<': return u'>';
        default: return open;
    }
}

CMyWord::CharType CMyWord::GetCharType(std::u16string_view s, std::size_t pos) const {
    const std::size_t n = s.size();
    if (pos >= n) return {Cls::End, 0};
    const char16_t c = s[pos];
    const char16_t next = pos + 1 < n ? s[pos + 1] : 0;
    if (IsBlank(c)) return {Cls::Blank, 1};
    if (IsDigit(c)) return {Cls::Digit, 1};
    if (IsLetter(c)) return {Cls::Letter, 1};
    if (IsOtherWordChar(c)) return {Cls::OtherWord, 1};
    switch (c) {
        case u'\'':
        case u'"': return {Cls::Quote, 1};
        case u'#': return HashOpensQuote() ? CharType{Cls::Quote, 1} : CharType{Cls::Symbol, 1};
        case u'-':
            if (next == u'-') return {Cls::LineComment, 2};
            break;
        case u'/':
            if (next == u'*') return {Cls::BlockComment, 2};
            break;
        case u'(':
            if (next == u'+' && pos + 2 < n && s[pos + 2] == u')') return {Cls::Symbol, 3};
            break;
        case u':':
            if (next == u'=') return {Cls::Symbol, 2};
            break;
        case u'|':
            if (next == u'|') return {Cls::Symbol, 2};
            break;
        // The inequality operators != ^= ~= are one symbol: split apart they
        // would be sent as "! =", which the server does not read as an operator.
        case u'!':
        case u'^':
        case u'~':
            if (next == u'=') return {Cls::Symbol, 2};
            break;
        default:
            if (IsCompare(c) && IsCompare(next)) return {Cls::Symbol, 2};
            break;
    }
    return {Cls::Symbol, 1};
}

// Scans the inside of a quoted text from pos. Plain quotes close at q unless
// it is doubled ("#" dates have no escape); an alternative quote closes at
// `close` followed by an apostrophe. Every other character, control
// characters included, belongs to the text, as the server reads it. A "#"
// date is one VAR line's value: left open, it ends before its line break
// instead of running on to a "#" of a later line (a name such as emp#no).
CMyWord::QuoteEnd CMyWord::ScanQuote(std::u16string_view s, std::size_t pos, char16_t q, char16_t close) const {
    const std::size_t n = s.size();
    if (close != 0) {
        for (std::size_t j = pos; j + 1 < n; ++j) {
            if (s[j] == close && s[j + 1] == u'\'') return {j + 2, true};
        }
        return {n, false};
    }
    for (std::size_t j = pos; j < n; ++j) {
        if (q == u'#' && (s[j] == u'\r' || s[j] == u'\n')) return {j, false};
        if (s[j] != q) continue;
        if (q != u'#' && j + 1 < n && s[j + 1] == q) {
            ++j;  // doubled quote: one character of the text
            continue;
        }
        return {j + 1, true};
    }
    return {n, false};
}

// ---------------------------------------------------------------------------
// Tokens

void CMyWord::ScanTokens(std::u16string_view s, std::size_t pos, bool lineMode, bool afterWord) {
    const std::size_t n = s.size();
    // afterWord: the token stands directly after a text or number word
    for (;;) {
        if (pos < n && IsBlank(s[pos])) afterWord = false;
        pos = SkipBlanks(s, pos);
        if (pos >= n) return;
        CharType t = GetCharType(s, pos);
        // A number may start with its point (.5) where no word stands before it;
        // split apart it would be sent as ". 5".
        if (!afterWord && s[pos] == u'.' && pos + 1 < n && IsDigit(s[pos + 1])) t = {Cls::Digit, 1};
        TokenEnd e{n, false};
        switch (t.cls) {
            case Cls::End:
            case Cls::Blank: return;  // not reached: blanks were skipped
            case Cls::Digit: e = ScanNumber(s, pos); break;
            case Cls::Letter:
            case Cls::OtherWord: e = ScanName(s, pos, lineMode); break;
            case Cls::Quote: e = ScanQuoted(s, pos, lineMode); break;
            case Cls::LineComment: e = ScanLineComment(s, pos); break;
            case Cls::BlockComment: e = ScanBlockComment(s, pos, lineMode); break;
            case Cls::Symbol: e = ScanSymbol(s, pos, t.len, afterWord); break;
        }
        pos = e.next;
        afterWord = e.afterWord;
    }
}

// A number from pos (a digit, or the point of .5). Letters after its digits
// make it a text word (12ab, 1e5).
CMyWord::TokenEnd CMyWord::ScanNumber(std::u16string_view s, std::size_t pos) {
    const std::size_t n = s.size();
    std::size_t j = pos;
    bool point = false, letter = false, numeric = true;
    if (s[pos] == u'.') {  // .5
        point = true;
        ++j;
    }
    while (j < n) {
        const char16_t c = s[j];
        if (IsDigit(c)) {
            ++j;
        } else if (IsLetter(c) || IsOtherWordChar(c)) {
            // 1.5e-3: the exponent's sign stays in the word, else the
            // statement would be sent as "1.5e - 3".
            if ((c == u'e' || c == u'E') && numeric && j + 2 < n && (s[j + 1] == u'+' || s[j + 1] == u'-') &&
                IsDigit(s[j + 2])) {
                j += 3;
            } else {
                ++j;
            }
            letter = true;
            numeric = false;
        } else if (c == u'.' && !point) {
            point = true;
            ++j;
        } else if (letter && (c == u'$' || c == u'#')) {
            ++j;  // a name after its digits goes on as a name does (3.emp#no)
        } else {
            break;
        }
    }
    AddWord(letter ? kText : kNumber, s.substr(pos, j - pos));
    return {j, true};
}

// A name from pos; with a literal's prefix right before a quote (N'...',
// q'[...]'), the prefix and its quoted text as one word.
CMyWord::TokenEnd CMyWord::ScanName(std::u16string_view s, std::size_t pos, bool lineMode) {
    const std::size_t n = s.size();
    // "$" and "#" continue a name (v$session, order#), as the server reads names.
    std::size_t j = pos + 1;
    while (j < n && (IsWordChar(s[j]) || s[j] == u'$' || s[j] == u'#')) ++j;
    const std::u16string_view w = s.substr(pos, j - pos);
    char16_t close = 0;
    std::size_t from = 0;
    if (j < n && s[j] == u'\'') {
        if (IsNationalPrefix(w)) {
            from = j + 1;
        } else if (IsAltQuotePrefix(w) && j + 1 < n && !IsBlank(s[j + 1])) {
            close = AltClose(s[j + 1]);
            from = j + 2;
        }
    }
    if (from == 0) {
        AddWord(kText, w);
        return {j, true};
    }
    const QuoteEnd r = ScanQuote(s, from, u'\'', close);
    if (!r.closed && lineMode) return KeepQuoteOpen(s, pos, u'\'', close);
    AddWord(kText, s.substr(pos, r.end - pos));
    return {r.end, true};
}

// A quoted text opened at pos. A "#" date left open is not carried to the
// next line.
CMyWord::TokenEnd CMyWord::ScanQuoted(std::u16string_view s, std::size_t pos, bool lineMode) {
    const char16_t q = s[pos];
    const QuoteEnd r = ScanQuote(s, pos + 1, q, 0);
    if (!r.closed && lineMode && q != u'#') return KeepQuoteOpen(s, pos, q, 0);
    AddWord(kText, s.substr(pos, r.end - pos));
    return {r.end, true};
}

// A quoted text still open at the line's end: it goes on with the next line.
CMyWord::TokenEnd CMyWord::KeepQuoteOpen(std::u16string_view s, std::size_t pos, char16_t q, char16_t close) {
    quote_ = q;
    quoteClose_ = close;
    StorePending(s.substr(pos));
    return {s.size(), false};
}

// "--" runs to the line's end: CR LF or a lone LF, which is consumed.
CMyWord::TokenEnd CMyWord::ScanLineComment(std::u16string_view s, std::size_t pos) {
    const std::size_t n = s.size();
    std::size_t j = pos + 2, next = n;
    for (; j < n; ++j) {
        if (s[j] == u'\n') {
            next = j + 1;
            break;
        }
        if (s[j] == u'\r' && j + 1 < n && s[j + 1] == u'\n') {
            next = j + 2;
            break;
        }
    }
    if (mode_ == kKeepComments) AddWord(kComment, s.substr(pos, j - pos));
    return {next, false};
}

// "/*" to its "*/"; left open, it goes on with the next line or, in a whole
// text, runs to its end.
CMyWord::TokenEnd CMyWord::ScanBlockComment(std::u16string_view s, std::size_t pos, bool lineMode) {
    const bool keep = mode_ == kKeepComments;
    const std::size_t close = s.find(u"*/", pos + 2);
    if (close == std::u16string_view::npos) {
        if (lineMode) {
            inComment_ = 1;
            if (keep) StorePending(s.substr(pos));
        } else if (keep) {
            AddWord(kComment, s.substr(pos));
        }
        return {s.size(), false};
    }
    if (keep) AddWord(kComment, s.substr(pos, close + 2 - pos));
    return {close + 2, false};
}

// A symbol of len characters. A joiner right after a word, or a host prefix,
// binds to what follows unless a blank or the text's end comes next.
CMyWord::TokenEnd CMyWord::ScanSymbol(std::u16string_view s, std::size_t pos, int len, bool afterWord) {
    const std::size_t n = s.size();
    char16_t kind = kSymbol;
    if (len == 1) {
        const char16_t c = s[pos];
        bool candidate = (afterWord && IsJoiner(c)) || IsHostPrefix(s, pos);
        // The end of the text counts as blank: a line handed over
        // alone ends where the whole text has its line break.
        if (candidate && (pos + 1 >= n || IsBlank(s[pos + 1]))) candidate = false;
        if (candidate) kind = afterWord ? kJoiner : kHost;
    }
    AddWord(kind, s.substr(pos, static_cast<std::size_t>(len)));
    return {pos + static_cast<std::size_t>(len), false};
}

// ---------------------------------------------------------------------------
// Whole-text mode

int CMyWord::Split(std::u16string_view text) {
    text_.clear();
    starts_.assign(1, 0);
    try {
        // Words never take more than twice the text; pages not written stay unused.
        text_.reserve(text.size() * 2 + 16);
        starts_.reserve(text.size() / 3 + 16);
    } catch (const std::bad_alloc&) {
        // grows as it goes instead
    }
    failed_ = false;
    quote_ = 0;
    quoteClose_ = 0;
    inComment_ = 0;
    ScanTokens(text, 0, false, false);
    inComment_ = 0;
    quote_ = 0;
    quoteClose_ = 0;
    pending_.clear();
    return GetCount();
}

// ---------------------------------------------------------------------------
// Line-by-line mode

void CMyWord::Clear(int mode) {
    text_.clear();
    starts_.assign(1, 0);
    failed_ = false;
    inComment_ = 0;
    quote_ = 0;
    quoteClose_ = 0;
    pending_.clear();
    mode_ = mode;
}

void CMyWord::AddLine(std::u16string_view line) {
    // Stored source lines arrive with their line feed; it is not part of the line.
    while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.remove_suffix(1);
    const bool keep = mode_ == kKeepComments;
    std::size_t pos = 0;
    bool afterWord = false;  // a quoted text that closes on this line is a word just before pos
    if (inComment_) {
        const std::size_t close = line.find(u"*/");
        const std::size_t end = close == std::u16string_view::npos ? line.size() : close + 2;
        if (keep) AppendPending(line.substr(0, end));
        if (close == std::u16string_view::npos) return;
        inComment_ = 0;
        if (keep && !pending_.empty()) AddWord(kComment, pending_);
        pending_.clear();
        pos = end;
    } else if (quote_) {
        const QuoteEnd r = ScanQuote(line, 0, quote_, quoteClose_);
        if (!r.closed) {
            AppendPending(line);
            return;
        }
        AppendPending(line.substr(0, r.end));
        AddWord(kText, pending_);
        pending_.clear();
        quote_ = 0;
        quoteClose_ = 0;
        pos = r.end;
        afterWord = true;
    }
    ScanTokens(line, pos, true, afterWord);
}

void CMyWord::Flush() {
    if (inComment_) {
        if (mode_ == kKeepComments && !pending_.empty()) AddWord(kComment, pending_);
        inComment_ = 0;
    }
    if (quote_) {
        if (!pending_.empty()) AddWord(kText, pending_);
        quote_ = 0;
        quoteClose_ = 0;
    }
    pending_.clear();
}

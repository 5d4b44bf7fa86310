/*
 * Splits Oracle SQL text into tokens in one left-to-right scan, choosing each token's kind from
 * its first one or two characters. Each token's text is a view into the caller's string, so that
 * string must outlive the returned vector. Strings, quoted names, hex texts and block comments
 * that never end run to the end of the input and carry closed = false. The helpers after the lexer
 * turn tokens into values: OraNameOf and OraStringValue strip prefixes and quotes and undouble,
 * and OraIsWord matches keywords without ASCII case.
 */
#include "orastore/OraLexer.h"

#include "platform/Quoting.h"

namespace {

// Bytes from 0x80 up count as letters, so every byte of a UTF-8 multi-byte character stays inside
// one word.
bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Bracket delimiters of q'...' close with their mirror; any other delimiter closes with itself, as
// in q'!text!'.
char CloserOf(char open) {
    switch (open) {
        case '[': return ']';
        case '{': return '}';
        case '(': return ')';
        case '<': return '>';
        default: return open;
    }
}

// The end of a text quoted with q (s[at] is the delimiter after q'), and whether it closed.
std::size_t QQuoteEnd(std::string_view s, std::size_t at, bool& closed) {
    // Stops at the first closing delimiter directly followed by a quote, so q'[it's]' ends after
    // "]'" though a bare quote stands inside.
    const char close = CloserOf(s[at]);
    for (std::size_t j = at + 1; j + 1 < s.size(); ++j)
        if (s[j] == close && s[j + 1] == '\'') {
            closed = true;
            return j + 2;
        }
    closed = false;
    return s.size();
}

// The end of a text in the quote character s[at] with the quote doubled inside.
std::size_t QuotedEnd(std::string_view s, std::size_t at, bool& closed) {
    const char q = s[at];
    std::size_t i = at + 1;
    while (i < s.size()) {
        // A doubled quote belongs to the text: in 'it''s' the scan steps over the pair and stops
        // only at the final lone quote.
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                i += 2;
                continue;
            }
            closed = true;
            return i + 1;
        }
        ++i;
    }
    closed = false;
    return s.size();
}

// Tried only after one character is taken; a match widens the symbol to two characters.
constexpr std::string_view kTwoCharSymbols[] = {"||", "<=", ">=", "<>", "!=", "^=", ":=", "=>"};

}  // namespace

std::vector<OraToken> OraLex(std::string_view s) {
    std::vector<OraToken> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const std::size_t start = i;
        const char c = s[i];
        OraTokKind kind = OraTokKind::Symbol;
        bool closed = true;
        if (IsBlank(c)) {
            while (i < n && IsBlank(s[i])) ++i;
            kind = OraTokKind::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            kind = OraTokKind::Comment;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            closed = end != std::string_view::npos;
            i = closed ? end + 2 : n;
            kind = OraTokKind::Comment;
        } else if ((c == 'x' || c == 'X') && i + 1 < n && s[i + 1] == '\'') {
            // The hex text ends at the next quote; doubled quotes are not read here.
            const std::size_t end = s.find('\'', i + 2);
            closed = end != std::string_view::npos;
            i = closed ? end + 1 : n;
            kind = OraTokKind::Blob;
        } else if (c == '\'') {
            i = QuotedEnd(s, i, closed);
            kind = OraTokKind::String;
        } else if (c == '"') {
            i = QuotedEnd(s, i, closed);
            kind = OraTokKind::Quoted;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(s[i + 1]))) {
            while (i < n && IsDigit(s[i])) ++i;
            // A point followed by a second point is left out of the number, so in 1..2 the number
            // is 1.
            if (i < n && s[i] == '.' && !(i + 1 < n && s[i + 1] == '.')) {  // 1..2 is no number
                ++i;
                while (i < n && IsDigit(s[i])) ++i;
            }
            // An exponent is taken only when a digit follows e and its optional sign; "1ex" lexes
            // as the number 1 and the word ex.
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && IsDigit(s[j])) {
                    i = j;
                    while (i < n && IsDigit(s[i])) ++i;
                }
            }
            kind = OraTokKind::Number;
        } else if (IsWordStart(static_cast<unsigned char>(c))) {
            // N'...', q'[...]' and NQ'[...]' are texts, not words
            std::size_t p = i;
            if ((c == 'n' || c == 'N') && p + 1 < n) ++p;
            if (p != i && s[p] == '\'') {
                i = QuotedEnd(s, p, closed);
                kind = OraTokKind::String;
            } else {
                if (p == i || !(s[p] == 'q' || s[p] == 'Q')) p = i;
                // A blank after q' does not open a q-quoted text; the q is then lexed as a word
                // and the quote opens an ordinary string.
                if ((s[p] == 'q' || s[p] == 'Q') && p + 2 < n && s[p + 1] == '\'' && !IsBlank(s[p + 2])) {
                    i = QQuoteEnd(s, p + 2, closed);
                    kind = OraTokKind::String;
                } else {
                    while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
                    kind = OraTokKind::Word;
                }
            }
        } else if (c == ':' && i + 1 < n && (IsWordStart(static_cast<unsigned char>(s[i + 1])) || IsDigit(s[i + 1]))) {
            // A colon before a letter or digit opens a bind such as :id or :1; any other colon
            // falls to the symbol branch, where := is matched.
            ++i;
            while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
            kind = OraTokKind::Bind;
        } else if (c == '?') {
            ++i;
            kind = OraTokKind::Bind;
        } else {
            // Any other byte is a one-character symbol unless it and the next byte form a listed
            // pair.
            ++i;
            if (i < n)
                for (std::string_view two : kTwoCharSymbols)
                    if (s.substr(start, 2) == two) {
                        ++i;
                        break;
                    }
            kind = OraTokKind::Symbol;
        }
        // The text views s, so the token is valid only while the caller's text is.
        out.push_back({kind, s.substr(start, i - start), closed});
    }
    return out;
}

std::vector<OraToken> OraLexSignificant(std::string_view sql) {
    std::vector<OraToken> all = OraLex(sql);
    std::vector<OraToken> out;
    out.reserve(all.size());
    for (const OraToken& t : all)
        if (t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment) out.push_back(t);
    return out;
}

std::string OraUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

namespace {

// The text between the quotes at both ends, doubled quotes made single.
std::string Undouble(std::string_view quoted, char q, bool closed) {
    // The first byte is the opening quote; the last is dropped only for a closed token, as an
    // unclosed one has no closing quote. "a""b" gives a"b.
    std::string_view body = quoted.substr(1);
    if (closed && !body.empty()) body.remove_suffix(1);
    std::string out;
    out.reserve(body.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
        out += body[i];
        // Skipping the second byte of a pair keeps one quote for each doubled pair.
        if (body[i] == q && i + 1 < body.size() && body[i + 1] == q) ++i;
    }
    return out;
}

}  // namespace

// Quoted names keep their case; unquoted ones are folded to upper case.
std::string OraNameOf(const OraToken& token) {
    if (token.kind == OraTokKind::Quoted) return Undouble(token.text, '"', token.closed);
    return OraUpperAscii(token.text);
}

std::string OraStringValue(const OraToken& token) {
    std::string_view t = token.text;
    // Dropping the N lets N'..' read as a plain text and NQ'..' as a q-quoted one.
    if (!t.empty() && (t[0] == 'n' || t[0] == 'N')) t.remove_prefix(1);
    if (!t.empty() && (t[0] == 'q' || t[0] == 'Q')) {
        // q'<d>text<d>': the text between the delimiters, as it stands
        if (t.size() < 3) return {};
        // Removes q, the quote and the opening delimiter, and for a closed text the closing
        // delimiter and quote: q'[a''b]' gives a''b, quotes left doubled.
        t.remove_prefix(3);
        if (token.closed && t.size() >= 2) t.remove_suffix(2);
        return std::string(t);
    }
    return Undouble(t, '\'', token.closed);
}

std::string SqlQuoteName(std::string_view name) { return Enclosed(name, '"', '"'); }

std::string SqlQuoteText(std::string_view text) { return Enclosed(text, '\'', '\''); }

bool OraIsWord(const OraToken& token, std::string_view keyword) {
    // Equal lengths are required first; only ASCII letters are folded, so bytes from 0x80 must
    // match exactly.
    if (token.kind != OraTokKind::Word || token.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        char a = token.text[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        char b = keyword[i];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

#include "orastore/OraSqlTokTree.h"

#include <algorithm>
#include <set>

#include "platform/Text.h"

namespace oradialect {

bool Tok::IsWord(std::string_view keyword) const {
    return kind == TokKind::Word && OraIsWord(OraToken{OraTokKind::Word, text}, keyword);
}

std::string NameOf(const Tok& tok) {
    return OraNameOf(OraToken{tok.kind == TokKind::QuotedName ? OraTokKind::Quoted : OraTokKind::Word, tok.text});
}

std::optional<std::vector<Tok>> TokenizeOracleSql(std::string_view sql) {
    const std::vector<OraToken> all = OraLex(sql);
    std::vector<Tok> toks;
    toks.reserve(all.size() / 2 + 1);
    std::vector<const OraToken*> sig;
    sig.reserve(all.size() / 2 + 1);
    for (const OraToken& t : all) {
        if (!t.closed) return std::nullopt;
        if (t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment) sig.push_back(&t);
    }
    for (std::size_t i = 0; i < sig.size(); ++i) {
        const OraToken& t = *sig[i];
        switch (t.kind) {
            case OraTokKind::Word: toks.push_back({TokKind::Word, std::string(t.text)}); break;
            case OraTokKind::Quoted:
                if (t.text.size() <= 2) return std::nullopt;  // "" is no name in Oracle
                toks.push_back({TokKind::QuotedName, std::string(t.text)});
                break;
            case OraTokKind::String: toks.push_back({TokKind::String, SqlQuoteText(OraStringValue(t))}); break;
            case OraTokKind::Number:
            case OraTokKind::Blob: toks.push_back({TokKind::Number, std::string(t.text)}); break;
            case OraTokKind::Bind: toks.push_back({TokKind::Bind, std::string(t.text)}); break;
            default:
                if (OraIsSymbol(t, "(") && i + 2 < sig.size() && OraIsSymbol(*sig[i + 1], "+") &&
                    OraIsSymbol(*sig[i + 2], ")")) {
                    toks.push_back({TokKind::OuterJoin, "(+)"});
                    i += 2;
                } else {
                    toks.push_back({TokKind::Symbol, std::string(t.text)});
                }
                break;
        }
    }
    return toks;
}

Node MakeTok(TokKind kind, std::string text) { return Node{Tok{kind, std::move(text)}, {}, false}; }
Node MakeWord(std::string text) { return MakeTok(TokKind::Word, std::move(text)); }
Node MakeSym(std::string text) { return MakeTok(TokKind::Symbol, std::move(text)); }
Node MakeGroup(Seq kids) { return Node{Tok{TokKind::Symbol, "("}, std::move(kids), true}; }

bool IsSym(const Node& n, std::string_view s) { return !n.group && n.tok.Is(s); }
bool IsKw(const Node& n, std::string_view w) { return !n.group && n.tok.IsWord(w); }
bool IsName(const Node& n) { return !n.group && (n.tok.kind == TokKind::Word || n.tok.kind == TokKind::QuotedName); }

namespace {
const std::set<std::string, std::less<>>& Keywords() {
    static const std::set<std::string, std::less<>> kWords = {
        "ALL",    "AND",   "ANY",    "AS",      "ASC",       "BETWEEN", "BY",     "CASE",    "CONNECT", "CROSS",
        "DELETE", "DESC",  "DISTINCT", "ELSE",  "END",       "ESCAPE",  "EXCEPT", "EXISTS",  "FETCH",   "FOR",
        "FROM",   "FULL",  "GROUP",  "HAVING",  "IN",        "INNER",   "INSERT", "INTERSECT", "INTO",  "IS",
        "JOIN",   "LEFT",  "LIKE",   "LIMIT",   "MINUS",     "NATURAL", "NOT",    "NULLS",   "OFFSET",  "ON",
        "OR",     "ORDER", "OUTER",  "OVER",    "PARTITION", "PRIOR",   "RIGHT",  "SELECT",  "SET",     "SOME",
        "START",  "THEN",  "UNION",  "UNIQUE",  "UPDATE",    "USING",   "VALUES", "WHEN",    "WHERE",   "WITH",
    };
    return kWords;
}
}  // namespace

bool IsKeyword(const Node& n) {
    return !n.group && n.tok.kind == TokKind::Word && Keywords().count(OraUpperAscii(n.tok.text)) > 0;
}
bool IsPlainName(const Node& n) { return IsName(n) && !IsKeyword(n); }

std::optional<Seq> BuildTree(std::vector<Tok>& toks) {
    std::vector<Seq> stack(1);
    for (Tok& t : toks) {
        if (t.Is("(")) {
            if (stack.size() > kMaxDepth) return std::nullopt;
            stack.emplace_back();
        } else if (t.Is(")")) {
            if (stack.size() < 2) return std::nullopt;
            Seq kids = std::move(stack.back());
            stack.pop_back();
            stack.back().push_back(MakeGroup(std::move(kids)));
        } else {
            stack.back().push_back(Node{std::move(t), {}, false});
        }
    }
    if (stack.size() != 1) return std::nullopt;
    return std::move(stack[0]);
}

void Emit(const Seq& seq, std::string& out) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        const bool tight = IsSym(n, ".") || IsSym(n, ",") || (i > 0 && IsSym(seq[i - 1], ".")) ||
                           (n.group && i > 0 && IsPlainName(seq[i - 1]));
        if (i > 0 && !tight) out += ' ';
        if (n.group) {
            out += '(';
            Emit(n.kids, out);
            out += ')';
        } else {
            out += n.tok.text;
        }
    }
}

// Oracle's column heading of an expression: its text without blanks, upper-cased
// except inside quoted names.
void HeadingText(const Seq& seq, std::string& out) {
    for (const Node& n : seq) {
        if (n.group) {
            out += '(';
            HeadingText(n.kids, out);
            out += ')';
        } else if (n.tok.kind == TokKind::QuotedName) {
            out += n.tok.text;
        } else {
            // Oracle drops blanks even inside literals: 'a b' is headed 'AB'.
            for (char c : U16ToUtf8(UpperStr(Utf8ToU16(n.tok.text))))
                if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
        }
    }
}

// Splits at top-level commas.
std::vector<Seq> SplitCommas(const Seq& seq) {
    std::vector<Seq> parts(1);
    for (const Node& n : seq) {
        if (IsSym(n, ","))
            parts.emplace_back();
        else
            parts.back().push_back(n);
    }
    return parts;
}

Seq JoinWith(const std::vector<Seq>& parts, const Node& sep) {
    Seq out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out.push_back(sep);
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

Seq Joined(std::initializer_list<Seq> parts) {
    Seq out;
    for (const Seq& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Seq Slice(const Seq& seq, std::size_t a, std::size_t b) {
    // a clause found out of place gives an empty part, never a range past the end
    b = std::min(b, seq.size());
    if (a >= b) return {};
    return Seq(seq.begin() + static_cast<std::ptrdiff_t>(a), seq.begin() + static_cast<std::ptrdiff_t>(b));
}

bool IsTypedLiteralAt(const Seq& seq, std::size_t i) {
    return i + 1 < seq.size() && (IsKw(seq[i], "DATE") || IsKw(seq[i], "TIMESTAMP")) && !seq[i + 1].group &&
           seq[i + 1].tok.kind == TokKind::String && !(i > 0 && IsSym(seq[i - 1], "."));
}

std::size_t ParseTerm(const Seq& seq, std::size_t start) {
    const std::size_t n = seq.size();
    std::size_t i = start;
    while (i < n && (IsSym(seq[i], "-") || IsSym(seq[i], "+"))) ++i;  // unary signs
    if (i >= n) return start;
    const Node& t = seq[i];
    if (IsKw(t, "CASE")) {
        int depth = 0;
        for (std::size_t j = i; j < n; ++j) {
            if (IsKw(seq[j], "CASE")) ++depth;
            if (IsKw(seq[j], "END") && --depth == 0) return j + 1;
        }
        return start;
    }
    std::size_t j = i;
    if (IsTypedLiteralAt(seq, i)) {
        j = i + 2;
    } else if (t.group) {
        j = i + 1;
    } else if (IsPlainName(t)) {
        j = i + 1;
        while (j + 1 < n && IsSym(seq[j], ".") && (IsName(seq[j + 1]) || IsSym(seq[j + 1], "*"))) j += 2;
        if (j < n && seq[j].group) {
            ++j;
            if (j + 1 < n && IsKw(seq[j], "KEEP") && seq[j + 1].group) j += 2;
            if (j + 1 < n && IsKw(seq[j], "OVER") && seq[j + 1].group) j += 2;
        }
    } else if (t.tok.kind == TokKind::String || t.tok.kind == TokKind::Number || t.tok.kind == TokKind::Bind ||
               IsKw(t, "NULL")) {
        j = i + 1;
    } else {
        return start;
    }
    return j;
}


bool IsArith(const Node& n) { return IsSym(n, "||") || IsSym(n, "+") || IsSym(n, "-") || IsSym(n, "*") || IsSym(n, "/"); }

std::size_t TermStartBefore(const Seq& seq, std::size_t end) {
    if (end == 0) return end;
    std::size_t i = end - 1;
    const Node& last = seq[i];
    if (IsKw(last, "END")) {
        int depth = 0;
        for (std::size_t j = i + 1; j-- > 0;) {
            if (IsKw(seq[j], "END")) ++depth;
            if (IsKw(seq[j], "CASE") && --depth == 0) {
                i = j;
                break;
            }
            if (j == 0) return end;
        }
    } else if (last.group) {
        // a call, with its KEEP (...) and OVER (...) clauses
        if (i >= 2 && IsKw(seq[i - 1], "OVER") && seq[i - 2].group) i -= 2;
        if (i >= 2 && IsKw(seq[i - 1], "KEEP") && seq[i - 2].group) i -= 2;
        if (i > 0 && IsPlainName(seq[i - 1])) --i;
    } else if (i > 0 && IsTypedLiteralAt(seq, i - 1)) {
        --i;
    } else if (!(IsPlainName(last) || last.tok.kind == TokKind::String || last.tok.kind == TokKind::Number ||
                 last.tok.kind == TokKind::Bind || IsKw(last, "NULL"))) {
        return end;
    }
    while (i >= 2 && IsSym(seq[i - 1], ".") && IsName(seq[i - 2])) i -= 2;
    // a sign with nothing to its left but an operator or a clause word is unary
    if (i >= 1 && (IsSym(seq[i - 1], "-") || IsSym(seq[i - 1], "+")) &&
        (i == 1 || (!seq[i - 2].group && (seq[i - 2].tok.kind == TokKind::Symbol || IsKeyword(seq[i - 2])) &&
                    !IsKw(seq[i - 2], "END"))))
        --i;
    return i;
}

}  // namespace oradialect

#include "dbclient/OraSqlTokTree.h"

#include <set>

#include "platform/Text.h"

namespace oradialect {

Node MakeTok(OraTokKind kind, std::string text) { return Node{OraTok{kind, std::move(text)}, {}, false}; }
Node MakeWord(std::string text) { return MakeTok(OraTokKind::Word, std::move(text)); }
Node MakeSym(std::string text) { return MakeTok(OraTokKind::Symbol, std::move(text)); }
Node MakeGroup(Seq kids) { return Node{OraTok{OraTokKind::Symbol, "("}, std::move(kids), true}; }

bool IsSym(const Node& n, std::string_view s) { return !n.group && n.tok.Is(s); }
bool IsKw(const Node& n, std::string_view w) { return !n.group && n.tok.IsWord(w); }
bool IsName(const Node& n) { return !n.group && (n.tok.kind == OraTokKind::Word || n.tok.kind == OraTokKind::QuotedName); }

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
    return !n.group && n.tok.kind == OraTokKind::Word && Keywords().count(UpperAscii(n.tok.text)) > 0;
}
bool IsPlainName(const Node& n) { return IsName(n) && !IsKeyword(n); }

std::optional<Seq> BuildTree(std::vector<OraTok>& toks) {
    std::vector<Seq> stack(1);
    for (OraTok& t : toks) {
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
        } else if (n.tok.kind == OraTokKind::QuotedName) {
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

Seq Slice(const Seq& seq, std::size_t a, std::size_t b) {
    return Seq(seq.begin() + static_cast<std::ptrdiff_t>(a), seq.begin() + static_cast<std::ptrdiff_t>(b));
}

}  // namespace oradialect

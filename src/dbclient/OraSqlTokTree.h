// Oracle SQL as a tree of tokens: each parenthesised part is one group node
// holding its tokens. The dialect rewrites statements on this tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dbclient/OraSqlTok.h"

namespace oradialect {

struct Node {
    OraTok tok;
    std::vector<Node> kids;
    bool group = false;  // "(" kids ")"
};
using Seq = std::vector<Node>;

// Deeper nesting than this is not rewritten (the text goes to SQLite as it is).
constexpr int kMaxDepth = 200;

Node MakeTok(OraTokKind kind, std::string text);
Node MakeWord(std::string text);
Node MakeSym(std::string text);
Node MakeGroup(Seq kids);

bool IsSym(const Node& n, std::string_view s);
bool IsKw(const Node& n, std::string_view w);
bool IsName(const Node& n);       // a word or a quoted name
bool IsKeyword(const Node& n);    // a reserved word of the query syntax
bool IsPlainName(const Node& n);  // a name that is no keyword

// The tree of a token list; nothing when parentheses do not pair or nest too deep.
std::optional<Seq> BuildTree(std::vector<OraTok>& toks);
// The SQLite text of a tree.
void Emit(const Seq& seq, std::string& out);
// Oracle's column heading of an expression: its text without blanks,
// upper-cased except inside quoted names.
void HeadingText(const Seq& seq, std::string& out);

template <typename Pred>
bool ContainsDeep(const Seq& seq, const Pred& pred) {
    for (const Node& n : seq) {
        if (pred(n)) return true;
        if (n.group && ContainsDeep(n.kids, pred)) return true;
    }
    return false;
}

std::vector<Seq> SplitCommas(const Seq& seq);  // at top-level commas
Seq JoinWith(const std::vector<Seq>& parts, const Node& sep);
Seq Slice(const Seq& seq, std::size_t a, std::size_t b);

}  // namespace oradialect

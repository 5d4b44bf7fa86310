// Oracle SQL as a tree of tokens: each parenthesised part is one group node
// holding its tokens. The dialect rewrites statements on this tree.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "orastore/OraLexer.h"

namespace oradialect {

// A significant token as the rewriter handles it, owning the text SQLite
// needs to read it back the same way.
enum class TokKind {
    Word,        // unquoted identifier or keyword
    QuotedName,  // "quoted identifier"; text holds the quotes, doubled quotes inside
    String,      // text literal, always in SQLite's form ('...' with '' doubled)
    Number,      // a number, or a blob literal of the store
    Bind,        // :name or ?
    OuterJoin,   // (+)
    Symbol,      // ( ) , . ; || <= >= <> != ^= := => and single characters
};

struct Tok {
    TokKind kind = TokKind::Symbol;
    std::string text;

    bool Is(std::string_view symbol) const { return kind == TokKind::Symbol && text == symbol; }
    // An unquoted word equal to keyword (ASCII letters, any case).
    bool IsWord(std::string_view keyword) const;
};

// The tokens of the text as the store's lexer reads it, or nothing when a
// quote or comment is not closed.
std::optional<std::vector<Tok>> TokenizeOracleSql(std::string_view sql);

// The identifier a name token stands for: unquoted words upper-cased as Oracle
// does, quoted names without their quotes.
std::string NameOf(const Tok& tok);

struct Node {
    Tok tok;
    std::vector<Node> kids;
    bool group = false;  // "(" kids ")"
};
using Seq = std::vector<Node>;

// Deeper nesting than this is not rewritten (the text goes to SQLite as it is).
constexpr int kMaxDepth = 200;

Node MakeTok(TokKind kind, std::string text);
Node MakeWord(std::string text);
Node MakeSym(std::string text);
Node MakeGroup(Seq kids);

bool IsSym(const Node& n, std::string_view s);
bool IsKw(const Node& n, std::string_view w);
bool IsName(const Node& n);       // a word or a quoted name
bool IsKeyword(const Node& n);    // a reserved word of the query syntax
bool IsPlainName(const Node& n);  // a name that is no keyword

// The tree of a token list; nothing when parentheses do not pair or nest too deep.
std::optional<Seq> BuildTree(std::vector<Tok>& toks);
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

// One operand of an operator: a name (dotted, with its call's arguments and
// KEEP and OVER clauses), a literal, a parenthesised part or CASE ... END, with its
// unary signs. ParseTerm: where the one that starts at `start` ends (`start`
// itself when none starts there); TermStartBefore: where the one that ends
// just before `end` starts (`end` itself when none ends there).
std::size_t ParseTerm(const Seq& seq, std::size_t start);
std::size_t TermStartBefore(const Seq& seq, std::size_t end);
// DATE '...' or TIMESTAMP '...' at i: one operand of two tokens.
bool IsTypedLiteralAt(const Seq& seq, std::size_t i);
// || + - * /
bool IsArith(const Node& n);
Seq JoinWith(const std::vector<Seq>& parts, const Node& sep);
Seq Slice(const Seq& seq, std::size_t a, std::size_t b);
Seq Joined(std::initializer_list<Seq> parts);  // the parts one after another

}  // namespace oradialect

// The store's one lexer for Oracle SQL text (UTF-8): definition statements,
// the dialect rewriter, the script splitter and the literal preparation all
// read statements through it. It never fails: an unterminated string, quoted
// name or comment runs to the end of the text and is marked not closed, and
// each caller decides what that means for it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class OraTokKind {
    Word,     // unquoted identifier or keyword (letters, digits, _, $, #, bytes >= 0x80)
    Quoted,   // "quoted identifier", quotes included, inner quotes doubled
    String,   // 'text', q'[text]', N'text' or NQ'...', prefix and quotes included
    Number,   // 12, 1.5, .5, 1e3
    Bind,     // :name or ?
    Symbol,   // || <= >= <> != ^= := => and single characters
    Comment,  // -- to the line end, or /* ... */
    Space,
    Blob,     // x'hex', as the store writes exact numbers for SQLite
};

struct OraToken {
    OraTokKind kind;
    std::string_view text;  // the token's bytes in the source
    bool closed = true;     // false for a string, quoted name or block comment cut off by the end
};

std::vector<OraToken> OraLex(std::string_view sql);

// Tokens without blanks and comments.
std::vector<OraToken> OraLexSignificant(std::string_view sql);

// Upper-case of ASCII letters only (SQL words and names).
std::string OraUpperAscii(std::string_view text);

// The name a token stands for: a quoted identifier without its quotes (inner
// "" made single), an unquoted word upper-cased as Oracle does.
std::string OraNameOf(const OraToken& token);

// A name as an SQLite quoted identifier: "NAME" with inner quotes doubled.
std::string SqlQuoteName(std::string_view name);
// A text as an SQL string literal with inner quotes doubled.
std::string SqlQuoteText(std::string_view text);

// The contents of a string token: prefix and quotes removed, '' made single
// (q-quoted texts are taken as they stand).
std::string OraStringValue(const OraToken& token);

// True when the word token equals the keyword (ASCII, without letter case).
bool OraIsWord(const OraToken& token, std::string_view keyword);
// True when the token is the symbol.
inline bool OraIsSymbol(const OraToken& token, std::string_view symbol) {
    return token.kind == OraTokKind::Symbol && token.text == symbol;
}

// A small lexer for Oracle SQL text as the embedded store receives it: words,
// "quoted identifiers", 'strings' (with '' doubling), numbers, comments and
// single-character symbols. It never fails: an unterminated string or comment
// simply runs to the end of the text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class OraTokKind { Word, Quoted, String, Number, Symbol, Comment, Space, Blob };

struct OraToken {
    OraTokKind kind;
    std::string_view text;  // the token's bytes in the source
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

// The contents of a 'string' token (quotes removed, '' made single).
std::string OraStringValue(const OraToken& token);

// True when the word token equals the keyword (ASCII, without letter case).
bool OraIsWord(const OraToken& token, std::string_view keyword);

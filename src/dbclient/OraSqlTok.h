// Tokenizer for Oracle SQL text (UTF-8). Comments and blanks are dropped;
// every token keeps the text SQLite needs to read it back the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// In a namespace of its own: the store's lexer has names of the same kind.
namespace oradialect {

enum class OraTokKind {
    Word,        // unquoted identifier or keyword (letters, digits, _, $, #, bytes >= 0x80)
    QuotedName,  // "quoted identifier"; text holds the quotes, doubled quotes inside
    String,      // 'text' literal; text is the SQLite literal (q-quotes and N'' normalised)
    Number,      // 12, 1.5, .5, 1e3
    Bind,        // :name or ?
    OuterJoin,   // (+)
    Symbol,      // ( ) , . ; || <= >= <> != ^= := and single characters
};

struct OraTok {
    OraTokKind kind = OraTokKind::Symbol;
    std::string text;

    bool Is(std::string_view symbol) const { return kind == OraTokKind::Symbol && text == symbol; }
    // An unquoted word equal to keyword (ASCII letters, any case).
    bool IsWord(std::string_view keyword) const;
};

// The tokens of the text, or nothing when a quote or comment is not closed.
std::optional<std::vector<OraTok>> TokenizeOracleSql(std::string_view sql);

// ASCII upper-case of an unquoted word (other bytes kept).
std::string UpperAscii(std::string_view word);

// The identifier a name token stands for: unquoted words upper-cased as Oracle
// does, quoted names without their quotes.
std::string OraNameOf(const OraTok& tok);

// A SQLite string literal for a text ('' doubled).
std::string SqlStringLiteral(std::string_view text);
// A SQLite quoted identifier for a name ("" doubled).
std::string SqlQuotedName(std::string_view name);

}  // namespace oradialect

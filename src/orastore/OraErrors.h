// Oracle error texts for failures of SQLite statements in the embedded store.
// A text never holds a password: only names of objects and columns and the
// limits of the failed check are quoted.
#pragma once

#include <exception>
#include <string>
#include <string_view>

struct sqlite3;

struct OraErrorContext {
    sqlite3* db = nullptr;        // for catalog look-ups (constraint names, lengths)
    std::string user;             // connected schema
    std::string_view oracleSql;   // the statement as the client sent it
};

std::string OraErrorText(int sqliteCode, std::string_view sqliteMessage, const OraErrorContext& context);

// The Oracle text for a statement SQLite could not read: an unclosed quote or
// comment, a missing right parenthesis, else "not properly ended" for a query
// (or an invalid character) and "invalid SQL statement" for anything else.
std::string SyntaxErrorText(std::string_view oracleSql, bool query, bool badCharacter = false);

// The Oracle text for an exception raised while the store works on a
// statement: an Oracle error keeps its text, a failed allocation is "out of
// process memory", and anything else an internal error naming the step. The
// client then sees the statement fail instead of running in another form.
std::string OraErrorOf(const std::exception& e, std::string_view step);

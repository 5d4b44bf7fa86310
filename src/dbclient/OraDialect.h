// Oracle SQL dialect for the embedded store: rewrites one Oracle statement into
// SQL that SQLite runs with the same meaning, and installs the SQL functions
// (decode, nvl, to_char, to_date, ...) the rewritten text calls.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

struct DialectContext {
    std::string user;  // the connected schema, upper-case (what USER returns)
};

// The SQLite text for one Oracle statement (no trailing semicolon needed).
// A statement the rewriter does not understand is returned unchanged, so that
// SQLite fails on it and the caller reports an ORA- error.
std::string RewriteOracleSql(std::string_view oracleSql, const DialectContext& context);

// Registers the Oracle SQL functions on a connection. Returns false on failure.
bool RegisterOracleFunctions(sqlite3* db);

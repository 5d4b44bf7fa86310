// Small RAII helpers over the SQLite C API for the embedded store's own
// statements (catalog reads and writes). Failures throw DbProviderError.
#pragma once

#include "dbclient/DbProvider.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

// SQLite's process-wide settings, to be made once at program start before any
// database is opened: no memory statistics (they take a global mutex for
// every allocation, which costs a row read about a fifth and serialises
// readers on several threads). false when SQLite was already in use.
bool ConfigureSqlite();

// Opens a database file (no mutex: a handle is used by one thread at a time).
// Throws with the given text when it cannot be opened.
SqliteHandle OpenSqliteFile(const std::string& path, bool create, const std::string& failureText);

class SqlStmt {
public:
    SqlStmt(sqlite3* db, std::string_view sql);
    ~SqlStmt();
    SqlStmt(const SqlStmt&) = delete;
    SqlStmt& operator=(const SqlStmt&) = delete;

    SqlStmt& Bind(int i, std::string_view text);
    SqlStmt& Bind(int i, std::int64_t value);
    SqlStmt& BindNull(int i);
    SqlStmt& BindOpt(int i, const std::optional<std::int64_t>& value);
    bool Step();   // true for a row
    void Run();    // steps to the end
    void Reset();
    std::string Text(int i) const;
    std::int64_t Int(int i) const;
    std::optional<std::int64_t> OptInt(int i) const;
    bool IsNull(int i) const;
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements without results; throws on failure.
void SqlExec(sqlite3* db, const std::string& sql);

// Internal failure of the store itself (not of the user's SQL).
[[noreturn]] void ThrowStoreError(sqlite3* db);

#include "orastore/SqliteUtil.h"

bool ConfigureSqlite() { return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK; }

SqliteHandle OpenSqliteFile(const std::string& path, bool create, const std::string& failureText) {
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) throw DbProviderError(failureText);
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, 5000);
    return db;
}

[[noreturn]] void ThrowStoreError(sqlite3* db) {
    // Another session's lock is no fault of the store.
    const int code = db ? sqlite3_errcode(db) : SQLITE_OK;
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw DbProviderError("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    throw DbProviderError(std::string("ORA-00600: internal error code, arguments: [store], [") +
                          (db ? sqlite3_errmsg(db) : "no database") + "]");
}

SqlStmt::SqlStmt(sqlite3* db, std::string_view sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) != SQLITE_OK) {
        ThrowStoreError(db);
    }
}

SqlStmt::~SqlStmt() { sqlite3_finalize(stmt_); }

SqlStmt& SqlStmt::Bind(int i, std::string_view text) {
    sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

SqlStmt& SqlStmt::Bind(int i, std::int64_t value) {
    sqlite3_bind_int64(stmt_, i, value);
    return *this;
}

SqlStmt& SqlStmt::BindNull(int i) {
    sqlite3_bind_null(stmt_, i);
    return *this;
}

SqlStmt& SqlStmt::BindOpt(int i, const std::optional<std::int64_t>& value) {
    return value ? Bind(i, *value) : BindNull(i);
}

bool SqlStmt::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ThrowStoreError(db_);
}

void SqlStmt::Run() {
    while (Step()) {
    }
}

void SqlStmt::Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string SqlStmt::Text(int i) const {
    const unsigned char* p = sqlite3_column_text(stmt_, i);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)))
             : std::string();
}

std::int64_t SqlStmt::Int(int i) const { return sqlite3_column_int64(stmt_, i); }

std::optional<std::int64_t> SqlStmt::OptInt(int i) const {
    if (IsNull(i)) return std::nullopt;
    return Int(i);
}

bool SqlStmt::IsNull(int i) const { return sqlite3_column_type(stmt_, i) == SQLITE_NULL; }

void SqlExec(sqlite3* db, const std::string& sql) {
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ThrowStoreError(db);
}

#include "orastore/EmbeddedProvider.h"

#include "dbclient/NetServices.h"
#include "dbclient/ProviderRegistry.h"
#include "orastore/OraCatalog.h"
#include "orastore/OraColumnText.h"
#include "orastore/OraCompound.h"
#include "orastore/OraDdl.h"
#include "orastore/OraDialect.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraDictionary.h"
#include "orastore/OraErrors.h"
#include "orastore/OraGetDdl.h"
#include "orastore/OraLexer.h"
#include "orastore/OraStore.h"
#include "orastore/OraTokenCursor.h"
#include "orastore/HeldRows.h"
#include "orastore/KeyRangeRead.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"
#include "orastore/StoreSignals.h"
#include "platform/GccWarnings.h"
#include "platform/Text.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& text) { throw DbProviderError(text); }

constexpr const char* kLogonDenied = "ORA-01017: invalid username/password; logon denied";

// What every cursor of a connection shares: the SQLite handle and the state
// the authorizer reads. Cursors keep it alive, so a cursor left open when its
// connection closes is still safe to destroy.
struct SessionCore {
    std::unique_ptr<StoreBusyWait> busyWait;  // the connection's busy handler: goes after it
    SqliteHandle db;
    std::string folder, user;
    bool dba = false;
    EmbeddedServiceLookup services;      // the services of database links
    std::set<std::string> otherSchemas;  // attached under their own names
    // authorizer state
    bool internal = false;               // the store's own statements (catalog, DDL)
    bool preparing = false;              // a client statement is being prepared
    std::set<std::string> qualifiers;    // names written before a '.' in that statement
    std::set<std::string> bareNames;     // names written with no '.' on either side in it
    bool deniedUnqualified = false;      // a table a server would not find: ORA-00942
    bool namesCatalog = false;           // that statement writes a catalog name (VELMO$...) itself
    bool namesSqlite = false;            // that statement writes a name of SQLite's own (SQLITE_...)
    std::vector<std::string> counted;    // tables a row count of that statement read, schema not known
    std::map<std::string, std::int64_t> currval;  // sequence values of this session
    std::map<std::string, std::int64_t> identityDefault;  // an identity default handed out, not yet checked
    std::set<std::int64_t> mergeRows;    // the rows the running MERGE updated
    std::string schema;                  // ALTER SESSION SET CURRENT_SCHEMA; empty: the user's
    OraSessionSettings settings;         // read by the dialect's functions (ALTER SESSION changes it)
    // The declared types of views' columns the dialect asked for ("SCHEMA.VIEW" -> column -> type),
    // kept while the files' data versions stay those below (any change of any file drops them).
    std::map<std::string, std::map<std::string, std::string>> viewTypes;
    std::vector<unsigned> viewTypesVersions;
    KeyRangeOptions keyRanges;           // how a table read in key order is split
    std::int64_t keyRangeReads = 0;      // statements read in key ranges so far

    const std::string& CurrentSchema() const { return schema.empty() ? user : schema; }
};

bool IEquals(const char* a, std::string_view b) {
    if (!a) return false;
    const std::size_t n = std::char_traits<char>::length(a);
    if (n != b.size()) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

int Authorize(void* arg, int action, const char* a, const char* b, const char* dbName, const char* view) {
    auto* core = static_cast<SessionCore*>(arg);
    if (core->internal) return SQLITE_OK;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_ALTER_TABLE:
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE: case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER: case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW:
    case SQLITE_DROP_VTABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return IEquals(b, "load_extension") || IEquals(b, "readfile") || IEquals(b, "writefile") ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE: {
        // A row count names no schema (SQLite gives none for count(*) of an
        // unqualified table): a client text that names a catalog table gets none.
        if (action == SQLITE_READ && !dbName && b && !*b && !view && core->preparing && core->namesCatalog)
            return SQLITE_DENY;
        // Checked after the prepare: it must be the session's own table.
        if (action == SQLITE_READ && !dbName && b && !*b && !view && core->preparing && a) core->counted.emplace_back(a);
        // SQLite's own tables (sqlite_master, ...) are no table of a server's; SQLite
        // reads them itself for a table-valued function, so only a text naming one is refused.
        if (a && !view && core->preparing && core->namesSqlite && strncasecmp(a, "sqlite_", 7) == 0) {
            core->deniedUnqualified = true;
            return SQLITE_DENY;
        }
        if (IEquals(dbName, kCatalogSchema)) {
            // The catalog is read through the dictionary views only, and never written by a client statement.
            if (action == SQLITE_READ && view) return SQLITE_OK;
            // count(*) of a dictionary view is counted on the catalog table
            // itself (no view named, no column): allowed when the client's
            // text names no catalog table, so that the rows came by a view.
            if (action == SQLITE_READ && b && !*b && core->preparing && !core->namesCatalog) return SQLITE_OK;
            return SQLITE_DENY;
        }
        (void)a;
        if (core->preparing && dbName && !view && !IEquals(dbName, "main") && !IEquals(dbName, "temp")) {
            // Another schema's table named without its owner: Oracle would not find it.
            // A table read through a synonym is not named by the text at all.
            if (core->qualifiers.find(OraUpperAscii(dbName)) == core->qualifiers.end() && a &&
                core->bareNames.count(a)) {
                core->deniedUnqualified = true;
                return SQLITE_DENY;
            }
        }
        return SQLITE_OK;
    }
    default:
        return SQLITE_OK;
    }
}

// RAII: a flag set for a scope, restored after it.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = was_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool was_;
};

// RAII: the store's own statements pass the authorizer.
class InternalScope : public FlagScope {
public:
    explicit InternalScope(SessionCore& core) : FlagScope(core.internal) {}
};

// The Oracle type text of an SQLite declared type made by the store
// ("RAW_TEXT(16)" is RAW(16)); SQLite's own names as they are.
std::u16string OracleTypeText(const char* decl) {
    std::string t = OraUpperAscii(decl);
    const std::pair<std::string_view, std::string_view> renames[] = {
        {"RAW_TEXT", "RAW"}, {"LONG_RAW_BLOB", "LONG RAW"}, {"LONG_TEXT", "LONG"}, {"ROWID_TEXT", "ROWID"},
        {"NUMBER_BITS", "FLOAT"}};
    for (const auto& [from, to] : renames)
        if (t.rfind(from, 0) == 0) {
            t = std::string(to) + t.substr(from.size());
            break;
        }
    return Utf8ToU16(t);
}

DbFieldKind KindOfLetter(char kind) {
    switch (kind) {
    case 'N': return DbFieldKind::Number;
    case 'S': return DbFieldKind::Text;
    case 'D': return DbFieldKind::Date;
    case 'T': return DbFieldKind::Timestamp;
    default: return DbFieldKind::Other;
    }
}

// The store's two date forms exactly (a text in another length is a text,
// such as to_char's output under an NLS format with dashes).
bool LooksStoredDate(std::string_view s) {
    return (s.size() == 19 || ((s.size() == 26 || s.size() == 29) && s[19] == '.')) && s[4] == '-' && s[7] == '-' &&
           s[10] == ' ' && s[13] == ':' && s[16] == ':' &&
           s[0] >= '0' && s[0] <= '9';
}

std::string OraErrorFor(SessionCore& core, int rc, std::string_view oracleSql) {
    const char* msg = sqlite3_errmsg(core.db.get());
    if (core.deniedUnqualified) {
        core.deniedUnqualified = false;
        return "ORA-00942: table or view does not exist";
    }
    InternalScope internal(core);
    return OraErrorText(rc, msg ? msg : "", OraErrorContext{core.db.get(), core.user, oracleSql});
}

class SqliteCursor final : public DbCursor {
public:
    // kinds: the column types the statement's expressions give ('N', 'S', 'D',
    // 'T'; 0 unknown), for columns SQLite declares no type of.
    SqliteCursor(std::shared_ptr<SessionCore> core, sqlite3_stmt* stmt, std::string oracleSql, const std::vector<char>& kinds)
        : core_(std::move(core)), stmt_(stmt), sql_(std::move(oracleSql)) {
        const int n = sqlite3_column_count(stmt_);
        names_.reserve(static_cast<std::size_t>(n));
        types_.resize(static_cast<std::size_t>(n));
        kinds_.resize(static_cast<std::size_t>(n), DbFieldKind::Other);
        fixed_.resize(static_cast<std::size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            const char* name = sqlite3_column_name(stmt_, i);
            names_.push_back(Utf8ToU16(name ? name : ""));
            if (const char* decl = sqlite3_column_decltype(stmt_, i)) {
                types_[static_cast<std::size_t>(i)] = OracleTypeText(decl);
                kinds_[static_cast<std::size_t>(i)] = KindOfDeclared(decl);
                fixed_[static_cast<std::size_t>(i)] = 1;
            } else if (static_cast<std::size_t>(i) < kinds.size() && kinds[static_cast<std::size_t>(i)]) {
                kinds_[static_cast<std::size_t>(i)] = KindOfLetter(kinds[static_cast<std::size_t>(i)]);
                fixed_[static_cast<std::size_t>(i)] = 1;
            }
        }
        // The columns the dialect carries through a hierarchical query (VELMO$...)
        // come last with SELECT *: the client never sees them.
        while (!names_.empty() && names_.back().rfind(u"VELMO$", 0) == 0) names_.pop_back();
    }
    ~SqliteCursor() override { sqlite3_finalize(stmt_); }

    int ColumnCount() const override { return static_cast<int>(names_.size()); }
    const std::u16string& ColumnName(int i) const override { return names_[static_cast<std::size_t>(i)]; }
    const std::u16string& ColumnType(int i) const override { return types_[static_cast<std::size_t>(i)]; }

    DbFieldKind ColumnKind(int i) const override {
        const auto k = static_cast<std::size_t>(i);
        if (!fixed_[k] && hasRow_) {
            // An expression of a type the store cannot tell: its kind comes from its first value that is not NULL.
            const ColumnValue v = Current(i);
            switch (v.type) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                kinds_[k] = DbFieldKind::Number;
                fixed_[k] = 1;
                break;
            case SQLITE_TEXT:
                kinds_[k] = LooksStoredDate(v.bytes) ? (v.bytes.size() == 19 ? DbFieldKind::Date : DbFieldKind::Timestamp)
                                                     : DbFieldKind::Text;
                fixed_[k] = 1;
                break;
            case SQLITE_BLOB:
                kinds_[k] = CanonicalDecimal(v.bytes) ? DbFieldKind::Number : DbFieldKind::Other;
                fixed_[k] = 1;
                break;
            default:
                break;
            }
        }
        return kinds_[k];
    }

    bool Step() override {
        if (held_) return StepHeld();
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            hasRow_ = true;
            if (++rowsRead_ % kLookForWaitsRows == 0 && AnotherSessionWaits()) HoldTheRest();
            return true;
        }
        hasRow_ = false;
        rowsRead_ = 0;
        core_->identityDefault.clear();  // a value handed out to a row that never came is no default of the next
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes64(core_->db.get());
            sqlite3_reset(stmt_);
            return false;
        }
        std::string text = OraErrorFor(*core_, rc, sql_);
        sqlite3_reset(stmt_);
        Fail(text);
    }

    void Rewind() override {
        sqlite3_reset(stmt_);
        held_.reset();
        rowsRead_ = 0;
        hasRow_ = false;
    }

    bool IsNull(int i) const override {
        if (!hasRow_) return true;
        return (held_ ? held_->rows.Type(held_->at, i) : sqlite3_column_type(stmt_, i)) == SQLITE_NULL;
    }

    void AppendText(int i, std::u16string& out) const override {
        if (hasRow_) AppendValueText(Current(i), [&] { return ColumnKind(i); }, out);
    }

    std::int64_t Integer(int i) const override { return hasRow_ ? ValueInteger(Current(i)) : 0; }

    std::int64_t RowsAffected() const override { return changes_; }

    void BindText(int number, std::optional<std::string_view> value) override {
        const int index = BindIndex(number);
        // A server takes an empty text as NULL.
        const int rc = value && !value->empty()
                           ? sqlite3_bind_text64(stmt_, index, value->data(), value->size(), SQLITE_TRANSIENT, SQLITE_UTF8)
                           : sqlite3_bind_null(stmt_, index);
        if (rc != SQLITE_OK) Fail(OraErrorFor(*core_, rc, sql_));
    }

    void BindKeptText(int number, const std::optional<std::string>& value) override {
        // A text bound without its length is one SQLite knows to end in a NUL:
        // it reads it in place, also where a function takes it, instead of
        // copying it once to bind it and again to end it. One with a NUL
        // inside keeps its length (and is copied).
        if (!value || value->empty() || value->find('\0') != std::string::npos) return BindText(number, value);
        const int rc = sqlite3_bind_text(stmt_, BindIndex(number), value->c_str(), -1, SQLITE_STATIC);
        if (rc != SQLITE_OK) Fail(OraErrorFor(*core_, rc, sql_));
    }

private:
    // A long read looks this often whether another session waits for the file.
    static constexpr std::int64_t kLookForWaitsRows = 256;
    // The most a cursor holds of its rows in memory at once.
    static constexpr std::size_t kMostHeldBytes = std::size_t{512} << 20;

    // The rest of the rows, read at once when another session waited for the
    // file, and how the statement ended.
    struct Held {
        explicit Held(HeldRows r) : rows(std::move(r)) {}
        HeldRows rows;
        std::size_t at = 0;  // the client's row
        std::string error;
        std::int64_t changes = 0;
        bool goesOn = false;  // the statement has rows beyond these
    };

    ColumnValue Current(int i) const { return held_ ? held_->rows.Value(held_->at, i) : ReadColumn(stmt_, i); }

    // Whether another session waits for a lock of the store that this read,
    // and this read alone, holds: a read-only statement outside a transaction,
    // the only one under way on the connection.
    bool AnotherSessionWaits() {
        sqlite3* db = core_->db.get();
        if (!sqlite3_stmt_readonly(stmt_) || !sqlite3_get_autocommit(db)) return false;
        if (!signals_) signals_ = std::make_unique<StoreSignals>(StoreSignalsPath(core_->folder));
        if (!signals_->SomeoneWaits()) return false;
        for (sqlite3_stmt* other = sqlite3_next_stmt(db, nullptr); other; other = sqlite3_next_stmt(db, other))
            if (other != stmt_ && sqlite3_stmt_busy(other)) return false;
        return true;
    }

    // Reads the current row and every row after it into memory and ends the
    // statement, so that it lets go of the file; the client then takes the
    // rows from memory, and the statement's end (or error) after the last.
    // A result too big to hold goes on from the statement after that much.
    void HoldTheRest() {
        StoreSignals::Reading reading(*signals_);  // the waiting session waits for this read to end
        auto held = std::make_unique<Held>(HeldRows(sqlite3_column_count(stmt_)));
        int rc = SQLITE_ROW;
        for (;;) {
            held->rows.Add(stmt_);
            if (held->rows.Bytes() >= kMostHeldBytes) {
                held->goesOn = true;
                break;
            }
            if ((rc = sqlite3_step(stmt_)) != SQLITE_ROW) break;
        }
        if (!held->goesOn) {
            if (rc == SQLITE_DONE) held->changes = sqlite3_changes64(core_->db.get());
            else held->error = OraErrorFor(*core_, rc, sql_);
            sqlite3_reset(stmt_);
        }
        held_ = std::move(held);
    }

    bool StepHeld() {
        if (++held_->at < held_->rows.Rows()) return true;
        if (held_->goesOn) {
            held_.reset();
            return Step();
        }
        const std::unique_ptr<Held> held = std::move(held_);
        hasRow_ = false;
        rowsRead_ = 0;
        core_->identityDefault.clear();
        if (!held->error.empty()) Fail(held->error);
        changes_ = held->changes;
        return false;
    }

    // SQLite's index of the bind variable :number.
    int BindIndex(int number) {
        if (number < 1) Fail("ORA-01036: illegal variable name/number");
        const auto at = static_cast<std::size_t>(number - 1);
        if (at >= bindIndex_.size()) bindIndex_.resize(at + 1, -1);
        int& index = bindIndex_[at];
        if (index < 0) index = sqlite3_bind_parameter_index(stmt_, (":" + std::to_string(number)).c_str());
        if (index == 0) Fail("ORA-01036: illegal variable name/number");
        return index;
    }

    std::shared_ptr<SessionCore> core_;
    sqlite3_stmt* stmt_;
    std::unique_ptr<StoreSignals> signals_;  // opened once a read is long
    std::unique_ptr<Held> held_;
    std::int64_t rowsRead_ = 0;
    std::vector<int> bindIndex_;  // SQLite's index of each :number, -1 before it is looked up
    std::string sql_;
    std::vector<std::u16string> names_;
    std::vector<std::u16string> types_;
    mutable std::vector<DbFieldKind> kinds_;
    mutable std::vector<unsigned char> fixed_;
    bool hasRow_ = false;
    std::int64_t changes_ = 0;
};

// A statement that the session runs itself (definitions, COMMIT, ROLLBACK,
// blocks, MERGE); the action returns the rows it changed.
class ActionCursor final : public DbCursor {
public:
    explicit ActionCursor(std::function<std::int64_t()> action) : action_(std::move(action)) {}
    int ColumnCount() const override { return 0; }
    const std::u16string& ColumnName(int) const override { return empty_; }
    DbFieldKind ColumnKind(int) const override { return DbFieldKind::Other; }
    const std::u16string& ColumnType(int) const override { return empty_; }
    bool Step() override {
        rows_ = action_();
        return false;
    }
    void Rewind() override {}
    bool IsNull(int) const override { return true; }
    void AppendText(int, std::u16string&) const override {}
    std::int64_t Integer(int) const override { return 0; }
    std::int64_t RowsAffected() const override { return rows_; }

private:
    std::function<std::int64_t()> action_;
    std::int64_t rows_ = 0;
    std::u16string empty_;
};

// Attaches another user's schema on first use (a user made after this
// session opened, or one beyond the files attached at connect), as far as
// SQLite's limit of attached files allows. False when it cannot be reached.
bool EnsureAttached(SessionCore& core, const std::string& owner) {
    if (owner == core.user || core.otherSchemas.count(owner)) return true;
    if (!IsValidStoreUserName(owner)) return false;
    InternalScope internal(core);
    if (!CatalogLoadUser(core.db.get(), owner)) return false;
    const int room = sqlite3_limit(core.db.get(), SQLITE_LIMIT_ATTACHED, -1) - 1;
    if (static_cast<int>(core.otherSchemas.size()) >= room) return false;
    try {
        // SQLite attaches only outside a transaction; inside one the schema stays out of reach.
        SqlStmt attach(core.db.get(), "ATTACH DATABASE ?1 AS " + SqlQuoteName(owner));
        attach.Bind(1, StoreSchemaPath(core.folder, owner));
        attach.Run();
    } catch (const DbProviderError&) {
        return false;  // the caller goes on without it; a statement reading it fails with the usual error
    }
    core.otherSchemas.insert(owner);
    return true;
}

OraDdlContext DdlContext(SessionCore& session);

// The dialect's view of a session: its user and schema, and the declared
// types of the columns the statement names (tables through SQLite's schema,
// views through the declared types of their columns).
char KindLetter(const char* decl) {
    switch (KindOfDeclared(decl)) {
    case DbFieldKind::Number: return 'N';
    case DbFieldKind::Text: return 'S';
    case DbFieldKind::Date: return 'D';
    case DbFieldKind::Timestamp: return 'T';
    default: return 'O';
    }
}

std::string SchemaOfName(const SessionCore& core, const std::string& schema) {
    return schema == core.user ? std::string("main") : schema;
}

// The declared type of a table's or view's column ("" when it declares none);
// nothing when there is no such column.
std::optional<std::string> DeclaredTypeOf(SessionCore& core, const std::string& schema, const std::string& table,
                                          const std::string& column) {
    InternalScope internal(core);
    const std::string db = SchemaOfName(core, schema);
    const char* decl = nullptr;
    if (sqlite3_table_column_metadata(core.db.get(), db.empty() ? nullptr : db.c_str(), table.c_str(), column.c_str(),
                                      &decl, nullptr, nullptr, nullptr, nullptr) == SQLITE_OK)
        return std::string(decl ? decl : "");
    // a view: the declared type its column carries through (read once while no file changes)
    std::vector<unsigned> versions;
    for (const std::string& name : {std::string("main"), std::string("temp")}) {
        unsigned v = 0;
        sqlite3_file_control(core.db.get(), name.c_str(), SQLITE_FCNTL_DATA_VERSION, &v);
        versions.push_back(v);
    }
    for (const std::string& name : core.otherSchemas) {
        unsigned v = 0;
        sqlite3_file_control(core.db.get(), name.c_str(), SQLITE_FCNTL_DATA_VERSION, &v);
        versions.push_back(v);
    }
    if (versions != core.viewTypesVersions) {
        core.viewTypes.clear();
        core.viewTypesVersions = versions;
    }
    const std::string key = db + "." + table;
    auto cached = core.viewTypes.find(key);
    if (cached == core.viewTypes.end()) {
        std::map<std::string, std::string> columns;
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT * FROM " + (db.empty() ? std::string() : SqlQuoteName(db) + ".") + SqlQuoteName(table);
        if (sqlite3_prepare_v2(core.db.get(), sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const char* declared = sqlite3_column_decltype(stmt, i);
                const char* name = sqlite3_column_name(stmt, i);
                if (name) columns.emplace(name, declared ? declared : "");
            }
        sqlite3_finalize(stmt);
        cached = core.viewTypes.emplace(key, std::move(columns)).first;
    }
    auto it = cached->second.find(column);
    if (it == cached->second.end()) return std::nullopt;
    return it->second;
}

DialectContext DialectOf(const std::shared_ptr<SessionCore>& shared) {
    DialectContext ctx{shared->user, shared->schema};
    SessionCore* core = shared.get();
    ctx.columnKind = [core](const std::string& schema, const std::string& table, const std::string& column) -> char {
        const std::optional<std::string> decl = DeclaredTypeOf(*core, schema, table, column);
        if (!decl) return 0;
        return decl->empty() ? 'O' : KindLetter(decl->c_str());
    };
    ctx.columnFraction = [core](const std::string& schema, const std::string& table, const std::string& column) {
        const std::optional<std::string> decl = DeclaredTypeOf(*core, schema, table, column);
        return decl ? TimestampFraction(*decl) : -1;
    };
    ctx.columnType = [core](const std::string& schema, const std::string& table, const std::string& column) {
        std::optional<std::string> decl = DeclaredTypeOf(*core, schema, table, column);
        if (!decl) return std::string();
        InternalScope internal(*core);
        return CatalogDeclaredWithUnit(core->db.get(), schema.empty() ? core->CurrentSchema() : schema, table, column,
                                       std::move(*decl));
    };
    ctx.columnNames = [core](const std::string& schema, const std::string& table) {
        InternalScope internal(*core);
        std::vector<std::string> names;
        const std::string db = SchemaOfName(*core, schema);
        try {
            SqlStmt info(core->db.get(), "SELECT name FROM pragma_table_info(?1" + std::string(db.empty() ? "" : ", ?2") + ")");
            info.Bind(1, table);
            if (!db.empty()) info.Bind(2, db);
            while (info.Step()) names.push_back(info.Text(0));
        } catch (const DbProviderError&) {
            // An owner the session cannot see: no names, and the statement fails on its own (ORA-00942).
            names.clear();
        }
        return names;
    };
    return ctx;
}

bool IsNameToken(const std::vector<OraToken>& sig, std::size_t k) {
    return k < sig.size() && (sig[k].kind == OraTokKind::Word || sig[k].kind == OraTokKind::Quoted);
}

// Where the target of an INSERT, UPDATE or DELETE starts; 0 for any other statement.
std::size_t DmlTargetAt(const std::vector<OraToken>& sig) {
    if (sig.size() > 2 && OraIsWord(sig[0], "INSERT") && OraIsWord(sig[1], "INTO")) return 2;
    if (sig.size() > 1 && OraIsWord(sig[0], "UPDATE")) return 1;
    if (sig.size() > 1 && OraIsWord(sig[0], "DELETE")) return OraIsWord(sig[1], "FROM") ? 2 : 1;
    return 0;
}

const char kLinkNotFound[] = "ORA-02019: connection description for remote database not found";
const char kWriteThroughLink[] = "ORA-03001: unimplemented feature (no writes through a database link)";

// Passes when the database link (the user's own, else a public one) names a
// service that is this very store; the session then reads there with its own
// rights. Throws what a server gives for a link it cannot follow.
void CheckLinkReachesStore(SessionCore& core, const std::string& link) {
    bool found = false;
    std::optional<std::string> service;
    {
        InternalScope internal(core);
        SqlStmt s(core.db.get(), R"(SELECT HOST FROM "VELMO$CAT"."VELMO$DB_LINKS" WHERE DB_LINK = ?2
                                    AND (OWNER = ?1 OR OWNER = 'PUBLIC') ORDER BY OWNER = 'PUBLIC' LIMIT 1)");
        s.Bind(1, core.user).Bind(2, link);
        if (s.Step()) {
            found = true;
            if (!s.IsNull(0)) service = s.Text(0);
        }
    }
    if (!found) Fail(kLinkNotFound);
    const std::optional<std::string> store = service && core.services ? core.services(*service) : std::nullopt;
    if (!store) Fail("ORA-12154: TNS:could not resolve the connect identifier specified");
    std::error_code ec;
    if (store->empty() || !std::filesystem::equivalent(*store, core.folder, ec)) Fail(kLinkNotFound);
}

// The text of a statement that names objects over database links
// (name@link), with each link taken out once it is known to reach this
// store; empty when the statement names none. The target of a write over a
// link is refused.
std::string WithoutLinks(SessionCore& core, const std::vector<OraToken>& sig, std::string_view sql) {
    const std::size_t target = DmlTargetAt(sig);
    std::size_t targetEnd = target + 1;
    if (target && targetEnd + 1 < sig.size() && OraIsSymbol(sig[targetEnd], ".") && IsNameToken(sig, targetEnd + 1))
        targetEnd += 2;
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 1; i + 1 < sig.size(); ++i) {
        if (!OraIsSymbol(sig[i], "@") || !IsNameToken(sig, i - 1) || !IsNameToken(sig, i + 1)) continue;
        std::size_t last = i + 1;
        std::string link = OraNameOf(sig[last]);
        while (last + 2 < sig.size() && OraIsSymbol(sig[last + 1], ".") && IsNameToken(sig, last + 2)) {
            last += 2;
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            link += "." + OraNameOf(sig[last]);
            VELMO_STRING_COPY_WARNINGS_ON
        }
        CheckLinkReachesStore(core, link);
        if (target && i == targetEnd) Fail(kWriteThroughLink);
        const auto from = static_cast<std::size_t>(sig[i].text.data() - sql.data());
        out += sql.substr(copied, from - copied);
        copied = static_cast<std::size_t>(sig[last].text.data() + sig[last].text.size() - sql.data());
        i = last;
    }
    if (copied == 0) return {};
    out += sql.substr(copied);
    return out;
}

// Makes this session's views of the synonyms over database links that the
// statement names (a synonym over a link has no view until it is read):
// each reads the schema's table here once its link is known to reach this
// store. False when it made none.
bool MakeLinkSynonymViews(SessionCore& core, const std::vector<OraToken>& sig) {
    bool made = false;
    for (std::size_t i = 0; i < sig.size(); ++i) {
        if (!IsNameToken(sig, i) || (i > 0 && OraIsSymbol(sig[i - 1], "."))) continue;
        std::string owner = core.CurrentSchema(), name = OraNameOf(sig[i]);
        const bool qualified = i + 2 < sig.size() && OraIsSymbol(sig[i + 1], ".") && IsNameToken(sig, i + 2);
        if (qualified) {
            owner = name;
            name = OraNameOf(sig[i + 2]);
        }
        std::string tableOwner, table, link;
        {
            InternalScope internal(core);
            for (const std::string& who : {owner, std::string("PUBLIC")}) {
                // a public synonym never hides an object of the schema
                if (who == "PUBLIC" && (qualified || CatalogObjectType(core.db.get(), owner, name))) break;
                SqlStmt syn(core.db.get(), R"(SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM "VELMO$CAT"."VELMO$SYNONYMS"
                                              WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
                syn.Bind(1, who).Bind(2, name);
                if (!syn.Step()) continue;
                if (!syn.IsNull(2)) std::tie(tableOwner, table, link) = std::tuple(syn.Text(0), syn.Text(1), syn.Text(2));
                break;
            }
        }
        if (qualified) i += 2;
        if (link.empty()) continue;
        CheckLinkReachesStore(core, link);
        // Only the session user's own synonyms and public ones are names SQLite can look up unqualified.
        if (owner != core.user && qualified) continue;
        InternalScope internal(core);
        const std::string schema = DdlContext(core).schemaOf(tableOwner);
        const std::string create = "CREATE TEMP VIEW IF NOT EXISTS " + SqlQuoteName(name) + " AS SELECT * FROM " +
                                   SqlQuoteName(schema) + "." + SqlQuoteName(table);
        SqlStmt exists(core.db.get(), "SELECT 1 FROM temp.sqlite_schema WHERE type = 'view' AND name = ?1");
        exists.Bind(1, name);
        if (exists.Step()) continue;
        if (sqlite3_exec(core.db.get(), create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK) made = true;
    }
    return made;
}

// The text of an INSERT, UPDATE or DELETE whose target is a synonym, with the
// synonym's table named instead (private synonyms of the owner, else public
// ones, followed to the end); empty when the target is no synonym.
std::string ResolveDmlSynonym(SessionCore& core, const std::vector<OraToken>& sig, std::string_view sql) {
    const std::size_t at = DmlTargetAt(sig);
    if (at == 0) return {};
    auto isName = [&](std::size_t k) { return IsNameToken(sig, k); };
    if (!isName(at)) return {};
    std::size_t end = at + 1;
    std::string owner = core.CurrentSchema(), name = OraNameOf(sig[at]);
    const bool qualified = end + 1 < sig.size() && OraIsSymbol(sig[end], ".") && isName(end + 1);
    if (qualified) {
        owner = name;
        name = OraNameOf(sig[end + 1]);
        end += 2;
    }
    // A table of the schema (the common case) needs no look-up in the catalog.
    const std::string schema = owner == core.user ? std::string("main") : owner;
    if ((owner == core.user || core.otherSchemas.count(owner)) &&
        sqlite3_table_column_metadata(core.db.get(), schema.c_str(), name.c_str(), nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr) == SQLITE_OK)
        return {};
    InternalScope internal(core);
    bool found = false;
    for (int hop = 0; hop < 10; ++hop) {
        if (CatalogObjectType(core.db.get(), owner, name) != std::optional<std::string>("SYNONYM")) {
            // an unqualified name that is nothing of the schema may be a public synonym
            if (hop > 0 || qualified || CatalogObjectType(core.db.get(), owner, name)) break;
            owner = "PUBLIC";
        }
        SqlStmt syn(core.db.get(), R"(SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM "VELMO$CAT"."VELMO$SYNONYMS"
                                      WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
        syn.Bind(1, owner).Bind(2, name);
        if (!syn.Step()) break;
        if (!syn.IsNull(2)) {
            const std::string link = syn.Text(2);
            CheckLinkReachesStore(core, link);
            Fail(kWriteThroughLink);
        }
        owner = syn.Text(0);
        name = syn.Text(1);
        found = true;
    }
    if (!found) return {};
    const std::size_t from = static_cast<std::size_t>(sig[at].text.data() - sql.data());
    const std::size_t to = static_cast<std::size_t>(sig[end - 1].text.data() + sig[end - 1].text.size() - sql.data());
    return std::string(sql.substr(0, from)) + SqlQuoteName(owner) + "." + SqlQuoteName(name) + std::string(sql.substr(to));
}

OraDdlContext DdlContext(SessionCore& session) {
    OraDdlContext ctx;
    ctx.db = session.db.get();
    ctx.user = session.user;
    ctx.schemaOf = [core = &session](const std::string& owner) -> std::string {
        if (owner == core->user) return "main";
        if (EnsureAttached(*core, owner)) return owner;
        if (!CatalogLoadUser(core->db.get(), owner)) Fail("ORA-01918: user '" + owner + "' does not exist");
        Fail("ORA-01031: insufficient privileges");
    };
    return ctx;
}

class EmbeddedSession final : public DbSession {
public:
    explicit EmbeddedSession(std::shared_ptr<SessionCore> core) : core_(std::move(core)) {}

    std::unique_ptr<DbCursor> Prepare(std::string_view sql) override {
        const std::vector<OraToken> sig = OraLexSignificant(sql);
        if (sig.empty()) Fail("ORA-00900: invalid SQL statement");
        if (sig.size() > 1 && OraIsWord(sig[0], "ALTER") && OraIsWord(sig[1], "SESSION")) {
            std::string text(sql);
            return std::make_unique<ActionCursor>([this, text]() { AlterSession(text); return std::int64_t{0}; });
        }

        if (IsOraDdl(sig)) {
            std::string text(sql);
            return std::make_unique<ActionCursor>([this, text]() { RunDdl(text); return std::int64_t{0}; });
        }
        if (OraIsWord(sig[0], "COMMIT") || OraIsWord(sig[0], "ROLLBACK")) {
            const bool commit = OraIsWord(sig[0], "COMMIT");
            if (sig.size() > 2 || (sig.size() == 2 && !OraIsWord(sig[1], "WORK")))
                Fail("ORA-00933: SQL command not properly ended");
            return std::make_unique<ActionCursor>([this, commit]() { EndWork(commit); return std::int64_t{0}; });
        }
        switch (OraCompoundKindOf(sig)) {
        case OraCompoundKind::Block: {
            auto block = std::make_shared<OraBlock>(ParseOraBlock(sql, sig));
            return std::make_unique<ActionCursor>([this, block]() { return AsOneStep([&] {
                    std::int64_t rows = 0;
                    RunBlock(*block, rows);
                    return rows;
                }); });
        }
        case OraCompoundKind::Merge:
        case OraCompoundKind::InsertAll: {
            const bool merge = OraCompoundKindOf(sig) == OraCompoundKind::Merge;
            RefuseStoreOnlyCalls(sql);  // its steps call the store's helpers
            auto plan = std::make_shared<std::vector<OraPlanStep>>(merge ? PlanOraMerge(sql) : PlanOraInsertAll(sql));
            return std::make_unique<ActionCursor>([this, plan]() {
                return AsOneStep([&] {
                    const FlagScope steps(planSteps_);
                    std::int64_t rows = 0;
                    core_->mergeRows.clear();
                    for (const OraPlanStep& step : *plan) {
                        const std::int64_t n = RunOne(step.sql);
                        if (step.counted) rows += n;
                    }
                    core_->mergeRows.clear();
                    return rows;
                });
            });
        }
        case OraCompoundKind::None:
            break;
        }
        for (std::string_view w : {"ATTACH", "DETACH", "PRAGMA", "VACUUM", "REINDEX", "END", "SAVEPOINT", "RELEASE"})
            if (OraIsWord(sig[0], w)) Fail("ORA-00900: invalid SQL statement");
        const std::string local = WithoutLinks(*core_, sig, sql);
        if (!local.empty()) return Prepare(local);
        const std::string throughSynonym = ResolveDmlSynonym(*core_, sig, sql);
        if (!throughSynonym.empty()) return Prepare(throughSynonym);

        std::vector<char> kinds;
        std::vector<RewrittenOrderTerm> order;
        DialectContext dialect = DialectOf(core_);
        dialect.clientText = !planSteps_;
        const std::string rewritten = PrepareLiterals(RewriteOracleSql(sql, dialect, &kinds, &order));
        core_->qualifiers.clear();
        if (!core_->schema.empty()) core_->qualifiers.insert(core_->schema);
        for (std::size_t i = 0; i + 1 < sig.size(); ++i)
            if ((sig[i].kind == OraTokKind::Word || sig[i].kind == OraTokKind::Quoted) &&
                sig[i + 1].kind == OraTokKind::Symbol && sig[i + 1].text == ".")
                core_->qualifiers.insert(OraNameOf(sig[i]));
        core_->bareNames.clear();
        auto isDot = [&](std::size_t i) { return sig[i].kind == OraTokKind::Symbol && sig[i].text == "."; };
        for (std::size_t i = 0; i < sig.size(); ++i)
            if ((sig[i].kind == OraTokKind::Word || sig[i].kind == OraTokKind::Quoted) && !(i > 0 && isDot(i - 1)) &&
                !(i + 1 < sig.size() && isDot(i + 1)))
                core_->bareNames.insert(OraNameOf(sig[i]));
        {
            // A bare name of the session's own view or synonym means that object.
            InternalScope internal(*core_);
            SqlStmt own(core_->db.get(), "SELECT name FROM temp.sqlite_schema WHERE type = 'view' UNION ALL "
                                         "SELECT name FROM main.sqlite_schema WHERE type = 'view'");
            while (own.Step()) core_->bareNames.erase(own.Text(0));
        }
        for (const std::string& q : core_->qualifiers)
            if (q != kCatalogSchema) EnsureAttached(*core_, q);
        core_->preparing = true;
        core_->deniedUnqualified = false;
        core_->counted.clear();
        core_->namesCatalog = OraUpperAscii(sql).find("VELMO$") != std::string::npos;
        core_->namesSqlite = OraUpperAscii(sql).find("SQLITE_") != std::string::npos;
        sqlite3_stmt* stmt = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(core_->db.get(), rewritten.data(), static_cast<int>(rewritten.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
        core_->preparing = false;
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            std::string error = OraErrorFor(*core_, rc, sql);
            // a synonym over a database link gets its view when first read
            if (error.rfind("ORA-00942", 0) == 0 && MakeLinkSynonymViews(*core_, sig)) return Prepare(sql);
            Fail(error);
        }
        if (!stmt) Fail("ORA-00900: invalid SQL statement");
        // SQLite finds a table named without owner in any attached schema; a
        // row count does not tell which. Oracle finds only the session's own.
        auto has = [&](const char* schema, const std::string& table) {
            return sqlite3_table_column_metadata(core_->db.get(), schema, table.c_str(), nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, nullptr) == SQLITE_OK;
        };
        for (const std::string& table : core_->counted) {
            if (!core_->schema.empty() || has("main", table) || has("temp", table) || !core_->bareNames.count(table)) continue;
            // a query name (WITH, subquery) is no table of any schema
            const bool elsewhere = std::any_of(core_->otherSchemas.begin(), core_->otherSchemas.end(),
                                               [&](const std::string& other) { return has(other.c_str(), table); });
            if (elsewhere) {
                sqlite3_finalize(stmt);
                Fail("ORA-00942: table or view does not exist");
            }
        }
        if (tail && !OraLexSignificant(std::string_view(tail, rewritten.data() + rewritten.size() - tail)).empty()) {
            sqlite3_finalize(stmt);
            Fail("ORA-00911: invalid character");
        }
        return ReadInKeyRanges(std::make_unique<SqliteCursor>(core_, stmt, std::string(sql), kinds), rewritten,
                               std::move(order), sql);
    }

    void Begin() override {
        if (userTxn_) Fail("Only one transaction can be active on this session.");
        Exec("BEGIN");
        userTxn_ = true;
    }

    void Commit() override {
        if (!sqlite3_get_autocommit(core_->db.get())) Exec("COMMIT");
        userTxn_ = false;
    }

    void Rollback() override {
        if (!sqlite3_get_autocommit(core_->db.get())) Exec("ROLLBACK");
        userTxn_ = false;
    }

    bool InTransaction() const override { return userTxn_; }

    SessionCore& Core() const { return *core_; }

private:
    // A whole table in the order of its key is read in key ranges on
    // connections of its own; any other statement by its one cursor.
    std::unique_ptr<DbCursor> ReadInKeyRanges(std::unique_ptr<DbCursor> single, const std::string& rewritten,
                                              std::vector<RewrittenOrderTerm> order, std::string_view sql) {
        sqlite3* db = core_->db.get();
        // Other connections see neither this session's uncommitted rows nor its own (temporary) objects.
        if (core_->keyRanges.readers == 1 || !sqlite3_get_autocommit(db) || !core_->schema.empty()) return single;
        const std::optional<std::string> table = KeyRangeReadTable(rewritten, order);
        if (!table) return single;
        {
            InternalScope internal(*core_);
            SqlStmt temp(db, "SELECT 1 FROM temp.sqlite_schema WHERE name = ?1 COLLATE NOCASE");
            temp.Bind(1, *table);
            if (temp.Step()) return single;
        }
        KeyRangeStatement statement{StoreSchemaPath(core_->folder, core_->user), StoreSignalsPath(core_->folder), rewritten, std::move(order), std::string(sql),
                                    core_->user, core_->settings, [core = core_] {
                                        // as a statement's end on the session (SqliteCursor::Step)
                                        core->identityDefault.clear();
                                        return static_cast<std::int64_t>(sqlite3_changes64(core->db.get()));
                                    }};
        bool split = false;
        std::unique_ptr<DbCursor> cursor = SplitKeyRangeRead(std::move(statement), std::move(single), core_->keyRanges, split);
        if (split) ++core_->keyRangeReads;
        return cursor;
    }

    void Exec(const char* sql) {
        InternalScope internal(*core_);
        char* message = nullptr;
        const int rc = sqlite3_exec(core_->db.get(), sql, nullptr, nullptr, &message);
        sqlite3_free(message);
        if (rc != SQLITE_OK) Fail(OraErrorFor(*core_, rc, sql));
    }

    // COMMIT / ROLLBACK sent as SQL: ends the work; a transaction the client
    // began stays open for its own commit or rollback.
    void EndWork(bool commit) {
        if (!sqlite3_get_autocommit(core_->db.get())) Exec(commit ? "COMMIT" : "ROLLBACK");
        if (userTxn_) Exec("BEGIN");
    }

    // Runs one statement to its end; the rows it changed.
    std::int64_t RunOne(const std::string& sql) {
        std::unique_ptr<DbCursor> cursor = Prepare(sql);
        while (cursor->Step()) {
        }
        return cursor->RowsAffected();
    }

    // Runs work as one step: a failure takes back all of it (unless the work
    // itself committed, as a COMMIT or a definition in a block does).
    std::int64_t AsOneStep(const std::function<std::int64_t()>& work) {
        Exec("SAVEPOINT \"VELMO$STEP\"");
        try {
            const std::int64_t rows = work();
            ReleaseStep(false);
            return rows;
        } catch (...) {
            ReleaseStep(true);
            throw;
        }
    }
    void ReleaseStep(bool undo) {
        InternalScope internal(*core_);
        sqlite3* db = core_->db.get();
        if (sqlite3_get_autocommit(db)) return;  // committed inside: nothing left to end
        if (undo) sqlite3_exec(db, "ROLLBACK TO \"VELMO$STEP\"", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "RELEASE \"VELMO$STEP\"", nullptr, nullptr, nullptr);
    }

    void RunItems(const std::vector<OraBlockItem>& items, std::int64_t& rows) {
        for (const OraBlockItem& item : items) {
            if (!item.nested.empty()) RunBlock(item.nested.front(), rows);
            else if (!item.sql.empty()) rows += RunOne(item.sql);
        }
    }

    // A block's statements in turn; an error ends the block, in its handler
    // when one names it (the statements before stay done, as on Oracle).
    void RunBlock(const OraBlock& block, std::int64_t& rows) {
        try {
            RunItems(block.body, rows);
        } catch (const DbProviderError& e) {
            const std::string code = std::string(e.what()).substr(0, 9);
            for (const OraBlockHandler& h : block.handlers) {
                const bool named = std::find(h.errors.begin(), h.errors.end(), code) != h.errors.end();
                if (h.errors.empty() || named) return RunItems(h.body, rows);
            }
            throw;
        }
    }

    // ALTER SESSION SET name = value ...: the current schema and the NLS
    // settings; other NLS settings are taken and have no effect here.
    void AlterSession(const std::string& sql) {
        OraTokenCursor tk(sql);
        tk.ExpectWord("ALTER", "ORA-00900: invalid SQL statement");
        tk.ExpectWord("SESSION", "ORA-00900: invalid SQL statement");
        tk.ExpectWord("SET", "ORA-02248: invalid option for ALTER SESSION");
        std::string schema = core_->schema;
        OraSessionSettings nls = core_->settings;
        do {
            const std::string name = tk.Name("ORA-02248: invalid option for ALTER SESSION");
            tk.ExpectSymbol("=", "ORA-02248: invalid option for ALTER SESSION");
            const OraToken& value = tk.Next();
            const bool text = value.kind == OraTokKind::String;
            const std::string v = text ? OraStringValue(value) : OraNameOf(value);
            if (name == "CURRENT_SCHEMA") {
                if (text || (value.kind != OraTokKind::Word && value.kind != OraTokKind::Quoted))
                    Fail("ORA-02248: invalid option for ALTER SESSION");
                if (!IsValidStoreUserName(v) && v != core_->user) Fail("ORA-01435: user does not exist");
                {
                    InternalScope internal(*core_);
                    if (!CatalogLoadUser(core_->db.get(), v)) Fail("ORA-01435: user does not exist");
                }
                if (!EnsureAttached(*core_, v)) Fail("ORA-01031: insufficient privileges");
                schema = v == core_->user ? std::string() : v;
            } else if (name == "NLS_DATE_FORMAT" || name == "NLS_TIMESTAMP_FORMAT") {
                oradialect::OraDateMask mask;
                std::string error;
                if (!text) Fail("ORA-00922: missing or invalid option");
                if (!oradialect::CompileDateMask(v, mask, error)) Fail(error);
                (name == "NLS_DATE_FORMAT" ? nls.dateFormat : nls.timestampFormat) = v;
            } else if (name.rfind("NLS_", 0) != 0) {
                Fail("ORA-02248: invalid option for ALTER SESSION");
            }
        } while (!tk.AtEnd() && !tk.IsSymbol(";"));
        core_->schema = schema;
        nls.schema = schema;
        core_->settings = nls;
    }

    // Definitions commit the work before them (as on Oracle) and run atomically.
    void RunDdl(const std::string& sql) {
        if (!sqlite3_get_autocommit(core_->db.get())) Exec("COMMIT");
        // Schemas named by the statement are attached before its transaction starts.
        const std::vector<OraToken> sig = OraLexSignificant(sql);
        for (std::size_t i = 0; i + 1 < sig.size(); ++i)
            if ((sig[i].kind == OraTokKind::Word || sig[i].kind == OraTokKind::Quoted) &&
                sig[i + 1].kind == OraTokKind::Symbol && sig[i + 1].text == ".")
                EnsureAttached(*core_, OraNameOf(sig[i]));
        Exec("BEGIN IMMEDIATE");
        try {
            InternalScope internal(*core_);
            OraDdlContext ctx = DdlContext(*core_);
            ctx.user = core_->CurrentSchema();  // unqualified names go to the current schema
            RunOraDdl(ctx, sql);
            Exec("COMMIT");
        } catch (...) {
            InternalScope internal(*core_);
            sqlite3_exec(core_->db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
            if (userTxn_) sqlite3_exec(core_->db.get(), "BEGIN", nullptr, nullptr, nullptr);
            throw;
        }
        if (userTxn_) Exec("BEGIN");
    }

    std::shared_ptr<SessionCore> core_;
    bool userTxn_ = false;
    bool planSteps_ = false;  // running the store's own steps of a MERGE or INSERT ALL
};

// "SEQ" or "OWNER.SEQ" (as the dialect passes it) to owner and name.
std::pair<std::string, std::string> SequenceName(const SessionCore& core, std::string_view text) {
    const std::size_t dot = text.find('.');
    if (dot == std::string_view::npos) return {core.CurrentSchema(), std::string(text)};
    return {std::string(text.substr(0, dot)), std::string(text.substr(dot + 1))};
}

std::string_view ArgText(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

// seq.NEXTVAL: hands out the next value and keeps it as the session's CURRVAL.
// (Unlike Oracle, a rollback of the enclosing transaction gives the value back.)
void OraNextval(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    try {
        InternalScope internal(*core);
        auto [owner, name] = SequenceName(*core, ArgText(argv[0]));
        SqlStmt s(core->db.get(), R"(SELECT LAST_NUMBER, INCREMENT_BY, MIN_VALUE, MAX_VALUE, CYCLE_FLAG
                                     FROM "VELMO$CAT"."VELMO$SEQUENCES" WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
        s.Bind(1, owner).Bind(2, name);
        if (!s.Step()) throw DbProviderError("ORA-02289: sequence does not exist");
        const std::int64_t value = TextToInt64(s.Text(0));
        const std::int64_t step = TextToInt64(s.Text(1));
        const std::int64_t lo = TextToInt64(s.Text(2)), hi = TextToInt64(s.Text(3));
        const bool cycle = s.Text(4) == "Y";
        if (value > hi || value < lo) {
            if (!cycle) throw DbProviderError("ORA-08004: sequence " + name + ".NEXTVAL exceeds " +
                                              (value > hi ? "MAXVALUE" : "MINVALUE") + " and cannot be instantiated");
        }
        std::int64_t handed = value;
        if (value > hi || value < lo) handed = step > 0 ? lo : hi;
        std::int64_t next = 0;
        if (__builtin_add_overflow(handed, step, &next)) next = step > 0 ? INT64_MAX : INT64_MIN;
        SqlStmt u(core->db.get(), R"(UPDATE "VELMO$CAT"."VELMO$SEQUENCES" SET LAST_NUMBER = ?3
                                     WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
        u.Bind(1, owner).Bind(2, name).Bind(3, std::to_string(next));
        u.Run();
        core->currval[owner + "." + name] = handed;
        sqlite3_result_int64(context, handed);
    } catch (const DbProviderError& e) {
        sqlite3_result_error(context, e.what(), -1);
    }
}

// NEXTVAL of an identity column's sequence ("OWNER.ISEQ$$_n"), for its default.
// The value is remembered until the column's insert trigger asks for it.
void OraIdentityNextval(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const std::string_view name = ArgText(argv[0]);
    if (name.find(".ISEQ$$_") == std::string_view::npos) {
        sqlite3_result_error(context, "ORA-01031: insufficient privileges", -1);
        return;
    }
    OraNextval(context, argc, argv);
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    auto it = core->currval.find(std::string(name));
    if (it != core->currval.end()) core->identityDefault[it->first] = it->second;
}

// ora_identity_defaulted(sequence, value): 1 when the value is the one the
// column's default just handed out (the statement gave none), else 0.
void OraIdentityDefaulted(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    auto it = core->identityDefault.find(std::string(ArgText(argv[0])));
    const bool defaulted = it != core->identityDefault.end() && sqlite3_value_type(argv[1]) == SQLITE_INTEGER &&
                           sqlite3_value_int64(argv[1]) == it->second;
    if (it != core->identityDefault.end()) core->identityDefault.erase(it);
    sqlite3_result_int(context, defaulted ? 1 : 0);
}

// ora_merge_mark(rowid, matches): a MERGE's update of a target row that
// matches `matches` source rows; one is needed, several are ORA-30926.
void OraMergeMark(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    const std::int64_t matches = sqlite3_value_int64(argv[1]);
    if (matches > 1) {
        sqlite3_result_error(context, "ORA-30926: unable to get a stable set of rows in the source tables", -1);
        return;
    }
    if (matches == 1) core->mergeRows.insert(sqlite3_value_int64(argv[0]));
    sqlite3_result_int(context, matches == 1 ? 1 : 0);
}

// ora_merge_marked(rowid): whether the running MERGE updated the row.
void OraMergeMarked(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    sqlite3_result_int(context, core->mergeRows.count(sqlite3_value_int64(argv[0])) ? 1 : 0);
}

void OraCurrval(sqlite3_context* context, int, sqlite3_value** argv) {
    auto* core = static_cast<SessionCore*>(sqlite3_user_data(context));
    auto [owner, name] = SequenceName(*core, ArgText(argv[0]));
    auto it = core->currval.find(owner + "." + name);
    if (it == core->currval.end()) {
        const std::string text = "ORA-08002: sequence " + name + ".CURRVAL is not yet defined in this session";
        sqlite3_result_error(context, text.c_str(), -1);
        return;
    }
    sqlite3_result_int64(context, it->second);
}

// Appends the notes of a schema file's conversion to the store's upgrade.log,
// each line with the time and the schema's table and column.
void WriteUpgradeNotes(const SessionCore& core, const std::vector<std::string>& notes) {
    if (notes.empty()) return;
    std::ofstream log(std::filesystem::path(core.folder) / "upgrade.log", std::ios::app);
    const std::string now = CatalogNow();
    for (const std::string& note : notes) log << now << ' ' << core.user << '.' << note << '\n';
}

int SchemaFileFormat(sqlite3* db) {
    SqlStmt s(db, "PRAGMA main.user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

// A schema file of an older make has its tables' CHECK constraints and
// foreign keys in the dictionary but not the triggers that enforce them (1),
// or has them under names that two tables could share, so that one table's
// trigger took the place of another's (2), or compares NUMBER values in its
// CHECK triggers and views as SQLite does and checks precision in binary (3):
// its tables, views and triggers are made anew from the dictionary once, in
// one transaction (RemakeForValueOrder, RemakeTableTriggers), and the file is
// marked current. Its TIMESTAMP columns, which kept microseconds (3, 4), get
// the check of the stored text and the shape triggers of nine fractional
// digits. Its identity columns (5) get their NOT NULL constraints. Its
// indexes (6) move to SQLite names of their own. Its tables with FLOAT
// columns of REAL affinity (7) are made again with their rows, and its NUMBER
// and FLOAT values take their type's shape; what cannot be recovered (digits
// a double lost, a value no NUMBER holds) stays and is named in the store's
// upgrade.log. Its tables of n CHAR columns (8) take the type's byte limit.
// The rows there are not
// checked (refusing the file would cut the user off from the data); new
// writes are. A file that cannot be written, or that this
// remake fails on, opens as it is.
void BringSchemaFileUpToDate(SessionCore& core) {
    sqlite3* db = core.db.get();
    if (sqlite3_db_readonly(db, "main") != 0 || SchemaFileFormat(db) >= kSchemaFileFormat) return;
    InternalScope internal(core);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    try {
        const int made = SchemaFileFormat(db);  // another session may have brought it up meanwhile
        const OraDdlContext ddl = DdlContext(core);
        std::vector<std::string> notes;
        if (made < 4) RemakeForValueOrder(ddl);
        if (made < 5) AllowNineDigitTimestamps(ddl);
        if (made < 8) notes = RemakeNumberTables(ddl);
        // format 3: triggers of names of their own; 4: CHECK triggers comparing
        // by value; 5: shape triggers of nine fractional digits; 8: NUMBER's
        // range, whole numbers and FLOAT's digits
        if (made < 8) RemakeTableTriggers(ddl);
        if (made < 8)
            for (std::string& note : ShapeStoredNumbers(ddl)) notes.push_back(std::move(note));
        if (made < 6) ListIdentityNotNull(ddl);
        if (made < 7) NameIndexesApart(ddl);
        if (made < 9) RemakeTextLengthTables(ddl);
        if (made < kSchemaFileFormat) SqlExec(db, "PRAGMA main.user_version = " + std::to_string(kSchemaFileFormat));
        SqlExec(db, "COMMIT");
        WriteUpgradeNotes(core, notes);
    } catch (const DbProviderError&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace

std::unique_ptr<DbSession> OpenEmbeddedSession(const std::string& folder, std::string_view userIn,
                                               std::string_view password, EmbeddedServiceLookup services) {
    if (!StoreExists(folder))
        Fail("ORA-12514: TNS:listener does not currently know of service requested in connect descriptor");
    // Oracle upper-cases an unquoted user name.
    std::string user = OraUpperAscii(userIn);
    if (user.size() >= 2 && user.front() == '"' && user.back() == '"') user = std::string(userIn.substr(1, userIn.size() - 2));
    if (!IsValidStoreUserName(user) || password.empty()) Fail(kLogonDenied);

    std::vector<std::string> users;
    {
        SqliteHandle catalog = OpenStoreCatalog(folder);
        std::optional<OraUserRow> row = CatalogLoadUser(catalog.get(), user);
        if (!row || !CheckStorePassword(row->passwordHash, password)) Fail(kLogonDenied);
        users = CatalogUserNames(catalog.get());
    }
    auto core = std::make_shared<SessionCore>();
    core->folder = folder;
    core->user = user;
    core->services = std::move(services);
    core->db = OpenSqliteFile(StoreSchemaPath(folder, user), true, kLogonDenied);
    sqlite3* db = core->db.get();
    core->busyWait = StoreBusyWait::Install(db, folder);
    {
        SqliteHandle check = OpenStoreCatalog(folder);
        core->dba = CatalogLoadUser(check.get(), user)->dba;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    {
        SqlStmt attach(db, R"(ATTACH DATABASE ?1 AS "VELMO$CAT")");
        attach.Bind(1, StoreCatalogPath(folder));
        attach.Run();
    }
    CatalogAddNewTables(db);  // a store made by an older version
    // Every other schema under its owner's name, as far as SQLite's limit of
    // attached files allows (the catalog takes one).
    const int room = sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, -1) - 1;
    for (const std::string& other : users) {
        if (other == user || static_cast<int>(core->otherSchemas.size()) >= room) continue;
        SqlStmt attach(db, "ATTACH DATABASE ?1 AS " + SqlQuoteName(other));
        attach.Bind(1, StoreSchemaPath(folder, other));
        attach.Run();
        core->otherSchemas.insert(other);
    }
    core->settings.user = core->user;
    core->settings.dba = core->dba;
    if (!RegisterOracleFunctions(db, &core->settings)) Fail("ORA-00600: internal error code, arguments: [dialect functions]");
    // The store's own hooks of the dialect.
    // The identity columns' defaults and triggers call these; they hand out only identity sequences.
    sqlite3_create_function_v2(db, "ora_identity_nextval", 1, SQLITE_UTF8, core.get(), OraIdentityNextval, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_identity_defaulted", 2, SQLITE_UTF8, core.get(), OraIdentityDefaulted, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_nextval", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, core.get(), OraNextval, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_merge_mark", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, core.get(), OraMergeMark, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_merge_marked", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, core.get(), OraMergeMarked,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_currval", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, core.get(), OraCurrval, nullptr,
                               nullptr, nullptr);
    if (!RegisterOraGetDdl(db, user, &core->internal))
        Fail("ORA-00600: internal error code, arguments: [store functions]");
    InstallOraDictionary(db, user, core->dba);
    BringSchemaFileUpToDate(*core);
    InstallSessionViews(DdlContext(*core));
    sqlite3_set_authorizer(db, Authorize, core.get());
    return std::make_unique<EmbeddedSession>(std::move(core));
}

void SetEmbeddedKeyRanges(DbSession& session, KeyRangeOptions options) {
    if (auto* embedded = dynamic_cast<EmbeddedSession*>(&session)) embedded->Core().keyRanges = std::move(options);
}

std::int64_t EmbeddedKeyRangeReads(const DbSession& session) {
    const auto* embedded = dynamic_cast<const EmbeddedSession*>(&session);
    return embedded ? embedded->Core().keyRangeReads : 0;
}

void RegisterEmbeddedProvider() {
    RegisterDbProvider("embedded", [](const DbLogin& login) {
        // Database links resolve their services through the file this login came from.
        EmbeddedServiceLookup services = [file = login.servicesFile](std::string_view name) -> std::optional<std::string> {
            if (file.empty()) return std::nullopt;
            const std::optional<NetService> found = ResolveNetService(file, Utf8ToU16(name));
            if (!found) return std::nullopt;
            return found->provider == "embedded" ? found->store : std::string();
        };
        return OpenEmbeddedSession(login.store, login.user, login.password, std::move(services));
    });
}

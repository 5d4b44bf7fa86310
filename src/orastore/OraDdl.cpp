// The statement dispatch: the handler table that maps the leading words of a
// definition statement to the unit that runs it, and the entry points.
#include "orastore/OraDdlInternal.h"

#include "orastore/OraDialect.h"
#include "orastore/OraObjects.h"
#include "orastore/SqliteUtil.h"

namespace oraddl {

namespace {

// ---- dispatch ----

struct DdlHandler {
    std::vector<std::string_view> words;  // leading words (optional words are handled by the handler)
    void (*run)(const OraDdlContext&, Tokens&);
};

const std::vector<DdlHandler>& Handlers() {
    static const std::vector<DdlHandler> handlers = {
        {{"CREATE", "TABLE"}, CreateTable},
        {{"CREATE", "GLOBAL", "TEMPORARY", "TABLE"}, CreateTable},
        {{"CREATE", "INDEX"}, CreateIndex},
        {{"CREATE", "UNIQUE", "INDEX"}, CreateIndex},
        {{"CREATE", "BITMAP", "INDEX"}, CreateIndex},
        {{"DROP", "TABLE"}, DropTable},
        {{"DROP", "INDEX"}, DropIndex},
        {{"TRUNCATE", "TABLE"}, TruncateTable},
        {{"COMMENT", "ON"}, Comment},
        {{"ALTER", "TABLE"}, AlterTable},
        {{"CREATE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "PROCEDURE"}, CreatePlsql},
        {{"DROP", "PROCEDURE"}, DropPlsql},
        {{"CREATE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "FUNCTION"}, CreatePlsql},
        {{"DROP", "FUNCTION"}, DropPlsql},
        {{"CREATE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "PACKAGE"}, CreatePlsql},
        {{"DROP", "PACKAGE"}, DropPlsql},
        {{"CREATE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "TRIGGER"}, CreatePlsql},
        {{"DROP", "TRIGGER"}, DropPlsql},
        {{"ALTER", "TRIGGER"}, AlterTrigger},
        {{"CREATE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "TYPE"}, CreatePlsql},
        {{"DROP", "TYPE"}, DropPlsql},
        {{"CREATE", "SEQUENCE"}, CreateSequence},
        {{"CREATE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "VIEW"}, CreateView},
        {{"CREATE", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "NO", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "NO", "FORCE", "VIEW"}, CreateView},
        {{"DROP", "VIEW"}, DropView},
        {{"CREATE", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "PUBLIC", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "OR", "REPLACE", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "OR", "REPLACE", "PUBLIC", "SYNONYM"}, CreateSynonym},
        {{"DROP", "SYNONYM"}, DropSynonym},
        {{"DROP", "PUBLIC", "SYNONYM"}, DropSynonym},
        {{"DROP", "SEQUENCE"}, DropSequence},
        {{"CREATE", "MATERIALIZED", "VIEW"}, CreateMaterializedView},
        {{"DROP", "MATERIALIZED", "VIEW"}, DropMaterializedView},
        {{"CREATE", "DIMENSION"}, CreateDimension},
        {{"CREATE", "OR", "REPLACE", "DIMENSION"}, CreateDimension},
        {{"DROP", "DIMENSION"}, DropDimension},
    };
    return handlers;
}

const DdlHandler* FindHandler(const std::vector<OraToken>& sig) {
    for (const DdlHandler& h : Handlers()) {
        if (sig.size() < h.words.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < h.words.size() && match; ++i) match = OraIsWord(sig[i], h.words[i]);
        if (match) return &h;
    }
    return nullptr;
}

bool IsDdlWord(const OraToken& t) {
    for (std::string_view w : {"CREATE", "DROP", "ALTER", "TRUNCATE", "COMMENT", "GRANT", "REVOKE", "RENAME", "ANALYZE"})
        if (OraIsWord(t, w)) return true;
    return false;
}

}  // namespace

}  // namespace oraddl

using namespace oraddl;

bool IsOraDdl(const std::vector<OraToken>& significant) {
    return !significant.empty() && IsDdlWord(significant[0]);
}

void RunOraDdl(const OraDdlContext& context, std::string_view sql) {
    const std::vector<OraToken> sig = OraLexSignificant(sql);
    if (IsOraObjectDdl(sig)) {
        RunOraObjectDdl(context, sql);
        return;
    }
    const DdlHandler* handler = FindHandler(sig);
    if (!handler) {
        if (!sig.empty() && (OraIsWord(sig[0], "GRANT") || OraIsWord(sig[0], "REVOKE") ||
                             (sig.size() > 1 && OraIsWord(sig[1], "USER"))))
            Fail("ORA-01031: insufficient privileges");
        Fail("ORA-00900: invalid SQL statement");
    }
    Tokens tk(sql);
    handler->run(context, tk);
    if (!tk.AtEnd()) Fail("ORA-00933: SQL command not properly ended");
    UpdateOraReferences(context, sql);
}

void AllowNineDigitTimestamps(const OraDdlContext& context) {
    std::vector<std::pair<std::string, std::string>> changed;  // table, its new text
    {
        SqlStmt s(context.db, R"(SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')");
        while (s.Step()) {
            const std::optional<OraTableDef> t = CatalogLoadTable(context.db, context.user, s.Text(0));
            if (!t) continue;  // the store's own tables
            std::string sql = s.Text(1);
            bool any = false;
            for (const OraColumnDef& c : t->columns) {
                if (TimestampFraction(c.dataType) < 0) continue;
                const std::string before = StoredDateCheck(c, false);
                if (const std::size_t at = sql.find(before); at != std::string::npos) {
                    sql.replace(at, before.size(), StoredDateCheck(c, true));
                    any = true;
                }
            }
            if (any) changed.emplace_back(s.Text(0), std::move(sql));
        }
    }
    if (changed.empty()) return;
    // A check that takes more values leaves every row as it is, so the table's
    // text is rewritten in place, as SQLite describes such changes: within the
    // caller's transaction, the schema's version then counted up.
    SqlStmt version(context.db, "PRAGMA main.schema_version");
    const std::int64_t before = version.Step() ? version.Int(0) : 0;
    version.Reset();
    int defensive = 0;
    sqlite3_db_config(context.db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(context.db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    sqlite3_db_config(context.db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 1, nullptr);
    struct Restore {
        sqlite3* db;
        int defensive;
        ~Restore() {
            sqlite3_db_config(db, SQLITE_DBCONFIG_WRITABLE_SCHEMA, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
        }
    } restore{context.db, defensive};
    for (const auto& [name, sql] : changed) {
        SqlStmt update(context.db, "UPDATE main.sqlite_schema SET sql = ?2 WHERE type = 'table' AND name = ?1");
        update.Bind(1, name).Bind(2, sql).Run();
    }
    SqlExec(context.db, "PRAGMA main.schema_version = " + std::to_string(before + 1));
}

void RemakeTableTriggers(const OraDdlContext& context) {
    // Every trigger of the schema file is the store's own (the user's are source only).
    std::vector<std::string> stale;
    {
        SqlStmt s(context.db, R"(SELECT name FROM main.sqlite_schema WHERE type = 'trigger' AND substr(name, 1, 6) = 'VELMO$')");
        while (s.Step()) stale.push_back(s.Text(0));
    }
    for (const std::string& name : stale) RunSql(context.db, "DROP TRIGGER main." + SqlQuoteName(name));
    std::vector<std::string> tables;
    {
        SqlStmt s(context.db, R"(SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')");
        while (s.Step()) tables.push_back(s.Text(0));
    }
    for (const std::string& name : tables) {
        std::optional<OraTableDef> t = CatalogLoadTable(context.db, context.user, name);
        if (!t) continue;  // the store's own tables
        MarkNewRowsOnlyKeys(context, t->owner, t->name, *t, {});
        InstallTableTriggers(context, *t, "main");
        // every enforced key has its parent in the same file (another owner's is dictionary state)
        InstallOwnForeignKeyTriggers(context, *t);
    }
}

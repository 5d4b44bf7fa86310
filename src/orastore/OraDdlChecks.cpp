// CHECK constraints of a table, enforced by triggers: a row whose condition is
// false fails with ORA-02290 (a NULL result passes, as on a server). The
// triggers follow the constraint's state: an enabled one has them, a
// disabled one none; enabling with VALIDATE checks the rows already there.
#include "orastore/OraDdlInternal.h"
#include "orastore/OraDialect.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>
#include <memory>

namespace oraddl {
namespace {

bool Significant(const OraToken& t) { return t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment; }

// The tokens of a condition that name a column: names neither called (a
// function) nor qualifying or qualified.
std::vector<std::size_t> NameTokens(const std::vector<OraToken>& t) {
    std::vector<std::size_t> names;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != OraTokKind::Word && t[i].kind != OraTokKind::Quoted) continue;
        std::size_t before = i, after = i + 1;
        while (before > 0 && !Significant(t[before - 1])) --before;
        while (after < t.size() && !Significant(t[after])) ++after;
        const bool qualified = before > 0 && OraIsSymbol(t[before - 1], ".");
        const bool followed = after < t.size() && (OraIsSymbol(t[after], "(") || OraIsSymbol(t[after], "."));
        if (!qualified && !followed) names.push_back(i);
    }
    return names;
}

constexpr const char* kCheckedRow = "VELMO$CHECKED";

// The NOT NULL of a column is a CHECK in the dictionary, kept by SQLite's NOT NULL.
bool IsNotNullCheck(const OraConstraintDef& k) {
    return k.columns.size() == 1 && k.searchCondition == SqlQuoteName(k.columns[0]) + " IS NOT NULL";
}

bool Enforced(const OraConstraintDef& k) { return k.type == 'C' && k.enabled && !IsNotNullCheck(k); }

// A query that gives a row when the row named `row` breaks the condition. The
// condition sees each value as the column stores it (rounded, padded): the
// shape triggers run after the check's.
std::string ViolationQuery(const OraTableDef& t, const OraConstraintDef& k, const std::string& row) {
    std::string columns;
    for (const OraColumnDef& c : t.columns)
        columns += (columns.empty() ? "" : ", ") + ShapedValue(c, row + "." + SqlQuoteName(c.name)) + " " + SqlQuoteName(c.name);
    // the row's values have their columns' types: numbers ordered by value, CHAR blank-padded
    DialectContext dialect{t.owner};
    dialect.columnType = [&t](const std::string&, const std::string& table, const std::string& column) {
        if (table != kCheckedRow) return std::string();
        const auto c = std::find_if(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& d) { return d.name == column; });
        return c == t.columns.end() ? std::string() : DeclaredTypeWithUnit(*c);
    };
    return PrepareLiterals(RewriteOracleSql("SELECT 1 FROM (SELECT " + columns + ") " + SqlQuoteName(kCheckedRow) +
                                                " WHERE NOT (" + k.searchCondition + ")",
                                            dialect));
}

std::string TriggerName(const std::string& schema, const OraTableDef& t, const OraConstraintDef& k, const char* what) {
    return TableTriggerName(schema, "CK", t.name, k.name, what);
}

// A new condition names only the table's columns and functions the store
// knows: else the statement fails as a server fails it (ORA-00904).
void CheckNames(const OraDdlContext& ctx, const std::string& sql, std::string_view condition) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(ctx.db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) Fail(OraErrorText(rc, sqlite3_errmsg(ctx.db), OraErrorContext{ctx.db, ctx.user, condition}));
}

}  // namespace

std::vector<std::string> CheckColumns(const OraTableDef& t, std::string_view condition) {
    const std::vector<OraToken> tokens = OraLex(condition);
    std::vector<std::string> named;
    for (std::size_t i : NameTokens(tokens)) named.push_back(OraNameOf(tokens[i]));
    std::vector<std::string> columns;
    for (const OraColumnDef& c : t.columns)
        if (std::find(named.begin(), named.end(), c.name) != named.end()) columns.push_back(c.name);
    return columns;
}

std::string RenameInCondition(std::string_view condition, const std::string& from, const std::string& to) {
    const std::vector<OraToken> tokens = OraLex(condition);
    const std::vector<std::size_t> names = NameTokens(tokens);
    std::string text;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const bool renamed = std::find(names.begin(), names.end(), i) != names.end() && OraNameOf(tokens[i]) == from;
        text += renamed ? SqlQuoteName(to) : std::string(tokens[i].text);
    }
    return text;
}

void InstallCheckTriggers(const OraDdlContext& ctx, const OraTableDef& t) {
    const std::string schema = ctx.schemaOf(t.owner);
    for (const OraConstraintDef& k : t.constraints) {
        if (k.type != 'C' || IsNotNullCheck(k)) continue;
        for (const char* what : {"INSERT", "UPDATE"}) RunSql(ctx.db, "DROP TRIGGER IF EXISTS " + TriggerName(schema, t, k, what));
        if (!Enforced(k)) continue;
        const std::string raise = "SELECT RAISE(ABORT, " +
                                  SqlQuoteText("ORA-02290: check constraint (" + t.owner + "." + k.name + ") violated") + ")";
        for (const char* what : {"INSERT", "UPDATE"})
            RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, t, k, what) + " BEFORE " + what + " ON " +
                               SqlQuoteName(t.name) + " WHEN EXISTS (" + ViolationQuery(t, k, "NEW") + ") BEGIN " + raise +
                               "; END");
    }
}

void ValidateChecks(const OraDdlContext& ctx, const OraTableDef& t, const OraTableDef& before) {
    const std::string schema = ctx.schemaOf(t.owner);
    for (const OraConstraintDef& k : t.constraints) {
        if (k.type != 'C' || IsNotNullCheck(k)) continue;
        const auto was = std::find_if(before.constraints.begin(), before.constraints.end(), [&](const OraConstraintDef& b) {
            return b.name == k.name && b.searchCondition == k.searchCondition;
        });
        const bool known = was != before.constraints.end();
        const bool checked = known && Enforced(*was) && was->validated;
        if (known && (checked || !Enforced(k) || !k.validated)) continue;
        const std::string rows = "SELECT 1 FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(t.name) +
                                 " AS \"VELMO$ROW\" WHERE EXISTS (" + ViolationQuery(t, k, "\"VELMO$ROW\"") + ") LIMIT 1";
        if (!known) CheckNames(ctx, rows, k.searchCondition);
        if (!Enforced(k) || !k.validated) continue;
        if (SqlStmt(ctx.db, rows).Step())
            Fail("ORA-02293: cannot validate (" + t.owner + "." + k.name + ") - check constraint violated");
    }
}

}  // namespace oraddl

// CHECK constraints of a table, enforced by triggers: a row whose condition is
// false fails with ORA-02290 (a NULL result passes, as on a server). The
// triggers follow the constraint's state: an enabled one has them, a
// disabled one none; enabling with VALIDATE checks the rows already there.
#include "orastore/OraDdlInternal.h"
#include "orastore/OraDialect.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>

namespace oraddl {
namespace {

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
    return PrepareLiterals(RewriteOracleSql("SELECT 1 FROM (SELECT " + columns + ") WHERE NOT (" + k.searchCondition + ")",
                                            DialectContext{t.owner}));
}

std::string TriggerName(const std::string& schema, const OraTableDef& t, const OraConstraintDef& k, const char* what) {
    return SqlQuoteName(schema) + "." + SqlQuoteName("VELMO$CK$" + t.name + "$" + k.name + "$" + what);
}

}  // namespace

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
        if (!Enforced(k) || !k.validated) continue;
        const bool checked = std::any_of(before.constraints.begin(), before.constraints.end(), [&](const OraConstraintDef& b) {
            return b.name == k.name && Enforced(b) && b.validated && b.searchCondition == k.searchCondition;
        });
        if (checked) continue;
        SqlStmt rows(ctx.db, "SELECT 1 FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(t.name) +
                                 " AS \"VELMO$ROW\" WHERE EXISTS (" + ViolationQuery(t, k, "\"VELMO$ROW\"") + ") LIMIT 1");
        if (rows.Step()) Fail("ORA-02293: cannot validate (" + t.owner + "." + k.name + ") - check constraint violated");
    }
}

}  // namespace oraddl

// Foreign keys, enforced by triggers as a server enforces them: a child row
// whose key (no column NULL) has no parent row fails with ORA-02291; deleting
// a parent row, or changing its key, while child rows refer to it fails with
// ORA-02292, unless the key deletes its children (ON DELETE CASCADE) or
// empties their key (ON DELETE SET NULL). An enabled key has its triggers, a
// disabled one none; enabling with VALIDATE checks the rows already there.
//
// The triggers of a key live in the child's schema file, and a trigger there
// reads that file's tables only: a key whose parent is another owner's table
// stays dictionary state.
#include "orastore/OraDdlInternal.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>
#include <optional>

namespace oraddl {
namespace {

constexpr const char* kTriggerKinds[] = {"INSERT", "UPDATE", "DELETE", "KEY"};

std::string TriggerName(const std::string& schema, const std::string& constraint, const char* what) {
    return SqlQuoteName(schema) + "." + SqlQuoteName("VELMO$FK$" + constraint + "$" + what);
}

void DropTriggers(const OraDdlContext& ctx, const std::string& owner, const std::string& constraint) {
    const std::string schema = ctx.schemaOf(owner);
    for (const char* what : kTriggerKinds) RunSql(ctx.db, "DROP TRIGGER IF EXISTS " + TriggerName(schema, constraint, what));
}

// A foreign key with the table it is on and the key it refers to.
struct ForeignKey {
    OraTableDef child;
    OraConstraintDef key;
    OraTableDef parent;
    std::vector<std::string> parentColumns;  // in the order of key.columns
};

// The referenced table and key columns; none when the dictionary no longer
// has the referenced key.
std::optional<ForeignKey> Resolve(const OraDdlContext& ctx, const OraTableDef& child, const OraConstraintDef& k) {
    SqlStmt s(ctx.db, R"(SELECT TABLE_NAME FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2
                         AND CONSTRAINT_TYPE IN ('P', 'U'))");
    s.Bind(1, k.rOwner).Bind(2, k.rConstraint);
    if (!s.Step()) return std::nullopt;
    std::optional<OraTableDef> parent = CatalogLoadTable(ctx.db, k.rOwner, s.Text(0));
    if (!parent) return std::nullopt;
    for (const OraConstraintDef& rk : parent->constraints)
        if (rk.name == k.rConstraint && rk.columns.size() == k.columns.size())
            return ForeignKey{child, k, std::move(*parent), rk.columns};
    return std::nullopt;
}

// A foreign key that refers to a table's key.
struct Reference {
    std::string owner, table, constraint;
    bool enabled = true;
    std::string referenced;  // the key it refers to
};

// Every foreign key whose referenced key is on the table (owner, name).
std::vector<Reference> ReferencingKeys(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    SqlStmt s(ctx.db, R"(SELECT c.OWNER, c.TABLE_NAME, c.CONSTRAINT_NAME, c.STATUS, p.CONSTRAINT_NAME FROM "VELMO$CAT"."VELMO$CONSTRAINTS" c
                         JOIN "VELMO$CAT"."VELMO$CONSTRAINTS" p ON p.OWNER = c.R_OWNER AND p.CONSTRAINT_NAME = c.R_CONSTRAINT_NAME
                         WHERE c.CONSTRAINT_TYPE = 'R' AND p.CONSTRAINT_TYPE IN ('P', 'U') AND p.OWNER = ?1 AND p.TABLE_NAME = ?2
                         ORDER BY c.rowid)");
    s.Bind(1, owner).Bind(2, name);
    std::vector<Reference> keys;
    while (s.Step()) keys.push_back(Reference{s.Text(0), s.Text(1), s.Text(2), s.Text(3) != "DISABLED", s.Text(4)});
    return keys;
}

bool IsTable(const Reference& r, const OraTableDef& t) { return r.owner == t.owner && r.table == t.name; }

// Drops the foreign key `name` from a table's constraints, or disables it.
void DropOrDisable(std::vector<OraConstraintDef>& keys, const std::string& name, bool drop) {
    if (drop) {
        std::erase_if(keys, [&](const OraConstraintDef& k) { return k.name == name; });
        return;
    }
    for (OraConstraintDef& k : keys)
        if (k.name == name) k.enabled = k.validated = false;
}

// The same for a key of another table, in the catalog, its triggers going.
void DropOrDisable(const OraDdlContext& ctx, const Reference& r, bool drop) {
    std::optional<OraTableDef> child = CatalogLoadTable(ctx.db, r.owner, r.table);
    if (!child) return;
    DropOrDisable(child->constraints, r.constraint, drop);
    DropTriggers(ctx, r.owner, r.constraint);
    CatalogSaveTable(ctx.db, *child);
    CatalogTouchObject(ctx.db, r.owner, r.table, "TABLE");
}

const OraColumnDef& ColumnOf(const OraTableDef& t, const std::string& name) {
    auto it = std::find_if(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& c) { return c.name == name; });
    if (it == t.columns.end()) Fail("ORA-00904: \"" + name + "\": invalid identifier");
    return *it;
}

bool SelfReferencing(const ForeignKey& f) { return f.child.owner == f.parent.owner && f.child.name == f.parent.name; }

// "a.x = b.y AND ..." over the key's columns.
std::string KeyMatch(const ForeignKey& f, const std::string& child, const std::string& parent) {
    std::string sql;
    for (std::size_t i = 0; i < f.key.columns.size(); ++i)
        sql += (i ? " AND " : "") + parent + "." + SqlQuoteName(f.parentColumns[i]) + " = " + child + "." +
               SqlQuoteName(f.key.columns[i]);
    return sql;
}

std::string Raise(const ForeignKey& f, const char* error, const char* what) {
    return " BEGIN SELECT RAISE(ABORT, " +
           SqlQuoteText(std::string(error) + ": integrity constraint (" + f.child.owner + "." + f.key.name + ") violated - " +
                        what) +
           "); END";
}

// The child's triggers: a new or changed key (as stored: rounded, padded)
// must have its parent row. A row may be its own parent.
void InstallChildTriggers(const OraDdlContext& ctx, const ForeignKey& f, const std::string& schema) {
    std::string given, found, own, changed, columns;
    for (std::size_t i = 0; i < f.key.columns.size(); ++i) {
        const std::string q = SqlQuoteName(f.key.columns[i]);
        const std::string value = ShapedValue(ColumnOf(f.child, f.key.columns[i]), "NEW." + q);
        const std::string sep = i ? " AND " : "";
        given += sep + value + " IS NOT NULL";
        found += sep + SqlQuoteName(f.parent.name) + "." + SqlQuoteName(f.parentColumns[i]) + " = " + value;
        own += sep + value + " = " + ShapedValue(ColumnOf(f.parent, f.parentColumns[i]), "NEW." + SqlQuoteName(f.parentColumns[i]));
        changed += (i ? " OR " : "") + value + " IS NOT OLD." + q;
        columns += (i ? ", " : "") + q;
    }
    std::string orphan = given + " AND NOT EXISTS (SELECT 1 FROM " + SqlQuoteName(f.parent.name) + " WHERE " + found + ")";
    if (SelfReferencing(f)) orphan += " AND NOT (" + own + ")";
    const std::string raise = Raise(f, "ORA-02291", "parent key not found");
    const std::string table = SqlQuoteName(f.child.name);
    RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "INSERT") + " BEFORE INSERT ON " + table + " WHEN " +
                       orphan + raise);
    RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "UPDATE") + " BEFORE UPDATE OF " + columns + " ON " +
                       table + " WHEN (" + changed + ") AND " + orphan + raise);
}

// The parent's triggers: a deleted row's children go, lose their key or stop
// the delete; a changed key must leave no children behind.
void InstallParentTriggers(const OraDdlContext& ctx, const ForeignKey& f, const std::string& schema) {
    const std::string child = SqlQuoteName(f.child.name), parent = SqlQuoteName(f.parent.name);
    std::string children = KeyMatch(f, child, "OLD");
    if (SelfReferencing(f)) children += " AND " + child + ".rowid <> OLD.rowid";
    std::string changed, columns;
    for (std::size_t i = 0; i < f.parentColumns.size(); ++i) {
        const std::string q = SqlQuoteName(f.parentColumns[i]);
        changed += (i ? " OR " : "") + ShapedValue(ColumnOf(f.parent, f.parentColumns[i]), "NEW." + q) + " IS NOT OLD." + q;
        columns += (i ? ", " : "") + q;
    }
    const std::string exists = "EXISTS (SELECT 1 FROM " + child + " WHERE " + children + ")";
    const std::string raise = Raise(f, "ORA-02292", "child record found");
    if (f.key.deleteRule == "CASCADE") {
        RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "DELETE") + " AFTER DELETE ON " + parent +
                           " BEGIN DELETE FROM " + child + " WHERE " + children + "; END");
    } else if (f.key.deleteRule == "SET NULL") {
        std::string empty;
        for (const std::string& c : f.key.columns) empty += (empty.empty() ? "" : ", ") + SqlQuoteName(c) + " = NULL";
        RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "DELETE") + " AFTER DELETE ON " + parent +
                           " BEGIN UPDATE " + child + " SET " + empty + " WHERE " + children + "; END");
    } else {
        RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "DELETE") + " BEFORE DELETE ON " + parent +
                           " WHEN " + exists + raise);
    }
    RunSql(ctx.db, "CREATE TRIGGER " + TriggerName(schema, f.key.name, "KEY") + " BEFORE UPDATE OF " + columns + " ON " +
                       parent + " WHEN (" + changed + ") AND " + exists + raise);
}

// Makes the triggers of one foreign key anew for its state.
void InstallKey(const OraDdlContext& ctx, const OraTableDef& child, const OraConstraintDef& k) {
    DropTriggers(ctx, child.owner, k.name);
    if (!k.enabled) return;
    const std::optional<ForeignKey> f = Resolve(ctx, child, k);
    if (!f || f->parent.owner != child.owner) return;
    const std::string schema = ctx.schemaOf(child.owner);
    InstallChildTriggers(ctx, *f, schema);
    InstallParentTriggers(ctx, *f, schema);
}

}  // namespace

void InstallOwnForeignKeyTriggers(const OraDdlContext& ctx, const OraTableDef& t) {
    for (const OraConstraintDef& k : t.constraints)
        if (k.type == 'R') InstallKey(ctx, t, k);
}

void InstallForeignKeyTriggers(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    const std::optional<OraTableDef> t = CatalogLoadTable(ctx.db, owner, name);
    if (!t) return;
    InstallOwnForeignKeyTriggers(ctx, *t);
    for (const Reference& r : ReferencingKeys(ctx, owner, name)) {
        if (IsTable(r, *t)) continue;  // the table's own, made above
        const std::optional<OraTableDef> child = CatalogLoadTable(ctx.db, r.owner, r.table);
        if (!child) continue;
        for (const OraConstraintDef& k : child->constraints)
            if (k.name == r.constraint) InstallKey(ctx, *child, k);
    }
}

void DropForeignKeyTriggers(const OraDdlContext& ctx, const OraTableDef& before, const OraTableDef* after) {
    for (const OraConstraintDef& k : before.constraints) {
        if (k.type != 'R') continue;
        const bool kept = after && std::any_of(after->constraints.begin(), after->constraints.end(),
                                               [&](const OraConstraintDef& a) { return a.name == k.name; });
        if (!kept) DropTriggers(ctx, before.owner, k.name);
    }
}

void ValidateForeignKeys(const OraDdlContext& ctx, const OraTableDef& t, const OraTableDef& before) {
    for (const OraConstraintDef& k : t.constraints) {
        if (k.type != 'R' || !k.enabled || !k.validated) continue;
        const bool checked = std::any_of(before.constraints.begin(), before.constraints.end(), [&](const OraConstraintDef& b) {
            return b.name == k.name && b.enabled && b.validated && b.columns == k.columns;
        });
        if (checked) continue;
        const std::optional<ForeignKey> f = Resolve(ctx, t, k);
        if (!f) continue;
        std::string given;
        for (const std::string& c : k.columns) given += " AND \"VELMO$CHILD\"." + SqlQuoteName(c) + " IS NOT NULL";
        SqlStmt rows(ctx.db, "SELECT 1 FROM " + SqlQuoteName(ctx.schemaOf(t.owner)) + "." + SqlQuoteName(t.name) +
                                 " AS \"VELMO$CHILD\" WHERE 1" + given + " AND NOT EXISTS (SELECT 1 FROM " +
                                 SqlQuoteName(ctx.schemaOf(f->parent.owner)) + "." + SqlQuoteName(f->parent.name) +
                                 " AS \"VELMO$PARENT\" WHERE " + KeyMatch(*f, "\"VELMO$CHILD\"", "\"VELMO$PARENT\"") +
                                 ") LIMIT 1");
        if (rows.Step()) Fail("ORA-02298: cannot validate (" + t.owner + "." + k.name + ") - parent keys not found");
    }
}

void ReleaseReferences(const OraDdlContext& ctx, const OraTableDef& t, bool cascade) {
    for (const Reference& r : ReferencingKeys(ctx, t.owner, t.name)) {
        if (IsTable(r, t)) continue;  // the table's rows refer to each other
        if (!cascade) Fail("ORA-02449: unique/primary keys in table referenced by foreign keys");
        DropOrDisable(ctx, r, true);
    }
    DropForeignKeyTriggers(ctx, t, nullptr);
}

void ReleaseKeyReferences(const OraDdlContext& ctx, OraTableDef& t, const std::string& key, KeyRelease how, bool cascade) {
    const bool drop = how != KeyRelease::Disable;
    for (const Reference& r : ReferencingKeys(ctx, t.owner, t.name)) {
        if (r.referenced != key || (!drop && !r.enabled)) continue;
        if (!cascade)
            Fail(how == KeyRelease::Drop      ? "ORA-02273: this unique/primary key is referenced by some foreign keys"
                 : how == KeyRelease::Disable ? "ORA-02297: cannot disable constraint (" + t.owner + "." + key +
                                                    ") - dependencies exist"
                                              : "ORA-12992: cannot drop parent key column");
        if (IsTable(r, t))
            DropOrDisable(t.constraints, r.constraint, drop);  // saved with the table
        else
            DropOrDisable(ctx, r, drop);
    }
}

void CheckNoEnabledReferences(const OraDdlContext& ctx, const OraTableDef& t) {
    for (const Reference& r : ReferencingKeys(ctx, t.owner, t.name))
        if (r.enabled && !IsTable(r, t)) Fail("ORA-02266: unique/primary keys in table referenced by enabled foreign keys");
}

}  // namespace oraddl

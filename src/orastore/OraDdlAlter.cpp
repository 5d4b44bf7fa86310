// Indexes and ALTER TABLE: CREATE / DROP INDEX, and the column, constraint
// and rename changes, each of which rebuilds the SQLite table from the
// changed definition.
#include "orastore/OraDdlInternal.h"

#include "orastore/OraDialect.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>
#include <optional>

namespace oraddl {

// ---- INDEX ----

std::string SqliteIndexName(const std::string& name) { return "VELMO$INDEX$" + name; }

std::string SqliteCreateIndex(const OraIndexDef& x, const std::string& schema) {
    std::string sql = std::string("CREATE ") + (x.unique ? "UNIQUE " : "") + "INDEX " + SqlQuoteName(schema) + "." +
                      SqlQuoteName(SqliteIndexName(x.name)) + " ON " + SqlQuoteName(x.tableName) + " (";
    for (std::size_t i = 0; i < x.columns.size(); ++i)
        sql += (i ? ", " : "") + SqlQuoteName(x.columns[i].first) + (x.columns[i].second ? " DESC" : "");
    return sql + ")";
}

void CreateIndex(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    OraIndexDef x;
    x.unique = tk.AcceptWord("UNIQUE");
    tk.AcceptWord("BITMAP");
    tk.ExpectWord("INDEX", "ORA-00901: invalid CREATE command");
    std::tie(x.owner, x.name) = tk.NewQualifiedName(ctx.user, "ORA-00953: missing or invalid index name");
    tk.ExpectWord("ON", "ORA-00969: missing ON keyword");
    std::tie(x.tableOwner, x.tableName) = tk.QualifiedName(ctx.user);
    const OraTableDef t = LoadExistingTable(ctx, x.tableOwner, x.tableName);
    if (CatalogLoadIndex(ctx.db, x.owner, x.name)) Fail("ORA-00955: name is already used by an existing object");
    tk.ExpectSymbol("(", "ORA-00906: missing left parenthesis");
    do {
        // A column alone, then its direction; anything more is an expression.
        if (!(tk.IsSymbol(",", 1) || tk.IsSymbol(")", 1) || tk.IsWord("ASC", 1) || tk.IsWord("DESC", 1)))
            Fail("ORA-03001: unimplemented feature (an index on an expression)");
        std::string col = tk.Name();
        if (std::none_of(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& c) { return c.name == col; }))
            Fail("ORA-00904: \"" + col + "\": invalid identifier");
        bool desc = false;
        if (tk.AcceptWord("DESC")) desc = true; else tk.AcceptWord("ASC");
        x.columns.emplace_back(std::move(col), desc);
    } while (tk.AcceptSymbol(","));
    tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    tk.SkipToEnd();
    x.owner = x.tableOwner;  // an index lives with its table
    RunSql(ctx.db, SqliteCreateIndex(x, ctx.schemaOf(x.tableOwner)));
    CatalogSaveIndex(ctx.db, x);
    CatalogAddObject(ctx.db, x.owner, x.name, "INDEX");
}

void DropIndex(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("INDEX", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    std::optional<OraIndexDef> x = CatalogLoadIndex(ctx.db, owner, name);
    if (!x) Fail("ORA-01418: specified index does not exist");
    if (CatalogIsConstraintIndex(ctx.db, owner, name))
        Fail("ORA-02429: cannot drop index used for enforcement of unique/primary key");
    // under its own name, or under the index's name in a file not yet brought up to date
    const std::string schema = SqlQuoteName(ctx.schemaOf(x->tableOwner)) + ".";
    RunSql(ctx.db, "DROP INDEX IF EXISTS " + schema + SqlQuoteName(SqliteIndexName(name)));
    RunSql(ctx.db, "DROP INDEX IF EXISTS " + schema + SqlQuoteName(name));
    CatalogDeleteIndex(ctx.db, owner, name);
    CatalogDropObject(ctx.db, owner, name, "INDEX");
}

// ---- ALTER TABLE (the SQLite table is rebuilt from the changed definition) ----

// A key enabled NOVALIDATE over a non-unique index of the table leaves the
// rows there as they are and checks only new ones (the index serves it); with
// no such index the key gets its unique index, so the rows must be unique.
void MarkNewRowsOnlyKeys(const OraDdlContext& ctx, const std::string& owner, const std::string& table, OraTableDef& t,
                         const std::vector<std::pair<std::string, std::string>>& kept) {
    const std::vector<OraIndexDef> indexes = CatalogTableIndexes(ctx.db, owner, table);
    for (OraConstraintDef& k : t.constraints) {
        k.newRowsOnly = false;
        if ((k.type != 'P' && k.type != 'U') || !k.enabled || k.validated) continue;
        for (const OraIndexDef& x : indexes) {
            std::vector<std::string> cols;
            for (const auto& [col, desc] : x.columns) {
                auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
                cols.push_back(it == kept.end() ? col : it->first);
            }
            if (!x.unique && cols == k.columns) k.newRowsOnly = true;
        }
    }
}

// The triggers of keys checked on new rows only: a row whose key (not all
// NULL) repeats one there is refused as the unique index would refuse it.
void InstallKeyTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    for (const OraConstraintDef& k : t.constraints) {
        if (!k.newRowsOnly) continue;
        const std::string table = SqlQuoteName(t.name);
        std::string given, same, changed, cols;
        for (const std::string& c : k.columns) {
            const std::string q = SqlQuoteName(c);
            given += (given.empty() ? "" : " OR ") + std::string("NEW.") + q + " IS NOT NULL";
            same += " AND " + q + " IS NEW." + q;
            changed += (changed.empty() ? "" : " OR ") + std::string("NEW.") + q + " IS NOT OLD." + q;
            cols += (cols.empty() ? "" : ", ") + q;
        }
        const std::string raise = " BEGIN SELECT RAISE(ABORT, " +
                                  SqlQuoteText("ORA-00001: unique constraint (" + t.owner + "." + k.name + ") violated") +
                                  "); END";
        auto name = [&](const char* what) { return TableTriggerName(schema, "KEY", t.name, k.name, what); };
        RunSql(ctx.db, "CREATE TRIGGER " + name("INSERT") + " BEFORE INSERT ON " + table + " WHEN (" + given +
                           ") AND EXISTS (SELECT 1 FROM " + table + " WHERE 1" + same + ")" + raise);
        RunSql(ctx.db, "CREATE TRIGGER " + name("UPDATE") + " BEFORE UPDATE OF " + cols + " ON " + table + " WHEN (" +
                           changed + ") AND (" + given + ") AND EXISTS (SELECT 1 FROM " + table + " WHERE rowid <> OLD.rowid" +
                           same + ")" + raise);
    }
}

namespace {

// A key that starts to hold for the rows there finds them unique first, so
// that the error names it (Oracle's: NULLs match NULLs unless all are NULL).
void CheckKeyRows(const OraDdlContext& ctx, const std::string& schema, const OraTableDef& before, const OraTableDef& after,
                  const std::vector<std::pair<std::string, std::string>>& kept) {
    for (const OraConstraintDef& k : after.constraints) {
        if ((k.type != 'P' && k.type != 'U') || !k.enabled || k.newRowsOnly) continue;
        auto was = std::find_if(before.constraints.begin(), before.constraints.end(),
                                [&](const OraConstraintDef& b) { return b.name == k.name; });
        if (was != before.constraints.end() && was->enabled && !was->newRowsOnly) continue;
        std::string cols, given;
        bool known = true;
        for (const std::string& c : k.columns) {
            auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.first == c; });
            if (it == kept.end()) known = false;
            else {
                cols += (cols.empty() ? "" : ", ") + SqlQuoteName(it->second);
                given += (given.empty() ? "" : " OR ") + SqlQuoteName(it->second) + " IS NOT NULL";
            }
        }
        if (!known) continue;  // a new column: SQLite's own check stands
        SqlStmt dup(ctx.db, "SELECT 1 FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name) + " WHERE " + given +
                                " GROUP BY " + cols + " HAVING count(*) > 1 LIMIT 1");
        if (!dup.Step()) continue;
        const std::string full = after.owner + "." + k.name;
        Fail(k.type == 'P' ? "ORA-02437: cannot validate (" + full + ") - primary key violated"
                           : "ORA-02299: cannot validate (" + full + ") - duplicate keys found");
    }
}

void RebuildTable(const OraDdlContext& ctx, const OraTableDef& before, OraTableDef after,
                  const std::vector<std::pair<std::string, std::string>>& kept /* new name, old name */,
                  const char* notNullError) {
    const std::string schema = ctx.schemaOf(after.owner);
    CheckTableDef(after);
    ApplyKeyNotNull(after);
    OraTableDef was = before;
    MarkNewRowsOnlyKeys(ctx, before.owner, before.name, was, {});
    MarkNewRowsOnlyKeys(ctx, before.owner, before.name, after, kept);
    CheckKeyRows(ctx, schema, was, after, kept);
    const std::string temp = "VELMO$REBUILD";
    RunSql(ctx.db, SqliteCreateTable(after, schema, temp));
    std::string to, from;
    for (const auto& [newName, oldName] : kept) {
        to += (to.empty() ? "" : ", ") + SqlQuoteName(newName);
        from += (from.empty() ? "" : ", ") + SqlQuoteName(oldName);
    }
    if (!kept.empty())
        RunSql(ctx.db, "INSERT INTO " + SqlQuoteName(schema) + "." + SqlQuoteName(temp) + " (" + to + ") SELECT " + from +
                           " FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name),
               notNullError);
    RunSql(ctx.db, "DROP TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name));
    // Legacy renaming leaves the schema's views alone (they may name the table being rebuilt).
    RunSql(ctx.db, "PRAGMA legacy_alter_table = ON");
    RunSql(ctx.db, "ALTER TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(temp) + " RENAME TO " +
                       SqlQuoteName(after.name));
    RunSql(ctx.db, "PRAGMA legacy_alter_table = OFF");
    InstallTableTriggers(ctx, after, schema);
    ValidateChecks(ctx, after, before);
    // Indexes: renamed columns follow, indexes on dropped columns go.
    for (OraIndexDef x : CatalogTableIndexes(ctx.db, before.owner, before.name)) {
        if (CatalogIsKeyMadeIndex(ctx.db, x.owner, x.name)) {  // made again with its key
            CatalogDeleteIndex(ctx.db, x.owner, x.name);
            CatalogDropObject(ctx.db, x.owner, x.name, "INDEX");
            continue;
        }
        bool valid = true;
        for (auto& [col, desc] : x.columns) {
            auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
            if (it == kept.end()) valid = false; else col = it->first;
        }
        CatalogDeleteIndex(ctx.db, x.owner, x.name);
        if (!valid) {
            CatalogDropObject(ctx.db, x.owner, x.name, "INDEX");
            continue;
        }
        x.tableName = after.name;
        RunSql(ctx.db, SqliteCreateIndex(x, schema));
        CatalogSaveIndex(ctx.db, x);
    }
    if (after.name != before.name) {
        for (const char* sql : {R"(UPDATE "VELMO$CAT"."VELMO$OBJECTS" SET OBJECT_NAME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TABLE')",
                                R"(UPDATE "VELMO$CAT"."VELMO$TAB_COMMENTS" SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                                R"(UPDATE "VELMO$CAT"."VELMO$COL_COMMENTS" SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2)"}) {
            SqlStmt s(ctx.db, sql);
            s.Bind(1, before.owner).Bind(2, before.name).Bind(3, after.name);
            s.Run();
        }
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
        del.Bind(1, before.owner).Bind(2, before.name);
        del.Run();
        for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                                R"(DELETE FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)"}) {
            SqlStmt s(ctx.db, sql);
            s.Bind(1, before.owner).Bind(2, before.name);
            s.Run();
        }
    }
    CatalogSaveTable(ctx.db, after);
    DropForeignKeyTriggers(ctx, before, &after);
    InstallForeignKeyTriggers(ctx, after.owner, after.name);
    ValidateForeignKeys(ctx, after, before);
    // comments of dropped columns go, of renamed columns follow
    SqlStmt comments(ctx.db, R"(SELECT COLUMN_NAME, COMMENTS FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
    comments.Bind(1, after.owner).Bind(2, after.name);
    std::vector<std::pair<std::string, std::string>> old;
    while (comments.Step()) old.emplace_back(comments.Text(0), comments.Text(1));
    SqlStmt clear(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
    clear.Bind(1, after.owner).Bind(2, after.name);
    clear.Run();
    for (const auto& [col, text] : old) {
        auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
        if (it != kept.end() && !text.empty()) CatalogSetColumnComment(ctx.db, after.owner, after.name, it->first, text);
    }
    CatalogTouchObject(ctx.db, after.owner, after.name, "TABLE");
}

// The options of ALTER ... AS IDENTITY (...): START WITH n | LIMIT VALUE and
// INCREMENT BY n change the column's sequence.
void RestartIdentity(const OraDdlContext& ctx, const std::string& owner, const std::string& table, OraColumnDef& c,
                     const std::string& options) {
    Tokens tk(options);
    while (!tk.AtEnd()) {
        std::string field, value;
        if (tk.AcceptWord("START")) {
            tk.ExpectWord("WITH", "ORA-00905: missing keyword");
            field = "LAST_NUMBER";
            if (tk.AcceptWord("LIMIT")) {
                tk.ExpectWord("VALUE", "ORA-00905: missing keyword");
                SqlStmt top(ctx.db, "SELECT coalesce(max(" + SqlQuoteName(c.name) + "), 0) + 1 FROM " +
                                        SqlQuoteName(ctx.schemaOf(owner)) + "." + SqlQuoteName(table));
                top.Step();
                value = std::to_string(top.Int(0));
            }
        } else if (tk.AcceptWord("INCREMENT")) {
            tk.ExpectWord("BY", "ORA-00905: missing keyword");
            field = "INCREMENT_BY";
        } else if (tk.AcceptWord("CACHE") || tk.AcceptWord("MAXVALUE") || tk.AcceptWord("MINVALUE")) {
            tk.Next();
            continue;
        } else if (tk.AcceptWord("NOCACHE") || tk.AcceptWord("CYCLE") || tk.AcceptWord("NOCYCLE") || tk.AcceptWord("ORDER") ||
                   tk.AcceptWord("NOORDER") || tk.AcceptWord("NOMAXVALUE") || tk.AcceptWord("NOMINVALUE")) {
            continue;
        } else {
            Fail("ORA-00933: SQL command not properly ended");
        }
        if (value.empty()) {
            std::string sign;
            if (tk.AcceptSymbol("-")) sign = "-";
            const OraToken& t = tk.Next();
            std::optional<std::string> canon = CanonicalDecimal(sign + std::string(t.text));
            if (t.kind != OraTokKind::Number || !canon || canon->find('.') != std::string::npos) Fail("ORA-01722: invalid number");
            value = *canon;
        }
        SqlStmt up(ctx.db, "UPDATE \"VELMO$CAT\".\"VELMO$SEQUENCES\" SET " + field +
                               " = ?3 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2");
        up.Bind(1, owner).Bind(2, c.identitySequence).Bind(3, value);
        up.Run();
        if (field == "LAST_NUMBER") c.identityStart = value;
    }
}

// ---- the clauses of ALTER TABLE ----

// The table being altered: its definition before and after the clause, and
// which new column takes which old column's values (new name, old name).
struct Alteration {
    const OraDdlContext& ctx;
    std::string owner, name;
    OraTableDef before, after;
    std::vector<std::pair<std::string, std::string>> kept;
    bool modifying = false;  // columns may become NOT NULL: rows with NULLs fail as ORA-02296
};

// The constraints on the columns go with them, and those foreign keys refer
// to. A constraint also on a column that stays (a key of several columns, a
// CHECK comparing two), or a key foreign keys refer to, goes only with
// CASCADE CONSTRAINTS, which drops those foreign keys too.
void DropColumns(Alteration& a, const std::vector<std::string>& columns, bool cascade) {
    const OraTableDef was = a.after;
    for (const std::string& col : columns) {
        auto it = std::find_if(a.after.columns.begin(), a.after.columns.end(), [&](const OraColumnDef& c) { return c.name == col; });
        if (it == a.after.columns.end()) Fail("ORA-00904: \"" + col + "\": invalid identifier");
        a.after.columns.erase(it);
        std::erase_if(a.kept, [&](const auto& p) { return p.first == col; });
    }
    if (a.after.columns.empty()) Fail("ORA-12983: cannot drop all columns in a table");
    auto dropped = [&](const std::string& c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
    std::vector<std::string> gone;
    for (const OraConstraintDef& k : was.constraints) {
        const std::vector<std::string> on = k.type == 'C' ? CheckColumns(was, k.searchCondition) : k.columns;
        if (std::none_of(on.begin(), on.end(), dropped)) continue;
        if (!cascade && !std::all_of(on.begin(), on.end(), dropped))
            Fail("ORA-12991: column is referenced in a multi-column constraint");
        gone.push_back(k.name);
    }
    for (const OraConstraintDef& k : was.constraints)
        if ((k.type == 'P' || k.type == 'U') && std::find(gone.begin(), gone.end(), k.name) != gone.end())
            ReleaseKeyReferences(a.ctx, a.after, k.name, KeyRelease::DropColumn, cascade);
    std::erase_if(a.after.constraints,
                  [&](const OraConstraintDef& k) { return std::find(gone.begin(), gone.end(), k.name) != gone.end(); });
}

// ADD column | constraint, or ADD (several)
void AddClause(Alteration& a, Tokens& tk) {
    auto addOne = [&]() {
        if (tk.IsWord("CONSTRAINT") || tk.IsWord("PRIMARY") || tk.IsWord("UNIQUE") || tk.IsWord("CHECK") ||
            tk.IsWord("FOREIGN")) {
            std::string cname;
            if (tk.AcceptWord("CONSTRAINT")) cname = tk.Name();
            a.after.constraints.push_back(ParseTableConstraint(tk, a.ctx.user, cname));
        } else {
            ParseColumn(tk, a.ctx.user, a.after);
        }
    };
    if (tk.AcceptSymbol("(")) {
        do addOne(); while (tk.AcceptSymbol(","));
        tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    } else {
        addOne();
    }
    NameConstraints(a.ctx, a.after, a.before.constraints.size());  // the new ones, over the table as the clauses leave it
}

// DROP COLUMN c | DROP (columns) | DROP CONSTRAINT c | DROP PRIMARY KEY
void DropClause(Alteration& a, Tokens& tk) {
    if (tk.IsWord("COLUMN") || tk.IsSymbol("(")) {
        const std::vector<std::string> columns = tk.AcceptWord("COLUMN") ? std::vector<std::string>{tk.Name()} : NameList(tk);
        DropColumns(a, columns, tk.AcceptWord("CASCADE"));
    } else if (tk.AcceptWord("CONSTRAINT") || tk.IsWord("PRIMARY")) {
        const bool primary = tk.AcceptWord("PRIMARY");
        if (primary) tk.ExpectWord("KEY", "ORA-00905: missing keyword");
        const std::string cname = primary ? std::string() : tk.Name();
        auto it = std::find_if(a.after.constraints.begin(), a.after.constraints.end(), [&](const OraConstraintDef& k) {
            return primary ? k.type == 'P' : k.name == cname;
        });
        if (it == a.after.constraints.end())
            Fail(primary ? "ORA-02441: Cannot drop nonexistent primary key"
                         : "ORA-02443: Cannot drop constraint  - nonexistent constraint");
        const std::string key = it->name;
        if (it->type == 'P' || it->type == 'U') ReleaseKeyReferences(a.ctx, a.after, key, KeyRelease::Drop, tk.AcceptWord("CASCADE"));
        std::erase_if(a.after.constraints, [&](const OraConstraintDef& k) { return k.name == key; });
    } else {
        Fail("ORA-00905: missing keyword");
    }
    tk.SkipToEnd();  // CASCADE CONSTRAINTS, KEEP INDEX ...
}

// A new type for a column that holds values: a NUMBER stays a NUMBER and a
// non-number one, and a NUMBER's precision and scale only grow, so that no
// value changes (ORA-01439, ORA-01440, as on a server).
void CheckTypeChange(const Alteration& a, const OraColumnDef& was, const OraColumnDef& now) {
    const bool wasNumber = was.dataType == "NUMBER" || was.dataType == "FLOAT";
    const bool isNumber = now.dataType == "NUMBER" || now.dataType == "FLOAT";
    const bool narrower = was.dataType == "NUMBER" && now.dataType == "NUMBER" && (now.precision || now.scale) &&
                          (!(was.precision || was.scale) || now.scale.value_or(0) < was.scale.value_or(0) ||
                           now.precision.value_or(38) < was.precision.value_or(38));
    if (wasNumber == isNumber && !narrower) return;
    SqlStmt any(a.ctx.db, "SELECT 1 FROM " + SqlQuoteName(a.ctx.schemaOf(a.owner)) + "." + SqlQuoteName(a.name) + " WHERE " +
                              SqlQuoteName(was.name) + " IS NOT NULL LIMIT 1");
    if (!any.Step()) return;
    Fail(wasNumber != isNumber ? "ORA-01439: column to be modified must be empty to change datatype"
                               : "ORA-01440: column to be modified must be empty to decrease precision or scale");
}

// One column of MODIFY: [type] [DEFAULT expr] [NOT NULL | NULL], or its identity.
void ModifyColumn(Alteration& a, Tokens& tk) {
    const std::string col = tk.Name();
    auto it = std::find_if(a.after.columns.begin(), a.after.columns.end(), [&](const OraColumnDef& c) { return c.name == col; });
    if (it == a.after.columns.end()) Fail("ORA-00904: \"" + col + "\": invalid identifier");
    if (tk.IsWord("GENERATED")) {
        if (it->identity.empty()) Fail("ORA-30673: column to be modified is not an identity column");
        OraColumnDef spec = *it;
        ParseIdentity(tk, spec);
        it->identity = spec.identity;
        RestartIdentity(a.ctx, a.owner, a.name, *it, spec.identityOptions);
        return;
    }
    if (!tk.IsWord("DEFAULT") && !tk.IsWord("NOT") && !tk.IsWord("NULL") && !tk.IsSymbol(",") && !tk.IsSymbol(")") && !tk.AtEnd()) {
        OraColumnDef changed = ParseType(tk, col);
        CheckTypeChange(a, *it, changed);
        changed.nullable = it->nullable;
        changed.defaultText = it->defaultText;
        *it = changed;
    }
    if (tk.AcceptWord("DEFAULT")) {
        const std::size_t from = tk.Pos();
        while (!tk.AtEnd() && !tk.IsSymbol(",") && !tk.IsSymbol(")") && !tk.IsWord("NOT") && !tk.IsWord("NULL")) tk.Next();
        it->defaultText = std::string(tk.Span(from, tk.Pos()));
    }
    if (tk.IsWord("NOT") && tk.IsWord("NULL", 1)) {
        tk.Next();
        tk.Next();
        if (it->nullable) {
            it->nullable = false;
            OraConstraintDef k{CatalogNewConstraintName(a.ctx.db), 'C', {col}, SqlQuoteName(col) + " IS NOT NULL", {}, {}, true};
            a.after.constraints.push_back(k);
        }
    } else if (tk.AcceptWord("NULL")) {
        it->nullable = true;
        std::erase_if(a.after.constraints, [&](const OraConstraintDef& k) {
            return k.type == 'C' && k.columns == std::vector<std::string>{col} &&
                   k.searchCondition == SqlQuoteName(col) + " IS NOT NULL";
        });
    }
}

// MODIFY column ... | MODIFY (column ..., ...)
void ModifyClause(Alteration& a, Tokens& tk) {
    tk.Next();
    a.modifying = true;
    if (tk.AcceptSymbol("(")) {
        do ModifyColumn(a, tk); while (tk.AcceptSymbol(","));
        tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    } else {
        ModifyColumn(a, tk);
    }
}

// Puts the constraint `name` ENABLE or DISABLE, VALIDATE or NOVALIDATE.
// True when the statement is done; false when the table is to be rebuilt (a
// primary or unique key changes state).
bool ChangeConstraintState(Alteration& a, const std::string& name, bool enable, bool validate, bool cascade) {
    auto it = std::find_if(a.after.constraints.begin(), a.after.constraints.end(),
                           [&](const OraConstraintDef& k) { return k.name == name; });
    if (it->enabled == enable && it->validated == validate) return true;  // nothing changes
    if (!enable && validate) Fail(kDisableValidate);
    if (it->enabled && !enable && (it->type == 'P' || it->type == 'U')) {
        const std::string key = it->name;
        ReleaseKeyReferences(a.ctx, a.after, key, KeyRelease::Disable, cascade);
        it = std::find_if(a.after.constraints.begin(), a.after.constraints.end(),
                          [&](const OraConstraintDef& k) { return k.name == key; });
    }
    // NOVALIDATE leaves what was checked as it is; VALIDATE checks the rows now
    const bool recheck = enable && validate && !it->validated;
    if (it->enabled == enable && (it->type == 'C' || it->type == 'R' || !recheck)) {
        it->validated = validate;
        if (it->type == 'C') ValidateChecks(a.ctx, a.after, a.before);
        if (it->type == 'R') ValidateForeignKeys(a.ctx, a.after, a.before);
        CatalogSaveTable(a.ctx.db, a.after);
        CatalogTouchObject(a.ctx.db, a.owner, a.name, "TABLE");
        return true;
    }
    it->enabled = enable;
    it->validated = validate;
    if (it->type != 'C' && it->type != 'R') {
        a.modifying = true;
        return false;
    }
    const std::string notNull = it->columns.size() == 1 ? SqlQuoteName(it->columns[0]) + " IS NOT NULL" : std::string();
    const bool isNotNull = it->type == 'C' && !notNull.empty() && it->searchCondition == notNull;
    if (isNotNull)
        for (OraColumnDef& c : a.after.columns)
            if (c.name == it->columns[0]) c.nullable = !enable;
    const char type = it->type;
    if (type == 'C') {
        InstallCheckTriggers(a.ctx, a.after);
        ValidateChecks(a.ctx, a.after, a.before);
    }
    CatalogSaveTable(a.ctx.db, a.after);
    if (type == 'R') {
        InstallForeignKeyTriggers(a.ctx, a.owner, a.name);
        ValidateForeignKeys(a.ctx, a.after, a.before);
    }
    if (isNotNull)
        RebuildTable(a.ctx, a.before, std::move(a.after), a.kept, "ORA-02296: cannot enable constraint - null values found");
    else
        CatalogTouchObject(a.ctx.db, a.owner, a.name, "TABLE");
    return true;
}

// USING INDEX after a constraint's state: the index a key is to use, named,
// made by a CREATE INDEX in parentheses, or given by storage words. The
// store's key keeps its own index; the words are read past.
void SkipUsingIndex(Tokens& tk) {
    tk.ExpectWord("INDEX", "ORA-00905: missing keyword");
    while (!tk.AtEnd() && !tk.IsWord("EXCEPTIONS") && !tk.IsWord("CASCADE") && !tk.IsWord("KEEP") &&
           !tk.IsWord("DROP") && !tk.IsWord("ENABLE") && !tk.IsWord("DISABLE")) {
        if (tk.IsSymbol("(")) tk.Group(); else tk.Next();
    }
}

// The statement ends after a constraint's state clause: a further ENABLE or
// DISABLE clause is not taken, other words are no ALTER TABLE option. Read
// before the state changes, so that a refused statement changes nothing.
void ExpectStateClauseEnd(Tokens& tk) {
    if (tk.IsWord("ENABLE") || tk.IsWord("DISABLE"))
        Fail("ORA-03001: unimplemented feature (several ENABLE or DISABLE clauses in one ALTER TABLE)");
    if (!tk.AtEnd()) Fail("ORA-01735: invalid ALTER TABLE option");
}

// [MODIFY CONSTRAINT c | PRIMARY KEY] ENABLE|DISABLE [VALIDATE|NOVALIDATE]
// [CONSTRAINT c | PRIMARY KEY], or MODIFY CONSTRAINT c | PRIMARY KEY
// VALIDATE|NOVALIDATE (the constraint stays on or off); after MODIFY, RELY or
// NORELY before or after those words, or alone; then [USING INDEX ...]
// [CASCADE] [KEEP | DROP INDEX] and the statement's end. As
// ChangeConstraintState answers.
bool ConstraintStateClause(Alteration& a, Tokens& tk) {
    std::string target;
    bool primary = false;
    auto readTarget = [&]() {
        if (tk.AcceptWord("CONSTRAINT")) {
            target = tk.Name();
        } else if (tk.AcceptWord("PRIMARY")) {
            tk.ExpectWord("KEY", "ORA-00905: missing keyword");
            primary = true;
        }
    };
    const bool modify = tk.AcceptWord("MODIFY");
    if (modify) readTarget();
    // RELY and NORELY tell an optimizer whether to trust a constraint: taken, enforcement unchanged
    auto readRely = [&]() { return modify && (tk.AcceptWord("RELY") || tk.AcceptWord("NORELY")); };
    bool rely = readRely();
    // after MODIFY CONSTRAINT c, VALIDATE or NOVALIDATE alone keeps the constraint on or off
    std::optional<bool> enable;
    if (tk.AcceptWord("ENABLE")) enable = true; else if (tk.AcceptWord("DISABLE")) enable = false;
    std::optional<bool> validate;
    if (tk.AcceptWord("VALIDATE")) validate = true; else if (tk.AcceptWord("NOVALIDATE")) validate = false;
    rely = readRely() || rely;
    if (!enable && !(modify && (validate || rely))) Fail("ORA-00905: missing keyword");
    if (target.empty() && !primary) readTarget();
    if (target.empty() && !primary) {
        if (tk.AcceptWord("ALL")) {  // ALL TRIGGERS: triggers do not fire in the store
            tk.ExpectWord("TRIGGERS", "ORA-00905: missing keyword");
            ExpectStateClauseEnd(tk);
            return true;
        }
        Fail("ORA-00905: missing keyword");
    }
    if (tk.AcceptWord("USING")) SkipUsingIndex(tk);
    if (tk.IsWord("EXCEPTIONS")) Fail("ORA-03001: unimplemented feature (EXCEPTIONS INTO)");
    const bool cascade = tk.AcceptWord("CASCADE");
    if (tk.AcceptWord("KEEP") || tk.AcceptWord("DROP")) tk.ExpectWord("INDEX", "ORA-00905: missing keyword");
    ExpectStateClauseEnd(tk);
    auto it = std::find_if(a.after.constraints.begin(), a.after.constraints.end(), [&](const OraConstraintDef& k) {
        return primary ? k.type == 'P' : k.name == target;
    });
    if (it == a.after.constraints.end())
        Fail(primary ? "ORA-02441: Cannot drop nonexistent primary key"
                     : "ORA-02430: cannot enable constraint (" + a.owner + "." + target + ") - no such constraint");
    if (!enable && !validate) return true;  // RELY or NORELY alone
    return ChangeConstraintState(a, it->name, enable.value_or(it->enabled), validate.value_or(enable.value_or(it->enabled)),
                                 cascade);
}

// RENAME TO name | RENAME COLUMN a TO b
void RenameClause(Alteration& a, Tokens& tk) {
    if (tk.AcceptWord("TO")) {
        a.after.name = tk.NewName("ORA-00903: invalid table name");
        if (CatalogObjectType(a.ctx.db, a.owner, a.after.name)) Fail("ORA-00955: name is already used by an existing object");
        return;
    }
    tk.ExpectWord("COLUMN", "ORA-14155: missing PARTITION or SUBPARTITION keyword");
    const std::string from = tk.Name();
    tk.ExpectWord("TO", "ORA-00905: missing keyword");
    const std::string to = tk.NewName();
    auto it = std::find_if(a.after.columns.begin(), a.after.columns.end(), [&](const OraColumnDef& c) { return c.name == from; });
    if (it == a.after.columns.end()) Fail("ORA-00904: \"" + from + "\": invalid identifier");
    if (std::any_of(a.after.columns.begin(), a.after.columns.end(), [&](const OraColumnDef& c) { return c.name == to; }))
        Fail("ORA-00957: duplicate column name");
    it->name = to;
    for (OraConstraintDef& k : a.after.constraints) {
        for (std::string& c : k.columns)
            if (c == from) c = to;
        if (k.type == 'C') k.searchCondition = RenameInCondition(k.searchCondition, from, to);
    }
    for (auto& p : a.kept)
        if (p.first == from) p.first = to;
}

}  // namespace

void AlterTable(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("ALTER");
    tk.ExpectWord("TABLE", "ORA-00940: invalid ALTER command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const OraTableDef before = LoadExistingTable(ctx, owner, name);
    Alteration a{ctx, owner, name, before, before, {}, false};
    for (const OraColumnDef& c : a.before.columns) a.kept.emplace_back(c.name, c.name);
    if (tk.AcceptWord("ADD")) {
        AddClause(a, tk);
    } else if (tk.AcceptWord("DROP")) {
        DropClause(a, tk);
    } else if (tk.IsWord("MODIFY") && !tk.IsWord("CONSTRAINT", 1) && !tk.IsWord("PRIMARY", 1)) {
        ModifyClause(a, tk);
    } else if (tk.IsWord("ENABLE") || tk.IsWord("DISABLE") || tk.IsWord("MODIFY")) {
        if (ConstraintStateClause(a, tk)) return;
    } else if (tk.AcceptWord("RENAME")) {
        RenameClause(a, tk);
    } else {
        Fail("ORA-01735: invalid ALTER TABLE option");
    }
    if (!tk.AtEnd()) Fail("ORA-01735: invalid ALTER TABLE option");
    MakeIdentitySequences(ctx, a.after);  // an identity column added
    RebuildTable(ctx, a.before, std::move(a.after), a.kept,
                 a.modifying ? "ORA-02296: cannot enable constraint - null values found" : nullptr);
}

}  // namespace oraddl

// Materialized views and dimensions. A materialized view is a table filled by
// its query when it is made (none with BUILD DEFERRED), listed as a TABLE and
// a MATERIALIZED VIEW of the same name, as a server lists its container
// table; its refresh options are taken without effect. A dimension is kept in
// the catalog as an object of its own after its levels' tables are checked.
#include "orastore/OraDdlInternal.h"

#include "orastore/SqliteUtil.h"

namespace oraddl {

namespace {

bool HasObject(const OraDdlContext& ctx, const std::string& owner, const std::string& name, std::string_view type) {
    SqlStmt s(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type);
    return s.Step();
}

}  // namespace

void CreateMaterializedView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    tk.ExpectWord("MATERIALIZED", "ORA-00901: invalid CREATE command");
    tk.ExpectWord("VIEW", "ORA-00901: invalid CREATE command");
    OraTableDef t;
    std::tie(t.owner, t.name) = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(t.owner);
    if (CatalogObjectType(ctx.db, t.owner, t.name)) Fail("ORA-00955: name is already used by an existing object");
    std::vector<std::string> names;
    if (tk.IsSymbol("(")) names = NameList(tk);
    // BUILD, REFRESH, ON DEMAND/COMMIT, QUERY REWRITE, storage clauses: up to AS.
    bool deferred = false;
    while (!tk.AtEnd() && !tk.IsWord("AS")) {
        if (tk.IsWord("BUILD") && tk.IsWord("DEFERRED", 1)) deferred = true;
        if (tk.IsSymbol("(")) tk.Group();
        else tk.Next();
    }
    if (tk.AtEnd()) Fail("ORA-00905: missing keyword");
    CreateTableAsSelect(ctx, tk, t, schema, std::move(names));
    if (deferred) RunSql(ctx.db, "DELETE FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(t.name));
    CatalogAddObject(ctx.db, t.owner, t.name, "MATERIALIZED VIEW");
}

void DropMaterializedView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("MATERIALIZED", "ORA-00950: invalid DROP option");
    tk.ExpectWord("VIEW", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const bool preserve = tk.AcceptWord("PRESERVE");
    if (preserve) tk.ExpectWord("TABLE", "ORA-00905: missing keyword");
    if (!HasObject(ctx, owner, name, "MATERIALIZED VIEW")) Fail("ORA-12003: materialized view \"" + owner + "\".\"" + name + "\" does not exist");
    CatalogDropObject(ctx.db, owner, name, "MATERIALIZED VIEW");
    if (preserve) return;
    RunSql(ctx.db, "DROP TABLE " + SqlQuoteName(ctx.schemaOf(owner)) + "." + SqlQuoteName(name));
    CatalogDeleteTable(ctx.db, owner, name);
}

bool IsMaterializedView(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    return HasObject(ctx, owner, name, "MATERIALIZED VIEW");
}

void CreateDimension(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    tk.ExpectWord("DIMENSION", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name);
    if (existing && !(replace && *existing == "DIMENSION"))
        Fail("ORA-00955: name is already used by an existing object");
    if (!tk.IsWord("LEVEL")) Fail("ORA-00905: missing keyword");
    // LEVEL level IS [(]table.column[, ...][)]: each table must be there.
    while (!tk.AtEnd()) {
        if (!tk.AcceptWord("LEVEL")) {
            if (tk.IsSymbol("(")) tk.Group();
            else tk.Next();
            continue;
        }
        tk.Name();
        tk.ExpectWord("IS", "ORA-00905: missing keyword");
        const bool list = tk.AcceptSymbol("(");
        do {
            std::vector<std::string> parts{tk.Name()};
            while (tk.AcceptSymbol(".")) parts.push_back(tk.Name());
            if (parts.size() < 2 || parts.size() > 3) Fail("ORA-00904: : invalid identifier");
            const std::string tableOwner = parts.size() == 3 ? parts[0] : owner;
            const std::string& table = parts[parts.size() - 2];
            const std::optional<OraTableDef> def = CatalogLoadTable(ctx.db, tableOwner, table);
            if (!def) Fail("ORA-00942: table or view does not exist");
            bool found = false;
            for (const OraColumnDef& c : def->columns) found = found || c.name == parts.back();
            if (!found) Fail("ORA-00904: \"" + parts.back() + "\": invalid identifier");
        } while (list && tk.AcceptSymbol(","));
        if (list) tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    }
    if (existing) CatalogTouchObject(ctx.db, owner, name, "DIMENSION");
    else CatalogAddObject(ctx.db, owner, name, "DIMENSION");
}

void DropDimension(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("DIMENSION", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    if (!HasObject(ctx, owner, name, "DIMENSION")) Fail("ORA-30333: dimension does not exist");
    CatalogDropObject(ctx.db, owner, name, "DIMENSION");
}

}  // namespace oraddl

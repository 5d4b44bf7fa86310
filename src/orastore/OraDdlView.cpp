// Sequences, views and synonyms: CREATE / DROP SEQUENCE, VIEW and
// [PUBLIC] SYNONYM, and the TEMP views each new session installs.
#include "orastore/OraDdlInternal.h"
#include "orastore/OraErrors.h"

#include "orastore/OraDialect.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <memory>
#include <optional>
#include <tuple>

namespace oraddl {

// ---- sequences ----

void CreateSequence(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    tk.ExpectWord("SEQUENCE", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.NewQualifiedName(ctx.user, "ORA-02277: invalid sequence name");
    ctx.schemaOf(owner);
    if (CatalogObjectType(ctx.db, owner, name)) Fail("ORA-00955: name is already used by an existing object");
    auto number = [&]() -> std::string {
        std::string text;
        if (tk.AcceptSymbol("-")) text = "-";
        else tk.AcceptSymbol("+");
        const OraToken& t = tk.Next();
        if (t.kind != OraTokKind::Number) Fail("ORA-01722: invalid number");
        std::optional<std::string> canon = CanonicalDecimal(text + std::string(t.text));
        if (!canon || canon->find('.') != std::string::npos) Fail("ORA-01722: invalid number");
        return *canon;
    };
    std::string increment = "1", start, minValue, maxValue, cache = "20", cycle = "N", order = "N";
    while (!tk.AtEnd()) {
        if (tk.AcceptWord("INCREMENT")) {
            tk.ExpectWord("BY", "ORA-00905: missing keyword");
            increment = number();
            if (increment == "0") Fail("ORA-04002: INCREMENT must be a non-zero integer");
        } else if (tk.AcceptWord("START")) {
            tk.ExpectWord("WITH", "ORA-00905: missing keyword");
            start = number();
        } else if (tk.AcceptWord("MAXVALUE")) maxValue = number();
        else if (tk.AcceptWord("MINVALUE")) minValue = number();
        else if (tk.AcceptWord("NOMAXVALUE")) maxValue.clear();
        else if (tk.AcceptWord("NOMINVALUE")) minValue.clear();
        else if (tk.AcceptWord("CYCLE")) cycle = "Y";
        else if (tk.AcceptWord("NOCYCLE")) cycle = "N";
        else if (tk.AcceptWord("CACHE")) cache = number();
        else if (tk.AcceptWord("NOCACHE")) cache = "0";
        else if (tk.AcceptWord("ORDER")) order = "Y";
        else if (tk.AcceptWord("NOORDER")) order = "N";
        else Fail("ORA-00933: SQL command not properly ended");
    }
    const bool descending = increment[0] == '-';
    if (minValue.empty()) minValue = descending ? "-999999999999999999999999999" : "1";
    if (maxValue.empty()) maxValue = descending ? "-1" : "9999999999999999999999999999";
    if (start.empty()) start = descending ? maxValue : minValue;
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SEQUENCES" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))");
    ins.Bind(1, owner).Bind(2, name).Bind(3, minValue).Bind(4, maxValue).Bind(5, increment).Bind(6, cycle).Bind(7, order);
    ins.Bind(8, cache).Bind(9, start);
    ins.Run();
    CatalogAddObject(ctx.db, owner, name, "SEQUENCE");
}

void DropSequence(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("SEQUENCE", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SEQUENCES" WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
    del.Bind(1, owner).Bind(2, name);
    del.Run();
    if (sqlite3_changes(ctx.db) == 0) Fail("ORA-02289: sequence does not exist");
    CatalogDropObject(ctx.db, owner, name, "SEQUENCE");
}

// ---- views and synonyms ----
//
// A view or a private synonym whose query reads only its owner's schema is an
// SQLite view in that schema's file, so OWNER.NAME reaches it from every
// session. One that reads other schemas or the dictionary (which SQLite does
// not allow in a schema file), and every public synonym, is a TEMP view made
// on each connection of its owner (public: of everyone) by
// InstallSessionViews.

// The column of a view as the dictionary shows it, from SQLite's declared type.
OraColumnDef ColumnFromDeclared(const std::string& name, const char* declared) {
    const std::string decl = declared ? OraUpperAscii(declared) : std::string();
    OraColumnDef c;
    c.name = name;
    auto fallback = [&]() {
        c.dataType = "VARCHAR2";
        c.dataLength = c.charLength = 4000;
        c.charUsed = "B";
        return c;
    };
    if (decl.empty() || decl == "TEXT") return fallback();
    if (decl == "INTEGER" || decl == "INT") {
        c.dataType = "NUMBER";
        c.dataLength = 22;
        return c;
    }
    if (decl.rfind("NUMBER_BITS(", 0) == 0) {
        c.dataType = "FLOAT";
        c.dataLength = 22;
        c.precision = TextToInt64(decl.substr(12));
        return c;
    }
    if (decl.rfind("RAW_TEXT(", 0) == 0) {
        c.dataType = "RAW";
        c.dataLength = TextToInt64(decl.substr(9));
        return c;
    }
    const std::pair<const char*, const char*> special[] = {{"LONG_TEXT", "LONG"}, {"LONG_RAW_BLOB", "LONG RAW"}, {"ROWID_TEXT", "ROWID"}};
    for (const auto& [from, to] : special)
        if (decl == from) {
            c.dataType = to;
            c.dataLength = decl == "ROWID_TEXT" ? 10 : 0;
            return c;
        }
    try {
        Tokens tk(decl);
        OraColumnDef parsed = ParseType(tk, name);
        if (tk.AtEnd()) return parsed;
    } catch (const DbProviderError&) {
        // A declaration the type reader does not take shows as VARCHAR2(4000), as an unknown one.
    }
    return fallback();
}

namespace {

// Prepares SELECT * of an SQLite view and reads its columns; false when SQLite cannot resolve it.
bool ReadViewColumns(sqlite3* db, const std::string& from, std::vector<OraColumnDef>& columns, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT * FROM " + from;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    columns.clear();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        columns.push_back(ColumnFromDeclared(sqlite3_column_name(stmt, i), sqlite3_column_decltype(stmt, i)));
    sqlite3_finalize(stmt);
    return true;
}

void DropSqliteView(sqlite3* db, const std::string& schema, const std::string& name) {
    sqlite3_exec(db, ("DROP VIEW IF EXISTS " + SqlQuoteName(schema) + "." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("DROP VIEW IF EXISTS temp." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
}

// Makes the SQLite view of an Oracle view or synonym: in the owner's schema
// when SQLite can resolve it there, else as a TEMP view of this session.
// Returns its columns; throws the query's error when neither resolves.
std::vector<OraColumnDef> MakeSqliteView(const OraDdlContext& ctx, const std::string& owner, const std::string& name,
                                         const std::string& columnList, const std::string& query, bool allowPersistent) {
    const std::string schema = ctx.schemaOf(owner);
    std::vector<OraColumnDef> columns;
    std::string error;
    if (allowPersistent) {
        const std::string create = "CREATE VIEW " + SqlQuoteName(schema) + "." + SqlQuoteName(name) + columnList + " AS " + query;
        if (sqlite3_exec(ctx.db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            ReadViewColumns(ctx.db, SqlQuoteName(schema) + "." + SqlQuoteName(name), columns, error))
            return columns;
        sqlite3_exec(ctx.db, ("DROP VIEW IF EXISTS " + SqlQuoteName(schema) + "." + SqlQuoteName(name)).c_str(), nullptr,
                     nullptr, nullptr);
    }
    if (owner != ctx.user) Fail("ORA-01031: insufficient privileges");
    RunSql(ctx.db, "CREATE TEMP VIEW " + SqlQuoteName(name) + columnList + " AS " + query);
    if (!ReadViewColumns(ctx.db, "temp." + SqlQuoteName(name), columns, error)) {
        sqlite3_exec(ctx.db, ("DROP VIEW IF EXISTS temp." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
        Fail(OraErrorText(SQLITE_ERROR, error, OraErrorContext{ctx.db, ctx.user, query}));
    }
    return columns;
}

void DeleteViewRows(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1 AND VIEW_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'VIEW')"}) {
        SqlStmt s(ctx.db, sql);
        s.Bind(1, owner).Bind(2, name);
        s.Run();
    }
}

}  // namespace

namespace {

// The declared type of a column of a table or view the query names (schema
// empty: the owner's), as SQLite keeps it, with a CHAR's length unit; empty
// for none.
std::string DeclaredType(const OraDdlContext& ctx, const std::string& owner, const std::string& schema,
                         const std::string& table, const std::string& column) {
    std::string file;
    try {
        file = ctx.schemaOf(schema.empty() ? owner : schema);
    } catch (const DbProviderError&) {
        return {};  // no such user: the query itself fails later
    }
    const std::string sql = "SELECT * FROM " + SqlQuoteName(file) + "." + SqlQuoteName(table);
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(ctx.db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) return {};
    for (int i = 0; i < sqlite3_column_count(raw); ++i) {
        const char* name = sqlite3_column_name(raw, i);
        const char* declared = sqlite3_column_decltype(raw, i);
        if (name && declared && column == name)
            return CatalogDeclaredWithUnit(ctx.db, schema.empty() ? owner : schema, table, column, declared);
    }
    return {};
}

}  // namespace

// The query's SQLite text. Texts are not read as dates here (that follows the
// session's format, not the creator's), but FF gives a TIMESTAMP column's precision.
std::string ViewQuery(const OraDdlContext& ctx, const std::string& owner, std::string_view text, std::vector<char>* kinds) {
    DialectContext dialect{owner, {}};
    dialect.columnFraction = [&ctx, &owner](const std::string& schema, const std::string& table, const std::string& column) {
        const std::string declared = DeclaredType(ctx, owner, schema, table, column);
        return declared.empty() ? -1 : TimestampFraction(declared);
    };
    dialect.columnType = [&ctx, &owner](const std::string& schema, const std::string& table, const std::string& column) {
        return DeclaredType(ctx, owner, schema, table, column);
    };
    return PrepareLiterals(RewriteOracleSql(text, dialect, kinds));
}

void CreateView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    if (tk.AcceptWord("NO")) tk.ExpectWord("FORCE", "ORA-00922: missing or invalid option");
    else tk.AcceptWord("FORCE");
    tk.AcceptWord("EDITIONING");
    tk.ExpectWord("VIEW", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(owner);
    std::string columnList;
    std::vector<std::string> aliases;
    if (tk.IsSymbol("(")) {
        aliases = NameList(tk);
        for (std::size_t i = 0; i < aliases.size(); ++i) columnList += (i ? ", " : " (") + SqlQuoteName(aliases[i]);
        columnList += ")";
    }
    tk.ExpectWord("AS", "ORA-00905: missing keyword");
    std::string_view text = tk.Rest();
    tk.SkipToEnd();
    // WITH READ ONLY / WITH CHECK OPTION [CONSTRAINT name] at the end are not kept in
    // the query: they are the view's constraint (type O / V).
    std::optional<OraConstraintDef> viewConstraint;
    {
        const std::vector<OraToken> t = OraLexSignificant(text);
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (OraIsWord(t[i], "WITH") && (OraIsWord(t[i + 1], "READ") || OraIsWord(t[i + 1], "CHECK")) &&
                (t.size() - i <= 5)) {
                OraConstraintDef k;
                k.type = OraIsWord(t[i + 1], "READ") ? 'O' : 'V';
                if (i + 4 < t.size() && OraIsWord(t[i + 3], "CONSTRAINT")) k.name = OraNameOf(t[i + 4]);
                viewConstraint = k;
                text = text.substr(0, static_cast<std::size_t>(t[i].text.data() - text.data()));
                break;
            }
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
            text.remove_suffix(1);
    }
    if (OraLexSignificant(text).empty()) Fail("ORA-00936: missing expression");
    if (std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name)) {
        if (*existing != "VIEW" || !replace) Fail("ORA-00955: name is already used by an existing object");
        DropSqliteView(ctx.db, schema, name);
        DeleteViewRows(ctx, owner, name);
    }
    OraTableDef def;
    def.owner = owner;
    def.name = name;
    def.columns = MakeSqliteView(ctx, owner, name, columnList, ViewQuery(ctx, owner, text), true);
    if (viewConstraint) {
        if (viewConstraint->name.empty()) {
            viewConstraint->name = CatalogNewConstraintName(ctx.db);
            viewConstraint->generatedName = true;
        } else if (CatalogConstraintExists(ctx.db, owner, viewConstraint->name)) {
            Fail("ORA-02264: name already used by an existing constraint");
        }
        def.constraints.push_back(*viewConstraint);
    }
    CatalogSaveTable(ctx.db, def);
    SqlStmt v(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$VIEWS" VALUES (?1, ?2, ?3))");
    v.Bind(1, owner).Bind(2, name).Bind(3, text);
    v.Run();
    CatalogAddObject(ctx.db, owner, name, "VIEW");
    CatalogSetTableComment(ctx.db, owner, name, "");  // the row USER_TAB_COMMENTS shows
}

void DropView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("VIEW", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    tk.AcceptWord("CASCADE") && tk.AcceptWord("CONSTRAINTS");
    if (CatalogObjectType(ctx.db, owner, name) != std::optional<std::string>("VIEW"))
        Fail("ORA-00942: table or view does not exist");
    DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
    DeleteViewRows(ctx, owner, name);
}

namespace {

// The query of a synonym's view: the target in its owner's schema.
std::string SynonymQuery(const OraDdlContext& ctx, const std::string& tableOwner, const std::string& table) {
    return "SELECT * FROM " + SqlQuoteName(ctx.schemaOf(tableOwner)) + "." + SqlQuoteName(table);
}

}  // namespace

void CreateSynonym(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    const bool isPublic = tk.AcceptWord("PUBLIC");
    tk.ExpectWord("SYNONYM", "ORA-00901: invalid CREATE command");
    std::string owner, name;
    if (isPublic) {
        owner = "PUBLIC";
        name = tk.Name();
    } else {
        std::tie(owner, name) = tk.QualifiedName(ctx.user);
        ctx.schemaOf(owner);
    }
    tk.ExpectWord("FOR", "ORA-00905: missing keyword");
    auto [tableOwner, table] = tk.QualifiedName(ctx.user);
    std::string link;
    if (tk.AcceptSymbol("@")) {
        link = tk.Name();
        while (tk.AcceptSymbol(".")) link += "." + tk.Name();
    }
    if (owner == tableOwner && name == table) Fail("ORA-01471: cannot create a synonym with same name as object");
    const std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name);
    if (existing) {
        if (*existing != "SYNONYM" || !replace) Fail("ORA-00955: name is already used by an existing object");
        if (owner != "PUBLIC") DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SYNONYMS" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
        del.Bind(1, owner).Bind(2, name);
        del.Run();
        CatalogDropObject(ctx.db, owner, name, "SYNONYM");
    }
    // The SQLite view: in the owner's schema for a target there; else a TEMP view of this session.
    if (link.empty() && owner != "PUBLIC") {
        try {
            const bool local = tableOwner == owner;
            MakeSqliteView(ctx, owner, name, "", local ? "SELECT * FROM " + SqlQuoteName(table) : SynonymQuery(ctx, tableOwner, table),
                           local);
        } catch (const DbProviderError&) {
            // Oracle accepts a synonym for an object that does not exist (yet).
        }
    }
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SYNONYMS" VALUES (?1, ?2, ?3, ?4, ?5))");
    ins.Bind(1, owner).Bind(2, name).Bind(3, tableOwner).Bind(4, table);
    if (link.empty()) ins.BindNull(5); else ins.Bind(5, link);
    ins.Run();
    CatalogAddObject(ctx.db, owner, name, "SYNONYM");
}

void DropSynonym(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    const bool isPublic = tk.AcceptWord("PUBLIC");
    tk.ExpectWord("SYNONYM", "ORA-00950: invalid DROP option");
    std::string owner, name;
    if (isPublic) {
        owner = "PUBLIC";
        name = tk.Name();
    } else {
        std::tie(owner, name) = tk.QualifiedName(ctx.user);
    }
    tk.AcceptWord("FORCE");
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SYNONYMS" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
    del.Bind(1, owner).Bind(2, name);
    del.Run();
    if (sqlite3_changes(ctx.db) == 0) Fail("ORA-01434: private synonym to be dropped does not exist");
    CatalogDropObject(ctx.db, owner, name, "SYNONYM");
    if (owner != "PUBLIC") DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
}

}  // namespace oraddl

using namespace oraddl;

void InstallSessionViews(const OraDdlContext& ctx) {
    // The user's views and synonyms that are not SQLite views of the schema file.
    std::vector<std::tuple<std::string, std::string, std::string>> wanted;  // name, query, column list
    {
        SqlStmt v(ctx.db, R"(SELECT VIEW_NAME, TEXT FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1)");
        v.Bind(1, ctx.user);
        while (v.Step()) wanted.emplace_back(v.Text(0), ViewQuery(ctx, ctx.user, v.Text(1)), std::string());
    }
    {
        SqlStmt s(ctx.db, R"(SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM "VELMO$CAT"."VELMO$SYNONYMS"
                             WHERE (OWNER = ?1 OR OWNER = 'PUBLIC') AND DB_LINK IS NULL ORDER BY OWNER = 'PUBLIC')");
        s.Bind(1, ctx.user);
        while (s.Step()) {
            const std::string owner = s.Text(0), name = s.Text(1), tableOwner = s.Text(2), table = s.Text(3);
            // a public synonym never hides the user's own object of that name
            if (owner == "PUBLIC" && CatalogObjectType(ctx.db, ctx.user, name)) continue;
            try {
                wanted.emplace_back(name, SynonymQuery(ctx, tableOwner, table), std::string());
            } catch (const DbProviderError&) {
                // A synonym whose target cannot be reached gets no view now; the
                // catalog row stays, and a statement that names it fails then.
            }
        }
    }
    for (const auto& [name, query, columns] : wanted) {
        bool inSchema = false;
        {
            SqlStmt has(ctx.db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'view' AND name = ?1");
            has.Bind(1, name);
            inSchema = has.Step();
        }
        if (inSchema) continue;
        const std::string create = "CREATE TEMP VIEW IF NOT EXISTS " + SqlQuoteName(name) + columns + " AS " + query;
        sqlite3_exec(ctx.db, create.c_str(), nullptr, nullptr, nullptr);  // a broken view fails when it is read
    }
}

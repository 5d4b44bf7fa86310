// PL/SQL units and triggers: CREATE / DROP of procedures, functions,
// packages, triggers and types, kept as source lines, and ALTER TRIGGER.
#include "orastore/OraDdlInternal.h"

#include "orastore/SqliteUtil.h"

#include <optional>

namespace oraddl {

// ---- PL/SQL units: kept as source (not compiled), VALID ----

// CREATE [OR REPLACE] [EDITIONABLE|NONEDITIONABLE] PROCEDURE|FUNCTION|PACKAGE [BODY]|TRIGGER|TYPE [BODY] [owner.]name ...
void CreatePlsql(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    if (!tk.AcceptWord("EDITIONABLE")) tk.AcceptWord("NONEDITIONABLE");
    const std::string_view source = tk.Rest();
    std::string type = OraUpperAscii(tk.Next().text);
    if ((type == "PACKAGE" || type == "TYPE") && tk.AcceptWord("BODY")) type += " BODY";
    auto [owner, name] = tk.QualifiedName(ctx.user);
    ctx.schemaOf(owner);
    tk.SkipToEnd();
    if (std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name)) {
        if (*existing != type && type.find(" BODY") == std::string::npos)
            Fail("ORA-00955: name is already used by an existing object");
    }
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    has.Bind(1, owner).Bind(2, name).Bind(3, type);
    const bool exists = has.Step();
    if (exists && !replace) Fail("ORA-00955: name is already used by an existing object");
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3)");
    del.Bind(1, owner).Bind(2, name).Bind(3, type);
    del.Run();
    // One row per line, each line with its line end but the last, as the dictionary shows source.
    std::string_view text = source;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SOURCE" VALUES (?1, ?2, ?3, ?4, ?5))");
    std::int64_t line = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string row(text.substr(pos, end - pos));
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (!last) row += '\n';
        ins.Reset();
        ins.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, ++line).Bind(5, row);
        ins.Run();
        pos = end + 1;
    }
    if (exists) CatalogTouchObject(ctx.db, owner, name, type);
    else CatalogAddObject(ctx.db, owner, name, type);
}

void DropPlsql(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    std::string type = OraUpperAscii(tk.Next().text);
    if ((type == "PACKAGE" || type == "TYPE") && tk.AcceptWord("BODY")) type += " BODY";
    auto [owner, name] = tk.QualifiedName(ctx.user);
    tk.AcceptWord("FORCE");
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    has.Bind(1, owner).Bind(2, name).Bind(3, type);
    if (!has.Step()) Fail("ORA-04043: object " + name + " does not exist");
    // Dropping a package (or type) drops its body too.
    for (const std::string& t : type == "PACKAGE" || type == "TYPE" ? std::vector<std::string>{type, type + " BODY"}
                                                                    : std::vector<std::string>{type}) {
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3)");
        del.Bind(1, owner).Bind(2, name).Bind(3, t);
        del.Run();
        CatalogDropObject(ctx.db, owner, name, t);
    }
}

// ALTER TRIGGER [owner.]name ENABLE | DISABLE | COMPILE: triggers never fire
// in the store, so only the trigger's existence is checked.
void AlterTrigger(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("ALTER");
    tk.ExpectWord("TRIGGER", "ORA-00940: invalid ALTER command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TRIGGER')");
    has.Bind(1, owner).Bind(2, name);
    if (!has.Step()) Fail("ORA-04080: trigger '" + name + "' does not exist");
    if (!tk.AcceptWord("ENABLE") && !tk.AcceptWord("DISABLE")) {
        tk.ExpectWord("COMPILE", "ORA-00922: missing or invalid option");
        tk.SkipToEnd();
    }
    CatalogTouchObject(ctx.db, owner, name, "TRIGGER");
}

}  // namespace oraddl

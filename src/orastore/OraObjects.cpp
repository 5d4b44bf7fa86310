#include "orastore/OraObjects.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraTokenCursor.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <set>
#include "platform/GccWarnings.h"

namespace {

using Tokens = OraTokenCursor;

[[noreturn]] void Fail(const std::string& text) { throw DbProviderError(text); }

constexpr const char* kPublic = "PUBLIC";

void RunStmt(sqlite3* db, const char* sql, std::initializer_list<std::string_view> args) {
    SqlStmt s(db, sql);
    int i = 1;
    for (std::string_view a : args) s.Bind(i++, a);
    s.Run();
}

bool ObjectExists(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type) {
    SqlStmt s(db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type);
    return s.Step();
}

// OR REPLACE, [NO]FORCE, EDITIONABLE / NONEDITIONABLE after CREATE.
struct CreateHead {
    bool orReplace = false;
    bool isPublic = false;
};

CreateHead ReadCreateHead(Tokens& tk) {
    CreateHead h;
    tk.ExpectWord("CREATE", "ORA-00900: invalid SQL statement");
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        h.orReplace = true;
    }
    for (;;) {
        if (tk.AcceptWord("FORCE") || tk.AcceptWord("EDITIONABLE") || tk.AcceptWord("NONEDITIONABLE") ||
            tk.AcceptWord("SHARED"))
            continue;
        if (tk.IsWord("NO") && tk.IsWord("FORCE", 1)) {
            tk.Next();
            tk.Next();
            continue;
        }
        if (tk.AcceptWord("PUBLIC")) {
            h.isPublic = true;
            continue;
        }
        return h;
    }
}

// A database link name: words joined by points (REMOTE.EXAMPLE.COM).
std::string LinkName(Tokens& tk) {
    std::string name = tk.Name("ORA-02010: missing host connect string");
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    while (tk.AcceptSymbol(".")) name += "." + tk.Name("ORA-02010: missing host connect string");
    VELMO_STRING_COPY_WARNINGS_ON
    return name;
}

// ---- references (for USER_DEPENDENCIES) ----

void CatalogDeleteReferences(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type) {
    SqlStmt s(db, R"(DELETE FROM "VELMO$CAT"."VELMO$REFERENCES" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type);
    s.Run();
}


// Every name the text uses, with the owner it was written with: a word or
// quoted name, and OWNER.NAME pairs. Names that match no object simply find
// nothing when the dictionary joins them with the objects.
void SaveReferences(sqlite3* db, const std::string& owner, const std::string& name, const std::string& type,
                    std::string_view text) {
    CatalogDeleteReferences(db, owner, name, type);
    const std::vector<OraToken> t = OraLexSignificant(text);
    std::set<std::pair<std::string, std::string>> refs;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i].kind != OraTokKind::Word && t[i].kind != OraTokKind::Quoted) continue;
        if (i > 0 && t[i - 1].kind == OraTokKind::Symbol && t[i - 1].text == ".") continue;  // the second part
        const std::string first = OraNameOf(t[i]);
        if (first.empty() || first.size() > 128) continue;
        refs.emplace(std::string(), first);
        if (i + 2 < t.size() && t[i + 1].kind == OraTokKind::Symbol && t[i + 1].text == "." &&
            (t[i + 2].kind == OraTokKind::Word || t[i + 2].kind == OraTokKind::Quoted))
            refs.emplace(first, OraNameOf(t[i + 2]));
    }
    SqlStmt ins(db, R"(INSERT INTO "VELMO$CAT"."VELMO$REFERENCES" (OWNER, NAME, TYPE, REF_OWNER, REF_NAME)
                       VALUES (?1, ?2, ?3, ?4, ?5))");
    for (const auto& [refOwner, refName] : refs) {
        ins.Reset();
        ins.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(5, refName);
        if (refOwner.empty()) ins.BindNull(4); else ins.Bind(4, refOwner);
        ins.Run();
    }
}

// ---- database links and clusters ----

void CreateDatabaseLink(const OraDdlContext& ctx, std::string_view sql) {
    Tokens tk(sql);
    const CreateHead head = ReadCreateHead(tk);
    if (head.orReplace) Fail("ORA-00922: missing or invalid option");
    tk.ExpectWord("DATABASE", "ORA-00901: invalid CREATE command");
    tk.ExpectWord("LINK", "ORA-00901: invalid CREATE command");
    const std::string owner = head.isPublic ? std::string(kPublic) : ctx.user;
    const std::string name = LinkName(tk);
    std::string user, host;
    if (tk.AcceptWord("CONNECT")) {
        tk.ExpectWord("TO", "ORA-00905: missing keyword");
        if (!tk.AcceptWord("CURRENT_USER")) {
            user = tk.Name();
            tk.ExpectWord("IDENTIFIED", "ORA-00905: missing keyword");
            tk.ExpectWord("BY", "ORA-00905: missing keyword");
            // The password is read and dropped: the store never keeps it.
            tk.Next();
        }
    }
    if (tk.AcceptWord("USING")) {
        const OraToken& t = tk.Next();
        if (t.kind != OraTokKind::String) Fail("ORA-01780: string literal required");
        host = OraStringValue(t);
    }
    if (ObjectExists(ctx.db, owner, name, "DATABASE LINK")) Fail("ORA-02011: duplicate database link name");
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$DB_LINKS" (OWNER, DB_LINK, USERNAME, HOST, CREATED)
                           VALUES (?1, ?2, ?3, ?4, ?5))");
    ins.Bind(1, owner).Bind(2, name);
    if (user.empty()) ins.BindNull(3); else ins.Bind(3, user);
    if (host.empty()) ins.BindNull(4); else ins.Bind(4, host);
    ins.Bind(5, CatalogNow());
    ins.Run();
    CatalogAddObject(ctx.db, owner, name, "DATABASE LINK");
}

void DropDatabaseLink(const OraDdlContext& ctx, Tokens& tk, bool isPublic) {
    tk.ExpectWord("DATABASE", "ORA-00950: invalid DROP option");
    tk.ExpectWord("LINK", "ORA-00950: invalid DROP option");
    const std::string owner = isPublic ? std::string(kPublic) : ctx.user;
    const std::string name = LinkName(tk);
    if (!ObjectExists(ctx.db, owner, name, "DATABASE LINK")) Fail("ORA-02024: database link not found");
    RunStmt(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$DB_LINKS" WHERE OWNER = ?1 AND DB_LINK = ?2)", {owner, name});
    CatalogDropObject(ctx.db, owner, name, "DATABASE LINK");
}

void CreateCluster(const OraDdlContext& ctx, std::string_view sql) {
    Tokens tk(sql);
    const CreateHead head = ReadCreateHead(tk);
    if (head.orReplace || head.isPublic) Fail("ORA-00922: missing or invalid option");
    tk.ExpectWord("CLUSTER", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    ctx.schemaOf(owner);
    tk.Group();      // the cluster key columns
    tk.SkipToEnd();  // SIZE, storage, HASHKEYS ...
    if (CatalogObjectType(ctx.db, owner, name)) Fail("ORA-00955: name is already used by an existing object");
    CatalogAddObject(ctx.db, owner, name, "CLUSTER");
}

void DropCluster(const OraDdlContext& ctx, Tokens& tk) {
    tk.ExpectWord("CLUSTER", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    tk.SkipToEnd();  // INCLUDING TABLES [CASCADE CONSTRAINTS]
    if (!ObjectExists(ctx.db, owner, name, "CLUSTER")) Fail("ORA-00943: cluster does not exist");
    CatalogDropObject(ctx.db, owner, name, "CLUSTER");
}

// ---- dispatch ----

// The kind word after CREATE [OR REPLACE] [options], or after DROP [PUBLIC].
std::string KindWord(const std::vector<OraToken>& t, std::size_t i) {
    for (; i < t.size(); ++i) {
        const std::string w = OraUpperAscii(t[i].text);
        if (w == "OR" || w == "REPLACE" || w == "FORCE" || w == "NO" || w == "EDITIONABLE" || w == "NONEDITIONABLE" ||
            w == "EDITIONING" || w == "PUBLIC" || w == "SHARED")
            continue;
        if (t[i].kind != OraTokKind::Word) return {};
        return w;
    }
    return {};
}

}  // namespace


void EnsureOraObjectCatalog(sqlite3* db) {
    SqlStmt probe(db, R"(SELECT 1 FROM "VELMO$CAT".sqlite_schema WHERE type = 'table' AND name = 'VELMO$REFERENCES')");
    if (probe.Step()) return;
    SqlExec(db, R"(CREATE TABLE IF NOT EXISTS "VELMO$CAT"."VELMO$REFERENCES" (OWNER TEXT NOT NULL, NAME TEXT NOT NULL,
                     TYPE TEXT NOT NULL, REF_OWNER TEXT, REF_NAME TEXT NOT NULL);
                   CREATE INDEX IF NOT EXISTS "VELMO$CAT"."VELMO$REFERENCES_I" ON "VELMO$REFERENCES" (OWNER, NAME);
                   CREATE INDEX IF NOT EXISTS "VELMO$CAT"."VELMO$REFERENCES_R" ON "VELMO$REFERENCES" (REF_NAME);
                   -- a store made before: every table and view gets its comment row
                   INSERT OR IGNORE INTO "VELMO$CAT"."VELMO$TAB_COMMENTS" (OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS)
                     SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, NULL FROM "VELMO$CAT"."VELMO$OBJECTS"
                      WHERE OBJECT_TYPE IN ('TABLE', 'VIEW');
                   UPDATE "VELMO$CAT"."VELMO$TAB_COMMENTS" SET TABLE_TYPE = 'VIEW' WHERE EXISTS (
                     SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" o WHERE o.OWNER = "VELMO$TAB_COMMENTS".OWNER
                        AND o.OBJECT_NAME = "VELMO$TAB_COMMENTS".TABLE_NAME AND o.OBJECT_TYPE = 'VIEW');)");
}

bool IsOraObjectDdl(const std::vector<OraToken>& t) {
    if (t.size() < 2 || (!OraIsWord(t[0], "CREATE") && !OraIsWord(t[0], "DROP"))) return false;
    const std::string kind = KindWord(t, 1);
    return kind == "DATABASE" || kind == "CLUSTER";
}

void RunOraObjectDdl(const OraDdlContext& ctx, std::string_view sql) {
    const std::vector<OraToken> t = OraLexSignificant(sql);
    const std::string kind = KindWord(t, 1);
    if (OraIsWord(t[0], "CREATE")) {
        if (kind == "DATABASE") CreateDatabaseLink(ctx, sql);
        else CreateCluster(ctx, sql);
        return;
    }
    Tokens tk(sql);
    tk.ExpectWord("DROP", "ORA-00900: invalid SQL statement");
    const bool isPublic = tk.AcceptWord("PUBLIC");
    if (kind == "DATABASE") DropDatabaseLink(ctx, tk, isPublic);
    else if (isPublic) Fail("ORA-00950: invalid DROP option");
    else DropCluster(ctx, tk);
    if (!tk.AtEnd()) Fail("ORA-00933: SQL command not properly ended");
}

void UpdateOraReferences(const OraDdlContext& ctx, std::string_view sql) {
    EnsureOraObjectCatalog(ctx.db);
    // References of objects that are gone go with them.
    SqlExec(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$REFERENCES" WHERE NOT EXISTS (
                         SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" o WHERE o.OWNER = "VELMO$REFERENCES".OWNER
                           AND o.OBJECT_NAME = "VELMO$REFERENCES".NAME AND o.OBJECT_TYPE = "VELMO$REFERENCES".TYPE))");
    const std::vector<OraToken> t = OraLexSignificant(sql);
    if (t.size() < 3 || !OraIsWord(t[0], "CREATE")) return;
    std::size_t i = 1;
    while (i < t.size() && KindWord(t, i) != OraUpperAscii(t[i].text)) ++i;  // OR REPLACE, FORCE, ...
    if (i >= t.size()) return;
    std::string type = OraUpperAscii(t[i].text);
    if ((type == "PACKAGE" || type == "TYPE") && i + 1 < t.size() && OraIsWord(t[i + 1], "BODY")) {
        type += " BODY";
        ++i;
    }
    static const std::set<std::string> kinds = {"VIEW", "PACKAGE", "PACKAGE BODY", "TYPE", "TYPE BODY",
                                                "PROCEDURE", "FUNCTION", "TRIGGER"};
    if (!kinds.count(type) || ++i >= t.size()) return;
    std::string owner = ctx.user, name = OraNameOf(t[i]);
    if (i + 2 < t.size() && t[i + 1].kind == OraTokKind::Symbol && t[i + 1].text == ".") {
        owner = name;
        name = OraNameOf(t[i + 2]);
    }
    std::string text;
    if (type == "VIEW") {
        SqlStmt v(ctx.db, R"(SELECT TEXT FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1 AND VIEW_NAME = ?2)");
        v.Bind(1, owner).Bind(2, name);
        if (v.Step()) text = v.Text(0);
    } else {
        SqlStmt s(ctx.db, R"(SELECT TEXT FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 ORDER BY LINE)");
        s.Bind(1, owner).Bind(2, name).Bind(3, type);
        while (s.Step()) text += s.Text(0);
    }
    SaveReferences(ctx.db, owner, name, type, text);
}

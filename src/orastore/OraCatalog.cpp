#include "orastore/OraCatalog.h"

#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"
#include "platform/Clock.h"

#include <cstdio>

namespace {

constexpr const char* kCreateCatalog = R"SQL(
CREATE TABLE "VELMO$CAT"."VELMO$STORE" (KEY TEXT PRIMARY KEY, VALUE TEXT);
CREATE TABLE "VELMO$CAT"."VELMO$USERS" (USERNAME TEXT PRIMARY KEY, PASSWORD_HASH TEXT NOT NULL,
  DBA_VIEWS INTEGER NOT NULL DEFAULT 0, USER_ID INTEGER, CREATED TEXT);
CREATE TABLE "VELMO$CAT"."VELMO$OBJECTS" (OBJECT_ID INTEGER PRIMARY KEY AUTOINCREMENT, OWNER TEXT NOT NULL,
  OBJECT_NAME TEXT NOT NULL, OBJECT_TYPE TEXT NOT NULL, STATUS TEXT NOT NULL DEFAULT 'VALID', CREATED TEXT,
  LAST_DDL_TIME TEXT, TEMPORARY TEXT NOT NULL DEFAULT 'N', GENERATED TEXT NOT NULL DEFAULT 'N',
  UNIQUE (OWNER, OBJECT_NAME, OBJECT_TYPE));
CREATE TABLE "VELMO$CAT"."VELMO$TAB_COLUMNS" (OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL,
  COLUMN_ID INTEGER NOT NULL, DATA_TYPE TEXT NOT NULL, DATA_LENGTH INTEGER, DATA_PRECISION INTEGER, DATA_SCALE INTEGER,
  NULLABLE TEXT NOT NULL DEFAULT 'Y', DATA_DEFAULT TEXT, CHAR_LENGTH INTEGER, CHAR_USED TEXT,
  PRIMARY KEY (OWNER, TABLE_NAME, COLUMN_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$CONSTRAINTS" (OWNER TEXT NOT NULL, CONSTRAINT_NAME TEXT NOT NULL,
  CONSTRAINT_TYPE TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, SEARCH_CONDITION TEXT, R_OWNER TEXT, R_CONSTRAINT_NAME TEXT,
  DELETE_RULE TEXT, STATUS TEXT NOT NULL DEFAULT 'ENABLED', GENERATED TEXT NOT NULL DEFAULT 'USER NAME', INDEX_NAME TEXT,
  PRIMARY KEY (OWNER, CONSTRAINT_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$CONS_COLUMNS" (OWNER TEXT NOT NULL, CONSTRAINT_NAME TEXT NOT NULL,
  TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, POSITION INTEGER);
CREATE INDEX "VELMO$CAT"."VELMO$CONS_COLUMNS_I" ON "VELMO$CONS_COLUMNS" (OWNER, CONSTRAINT_NAME);
CREATE TABLE "VELMO$CAT"."VELMO$TAB_COMMENTS" (OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, TABLE_TYPE TEXT,
  COMMENTS TEXT, PRIMARY KEY (OWNER, TABLE_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$COL_COMMENTS" (OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL,
  COMMENTS TEXT, PRIMARY KEY (OWNER, TABLE_NAME, COLUMN_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$INDEXES" (OWNER TEXT NOT NULL, INDEX_NAME TEXT NOT NULL, TABLE_OWNER TEXT NOT NULL,
  TABLE_NAME TEXT NOT NULL, UNIQUENESS TEXT NOT NULL, PRIMARY KEY (OWNER, INDEX_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$IND_COLUMNS" (INDEX_OWNER TEXT NOT NULL, INDEX_NAME TEXT NOT NULL,
  TABLE_OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL, COLUMN_NAME TEXT NOT NULL, COLUMN_POSITION INTEGER,
  DESCEND TEXT NOT NULL DEFAULT 'ASC');
CREATE TABLE "VELMO$CAT"."VELMO$SOURCE" (OWNER TEXT NOT NULL, NAME TEXT NOT NULL, TYPE TEXT NOT NULL, LINE INTEGER,
  TEXT TEXT);
CREATE TABLE "VELMO$CAT"."VELMO$VIEWS" (OWNER TEXT NOT NULL, VIEW_NAME TEXT NOT NULL, TEXT TEXT,
  PRIMARY KEY (OWNER, VIEW_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$SYNONYMS" (OWNER TEXT NOT NULL, SYNONYM_NAME TEXT NOT NULL, TABLE_OWNER TEXT,
  TABLE_NAME TEXT, DB_LINK TEXT, PRIMARY KEY (OWNER, SYNONYM_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$SEQUENCES" (SEQUENCE_OWNER TEXT NOT NULL, SEQUENCE_NAME TEXT NOT NULL, MIN_VALUE TEXT,
  MAX_VALUE TEXT, INCREMENT_BY TEXT, CYCLE_FLAG TEXT, ORDER_FLAG TEXT, CACHE_SIZE TEXT, LAST_NUMBER TEXT,
  PRIMARY KEY (SEQUENCE_OWNER, SEQUENCE_NAME));
CREATE TABLE "VELMO$CAT"."VELMO$DB_LINKS" (OWNER TEXT NOT NULL, DB_LINK TEXT NOT NULL, USERNAME TEXT, HOST TEXT,
  CREATED TEXT, PRIMARY KEY (OWNER, DB_LINK));
INSERT INTO "VELMO$CAT"."VELMO$STORE" VALUES ('FORMAT', '1'), ('NEXT_CONSTRAINT', '1');
)SQL";

}  // namespace

void CatalogCreateTables(sqlite3* db) {
    SqlExec(db, kCreateCatalog);
    CatalogAddNewTables(db);
}

void CatalogAddNewTables(sqlite3* db) {
    SqlExec(db, R"(CREATE TABLE IF NOT EXISTS "VELMO$CAT"."VELMO$IDENTITY" (OWNER TEXT NOT NULL, TABLE_NAME TEXT NOT NULL,
                   COLUMN_NAME TEXT NOT NULL, GENERATION_TYPE TEXT NOT NULL, SEQUENCE_NAME TEXT NOT NULL,
                   PRIMARY KEY (OWNER, TABLE_NAME, COLUMN_NAME)))");
    SqlExec(db, R"(CREATE TABLE IF NOT EXISTS "VELMO$CAT"."VELMO$KEY_INDEXES" (OWNER TEXT NOT NULL, INDEX_NAME TEXT NOT NULL,
                   PRIMARY KEY (OWNER, INDEX_NAME)))");
    // Columns a store made before them lacks: VALIDATED of a constraint (else
    // the state its STATUS implies), START_WITH of an identity column.
    auto addColumn = [db](const char* table, const char* column) {
        SqlStmt has(db, R"(SELECT 1 FROM pragma_table_info(?1, 'VELMO$CAT') WHERE name = ?2)");
        has.Bind(1, table).Bind(2, column);
        if (!has.Step())
            SqlExec(db, std::string(R"(ALTER TABLE "VELMO$CAT".")") + table + "\" ADD COLUMN " + column + " TEXT");
    };
    addColumn("VELMO$CONSTRAINTS", "VALIDATED");
    addColumn("VELMO$IDENTITY", "START_WITH");
}

std::string CatalogNow() {
    const LocalTime t = Now();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

std::optional<std::string> CatalogObjectType(sqlite3* db, std::string_view owner, std::string_view name) {
    // Tables, views, synonyms, sequences and PL/SQL units share one namespace.
    SqlStmt s(db, R"(SELECT OBJECT_TYPE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2
                     AND OBJECT_TYPE NOT IN ('INDEX', 'PACKAGE BODY', 'TRIGGER', 'DATABASE LINK') ORDER BY OBJECT_ID)");
    s.Bind(1, owner).Bind(2, name);
    if (s.Step()) return s.Text(0);
    return std::nullopt;
}

std::int64_t CatalogAddObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type,
                              std::string_view status) {
    const std::string now = CatalogNow();
    SqlStmt s(db, R"(INSERT INTO "VELMO$CAT"."VELMO$OBJECTS" (OWNER, OBJECT_NAME, OBJECT_TYPE, STATUS, CREATED, LAST_DDL_TIME)
                     VALUES (?1, ?2, ?3, ?4, ?5, ?5))");
    s.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, status).Bind(5, now);
    s.Run();
    return sqlite3_last_insert_rowid(db);
}

void CatalogTouchObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type) {
    SqlStmt s(db, R"(UPDATE "VELMO$CAT"."VELMO$OBJECTS" SET LAST_DDL_TIME = ?4
                     WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, CatalogNow());
    s.Run();
}

void CatalogDropObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type) {
    SqlStmt s(db, R"(DELETE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type);
    s.Run();
}

std::optional<OraTableDef> CatalogLoadTable(sqlite3* db, std::string_view owner, std::string_view name) {
    OraTableDef table;
    table.owner = owner;
    table.name = name;
    {
        SqlStmt s(db, R"(SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DATA_DEFAULT,
                                CHAR_LENGTH, CHAR_USED, DATA_DEFAULT IS NULL
                         FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID)");
        s.Bind(1, owner).Bind(2, name);
        while (s.Step()) {
            OraColumnDef c;
            c.name = s.Text(0);
            c.dataType = s.Text(1);
            c.dataLength = s.Int(2);
            c.precision = s.OptInt(3);
            c.scale = s.OptInt(4);
            c.nullable = s.Text(5) != "N";
            if (s.Int(9) == 0) c.defaultText = s.Text(6);
            c.charLength = s.Int(7);
            c.charUsed = s.Text(8);
            table.columns.push_back(std::move(c));
        }
    }
    if (table.columns.empty()) return std::nullopt;
    {
        SqlStmt s(db, R"(SELECT COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME, START_WITH FROM "VELMO$CAT"."VELMO$IDENTITY"
                         WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
        s.Bind(1, owner).Bind(2, name);
        while (s.Step())
            for (OraColumnDef& c : table.columns)
                if (c.name == s.Text(0)) {
                    c.identity = s.Text(1);
                    c.identitySequence = s.Text(2);
                    c.identityStart = s.Text(3);
                }
    }
    SqlStmt s(db, R"(SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, GENERATED, STATUS,
                            VALIDATED, DELETE_RULE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY rowid)");
    s.Bind(1, owner).Bind(2, name);
    SqlStmt cols(db, R"(SELECT COLUMN_NAME FROM "VELMO$CAT"."VELMO$CONS_COLUMNS"
                        WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2 ORDER BY POSITION)");
    while (s.Step()) {
        OraConstraintDef k;
        k.name = s.Text(0);
        const std::string type = s.Text(1);
        k.type = type.empty() ? 'C' : type[0];
        k.searchCondition = s.Text(2);
        k.rOwner = s.Text(3);
        k.rConstraint = s.Text(4);
        k.generatedName = s.Text(5) == "GENERATED NAME";
        k.enabled = s.Text(6) != "DISABLED";
        k.validated = s.IsNull(7) ? k.enabled : s.Text(7) == "VALIDATED";
        k.deleteRule = s.Text(8);
        if (k.type == 'R' && k.deleteRule.empty()) k.deleteRule = "NO ACTION";
        cols.Reset();
        cols.Bind(1, owner).Bind(2, k.name);
        while (cols.Step()) k.columns.push_back(cols.Text(0));
        table.constraints.push_back(std::move(k));
    }
    return table;
}

namespace {

void DeleteTableRows(sqlite3* db, std::string_view owner, std::string_view name) {
    for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$IDENTITY" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)"}) {
        SqlStmt s(db, sql);
        s.Bind(1, owner).Bind(2, name);
        s.Run();
    }
}

}  // namespace

bool CatalogIsConstraintIndex(sqlite3* db, std::string_view owner, std::string_view index) {
    SqlStmt s(db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND INDEX_NAME = ?2
                     AND CONSTRAINT_TYPE IN ('P', 'U'))");
    s.Bind(1, owner).Bind(2, index);
    return s.Step();
}

bool CatalogIsKeyMadeIndex(sqlite3* db, std::string_view owner, std::string_view index) {
    SqlStmt s(db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$KEY_INDEXES" WHERE OWNER = ?1 AND INDEX_NAME = ?2)");
    s.Bind(1, owner).Bind(2, index);
    return s.Step();
}

namespace {

// The indexes made for the table's keys go with the key rows they belong to
// (an index the user made and a key uses stays).
void DeleteKeyIndexes(sqlite3* db, std::string_view owner, std::string_view table) {
    std::vector<std::string> names;
    SqlStmt s(db, R"(SELECT k.INDEX_NAME FROM "VELMO$CAT"."VELMO$KEY_INDEXES" k JOIN "VELMO$CAT"."VELMO$INDEXES" x
                       ON x.OWNER = k.OWNER AND x.INDEX_NAME = k.INDEX_NAME WHERE x.TABLE_OWNER = ?1 AND x.TABLE_NAME = ?2)");
    s.Bind(1, owner).Bind(2, table);
    while (s.Step()) names.push_back(s.Text(0));
    for (const std::string& n : names) {
        CatalogDeleteIndex(db, owner, n);
        CatalogDropObject(db, owner, n, "INDEX");
    }
}

}  // namespace

void CatalogSaveTable(sqlite3* db, const OraTableDef& t) {
    DeleteKeyIndexes(db, t.owner, t.name);
    DeleteTableRows(db, t.owner, t.name);
    SqlStmt c(db, R"(INSERT INTO "VELMO$CAT"."VELMO$TAB_COLUMNS" (OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_ID, DATA_TYPE,
                     DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE, DATA_DEFAULT, CHAR_LENGTH, CHAR_USED)
                     VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12))");
    std::int64_t id = 0;
    for (const OraColumnDef& col : t.columns) {
        c.Reset();
        c.Bind(1, t.owner).Bind(2, t.name).Bind(3, col.name).Bind(4, ++id).Bind(5, col.dataType);
        c.Bind(6, col.dataLength).BindOpt(7, col.precision).BindOpt(8, col.scale).Bind(9, col.nullable ? "Y" : "N");
        if (col.defaultText) c.Bind(10, *col.defaultText); else c.BindNull(10);
        c.Bind(11, col.charLength);
        if (col.charUsed.empty()) c.BindNull(12); else c.Bind(12, col.charUsed);
        c.Run();
        if (!col.identity.empty()) {
            SqlStmt ident(db, R"(INSERT INTO "VELMO$CAT"."VELMO$IDENTITY" (OWNER, TABLE_NAME, COLUMN_NAME, GENERATION_TYPE,
                              SEQUENCE_NAME, START_WITH) VALUES (?1, ?2, ?3, ?4, ?5, ?6))");
            ident.Bind(1, t.owner).Bind(2, t.name).Bind(3, col.name).Bind(4, col.identity).Bind(5, col.identitySequence);
            if (col.identityStart.empty()) ident.BindNull(6); else ident.Bind(6, col.identityStart);
            ident.Run();
        }
    }
    SqlStmt k(db, R"(INSERT INTO "VELMO$CAT"."VELMO$CONSTRAINTS" (OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME,
                     SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, GENERATED, INDEX_NAME, STATUS, VALIDATED, DELETE_RULE)
                     VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12))");
    SqlStmt kc(db, R"(INSERT INTO "VELMO$CAT"."VELMO$CONS_COLUMNS" (OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION)
                      VALUES (?1, ?2, ?3, ?4, ?5))");
    for (const OraConstraintDef& con : t.constraints) {
        k.Reset();
        k.Bind(1, t.owner).Bind(2, con.name).Bind(3, std::string(1, con.type)).Bind(4, t.name);
        if (con.searchCondition.empty()) k.BindNull(5); else k.Bind(5, con.searchCondition);
        if (con.rOwner.empty()) k.BindNull(6); else k.Bind(6, con.rOwner);
        if (con.rConstraint.empty()) k.BindNull(7); else k.Bind(7, con.rConstraint);
        k.Bind(8, con.generatedName ? "GENERATED NAME" : "USER NAME");
        // A key uses the table's index on its columns (or of its name), else gets its own.
        std::string indexName;
        if ((con.type == 'P' || con.type == 'U') && con.enabled) {
            for (const OraIndexDef& x : CatalogTableIndexes(db, t.owner, t.name)) {
                std::vector<std::string> cols;
                for (const auto& column : x.columns) cols.push_back(column.first);
                if (x.name == con.name || cols == con.columns) indexName = x.name;
            }
            if (indexName.empty() && !CatalogLoadIndex(db, t.owner, con.name) && !CatalogObjectType(db, t.owner, con.name)) {
                OraIndexDef x{t.owner, con.name, t.owner, t.name, true, {}};
                for (const std::string& col : con.columns) x.columns.emplace_back(col, false);
                CatalogSaveIndex(db, x);
                CatalogAddObject(db, t.owner, con.name, "INDEX");
                SqlStmt made(db, R"(INSERT OR REPLACE INTO "VELMO$CAT"."VELMO$KEY_INDEXES" VALUES (?1, ?2))");
                made.Bind(1, t.owner).Bind(2, con.name);
                made.Run();
                indexName = con.name;
            }
        }
        if (indexName.empty()) k.BindNull(9); else k.Bind(9, indexName);
        k.Bind(10, con.enabled ? "ENABLED" : "DISABLED");
        k.Bind(11, con.validated ? "VALIDATED" : "NOT VALIDATED");
        if (con.type != 'R') k.BindNull(12); else k.Bind(12, con.deleteRule.empty() ? "NO ACTION" : con.deleteRule);
        k.Run();
        std::int64_t pos = 0;
        for (const std::string& colName : con.columns) {
            kc.Reset();
            kc.Bind(1, t.owner).Bind(2, con.name).Bind(3, t.name).Bind(4, colName);
            if (con.type == 'C') kc.BindNull(5); else kc.Bind(5, ++pos);
            kc.Run();
        }
    }
}

void CatalogDeleteTable(sqlite3* db, std::string_view owner, std::string_view name) {
    DeleteTableRows(db, owner, name);
    for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OBJECT_TYPE = 'INDEX' AND (OWNER, OBJECT_NAME) IN
                               (SELECT OWNER, INDEX_NAME FROM "VELMO$CAT"."VELMO$INDEXES" WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2))",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$KEY_INDEXES" WHERE (OWNER, INDEX_NAME) IN
                               (SELECT OWNER, INDEX_NAME FROM "VELMO$CAT"."VELMO$INDEXES" WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2))",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$INDEXES" WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$IND_COLUMNS" WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TABLE')"}) {
        SqlStmt s(db, sql);
        s.Bind(1, owner).Bind(2, name);
        s.Run();
    }
}

void CatalogSaveIndex(sqlite3* db, const OraIndexDef& x) {
    CatalogDeleteIndex(db, x.owner, x.name);
    SqlStmt s(db, R"(INSERT INTO "VELMO$CAT"."VELMO$INDEXES" VALUES (?1, ?2, ?3, ?4, ?5))");
    s.Bind(1, x.owner).Bind(2, x.name).Bind(3, x.tableOwner).Bind(4, x.tableName).Bind(5, x.unique ? "UNIQUE" : "NONUNIQUE");
    s.Run();
    SqlStmt c(db, R"(INSERT INTO "VELMO$CAT"."VELMO$IND_COLUMNS" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7))");
    std::int64_t pos = 0;
    for (const auto& [col, desc] : x.columns) {
        c.Reset();
        c.Bind(1, x.owner).Bind(2, x.name).Bind(3, x.tableOwner).Bind(4, x.tableName).Bind(5, col).Bind(6, ++pos);
        c.Bind(7, desc ? "DESC" : "ASC");
        c.Run();
    }
}

void CatalogDeleteIndex(sqlite3* db, std::string_view owner, std::string_view name) {
    for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$KEY_INDEXES" WHERE OWNER = ?1 AND INDEX_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$INDEXES" WHERE OWNER = ?1 AND INDEX_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$IND_COLUMNS" WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2)"}) {
        SqlStmt s(db, sql);
        s.Bind(1, owner).Bind(2, name);
        s.Run();
    }
}

std::optional<OraIndexDef> CatalogLoadIndex(sqlite3* db, std::string_view owner, std::string_view name) {
    SqlStmt s(db, R"(SELECT TABLE_OWNER, TABLE_NAME, UNIQUENESS FROM "VELMO$CAT"."VELMO$INDEXES" WHERE OWNER = ?1 AND INDEX_NAME = ?2)");
    s.Bind(1, owner).Bind(2, name);
    if (!s.Step()) return std::nullopt;
    OraIndexDef x;
    x.owner = owner;
    x.name = name;
    x.tableOwner = s.Text(0);
    x.tableName = s.Text(1);
    x.unique = s.Text(2) == "UNIQUE";
    SqlStmt c(db, R"(SELECT COLUMN_NAME, DESCEND FROM "VELMO$CAT"."VELMO$IND_COLUMNS"
                     WHERE INDEX_OWNER = ?1 AND INDEX_NAME = ?2 ORDER BY COLUMN_POSITION)");
    c.Bind(1, owner).Bind(2, name);
    while (c.Step()) x.columns.emplace_back(c.Text(0), c.Text(1) == "DESC");
    return x;
}

std::vector<OraIndexDef> CatalogTableIndexes(sqlite3* db, std::string_view owner, std::string_view table) {
    std::vector<std::pair<std::string, std::string>> names;
    {
        SqlStmt s(db, R"(SELECT OWNER, INDEX_NAME FROM "VELMO$CAT"."VELMO$INDEXES" WHERE TABLE_OWNER = ?1 AND TABLE_NAME = ?2)");
        s.Bind(1, owner).Bind(2, table);
        while (s.Step()) names.emplace_back(s.Text(0), s.Text(1));
    }
    std::vector<OraIndexDef> out;
    for (const auto& [o, n] : names)
        if (auto x = CatalogLoadIndex(db, o, n)) out.push_back(std::move(*x));
    return out;
}

void CatalogSetTableComment(sqlite3* db, std::string_view owner, std::string_view table, std::string_view text) {
    SqlStmt s(db, R"(INSERT OR REPLACE INTO "VELMO$CAT"."VELMO$TAB_COMMENTS" VALUES (?1, ?2,
                       coalesce((SELECT OBJECT_TYPE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2
                                   AND OBJECT_TYPE IN ('TABLE', 'VIEW')), 'TABLE'), ?3))");
    s.Bind(1, owner).Bind(2, table);
    if (text.empty()) s.BindNull(3); else s.Bind(3, text);
    s.Run();
}

void CatalogSetColumnComment(sqlite3* db, std::string_view owner, std::string_view table, std::string_view column,
                             std::string_view text) {
    SqlStmt s(db, R"(INSERT OR REPLACE INTO "VELMO$CAT"."VELMO$COL_COMMENTS" VALUES (?1, ?2, ?3, ?4))");
    s.Bind(1, owner).Bind(2, table).Bind(3, column);
    if (text.empty()) s.BindNull(4); else s.Bind(4, text);
    s.Run();
}

std::string CatalogNewConstraintName(sqlite3* db) {
    std::int64_t next = 1;
    {
        SqlStmt s(db, R"(SELECT CAST(VALUE AS INTEGER) FROM "VELMO$CAT"."VELMO$STORE" WHERE KEY = 'NEXT_CONSTRAINT')");
        if (s.Step()) next = s.Int(0);
    }
    SqlStmt u(db, R"(INSERT OR REPLACE INTO "VELMO$CAT"."VELMO$STORE" VALUES ('NEXT_CONSTRAINT', ?1))");
    u.Bind(1, std::to_string(next + 1));
    u.Run();
    char buf[32];
    std::snprintf(buf, sizeof buf, "SYS_C%07lld", static_cast<long long>(next));
    return buf;
}

bool CatalogConstraintExists(sqlite3* db, std::string_view owner, std::string_view name) {
    SqlStmt s(db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2)");
    s.Bind(1, owner).Bind(2, name);
    return s.Step();
}

std::optional<std::string> CatalogFindKeyConstraint(sqlite3* db, std::string_view owner, std::string_view table,
                                                    const std::vector<std::string>& columns) {
    SqlStmt s(db, R"(SELECT c.CONSTRAINT_NAME, group_concat(cc.COLUMN_NAME, ',')
                     FROM "VELMO$CAT"."VELMO$CONSTRAINTS" c JOIN
                       (SELECT * FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" ORDER BY POSITION) cc
                       ON cc.OWNER = c.OWNER AND cc.CONSTRAINT_NAME = c.CONSTRAINT_NAME
                     WHERE c.OWNER = ?1 AND c.TABLE_NAME = ?2 AND c.CONSTRAINT_TYPE IN ('P', 'U')
                     GROUP BY c.CONSTRAINT_NAME)");
    s.Bind(1, owner).Bind(2, table);
    std::string wanted;
    for (const std::string& c : columns) wanted += (wanted.empty() ? "" : ",") + c;
    while (s.Step())
        if (s.Text(1) == wanted) return std::string(owner) + "." + s.Text(0);
    // a unique index made by CREATE UNIQUE INDEX
    for (const OraIndexDef& x : CatalogTableIndexes(db, owner, table)) {
        std::string cols;
        for (const auto& [c, d] : x.columns) cols += (cols.empty() ? "" : ",") + c;
        if (x.unique && cols == wanted) return x.owner + "." + x.name;
    }
    return std::nullopt;
}

std::optional<OraUserRow> CatalogLoadUser(sqlite3* db, std::string_view name) {
    SqlStmt s(db, R"(SELECT USERNAME, PASSWORD_HASH, DBA_VIEWS FROM "VELMO$CAT"."VELMO$USERS" WHERE USERNAME = ?1)");
    s.Bind(1, name);
    if (!s.Step()) return std::nullopt;
    return OraUserRow{s.Text(0), s.Text(1), s.Int(2) != 0};
}

std::vector<std::string> CatalogUserNames(sqlite3* db) {
    SqlStmt s(db, R"(SELECT USERNAME FROM "VELMO$CAT"."VELMO$USERS" ORDER BY USERNAME)");
    std::vector<std::string> out;
    while (s.Step()) out.push_back(s.Text(0));
    return out;
}

void CatalogAddUser(sqlite3* db, const OraUserRow& user) {
    SqlStmt s(db, R"(INSERT INTO "VELMO$CAT"."VELMO$USERS" (USERNAME, PASSWORD_HASH, DBA_VIEWS, USER_ID, CREATED)
                     VALUES (?1, ?2, ?3, (SELECT ifnull(max(USER_ID), 100) + 1 FROM "VELMO$CAT"."VELMO$USERS"), ?4))");
    s.Bind(1, user.name).Bind(2, user.passwordHash).Bind(3, std::int64_t{user.dba ? 1 : 0}).Bind(4, CatalogNow());
    s.Run();
}

std::string CatalogDeclaredWithUnit(sqlite3* db, std::string_view owner, std::string_view table, std::string_view column,
                                    std::string declared) {
    const bool chars = declared.size() > 5 && OraUpperAscii(declared.substr(0, 5)) == "CHAR(" &&
                       declared.find(' ') == std::string::npos && declared.back() == ')';
    if (!chars) return declared;
    SqlStmt s(db, R"(SELECT CHAR_USED FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2 AND COLUMN_NAME = ?3)");
    s.Bind(1, owner).Bind(2, table).Bind(3, column);
    if (s.Step() && s.Text(0) == "C") declared.insert(declared.size() - 1, " CHAR");
    return declared;
}

std::string DeclaredTypeWithUnit(const OraColumnDef& c) {
    std::string declared = SqliteColumnType(c);
    if (c.dataType == "CHAR" && c.charUsed == "C") declared.insert(declared.size() - 1, " CHAR");
    return declared;
}

std::string SqliteColumnType(const OraColumnDef& c) {
    const std::string& t = c.dataType;
    auto withLength = [&](const std::string& base) { return base + "(" + std::to_string(c.charLength ? c.charLength : c.dataLength) + ")"; };
    if (t == "NUMBER") {
        if (c.precision && c.scale && *c.scale != 0)
            return "NUMBER(" + std::to_string(*c.precision) + "," + std::to_string(*c.scale) + ")";
        if (c.precision) return "NUMBER(" + std::to_string(*c.precision) + ")";
        return "NUMBER";
    }
    // not FLOAT: SQLite would give that name REAL affinity, which keeps a
    // NUMBER of 38 digits as a double
    if (t == "FLOAT") return "NUMBER_BITS(" + std::to_string(c.precision.value_or(126)) + ")";
    if (t == "VARCHAR2" || t == "NVARCHAR2" || t == "CHAR" || t == "NCHAR") return withLength(t);
    if (t == "RAW") return "RAW_TEXT(" + std::to_string(c.dataLength) + ")";
    if (t == "LONG") return "LONG_TEXT";
    if (t == "LONG RAW") return "LONG_RAW_BLOB";
    if (t == "ROWID") return "ROWID_TEXT";
    return t;  // DATE, TIMESTAMP(n), BINARY_DOUBLE, BINARY_FLOAT, CLOB, NCLOB, BLOB
}

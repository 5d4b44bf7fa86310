#include "orastore/OraDictionary.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraLexer.h"
#include "orastore/OraObjects.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>

namespace {

struct DictView {
    const char* name;      // without USER_/DBA_
    const char* ownerCol;  // the owner column of the body
    const char* columns;   // columns of the USER_ view (the DBA_ view adds the owner first)
    const char* body;      // SELECT over the catalog with the owner column
};

// Dates are given as expressions (+COL) so that the client reads their kind
// from the value (a stored date) rather than from the catalog's TEXT column.
const DictView kViews[] = {
    {"OBJECTS", "OWNER",
     "OBJECT_NAME, SUBOBJECT_NAME, OBJECT_ID, DATA_OBJECT_ID, OBJECT_TYPE, CREATED, LAST_DDL_TIME, TIMESTAMP, STATUS, "
     "TEMPORARY, GENERATED, SECONDARY",
     R"(SELECT OWNER, OBJECT_NAME, NULL AS SUBOBJECT_NAME, OBJECT_ID, OBJECT_ID AS DATA_OBJECT_ID, OBJECT_TYPE,
               +CREATED AS CREATED, +LAST_DDL_TIME AS LAST_DDL_TIME,
               replace(LAST_DDL_TIME, ' ', ':') AS TIMESTAMP, STATUS, TEMPORARY, GENERATED,
               'N' AS SECONDARY FROM "VELMO$CAT"."VELMO$OBJECTS")"},
    {"TABLES", "OWNER",
     "TABLE_NAME, TABLESPACE_NAME, CLUSTER_NAME, IOT_NAME, STATUS, PCT_FREE, LOGGING, NUM_ROWS, BLOCKS, AVG_ROW_LEN, "
     "LAST_ANALYZED, PARTITIONED, TEMPORARY, NESTED",
     R"(SELECT OWNER, OBJECT_NAME AS TABLE_NAME, CASE TEMPORARY WHEN 'Y' THEN NULL ELSE 'USERS' END AS TABLESPACE_NAME,
               NULL AS CLUSTER_NAME, NULL AS IOT_NAME, 'VALID' AS STATUS, 10 AS PCT_FREE,
               CASE TEMPORARY WHEN 'Y' THEN 'NO' ELSE 'YES' END AS LOGGING, NULL AS NUM_ROWS, NULL AS BLOCKS,
               NULL AS AVG_ROW_LEN, NULL AS LAST_ANALYZED, 'NO' AS PARTITIONED, TEMPORARY, 'NO' AS NESTED
        FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OBJECT_TYPE = 'TABLE')"},
    {"TAB_COLUMNS", "OWNER",
     "TABLE_NAME, COLUMN_NAME, DATA_TYPE, DATA_TYPE_MOD, DATA_TYPE_OWNER, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, "
     "NULLABLE, COLUMN_ID, DEFAULT_LENGTH, DATA_DEFAULT, CHAR_LENGTH, CHAR_USED, IDENTITY_COLUMN",
     R"(SELECT c.OWNER, c.TABLE_NAME, c.COLUMN_NAME, DATA_TYPE, NULL AS DATA_TYPE_MOD, NULL AS DATA_TYPE_OWNER, DATA_LENGTH,
               DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID, length(DATA_DEFAULT) AS DEFAULT_LENGTH, DATA_DEFAULT,
               CHAR_LENGTH, CHAR_USED, CASE WHEN i.COLUMN_NAME IS NULL THEN 'NO' ELSE 'YES' END AS IDENTITY_COLUMN
        FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" c LEFT JOIN "VELMO$CAT"."VELMO$IDENTITY" i
          ON i.OWNER = c.OWNER AND i.TABLE_NAME = c.TABLE_NAME AND i.COLUMN_NAME = c.COLUMN_NAME)"},
    {"TAB_IDENTITY_COLS", "OWNER", "TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME, IDENTITY_OPTIONS",
     R"(SELECT i.OWNER, i.TABLE_NAME, i.COLUMN_NAME,
               CASE i.GENERATION_TYPE WHEN 'ALWAYS' THEN 'ALWAYS' ELSE 'BY DEFAULT' END AS GENERATION_TYPE, i.SEQUENCE_NAME,
               'START WITH: ' || coalesce(i.START_WITH, s.MIN_VALUE) || ', INCREMENT BY: ' || s.INCREMENT_BY ||
               ', MAX_VALUE: ' || s.MAX_VALUE || ', MIN_VALUE: ' || s.MIN_VALUE || ', CYCLE_FLAG: ' || s.CYCLE_FLAG ||
               ', CACHE_SIZE: ' || s.CACHE_SIZE || ', ORDER_FLAG: ' || s.ORDER_FLAG AS IDENTITY_OPTIONS
        FROM "VELMO$CAT"."VELMO$IDENTITY" i LEFT JOIN "VELMO$CAT"."VELMO$SEQUENCES" s
          ON s.SEQUENCE_OWNER = i.OWNER AND s.SEQUENCE_NAME = i.SEQUENCE_NAME)"},
    {"CONSTRAINTS", "OWNER",
     "CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME, DELETE_RULE, STATUS, "
     "GENERATED, INDEX_NAME, VALIDATED",
     R"(SELECT OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME,
               DELETE_RULE, STATUS, GENERATED, INDEX_NAME,
               coalesce(VALIDATED, CASE STATUS WHEN 'DISABLED' THEN 'NOT VALIDATED' ELSE 'VALIDATED' END) AS VALIDATED
        FROM "VELMO$CAT"."VELMO$CONSTRAINTS")"},
    {"CONS_COLUMNS", "OWNER", "CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION",
     R"(SELECT OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION FROM "VELMO$CAT"."VELMO$CONS_COLUMNS")"},
    // Every table and view has its row (made with the object), so a (+) join
    // with this view is one index look-up per row.
    {"TAB_COMMENTS", "OWNER", "TABLE_NAME, TABLE_TYPE, COMMENTS",
     R"(SELECT OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS FROM "VELMO$CAT"."VELMO$TAB_COMMENTS")"},
    {"COL_COMMENTS", "OWNER", "TABLE_NAME, COLUMN_NAME, COMMENTS",
     R"(SELECT t.OWNER, t.TABLE_NAME, t.COLUMN_NAME, c.COMMENTS
        FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" t LEFT JOIN "VELMO$CAT"."VELMO$COL_COMMENTS" c
          ON c.OWNER = t.OWNER AND c.TABLE_NAME = t.TABLE_NAME AND c.COLUMN_NAME = t.COLUMN_NAME)"},
    {"INDEXES", "OWNER", "INDEX_NAME, INDEX_TYPE, TABLE_OWNER, TABLE_NAME, TABLE_TYPE, UNIQUENESS",
     R"(SELECT OWNER, INDEX_NAME, 'NORMAL' AS INDEX_TYPE, TABLE_OWNER, TABLE_NAME, 'TABLE' AS TABLE_TYPE, UNIQUENESS
        FROM "VELMO$CAT"."VELMO$INDEXES")"},
    {"IND_COLUMNS", "INDEX_OWNER", "INDEX_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, DESCEND",
     R"(SELECT INDEX_OWNER, INDEX_NAME, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, DESCEND FROM "VELMO$CAT"."VELMO$IND_COLUMNS")"},
    {"SOURCE", "OWNER", "NAME, TYPE, LINE, TEXT",
     R"(SELECT OWNER, NAME, TYPE, LINE, TEXT FROM "VELMO$CAT"."VELMO$SOURCE")"},
    {"VIEWS", "OWNER", "VIEW_NAME, TEXT_LENGTH, TEXT",
     R"(SELECT OWNER, VIEW_NAME, length(TEXT) AS TEXT_LENGTH, TEXT FROM "VELMO$CAT"."VELMO$VIEWS")"},
    {"SYNONYMS", "OWNER", "SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK",
     R"(SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK FROM "VELMO$CAT"."VELMO$SYNONYMS")"},
    {"SEQUENCES", "SEQUENCE_OWNER",
     "SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER",
     R"(SELECT SEQUENCE_OWNER, SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY, CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE,
               LAST_NUMBER FROM "VELMO$CAT"."VELMO$SEQUENCES")"},
    {"DB_LINKS", "OWNER", "DB_LINK, USERNAME, HOST, CREATED",
     R"(SELECT OWNER, DB_LINK, USERNAME, HOST, +CREATED AS CREATED FROM "VELMO$CAT"."VELMO$DB_LINKS")"},
    // What a view or PL/SQL unit refers to: the names its text uses that are
    // objects (the owner's, or by OWNER.NAME, or a public synonym for a name
    // the owner does not have); every PL/SQL unit also uses SYS.STANDARD.
    {"DEPENDENCIES", "OWNER",
     "NAME, TYPE, REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE, REFERENCED_LINK_NAME, SCHEMAID, DEPENDENCY_TYPE",
     R"(SELECT r.OWNER, r.NAME, r.TYPE, o.OWNER AS REFERENCED_OWNER, o.OBJECT_NAME AS REFERENCED_NAME,
               o.OBJECT_TYPE AS REFERENCED_TYPE, NULL AS REFERENCED_LINK_NAME, NULL AS SCHEMAID, 'HARD' AS DEPENDENCY_TYPE
        FROM "VELMO$CAT"."VELMO$REFERENCES" r JOIN "VELMO$CAT"."VELMO$OBJECTS" o
          ON o.OWNER = coalesce(r.REF_OWNER, r.OWNER) AND o.OBJECT_NAME = r.REF_NAME
         AND o.OBJECT_TYPE IN ('TABLE', 'VIEW', 'SYNONYM', 'SEQUENCE', 'PACKAGE', 'PROCEDURE', 'FUNCTION', 'TYPE')
         AND NOT (o.OWNER = r.OWNER AND o.OBJECT_NAME = r.NAME AND o.OBJECT_TYPE = r.TYPE)
        UNION ALL
        SELECT r.OWNER, r.NAME, r.TYPE, 'PUBLIC', o.OBJECT_NAME, 'SYNONYM', NULL, NULL, 'HARD'
        FROM "VELMO$CAT"."VELMO$REFERENCES" r JOIN "VELMO$CAT"."VELMO$OBJECTS" o
          ON o.OWNER = 'PUBLIC' AND o.OBJECT_NAME = r.REF_NAME AND o.OBJECT_TYPE = 'SYNONYM'
        WHERE r.REF_OWNER IS NULL AND NOT EXISTS (
          SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" m WHERE m.OWNER = r.OWNER AND m.OBJECT_NAME = r.REF_NAME
             AND m.OBJECT_TYPE NOT IN ('INDEX', 'TRIGGER', 'DATABASE LINK', 'PACKAGE BODY', 'TYPE BODY'))
        UNION ALL
        SELECT OWNER, OBJECT_NAME, OBJECT_TYPE, 'SYS', 'STANDARD', 'PACKAGE', NULL, NULL, 'HARD'
        FROM "VELMO$CAT"."VELMO$OBJECTS"
        WHERE OBJECT_TYPE IN ('PACKAGE', 'PACKAGE BODY', 'PROCEDURE', 'FUNCTION', 'TRIGGER', 'TYPE', 'TYPE BODY'))"},
};

// The instance views every user may read (V$SESSION for the own session
// only) and DUAL.
std::string InstanceViews(const std::string& user) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    const char* osUser = std::getenv("USER");
    const std::string pid = std::to_string(getpid());
    const std::string q = SqlQuoteText(user), machine = SqlQuoteText(host[0] ? host : "localhost"),
                      os = SqlQuoteText(osUser ? osUser : "unknown"), logon = SqlQuoteText(CatalogNow());
    // The rows sit in typed temp tables so each view column reports the type
    // and length Oracle declares for it (a sheet sizes its columns by them).
    return R"(CREATE TEMP TABLE "VELMO$V_SESSION" (SID NUMBER, "SERIAL#" NUMBER, USERNAME VARCHAR2(30),
                LOCKWAIT VARCHAR2(16), STATUS VARCHAR2(8), SCHEMANAME VARCHAR2(30), OSUSER VARCHAR2(30),
                PROCESS VARCHAR2(24), MACHINE VARCHAR2(64), TERMINAL VARCHAR2(30), PROGRAM VARCHAR2(48),
                TYPE VARCHAR2(10), MODULE VARCHAR2(48), ACTION VARCHAR2(32), LOGON_TIME DATE);
              INSERT INTO "VELMO$V_SESSION"
                SELECT 1, 1, NULL, NULL, 'ACTIVE', 'SYS', 'unknown', ')" + pid + R"(', )" + machine +
           R"(, 'UNKNOWN', 'velmo (PSEUDO)', 'BACKGROUND', NULL, NULL, )" + logon + R"(
                UNION ALL
                SELECT 100 + (SELECT USER_ID FROM "VELMO$CAT"."VELMO$USERS" WHERE USERNAME = )" + q + R"(), 1, )" + q +
           R"(, NULL, 'ACTIVE', )" + q + ", " + os + ", '" + pid + "', " + machine + R"(, 'pts/0', 'velmo', 'USER',
                       'velmo', NULL, )" + logon + R"(;
              CREATE TEMP VIEW "V$SESSION" AS SELECT * FROM "VELMO$V_SESSION";
              CREATE TEMP TABLE "VELMO$V_PROCESS" (ADDR RAW_TEXT(8), PID NUMBER, SPID VARCHAR2(24),
                USERNAME VARCHAR2(15), "SERIAL#" NUMBER, TERMINAL VARCHAR2(30), PROGRAM VARCHAR2(48),
                TRACEID VARCHAR2(255), BACKGROUND VARCHAR2(1));
              INSERT INTO "VELMO$V_PROCESS"
                SELECT '00', 1, NULL, NULL, 0, NULL, 'PSEUDO', NULL, NULL
                UNION ALL
                SELECT '01', 2, )" + SqlQuoteText(pid) + ", " + os + R"(, 1, 'pts/0', 'velmo', NULL, NULL;
              CREATE TEMP VIEW "V$PROCESS" AS SELECT * FROM "VELMO$V_PROCESS";
              CREATE TEMP TABLE "VELMO$V_VERSION" (BANNER VARCHAR2(80));
              INSERT INTO "VELMO$V_VERSION"
                SELECT 'Velmo embedded store, answering as Oracle Database 11g Release 11.2.0.4.0'
                UNION ALL SELECT 'SQLite ' || sqlite_version()
                UNION ALL SELECT 'NLSRTL Version 11.2.0.4.0 - Production';
              CREATE TEMP VIEW "V$VERSION" AS SELECT * FROM "VELMO$V_VERSION";
              CREATE TEMP VIEW "DUAL" AS SELECT 'X' AS DUMMY;
    )";
}

}  // namespace

void InstallOraDictionary(sqlite3* db, const std::string& user, bool dbaViews) {
    EnsureOraObjectCatalog(db);
    std::string sql = InstanceViews(user);
    const std::string owner = SqlQuoteText(user);
    for (const DictView& v : kViews) {
        sql += std::string("CREATE TEMP VIEW \"USER_") + v.name + "\" AS SELECT " + v.columns + " FROM (" + v.body +
               ") WHERE " + v.ownerCol + " = " + owner + ";\n";
        if (dbaViews) sql += std::string("CREATE TEMP VIEW \"DBA_") + v.name + "\" AS " + v.body + ";\n";
    }
    if (dbaViews) {
        sql += R"(CREATE TEMP VIEW "DBA_USERS" AS SELECT USERNAME, USER_ID, 'OPEN' AS ACCOUNT_STATUS,
                  'USERS' AS DEFAULT_TABLESPACE, +CREATED AS CREATED FROM "VELMO$CAT"."VELMO$USERS";)";
    }
    SqlExec(db, sql);
}

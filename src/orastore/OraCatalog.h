// The catalog of an embedded store: users and every schema's objects, kept in
// the store's "store.db", which each connection attaches as "VELMO$CAT". The
// USER_, ALL_ and DBA_ dictionary views are built on these tables. Names are
// stored as Oracle keeps them (unquoted names upper-cased); times as stored
// DATE text "YYYY-MM-DD HH:MM:SS".
//
// Tables (all in schema "VELMO$CAT"):
//   VELMO$STORE        KEY, VALUE                       store settings and counters
//   VELMO$USERS        USERNAME, PASSWORD_HASH (libsodium crypto_pwhash_str),
//                      DBA_VIEWS (1: may read the DBA_ views), USER_ID, CREATED
//   VELMO$OBJECTS      OBJECT_ID, OWNER, OBJECT_NAME, OBJECT_TYPE ('TABLE', 'INDEX',
//                      'VIEW', 'SYNONYM', 'SEQUENCE', 'PACKAGE', 'PACKAGE BODY',
//                      'PROCEDURE', 'FUNCTION', 'TRIGGER', 'DATABASE LINK', 'CLUSTER'),
//                      STATUS ('VALID'/'INVALID'), CREATED, LAST_DDL_TIME,
//                      TEMPORARY ('Y'/'N'), GENERATED ('Y'/'N')
//   VELMO$TAB_COLUMNS  OWNER, TABLE_NAME, COLUMN_NAME, COLUMN_ID (1-based),
//                      DATA_TYPE ('VARCHAR2', 'NUMBER', 'DATE', 'TIMESTAMP(6)', ...),
//                      DATA_LENGTH (bytes: NUMBER 22, DATE 7, TIMESTAMP 11, ...),
//                      DATA_PRECISION, DATA_SCALE (NULL when not given),
//                      NULLABLE ('Y'/'N'), DATA_DEFAULT (text as written or NULL),
//                      CHAR_LENGTH, CHAR_USED ('B', 'C' or NULL)
//   VELMO$CONSTRAINTS  OWNER, CONSTRAINT_NAME, CONSTRAINT_TYPE ('P', 'U', 'C', 'R'),
//                      TABLE_NAME, SEARCH_CONDITION, R_OWNER, R_CONSTRAINT_NAME,
//                      DELETE_RULE, STATUS ('ENABLED'), GENERATED ('USER NAME' /
//                      'GENERATED NAME'), INDEX_NAME
//   VELMO$CONS_COLUMNS OWNER, CONSTRAINT_NAME, TABLE_NAME, COLUMN_NAME, POSITION (1-based)
//   VELMO$TAB_COMMENTS OWNER, TABLE_NAME, TABLE_TYPE ('TABLE'/'VIEW'), COMMENTS   (one row per
//                      table and view, COMMENTS NULL when it has none)
//   VELMO$COL_COMMENTS OWNER, TABLE_NAME, COLUMN_NAME, COMMENTS
//   VELMO$INDEXES      OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, UNIQUENESS ('UNIQUE'/'NONUNIQUE')
//   VELMO$IND_COLUMNS  INDEX_OWNER, INDEX_NAME, TABLE_OWNER, TABLE_NAME, COLUMN_NAME,
//                      COLUMN_POSITION, DESCEND ('ASC'/'DESC')
//   VELMO$SOURCE       OWNER, NAME, TYPE, LINE, TEXT   (PL/SQL units, one row per line)
//   VELMO$VIEWS        OWNER, VIEW_NAME, TEXT
//   VELMO$SYNONYMS     OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME, DB_LINK
//   VELMO$SEQUENCES    SEQUENCE_OWNER, SEQUENCE_NAME, MIN_VALUE, MAX_VALUE, INCREMENT_BY,
//                      CYCLE_FLAG, ORDER_FLAG, CACHE_SIZE, LAST_NUMBER (numbers as text)
//   VELMO$DB_LINKS     OWNER, DB_LINK, USERNAME, HOST, CREATED
//
// A table's data lives in the file "<OWNER>.db" of the store folder, attached
// under the owner's name (the connected user's own file is "main"), in an
// SQLite table of the same name whose declared column types are the Oracle
// types (see SqliteColumnType), so the client knows each column's kind.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

inline constexpr const char* kCatalogSchema = "VELMO$CAT";

struct OraColumnDef {
    std::string name;
    std::string dataType;                 // DATA_TYPE as the dictionary shows it
    std::int64_t dataLength = 0;
    std::optional<std::int64_t> precision, scale;
    bool nullable = true;
    std::optional<std::string> defaultText;
    std::int64_t charLength = 0;
    std::string charUsed;                 // "B", "C" or empty
    // An identity column: "ALWAYS", "BY DEFAULT" or "BY DEFAULT ON NULL" (values from the sequence),
    // its sequence "ISEQ$$_n" and, while it is made, the sequence's options.
    std::string identity, identitySequence, identityOptions;
    std::string identityStart;  // the sequence's START WITH, as USER_TAB_IDENTITY_COLS shows it
};

struct OraConstraintDef {
    std::string name;
    char type = 'C';                      // P, U, C, R
    std::vector<std::string> columns;
    std::string searchCondition;
    std::string rOwner, rConstraint;
    bool generatedName = false;
    bool enabled = true;                  // STATUS ENABLED / DISABLED
    bool validated = true;                // VALIDATED / NOT VALIDATED: the rows there were checked
    std::string deleteRule{};             // of a foreign key: "NO ACTION", "CASCADE" or "SET NULL"
    // While a foreign key is made: the referenced columns as written (none: the primary key).
    std::vector<std::string> rColumns{};
    // While the table is made: a key enforced on new rows only (NOVALIDATE
    // over an index of the table, so that rows there may repeat).
    bool newRowsOnly = false;
};

struct OraTableDef {
    std::string owner, name;
    std::vector<OraColumnDef> columns;
    std::vector<OraConstraintDef> constraints;
};

struct OraIndexDef {
    std::string owner, name, tableOwner, tableName;
    bool unique = false;
    std::vector<std::pair<std::string, bool>> columns;  // name, descending
};

// Creates the catalog tables in an attached "VELMO$CAT" (empty store).
void CatalogCreateTables(sqlite3* db);
// Adds the catalog tables a store made by an older version lacks
// (VELMO$IDENTITY: OWNER, TABLE_NAME, COLUMN_NAME, GENERATION_TYPE, SEQUENCE_NAME;
// VELMO$KEY_INDEXES: OWNER, INDEX_NAME of the indexes made for keys).
void CatalogAddNewTables(sqlite3* db);

// Current time as stored DATE text.
std::string CatalogNow();

// Objects.
std::optional<std::string> CatalogObjectType(sqlite3* db, std::string_view owner, std::string_view name);
std::int64_t CatalogAddObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type,
                              std::string_view status = "VALID");
void CatalogTouchObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type);
void CatalogDropObject(sqlite3* db, std::string_view owner, std::string_view name, std::string_view type);

// Tables: definition rows (columns, constraints and their columns).
std::optional<OraTableDef> CatalogLoadTable(sqlite3* db, std::string_view owner, std::string_view name);
// Replaces columns and constraints; an enabled primary or unique key has its
// index of the same name (USER_INDEXES, USER_OBJECTS), as on Oracle.
void CatalogSaveTable(sqlite3* db, const OraTableDef& table);
// True when the index is the one of a primary or unique key.
bool CatalogIsConstraintIndex(sqlite3* db, std::string_view owner, std::string_view index);
// True when the store made the index for a key (no index of its own in SQLite:
// the table's key constraint does its work).
bool CatalogIsKeyMadeIndex(sqlite3* db, std::string_view owner, std::string_view index);
void CatalogDeleteTable(sqlite3* db, std::string_view owner, std::string_view name);  // with comments and indexes

// Indexes.
void CatalogSaveIndex(sqlite3* db, const OraIndexDef& index);
void CatalogDeleteIndex(sqlite3* db, std::string_view owner, std::string_view name);
std::vector<OraIndexDef> CatalogTableIndexes(sqlite3* db, std::string_view owner, std::string_view table);
std::optional<OraIndexDef> CatalogLoadIndex(sqlite3* db, std::string_view owner, std::string_view name);

// Comments (an empty text removes the comment).
void CatalogSetTableComment(sqlite3* db, std::string_view owner, std::string_view table, std::string_view text);
void CatalogSetColumnComment(sqlite3* db, std::string_view owner, std::string_view table, std::string_view column,
                             std::string_view text);

// A new system constraint name "SYS_Cnnnnnn".
std::string CatalogNewConstraintName(sqlite3* db);
bool CatalogConstraintExists(sqlite3* db, std::string_view owner, std::string_view name);

// The P or U constraint of a table on exactly these columns: "OWNER.NAME".
std::optional<std::string> CatalogFindKeyConstraint(sqlite3* db, std::string_view owner, std::string_view table,
                                                    const std::vector<std::string>& columns);

// Users.
struct OraUserRow {
    std::string name, passwordHash;
    bool dba = false;
};
std::optional<OraUserRow> CatalogLoadUser(sqlite3* db, std::string_view name);
std::vector<std::string> CatalogUserNames(sqlite3* db);
void CatalogAddUser(sqlite3* db, const OraUserRow& user);

// The declared type of a table's or view's column with the unit of a CHAR's
// length from the dictionary ("CHAR(3)" -> "CHAR(3 CHAR)" when counted in
// characters); any other declared type as it is.
std::string CatalogDeclaredWithUnit(sqlite3* db, std::string_view owner, std::string_view table, std::string_view column,
                                    std::string declared);

// The declared type with a CHAR's length unit, as CatalogDeclaredWithUnit gives it.
std::string DeclaredTypeWithUnit(const OraColumnDef& column);

// SQLite declared type of a column: the Oracle type text where SQLite's type
// affinity of that text suits the values, else a variant that only changes
// the affinity (e.g. "RAW_TEXT(16)", "NUMBER_BITS(126)" for FLOAT(126)). The
// client reads the kind from it.
std::string SqliteColumnType(const OraColumnDef& column);

// Definition statements of the embedded store: they change SQLite tables and
// the catalog together (one SQLite transaction, so both change or neither).
//
// Built: CREATE [GLOBAL TEMPORARY] TABLE (Oracle column types, DEFAULT, NOT NULL,
// PRIMARY KEY, UNIQUE, CHECK and FOREIGN KEY kept in the catalog, named
// constraints), DROP TABLE, TRUNCATE TABLE, COMMENT ON TABLE / COLUMN,
// CREATE [UNIQUE] INDEX, DROP INDEX, ALTER TABLE ADD / MODIFY / DROP COLUMN,
// ADD / DROP CONSTRAINT, RENAME COLUMN, RENAME TO; CREATE / DROP SEQUENCE;
// CREATE [OR REPLACE] / DROP PROCEDURE, FUNCTION, PACKAGE [BODY], TRIGGER and
// TYPE [BODY], kept as source lines (not compiled; status VALID);
// CREATE [OR REPLACE] [FORCE] VIEW, DROP VIEW, CREATE [OR REPLACE] [PUBLIC]
// SYNONYM, DROP [PUBLIC] SYNONYM. Database links and clusters, kept in the
// catalog only, are run by OraObjects.h; after every definition the
// references of views and PL/SQL units are brought up to date there too.
// Each kind of statement is one entry of the handler table in OraDdl.cpp; a
// new object kind is one more entry there.
//
// The statements live in several units, sharing OraDdlInternal.h:
//   OraDdl.cpp        the handler table and the entry points  (IsOraDdl, RunOraDdl)
//   OraDdlTable.cpp   tables and columns                      (CREATE / DROP / TRUNCATE TABLE, COMMENT, SqliteCreateTable)
//   OraDdlAlter.cpp   indexes and ALTER TABLE                 (CREATE / DROP INDEX, ALTER TABLE)
//   OraDdlChecks.cpp  CHECK constraints' triggers             (InstallCheckTriggers, ValidateChecks)
//   OraDdlForeignKeys.cpp  foreign keys' triggers            (InstallForeignKeyTriggers ... CheckNoEnabledReferences)
//   OraDdlPlsql.cpp   PL/SQL units and triggers               (CREATE / DROP PROCEDURE ... TYPE, ALTER TRIGGER)
//   OraDdlView.cpp    sequences, views and synonyms           (CREATE / DROP SEQUENCE, VIEW, SYNONYM; InstallSessionViews)
#pragma once

#include "orastore/OraLexer.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

struct OraDdlContext {
    sqlite3* db = nullptr;
    std::string user;  // the connected schema (upper case)
    // The SQLite schema that holds an owner's tables ("main" for the user);
    // throws DbProviderError when the owner has no schema in the store.
    std::function<std::string(const std::string& owner)> schemaOf;
};

// True when the statement starts like a definition statement this unit runs.
bool IsOraDdl(const std::vector<OraToken>& significant);

// Runs one definition statement (inside a transaction the caller opened).
// Throws DbProviderError with an "ORA-nnnnn: ..." text.
void RunOraDdl(const OraDdlContext& context, std::string_view sql);

// Makes the TEMP views of a new session: the user's views and synonyms that
// cannot live in the schema file (they read other schemas or the
// dictionary), and the public synonyms.
void InstallSessionViews(const OraDdlContext& context);

// Makes anew, from the dictionary, the triggers by which the user's tables
// shape their values and enforce their CHECK constraints and foreign keys
// (inside a transaction the caller opened). Rows already there are not checked.
void RemakeTableTriggers(const OraDdlContext& context);

// Makes the user's tables and views of a schema file made before NUMBER
// values were compared and checked by value as this make makes them (inside
// a transaction the caller opened): a table whose NUMBER of more than 15
// digits had its precision checked in binary is made again with all its
// rows, a value a column's shape would have rounded is rounded, and the
// views kept in the file are made from their text again. Call
// RemakeTableTriggers after it.
void RemakeForValueOrder(const OraDdlContext& context);

// Lets the user's TIMESTAMP columns made before they kept nine fractional
// digits take them: their checks of the stored text are widened (inside a
// transaction the caller opened; the rows stay as they are). Their shape
// triggers come with RemakeTableTriggers.
void AllowNineDigitTimestamps(const OraDdlContext& context);

// Gives each identity column of the user's tables made before its NOT NULL
// was a constraint of its own that constraint, named by the system (inside a
// transaction the caller opened; the column held no NULL before either).
void ListIdentityNotNull(const OraDdlContext& context);

// Makes again, with all their rows, the user's tables whose FLOAT columns were
// declared to SQLite with REAL affinity, which kept a NUMBER of more than 15
// digits as a double, or whose whole-number columns (INTEGER, NUMBER(*,0))
// had no check of their 38 digits (inside a transaction the caller opened). Gives a note
// for each column holding doubles that may have lost digits: those stay.
std::vector<std::string> RemakeNumberTables(const OraDdlContext& context);
// Tables of text columns whose length check is not the one this make writes
// (an n CHAR column without its type's byte limit) made again with their rows.
void RemakeTextLengthTables(const OraDdlContext& context);

// Gives the values of the user's NUMBER and FLOAT columns the shape their
// type gives a new value (a whole-number column's fractions, a FLOAT's digits
// beyond its precision rounded, a magnitude below 1E-130 made 0), after
// RemakeTableTriggers. Gives a note for each column with values left as they
// are: one no NUMBER holds, or a column whose rounding its keys or checks refuse.
std::vector<std::string> ShapeStoredNumbers(const OraDdlContext& context);

// Moves the SQLite indexes of the user's indexes made when they had the
// index's own name to the name of their kind (SqliteIndexName), so that a
// table, view or synonym may take that name (inside a transaction the
// caller opened).
void NameIndexesApart(const OraDdlContext& context);

// SQLite CREATE TABLE text of a catalog table definition.
struct OraTableDef;
struct OraColumnDef;
std::string SqliteCreateTable(const OraTableDef& table, const std::string& schema, const std::string& sqliteName);
// The CHECK constraint that holds a text column to its length (a server's
// ORA-12899), as SqliteCreateTable writes it; empty for a column of another type.
std::string TextLengthCheck(const OraTableDef& table, const OraColumnDef& column);

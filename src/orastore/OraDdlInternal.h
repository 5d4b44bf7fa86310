// What the units of the definition statements share (see OraDdl.h): the
// statement handlers the dispatch table names, and the table-definition
// steps that CREATE TABLE, ALTER TABLE and the views use alike. Only those
// units include this header.
#pragma once

#include "orastore/OraCatalog.h"
#include "orastore/OraDdl.h"
#include "orastore/OraErrors.h"
#include "orastore/OraTokenCursor.h"

#include <string>
#include <string_view>
#include <vector>

namespace oraddl {

[[noreturn]] inline void Fail(const std::string& text) { throw DbProviderError(text); }

// A constraint disabled but validated makes a server refuse every change of
// the table's rows; the store does not keep that state.
inline constexpr char kDisableValidate[] = "ORA-03001: unimplemented feature (a constraint in the DISABLE VALIDATE state)";

using Tokens = OraTokenCursor;

// "(name, ...)"
std::vector<std::string> NameList(Tokens& tk);

// ---- tables and columns (OraDdlTable.cpp) ----
// The quoted name of a trigger the store makes on a table, in its schema:
// "VELMO$<family>$<bytes of the table's name>$<table>$<part>$<event>", the
// part being the column or constraint it serves. The length keeps apart
// names that a '$' inside them would make equal (table X$Y with part Z,
// table X with part Y$Z).
std::string TableTriggerName(const std::string& schema, std::string_view family, const std::string& table,
                             const std::string& part, std::string_view event);
OraColumnDef ParseType(Tokens& tk, std::string name);
OraConstraintDef ParseTableConstraint(Tokens& tk, const std::string& user, std::string name);
void ParseIdentity(Tokens& tk, OraColumnDef& c);
void ParseColumn(Tokens& tk, const std::string& user, OraTableDef& table);
void ApplyKeyNotNull(OraTableDef& t);
// The CHECK condition of a column's NOT NULL constraint, and whether the table lists one.
std::string NotNullCondition(const std::string& column);
bool HasNotNullCheck(const OraTableDef& t, const std::string& column);
void CheckTableDef(const OraTableDef& t);
// Names the constraints from the `first` on, lists a CHECK's columns and
// resolves references (see OraDdlTable.cpp).
void NameConstraints(const OraDdlContext& ctx, OraTableDef& t, std::size_t first = 0);
void MakeIdentitySequences(const OraDdlContext& ctx, OraTableDef& t);
void InstallIdentityTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema);
// Stored values take their column's shape (NUMBER(p,s) rounded, CHAR(n) padded).
void InstallShapeTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema);
// Every trigger the table's own definition needs (identity, column shapes,
// keys checked on new rows only, CHECK constraints), on a table that has none.
void InstallTableTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema);
// The SQL of `value` (a column's new value) as the column stores it.
std::string ShapedValue(const OraColumnDef& c, const std::string& value);
// The SQL test that `value` needs that shaping; empty when the column stores values as given.
std::string ShapeTest(const OraColumnDef& c, const std::string& value);
// The CHECK constraint clause on a DATE or TIMESTAMP column's stored text
// (nineDigits: a TIMESTAMP's nine fractional digits taken too).
std::string StoredDateCheck(const OraColumnDef& c, bool nineDigits);
// ---- CHECK constraints (OraDdlChecks.cpp) ----
// Makes the table's check triggers anew for the state of its constraints.
void InstallCheckTriggers(const OraDdlContext& ctx, const OraTableDef& t);
// The conditions `before` lacks name only the table's columns (else
// ORA-00904); the rows there hold for every enabled, validated check that
// `before` did not hold so (ORA-02293 when one breaks it).
void ValidateChecks(const OraDdlContext& ctx, const OraTableDef& t, const OraTableDef& before);
// The table's columns a CHECK condition names, in the table's order.
std::vector<std::string> CheckColumns(const OraTableDef& t, std::string_view condition);
// The condition with the column `from` named `to` (quoted), the rest as written.
std::string RenameInCondition(std::string_view condition, const std::string& from, const std::string& to);
// ---- foreign keys (OraDdlForeignKeys.cpp) ----
// Makes anew the triggers of every foreign key on the table and of every one
// that refers to it, for their state (call after the catalog holds the table).
void InstallForeignKeyTriggers(const OraDdlContext& ctx, const std::string& owner, const std::string& name);
// The same for the table's own foreign keys only (their triggers live in its file).
void InstallOwnForeignKeyTriggers(const OraDdlContext& ctx, const OraTableDef& t);
// Drops the triggers of the foreign keys of `before` that `after` (if any) lacks.
void DropForeignKeyTriggers(const OraDdlContext& ctx, const OraTableDef& before, const OraTableDef* after);
// The rows there against every enabled, validated foreign key that `before`
// did not hold so (ORA-02298 when a key has no parent row).
void ValidateForeignKeys(const OraDdlContext& ctx, const OraTableDef& t, const OraTableDef& before);
// Before the table is dropped: foreign keys of other tables that refer to it
// fail the drop (ORA-02449) or, with cascade, are dropped; its own go.
void ReleaseReferences(const OraDdlContext& ctx, const OraTableDef& t, bool cascade);
// Before the primary or unique key `key` of t is dropped, disabled, or goes
// with a column of it: the foreign keys that refer to it (the table's own
// among them; disabled ones too, except for a disable) fail the statement with
// ORA-02273 / ORA-02297 / ORA-12992 or, with cascade, are dropped (disabled)
// with it. The table's own keys change in t, which the caller saves.
enum class KeyRelease { Drop, Disable, DropColumn };
void ReleaseKeyReferences(const OraDdlContext& ctx, OraTableDef& t, const std::string& key, KeyRelease how, bool cascade);
// Before the table is truncated: ORA-02266 when an enabled foreign key of
// another table refers to it.
void CheckNoEnabledReferences(const OraDdlContext& ctx, const OraTableDef& t);
void CreateTable(const OraDdlContext& ctx, Tokens& tk);
// "[(names)] AS query" after the table's name; names already read (those of a
// materialized view, before its options) may be given.
void CreateTableAsSelect(const OraDdlContext& ctx, Tokens& tk, OraTableDef t, const std::string& schema,
                         std::vector<std::string> names = {});
void RunSql(sqlite3* db, const std::string& sql, const char* notNullError = nullptr);
OraTableDef LoadExistingTable(const OraDdlContext& ctx, const std::string& owner, const std::string& name);
void DropTable(const OraDdlContext& ctx, Tokens& tk);
void TruncateTable(const OraDdlContext& ctx, Tokens& tk);
void Comment(const OraDdlContext& ctx, Tokens& tk);

// ---- indexes, constraints and ALTER TABLE (OraDdlAlter.cpp) ----
// The SQLite name of an index: one of its own kind, since a server keeps
// indexes apart from the tables, views and synonyms that may share their
// names, while SQLite gives them one namespace.
std::string SqliteIndexName(const std::string& name);
// SQLite CREATE INDEX text of a catalog index, in the schema.
std::string SqliteCreateIndex(const OraIndexDef& x, const std::string& schema);
void CreateIndex(const OraDdlContext& ctx, Tokens& tk);
void DropIndex(const OraDdlContext& ctx, Tokens& tk);
void AlterTable(const OraDdlContext& ctx, Tokens& tk);
// Marks the keys of t that are enforced on new rows only: enabled without
// validating, over a non-unique index of the table (owner, table) whose
// columns, renamed by `kept` (new name, old name), are the key's.
void MarkNewRowsOnlyKeys(const OraDdlContext& ctx, const std::string& owner, const std::string& table, OraTableDef& t,
                         const std::vector<std::pair<std::string, std::string>>& kept);
// The triggers of those keys.
void InstallKeyTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema);

// ---- PL/SQL units and triggers (OraDdlPlsql.cpp) ----
void CreatePlsql(const OraDdlContext& ctx, Tokens& tk);
void DropPlsql(const OraDdlContext& ctx, Tokens& tk);
void AlterTrigger(const OraDdlContext& ctx, Tokens& tk);

// ---- sequences, views and synonyms (OraDdlView.cpp) ----
void CreateSequence(const OraDdlContext& ctx, Tokens& tk);
void DropSequence(const OraDdlContext& ctx, Tokens& tk);
OraColumnDef ColumnFromDeclared(const std::string& name, const char* declared);
// kinds, when given, receives the type of each column as its expression gives
// it (see RewriteOracleSql).
std::string ViewQuery(const OraDdlContext& ctx, const std::string& owner, std::string_view text,
                      std::vector<char>* kinds = nullptr);
void CreateView(const OraDdlContext& ctx, Tokens& tk);
void DropView(const OraDdlContext& ctx, Tokens& tk);
void CreateSynonym(const OraDdlContext& ctx, Tokens& tk);
void DropSynonym(const OraDdlContext& ctx, Tokens& tk);

// ---- materialized views and dimensions (OraDdlMview.cpp) ----
void CreateMaterializedView(const OraDdlContext& ctx, Tokens& tk);
void DropMaterializedView(const OraDdlContext& ctx, Tokens& tk);
bool IsMaterializedView(const OraDdlContext& ctx, const std::string& owner, const std::string& name);
void CreateDimension(const OraDdlContext& ctx, Tokens& tk);
void DropDimension(const OraDdlContext& ctx, Tokens& tk);

}  // namespace oraddl

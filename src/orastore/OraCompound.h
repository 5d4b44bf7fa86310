// Statements the embedded store runs as a series of plain ones: anonymous
// blocks whose body is SQL only, MERGE, and multi-table INSERT ALL / FIRST.
// The session runs the plan under one savepoint, so a failure leaves nothing
// of it behind. Failures to read throw DbProviderError with an ORA- text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "orastore/OraLexer.h"

enum class OraCompoundKind { None, Block, Merge, InsertAll };

OraCompoundKind OraCompoundKindOf(const std::vector<OraToken>& significant);

// An anonymous block: its statements in order, each either a plain statement
// (text) or a nested block; then its exception handlers.
struct OraBlock;
struct OraBlockItem {
    std::string sql;                // a statement to run; empty for a nested block or NULL
    std::vector<OraBlock> nested;   // one nested block, or none
};
struct OraBlockHandler {
    std::vector<std::string> errors;  // "ORA-00001", ...; empty: WHEN OTHERS
    std::vector<OraBlockItem> body;
};
struct OraBlock {
    std::vector<OraBlockItem> body;
    std::vector<OraBlockHandler> handlers;
};

// [DECLARE ...] BEGIN statement; ... [EXCEPTION WHEN ... THEN ...] END [name];
// Statements: INSERT, UPDATE, DELETE, MERGE, NULL, COMMIT, ROLLBACK,
// EXECUTE IMMEDIATE 'text', DBMS_OUTPUT calls (no effect) and nested blocks;
// anything else (variables, control flow, queries INTO) is refused before
// anything runs. Declarations are read over: the body must not use them.
// significant: the statement's tokens without blanks and comments (read once by the caller).
OraBlock ParseOraBlock(std::string_view sql, std::vector<OraToken> significant);

// One plain statement of a plan; counted: its rows are the statement's rows.
struct OraPlanStep {
    std::string sql;
    bool counted = true;
};

// MERGE INTO target USING source ON (...) WHEN [NOT] MATCHED THEN ...: the
// UPDATE, INSERT and DELETE that do its work, in that order (the rows a
// DELETE WHERE removes are not counted, as on Oracle). The steps call the
// session's ora_merge_mark / ora_merge_marked; its marks are cleared before.
std::vector<OraPlanStep> PlanOraMerge(std::string_view sql);

// INSERT ALL|FIRST [WHEN c THEN] INTO t [(cols)] [VALUES (...)] ... query:
// one INSERT ... SELECT per INTO.
std::vector<OraPlanStep> PlanOraInsertAll(std::string_view sql);

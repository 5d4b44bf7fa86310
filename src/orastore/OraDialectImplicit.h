// Oracle's implicit conversion of a text to a DATE or TIMESTAMP: a text
// literal compared with, or stored into, a date column is read by the
// session's NLS_DATE_FORMAT / NLS_TIMESTAMP_FORMAT (to_date / to_timestamp
// with one argument), so that it fails as on a server when it does not match.
// The column's type comes from the tables the statement names, through the
// context's lookup; without one nothing is converted. The same reading of
// types gives a query's column types from its expressions.
#pragma once

#include <string>
#include <vector>

#include "orastore/OraDialect.h"
#include "orastore/OraSqlTokTree.h"

namespace oradialect {

// The type of an expression: 'N', 'S', 'D' or 'T' (0 unknown, 'O' another
// type), and a TIMESTAMP's fractional-second precision (TIMESTAMP(3): 3).
struct ExprType {
    char kind = 0;
    int fraction = 6;
    std::string declared = {};  // a column's declared type (DialectContext::columnType), else empty
};

// A table a level names: its schema as written (empty: unqualified), its name
// and the name its columns are qualified with (alias, else the table name).
struct ScopeTable {
    std::string schema, table, ref;
    bool derived = false;                                       // a subquery or WITH query: its columns below
    // names and types of a derived table's columns in order (an unnamed one "", a * item "*")
    std::vector<std::pair<std::string, ExprType>> columns = {};
};
// The tables of each enclosing level, the innermost last.
using TableScope = std::vector<std::vector<ScopeTable>>;

// The tables the level's FROM clauses, and an INSERT, UPDATE or DELETE target,
// name; subqueries and WITH queries with the types of their columns (read in
// the enclosing scope).
std::vector<ScopeTable> LevelTables(const Seq& level, const TableScope& outer, const DialectContext& ctx);

// Text literals compared with a date column of the scope (=, <>, <, >, <=, >=,
// BETWEEN, IN) become to_date('...') / to_timestamp('...'); so do the texts an
// INSERT ... VALUES or UPDATE ... SET stores into one.
void ConvertDateTexts(Seq& level, const TableScope& scope, const DialectContext& ctx, bool statementLevel);

// Oracle's conversions between the two sides of an operator, in the level: a
// text compared with a number (=, <>, <, >, BETWEEN, IN) is read as a number
// (to_number: ORA-01722 for a text that is none), a DATE or TIMESTAMP compared
// with a number is ORA-00932, and a DATE or TIMESTAMP taken as a text (||,
// LIKE, CONCAT and the first argument of the other character functions) is
// formatted by the session's NLS format (to_char). Operands an arithmetic
// chain reaches into are left as they are.
void ConvertMixedOperands(Seq& level, const TableScope& scope, const DialectContext& ctx);

// The type of a select item's expression as a server gives it: kind 'N', 'S',
// 'D' or 'T'; 0 when the store cannot tell (the client then looks at the value).
ExprType TypeOfExpr(const Seq& expr, const TableScope& scope, const DialectContext& ctx, int depth);
// to_char(x ...) of an x whose fractional precision the scope tells and is not
// 6 (a TIMESTAMP(3) column, an expression of one) becomes ora_to_char(n, x ...),
// so that FF without digits gives n digits as on a server.
void PassTimestampFractions(Seq& level, const TableScope& scope, const DialectContext& ctx);

// The types of the first SELECT block's items of a level whose items are
// named; empty when a * item leaves the columns unknown.
std::vector<char> SelectKinds(const Seq& level, const TableScope& scope, const DialectContext& ctx);

}  // namespace oradialect

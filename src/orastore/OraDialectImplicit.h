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

// A server compares, orders, groups and keys no CLOB, NCLOB or BLOB value:
// throws its ORA-00932 for a value of one of those types.
void RefuseLob(const ExprType& type);

// Where a type stands in a server's precedence when two values meet: 'n' a
// decimal number, 'f' BINARY_FLOAT, 'd' BINARY_DOUBLE (numbers, lowest
// first), 'D' DATE, 'T' TIMESTAMP; else the type's kind ('S', 0).
char ComparisonRank(const ExprType& type);
// The higher of two ranks of one family; the first when they share none.
char HigherRank(char a, char b);
// The type (for CAST) a value of rank self takes to meet one of rank common,
// as a server converts the lower of two: a number or a text to BINARY_DOUBLE
// or BINARY_FLOAT, a text to NUMBER, a DATE to TIMESTAMP; nullptr when it
// stays as it is.
const char* CommonCast(char self, char common);

// CASE x WHEN a THEN ... becomes CASE WHEN x = a THEN ..., so that each match
// is a comparison that meets x and a in their common type (x read once per
// WHEN; an x holding a subquery stays as written).
void SpellOutSimpleCase(Seq& level);

// The type two values of types a and b meet in (a UNION's column): the higher
// in precedence; a NUMBER of another shape, a CHAR of another length (a
// VARCHAR2) without its declared type.
ExprType CommonType(const ExprType& a, const ExprType& b);
// The types of each block's select items of a compound query, each in its own
// block's tables; empty when a * item hides them.
std::vector<std::vector<ExprType>> BlockItemTypes(const Seq& query, const TableScope& outer, const DialectContext& ctx);
// Each block's item k of a query brought to the rank common[k] (CommonCast),
// its alias kept; types: BlockItemTypes of the query.
void CastBlockItems(Seq& query, const std::vector<std::vector<ExprType>>& types, const std::vector<char>& common);
// The columns' common types over the blocks; empty when unknown.
std::vector<ExprType> CompoundTypes(const Seq& query, const TableScope& outer, const DialectContext& ctx);

// expr converted to the type CommonCast names: CAST(expr AS type).
Seq ConvertedTo(const Seq& expr, const char* type);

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

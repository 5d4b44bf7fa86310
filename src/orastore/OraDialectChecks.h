// What a server refuses or stops that SQLite would run another way: a column
// neither grouped nor aggregated (ORA-00979, ORA-00937), a condition without a
// relational operator (ORA-00920), a function a server does not have
// (ORA-00904), a scalar subquery of several rows
// (ORA-01427, checked while the statement runs), and the error a server names
// for a select list SQLite could not read (ORA-00923).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "orastore/OraSqlTokTree.h"

namespace oradialect {

// A group whose tokens are a query.
bool IsSubquery(const Node& n);
// Aggregate functions (an analytic call of one is no aggregate: OVER follows).
bool IsAggregateName(const Node& n);
// An expression compared without the qualifiers of its names: e.department_id
// and department_id are the same grouping expression.
std::string ExprKey(const Seq& expr, bool withQualifiers);
// A select item without its alias (once named, every item but * ends with one).
Seq WithoutAlias(const Seq& item);

// Each throws DbProviderError with the server's error; call them on a level
// whose select items are already named.
void CheckGroupedBlocks(const Seq& level);
void CheckConditions(const Seq& level);

// A call of a function only SQLite or the store itself has (TYPEOF, PRINTF,
// ORA_CMP, ...) anywhere in the statement: ORA-00904, as a server has none;
// WITHIN GROUP after another call than LISTAGG's: not supported (ORA-03001).
void CheckCalledNames(const Seq& statement, int depth);

// Where in the level a parenthesised query stands for one value (a select
// item, an operand, a function argument); argList: the level is the argument
// list of a call or a VALUES list.
bool IsScalarSubqueryAt(const Seq& level, std::size_t i, bool argList);
// The query of such a group, rewritten (after its own rewrite) so that a
// second row fails with ORA-01427; a query that can give at most one row (an
// aggregate without GROUP BY) is kept.
void GuardScalarSubquery(Node& group, bool singleRow);
// Whether a query's select list has one item that aggregates without GROUP BY.
bool IsSingleRowQuery(const Seq& query);

// ora_scalar, the aggregate those guards call.
void RegisterCheckFunctions(sqlite3* db);

// The error a server gives for a query whose select list is malformed or not
// followed by FROM; empty when the select lists are sound.
std::string SelectListError(std::string_view oracleSql);

}  // namespace oradialect

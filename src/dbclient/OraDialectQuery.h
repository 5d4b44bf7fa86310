// The query-block rewrites of the dialect: Oracle's column names for select
// lists, (+) outer joins, DUAL, rownum, row-limit clauses and NULL ordering.
#pragma once

#include "dbclient/OraSqlTokTree.h"

namespace oradialect {

bool IsSetOperator(const Node& n);  // UNION, INTERSECT, MINUS, EXCEPT
// Adds Oracle's column name as alias to every select-list item of the level.
void NameSelectItems(Seq& seq);
// (+) joins, DUAL and rownum of every SELECT block of the level.
void RewriteQueryBlocks(Seq& seq);
// DELETE/UPDATE ... WHERE rownum <= n: the first n rows of the table.
void RewriteActionRownum(Seq& statement);
// Oracle sorts NULL last (first with DESC): every ORDER BY item of the level says so.
void AddOracleNullOrder(Seq& seq);

}  // namespace oradialect

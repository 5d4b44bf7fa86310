// Query forms of the dialect that become other SQL: hierarchical queries
// (START WITH / CONNECT BY, as a recursive query), GROUP BY ROLLUP, CUBE and
// GROUPING SETS (as a UNION ALL of plain groupings) and LISTAGG (as the
// store's ordered aggregate ora_listagg).
#pragma once

#include "orastore/OraSqlTokTree.h"

struct sqlite3;

namespace oradialect {

// Each rewrites the SELECT of one level (its select items already named).
void RewriteConnectBy(Seq& seq);
void RewriteGroupingSets(Seq& seq);
void RewriteListagg(Seq& seq);
// RATIO_TO_REPORT and KEEP (DENSE_RANK FIRST|LAST ...) (OraDialectAnalytic.cpp).
void RewriteRatioToReport(Seq& seq);
void RewriteKeep(Seq& seq);
// JSON_TABLE in FROM, as json_each (OraDialectJson.cpp); after the select
// items are named, so that a column keeps its own name as heading.
void RewriteJsonTable(Seq& seq);

// ora_listagg and ora_connect_by_loop.
void RegisterGroupFunctions(sqlite3* db);
// ora_keep (OraDialectAnalytic.cpp).
void RegisterAnalyticFunctions(sqlite3* db);

}  // namespace oradialect

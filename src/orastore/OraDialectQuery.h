// The query-block rewrites of the dialect: Oracle's column names for select
// lists, (+) outer joins, DUAL, rownum, row-limit clauses and NULL ordering.
#pragma once

#include "orastore/OraSqlTokTree.h"

namespace oradialect {

bool IsSetOperator(const Node& n);  // UNION, INTERSECT, MINUS, EXCEPT

// Clause positions of one SELECT block [begin, end) of a level.
struct Block {
    std::size_t begin = 0, end = 0;
    std::size_t listBegin = 0;  // after SELECT [DISTINCT|UNIQUE|ALL]
    std::size_t from = SIZE_MAX, where = SIZE_MAX, rest = SIZE_MAX, order = SIZE_MAX;
    bool distinct = false;
};
// The SELECT blocks of a level, in order.
std::vector<Block> FindBlocks(const Seq& seq);
// Where the select list of a block ends.
std::size_t ListEnd(const Block& b);
// Adds Oracle's column name as alias to every select-list item of the level.
void NameSelectItems(Seq& seq);
// (+) joins, DUAL and rownum of every SELECT block of the level.
void RewriteQueryBlocks(Seq& seq);
// DELETE/UPDATE in SQLite's words: "t AS e", SET col without qualifier, and
// WHERE rownum <= n as the first n rows of the table.
void RewriteActionStatement(Seq& statement);
// A window frame clause (ROWS / RANGE / GROUPS ...) starts at i.
bool IsFrameStart(const Seq& seq, std::size_t i);
// Oracle sorts NULL last (first with DESC): every ORDER BY item of the level says so.
void AddOracleNullOrder(Seq& seq);

}  // namespace oradialect

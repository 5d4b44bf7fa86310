// The rows a condition on ROWNUM lets through. A row gets the next number
// only when it meets the whole WHERE clause, so the numbers from 1 on stop at
// the first one a comparison "rownum <op> value" refuses: the comparison
// limits the rows to a count, or not at all.
#pragma once

#include "orastore/OraDialectFormat.h"

#include <string_view>

struct sqlite3;

namespace oradialect {

// The count of rows "rownum <op> v" lets through (op one of < <= = >= > <>);
// -1 when it refuses none.
long long RownumRowLimit(std::string_view op, const OraDecimal& v);

// ora_rownum_limit(op, value, ...): the least count of its comparisons
// (-1 when none limits), a NULL value letting no row through; a value that
// is no number is ORA-01722.
void RegisterRownumFunctions(sqlite3* db);

}  // namespace oradialect

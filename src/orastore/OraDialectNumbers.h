// NUMBER arithmetic of the embedded store's dialect as SQL functions: the
// rewriter sends * and / through ora_mul and ora_div, + and - through
// ora_date_arith (which calls NumberArith for two numbers), and sum, avg,
// power and mod replace SQLite's binary ones on the connection. Values in the
// store's forms (OraDialectArgs.h); whole numbers that fit 64 bits stay on
// the native path, values of up to 38 digits on machine integers
// (OraScaledDecimal.h), and only longer ones go to GMP.
#pragma once

#include <sqlite3.h>

#include "orastore/OraDecimalMath.h"

namespace oradialect {

// a op b of two values that must be numbers, as the SQL result.
void NumberArith(sqlite3_context* ctx, sqlite3_value* a, DecimalOp op, sqlite3_value* b);

// ora_mul, ora_div, ora_cmp, sum and avg (also as window functions), power,
// mod, remainder, and ora_text_fits, the length check of text columns.
void RegisterNumberFunctions(sqlite3* db);

}  // namespace oradialect

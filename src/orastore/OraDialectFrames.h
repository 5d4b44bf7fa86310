// Analytic RANGE frames over a DATE or TIMESTAMP order key. SQLite measures a
// RANGE offset only between numbers, so such a key becomes one: microseconds
// since 1970 when the offsets are days (a number N is N days) or intervals of
// days to seconds, or a position counted in months when they are intervals of
// years and months (day and time of day kept below one month's step, so that
// "d - n months" compares as a server compares it). Each offset becomes the
// same unit, read here, since SQLite takes no function call as an offset: a
// literal number, an interval literal, or NUMTODSINTERVAL / NUMTOYMINTERVAL
// of literals; any other offset over a date is refused (ORA-03001).
#pragma once

#include "orastore/OraDialectImplicit.h"

struct sqlite3;

namespace oradialect {

// Every OVER (... ORDER BY key RANGE ...) of the level whose key is a date
// (by the scope's types, or by an interval offset) and that has an offset; a
// key of a type the scope cannot tell (in a view's definition) is read at run
// time, a date as a count of days;
// throws DbProviderError with the server's error for an offset it refuses.
void RewriteRangeFrames(Seq& level, const TableScope& scope, const DialectContext& ctx);

// ora_range_key, the date key of such a frame.
void RegisterFrameFunctions(sqlite3* db);

}  // namespace oradialect

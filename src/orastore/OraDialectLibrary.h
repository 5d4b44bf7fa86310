// More of Oracle's SQL functions for the dialect: dates (months_between,
// next_day), texts by character and by byte (translate, lengthb, instrb,
// substrb), RAW (hextoraw, rawtohex, utl_raw.cast_to_raw / cast_to_varchar2),
// the session's context (sys_context('USERENV', ...), userenv), statistics
// (stddev, variance, median and their _samp / _pop forms), regular
// expressions (regexp_like, regexp_substr, regexp_replace, regexp_instr,
// regexp_count) and sys_guid.
#pragma once

#include "orastore/OraDialect.h"

struct sqlite3;

namespace oradialect {

void RegisterLibraryFunctions(sqlite3* db, const OraSessionSettings* session);

}  // namespace oradialect

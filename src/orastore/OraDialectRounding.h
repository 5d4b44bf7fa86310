// round, trunc and CAST of the embedded store's dialect (registered with the
// other Oracle functions).
#pragma once

#include <string>
#include <string_view>

#include "orastore/OraDialect.h"
#include "orastore/OraDialectFormat.h"

struct sqlite3;

namespace oradialect {

// A decimal rounded (half away from zero) or cut at places digits after the
// point; negative places round left of it (1250, -2 -> 1300).
OraDecimal RoundDecimal(OraDecimal d, long long places, bool roundHalfUp);

// A date rounded or cut to the start of the format element's period (YYYY,
// Q, MM, WW, IW, W, DDD, DD, J, DAY, HH, MI and their synonyms). False with
// ORA-01821 for an element Oracle does not round to.
bool RoundOrTruncDate(const OraDateTime& in, std::string_view format, bool round, OraDateTime& out, std::string& error);

// round(n|date [, d|fmt]), trunc(n|date [, d|fmt]) and ora_cast(value, 'TYPE').
void RegisterRoundingFunctions(sqlite3* db, const OraSessionSettings* nls);

}  // namespace oradialect

// A NUMBER's sort key: bytes whose order (memcmp, shorter first on a common
// prefix, as SQLite orders BLOBs) is the order of the values, and from which
// the value reads back exactly. The store sorts, ranks and takes MIN / MAX of
// a number that may be kept as a BLOB (OraValues.h) on these keys.
//
// Layout: a class byte (0x00 -Inf, 0x01 negative, 0x02 zero, 0x03 positive,
// 0x04 +Inf, 0x05 NaN: a binary double's NaN sorts above every number, as on
// a server), then for a nonzero value the decimal exponent (value =
// 0.d1d2... * 10^e) as two big-endian bytes e + 0x8000, then each digit as a
// byte 0..9. A negative value has the exponent and digits complemented (so
// that its larger magnitude sorts first) and ends with 0xFF (so that -1.2
// sorts after -1.23, which shares its first digits).
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>

#include "orastore/OraDialectFormat.h"

namespace oradialect {

// Appends the sort key of the value of a decimal.
void AppendNumberKey(std::string& key, const OraDecimal& d);
// Appends the sort key of a stored value; false (nothing appended) when it is
// no number: NULL, a text, a BLOB that is no stored NUMBER.
bool AppendNumberKey(std::string& key, sqlite3_value* v);

// The value a key stands for, in the store's form (INTEGER, REAL or BLOB of
// decimal text), as the SQL result; false when the bytes are no key.
bool ResultFromNumberKey(sqlite3_context* ctx, std::string_view key);

// ora_nkey(x): the sort key of a number; any other value (NULL, a text, a
// date) unchanged. ora_nval(k): the value of a key; any other value
// unchanged.
void RegisterNumberKeyFunctions(sqlite3* db);

}  // namespace oradialect

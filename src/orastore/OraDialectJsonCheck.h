// The condition expr IS [NOT] JSON [FORMAT JSON] [STRICT | LAX]
// [ALLOW | DISALLOW SCALARS] [WITH | WITHOUT UNIQUE KEYS], in a query and in
// a CHECK constraint, as the store's ora_is_json: a text, CLOB or BLOB (read
// as UTF-8; a RAW or BLOB kept as hex text by the bytes it spells) is
// well-formed JSON or not; NULL is unknown. Lax syntax (the
// default) also takes unquoted field names, single-quoted strings, true,
// false and null in any letter case, and numerals with a leading plus, a
// leading or trailing point, or leading zeros. Top-level scalars are JSON
// only with ALLOW SCALARS.
#pragma once

#include "orastore/OraSqlTokTree.h"

struct sqlite3;

namespace oradialect {

// Every IS [NOT] JSON of the level becomes ora_is_json(expr, flags).
void RewriteIsJson(Seq& level);

// ora_is_json, and ora_json_text (a BLOB's bytes as the text JSON_TABLE reads).
void RegisterJsonCheckFunctions(sqlite3* db);

}  // namespace oradialect

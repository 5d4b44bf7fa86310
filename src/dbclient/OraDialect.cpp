#include "dbclient/OraDialect.h"

// Pass-through until the dialect rewriter lands.
std::string RewriteOracleSql(std::string_view oracleSql, const DialectContext&) { return std::string(oracleSql); }

bool RegisterOracleFunctions(sqlite3*) { return true; }

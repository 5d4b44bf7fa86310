// Names of functions as a server knows them, for the errors of calls the
// store cannot run: a built-in function of Oracle that the store does not
// implement is "not supported" (a server would run it), a function only
// SQLite or the store itself has is an unknown name (a server has none).
#pragma once

#include <string_view>

namespace oradialect {

// A built-in SQL function of Oracle (name upper-case).
bool IsOracleBuiltinFunction(std::string_view upperName);
// One of Oracle's aggregate functions, which a server also takes with OVER.
bool IsOracleAggregateFunction(std::string_view upperName);
// A function SQLite or the store defines that Oracle does not have (name
// upper-case): SQLite's own such as TYPEOF or PRINTF, and the store's helpers
// (ORA_CMP, ...). A statement calling one fails as on a server.
bool IsStoreOnlyFunction(std::string_view upperName);

}  // namespace oradialect

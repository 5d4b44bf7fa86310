#include "orastore/OraFunctionNames.h"

namespace oradialect {

bool IsOracleBuiltinFunction(std::string_view name) { return FunctionHas(name, kOracle); }

bool IsOracleAggregateFunction(std::string_view name) { return FunctionHas(name, kAggregate); }

bool IsStoreOnlyFunction(std::string_view name) {
    if (name.substr(0, 4) == "ORA_") return !IsOracleBuiltinFunction(name);  // the store's helpers
    return FunctionHas(name, kSqliteOnly) || name.substr(0, 7) == "SQLITE_" || name.substr(0, 6) == "VELMO$";
}

}  // namespace oradialect

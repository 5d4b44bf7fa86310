// DEMO's schema file read beside the store, as a file of an older make is
// prepared and as its state is compared before and after a logon.
#pragma once

#include "orastore/OraDialect.h"
#include "orastore/OraStore.h"
#include "orastore/SqliteUtil.h"

#include <string>

// The file, with the functions its tables' checks call.
inline SqliteHandle RawSchemaFile(const std::string& store) {
    SqliteHandle db = OpenSqliteFile(StoreSchemaPath(store, "DEMO"), false, "no schema file");
    RegisterOracleFunctions(db.get());
    return db;
}

// The file's format, then "name: sql" of each schema row of the type ("table",
// "trigger", ...; every type when empty), in order of type and name.
inline std::string SchemaFileState(const std::string& store, const std::string& type = {}) {
    SqliteHandle db = RawSchemaFile(store);
    SqlStmt version(db.get(), "PRAGMA user_version");
    std::string state = version.Step() ? std::to_string(version.Int(0)) : "?";
    SqlStmt s(db.get(), "SELECT name, sql FROM sqlite_schema WHERE ?1 = '' OR type = ?1 ORDER BY type, name");
    s.Bind(1, type);
    while (s.Step()) state += "\n" + s.Text(0) + ": " + s.Text(1);
    return state;
}

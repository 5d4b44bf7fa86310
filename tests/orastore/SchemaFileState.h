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

// The CREATE text SQLite keeps of a table of the file.
inline std::string SchemaTableSql(sqlite3* db, const std::string& table) {
    SqlStmt s(db, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = ?1");
    s.Bind(1, table);
    return s.Step() ? s.Text(0) : std::string();
}

// Puts another CREATE text in the table's place, as an earlier make wrote
// it; the rows stay. A handle opened after it reads the table so.
inline void ReplaceSchemaTableSql(sqlite3* db, const std::string& table, const std::string& sql) {
    std::int64_t version = 0;
    {
        SqlStmt v(db, "PRAGMA schema_version");
        if (v.Step()) version = v.Int(0);
    }
    SqlExec(db, "PRAGMA writable_schema = ON");
    SqlStmt(db, "UPDATE sqlite_schema SET sql = ?1 WHERE type = 'table' AND name = ?2").Bind(1, sql).Bind(2, table).Run();
    SqlExec(db, "PRAGMA schema_version = " + std::to_string(version + 1));
    SqlExec(db, "PRAGMA writable_schema = OFF");
}

// CREATE text of a schema object as Oracle's dbms_metadata.get_ddl gives it
// (without storage clauses), from the embedded store's catalog: close enough
// to run it back. Kinds: TABLE, VIEW, SYNONYM, INDEX, SEQUENCE, PACKAGE,
// PACKAGE_BODY, PROCEDURE, FUNCTION, TRIGGER, TYPE.
#pragma once

#include <string>
#include <string_view>

struct sqlite3;

// Throws DbProviderError: "ORA-31600: ..." for an unknown kind,
// "ORA-31603: object ... not found in schema ..." for a missing object.
std::string OraGetDdl(sqlite3* db, std::string_view kind, std::string_view name, std::string_view owner);

// Registers ora_get_ddl(kind, name [, owner]) on a connection of user "user"
// (the owner when none is given). internalFlag: the connection's "store's own
// statement" flag, set while the function reads the catalog; it must outlive
// the connection. Returns false when the function could not be registered.
bool RegisterOraGetDdl(sqlite3* db, const std::string& user, bool* internalFlag);

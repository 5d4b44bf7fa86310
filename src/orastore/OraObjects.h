// Schema objects of the embedded store kept as catalog entries only:
// database links and clusters, with their CREATE and DROP statements. Also
// the names each view or PL/SQL unit refers to, from which the dictionary
// derives USER_DEPENDENCIES.
//
// Catalog tables this unit adds (schema "VELMO$CAT", made when missing):
//   VELMO$REFERENCES  OWNER, NAME, TYPE, REF_OWNER (NULL: as the unit's owner
//                     resolves it), REF_NAME   -- the names a unit's text uses
#pragma once

#include "orastore/OraDdl.h"
#include "orastore/OraLexer.h"

#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// True when the statement is one this unit runs: CREATE / DROP [PUBLIC]
// DATABASE LINK, CREATE / DROP CLUSTER.
bool IsOraObjectDdl(const std::vector<OraToken>& significant);

// Runs one such statement (inside the caller's transaction). Throws
// DbProviderError with an "ORA-nnnnn: ..." text. A link's password is never
// kept.
void RunOraObjectDdl(const OraDdlContext& context, std::string_view sql);

// After a definition statement ran: keeps the references of the view or
// PL/SQL unit it made, and drops those of objects that are gone.
void UpdateOraReferences(const OraDdlContext& context, std::string_view sql);

// Creates this unit's catalog tables in an attached "VELMO$CAT" when missing.
void EnsureOraObjectCatalog(sqlite3* db);

// The data dictionary views of a connection to the embedded store: USER_ views
// over the connected schema and, for a user who may read them, the DBA_ views
// over every schema, made as TEMP views on the catalog (OraCatalog.h) when the
// connection opens. A user without the DBA flag gets no DBA_ views, so asking
// for one fails with ORA-00942 as on a server without the grant. Every user
// also gets V$SESSION (background and own session), V$PROCESS, V$VERSION and
// DUAL. USER_DEPENDENCIES joins the names each view or PL/SQL unit uses
// (OraObjects.h) with the objects they name.
#pragma once

#include <string>

struct sqlite3;

void InstallOraDictionary(sqlite3* db, const std::string& user, bool dbaViews);

// The embedded provider: a store folder (OraStore.h) answering as an Oracle
// server would. On connect as user U it opens "U.db" as SQLite's main schema,
// attaches the catalog as "VELMO$CAT" and every other user's file under that
// user's name (so OWNER.NAME resolves), installs the dialect's functions and
// the dictionary views, and sends every statement through the dialect
// rewriter. Definition statements go to OraDdl.
#pragma once

#include "dbclient/DbProvider.h"

#include <memory>
#include <string>
#include <string_view>

// Throws DbProviderError ("ORA-01017: ..." for a wrong user or password).
std::unique_ptr<DbSession> OpenEmbeddedSession(const std::string& storeFolder, std::string_view user,
                                               std::string_view password);

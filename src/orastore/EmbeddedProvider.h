// The embedded provider: a store folder (OraStore.h) answering as an Oracle
// server would. On connect as user U it opens "U.db" as SQLite's main schema,
// attaches the catalog as "VELMO$CAT" and every other user's file under that
// user's name (so OWNER.NAME resolves), installs the dialect's functions and
// the dictionary views, and sends every statement through the dialect
// rewriter. Definition statements go to OraDdl.
#pragma once

#include "dbclient/DbProvider.h"
#include "orastore/KeyRangeRead.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// How a session resolves the net service name of a database link (the USING
// text): the store folder of an embedded service, "" for a service of any
// other kind, no value when the name does not resolve.
using EmbeddedServiceLookup = std::function<std::optional<std::string>(std::string_view service)>;

// Throws DbProviderError ("ORA-01017: ..." for a wrong user or password).
// A read through a database link whose service is this very store reads the
// named schema here; any other link fails as an unreachable database would
// (no lookup: every link is unresolvable).
std::unique_ptr<DbSession> OpenEmbeddedSession(const std::string& storeFolder, std::string_view user,
                                               std::string_view password, EmbeddedServiceLookup services = {});

// How an embedded session splits a whole table read in key order
// (KeyRangeRead.h), and how many statements it has read so; other sessions
// are left alone (tests).
void SetEmbeddedKeyRanges(DbSession& session, KeyRangeOptions options);
std::int64_t EmbeddedKeyRangeReads(const DbSession& session);

// Registers the provider "embedded": a login's store folder, its database
// links resolved through the services file the login came from.
void RegisterEmbeddedProvider();

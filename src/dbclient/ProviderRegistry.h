// Database providers known by name. The embedded store and ODBC register when
// the program, a tool or a test starts, before any connection is opened (an
// explicit call rather than a static object, as the linker drops an
// unreferenced object of a static library); OpenDbSession opens a session
// through the provider a login names, and a name nobody registered fails as
// Oracle's client does for a protocol it lacks (ORA-12538).
#pragma once

#include "dbclient/DbProvider.h"

#include <functional>
#include <memory>
#include <string>

using DbProviderFactory = std::function<std::unique_ptr<DbSession>(const DbLogin& login)>;

// A second registration of a name replaces the first.
void RegisterDbProvider(std::string name, DbProviderFactory factory);

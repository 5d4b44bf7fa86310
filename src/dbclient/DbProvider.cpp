#include "dbclient/DbProvider.h"

#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"

std::unique_ptr<DbSession> OpenDbSession(const DbLogin& login) {
    if (login.provider == "embedded") return OpenEmbeddedSession(login.store, login.user, login.password);
    if (login.provider == "odbc") return OpenOdbcSession(login);
    throw DbProviderError("ORA-12538: TNS:no such protocol adapter (net service \"" + login.service +
                          "\" names provider \"" + login.provider + "\"; known providers: embedded, odbc)");
}

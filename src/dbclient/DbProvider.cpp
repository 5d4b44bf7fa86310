#include "dbclient/DbProvider.h"

#include "orastore/EmbeddedProvider.h"

std::unique_ptr<DbSession> OpenDbSession(const DbLogin& login) {
    if (login.provider == "embedded") return OpenEmbeddedSession(login.store, login.user, login.password);
    throw DbProviderError("ORA-12538: TNS:no such protocol adapter");
}

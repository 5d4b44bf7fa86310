#include "dbclient/DbProvider.h"

#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "platform/Text.h"

std::unique_ptr<DbSession> OpenDbSession(const DbLogin& login) {
    if (login.provider == "embedded") {
        // Database links resolve their services through the file this login came from.
        EmbeddedServiceLookup services = [file = login.servicesFile](std::string_view name) -> std::optional<std::string> {
            if (file.empty()) return std::nullopt;
            const std::optional<NetService> found = ResolveNetService(file, Utf8ToU16(name));
            if (!found) return std::nullopt;
            return found->provider == "embedded" ? found->store : std::string();
        };
        return OpenEmbeddedSession(login.store, login.user, login.password, std::move(services));
    }
    if (login.provider == "odbc") return OpenOdbcSession(login);
    throw DbProviderError("ORA-12538: TNS:no such protocol adapter (net service \"" + login.service +
                          "\" names provider \"" + login.provider + "\"; known providers: embedded, odbc)");
}

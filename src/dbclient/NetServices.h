// The client's services file: it resolves a net service name (the Data
// Source of a connection string) to a provider and its database.
//
// Location: $XDG_CONFIG_HOME/Mirtal/Velmo/netservices.ini (XDG_CONFIG_HOME
// defaults to ~/.config). Format, UTF-8, one section per net service name:
//
//     [DEMO]
//     provider=embedded
//     store=/home/me/.local/share/Mirtal/Velmo/stores/DEMO
//
// Section and key names compare without letter case; the first occurrence
// wins; blank lines and lines starting with ';' or '#' are ignored. Values
// are taken as written after the first '=' (trimmed). provider is
// "embedded" or "odbc"; store is the absolute path of the store folder;
// odbc is the ODBC connection string of a real server, without user and
// password (the login adds them); login_timeout bounds an ODBC login in
// seconds (a whole number, 0 for no bound; missing: the provider's default):
//
//     [PROD]
//     provider=odbc
//     odbc=Driver=OracleODBC;DBQ=dbhost:1521/ORCLPDB1
//     login_timeout=30
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct NetService {
    std::string provider;
    std::string store;
    std::string odbc{};
    std::string loginTimeout{};  // as written; empty when the key is missing
};

// The per-user default path of the services file.
std::u16string DefaultNetServicesPath();

// Looks a name up; empty optional when the file or the name is missing.
std::optional<NetService> ResolveNetService(std::u16string_view servicesFile, std::u16string_view name);

// Adds or replaces one entry (the file is saved atomically; other entries and
// lines are kept). False when the file cannot be written.
bool RegisterNetService(std::u16string_view servicesFile, std::u16string_view name, const NetService& service);

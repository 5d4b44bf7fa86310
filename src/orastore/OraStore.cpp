#include "orastore/OraStore.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraLexer.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void MakeFolders(const std::string& folder) {
    for (std::size_t pos = folder.find('/', 1);; pos = folder.find('/', pos + 1)) {
        const std::string part = pos == std::string::npos ? folder : folder.substr(0, pos);
        if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            throw DbProviderError("cannot create the folder " + part);
        if (pos == std::string::npos) break;
    }
}

void EnsureSodium() {
    if (sodium_init() < 0) throw DbProviderError("libsodium cannot be initialised");
}

}  // namespace

bool IsValidStoreUserName(std::string_view name) {
    if (name.empty() || name.size() > 30) return false;
    if (!(name[0] >= 'A' && name[0] <= 'Z')) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#')) return false;
    return name.rfind("VELMO$", 0) != 0;  // reserved for the store itself
}

std::string StoreCatalogPath(const std::string& folder) { return folder + "/store.db"; }

std::string StoreSchemaPath(const std::string& folder, std::string_view user) {
    return folder + "/" + std::string(user) + ".db";
}

bool StoreExists(const std::string& folder) { return FileExists(StoreCatalogPath(folder)); }

SqliteHandle OpenStoreCatalog(const std::string& folder) {
    if (!StoreExists(folder)) throw DbProviderError("no store in " + folder);
    SqliteHandle db = OpenSqliteFile(":memory:", true, "cannot open an in-memory database");
    SqlStmt attach(db.get(), R"(ATTACH DATABASE ?1 AS "VELMO$CAT")");
    attach.Bind(1, StoreCatalogPath(folder));
    attach.Run();
    return db;
}

void CreateStore(const std::string& folder) {
    if (folder.empty()) throw DbProviderError("no store folder given");
    if (StoreExists(folder)) throw DbProviderError("a store already exists in " + folder);
    MakeFolders(folder);
    {
        SqliteHandle file = OpenSqliteFile(StoreCatalogPath(folder), true, "cannot create " + StoreCatalogPath(folder));
    }
    SqliteHandle db = OpenStoreCatalog(folder);
    SqlExec(db.get(), "BEGIN");
    CatalogCreateTables(db.get());
    SqlExec(db.get(), "COMMIT");
}

void AddStoreUser(const std::string& folder, std::string_view userIn, std::string_view password, bool dbaViews,
                  PasswordCost cost) {
    const std::string user = OraUpperAscii(userIn);
    if (!IsValidStoreUserName(user)) throw DbProviderError("ORA-00922: missing or invalid option");
    if (password.empty()) throw DbProviderError("ORA-00988: missing or invalid password(s)");
    EnsureSodium();
    char hash[crypto_pwhash_STRBYTES];
    const unsigned long long ops =
        cost == PasswordCost::Interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
    const std::size_t mem =
        cost == PasswordCost::Interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
    if (crypto_pwhash_str(hash, password.data(), password.size(), ops, mem) != 0)
        throw DbProviderError("the password hash cannot be made (out of memory)");

    SqliteHandle db = OpenStoreCatalog(folder);
    SqlExec(db.get(), "BEGIN IMMEDIATE");
    try {
        if (CatalogLoadUser(db.get(), user)) throw DbProviderError("ORA-01920: user name '" + user + "' conflicts with another user or role name");
        CatalogAddUser(db.get(), OraUserRow{user, hash, dbaViews});
        SqliteHandle schema = OpenSqliteFile(StoreSchemaPath(folder, user), true, "cannot create the schema file");
        SqlExec(schema.get(), "PRAGMA user_version = " + std::to_string(kSchemaFileFormat));
        SqlExec(db.get(), "COMMIT");
    } catch (...) {
        sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        sodium_memzero(hash, sizeof hash);
        throw;
    }
    sodium_memzero(hash, sizeof hash);
}

bool CheckStorePassword(const std::string& hash, std::string_view password) {
    EnsureSodium();
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

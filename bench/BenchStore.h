// A scratch embedded store for the benchmarks: a temporary folder holding a
// store with the user BENCH and a services file naming it BENCH; removed at exit.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "dbclient/ConnString.h"
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "dbclient/OraStore.h"
#include "platform/Text.h"

class BenchStoreFolder {
public:
    static constexpr char kPassword[] = "bench-password";

    explicit BenchStoreFolder(const char* prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        folder_ = mkdtemp(tmpl.data());
        store_ = folder_ + "/store";
        services_ = Utf8ToU16(folder_ + "/netservices.ini");
        CreateStore(store_);
        AddStoreUser(store_, "BENCH", kPassword, false, PasswordCost::Minimal);
        RegisterNetService(services_, u"BENCH", NetService{"embedded", store_});
    }
    ~BenchStoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchStoreFolder(const BenchStoreFolder&) = delete;
    BenchStoreFolder& operator=(const BenchStoreFolder&) = delete;

    void Connect(DbConnection& c) const {
        c.SetServicesFile(services_);
        c.SetConnectionString(MakeOracleConnString(Utf8ToU16(kPassword), u"BENCH", u"BENCH"));
        c.Open();
    }
    const std::string& Folder() const { return folder_; }
    const std::string& StorePath() const { return store_; }
    const std::u16string& Services() const { return services_; }

private:
    std::string folder_, store_;
    std::u16string services_;
};

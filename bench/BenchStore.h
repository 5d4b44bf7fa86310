// Scratch embedded stores for the benchmarks: a temporary folder with a
// services file, holding one or more stores (the first with the user BENCH,
// named BENCH); removed at exit.
#pragma once

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>

#include "dbclient/ConnString.h"
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "orastore/OraDialect.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"

constexpr char kBenchPassword[] = "bench-password";

struct BenchUser {
    const char* name;
    bool dba = false;
};

// Makes a store with the users (all with kBenchPassword, cheap hashes) and
// names it in the services file.
inline void MakeBenchStore(const std::string& store, std::initializer_list<BenchUser> users,
                           const std::u16string& services, const std::u16string& service) {
    CreateStore(store);
    for (const BenchUser& u : users) AddStoreUser(store, u.name, kBenchPassword, u.dba, PasswordCost::Minimal);
    RegisterNetService(services, service, NetService{"embedded", store});
}

// Fills a table of an SQLite file in one transaction, faster than any
// statement path: bind(insert, i) binds the values of row i (1 to rows).
// The store's SQL functions are on the connection, since its tables' checks
// and triggers call them. Exits when a row cannot be stored.
template <class Bind>
void FillSqliteRows(const std::string& file, const char* insertSql, int rows, Bind&& bind) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    RegisterOracleFunctions(db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, insertSql, -1, &ins, nullptr);
    for (int i = 1; i <= rows; ++i) {
        bind(ins, i);
        if (sqlite3_step(ins) != SQLITE_DONE) {
            std::fprintf(stderr, "fill failed: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Every row of an SQLite table of the file in key order, each column copied
// as UTF-16 text: the raw read the sheet loads are measured against. The
// rows read; 0 with a message on standard error when the table cannot be read.
inline std::int64_t RawTableRead(const std::string& file, const std::string& table) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string sql = "select * from \"" + table + "\" order by 1";
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "raw loop: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 0;
    }
    std::int64_t rows = 0;
    std::size_t chars = 0;
    std::u16string text;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const void* p = sqlite3_column_text16(st, i);
            const int bytes = sqlite3_column_bytes16(st, i);
            text.assign(p ? static_cast<const char16_t*>(p) : u"", static_cast<std::size_t>(bytes / 2));
            chars += text.size();
        }
        ++rows;
    }
    benchmark::DoNotOptimize(chars);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Row i of the client benchmarks' table (ID, three numbers, three texts, two
// dates and a timestamp as text) bound to the insert's parameters 1 to 10.
inline void BindClientRow(sqlite3_stmt* ins, int i) {
    char buf[64];
    sqlite3_bind_int64(ins, 1, i);
    sqlite3_bind_int64(ins, 2, static_cast<sqlite3_int64>(i) * 37 % 100000);
    sqlite3_bind_double(ins, 3, (i % 100000) / 100.0);
    sqlite3_bind_int64(ins, 4, -i);
    std::snprintf(buf, sizeof buf, "NAME%07d", i);
    sqlite3_bind_text(ins, 5, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "Some longer text value %d", i % 977);
    sqlite3_bind_text(ins, 6, buf, -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 7, i % 2 ? "odd" : "even", -1, SQLITE_STATIC);
    std::snprintf(buf, sizeof buf, "20%02d-%02d-%02d 12:%02d:%02d", i % 30, i % 12 + 1, i % 28 + 1, i % 60, i % 60);
    sqlite3_bind_text(ins, 8, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "2024-01-%02d 00:00:00", i % 28 + 1);
    sqlite3_bind_text(ins, 9, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "2024-02-%02d 01:02:03.%06d", i % 28 + 1, i % 1000000);
    sqlite3_bind_text(ins, 10, buf, -1, SQLITE_TRANSIENT);
}

// Row i of the benchmarks' usual sheet table (ID number(10), CODE
// varchar2(10), NAME varchar2(40), AMOUNT number(12,2), RATE number, MADE_ON
// date) bound to the insert's parameters 1 to 6.
inline void BindSheetRow(sqlite3_stmt* ins, int i) {
    char buf[64];
    sqlite3_bind_int64(ins, 1, i);
    std::snprintf(buf, sizeof buf, "C%07d", i);
    sqlite3_bind_text(ins, 2, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "Row %d", i);
    sqlite3_bind_text(ins, 3, buf, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 4, (i * 37 % 100000) / 100.0);
    sqlite3_bind_double(ins, 5, i / 7.0);
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", i % 12 + 1, i % 28 + 1);
    sqlite3_bind_text(ins, 6, buf, -1, SQLITE_TRANSIENT);
}

class BenchStoreFolder {
public:
    static constexpr const char* kPassword = kBenchPassword;

    // withStore: make the store "store" with the user BENCH named BENCH.
    explicit BenchStoreFolder(const char* prefix, bool withStore = true) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        folder_ = mkdtemp(tmpl.data());
        store_ = folder_ + "/store";
        services_ = Utf8ToU16(folder_ + "/netservices.ini");
        if (withStore) MakeBenchStore(store_, {{"BENCH"}}, services_, u"BENCH");
    }
    ~BenchStoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    BenchStoreFolder(const BenchStoreFolder&) = delete;
    BenchStoreFolder& operator=(const BenchStoreFolder&) = delete;

    // Another store in the folder with the user BENCH; returns its path.
    std::string AddStore(const std::string& subfolder, const std::u16string& service) {
        const std::string store = folder_ + "/" + subfolder;
        MakeBenchStore(store, {{"BENCH"}}, services_, service);
        return store;
    }

    void Connect(DbConnection& c, const std::u16string& service = u"BENCH") const {
        c.SetServicesFile(services_);
        c.SetConnectionString(MakeOracleConnString(Utf8ToU16(kPassword), u"BENCH", service));
        c.Open();
    }
    // Fills a table of the BENCH schema straight through SQLite (see FillSqliteRows).
    template <class Bind>
    void FillRows(const char* insertSql, int rows, Bind&& bind) const {
        FillSqliteRows(StoreSchemaPath(store_, "BENCH"), insertSql, rows, bind);
    }

    const std::string& Folder() const { return folder_; }
    const std::string& StorePath() const { return store_; }
    const std::u16string& Services() const { return services_; }

private:
    std::string folder_, store_;
    std::u16string services_;
};

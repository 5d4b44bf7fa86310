// A throw-away store on disk for the client tests: users DEMO (may read the
// DBA views) and DEMO2, a services file naming it TESTDB, and helpers to run
// statements and read one value.
#pragma once

#include "dbclient/ConnString.h"
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class TempFolder {
public:
    TempFolder() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-db-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

inline constexpr char kDemoPassword[] = "s3cret;Pa=ss'word";
inline constexpr char kDemo2Password[] = "other-pw";

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        store_ = temp_.Path() + "/store";
        CreateStore(store_);
        AddStoreUser(store_, "demo", kDemoPassword, true, PasswordCost::Minimal);
        AddStoreUser(store_, "DEMO2", kDemo2Password, false, PasswordCost::Minimal);
        services_ = Utf8ToU16(temp_.Path() + "/config/netservices.ini");
        ASSERT_TRUE(RegisterNetService(services_, u"TESTDB", NetService{"embedded", store_}));
    }

    // A connection string as the data module builds it.
    static std::u16string ConnText(std::string_view user, std::string_view password, std::u16string_view service = u"TESTDB") {
        return MakeOracleConnString(Utf8ToU16(password), Utf8ToU16(user), service);
    }

    void Connect(DbConnection& c, std::string_view user = "DEMO", std::string_view password = kDemoPassword) {
        c.SetServicesFile(services_);
        c.SetConnectionString(ConnText(user, password));
        c.Open();
    }

    static std::int64_t Exec(DbConnection& c, std::u16string_view sql) {
        DbQuery q(c);
        q.SQL.Add(sql);
        return q.ExecSQL();
    }

    // The first field of the first row as text ("<no row>" when there is none).
    static std::u16string Value(DbConnection& c, std::u16string_view sql) {
        DbQuery q(c);
        q.SQL.Add(sql);
        q.Open();
        if (q.Eof()) return u"<no row>";
        return q.Field(0).AsText();
    }

    // The description of the error a statement raises (empty when it succeeds).
    static std::u16string ErrorOf(DbConnection& c, std::u16string_view sql) {
        try {
            Exec(c, sql);
        } catch (const DbError& e) {
            return e.Description();
        }
        return {};
    }

    TempFolder temp_;
    std::string store_;
    std::u16string services_;
};

// The ODBC provider on the real unixODBC driver manager and the SQLite ODBC
// driver. The driver manager reads a driver list and a data source list of
// this test program only (ODBCSYSINI and ODBCINI point into a temporary
// folder made once per program, since the driver manager keeps the paths it
// read first): the driver "SQLite3", a driver "Missing" whose library is not
// there, the tests' recording driver "Recorder" (driver/RecordingDriver.cpp),
// and the data sources "VELMOTEST" (SQLite) and "RECORDER". Each test has its own database file
// and a services file with:
//   ODBCDB   provider=odbc, odbc=Driver=SQLite3;Database=<the test's file>
//   ODBCDSN  provider=odbc, odbc=DSN=VELMOTEST
#pragma once

#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "orastore/StoreFixture.h"
#include "platform/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The folder of the driver manager's files, made on first use.
class OdbcTestSetup {
public:
    static OdbcTestSetup& Get() {
        static OdbcTestSetup setup;
        return setup;
    }
    const std::string& Folder() const { return folder_.Path(); }
    const std::string& DsnDatabase() const { return dsnDatabase_; }
    // The SQLite ODBC driver's library; empty when it is not installed.
    const std::string& DriverLibrary() const { return driver_; }


private:
    OdbcTestSetup() {
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc",
                                "/usr/lib64/odbc"}) {
            const std::string candidate = std::string(dir) + "/libsqlite3odbc.so";
            if (std::filesystem::exists(candidate)) {
                driver_ = candidate;
                break;
            }
        }
        dsnDatabase_ = folder_.Path() + "/dsn.db";
        Write("odbcinst.ini", "[ODBC]\nTrace=No\n\n[SQLite3]\nDriver=" + driver_ + "\n\n[Missing]\nDriver=" +
                                  folder_.Path() + "/no-such-folder/libmissingodbc.so\n\n[Recorder]\nDriver=" +
                                  VELMO_RECORDING_DRIVER "\n");
        Write("odbc.ini", "[VELMOTEST]\nDriver=SQLite3\nDatabase=" + dsnDatabase_ + "\n\n[RECORDER]\nDriver=Recorder\n");
        setenv("ODBCSYSINI", folder_.Path().c_str(), 1);
        setenv("ODBCINI", (folder_.Path() + "/odbc.ini").c_str(), 1);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(folder_.Path() + "/" + name, std::ios::binary) << text;
    }

    TempFolder folder_;
    std::string driver_;
    std::string dsnDatabase_;
};

inline constexpr char kOdbcPassword[] = "pw;x}=y{";

class OdbcTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(OdbcTestSetup::Get().DriverLibrary().empty())
            << "the SQLite ODBC driver (Debian libsqliteodbc) is not installed";
        database_ = temp_.Path() + "/test.db";
        services_ = Utf8ToU16(temp_.Path() + "/netservices.ini");
        ASSERT_TRUE(Register(u"ODBCDB", NetService{"odbc", "", "Driver=SQLite3;Database=" + database_}));
        ASSERT_TRUE(Register(u"ODBCDSN", NetService{"odbc", "", "DSN=VELMOTEST"}));
    }

    void TearDown() override {
        for (const std::string& name : setVariables_) unsetenv(name.c_str());
    }

    // Sets an environment variable of the recording driver for this test.
    void SetEnv(const std::string& name, const std::string& value) {
        setenv(name.c_str(), value.c_str(), 1);
        setVariables_.push_back(name);
    }

    bool Register(std::u16string_view name, const NetService& service) {
        return RegisterNetService(services_, name, service);
    }

    // Opens the connection to a net service as the data module does.
    void Connect(DbConnection& c, std::u16string_view service = u"ODBCDB",
                 std::u16string_view password = Utf8ToU16(kOdbcPassword)) {
        c.SetServicesFile(services_);
        c.SetConnectionString(MakeOracleConnString(password, u"SCOTT", service));
        c.Open();
    }

    // The description of the error that opening a connection to the service
    // raises (empty when it opens), checked to be the error list's last item.
    std::u16string ConnectError(std::u16string_view service) {
        DbConnection c;
        try {
            Connect(c, service);
        } catch (const DbError& e) {
            EXPECT_FALSE(c.Errors().empty());
            if (!c.Errors().empty()) {
                EXPECT_EQ(c.Errors().back().Description, e.Description());
            }
            return e.Description();
        }
        return {};
    }

    static std::int64_t Exec(DbConnection& c, std::u16string_view sql) {
        DbQuery q(c);
        q.SQL.Add(sql);
        return q.ExecSQL();
    }

    static std::u16string Value(DbConnection& c, std::u16string_view sql) {
        DbQuery q(c);
        q.SQL.Add(sql);
        q.Open();
        if (q.Eof()) return u"<no row>";
        return q.Field(0).AsText();
    }

    TempFolder temp_;
    std::string database_;
    std::u16string services_;
    std::vector<std::string> setVariables_;
};

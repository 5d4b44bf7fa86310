// The demo schema (sql/demo/*.sql, run as DEMO) loaded once per test program
// into a throw-away store with users DEMO (may read the DBA views) and DEMO2,
// registered as DEMODB. Tests read it; a test that writes rolls its work back.
#pragma once

#include "StoreFixture.h"
#include "support/DemoSchema.h"
#include "support/QueryRows.h"

#include <memory>

inline constexpr char kDemoStorePassword[] = "demo";
inline constexpr char kDemoStore2Password[] = "demo2";

class DemoStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (folder_) return;
        folder_ = std::make_unique<TempFolder>();
        store_ = folder_->Path() + "/DEMO";
        CreateStore(store_);
        AddStoreUser(store_, "DEMO", kDemoStorePassword, true, PasswordCost::Minimal);
        AddStoreUser(store_, "DEMO2", kDemoStore2Password, false, PasswordCost::Minimal);
        services_ = Utf8ToU16(folder_->Path() + "/config/netservices.ini");
        RegisterNetService(services_, u"DEMODB", NetService{"embedded", store_});
        LoadDemoSchema(store_, kDemoStorePassword);
    }

    void Connect(DbConnection& c, std::string_view user = "DEMO", std::string_view password = kDemoStorePassword) {
        c.SetServicesFile(services_);
        c.SetConnectionString(MakeOracleConnString(Utf8ToU16(password), Utf8ToU16(user), u"DEMODB"));
        c.Open();
    }

    // All rows, fields joined by '|' and rows ended by ';'; NULL shows as "<null>".
    static std::u16string Rows(DbConnection& c, std::u16string_view sql) { return QueryRows(c, sql, u"<null>"); }

    // The column names of a query, joined by '|'.
    static std::u16string Names(DbConnection& c, std::u16string_view sql) {
        DbQuery q(c);
        q.SQL.Add(sql);
        q.Open();
        std::u16string out;
        for (int i = 0; i < q.FieldCount(); ++i) out += (i ? u"|" : u"") + q.Field(i).Name();
        return out;
    }

    static std::u16string ErrorOf(DbConnection& c, std::u16string_view sql) {
        try {
            DbQuery q(c);
            q.SQL.Add(sql);
            q.ExecSQL();
        } catch (const DbError& e) {
            return e.Description();
        }
        return {};
    }

    static inline std::unique_ptr<TempFolder> folder_;
    static inline std::string store_;
    static inline std::u16string services_;
};

// Sheet loads and row writes against a throw-away store: the demo schema
// (without the 100,000 generated rows) run as DEMO, the settings object with
// small row limits, and helpers that read a slot's rows back.
#pragma once

#include "DbFixture.h"

#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"
#include "settings/CMyGlobal.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class LoadTest : public DbModuleTest {
protected:
    void SetUp() override {
        DbModuleTest::SetUp();
        MyGlobal = std::make_unique<CMyGlobal>();
    }
    void TearDown() override {
        MyGlobal.reset();
        DbModuleTest::TearDown();
    }

    // The demo schema in this test's store: run once per program into a
    // template store (same users and passwords), then copied over the store.
    void LoadDemo() {
        if (!demoTemplate_) {
            demoTemplate_ = std::make_unique<TempFolder>();
            const std::string folder = demoTemplate_->Path() + "/store";
            CreateStore(folder);
            AddStoreUser(folder, "demo", kDemoPassword, true, PasswordCost::Minimal);
            AddStoreUser(folder, "DEMO2", kDemo2Password, false, PasswordCost::Minimal);
            RunDemoScript(folder);
        }
        std::filesystem::remove_all(store_);
        std::filesystem::copy(demoTemplate_->Path() + "/store", store_, std::filesystem::copy_options::recursive);
    }

    // sql/demo/demo.sql as DEMO, all but the insert of the generated rows.
    static void RunDemoScript(const std::string& folder) {
        std::ifstream in(std::string(VELMO_SOURCE_DIR) + "/sql/demo/demo.sql", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(text.empty());
        std::unique_ptr<DbSession> session = OpenEmbeddedSession(folder, "DEMO", kDemoPassword);
        for (const OraScriptStatement& s : SplitOraScript(text)) {
            if (s.text.find("INSERT INTO BIG_TABLE") != std::string::npos) continue;
            // Objects the tests here do not use may not be known to the store
            // yet (links, clusters, ...); a table that failed fails its test.
            try {
                std::unique_ptr<DbCursor> cursor = session->Prepare(s.text);
                while (cursor->Step()) {
                }
            } catch (const DbProviderError&) {
            }
        }
    }

    static inline std::unique_ptr<TempFolder> demoTemplate_;

    // The lines of a query's SQL.
    static std::vector<std::u16string> SqlLines(const DbQuery& q) {
        std::vector<std::u16string> out;
        for (int i = 0; i < q.SQL.Count(); ++i) out.push_back(q.SQL[i]);
        return out;
    }

    // A slot's rows: values joined by '|', rows ended by ';'.
    std::u16string SlotRows(int slot) {
        const CMyDB* rs = db_.GetMyDB(slot);
        if (!rs) return u"<empty slot>";
        std::u16string out;
        for (int r = 0; r < rs->GetRecordCount(); ++r) {
            for (int c = 0; c < rs->GetFieldCount(); ++c) {
                if (c) out += u"|";
                out += rs->GetValue(c, r);
            }
            out += u";";
        }
        return out;
    }

    // All rows of a query through the other connection, the same way; NULL is empty.
    std::u16string DbRows(std::u16string_view sql) {
        DbQuery q(admin_);
        q.SQL.Add(sql);
        q.Open();
        std::u16string out;
        for (; !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) {
                if (i) out += u"|";
                out += q.Field(i).AsText();
            }
            out += u";";
        }
        return out;
    }

    // Appends filter lines to the slot's record set.
    void AddFilter(int slot, const std::vector<std::u16string_view>& lines) {
        ConditionList* where = db_.GetMyDB(slot)->GetWhere(1);
        for (std::u16string_view line : lines) where->SetStr(where->GetCount(), line);
    }

    int Load(int slot, std::u16string_view name, OBJ_TYPE type = OBJ_TABLE) {
        return db_.MakeDB(slot, u"DEMO", name, u"", type);
    }
    int Reload(int slot) { return db_.MakeDB(slot, std::nullopt, std::nullopt, u"", OBJ_TABLE); }
};

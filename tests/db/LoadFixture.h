// Sheet loads and row writes against a throw-away store: the demo schema
// (without the 100,000 generated rows) run as DEMO, the settings object with
// small row limits, and helpers that read a slot's rows back.
#pragma once

#include "DbFixture.h"
#include "support/DemoSchema.h"
#include "support/QueryRows.h"

#include "settings/CMyGlobal.h"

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
            LoadDemoSchema(folder, kDemoPassword, DemoRows::WithoutBigTable);
        }
        std::filesystem::remove_all(store_);
        std::filesystem::copy(demoTemplate_->Path() + "/store", store_, std::filesystem::copy_options::recursive);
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
    std::u16string DbRows(std::u16string_view sql) { return QueryRows(admin_, sql); }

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

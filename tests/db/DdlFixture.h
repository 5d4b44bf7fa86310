// The data module logged in as DEMO to the demo schema (sql/demo/*.sql, its
// objects without their rows), made once per test program in a temporary
// store; each test has its own working and project folders, records every
// box and fixes the clock. The tests only read the demo schema; a statement of
// the schema that fails fails the suite.
#pragma once

#include "DbFixture.h"
#include "support/DemoSchema.h"

#include <vector>

inline constexpr char kDemoSchemaPassword[] = "demo";

class DemoSchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (storeFolder_) return;
        storeFolder_ = std::make_unique<TempFolder>();
        const std::string store = storeFolder_->Path() + "/DEMO";
        CreateStore(store);
        AddStoreUser(store, "DEMO", kDemoSchemaPassword, true, PasswordCost::Minimal);
        AddStoreUser(store, "DEMO2", "demo2", false, PasswordCost::Minimal);
        services_ = Utf8ToU16(storeFolder_->Path() + "/netservices.ini");
        RegisterNetService(services_, u"DEMODB", NetService{"embedded", store});
        LoadDemoSchema(store, kDemoSchemaPassword, DemoRows::None);
    }

    void SetUp() override {
        work_ = Utf8ToU16(temp_.Path()) + u"/work/";
        project_ = work_ + u"prj/";
        std::filesystem::create_directories(U16ToUtf8(project_));
        ASSERT_EQ(SetBasePath(work_), 0);
        ASSERT_EQ(SetProjectPath(project_), 0);
        db_.dbConnection.SetServicesFile(services_);
        ASSERT_EQ(db_.Connect(u"DEMODB", u"DEMO", Utf8ToU16(kDemoSchemaPassword)), 1);
        boxes_.Clear();
    }

    std::u16string ProjectFile(std::u16string_view name) const { return project_ + std::u16string(name); }
    std::u16string WorkFile(std::u16string_view name) const { return work_ + std::u16string(name); }

    // The names of the project folder's files, sorted.
    std::vector<std::string> ProjectFiles() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(U16ToUtf8(project_)))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static inline std::unique_ptr<TempFolder> storeFolder_;
    static inline std::u16string services_;

    TempFolder temp_;
    FixedClock clock_{LocalTime{2026, 1, 2, 3, 4, 5, 0}};
    ScriptedAnswerer boxes_;
    TestDB db_;
    std::u16string work_;
    std::u16string project_;
};

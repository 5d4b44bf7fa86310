// The data module logged in as DEMO to the demo schema (sql/demo/*.sql, its
// objects without their rows), made once per test program in a temporary
// store; each test has its own working and project folders, records every
// box and fixes the clock. The tests only read the demo schema. A statement of the schema that fails is written to
// standard error; the files' expected bytes show what it changes.
#pragma once

#include "DbFixture.h"

#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

inline constexpr char kDemoSchemaPassword[] = "demo";

// The statement begins with INSERT.
inline bool OraIsInsert(std::string_view sql) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    std::string word(sql.substr(start, 6));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "INSERT";
}

// Runs a script of SQL*Plus statements as the session's user (with
// schemaOnly, its INSERT statements are left out); the failures as "line: error".
inline std::vector<std::string> RunOraScript(DbSession& session, std::string_view script, bool schemaOnly = false) {
    std::vector<std::string> failures;
    for (const OraScriptStatement& s : SplitOraScript(script)) {
        if (schemaOnly && OraIsInsert(s.text)) continue;
        try {
            std::unique_ptr<DbCursor> cursor = session.Prepare(s.text);
            while (cursor->Step()) {
            }
        } catch (const DbProviderError& e) {
            failures.push_back(std::to_string(s.line) + ": " + e.what());
        }
    }
    return failures;
}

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
        std::vector<std::filesystem::path> scripts;
        for (const auto& e :
             std::filesystem::directory_iterator(std::filesystem::path(VELMO_SOURCE_DIR) / "sql" / "demo"))
            if (e.path().extension() == ".sql") scripts.push_back(e.path());
        std::sort(scripts.begin(), scripts.end());
        std::unique_ptr<DbSession> session = OpenEmbeddedSession(store, "DEMO", kDemoSchemaPassword);
        for (const auto& path : scripts) {
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string& f : RunOraScript(*session, text, true))
                std::fprintf(stderr, "demo schema: %s:%s\n", path.filename().string().c_str(), f.c_str());
        }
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

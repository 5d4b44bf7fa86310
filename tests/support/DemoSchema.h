// Scripts run statement by statement, and the demo schema (sql/demo/*.sql in
// name order) run so into a store as DEMO. Every statement that fails is a test failure: a
// fixture built on a schema with a missing object would otherwise fail later,
// far from the cause.
#pragma once

#include "support/TestFiles.h"

#include "dbclient/DbProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Which of the script's rows are inserted.
enum class DemoRows {
    All,
    WithoutBigTable,  // all but the generated rows of BIG_TABLE (they only cost time)
    None,             // the objects alone: no INSERT runs
};

namespace demo_schema_detail {

inline bool IsInsert(std::string_view sql) {
    const std::size_t start = sql.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return false;
    std::string word(sql.substr(start, 6));
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word == "INSERT";
}

inline bool Skipped(std::string_view sql, DemoRows rows) {
    switch (rows) {
        case DemoRows::All: return false;
        case DemoRows::WithoutBigTable: return sql.find("INSERT INTO BIG_TABLE") != std::string_view::npos;
        case DemoRows::None: return IsInsert(sql);
    }
    return false;
}

}  // namespace demo_schema_detail

// Runs a script of SQL*Plus statements as the session's user, each statement
// on its own; returns the failures as "LINE: error".
inline std::vector<std::string> RunScriptStatements(DbSession& session, std::string_view script,
                                                    DemoRows rows = DemoRows::All) {
    std::vector<std::string> failures;
    for (const OraScriptStatement& s : SplitOraScript(script)) {
        if (demo_schema_detail::Skipped(s.text, rows)) continue;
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

// Runs the demo scripts as DEMO; returns the failures ("demo.sql:LINE: error").
inline std::vector<std::string> RunDemoSchema(const std::string& store, std::string_view password,
                                              DemoRows rows = DemoRows::All) {
    std::vector<std::filesystem::path> scripts;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(VELMO_SOURCE_DIR) / "sql" / "demo"))
        if (e.path().extension() == ".sql") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    std::vector<std::string> failures;
    if (scripts.empty()) failures.push_back("sql/demo holds no script");
    std::unique_ptr<DbSession> session = OpenEmbeddedSession(store, "DEMO", password);
    for (const auto& path : scripts) {
        const std::string name = path.filename().string();
        const std::string text = ReadFileBytes(path);
        if (text.empty()) failures.push_back(name + ": cannot be read");
        for (const std::string& failure : RunScriptStatements(*session, text, rows)) failures.push_back(name + ":" + failure);
    }
    return failures;
}

// The same, each failure reported as a failure of the running test (or suite set-up).
inline void LoadDemoSchema(const std::string& store, std::string_view password, DemoRows rows = DemoRows::All) {
    for (const std::string& failure : RunDemoSchema(store, password, rows)) ADD_FAILURE() << "demo schema: " << failure;
}

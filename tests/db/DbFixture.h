// The data module against a throw-away embedded store (users DEMO, who may
// read the DBA views, and DEMO2, who may not; net service name TESTDB), with
// the working and project folders in the same temporary folder, every box
// recorded and the clock fixed.
#pragma once

#include "db/DB_Main.h"
#include "files/MyLog.h"
#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "model/CMyDB.h"
#include "orastore/StoreFixture.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

#include <filesystem>
#include <memory>

// Opens the inside of the data module to the tests.
class TestDB : public TDB {
public:
    using TDB::Guarded;
    bool ConvNeeded() const { return convNeeded_; }
    void SetDbaOn(bool on) { dbaOn_ = on; }
    void PutSlot(int slot, std::unique_ptr<CMyDB> db) { slots_[static_cast<std::size_t>(slot)] = std::move(db); }
};

inline const std::string kBom = "\xFF\xFE";

class DbModuleTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        work_ = Utf8ToU16(temp_.Path()) + u"/work/";
        project_ = work_ + u"prj/";
        std::filesystem::create_directories(U16ToUtf8(project_));
        ASSERT_EQ(SetBasePath(work_), 0);
        ASSERT_EQ(SetProjectPath(project_), 0);
        db_.dbConnection.SetServicesFile(services_);
        admin_.SetServicesFile(services_);
        admin_.SetConnectionString(ConnText("DEMO", kDemoPassword));
    }

    // Logs in as DEMO (or another user) without any box.
    void Login(std::u16string_view user = u"DEMO", std::u16string_view password = Utf8ToU16(kDemoPassword)) {
        ASSERT_EQ(db_.Connect(u"TESTDB", user, password), 1);
        boxes_.Clear();
    }

    // A statement through a connection of its own (committed at once).
    void Admin(std::u16string_view sql) { Exec(admin_, sql); }
    std::u16string AdminValue(std::u16string_view sql) { return Value(admin_, sql); }

    std::u16string WorkFile(std::u16string_view name) const { return work_ + std::u16string(name); }
    std::u16string ProjectFile(std::u16string_view name) const { return project_ + std::u16string(name); }
    bool Exists(std::u16string_view path) const { return std::filesystem::exists(U16ToUtf8(path)); }

    // "VelmoErr.log" as the error log writes it for this clock.
    static std::string ErrLogBytes(std::u16string_view message, std::u16string_view sql) {
        return kBom + Utf16Le(u"-- 2026/01/02 03:04:05\r\n-- " + std::u16string(message) + u"\r\n\r\n" +
                              std::u16string(sql) + u"\r\n");
    }

    FixedClock clock_{LocalTime{2026, 1, 2, 3, 4, 5, 0}};
    ScriptedAnswerer boxes_;
    TestDB db_;
    DbConnection admin_;
    std::u16string work_;
    std::u16string project_;
};

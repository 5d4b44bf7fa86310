// Background jobs, saved SQL sheets and the dependency analysis against a
// throw-away store: a data module whose inside the tests may read, sheets
// loaded through the real progress window, saved SQL files in the project
// folder and, where needed, the demo schema.
#pragma once

#include "DbFixture.h"
#include "support/DemoSchema.h"

#include "db/CMyThread.h"
#include "dialogs/F_RunSql.h"
#include "files/OwnSqlFile.h"
#include "model/CMyLine.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"
#include "platform/GuiThread.h"
#include "settings/CMyGlobal.h"
#include "sql/CMySqlAnalyze.h"

#include <QLabel>
#include <QPushButton>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

class JobDB : public TestDB {
public:
    CMyDB* Work() { return workDB_.get(); }
    CMySqlAnalyze* Analyzer() { return analyzer_.get(); }
    CMyLine* ObjNames() { return objNames_.get(); }
    int SelFieldMax() const { return selFieldMax_; }
    int CurFieldCount() const { return curFieldCount_; }
    void SetStartTime(std::u16string_view t) { startTime_ = std::u16string(t); }
};

// What the progress window of the last job ended with.
struct JobEnd {
    int rolledBack = 0;
    int interrupted = 0;
    int processed = 0;
    std::u16string label;
};

class JobTest : public DbModuleTest {
protected:
    void SetUp() override {
        DbModuleTest::SetUp();
        MyGlobal = std::make_unique<CMyGlobal>();
        MyGlobal->SetLimitCu(0);  // no row-count question
        jdb_.dbConnection.SetServicesFile(services_);
    }
    void TearDown() override {
        MyGlobal.reset();
        DbModuleTest::TearDown();
    }

    void JobLogin() {
        ASSERT_EQ(jdb_.Connect(u"TESTDB", u"DEMO", Utf8ToU16(kDemoPassword)), 1);
        boxes_.Clear();
    }

    // The demo schema (without its 100,000 generated rows), run as DEMO.
    void LoadDemo() { LoadDemoSchema(store_, kDemoPassword, DemoRows::WithoutBigTable); }

    // A table (ID NUMBER(6) key, NAME VARCHAR2(20) NOT NULL) with rows 1..n,
    // NAME "N" + id.
    void MakeTable(std::u16string_view table, int rows) {
        Admin(u"CREATE TABLE " + std::u16string(table) +
              u" (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20) NOT NULL)");
        if (rows > 0)
            Admin(u"INSERT INTO " + std::u16string(table) +
                  u" (ID, NAME) WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  IntToU16(rows) + u") SELECT i, 'N' || i FROM n");
    }
    int Count(std::u16string_view table) {
        return U16ToInt(AdminValue(u"SELECT COUNT(*) FROM " + std::u16string(table)));
    }

    // Loads the table into the slot; the rest after 20 rows comes through the
    // progress window, which onStep watches from the worker.
    int LoadTable(int slot, std::u16string_view table, std::function<void(TfrmRunSql&, int)> onStep = {}) {
        jdb_.SetFetchJob([this, onStep](int s, CMySqlAnalyze* analyzer) { return RunFetch(s, analyzer, onStep); });
        return jdb_.MakeDB(slot, u"DEMO", table, table, OBJ_TABLE);
    }

    // A saved SQL file of the key with the head and the lines.
    void SaveSql(std::u16string_view key, SqlHead head, const std::vector<std::u16string>& lines) {
        ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(key), head, lines), 0);
    }

    // A saved SQL opened and fetched into the slot as a load does it.
    int LoadSaved(int slot, std::u16string_view key) {
        jdb_.SetStartTime(u"2026/01/02 03:04:05");
        const int opened = jdb_.OpenB(slot, u"DEMO", key, key, OBJ_MYSQL);
        if (opened < 0) return opened;
        if (jdb_.Analyzer() || jdb_.GetObjListKind() >= 1) {
            RunFetch(slot, jdb_.Analyzer(), {});
        } else {
            int got = 0;
            for (int i = 0; i < CMyThread::kHeadRows; ++i)
                if ((got = jdb_.Read(slot)) < 1) break;
            if (got == 1) RunFetch(slot, nullptr, {});
        }
        return jdb_.Close();
    }

    bool RunFetch(int slot, CMySqlAnalyze* analyzer, std::function<void(TfrmRunSql&, int)> onStep) {
        TfrmRunSql window(nullptr, &jdb_);
        window.SetFetchJob(slot, analyzer);
        RunWindow(window, onStep);
        return window.IsFailed() == 0;
    }

    // Shows the window modally until its job has ended.
    void RunWindow(TfrmRunSql& window, const std::function<void(TfrmRunSql&, int)>& onStep) {
        if (onStep) window.OnStep = [&window, onStep](int n) { onStep(window, n); };
        window.ShowModal();
        end_ = JobEnd{window.IsRolledBack(), window.IsInterrupted(), window.GetProcessed(),
                      window.lbl_Count->text().toStdU16String()};
    }

    // The user's click on the cancel button, from the worker's step watcher.
    static void ClickCancel(TfrmRunSql& window) {
        RunInGuiThread([&window] { window.cmd_Cancel->click(); });
    }

    // A slot's rows: values joined by '|', rows ended by ';'.
    std::u16string Rows(int slot, int maxCols = 99) {
        const CMyDB* rs = jdb_.GetMyDB(slot);
        if (!rs) return u"<empty slot>";
        std::u16string out;
        for (int r = 0; r < rs->GetRecordCount(); ++r) {
            for (int c = 0; c < rs->GetFieldCount() && c < maxCols; ++c) {
                if (c) out += u"|";
                out += rs->GetValue(c, r);
            }
            out += u";";
        }
        return out;
    }

    JobDB jdb_;
    JobEnd end_;
};

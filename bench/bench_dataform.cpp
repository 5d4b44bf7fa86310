// Opening a table of 100,000 rows in a data window: the main window's
// OpenDataForm (free slot, load with the rows after the first 20 fetched
// behind the progress window, a new data window, the sheet bound to its tab,
// shown and painted once) against the bare load of the same table
// (TDB::MakeDB into a free slot, behind the same progress window). The two
// run in alternating rounds; the summary gives medians, minimums and their
// ratio (goal: the window at most 1.2 times the bare load).
#include "db/DB_Main.h"
#include "db/F_RunSql.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "model/CMyDB.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "BenchStore.h"
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100'000;

class BenchStore : public BenchStoreFolder {
public:
    BenchStore() : BenchStoreFolder("velmo-dataform") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table BIG_TABLE (ID number(10) primary key, CODE varchar2(10), NAME varchar2(40),");
        q.SQL.Add(u"  AMOUNT number(12,2), RATE number, MADE_ON date)");
        q.ExecSQL();
        Fill();
        std::filesystem::create_directories(Folder() + "/bin");
        std::filesystem::create_directories(Folder() + "/work/prj");
    }
    std::u16string ExePath() const { return Utf8ToU16(Folder() + "/bin/Velmo"); }
    void Login(TDB& db) const {
        SetBasePath(Utf8ToU16(Folder() + "/work/"));
        SetProjectPath(Utf8ToU16(Folder() + "/work/prj/"));
        db.dbConnection.SetServicesFile(Services());
        if (db.Connect(u"BENCH", u"BENCH", Utf8ToU16(kPassword)) != 1) std::exit(1);
    }

private:
    void Fill() const {
        sqlite3* db = nullptr;
        sqlite3_open_v2(StoreSchemaPath(StorePath(), "BENCH").c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO BIG_TABLE VALUES (?1, ?2, ?3, ?4, ?5, ?6)", -1, &ins, nullptr);
        char buf[64];
        for (int i = 1; i <= kRows; ++i) {
            sqlite3_bind_int64(ins, 1, i);
            std::snprintf(buf, sizeof buf, "C%07d", i);
            sqlite3_bind_text(ins, 2, buf, -1, SQLITE_TRANSIENT);
            std::snprintf(buf, sizeof buf, "Row %d", i);
            sqlite3_bind_text(ins, 3, buf, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, (i * 37 % 100000) / 100.0);
            sqlite3_bind_double(ins, 5, i / 7.0);
            std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", i % 12 + 1, i % 28 + 1);
            sqlite3_bind_text(ins, 6, buf, -1, SQLITE_TRANSIENT);
            if (sqlite3_step(ins) != SQLITE_DONE) {
                std::fprintf(stderr, "fill failed: %s\n", sqlite3_errmsg(db));
                std::exit(1);
            }
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

BenchStore& Store() {
    static BenchStore store;
    return store;
}

TfrmMain* g_main = nullptr;

void BM_BareLoad(benchmark::State& state) {
    for (auto _ : state) {
        const int slot = DB->FindDB(u"", u"", 1);
        if (DB->MakeDB(slot, u"BENCH", u"BIG_TABLE", u"BIG_TABLE", OBJ_TABLE) != 0) state.SkipWithError("load failed");
        const CMyDB* rs = DB->GetMyDB(slot);
        state.counters["rows"] = rs ? rs->GetRecordCount() : 0;
        state.PauseTiming();
        DB->DeleteDB(slot);
        state.ResumeTiming();
    }
}

void BM_OpenDataForm(benchmark::State& state) {
    for (auto _ : state) {
        if (g_main->OpenDataForm(0, u"BENCH", true, OBJ_TABLE, u"BIG_TABLE", u"BIG_TABLE") != 0)
            state.SkipWithError("open failed");
        auto* form = dynamic_cast<TfrmData*>(g_main->GetDataForm(0));
        if (!form) {
            state.SkipWithError("no window");
            break;
        }
        form->pai_Sheet->Repaint();  // the first paint of the sheet
        state.counters["rows"] = form->CurrentDB() ? form->CurrentDB()->GetRecordCount() : 0;
        state.PauseTiming();
        form->close();  // frees the sheet and the window slot
        g_main->SetDataForm(0, nullptr);
        delete form;
        state.ResumeTiming();
    }
}

constexpr int kRounds = 5;

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0) seconds_[r.run_name.function_name].push_back(r.real_accumulated_time / r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::vector<double> bare = seconds_["BM_BareLoad"], window = seconds_["BM_OpenDataForm"];
        if (bare.empty() || window.empty()) return;
        std::sort(bare.begin(), bare.end());
        std::sort(window.begin(), window.end());
        const double bMed = bare[bare.size() / 2], wMed = window[window.size() / 2];
        std::printf("\n100,000 rows, %zu alternating rounds each\n", bare.size());
        std::printf("TDB::MakeDB:               median %.0f ms, min %.0f ms\n", bMed * 1000, bare.front() * 1000);
        std::printf("OpenDataForm, first paint: median %.0f ms, min %.0f ms\n", wMed * 1000, window.front() * 1000);
        std::printf("ratio: median %.3f, min %.3f (goal <= 1.2)\n", wMed / bMed, window.front() / bare.front());
    }

private:
    std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // no box waits for a user
    benchmark::Initialize(&argc, argv);
    Store();  // build the table before any timing
    // The main window makes the settings object; it is never shown, so no login runs.
    auto mainWindow = std::make_unique<TfrmMain>(nullptr, Store().ExePath());
    g_main = mainWindow.get();
    frmMain = g_main;
    MyGlobal->SetLimitCu(0);  // no row-count question
    DB = std::make_unique<TDB>();
    Store().Login(*DB);
    InstallFetchWindow(*DB);
    for (int i = 0; i < kRounds; ++i) {
        benchmark::RegisterBenchmark("BM_BareLoad", BM_BareLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark("BM_OpenDataForm", BM_OpenDataForm)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mainWindow.reset();
    frmMain = nullptr;
    g_main = nullptr;
    DB.reset();
    return 0;
}

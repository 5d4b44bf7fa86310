// Opening a table of 100,000 rows in a data window: the main window's
// OpenDataForm (free slot, load with the rows after the first 20 fetched
// behind the progress window, a new data window, the sheet bound to its tab,
// shown and painted once) against the bare load of the same table
// (TDB::MakeDB into a free slot, behind the same progress window). The two
// run in alternating rounds; the summary gives medians, minimums and their
// ratio (goal: the window at most 1.2 times the bare load).
#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "BenchWorkStore.h"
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

class BenchStore : public BenchWorkStore {
public:
    BenchStore() : BenchWorkStore("velmo-dataform") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table BIG_TABLE (ID number(10) primary key, CODE varchar2(10), NAME varchar2(40),");
        q.SQL.Add(u"  AMOUNT number(12,2), RATE number, MADE_ON date)");
        q.ExecSQL();
        FillRows("INSERT INTO BIG_TABLE VALUES (?1, ?2, ?3, ?4, ?5, ?6)", kRows, BindSheetRow);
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
        if (g_main->OpenDataForm(0, u"BENCH", true, OBJ_TABLE, u"BIG_TABLE", u"BIG_TABLE") != RunResult::Done)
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

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // no box waits for a user
    benchmark::Initialize(&argc, argv);
    Store();  // build the table before any timing
    // The main window makes the settings object; it is never shown, so no login runs.
    auto mainWindow = std::make_unique<TfrmMain>(nullptr, Store().ExePath());
    g_main = mainWindow.get();
    MyGlobal->SetLimitCu(0);  // no row-count question
    DB = std::make_unique<TDB>();
    Store().Login(*DB);
    InstallFetchWindow(*DB);
    for (int i = 0; i < kRounds; ++i) {
        benchmark::RegisterBenchmark("BM_BareLoad", BM_BareLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark("BM_OpenDataForm", BM_OpenDataForm)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    RoundsReporter reporter("100,000 rows", {"BM_BareLoad", "TDB::MakeDB"}, {"BM_OpenDataForm", "OpenDataForm, first paint"},
                            1.2);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mainWindow.reset();
    g_main = nullptr;
    DB.reset();
    return 0;
}

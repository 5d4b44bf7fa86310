// Loading a sheet of 1,000,000 rows: the rows after the first 20 fetched by
// the job behind the progress window (worker thread, counter queued into the
// GUI thread, stop request tested after each row) against the same load read
// directly in the calling thread. Both load the same table through
// TDB::MakeDB into the same slot; the summary gives both times and their
// ratio (goal: the window at most 1.10 times the direct load). The two loads
// run in alternating rounds; medians and minimums are reported.
#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "dbclient/ConnString.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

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

constexpr int kRows = 1'000'000;

// The store and the working folders, made once per run and removed at exit.
class BenchStore : public BenchWorkStore {
public:
    BenchStore() : BenchWorkStore("velmo-fetch") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table BIG (ID number(10) primary key, CODE varchar2(10), NAME varchar2(40),");
        q.SQL.Add(u"  AMOUNT number(12,2), MADE_ON date)");
        q.ExecSQL();
        FillRows("INSERT INTO BIG VALUES (?1, ?2, ?3, ?4, ?5)", kRows, [](sqlite3_stmt* ins, int i) {
            char buf[64];
            sqlite3_bind_int64(ins, 1, i);
            std::snprintf(buf, sizeof buf, "C%07d", i);
            sqlite3_bind_text(ins, 2, buf, -1, SQLITE_TRANSIENT);
            std::snprintf(buf, sizeof buf, "Row %d", i);
            sqlite3_bind_text(ins, 3, buf, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(ins, 4, (i * 37 % 100000) / 100.0);
            std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", i % 12 + 1, i % 28 + 1);
            sqlite3_bind_text(ins, 5, buf, -1, SQLITE_TRANSIENT);
        });
    }
};

BenchStore& Store() {
    static BenchStore store;
    return store;
}

template <bool Window>
void Load(benchmark::State& state) {
    TDB db;
    Store().Login(db);
    if constexpr (Window) InstallFetchWindow(db);
    for (auto _ : state) {
        if (db.MakeDB(0, u"BENCH", u"BIG", u"BIG", OBJ_TABLE) != 0) state.SkipWithError("load failed");
        const CMyDB* rs = db.GetMyDB(0);
        state.counters["rows"] = rs ? rs->GetRecordCount() : 0;
    }
}

void BM_DirectLoad(benchmark::State& state) { Load<false>(state); }
void BM_FetchWindowLoad(benchmark::State& state) { Load<true>(state); }

constexpr int kRounds = 5;

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // no box waits for a user
    MyGlobal = std::make_unique<CMyGlobal>();
    MyGlobal->SetLimitCu(0);  // no row-count question
    benchmark::Initialize(&argc, argv);
    Store();  // build the table before any timing
    // Alternating rounds, so that a machine whose load changes meanwhile
    // weighs on both loads alike.
    for (int i = 0; i < kRounds; ++i) {
        benchmark::RegisterBenchmark("BM_DirectLoad", BM_DirectLoad)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
        benchmark::RegisterBenchmark("BM_FetchWindowLoad", BM_FetchWindowLoad)
            ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    }
    RoundsReporter reporter("1,000,000 rows", {"BM_DirectLoad", "direct load"},
                            {"BM_FetchWindowLoad", "behind progress window"}, 1.10);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    MyGlobal.reset();
    return 0;
}

// F3 over a large sheet with no match: every cell is tested. A data window
// shows a generated table of 1,000,000 rows by 10 columns (5 numbers, 4
// ASCII texts, 1 Japanese text) loaded from an embedded store made in a
// temporary folder (removed at exit); the cursor stands on the first cell
// and the search text occurs nowhere.
//   BM_F3         - the window's "下候補検索(&N)" command: the painter's search
//                   through the whole sheet, the miss in the status bar, the beep;
//   BM_ShiftF3    - "上候補検索(&P)" from the last cell, upwards through the sheet;
//   BM_PlainMatch - a plain loop over the same record set that reads every
//                   stored value once and calls MatchText on it.
// The summary gives the ratios to the plain loop (medians with repetitions;
// goal: at most 1.3).
#include <QAction>
#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "BenchWorkStore.h"
#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyDBDraw.h"
#include "sheet/F_Data.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr char16_t kMissing[] = u"見つからない文字列";

class FindStore : public BenchWorkStore {
public:
    FindStore() : BenchWorkStore("velmo-find") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table GEN (ID number(10) primary key, N1 number(10), N2 number(10), N3 number(10),");
        q.SQL.Add(u"  N4 number(10), T1 varchar2(40), T2 varchar2(40), T3 varchar2(40), T4 varchar2(40),");
        q.SQL.Add(u"  JP varchar2(40))");
        q.ExecSQL();
        FillRows("INSERT INTO GEN VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", kRows, [](sqlite3_stmt* ins, int i) {
            const int r = i - 1;
            char buf[64];
            sqlite3_bind_int64(ins, 1, i);
            for (int col = 1; col < 5; ++col) sqlite3_bind_int64(ins, col + 1, static_cast<long long>(r) * 7 + col);
            for (int col = 5; col < 9; ++col) {
                std::snprintf(buf, sizeof buf, "TEXT_%d_%d", r % 9973, col);
                sqlite3_bind_text(ins, col + 1, buf, -1, SQLITE_TRANSIENT);
            }
            std::snprintf(buf, sizeof buf, "東京都千代田区%d", r % 100);
            sqlite3_bind_text(ins, 10, buf, -1, SQLITE_TRANSIENT);
        });
    }
};

TfrmData* g_form = nullptr;

void CursorHome() {
    DATA_TAB_REC rec{};
    g_form->Painter()->SetState(rec);
}

void BM_F3(benchmark::State& state) {
    CursorHome();
    const int beeps = BeepCount();
    for (auto _ : state) g_form->mnuDataFindDown->trigger();
    if (BeepCount() - beeps != static_cast<int>(state.iterations())) state.SkipWithError("a search did not miss");
    if (g_form->Painter()->GetCurRow() != 0) state.SkipWithError("the cursor moved");
}

// Shift+F3 from the last cell: the same sheet searched upwards.
void BM_ShiftF3(benchmark::State& state) {
    DATA_TAB_REC rec{};
    rec.curRow = g_form->CurrentDB()->GetRecordCount() - 1;
    rec.curCol = g_form->CurrentDB()->GetFieldCount() - 1;
    g_form->Painter()->SetState(rec);
    const int beeps = BeepCount();
    for (auto _ : state) g_form->mnuDataFindUp->trigger();
    if (BeepCount() - beeps != static_cast<int>(state.iterations())) state.SkipWithError("a search did not miss");
    if (g_form->Painter()->GetCurRow() != rec.curRow) state.SkipWithError("the cursor moved");
}

void BM_PlainMatch(benchmark::State& state) {
    const CMyDB& db = *g_form->CurrentDB();
    const int rows = db.GetRecordCount(), cols = db.GetFieldCount();
    const std::u16string find(kMissing);
    for (auto _ : state) {
        int hits = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                hits += CMyDBDraw::MatchText(c == 0 ? db.GetValue(0, r) : db.GetNextValue(), find, 3) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // no box waits for a user; beeps are counted
    benchmark::Initialize(&argc, argv);
    FindStore store;
    auto mainWindow = std::make_unique<TfrmMain>(nullptr, store.ExePath());
    MyGlobal->SetLimitCu(0);  // no row-count question
    DB = std::make_unique<TDB>();
    store.Login(*DB);
    InstallFetchWindow(*DB);
    if (mainWindow->OpenDataForm(0, u"BENCH", true, OBJ_TABLE, u"GEN", u"GEN") != RunResult::Done) return 1;
    g_form = dynamic_cast<TfrmData*>(mainWindow->GetDataForm(0));
    if (!g_form || !g_form->CurrentDB() || g_form->CurrentDB()->GetRecordCount() != kRows) return 1;
    MyGlobal->SetFindText(kMissing);

    benchmark::RegisterBenchmark("BM_F3", BM_F3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ShiftF3", BM_ShiftF3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainMatch", BM_PlainMatch)->Unit(benchmark::kMillisecond);
    RatioReporter reporter({{"F3 over 1,000,000 x 10, no match / plain loop", "BM_F3", "BM_PlainMatch", 1.3},
                            {"Shift+F3, the same / plain loop", "BM_ShiftF3", "BM_PlainMatch", 1.3}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    g_form = nullptr;
    mainWindow.reset();
    DB.reset();
    return 0;
}

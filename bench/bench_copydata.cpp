// Copying a whole sheet of 100,000 rows x 10 columns to the clipboard with
// the data window's copy command (the text measured, then written into one
// buffer, then put on the clipboard) against building the same text with a
// plain loop over the record set and putting it on the clipboard (goal: at
// most 2.5 times the loop).
#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include "BenchRatio.h"
#include "BenchWorkStore.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 100'000;
constexpr int kCols = 10;

class BenchStore : public BenchWorkStore {
public:
    BenchStore() : BenchWorkStore("velmo-copydata") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table WIDE (ID number(10) primary key, CODE varchar2(10), NAME varchar2(40),");
        q.SQL.Add(u"  AMOUNT number(12,2), RATE number, MADE_ON date, KANA nvarchar2(20), NOTE varchar2(60),");
        q.SQL.Add(u"  QTY number(8), FLAG char(1))");
        q.ExecSQL();
        FillRows("INSERT INTO WIDE VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", kRows, [](sqlite3_stmt* ins, int i) {
            BindSheetRow(ins, i);
            char buf[80];
            sqlite3_bind_text(ins, 7, "ヤマダ タロウ", -1, SQLITE_STATIC);
            std::snprintf(buf, sizeof buf, "note %d", i);
            sqlite3_bind_text(ins, 8, buf, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(ins, 9, i % 1000);
            sqlite3_bind_text(ins, 10, i % 2 ? "Y" : "N", -1, SQLITE_STATIC);
        });
    }
};

BenchStore& Store() {
    static BenchStore store;
    return store;
}

TfrmData* g_form = nullptr;

void BM_CopyData(benchmark::State& state) {
    for (auto _ : state) g_form->CopyData(0, 1, 0);
    state.counters["chars"] = static_cast<double>(ClipboardText().size());
}

// The floor: the same text by one pass over the rows, straight onto the clipboard.
void BM_PlainLoop(benchmark::State& state) {
    const CMyDB& db = *g_form->CurrentDB();
    for (auto _ : state) {
        std::u16string text;
        for (int r = 0; r < db.GetRecordCount(); ++r) {
            for (int c = 0; c < kCols; ++c) {
                if (c > 0) text += u'\t';
                text += c == 0 ? db.GetValue(0, r) : db.GetNextValue();
            }
            text += u"\r\n";
        }
        SetClipboardText(text);
    }
    state.counters["chars"] = static_cast<double>(ClipboardText().size());
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // no box waits for a user
    benchmark::Initialize(&argc, argv);
    Store();
    auto mainWindow = std::make_unique<TfrmMain>(nullptr, Store().ExePath());
    MyGlobal->SetLimitCu(0);  // no row-count question
    DB = std::make_unique<TDB>();
    Store().Login(*DB);
    InstallFetchWindow(*DB);
    if (mainWindow->OpenDataForm(0, u"BENCH", true, OBJ_TABLE, u"WIDE", u"WIDE") != RunResult::Done) return 1;
    g_form = dynamic_cast<TfrmData*>(mainWindow->GetDataForm(0));
    if (!g_form) return 1;
    // The whole sheet selected, as a click on the corner does.
    g_form->Painter()->SetSel(-1, -1, 0);
    g_form->Painter()->SetSel(0, 0, 1);

    benchmark::RegisterBenchmark("BM_CopyData", BM_CopyData)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
    benchmark::RegisterBenchmark("BM_PlainLoop", BM_PlainLoop)->Unit(benchmark::kMillisecond)->Repetitions(5)->UseRealTime();
    RatioReporter reporter({{"CopyData / plain loop, 100,000 x 10", "BM_CopyData/repeats:5/real_time", "BM_PlainLoop/repeats:5/real_time", 2.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_form->close();
    mainWindow.reset();
    DB.reset();
    return 0;
}

// The main window's detail pane on generated tables of 100 and 1,000
// commented columns (a primary key, four column types in turn):
//  - BM_ColumnQueryRead: the pane's column dictionary query read through the
//    client alone (every field as text), the floor of a first load;
//  - BM_FirstLoad: selecting the table after the cache was emptied (columns,
//    local file, primary key, filter);
//  - BM_Reselect: selecting the table again after another one, from the cache;
//  - BM_FilterKeystroke: one keystroke in the filter edit ("C00" <-> "C001"),
//    names and comments searched;
//  - BM_Repaint: one repaint of the 460 x 400 pane.
// The summary at the end gives the ratios of the same run against their goals:
// first load / query read <= 2 and re-selection / first load <= 0.1 at 1,000
// columns; keystroke and repaint at 1,000 against 100 <= 12 and <= 1.2.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "BenchStore.h"
#include "core/FdCache.h"
#include "db/DB_Main.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "orastore/EmbeddedProvider.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr int kSizes[] = {100, 1'000};

std::u16string TableName(int n) { return std::u16string(u"T").append(IntToU16(n)); }

// The store with the tables (and a small one to select in between), the
// logged-in data module and the main window on its table tab.
class BenchWorld {
public:
    BenchWorld() {
        std::filesystem::create_directories(stores_.Folder() + "/bin");
        std::filesystem::create_directories(stores_.Folder() + "/proj");
        DbConnection c;
        stores_.Connect(c);
        DbQuery q(c);
        MakeTable(q, 3);
        for (int n : kSizes) MakeTable(q, n);

        window_ = std::make_unique<TfrmMain>(nullptr, Utf8ToU16(stores_.Folder() + "/bin/Velmo"));
        window_->pai_Obj->resize(460, 300);
        window_->pai_Field->resize(460, 400);
        MyGlobal->SetFilterFdCom(true);
        MyGlobal->SetViewFlag(u"11100000001011000");
        DB = std::make_unique<TDB>();
        DB->dbConnection.SetServicesFile(stores_.Services());
        DB->Connect(u"BENCH", u"BENCH", Utf8ToU16(BenchStoreFolder::kPassword));
        SetProjectPath(Utf8ToU16(stores_.Folder() + "/proj/"));
        window_->tab_Obj->SetTabIndex(1);
        window_->tab_ObjChange();  // the table tab's kind box and a load of its objects
        if (window_->GetObjVisibleCount() != 3) std::fprintf(stderr, "bench_detail: %d tables listed\n", window_->GetObjVisibleCount());
    }
    ~BenchWorld() {
        window_.reset();
        DB.reset();
        MyGlobal.reset();
    }

    TfrmMain& Window() { return *window_; }
    // The object row of the table of n columns, in name order: T100, T1000,
    // then the small T3.
    static int RowOf(int n) { return n == kSizes[0] ? 0 : 1; }
    static constexpr int kSmallRow = 2;
    void Connect(DbConnection& c) const { stores_.Connect(c); }

private:
    static void MakeTable(DbQuery& q, int n) {
        static const char16_t* const kTypes[] = {u"VARCHAR2(20)", u"NUMBER(10,2)", u"DATE", u"NUMBER"};
        std::u16string sql = u"CREATE TABLE ";
        sql += TableName(n);
        sql += u" (";
        for (int i = 1; i <= n; ++i) {
            if (i > 1) sql += u", ";
            sql += Column(i);
            sql += u" ";
            sql += kTypes[(i - 1) % 4];
            if (i == 1) sql += u" PRIMARY KEY";
        }
        sql += u")";
        Exec(q, sql);
        for (int i = 1; i <= n; ++i) {
            std::u16string comment = u"COMMENT ON COLUMN ";
            comment += TableName(n);
            comment += u".";
            comment += Column(i);
            comment += u" IS '列 ";
            comment += Column(i);
            comment += u" の説明'";
            Exec(q, comment);
        }
    }
    static std::u16string Column(int i) {
        char name[16];
        std::snprintf(name, sizeof name, "C%04d", i);
        return Utf8ToU16(name);
    }
    static void Exec(DbQuery& q, const std::u16string& sql) {
        q.SQL.Clear();
        q.SQL.Add(sql);
        q.ExecSQL();
    }

    BenchStoreFolder stores_{"velmo-detail-bench"};
    std::unique_ptr<TfrmMain> window_;
};

void BM_ColumnQueryRead(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    DbConnection c;
    world.Connect(c);
    DbQuery q(c);
    q.SQL.Add(MakeFdColumnSql(false, u"BENCH", TableName(n)));
    std::size_t rows = 0;
    for (auto _ : state) {
        std::u16string text;
        rows = 0;
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) q.Field(i).TextInto(text);
            benchmark::DoNotOptimize(text.data());
            ++rows;
        }
        q.Close();
    }
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_FirstLoad(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    TfrmMain& w = world.Window();
    w.txt_FilterField->setText(QString());
    for (auto _ : state) {
        state.PauseTiming();
        w.ClearFdCache();
        w.txt_FilterChange();  // nothing shown: the selection reads again
        state.ResumeTiming();
        w.SelectObj(BenchWorld::RowOf(n));
    }
    state.counters["columns"] = w.GetFdVisibleCount();
}

void BM_Reselect(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    TfrmMain& w = world.Window();
    w.SelectObj(BenchWorld::RowOf(n));
    for (auto _ : state) {
        state.PauseTiming();
        w.SelectObj(BenchWorld::kSmallRow);
        state.ResumeTiming();
        w.SelectObj(BenchWorld::RowOf(n));
    }
    state.counters["columns"] = w.GetFdVisibleCount();
}

void BM_FilterKeystroke(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    TfrmMain& w = world.Window();
    w.SelectObj(BenchWorld::RowOf(n));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.txt_FilterField->setText(longer ? QStringLiteral("C001") : QStringLiteral("C00"));
    }
    state.counters["shown"] = w.GetFdVisibleCount();
    w.txt_FilterField->setText(QString());
}

void BM_Repaint(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    TfrmMain& w = world.Window();
    w.SelectObj(BenchWorld::RowOf(n));
    w.txt_FilterField->setText(QString());
    w.DrawFdSel(3, true);
    for (auto _ : state) w.pai_Field->Repaint();
}

void Register(const char* name, void (*run)(benchmark::State&, BenchWorld&), BenchWorld& world, benchmark::TimeUnit unit) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name, [run, &world](benchmark::State& state) { run(state, world); });
    for (int n : kSizes) b->Arg(n);
    b->Unit(unit);
}

// Console output plus the ratios of this run against their goals.
class SummaryReporter : public TimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto line = [&](const char* what, const char* a, const char* b, const char* relation, double goal) {
            const double x = seconds_[a], y = seconds_[b];
            if (x <= 0 || y <= 0) return;
            std::printf("%-48s %10.3f ms / %10.3f ms = %7.4f (goal %s %.1f)\n", what, x * 1000, y * 1000, x / y, relation,
                        goal);
        };
        std::printf("\n");
        line("first load / column query read, 1,000 columns", "BM_FirstLoad/1000", "BM_ColumnQueryRead/1000", "<=", 2.0);
        line("re-selection / first load, 1,000 columns", "BM_Reselect/1000", "BM_FirstLoad/1000", "<=", 0.1);
        line("filter keystroke, 1,000 / 100 columns", "BM_FilterKeystroke/1000", "BM_FilterKeystroke/100", "<=", 12.0);
        line("repaint, 1,000 / 100 columns", "BM_Repaint/1000", "BM_Repaint/100", "<=", 1.2);
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchWorld world;  // the tables made before any timing
    Register("BM_ColumnQueryRead", BM_ColumnQueryRead, world, benchmark::kMillisecond);
    Register("BM_FirstLoad", BM_FirstLoad, world, benchmark::kMillisecond);
    Register("BM_Reselect", BM_Reselect, world, benchmark::kMicrosecond);
    Register("BM_FilterKeystroke", BM_FilterKeystroke, world, benchmark::kMicrosecond);
    Register("BM_Repaint", BM_Repaint, world, benchmark::kMicrosecond);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

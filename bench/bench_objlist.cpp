// The main window's object list on generated schemas of 2,000, 20,000 and
// 200,000 objects (tables, every tenth a view or a synonym, every other table
// with a comment; every 50th object marked in the marks file):
//  - BM_DictionaryRead: the table tab's dictionary query read through the
//    client alone (every field as text), the floor of a load;
//  - BM_LoadTableTab: the table tab loaded by the window (F5: the kinds
//    removed, read again, marks matched, refiltered);
//  - BM_FilterKeystroke: one keystroke in the filter edit ("12" <-> "123"),
//    names and comments searched;
//  - BM_Repaint: one repaint of the object pane (460 x 400) in mid-list.
// The summary at the end gives the ratios of the same run against their goals:
// load / dictionary read <= 2; repaint and keystroke at 200,000 against
// 20,000 <= 1.2 and <= 12.
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/ObjList.h"
#include "db/DB_Main.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/SqliteUtil.h"
#include "platform/GccWarnings.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

#include "BenchStore.h"

namespace {

constexpr const char* kPassword = BenchStoreFolder::kPassword;
constexpr int kSizes[] = {2'000, 20'000, 200'000};

std::u16string ServiceName(int n) { return u"BENCH" + IntToU16(n); }

// The stores and project folders of the three schemas, made once in a
// temporary folder and removed at exit; the window and the data module
// follow the schema of the benchmark that runs.
class BenchWorld {
public:
    BenchWorld() {
        folder_ = stores_.Folder();
        services_ = stores_.Services();
        std::filesystem::create_directories(folder_ + "/bin");
        for (int n : kSizes) MakeSchema(n);
        window_ = std::make_unique<TfrmMain>(nullptr, Utf8ToU16(folder_ + "/bin/Velmo"));
        window_->pai_Obj->resize(460, 400);
        MyGlobal->SetViewFlag(u"11100000001011000");
        MyGlobal->SetFilterObjCom(true);
        SetBasePath(Utf8ToU16(folder_ + "/"));
        window_->tab_Obj->SetTabIndex(1);
    }
    ~BenchWorld() {
        window_.reset();
        DB.reset();
        MyGlobal.reset();
    }

    // The window logged in to the schema of n objects with its table tab read.
    TfrmMain& Use(int n) {
        if (current_ != n) {
            DB = std::make_unique<TDB>();
            DB->dbConnection.SetServicesFile(services_);
            DB->Connect(ServiceName(n), u"BENCH", Utf8ToU16(kPassword));
            SetProjectPath(Utf8ToU16(Project(n)));
            window_->txt_Filter->setText(QString());
            window_->tab_ObjChange();  // the table tab's kind box and a load of its kinds
            window_->LoadTabObj(true);
            current_ = n;
        }
        return *window_;
    }

    void Connect(DbConnection& c, int n) const {
        stores_.Connect(c, ServiceName(n));
    }

private:
    std::string Project(int n) const { return folder_ + "/proj" + std::to_string(n) + "/"; }

    void MakeSchema(int n) {
        const std::string store = stores_.AddStore("store" + std::to_string(n), ServiceName(n));
        // The object list reads only the catalog, so the objects are written there directly.
        SqliteHandle cat = OpenStoreCatalog(store);
        SqlExec(cat.get(), "BEGIN");
        SqlStmt obj(cat.get(), R"(INSERT INTO "VELMO$CAT"."VELMO$OBJECTS" (OWNER, OBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME)
                                 VALUES ('BENCH', ?1, ?2, '2024-01-01 00:00:00', '2024-01-01 00:00:00'))");
        SqlStmt com(cat.get(), R"(INSERT INTO "VELMO$CAT"."VELMO$TAB_COMMENTS" (OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS)
                                 VALUES ('BENCH', ?1, 'TABLE', ?2))");
        std::filesystem::create_directories(Project(n));
        std::u16string marks;
        for (int i = 0; i < n; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "OBJ_%06d", i);
            const char* type = i % 10 == 8 ? "VIEW" : i % 10 == 9 ? "SYNONYM" : "TABLE";
            obj.Reset();
            obj.Bind(1, name).Bind(2, type);
            obj.Run();
            if (i % 2 == 0 && std::string_view(type) == "TABLE") {
                com.Reset();
                com.Bind(1, name).Bind(2, std::string("テーブル ") + name);
                com.Run();
            }
            if (i % 50 == 0) marks += Utf8ToU16(name) + u"\t1\r\n";
        }
        SqlExec(cat.get(), "COMMIT");
        std::string bytes;
        for (char16_t c : marks) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        std::FILE* f = std::fopen((Project(n) + "_OD_TAB1.od").c_str(), "wb");
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }

    BenchStoreFolder stores_{"velmo-objlist-bench", false};
    std::string folder_;
    std::u16string services_;
    std::unique_ptr<TfrmMain> window_;
    int current_ = -1;
};

void BM_DictionaryRead(benchmark::State& state, BenchWorld& world) {
    const int n = static_cast<int>(state.range(0));
    world.Use(n);
    DbConnection c;
    world.Connect(c, n);
    DbQuery q(c);
    const int kinds[] = {0, 1, 2, -1};
    q.SQL.Add(MakeObjListSql(kinds));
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

void BM_LoadTableTab(benchmark::State& state, BenchWorld& world) {
    TfrmMain& w = world.Use(static_cast<int>(state.range(0)));
    for (auto _ : state) w.LoadTabObj(true);
    state.counters["rows"] = w.GetObjVisibleCount();
    int marked = 0;
    for (int i = 0; i < w.GetObjCount(); ++i) marked += w.GetObj(i)->mark;
    state.counters["marked"] = marked;
}

void BM_FilterKeystroke(benchmark::State& state, BenchWorld& world) {
    TfrmMain& w = world.Use(static_cast<int>(state.range(0)));
    bool longer = false;
    for (auto _ : state) {
        longer = !longer;
        w.txt_Filter->setText(longer ? QStringLiteral("123") : QStringLiteral("12"));
    }
    state.counters["shown"] = w.GetObjVisibleCount();
    w.txt_Filter->setText(QString());
}

void BM_Repaint(benchmark::State& state, BenchWorld& world) {
    TfrmMain& w = world.Use(static_cast<int>(state.range(0)));
    w.txt_Filter->setText(QString());
    w.scr_Right->setValue(w.GetObjVisibleCount() / 2);
    w.SelectObj(w.GetObjVisibleCount() / 2 + 3);
    for (auto _ : state) w.pai_Obj->Repaint();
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
        auto line = [&](const std::string& what, const std::string& a, const std::string& b, double goal) {
            const double x = seconds_[a], y = seconds_[b];
            if (x <= 0 || y <= 0) return;
            std::printf("%-46s %10.3f ms / %10.3f ms = %5.2f (goal <= %.1f)\n", what.c_str(), x * 1000, y * 1000, x / y,
                        goal);
        };
        std::printf("\n");
        for (int n : kSizes) {
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            const std::string arg = "/" + std::to_string(n);
            VELMO_STRING_COPY_WARNINGS_ON
            line("load / dictionary read, " + std::to_string(n) + " objects", "BM_LoadTableTab" + arg,
                 "BM_DictionaryRead" + arg, 2.0);
        }
        line("repaint, 200,000 / 20,000 objects", "BM_Repaint/200000", "BM_Repaint/20000", 1.2);
        line("filter keystroke, 200,000 / 20,000 objects", "BM_FilterKeystroke/200000", "BM_FilterKeystroke/20000", 12.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchWorld world;  // every schema made before any timing
    Register("BM_DictionaryRead", BM_DictionaryRead, world, benchmark::kMillisecond);
    Register("BM_LoadTableTab", BM_LoadTableTab, world, benchmark::kMillisecond);
    Register("BM_FilterKeystroke", BM_FilterKeystroke, world, benchmark::kMicrosecond);
    Register("BM_Repaint", BM_Repaint, world, benchmark::kMicrosecond);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

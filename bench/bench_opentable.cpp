// Opening a big table as the user meets it, against a raw read of the same
// rows. An embedded store in a temporary folder (removed at exit) holds, for
// 100,000 and 1,000,000 rows (and 5,000,000 with VELMO_BENCH_5M=1), two
// tables of ten columns: "T<rows>" with four NUMBER(p) and NUMBER(p,s)
// columns, three ASCII texts of 10 to 30 characters, one Japanese text of
// about 8 characters and two dates; and "R<rows>", shaped like a real
// schema's, whose numbers are plain NUMBER (integers, fractions such as 1/3
// with 40 digits, amounts, values of 25 digits), so that the data module reads
// it through to_char of every column. For each table, in alternating rounds:
//   raw  - a plain sqlite3_step loop over the table of the schema file (a
//          read-only connection of its own), every column copied as UTF-16
//          text (sqlite3_column_text16);
//   open - the main window's OpenDataForm of the table into a new data
//          window: the row count and its question (answered: all rows), the
//          SELECT as the data module builds it, the store's rewrite, the first
//          20 rows, the rest fetched behind the progress window, the window
//          made, the sheet bound to its tab and painted once.
//   open, one cursor - the same, the store reading the table with one
//          cursor instead of in key ranges on several connections.
//   read  - the store's read alone, with key ranges and with one cursor: the
//          SELECT of every column in key order through the client, each
//          row's texts taken in one call, no record set. Its processor time
//          (all threads) shows what reading in ranges costs beyond one cursor
//          beside the open's.
// The summary gives per size the medians, open / raw (goal at most 1.3 at
// 1,000,000 rows; with key ranges at most 0.6 on a busy machine, its
// processor time at most 1.15 times that of one cursor), the peak resident memory of the open against the rows'
// UTF-16 bytes (goal at most 1.1 times plus 50 MiB) and, with 5,000,000 rows,
// the growth of the open from 1,000,000 (goal at most 5.5).
#include "platform/GccWarnings.h"
#include "db/DB_Main.h"
#include "dbclient/OdbcProvider.h"
#include "dialogs/F_RunSql.h"
#include "main/F_Main.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "orastore/SqliteUtil.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include "BenchWorkStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 3;
constexpr double kOpenGoal = 1.3;
constexpr double kGrowthGoal = 5.5;

std::vector<int> Sizes() {
    std::vector<int> sizes{100'000, 1'000'000};
    if (const char* big = std::getenv("VELMO_BENCH_5M"); big && *big == '1') sizes.push_back(5'000'000);
    return sizes;
}

// The two tables of each size: the sheet table of NUMBER(p) columns, and the
// real schema's shape of plain NUMBER columns.
enum Shape { kSheetShape = 0, kRealShape = 1 };
constexpr const char* kShapeNames[] = {"NUMBER(p) columns", "plain NUMBER columns (through to_char)"};

VELMO_STRING_COPY_WARNINGS_OFF
std::string TableName(int rows, int shape = kSheetShape) { return (shape == kRealShape ? "R" : "T") + std::to_string(rows); }
VELMO_STRING_COPY_WARNINGS_ON

// The SELECT the data module sends for a sheet of the table (to_char of every
// column of the real shape), as BM_Read reads it.
std::u16string SheetSelect(int rows, int shape) {
    const std::u16string name = Utf8ToU16(TableName(rows, shape));
    if (shape == kSheetShape) return u"select  *  from \"" + name + u"\"  order by 1";
    return u"select to_char(\"ID\") ,\"CODE\",\"NAME\",to_char(\"AMOUNT\") ,to_char(\"QTY\") ,"
           u"to_char(\"MADE_ON\", 'YYYY/MM/DD HH24:MI:SS') ,\"PLACE\",to_char(\"RATIO\") ,to_char(\"BIG\") ,"
           u"to_char(\"DUE_ON\", 'YYYY/MM/DD HH24:MI:SS')  from \"" + name + u"\"  order by \"ID\"";
}

// Row i: ID, CODE, NAME, AMOUNT, QTY, MADE_ON, PLACE (Japanese), RANK_NO, NOTE, DUE_ON.
void BindRow(sqlite3_stmt* ins, int i) {
    static constexpr const char* kWords = "alpha-bravo-charlie-delta-echo-foxtrot-golf-hotel-india";
    static constexpr const char* kPlaces[] = {"東京営業所", "大阪支店本", "名古屋工場", "札幌物流所"};
    char buf[96];
    sqlite3_bind_int64(ins, 1, i);
    std::snprintf(buf, sizeof buf, "C%09d", i);  // 10 characters
    sqlite3_bind_text(ins, 2, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "%.*s%06d", 4 + i % 21, kWords + i % 7, i % 1000000);  // 10..30
    sqlite3_bind_text(ins, 3, buf, -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(ins, 4, (i * 37 % 100000) / 100.0);
    sqlite3_bind_int64(ins, 5, i % 997);
    std::snprintf(buf, sizeof buf, "2024-%02d-%02d 00:00:00", i % 12 + 1, i % 28 + 1);
    sqlite3_bind_text(ins, 6, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "%s第%02d", kPlaces[i % 4], i % 100);  // 8 characters
    sqlite3_bind_text(ins, 7, buf, -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(ins, 8, i % 100000);
    std::snprintf(buf, sizeof buf, "note %.*s %d", i % 17, kWords, i);  // 11..30
    sqlite3_bind_text(ins, 9, buf, -1, SQLITE_TRANSIENT);
    std::snprintf(buf, sizeof buf, "2025-%02d-%02d 12:%02d:%02d", i % 12 + 1, i % 28 + 1, i % 60, i % 60);
    sqlite3_bind_text(ins, 10, buf, -1, SQLITE_TRANSIENT);
}

// Row i of the real shape: ID, CODE, NAME, AMOUNT, QTY, MADE_ON, PLACE (Japanese), RATIO, BIG, DUE_ON.
// RATIO is i / 3 as the store keeps it (a whole number, or 40 digits);
// BIG a value of 25 digits, kept as its decimal text.
void BindRealRow(sqlite3_stmt* ins, int i) {
    BindRow(ins, i);
    sqlite3_bind_double(ins, 4, (i * 37 % 1000000) / 100.0);
    sqlite3_bind_int64(ins, 8, i);
    char big[40];
    const int n = std::snprintf(big, sizeof big, "%d%015d%09d", 1 + i % 9, i, i % 1000000000);  // 25 digits
    sqlite3_bind_blob(ins, 9, big, n, SQLITE_TRANSIENT);
}

class Store : public BenchWorkStore {
public:
    Store() : BenchWorkStore("velmo-opentable") {
        DbConnection c;
        Connect(c);
        for (int rows : Sizes()) {
            const std::string name = TableName(rows);
            DbQuery q(c);
            q.SQL.Add(Utf8ToU16("create table " + name + " (ID number(10) primary key, CODE varchar2(10),"));
            q.SQL.Add(u"  NAME varchar2(30), AMOUNT number(12,2), QTY number(8), MADE_ON date, PLACE varchar2(20),");
            q.SQL.Add(u"  RANK_NO number(6), NOTE varchar2(30), DUE_ON date)");
            q.ExecSQL();
            std::fprintf(stderr, "filling %s (%d rows)\n", name.c_str(), rows);
            FillRows(("INSERT INTO " + name + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)").c_str(), rows,
                     BindRow);
            const std::string real = TableName(rows, kRealShape);
            DbQuery r(c);
            r.SQL.Add(Utf8ToU16("create table " + real + " (ID number primary key, CODE varchar2(10),"));
            r.SQL.Add(u"  NAME varchar2(30), AMOUNT number, QTY number, MADE_ON date, PLACE varchar2(20),");
            r.SQL.Add(u"  RATIO number, BIG number, DUE_ON date)");
            r.ExecSQL();
            std::fprintf(stderr, "filling %s (%d rows)\n", real.c_str(), rows);
            FillRows(("INSERT INTO " + real + " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ora_div(?8, 3), ?9, ?10)").c_str(),
                     rows, BindRealRow);
        }
    }
    std::string SchemaFile() const { return StoreSchemaPath(StorePath(), "BENCH"); }
};

Store* g_store = nullptr;
TfrmMain* g_main = nullptr;

// Resident set now and at its peak since the last reset, in bytes.
std::size_t StatusBytes(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(k, 0) == 0) return std::strtoull(line.c_str() + k.size(), nullptr, 10) * 1024;
    return 0;
}
void ResetPeakRss() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Processor time of every thread of the process so far, in seconds: beside the
// wall time, it shows the work itself on a machine whose load varies.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every row of the table in the order the sheet reads it, each column copied as UTF-16 text.
std::int64_t RawLoop(const std::string& table) { return RawTableRead(g_store->SchemaFile(), table); }

// The raw UTF-16 size of every value the record set holds.
std::size_t Utf16Bytes(const CMyDB& rs) {
    std::size_t bytes = 0;
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        bytes += rs.GetValue(0, r).size() * 2;
        for (int c = 1; c < rs.GetFieldCount(); ++c) bytes += rs.GetNextValue().size() * 2;
    }
    return bytes;
}

void BM_Raw(benchmark::State& state, int shape) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        if (RawLoop(TableName(rows, shape)) != rows) state.SkipWithError("the raw loop missed rows");
        state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
    }
}

// range(1): 1 reads the table with one cursor instead of in key ranges on several connections.
void BM_Open(benchmark::State& state, int shape) {
    const int rows = static_cast<int>(state.range(0));
    const std::u16string name = Utf8ToU16(TableName(rows, shape));
    // VELMO_BENCH_READERS=n: key ranges on n readers instead of the store's own count.
    const char* readers = std::getenv("VELMO_BENCH_READERS");
    const unsigned split = readers ? static_cast<unsigned>(std::strtoul(readers, nullptr, 10)) : 0u;
    SetEmbeddedKeyRanges(DB->dbConnection.Session(), {state.range(1) == 1 ? 1u : split, 0, 0, {}});
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const std::size_t before = StatusBytes("VmRSS");
        ResetPeakRss();
        const double cpu = ProcessCpuSeconds();
        state.ResumeTiming();
        if (g_main->OpenDataForm(0, u"BENCH", true, OBJ_TABLE, name, name) != RunResult::Done) state.SkipWithError("open failed");
        auto* form = dynamic_cast<TfrmData*>(g_main->GetDataForm(0));
        if (!form) {
            state.SkipWithError("no window");
            break;
        }
        form->pai_Sheet->Repaint();  // the first paint of the sheet
        state.PauseTiming();
        state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
        const std::size_t peak = StatusBytes("VmHWM");
        const CMyDB* rs = form->CurrentDB();
        if (!rs || rs->GetRecordCount() != rows) state.SkipWithError("rows missing");
        state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1048576.0;
        state.counters["rss_before_MB"] = static_cast<double>(before) / 1048576.0;
        if (rs) state.counters["utf16_MB"] = static_cast<double>(Utf16Bytes(*rs)) / 1048576.0;
        form->close();  // frees the sheet and the window slot
        g_main->SetDataForm(0, nullptr);
        delete form;
        state.ResumeTiming();
    }
}

// range(1): 1 reads with one cursor.
void BM_Read(benchmark::State& state, int shape) {
    const int rows = static_cast<int>(state.range(0));
    const char* readers = std::getenv("VELMO_BENCH_READERS");
    const unsigned split = readers ? static_cast<unsigned>(std::strtoul(readers, nullptr, 10)) : 0u;
    SetEmbeddedKeyRanges(DB->dbConnection.Session(), {state.range(1) == 1 ? 1u : split, 0, 0, {}});
    std::vector<std::u16string> texts(10);
    for (auto _ : state) {
        const double cpu = ProcessCpuSeconds();
        DbQuery q(DB->dbConnection);
        q.SQL.Add(SheetSelect(rows, shape));
        q.Open();
        std::int64_t read = 0;
        std::size_t chars = 0;
        for (; !q.Eof(); q.Next(), ++read) {
            q.RowTextsInto(texts);
            chars += texts[2].size();
        }
        benchmark::DoNotOptimize(chars);
        state.counters["cpu_s"] = ProcessCpuSeconds() - cpu;
        if (read != rows) state.SkipWithError("rows missing");
    }
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.iterations <= 0 || r.error_occurred) continue;
            Sample& s = samples_[r.run_name.function_name + "/" + r.run_name.args];
            s.seconds.push_back(r.real_accumulated_time / static_cast<double>(r.iterations));
            for (const char* k : {"peak_rss_MB", "utf16_MB", "rss_before_MB"})
                if (auto it = r.counters.find(k); it != r.counters.end()) s.counters[k] = std::max(s.counters[k], it->second.value);
            if (auto it = r.counters.find("cpu_s"); it != r.counters.end()) s.cpu.push_back(it->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nOpening a table: OpenDataForm to the first paint against a raw sqlite3_step loop, "
                    "%d alternating rounds, medians\n",
                    kRounds);
        for (int shape : {kSheetShape, kRealShape}) {
            std::printf("\nTable of %s:\n", kShapeNames[shape]);
            SummarizeShape(shape == kRealShape ? "Real" : "");
        }
    }

private:
    // The summary of one table's benchmarks (their names end in `suffix`).
    void SummarizeShape(const std::string& suffix) {
        std::map<int, double> open;
        for (int rows : Sizes()) {
            VELMO_STRING_COPY_WARNINGS_OFF
            const std::string arg = suffix + "/" + std::to_string(rows);
            VELMO_STRING_COPY_WARNINGS_ON
            Sample& raw = samples_["BM_Raw" + arg];
            if (raw.seconds.empty()) continue;
            const double r = Median(raw.seconds);
            std::printf("%9d rows: raw %8.0f ms (processor %8.0f ms)\n", rows, r * 1000, Median(raw.cpu) * 1000);
            for (const auto& [variant, label] : {std::pair{"/0", "open, key ranges"}, std::pair{"/1", "open, one cursor"}}) {
                Sample& op = samples_["BM_Open" + arg + variant];
                if (op.seconds.empty()) continue;
                const double o = Median(op.seconds);
                if (variant == std::string("/0")) open[rows] = o;
                const double utf16 = op.counters["utf16_MB"], peak = op.counters["peak_rss_MB"];
                std::printf("%15s %s: %8.0f ms, open / raw %5.2f%s\n", "", label, o * 1000, o / r,
                            rows == 1'000'000 ? (variant == std::string("/0") ? " (goal <= 0.6 on a busy machine)" : " (goal <= 1.3)") : "");
                std::printf("%17s processor time %8.0f ms, open / raw %5.2f\n", "", Median(op.cpu) * 1000,
                            Median(op.cpu) / Median(raw.cpu));
                std::printf("%17s peak RSS %7.1f MiB (before %.1f), rows' UTF-16 %7.1f MiB, goal <= %7.1f MiB\n", "",
                            peak, op.counters["rss_before_MB"], utf16, utf16 * 1.1 + 50);
            }
            Sample& ranges = samples_["BM_Open" + arg + "/0"];
            Sample& cursor = samples_["BM_Open" + arg + "/1"];
            if (!ranges.cpu.empty() && !cursor.cpu.empty())
                std::printf("%15s open's processor time, key ranges / one cursor %5.2f (goal <= 1.15)\n", "",
                            Median(ranges.cpu) / Median(cursor.cpu));
            Sample& split = samples_["BM_Read" + arg + "/0"];
            Sample& one = samples_["BM_Read" + arg + "/1"];
            if (!split.seconds.empty() && !one.seconds.empty()) {
                const double splitCpu = Median(split.cpu), oneCpu = Median(one.cpu);
                std::printf("%15s read, key ranges: %8.0f ms (processor %8.0f ms); one cursor: %8.0f ms (processor %8.0f ms)\n",
                            "", Median(split.seconds) * 1000, splitCpu * 1000, Median(one.seconds) * 1000, oneCpu * 1000);
                std::printf("%17s processor time, key ranges / one cursor %5.2f\n", "", splitCpu / oneCpu);
            }
        }
        if (open.count(1'000'000) && open.count(5'000'000))
            std::printf("growth 1,000,000 -> 5,000,000 rows: %.2f (goal <= %.1f)\n", open[5'000'000] / open[1'000'000],
                        kGrowthGoal);
    }

private:
    struct Sample {
        std::vector<double> seconds;
        std::vector<double> cpu;  // processor seconds of all threads
        std::map<std::string, double> counters;
    };
    static double Median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, Sample> samples_;
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    ConfigureSqlite();  // as the program does at start; the raw loop runs with it too
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // the row-count question takes its default: all rows
    benchmark::Initialize(&argc, argv);
    Store store;  // the tables are made before any timing
    g_store = &store;
    // The main window makes the settings object; it is never shown, so no login runs.
    auto mainWindow = std::make_unique<TfrmMain>(nullptr, store.ExePath());
    g_main = mainWindow.get();
    DB = std::make_unique<TDB>();
    store.Login(*DB);
    InstallFetchWindow(*DB);
    for (int rows : Sizes()) {
        for (int shape : {kSheetShape, kRealShape}) {
            const std::string suffix = shape == kRealShape ? "Real" : "";
            for (int i = 0; i < kRounds; ++i) {
                benchmark::RegisterBenchmark(("BM_Raw" + suffix).c_str(), BM_Raw, shape)->Arg(rows)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
                for (int oneCursor : {0, 1})
                    benchmark::RegisterBenchmark(("BM_Open" + suffix).c_str(), BM_Open, shape)->Args({rows, oneCursor})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
                for (int oneCursor : {0, 1})
                    benchmark::RegisterBenchmark(("BM_Read" + suffix).c_str(), BM_Read, shape)->Args({rows, oneCursor})->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
            }
        }
    }
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    mainWindow.reset();
    g_main = nullptr;
    DB.reset();
    g_store = nullptr;
    return 0;
}

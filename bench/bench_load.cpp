// Loading a sheet against reading the same rows with a plain sqlite3_step
// loop. Two tables of an embedded store made and filled once in the temporary
// folder (kept for later runs): BIG_TABLE in the demo schema's shape (100,000
// rows, 6 columns) and GEN_1M (1,000,000 rows, 10 columns). Each iteration
// reads the table both ways:
//   plain  - sqlite3_step over "<table>" of the schema file, every column
//            copied as UTF-16 text (sqlite3_column_text16);
//   load   - TDB::MakeDB into slot 0, every row (count, SELECT, the first
//            20 rows, then FetchRest), as the sheet loads it.
// Counters: load_ms, plain_ms, ratio (load / plain), rows, mem_MB (the
// record set's bytes after the load), utf16_MB (the raw UTF-16 size of its
// values), mem_ratio (mem / utf16) and peak_rss_MB of the process.
#include "db/DB_Main.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "model/CMyDB.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"
#include "orastore/OraStore.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

#include "BenchStore.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = kBenchPassword;
constexpr int kBigTableRows = 100'000;

fs::path BenchFolder() { return fs::temp_directory_path() / "velmo-bench-load"; }
std::string StoreFolder() { return (BenchFolder() / "store").string(); }
std::u16string ServicesFile() { return Utf8ToU16((BenchFolder() / "netservices.ini").string()); }

// Runs the statements of the script; a failed one ends the program, so that
// no store is kept without the tables the benchmark reads.
void RunAll(DbSession& session, std::string_view script) {
    for (const OraScriptStatement& s : SplitOraScript(script)) {
        try {
            std::unique_ptr<DbCursor> cursor = session.Prepare(s.text);
            while (cursor->Step()) {
            }
        } catch (const DbProviderError& e) {
            std::cerr << "benchmark store, line " << s.line << ": " << e.what() << "\n";
            std::exit(1);
        }
    }
}

// The store with both tables, made and filled here; made on the first run (a
// marker tells it is complete).
void MakeStore() {
    const fs::path marker = BenchFolder() / "complete-v3";  // stores of older runs lack BIG_TABLE
    if (fs::exists(marker)) return;
    fs::remove_all(BenchFolder());
    fs::create_directories(BenchFolder());
    std::cerr << "Making the benchmark store in " << BenchFolder() << " (once)\n";
    MakeBenchStore(StoreFolder(), {{"DEMO", true}}, ServicesFile(), u"BENCHDB");
    std::unique_ptr<DbSession> session = OpenEmbeddedSession(StoreFolder(), "DEMO", kPassword);
    RunAll(*session,
           "CREATE TABLE BIG_TABLE (ID NUMBER(10) CONSTRAINT PK_BIG_TABLE PRIMARY KEY, CODE VARCHAR2(10) NOT NULL, "
           "NAME VARCHAR2(40), AMOUNT NUMBER(12,2), RATE BINARY_DOUBLE, MADE_ON DATE);\n"
           "CREATE TABLE GEN_1M (ID NUMBER(10) PRIMARY KEY, CODE VARCHAR2(10), NAME VARCHAR2(40), "
           "AMOUNT NUMBER(12,2), QTY NUMBER(8), MADE_ON DATE, KIND VARCHAR2(4), RANK_NO NUMBER(6), "
           "NOTE VARCHAR2(30), DUE_ON DATE);\n"
           "INSERT INTO GEN_1M "
           "WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 1000000) "
           "SELECT i, 'G' || LPAD(i, 7, '0'), '名前 ' || i, MOD(i * 37, 100000) / 100, MOD(i, 997), "
           "DATE '2024-01-01' + MOD(i, 366), 'K' || MOD(i, 9), MOD(i, 100000), 'note ' || MOD(i, 1000), "
           "DATE '2025-01-01' + MOD(i, 30) FROM n;\n");
    session.reset();
    FillSqliteRows(StoreSchemaPath(StoreFolder(), "DEMO"), "INSERT INTO BIG_TABLE VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   kBigTableRows, BindSheetRow);
    std::ofstream(marker) << "ok\n";
}

// The SQLite name of a schema table (the store may keep it under another spelling).
std::string SqliteTableName(sqlite3* db, std::string_view table) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "select name from sqlite_master where type = 'table' and upper(name) = upper(?1)", -1,
                       &st, nullptr);
    sqlite3_bind_text(st, 1, table.data(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    std::string name = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    return name;
}

// Every row of the table in key order, each column copied as UTF-16 text.
std::int64_t PlainStep(std::string_view table) {
    sqlite3* db = nullptr;
    const std::string file = StoreSchemaPath(StoreFolder(), "DEMO");
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const std::string name = SqliteTableName(db, table);
    sqlite3_close(db);
    return RawTableRead(file, name);
}

double PeakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// The raw UTF-16 size of every value the record set holds.
std::size_t Utf16Bytes(const CMyDB& rs) {
    std::size_t bytes = 0;
    for (int r = 0; r < rs.GetRecordCount(); ++r) {
        if (rs.GetFieldCount() == 0) break;
        bytes += rs.GetValue(0, r).size() * 2;
        for (int c = 1; c < rs.GetFieldCount(); ++c) bytes += rs.GetNextValue().size() * 2;
    }
    return bytes;
}

void BM_LoadVsPlain(benchmark::State& state, const char* table) {
    MakeStore();
    const std::u16string work = Utf8ToU16((BenchFolder() / "work").string()) + u"/";
    fs::create_directories(U16ToUtf8(work));
    SetBasePath(work);
    SetProjectPath(work);
    ScriptedAnswerer boxes;  // the large-table question takes its default: all rows
    TDB db;
    db.dbConnection.SetServicesFile(ServicesFile());
    if (db.Connect(u"BENCHDB", u"DEMO", Utf8ToU16(kPassword)) != 1) {
        state.SkipWithError("cannot connect to the benchmark store");
        return;
    }
    double loadMs = 0, plainMs = 0, memBytes = 0, utf16 = 0, rows = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::int64_t plainRows = PlainStep(table);
        const auto t1 = std::chrono::steady_clock::now();
        db.DeleteDB(0);
        const auto t2 = std::chrono::steady_clock::now();
        if (db.MakeDB(0, u"DEMO", Utf8ToU16(table), u"", OBJ_TABLE) != 0) {
            state.SkipWithError("the load failed");
            return;
        }
        const auto t3 = std::chrono::steady_clock::now();
        const CMyDB& rs = *db.GetMyDB(0);
        if (rs.GetRecordCount() != plainRows) std::cerr << "row counts differ: " << rs.GetRecordCount() << " / " << plainRows << "\n";
        plainMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        loadMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
        memBytes = static_cast<double>(rs.MemoryBytes());
        utf16 = static_cast<double>(Utf16Bytes(rs));
        rows = static_cast<double>(rs.GetRecordCount());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["rows"] = rows;
    state.counters["load_ms"] = loadMs / n;
    state.counters["plain_ms"] = plainMs / n;
    state.counters["ratio"] = plainMs > 0 ? loadMs / plainMs : 0;
    state.counters["mem_MB"] = memBytes / 1048576.0;
    state.counters["utf16_MB"] = utf16 / 1048576.0;
    state.counters["mem_ratio"] = utf16 > 0 ? memBytes / utf16 : 0;
    state.counters["peak_rss_MB"] = PeakRssMb();
    db.DeleteDB(0);
}

BENCHMARK_CAPTURE(BM_LoadVsPlain, BIG_TABLE_100k, "BIG_TABLE")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadVsPlain, GEN_1M_x10, "GEN_1M")->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// The connect shows the hourglass cursor, which needs the application object.
int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

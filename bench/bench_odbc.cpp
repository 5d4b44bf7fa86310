// Reading 1,000,000 rows of 10 columns (numbers, texts, dates) as text over
// ODBC: through the client API (DbQuery / DbField::TextInto) on the ODBC
// provider against a plain SQLFetch loop that reads every column with
// SQLGetData (SQL_C_WCHAR) into one reused buffer. Both use the same SQLite
// ODBC driver on the same database file, registered in a driver list of the
// run's own temporary folder (ODBCSYSINI); the summary at the end gives both
// times and their ratio (goal: the client at most 1.3 times the plain loop).
// The plain loop runs once with SQLExecDirect, as the provider does, and once
// with SQLPrepare and SQLExecute, the path that makes some drivers hold the
// whole result before the first row.
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcHandle.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include "BenchStore.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 1'000'000;

std::string SqliteOdbcDriver() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc",
                            "/usr/lib64/odbc"}) {
        const std::string candidate = std::string(dir) + "/libsqlite3odbc.so";
        if (std::filesystem::exists(candidate)) return candidate;
    }
    std::fprintf(stderr, "the SQLite ODBC driver (Debian libsqliteodbc) is not installed\n");
    std::exit(1);
}

// The database and the driver list are made once per run in a temporary
// folder and removed at exit.
class OdbcBench : public BenchStoreFolder {
public:
    OdbcBench() : BenchStoreFolder("velmo-bench-odbc", false) {
        database_ = Folder() + "/big.db";
        std::ofstream(Folder() + "/odbcinst.ini") << "[SQLite3]\nDriver=" << SqliteOdbcDriver() << "\n";
        std::ofstream(Folder() + "/odbc.ini") << "";
        setenv("ODBCSYSINI", Folder().c_str(), 1);
        setenv("ODBCINI", (Folder() + "/odbc.ini").c_str(), 1);
        RegisterNetService(Services(), u"BENCH", NetService{"odbc", "", ConnectionString()});
        Fill();
    }
    std::string ConnectionString() const { return "Driver=SQLite3;Database=" + database_; }

private:
    void Fill() const {
        sqlite3* db = nullptr;
        sqlite3_open(database_.c_str(), &db);
        sqlite3_exec(db,
                     "create table BIG (ID integer primary key, N1 integer, N2 double, N3 integer, T1 varchar(20), "
                     "T2 varchar(40), T3 varchar(10), D1 varchar(19), D2 varchar(19), D3 varchar(26))",
                     nullptr, nullptr, nullptr);
        sqlite3_close(db);
        FillSqliteRows(database_, "INSERT INTO BIG VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", kRows, BindClientRow);
    }

    std::string database_;
};

OdbcBench& Bench() {
    static OdbcBench bench;
    return bench;
}

void PlainLoop(benchmark::State& state, bool prepared) {
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    OdbcHandle dbc(SQL_HANDLE_DBC, env.Get());
    std::string connect = Bench().ConnectionString();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc.Get(), nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                        nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT))) {
        state.SkipWithError("cannot connect");
        return;
    }
    dbc.SetConnected();
    std::vector<SQLWCHAR> buffer(256);
    std::u16string select = u"select * from BIG";
    for (auto _ : state) {
        OdbcHandle stmt(SQL_HANDLE_STMT, dbc.Get());
        SQLWCHAR* text = reinterpret_cast<SQLWCHAR*>(select.data());
        if (prepared) {
            SQLPrepareW(stmt.Get(), text, SQL_NTS);
            SQLExecute(stmt.Get());
        } else {
            SQLExecDirectW(stmt.Get(), text, SQL_NTS);
        }
        SQLSMALLINT n = 0;
        SQLNumResultCols(stmt.Get(), &n);
        std::size_t chars = 0, rows = 0;
        while (SQL_SUCCEEDED(SQLFetch(stmt.Get()))) {
            for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(n); ++i) {
                SQLLEN indicator = 0;
                SQLGetData(stmt.Get(), i, SQL_C_WCHAR, buffer.data(),
                           static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &indicator);
                chars += (indicator > 0 ? static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR) : 0) + 1;
            }
            ++rows;
        }
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = static_cast<double>(rows);
    }
}

void BM_PlainSqlFetchGetData(benchmark::State& state) { PlainLoop(state, false); }
void BM_PlainPreparedSqlFetchGetData(benchmark::State& state) { PlainLoop(state, true); }

void BM_ClientTextInto(benchmark::State& state) {
    DbConnection c;
    Bench().Connect(c);
    DbQuery q(c);
    q.SQL.Add(u"select * from BIG");
    for (auto _ : state) {
        std::size_t chars = 0, rows = 0;
        std::u16string text;
        for (q.Open(); !q.Eof(); q.Next()) {
            const int n = q.FieldCount();
            for (int i = 0; i < n; ++i) {
                q.Field(i).TextInto(text);
                chars += text.size() + 1;
            }
            ++rows;
        }
        q.Close();
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = static_cast<double>(rows);
    }
}

BENCHMARK(BM_PlainSqlFetchGetData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainPreparedSqlFetchGetData)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientTextInto)->Unit(benchmark::kMillisecond)->Iterations(3);

// Console output plus a summary of the ratio.
class SummaryReporter : public TimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double plain = seconds_["BM_PlainSqlFetchGetData/iterations:3"];
        const double prepared = seconds_["BM_PlainPreparedSqlFetchGetData/iterations:3"];
        const double client = seconds_["BM_ClientTextInto/iterations:3"];
        if (plain <= 0 || client <= 0) return;
        std::printf("\nplain SQLFetch/SQLGetData loop: %.0f ms per 1,000,000 rows x 10 columns\n", plain * 1000);
        if (prepared > 0)
            std::printf("the same loop prepared:         %.0f ms, ratio %.2f to the direct execution\n",
                        prepared * 1000, prepared / plain);
        std::printf("DbQuery on the ODBC provider:   %.0f ms, ratio %.2f (goal <= 1.30)\n", client * 1000,
                    client / plain);
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Bench();  // build the table before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

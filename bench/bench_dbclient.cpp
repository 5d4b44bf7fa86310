// Reading 1,000,000 rows of 10 columns (numbers, texts, dates) as text:
// through the client API (DbQuery / DbField) against a plain sqlite3_step
// loop that reads the same table's columns with sqlite3_column_text. Both
// run in the same process on the same store file; the summary at the end
// gives both times and their ratio (goal: the client at most 1.5 times the
// plain loop).
#include "dbclient/ConnString.h"
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include "BenchStore.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRows = 1'000'000;
constexpr const char* kPassword = BenchStoreFolder::kPassword;

// The store is made once per run in a temporary folder and removed at exit.
class BenchStore : public BenchStoreFolder {
public:
    BenchStore() : BenchStoreFolder("velmo-bench") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table BIG (ID number(10) primary key, N1 number, N2 number(12,2), N3 number,");
        q.SQL.Add(u"  T1 varchar2(20), T2 varchar2(40), T3 varchar2(10), D1 date, D2 date, D3 timestamp(6))");
        q.ExecSQL();
        FillRows("INSERT INTO BIG VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)", kRows, BindClientRow);
    }
    std::string SchemaFile() const { return StoreSchemaPath(StorePath(), "BENCH"); }
};

BenchStore& Store() {
    static BenchStore store;
    return store;
}

void BM_PlainSqliteStepText(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Store().SchemaFile().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "select * from BIG", -1, &stmt, nullptr);
        std::size_t bytes = 0, rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const int n = sqlite3_column_count(stmt);
            for (int i = 0; i < n; ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)) + (text ? 1 : 0);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = static_cast<double>(rows);
    }
    sqlite3_close(db);
}

template <bool Reuse>
void ClientRead(benchmark::State& state) {
    DbConnection c;
    Store().Connect(c);
    DbQuery q(c);
    q.SQL.Add(u"select * from BIG");
    for (auto _ : state) {
        std::size_t chars = 0, rows = 0;
        std::u16string text;
        for (q.Open(); !q.Eof(); q.Next()) {
            const int n = q.FieldCount();
            for (int i = 0; i < n; ++i) {
                if constexpr (Reuse) {
                    q.Field(i).TextInto(text);
                    chars += text.size() + 1;
                } else {
                    chars += q.Field(i).AsText().size() + 1;
                }
            }
            ++rows;
        }
        q.Close();
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = static_cast<double>(rows);
    }
}

void BM_ClientTextInto(benchmark::State& state) { ClientRead<true>(state); }
void BM_ClientAsText(benchmark::State& state) { ClientRead<false>(state); }

BENCHMARK(BM_PlainSqliteStepText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientTextInto)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ClientAsText)->Unit(benchmark::kMillisecond)->Iterations(3);

// Console output plus a summary of the ratios.
class SummaryReporter : public TimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double plain = seconds_["BM_PlainSqliteStepText/iterations:3"];
        if (plain <= 0) return;
        std::printf("\nplain sqlite3_step loop: %.0f ms per 1,000,000 rows x 10 columns\n", plain * 1000);
        for (const char* name : {"BM_ClientTextInto/iterations:3", "BM_ClientAsText/iterations:3"}) {
            const double t = seconds_[name];
            std::printf("%-32s %.0f ms, ratio %.2f (goal <= 1.50)\n", name, t * 1000, t / plain);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Store();  // build the table before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

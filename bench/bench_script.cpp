// A generated script of about 10 MB of INSERTs run the way the store tool
// runs it (split, then statement by statement in one transaction), against
// the same rows inserted through the client in one transaction, in one run.
// One half of the script holds single statements, the other the same kind of
// rows wrapped in blocks of 100.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchStore.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraScript.h"

namespace {

// 5u << 20 is 5,242,880 bytes. Each half stops at the first statement that reaches this size, so
// it ends slightly over it.
constexpr std::size_t kHalfBytes = 5u << 20;  // each half: 5 MB
constexpr int kBlockRows = 100;

// The amount is id % 100000 with ".25" appended; the day runs from 1 to 28, so every date is valid
// in any month. The 200-character buffer holds the longest line that a long id can give.
std::string InsertOf(long id) {
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "INSERT INTO ROWS_T (ID, CODE, NAME, AMOUNT, MADE_ON) VALUES (%ld, 'C%07ld', 'name of row %ld', %ld.25, "
                  "DATE '2024-01-%02ld')",
                  id, id, id, id % 100000, id % 28 + 1);
    return buf;
}

struct Scripts {
    std::string singles, blocks;
    // The statements have no trailing semicolon and are in the same order as in the two halves.
    std::vector<std::u16string> statements;  // every row's INSERT, for the client
    long rows = 0;

    Scripts() {
        long id = 0;
        // The ids keep counting from the singles into the blocks, so the whole script never
        // inserts one primary key twice.
        while (singles.size() < kHalfBytes) {
            const std::string s = InsertOf(++id);
            singles += s + ";\n";
            statements.push_back(Utf8ToU16(s));
        }
        while (blocks.size() < kHalfBytes) {
            blocks += "BEGIN\n";
            for (int k = 0; k < kBlockRows; ++k) {
                const std::string s = InsertOf(++id);
                blocks += "  " + s + ";\n";
                statements.push_back(Utf8ToU16(s));
            }
            // Each block ends with "END;" and a line holding "/", the terminator that ends a block
            // in the script.
            blocks += "END;\n/\n";
        }
        rows = id;
    }
};

const Scripts& TheScripts() {
    // Built once, on the first call. main calls it before any run, so the 10 MB are not generated
    // inside a timed benchmark.
    static const Scripts s;
    return s;
}

class Store : public BenchStoreFolder {
public:
    Store() : BenchStoreFolder("velmo-bench-script") {
        // The embedded session and the table are set up once, when TheStore is first used; the
        // providers must already be registered by then.
        session_ = OpenEmbeddedSession(StorePath(), "BENCH", kPassword);
        Run("CREATE TABLE ROWS_T (ID NUMBER(10) PRIMARY KEY, CODE VARCHAR2(10), NAME VARCHAR2(40), AMOUNT NUMBER(12,2), "
            "MADE_ON DATE)");
    }
    // Called untimed before each run, so that the same ids can be inserted again without clashing
    // with the keys.
    void Empty() { Run("TRUNCATE TABLE ROWS_T"); }
    DbSession& Session() { return *session_; }

private:
    void Run(const char* sql) {
        auto c = session_->Prepare(sql);
        // Steps until the statement reports no more rows, so that DDL such as CREATE or TRUNCATE
        // runs to its end.
        while (c->Step()) {
        }
    }
    std::unique_ptr<DbSession> session_;
};

Store& TheStore() {
    static Store s;
    return s;
}

void RunScript(benchmark::State& state, const std::string& script) {
    Store& store = TheStore();
    int failed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        store.Empty();
        state.ResumeTiming();
        // failed is added up over all iterations; with Iterations(1) it is the count for the one
        // run.
        failed += RunOraScript(store.Session(), script, nullptr).failed;
    }
    state.counters["MB"] = static_cast<double>(script.size()) / (1 << 20);
    state.counters["failed"] = failed;
    state.SetBytesProcessed(static_cast<std::int64_t>(script.size()) * state.iterations());
}

// The two halves are joined before RunScript's loop starts, so the joining is not timed.
void BM_ToolWhole(benchmark::State& state) { RunScript(state, TheScripts().singles + TheScripts().blocks); }
void BM_ToolSingles(benchmark::State& state) { RunScript(state, TheScripts().singles); }
void BM_ToolBlocks(benchmark::State& state) { RunScript(state, TheScripts().blocks); }

// The same rows through the client: one query per row, one transaction.
void BM_ClientOneTransaction(benchmark::State& state) {
    Store& store = TheStore();
    DbConnection c;
    store.Connect(c);
    for (auto _ : state) {
        state.PauseTiming();
        store.Empty();
        state.ResumeTiming();
        c.BeginTrans();
        // Each statement gets its own DbQuery inside the one transaction, which is committed once
        // after the last row.
        for (const std::u16string& sql : TheScripts().statements) {
            DbQuery q(c);
            q.SQL.Add(sql);
            q.ExecSQL();
        }
        c.CommitTrans();
    }
    state.counters["rows"] = static_cast<double>(TheScripts().rows);
}

// Splitting alone, per byte: the blocks half against the singles half.
void BM_SplitSingles(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SplitOraScript(TheScripts().singles));
    state.SetBytesProcessed(static_cast<std::int64_t>(TheScripts().singles.size()) * state.iterations());
}
void BM_SplitBlocks(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(SplitOraScript(TheScripts().blocks));
    state.SetBytesProcessed(static_cast<std::int64_t>(TheScripts().blocks.size()) * state.iterations());
}

}  // namespace

BENCHMARK(BM_ToolWhole)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ToolSingles)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ToolBlocks)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_ClientOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_SplitSingles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SplitBlocks)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    // Both providers are registered before TheStore or DbConnection opens anything.
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    TheScripts();
    // The names must exactly match the run names that Google Benchmark forms from the Iterations
    // and Repetitions settings, including their "/iterations:" and "/repeats:" suffixes.
    RatioReporter reporter({
        {"tool (whole script) / client", "BM_ToolWhole/iterations:1/repeats:3", "BM_ClientOneTransaction/iterations:1/repeats:3", 1.5},
        {"tool: blocks half / singles half", "BM_ToolBlocks/iterations:1/repeats:3", "BM_ToolSingles/iterations:1/repeats:3", 1.2},
        {"split: blocks half / singles half", "BM_SplitBlocks/iterations:3", "BM_SplitSingles/iterations:3", 1.2},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

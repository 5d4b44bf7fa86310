// The Oracle dialect's costs: rewriting one statement, and reading 1,000,000
// rows through its functions (to_char of dates, timestamps and numbers)
// against reading the same columns as plain text.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

#include "orastore/OraDialect.h"

namespace {

constexpr int kRows = 1000000;

struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// One in-memory table of kRows rows, made once.
sqlite3* Table() {
    static std::unique_ptr<sqlite3, Closer> db = [] {
        sqlite3* raw = nullptr;
        sqlite3_open(":memory:", &raw);
        RegisterOracleFunctions(raw);
        sqlite3_exec(raw,
                     "CREATE TABLE T (ID NUMBER, AMOUNT NUMBER, D DATE, TS TIMESTAMP);"
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000000)"
                     " INSERT INTO T SELECT i, i * 0.25,"
                     " strftime('%Y-%m-%d %H:%M:%S', 1700000000 + i * 37, 'unixepoch'),"
                     " strftime('%Y-%m-%d %H:%M:%S', 1700000000 + i * 37, 'unixepoch') || '.123456' FROM n;",
                     nullptr, nullptr, nullptr);
        return std::unique_ptr<sqlite3, Closer>(raw);
    }();
    return db.get();
}

void ReadAll(benchmark::State& state, const std::string& sql) {
    sqlite3* db = Table();
    std::size_t bytes = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
        const int n = sqlite3_column_count(stmt);
        long rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < n; ++i) {
                sqlite3_column_text(stmt, i);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows != kRows) state.SkipWithError("wrong row count");
    }
    benchmark::DoNotOptimize(bytes);
    state.counters["rows_per_s"] = benchmark::Counter(static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadPlain(benchmark::State& state) { ReadAll(state, "select ID, AMOUNT, D, TS from T"); }

void BM_ReadToChar(benchmark::State& state) {
    ReadAll(state, RewriteOracleSql("select \"ID\", to_char(\"AMOUNT\") , to_char(\"D\", 'YYYY/MM/DD HH24:MI:SS') ,"
                                    " to_char(\"TS\", 'YYYY/MM/DD HH24:MI:SS.FF') from \"T\"",
                                    {"SCOTT"}));
}

void BM_ReadDecodeNvlConcat(benchmark::State& state) {
    ReadAll(state, RewriteOracleSql("select decode(mod(ID, 3), 0, 'a', 1, 'b', 'c'), nvl(AMOUNT, 0), 'n' || ID from T",
                                    {"SCOTT"}));
}

void BM_RewriteSheetSelect(benchmark::State& state) {
    const std::string sql =
        "select \r\n\"EMPNO\"\r\n,to_char(\"HIRED\", 'YYYY/MM/DD HH24:MI:SS') \r\n,to_char(\"SAL\") \r\n"
        " from \"EMP\" \r\n where \r\n(DEPTNO = 10\r\n)\r\n and \r\n rownum <= 1000\r\n order by \r\n1\r\n";
    for (auto _ : state) benchmark::DoNotOptimize(RewriteOracleSql(sql, {"SCOTT"}));
}

void BM_RewriteOuterJoin(benchmark::State& state) {
    const std::string sql =
        "select tb.*, pk.COLUMN_NAME as PK_UMU   from USER_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME "
        "      FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc      WHERE ucc.TABLE_NAME = 'EMP' "
        "       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P' "
        "      GROUP BY ucc.COLUMN_NAME    ) pk  where tb.TABLE_NAME = 'EMP' "
        "   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.TABLE_NAME, tb.COLUMN_ID ";
    for (auto _ : state) benchmark::DoNotOptimize(RewriteOracleSql(sql, {"SCOTT"}));
}

}  // namespace

BENCHMARK(BM_ReadPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadToChar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDecodeNvlConcat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RewriteSheetSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RewriteOuterJoin)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

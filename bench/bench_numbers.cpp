// The cost of exact NUMBER arithmetic: four statements over 1,000,000 rows of
// NUMBER(10,2) columns through the client, each against the same statement
// run natively by SQLite (binary doubles) in a plain sqlite3_step loop over
// the same schema file, in one run. Every answer the client gives is checked
// against the exact one computed here from the rows' integers; a wrong one
// stops the benchmark with an error.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchStore.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kGroups = 1000;

// Row i's values in hundredths: A up to 999,999.99, B up to 9,999.99, so
// that A * B keeps at most 15 digits.
std::int64_t HundredthsA(std::int64_t i) { return i * 7919 % 100'000'000; }
std::int64_t HundredthsB(std::int64_t i) { return i * 31 % 1'000'000; }
int GroupOf(std::int64_t i) { return static_cast<int>(i % kGroups); }

// mantissa / 10^scale as the client reads a number: no trailing zeros after
// the point, a zero before it ("0.25", "-12.5", "7").
std::string DecimalText(__int128 mantissa, int scale) {
    const bool negative = mantissa < 0;
    unsigned __int128 m = negative ? 0 - static_cast<unsigned __int128>(mantissa) : static_cast<unsigned __int128>(mantissa);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
        m /= 10;
    } while (m != 0);
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<std::size_t>(scale) + 1 - digits.size(), '0');
    std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(scale));
    std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(scale));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return (negative ? "-" : "") + text;
}

struct ExactAnswers {
    std::string sumProduct, average;
    std::vector<std::string> groupSums;  // by group number

    ExactAnswers() {
        __int128 product = 0, sumA = 0;
        std::vector<__int128> groups(kGroups);
        for (std::int64_t i = 1; i <= kRows; ++i) {
            product += static_cast<__int128>(HundredthsA(i)) * HundredthsB(i);
            sumA += HundredthsA(i);
            groups[static_cast<std::size_t>(GroupOf(i))] += HundredthsA(i);
        }
        sumProduct = DecimalText(product, 4);
        average = DecimalText(sumA, 2 + 6);  // kRows = 10^6: the division is exact
        for (__int128 g : groups) groupSums.push_back(DecimalText(g, 2));
    }
};

class NumbersStore : public BenchStoreFolder {
public:
    NumbersStore() : BenchStoreFolder("velmo-bench-numbers") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table NUMS (ID number(10) primary key, G number(4), A number(10,2), B number(10,2))");
        q.ExecSQL();
        FillRows("INSERT INTO NUMS VALUES (?1, ?2, ?3, ?4)", kRows, [](sqlite3_stmt* ins, int i) {
            sqlite3_bind_int64(ins, 1, i);
            sqlite3_bind_int64(ins, 2, GroupOf(i));
            sqlite3_bind_double(ins, 3, static_cast<double>(HundredthsA(i)) / 100.0);
            sqlite3_bind_double(ins, 4, static_cast<double>(HundredthsB(i)) / 100.0);
        });
    }
    std::string SchemaFile() const { return StoreSchemaPath(StorePath(), "BENCH"); }
    const ExactAnswers& Exact() const { return exact_; }

private:
    ExactAnswers exact_;
};

NumbersStore& Store() {
    static NumbersStore store;
    return store;
}

constexpr const char* kSumProduct = "select sum(A * B) from NUMS";
constexpr const char* kAverage = "select avg(A) from NUMS";
constexpr const char* kGroupSum = "select G, sum(A) from NUMS group by G order by G";
constexpr const char* kOrderBy = "select A from NUMS order by A";

// The statement run natively on the schema file, every value of every row
// read as text.
void PlainLoop(benchmark::State& state, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Store().SchemaFile().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            state.SkipWithError(sqlite3_errmsg(db));
            break;
        }
        std::size_t bytes = 0, rows = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int k = 0; k < n; ++k) {
                sqlite3_column_text(stmt, k);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, k));
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = static_cast<double>(rows);
    }
    sqlite3_close(db);
}

using Rows = std::vector<std::vector<std::u16string>>;

// Every row of the statement through the client, as text.
Rows ClientRows(DbQuery& q) {
    Rows rows;
    for (q.Open(); !q.Eof(); q.Next()) {
        std::vector<std::u16string> row;
        for (int k = 0; k < q.FieldCount(); ++k) row.push_back(q.Field(k).AsText());
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The statement through the client, every value of every row read as text;
// then, untimed, check(rows) tells what is wrong with the answer, if anything.
template <class Check>
void ClientLoop(benchmark::State& state, const char* sql, Check&& check) {
    DbConnection c;
    Store().Connect(c);
    DbQuery q(c);
    q.SQL.Add(Utf8ToU16(sql));
    for (auto _ : state) {
        std::size_t chars = 0, rows = 0;
        std::u16string text;
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int k = 0; k < q.FieldCount(); ++k) {
                q.Field(k).TextInto(text);
                chars += text.size();
            }
            ++rows;
        }
        q.Close();
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = static_cast<double>(rows);
    }
    const std::string wrong = check(ClientRows(q));
    if (!wrong.empty()) state.SkipWithError(wrong.c_str());
}

std::string OneValue(const Rows& rows, const std::string& exact) {
    const std::string got = rows.size() == 1 && rows[0].size() == 1 ? U16ToUtf8(rows[0][0]) : "(not one value)";
    return got == exact ? std::string() : "answer " + got + ", exact " + exact;
}

void BM_PlainSumProduct(benchmark::State& state) { PlainLoop(state, kSumProduct); }
void BM_ClientSumProduct(benchmark::State& state) {
    ClientLoop(state, kSumProduct, [](const Rows& r) { return OneValue(r, Store().Exact().sumProduct); });
}

void BM_PlainAverage(benchmark::State& state) { PlainLoop(state, kAverage); }
void BM_ClientAverage(benchmark::State& state) {
    ClientLoop(state, kAverage, [](const Rows& r) { return OneValue(r, Store().Exact().average); });
}

void BM_PlainGroupSum(benchmark::State& state) { PlainLoop(state, kGroupSum); }
void BM_ClientGroupSum(benchmark::State& state) {
    ClientLoop(state, kGroupSum, [](const Rows& rows) -> std::string {
        const std::vector<std::string>& exact = Store().Exact().groupSums;
        if (rows.size() != exact.size()) return "wrong number of groups";
        for (std::size_t g = 0; g < rows.size(); ++g)
            if (U16ToUtf8(rows[g][1]) != exact[g]) return "group " + std::to_string(g) + ": " + U16ToUtf8(rows[g][1]) + ", exact " + exact[g];
        return {};
    });
}

void BM_PlainOrderBy(benchmark::State& state) { PlainLoop(state, kOrderBy); }
void BM_ClientOrderBy(benchmark::State& state) {
    ClientLoop(state, kOrderBy, [](const Rows& rows) -> std::string {
        if (rows.size() != static_cast<std::size_t>(kRows)) return "wrong number of rows";
        for (std::size_t k = 1; k < rows.size(); ++k)
            if (std::stod(U16ToUtf8(rows[k][0])) < std::stod(U16ToUtf8(rows[k - 1][0])))
                return "out of order at row " + std::to_string(k);
        return {};
    });
}

}  // namespace

#define NUMBERS_BENCH(name) BENCHMARK(name)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime()
NUMBERS_BENCH(BM_PlainSumProduct);
NUMBERS_BENCH(BM_ClientSumProduct);
NUMBERS_BENCH(BM_PlainAverage);
NUMBERS_BENCH(BM_ClientAverage);
NUMBERS_BENCH(BM_PlainGroupSum);
NUMBERS_BENCH(BM_ClientGroupSum);
NUMBERS_BENCH(BM_PlainOrderBy);
NUMBERS_BENCH(BM_ClientOrderBy);

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Store();  // the table and the exact answers before any timing
    auto name = [](const char* bm) { return std::string(bm) + "/iterations:1/repeats:5/real_time"; };
    RatioReporter reporter({
        {"sum(A * B): client / plain loop", name("BM_ClientSumProduct"), name("BM_PlainSumProduct"), 2.5},
        {"avg(A): client / plain loop", name("BM_ClientAverage"), name("BM_PlainAverage"), 2.5},
        {"sum(A) group by G: client / plain loop", name("BM_ClientGroupSum"), name("BM_PlainGroupSum"), 1.5},
        {"order by A: client / plain loop", name("BM_ClientOrderBy"), name("BM_PlainOrderBy"), 1.3},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// Splitting, analysing and formatting generated SQL scripts of 1, 10 and 40 MB
// (MB = 2^20 characters). Each step reports its throughput as bytes_per_second
// counted in characters; the cost must grow linearly with the script's size.
// Every iteration uses a new splitter or analyser, as the program does, so its
// memory is taken afresh each time.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"
#include "sql/CMyWord.h"

namespace {

// A script of the kind the SQL window runs: comments, a variable, joins,
// quoted texts, sub-queries and the four statement kinds.
std::u16string MakeScript(std::size_t chars) {
    std::u16string s;
    s.reserve(chars + 1024);
    for (int n = 0; s.size() < chars; ++n) {
        const std::u16string k = IntToU16(n);
        s += u"-- batch " + k + u"\r\n";
        s += u"VAR n := " + k + u";\r\n";
        s += u"select a.col_1, b.col_2, count(*), nvl(a.amount, 0) total\r\n"
             u"  from orders a, customers b\r\n"
             u" where a.id = b.id(+) and a.status = 'OPEN' and a.qty >= &n\r\n"
             u"   and a.kind in (1, 2, 3) or b.name like 'it''s %'\r\n"
             u" group by a.col_1, b.col_2 order by 1;\r\n";
        s += u"insert into order_log (id, note, created) values (" + k + u", '注文 " + k + u"', sysdate);\r\n";
        s += u"update orders set status = 'DONE', qty = qty + 1\r\n"
             u" where id in (select id from order_log where note != 'x' and created > :n);\r\n";
        s += u"/* cleanup */ delete from order_log where created < to_date('2024/01/01','yyyy/mm/dd');\r\n";
    }
    return s;
}

std::size_t Chars(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)) << 20; }

void BM_Split(benchmark::State& state) {
    const std::u16string script = MakeScript(Chars(state));
    int count = 0;
    for (auto _ : state) {
        CMyWord words;
        count = words.Split(script);
        benchmark::DoNotOptimize(count);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
    state.counters["words"] = count;
}

// Line by line, as the SQL window and the saved-SQL sheets feed the analyser.
void BM_SplitLines(benchmark::State& state) {
    const std::u16string script = MakeScript(Chars(state));
    for (auto _ : state) {
        CMySqlAnalyze a;
        a.BeginText(CMyWord::kDropComments);
        std::u16string_view rest(script);
        while (!rest.empty()) {
            const std::size_t eol = rest.find(u"\r\n");
            a.AddText(rest.substr(0, eol));
            rest.remove_prefix(eol == std::u16string_view::npos ? rest.size() : eol + 2);
        }
        a.EndText();
        benchmark::DoNotOptimize(a.GetWordCount());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
}

// One analysis pass over a split script: every statement built, variables replaced.
void BM_Analyse(benchmark::State& state) {
    const std::u16string script = MakeScript(Chars(state));
    CMySqlAnalyze a;
    a.SetText(script, CMyWord::kDropComments);
    int count = 0;
    for (auto _ : state) {
        count = a.CountStatements();
        benchmark::DoNotOptimize(count);
    }
    if (count < 0) state.SkipWithError("the script was refused");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
    state.counters["statements"] = count;
}

// Formatting a split script (comments kept) line by line.
void BM_Format(benchmark::State& state) {
    const std::u16string script = MakeScript(Chars(state));
    CMySqlAnalyze a;
    a.SetText(script, CMyWord::kKeepComments);
    std::size_t lines = 0;
    for (auto _ : state) {
        a.Reset();
        lines = 0;
        while (auto line = a.NextFormatLine()) {
            benchmark::DoNotOptimize(line->data());
            ++lines;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * script.size()));
    state.counters["lines"] = static_cast<double>(lines);
}

}  // namespace

// A warm-up first (the process's first large blocks cost more), then at least
// three runs of the largest script, so that one slow run does not decide.
#define VELMO_SIZES ->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(2.0)
BENCHMARK(BM_Split) VELMO_SIZES;
BENCHMARK(BM_SplitLines) VELMO_SIZES;
BENCHMARK(BM_Analyse) VELMO_SIZES;
BENCHMARK(BM_Format) VELMO_SIZES;

BENCHMARK_MAIN();

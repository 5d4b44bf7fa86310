// Analytic and aggregate forms SQLite has no name for: RATIO_TO_REPORT as its
// own window functions, KEEP (DENSE_RANK FIRST|LAST ORDER BY ...) as the
// store's aggregate ora_keep (see OraDialectGroups.h).
#include "orastore/OraDialectGroups.h"

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "orastore/OraDecimalMath.h"
#include "orastore/OraDialectArgs.h"

namespace oradialect {

// RATIO_TO_REPORT(x) OVER (w) -> ((x) / nullif(sum(x) OVER (w), 0)): a share
// of a total of zero is NULL, as a server gives it, not a division error.
void RewriteRatioToReport(Seq& seq) {
    for (std::size_t i = 0; i + 3 < seq.size(); ++i) {
        if (seq[i].group || !seq[i].tok.IsWord("RATIO_TO_REPORT") || !seq[i + 1].group || !IsKw(seq[i + 2], "OVER") ||
            !seq[i + 3].group)
            continue;
        const Seq& arg = seq[i + 1].kids;
        Seq sum{MakeWord("sum"), MakeGroup(arg), MakeWord("OVER"), seq[i + 3]};
        Seq total{MakeWord("nullif"), MakeGroup(JoinWith({sum, Seq{MakeTok(TokKind::Number, "0")}}, MakeSym(",")))};
        Seq ratio{MakeGroup(arg), MakeSym("/")};
        ratio.insert(ratio.end(), total.begin(), total.end());
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 4));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), MakeGroup(std::move(ratio)));
    }
}

// agg(x) KEEP (DENSE_RANK FIRST|LAST ORDER BY k [ASC|DESC] [NULLS FIRST|LAST], ...)
// -> ora_keep('AGG', 'F|L' then per key A|D and F|L for its NULLs, x, k, ...),
// for MIN, MAX, SUM, AVG and COUNT as an aggregate (not with OVER).
void RewriteKeep(Seq& seq) {
    for (std::size_t i = 0; i + 3 < seq.size(); ++i) {
        if (seq[i].group || !seq[i + 1].group || !seq[i + 2].tok.IsWord("KEEP") || !seq[i + 3].group) continue;
        if (i + 4 < seq.size() && IsKw(seq[i + 4], "OVER")) continue;
        std::string agg;
        for (const char* name : {"MIN", "MAX", "SUM", "AVG", "COUNT"})
            if (seq[i].tok.IsWord(name)) agg = name;
        const Seq& keep = seq[i + 3].kids;
        if (agg.empty() || keep.size() < 5 || !keep[0].tok.IsWord("DENSE_RANK") ||
            !(keep[1].tok.IsWord("FIRST") || keep[1].tok.IsWord("LAST")) || !IsKw(keep[2], "ORDER") || !IsKw(keep[3], "BY"))
            continue;
        Seq value = seq[i + 1].kids;
        if (value.empty() || IsKw(value[0], "DISTINCT")) continue;
        if (value.size() == 1 && IsSym(value[0], "*")) value = {MakeTok(TokKind::Number, "1")};
        std::string flags = keep[1].tok.IsWord("FIRST") ? "F" : "L";
        std::vector<Seq> args{Seq{MakeTok(TokKind::String, "'" + agg + "'")}, Seq{}, value};
        for (Seq key : SplitCommas(Slice(keep, 4, keep.size()))) {
            bool desc = false;
            int nulls = 0;  // 1 first, 2 last
            while (key.size() > 1) {
                const Node& w = key.back();
                if (IsKw(w, "DESC")) desc = true;
                else if (w.tok.IsWord("FIRST") && IsKw(key[key.size() - 2], "NULLS")) nulls = 1;
                else if (w.tok.IsWord("LAST") && IsKw(key[key.size() - 2], "NULLS")) nulls = 2;
                else if (!IsKw(w, "ASC")) break;
                key.pop_back();
                if (nulls && IsKw(key.back(), "NULLS")) key.pop_back();
            }
            if (nulls == 0) nulls = desc ? 1 : 2;  // NULL is the largest value
            flags += desc ? 'D' : 'A';
            flags += nulls == 1 ? 'F' : 'L';
            args.push_back(std::move(key));
        }
        args[1] = Seq{MakeTok(TokKind::String, "'" + flags + "'")};
        Seq call{MakeWord("ora_keep"), MakeGroup(JoinWith(args, MakeSym(",")))};
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 4));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), call.begin(), call.end());
    }
}

namespace {

struct ValueDeleter {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using Value = std::unique_ptr<sqlite3_value, ValueDeleter>;

// Numbers by their exact value, other values by their bytes; NULL aside.
int CompareValues(sqlite3_value* a, sqlite3_value* b) {
    if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
        const auto x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    OraDecimal x, y;
    if (IsNumeric(a) && IsNumeric(b) && DecimalOf(a, x) && DecimalOf(b, y)) return CompareDecimals(x, y);
    const int c = TextOf(a).compare(TextOf(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct KeepState {
    std::string agg, flags;
    std::vector<Value> best;    // the kept rows' keys
    std::vector<Value> values;  // the kept rows' values
};

// The order of two key rows under the ORDER BY (negative: a comes first).
int CompareKeys(const std::string& flags, sqlite3_value** a, const std::vector<Value>& b) {
    for (std::size_t k = 0; k < b.size(); ++k) {
        const bool desc = flags[1 + 2 * k] == 'D', nullsFirst = flags[2 + 2 * k] == 'F';
        const bool an = sqlite3_value_type(a[k]) == SQLITE_NULL, bn = sqlite3_value_type(b[k].get()) == SQLITE_NULL;
        int c = 0;
        if (an || bn) c = an == bn ? 0 : (an == nullsFirst ? -1 : 1);
        else c = desc ? -CompareValues(a[k], b[k].get()) : CompareValues(a[k], b[k].get());
        if (c != 0) return c;
    }
    return 0;
}

void KeepStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    auto** slot = static_cast<KeepState**>(sqlite3_aggregate_context(ctx, sizeof(KeepState*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new KeepState;  // owned by the slot, freed by KeepFinal
        (*slot)->agg = std::string(TextOf(argv[0]));
        (*slot)->flags = std::string(TextOf(argv[1]));
    }
    KeepState& st = **slot;
    sqlite3_value** keys = argv + 3;
    const std::size_t n = static_cast<std::size_t>(argc - 3);
    if (st.flags.size() != 1 + 2 * n) return ResultError(ctx, "ORA-00907: missing right parenthesis");
    int c = -1;
    if (!st.best.empty()) {
        c = CompareKeys(st.flags, keys, st.best);
        if (st.flags[0] == 'L') c = -c;
    }
    if (c > 0) return;
    if (c < 0) {
        st.best.clear();
        st.values.clear();
        for (std::size_t k = 0; k < n; ++k) st.best.emplace_back(sqlite3_value_dup(keys[k]));
    }
    if (sqlite3_value_type(argv[2]) != SQLITE_NULL) st.values.emplace_back(sqlite3_value_dup(argv[2]));
}

void KeepFinal(sqlite3_context* ctx) {
    auto** slot = static_cast<KeepState**>(sqlite3_aggregate_context(ctx, 0));
    const std::unique_ptr<KeepState> st(slot ? *slot : nullptr);
    if (st && st->agg == "COUNT") return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(st->values.size()));
    if (!st || st->values.empty()) return sqlite3_result_null(ctx);
    if (st->agg == "MIN" || st->agg == "MAX") {
        sqlite3_value* pick = st->values[0].get();
        for (const Value& v : st->values) {
            const int c = CompareValues(v.get(), pick);
            if (st->agg == "MIN" ? c < 0 : c > 0) pick = v.get();
        }
        return sqlite3_result_value(ctx, pick);
    }
    DecimalSum sum;
    for (const Value& v : st->values) {
        OraDecimal d;
        if (!DecimalOf(v.get(), d)) return ResultError(ctx, kErrInvalidNumber);
        sum.Add(d);
    }
    OraDecimal out;
    const bool fits = st->agg == "AVG" ? sum.Average(static_cast<std::int64_t>(st->values.size()), out) : sum.Value(out);
    if (!fits) return ResultError(ctx, "ORA-01426: numeric overflow");
    ResultDecimal(ctx, out);
}

}  // namespace

void RegisterAnalyticFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_keep", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, KeepStep,
                               KeepFinal, nullptr);
}

}  // namespace oradialect

#include "orastore/OraRownum.h"

#include "orastore/OraDialectArgs.h"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace oradialect {
namespace {

// v without leading or trailing zero digits (v = 0.digits x 10^pointPos).
OraDecimal Normalized(OraDecimal v) {
    const std::size_t lead = v.digits.find_first_not_of('0');
    if (lead == std::string::npos) return OraDecimal{};
    v.digits.erase(0, lead);
    v.pointPos -= static_cast<int>(lead);
    v.digits.erase(v.digits.find_last_not_of('0') + 1);
    return v;
}

// -1, 0 or 1 as v is below, at or above 1.
int CompareWithOne(const OraDecimal& v) {
    if (v.IsZero() || v.negative || v.pointPos < 1) return -1;
    if (v.pointPos > 1 || v.digits[0] > '1') return 1;
    return v.digits.size() == 1 ? 0 : 1;
}

// The whole part of v >= 1, at most LLONG_MAX.
long long WholePart(const OraDecimal& v) {
    if (v.pointPos > 18) return LLONG_MAX;
    long long n = 0;
    for (int i = 0; i < v.pointPos; ++i)
        n = n * 10 + (static_cast<std::size_t>(i) < v.digits.size() ? v.digits[static_cast<std::size_t>(i)] - '0' : 0);
    return n;
}

void FnRownumLimit(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    long long limit = -1;
    for (int i = 0; i + 1 < argc; i += 2) {
        const std::string_view op = TextOf(argv[i]);
        sqlite3_value* v = argv[i + 1];
        long long one = 0;  // NULL: the comparison is never true
        if (sqlite3_value_type(v) == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(v))) {
            // an infinity or NaN of a binary type: NaN sorts above every number
            OraDecimal huge;
            huge.digits = "1";
            huge.pointPos = 200;
            huge.negative = sqlite3_value_double(v) < 0;
            one = RownumRowLimit(op, huge);
        } else if (sqlite3_value_type(v) != SQLITE_NULL) {
            OraDecimal d;
            if (!DecimalOf(v, d)) return ResultError(ctx, kErrInvalidNumber);
            one = RownumRowLimit(op, d);
        }
        if (one >= 0) limit = limit < 0 ? one : std::min(limit, one);
    }
    sqlite3_result_int64(ctx, limit);
}

}  // namespace

long long RownumRowLimit(std::string_view op, const OraDecimal& value) {
    const OraDecimal v = Normalized(value);
    const int vsOne = CompareWithOne(v);
    const bool whole = static_cast<int>(v.digits.size()) <= v.pointPos;
    if (op == "<=") return vsOne < 0 ? 0 : WholePart(v);
    if (op == "<") return vsOne <= 0 ? 0 : WholePart(v) - (whole ? 1 : 0);
    if (op == "=") return vsOne == 0 ? 1 : 0;
    if (op == ">=") return vsOne <= 0 ? -1 : 0;
    if (op == ">") return vsOne < 0 ? -1 : 0;
    if (op == "<>") return vsOne >= 0 && whole && WholePart(v) < LLONG_MAX ? WholePart(v) - 1 : -1;
    return -1;
}

void RegisterRownumFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_rownum_limit", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               FnRownumLimit, nullptr, nullptr, nullptr);
}

}  // namespace oradialect

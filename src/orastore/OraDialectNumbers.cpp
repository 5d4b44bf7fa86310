#include "orastore/OraDialectNumbers.h"

#include <cmath>
#include <memory>
#include <string>

#include "orastore/OraDialectArgs.h"
#include "orastore/OraScaledDecimal.h"

namespace oradialect {
namespace {

constexpr const char* kErrDivideByZero = "ORA-01476: divisor is equal to zero";

bool AnyNull(sqlite3_value* a, sqlite3_value* b) {
    return sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL;
}

// Both whole numbers within 64 bits: the native path, when the result fits too.
bool NativeArith(sqlite3_context* ctx, sqlite3_value* a, DecimalOp op, sqlite3_value* b) {
    if (sqlite3_value_type(a) != SQLITE_INTEGER || sqlite3_value_type(b) != SQLITE_INTEGER) return false;
    const std::int64_t x = sqlite3_value_int64(a), y = sqlite3_value_int64(b);
    std::int64_t r = 0;
    switch (op) {
        case DecimalOp::Add:
            if (__builtin_add_overflow(x, y, &r)) return false;
            break;
        case DecimalOp::Subtract:
            if (__builtin_sub_overflow(x, y, &r)) return false;
            break;
        case DecimalOp::Multiply:
            if (__builtin_mul_overflow(x, y, &r)) return false;
            break;
        case DecimalOp::Divide:
            if (y == 0 || (y == -1 && x == INT64_MIN) || x % y != 0) return false;
            r = x / y;
            break;
    }
    sqlite3_result_int64(ctx, r);
    return true;
}

void FnMul(sqlite3_context* ctx, int, sqlite3_value** argv) { NumberArith(ctx, argv[0], DecimalOp::Multiply, argv[1]); }
void FnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) { NumberArith(ctx, argv[0], DecimalOp::Divide, argv[1]); }

// power(base, exponent): exact for a whole exponent, as a server gives
// power(2, 64) = 18446744073709551616; binary for a fractional one.
void FnPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(argv[0], argv[1])) return sqlite3_result_null(ctx);
    OraDecimal base, exponent;
    if (!DecimalOf(argv[0], base) || !DecimalOf(argv[1], exponent)) return ResultError(ctx, kErrInvalidNumber);
    std::int64_t whole = 0;
    OraDecimal out;
    if (DecimalToInt64(exponent, whole) && PowerDecimal(base, whole, out)) return ResultDecimal(ctx, out);
    if (base.negative && !DecimalToInt64(exponent, whole))
        return ResultError(ctx, "ORA-01428: argument '" + OraNumberText(base) + "' is out of range");
    if (base.IsZero() && exponent.negative) return ResultError(ctx, "ORA-01428: argument '0' is out of range");
    const double r = std::pow(DecimalToDouble(base), DecimalToDouble(exponent));
    if (!std::isfinite(r)) return ResultError(ctx, kErrNumericOverflow);
    out = DecimalFromDouble(r);
    if (!ToNumberPrecision(out)) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, out);
}

void FnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(argv[0], argv[1])) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
        const std::int64_t x = sqlite3_value_int64(argv[0]), y = sqlite3_value_int64(argv[1]);
        if (y == 0) return sqlite3_result_int64(ctx, x);
        if (y == -1) return sqlite3_result_int64(ctx, 0);
        return sqlite3_result_int64(ctx, x % y);
    }
    OraDecimal a, b;
    if (!DecimalOf(argv[0], a) || !DecimalOf(argv[1], b)) return ResultError(ctx, kErrInvalidNumber);
    ResultDecimal(ctx, ModDecimal(a, b));
}

// remainder(a, b): a - b * n, n the whole number nearest a / b (the even one
// of two equally near), exact.
void FnRemainder(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (AnyNull(argv[0], argv[1])) return sqlite3_result_null(ctx);
    OraDecimal a, b;
    if (!DecimalOf(argv[0], a) || !DecimalOf(argv[1], b)) return ResultError(ctx, kErrInvalidNumber);
    if (b.IsZero()) return ResultError(ctx, kErrDivideByZero);
    OraDecimal r = ModDecimal(a, b);  // the sign of a, |r| < |b|
    OraDecimal absB = b, absR = r, twice;
    absB.negative = absR.negative = false;
    if (r.IsZero() || !DecimalArith(absR, DecimalOp::Add, absR, twice)) return ResultDecimal(ctx, r);
    int past = CompareDecimals(twice, absB);
    if (past == 0) {
        // halfway: away from a / b truncated only when that quotient is odd
        OraDecimal whole, quotient;
        DecimalArith(a, DecimalOp::Subtract, r, whole);
        DecimalArith(whole, DecimalOp::Divide, b, quotient);
        const int last = quotient.pointPos - 1;
        const bool odd = last >= 0 && last < static_cast<int>(quotient.digits.size()) &&
                         (quotient.digits[static_cast<std::size_t>(last)] - '0') % 2 == 1;
        past = odd ? 1 : -1;
    }
    if (past < 0) return ResultDecimal(ctx, r);
    OraDecimal out;
    if (!DecimalArith(r, r.negative ? DecimalOp::Add : DecimalOp::Subtract, absB, out)) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, out);
}

// -x (ora_neg) or abs(x) (ora_abs), exact: -(-2^63) and a long NUMBER keep
// every digit.
template <bool absolute>
void FnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return sqlite3_result_null(ctx);
        case SQLITE_INTEGER: {
            const std::int64_t x = sqlite3_value_int64(v);
            if (x != INT64_MIN) return sqlite3_result_int64(ctx, absolute && x >= 0 ? x : -x);
            break;
        }
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(v);
            if (x == 0.0) return sqlite3_result_int64(ctx, 0);  // no negative zero
            return sqlite3_result_double(ctx, absolute ? std::fabs(x) : -x);
        }
        default: break;
    }
    OraDecimal d;
    OraDateTime dt;
    if (!DecimalOf(v, d))
        return ResultError(ctx, DateArg(v, dt) ? "ORA-00932: inconsistent datatypes: expected NUMBER got DATE" : kErrInvalidNumber);
    if (!d.IsZero()) d.negative = absolute ? false : !d.negative;
    ResultDecimal(ctx, d);
}

// ora_cmp(a, b): -1, 0 or 1 as a is below, equal to or above b; NULL when
// either is NULL. Numbers compare by their exact value (a text beside a
// number is read as one, as Oracle converts it); other values by their bytes.
void FnCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[1];
    if (AnyNull(a, b)) return sqlite3_result_null(ctx);
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    auto native = [](int t) { return t == SQLITE_INTEGER || t == SQLITE_FLOAT; };
    auto sign = [ctx](auto x, auto y) { sqlite3_result_int(ctx, x < y ? -1 : (y < x ? 1 : 0)); };
    if (native(ta) && native(tb)) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) return sign(sqlite3_value_int64(a), sqlite3_value_int64(b));
        // a long double holds every 64-bit integer and every double exactly
        auto wide = [](sqlite3_value* v, int t) {
            return t == SQLITE_INTEGER ? static_cast<long double>(sqlite3_value_int64(v))
                                       : static_cast<long double>(sqlite3_value_double(v));
        };
        return sign(wide(a, ta), wide(b, tb));
    }
    const bool na = IsNumeric(a), nb = IsNumeric(b);
    if (na || nb) {
        OraDecimal x, y;
        // a text that is no number beside a number: Oracle fails on the conversion
        if (!DecimalOf(a, x) || !DecimalOf(b, y)) return ResultError(ctx, kErrInvalidNumber);
        return sqlite3_result_int(ctx, CompareDecimals(x, y));
    }
    const std::string_view x = TextOf(a), y = TextOf(b);
    const int c = x.compare(y);
    sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
}

// ora_text_fits(value, maximum, unit, column[, bytes]): 1 when the text fits
// its column, counted in bytes of UTF-8 (unit 'B') or characters ('C') and,
// given bytes, in no more bytes than that; else ORA-12899 with its length, as
// a server reports it.
void FnTextFits(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
    const std::string_view text = TextOf(argv[0]);
    std::int64_t maximum = sqlite3_value_int64(argv[1]);
    std::int64_t size = static_cast<std::int64_t>(text.size());
    if (TextOf(argv[2]) == "C") {
        const std::int64_t bytes = size;
        size = static_cast<std::int64_t>(CharStarts(text).size()) - 1;
        if (size <= maximum && argc > 4 && bytes > sqlite3_value_int64(argv[4])) {
            size = bytes;
            maximum = sqlite3_value_int64(argv[4]);
        }
    }
    if (size <= maximum) return sqlite3_result_int(ctx, 1);
    ResultError(ctx, "ORA-12899: value too large for column " + std::string(TextOf(argv[3])) + " (actual: " +
                         std::to_string(size) + ", maximum: " + std::to_string(maximum) + ")");
}

// ---- sum and avg ----

// The running state of sum / avg: the count and the exact sum.
struct SumState {
    std::int64_t count = 0;
    ExactSum sum;
};

SumState* StateOf(sqlite3_context* ctx, bool make) {
    auto** slot = static_cast<SumState**>(sqlite3_aggregate_context(ctx, make ? sizeof(SumState*) : 0));
    if (!slot) return nullptr;
    if (!*slot && make) *slot = new SumState;  // owned by the slot, freed by SumFinal
    return *slot;
}

void SumAdd(sqlite3_context* ctx, sqlite3_value* v, bool remove) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return;
    SumState* st = StateOf(ctx, true);
    if (!st) return sqlite3_result_error_nomem(ctx);
    if (!st->sum.Add(v, remove)) return ResultError(ctx, kErrInvalidNumber);
    st->count += remove ? -1 : 1;
}

void SumStep(sqlite3_context* ctx, int, sqlite3_value** argv) { SumAdd(ctx, argv[0], false); }
void SumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) { SumAdd(ctx, argv[0], true); }

template <bool average>
void SumResult(sqlite3_context* ctx, const SumState* st) {
    if (!st || st->count == 0) return sqlite3_result_null(ctx);
    if (average) return st->sum.ResultAverage(ctx, st->count);
    st->sum.ResultSum(ctx);
}

template <bool average>
void SumValue(sqlite3_context* ctx) { SumResult<average>(ctx, StateOf(ctx, false)); }

template <bool average>
void SumFinal(sqlite3_context* ctx) {
    const std::unique_ptr<SumState> st(StateOf(ctx, false));
    SumResult<average>(ctx, st.get());
}

// A double that no NUMBER holds (an infinity, NaN, 1E308) is a BINARY_DOUBLE
// value, whose arithmetic is binary as on a server.
bool OnlyBinary(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_FLOAT) return false;
    const double d = std::fabs(sqlite3_value_double(v));
    return !(d < 1e126) || (d != 0.0 && d < 1e-130);
}

void BinaryArith(sqlite3_context* ctx, sqlite3_value* a, DecimalOp op, sqlite3_value* b) {
    const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
    switch (op) {
        case DecimalOp::Add: return sqlite3_result_double(ctx, x + y);
        case DecimalOp::Subtract: return sqlite3_result_double(ctx, x - y);
        case DecimalOp::Multiply: return sqlite3_result_double(ctx, x * y);
        case DecimalOp::Divide: return sqlite3_result_double(ctx, x / y);
    }
}

}  // namespace

void NumberArith(sqlite3_context* ctx, sqlite3_value* a, DecimalOp op, sqlite3_value* b) {
    if (AnyNull(a, b)) return sqlite3_result_null(ctx);
    if (NativeArith(ctx, a, op, b)) return;
    if ((OnlyBinary(a) && IsNumeric(b)) || (OnlyBinary(b) && IsNumeric(a))) return BinaryArith(ctx, a, op, b);
    ScaledDecimal sa, sb, sr;
    if (op != DecimalOp::Divide && ScaledOf(a, sa) && ScaledOf(b, sb) && ScaledArith(sa, op, sb, sr)) return ResultScaled(ctx, sr);
    OraDecimal x, y, out;
    if (!DecimalOf(a, x) || !DecimalOf(b, y)) return ResultError(ctx, kErrInvalidNumber);
    if (op == DecimalOp::Divide && y.IsZero()) return ResultError(ctx, kErrDivideByZero);
    if (!DecimalArith(x, op, y, out)) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, out);
}

void RegisterNumberFunctions(sqlite3* db) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "ora_mul", 2, flags, nullptr, FnMul, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_div", 2, flags, nullptr, FnDiv, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_neg", 1, flags, nullptr, FnSign<false>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_abs", 1, flags, nullptr, FnSign<true>, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_cmp", 2, flags, nullptr, FnCompare, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_text_fits", 4, flags, nullptr, FnTextFits, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_text_fits", 5, flags, nullptr, FnTextFits, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "power", 2, flags, nullptr, FnPower, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mod", 2, flags, nullptr, FnMod, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "remainder", 2, flags, nullptr, FnRemainder, nullptr, nullptr, nullptr);
    sqlite3_create_window_function(db, "sum", 1, flags, nullptr, SumStep, SumFinal<false>, SumValue<false>, SumInverse,
                                   nullptr);
    sqlite3_create_window_function(db, "avg", 1, flags, nullptr, SumStep, SumFinal<true>, SumValue<true>, SumInverse,
                                   nullptr);
}

}  // namespace oradialect

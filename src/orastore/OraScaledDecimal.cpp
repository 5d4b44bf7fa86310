#include "orastore/OraScaledDecimal.h"

#include <array>
#include <cmath>
#include <string>

#include "orastore/OraDialectArgs.h"

namespace oradialect {
namespace {

// Below 1E-120 a value goes to the decimal path, which knows where a NUMBER
// ends (1E-130).
constexpr int kMaxScale = 120;
constexpr int kMaxDigits = 38;  // every integer of 38 digits fits 127 bits

constexpr std::array<__int128, kMaxDigits + 1> kPow10 = [] {
    std::array<__int128, kMaxDigits + 1> p{};
    p[0] = 1;
    for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
    return p;
}();

// 10^k as a double is exact up to 10^22.
constexpr int kMaxExactPow10Double = 22;
constexpr std::array<double, kMaxExactPow10Double + 1> kPow10Double = [] {
    std::array<double, kMaxExactPow10Double + 1> p{};
    p[0] = 1.0;
    for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10.0;
    return p;
}();

constexpr __int128 kInt64Min = INT64_MIN, kInt64Max = INT64_MAX;
bool Fits64(__int128 x) { return x >= kInt64Min && x <= kInt64Max; }

bool Multiply(__int128 a, __int128 b, __int128& out) {
    if (Fits64(a) && Fits64(b)) {  // the common case: a product of two int64 always fits
        out = a * b;
        return true;
    }
    return !__builtin_mul_overflow(a, b, &out);
}

// The shortest decimal of a double, when its mantissa is below 2^50: the
// first number of fraction digits k at which the integer nearest x * 10^k,
// divided by 10^k, reads back as x. Below 2^50 the doubles around x lie less
// than a quarter of 10^-k apart, so at most one such integer exists, within an
// eighth of x * 10^k (the product's own rounding adds at most another), and
// rounding the product finds it: this is DecimalFromDouble's answer.
bool ScaledFromDouble(double x, ScaledDecimal& out) {
    constexpr double kLimit = 1125899906842624.0;  // 2^50
    if (x == 0.0) {
        out = ScaledDecimal{};
        return true;
    }
    for (int k = 0; k <= kMaxExactPow10Double; ++k) {
        const double scaled = x * kPow10Double[static_cast<std::size_t>(k)];
        if (!(std::fabs(scaled) < kLimit)) return false;  // also NaN
        // the nearest integer, but near .5, where no candidate lies
        const std::int64_t m = static_cast<std::int64_t>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
        if (static_cast<double>(m) / kPow10Double[static_cast<std::size_t>(k)] == x) {
            out = ScaledDecimal{m, k};
            return true;
        }
    }
    return false;
}

// Raises a to b's scale, or b to a's, so that both share one scale.
bool Align(ScaledDecimal& a, ScaledDecimal& b) {
    ScaledDecimal& low = a.scale < b.scale ? a : b;
    const int up = (a.scale < b.scale ? b.scale : a.scale) - low.scale;
    if (up == 0) return true;
    if (up > kMaxDigits || !Multiply(low.mantissa, kPow10[static_cast<std::size_t>(up)], low.mantissa)) return false;
    low.scale += up;
    return true;
}

// Without the trailing zeros of its fraction.
void Strip(ScaledDecimal& s) {
    if (s.mantissa == 0) {
        s.scale = 0;
        return;
    }
    if (Fits64(s.mantissa)) {  // 64-bit division is many times cheaper
        std::int64_t m = static_cast<std::int64_t>(s.mantissa);
        while (s.scale > 0 && m % 10 == 0) {
            m /= 10;
            --s.scale;
        }
        s.mantissa = m;
        return;
    }
    while (s.scale > 0 && s.mantissa % 10 == 0) {
        s.mantissa /= 10;
        --s.scale;
    }
}

}  // namespace

bool ScaledFromDecimal(const OraDecimal& d, ScaledDecimal& out) {
    if (d.IsZero()) {
        out = ScaledDecimal{};
        return true;
    }
    const int digits = static_cast<int>(d.digits.size());
    const int scale = digits - d.pointPos;
    if (scale > kMaxScale || digits > kMaxDigits || d.pointPos > kMaxDigits) return false;
    __int128 m = 0;
    for (char c : d.digits) m = m * 10 + (c - '0');
    if (scale < 0) m *= kPow10[static_cast<std::size_t>(-scale)];  // d.pointPos <= 38 digits in all
    out = ScaledDecimal{d.negative ? -m : m, scale < 0 ? 0 : scale};
    return true;
}

OraDecimal DecimalFromScaled(const ScaledDecimal& s) {
    OraDecimal d;
    if (s.mantissa == 0) return d;
    d.negative = s.mantissa < 0;
    unsigned __int128 m = d.negative ? 0 - static_cast<unsigned __int128>(s.mantissa) : static_cast<unsigned __int128>(s.mantissa);
    int trailing = 0;
    while (m % 10 == 0) {
        m /= 10;
        ++trailing;
    }
    char buf[48];
    char* p = buf + sizeof buf;
    while (m != 0) {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    d.digits.assign(p, buf + sizeof buf);
    d.pointPos = static_cast<int>(d.digits.size()) + trailing - s.scale;
    return d;
}

bool ScaledOf(sqlite3_value* v, ScaledDecimal& out) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return false;
        case SQLITE_INTEGER: out = ScaledDecimal{sqlite3_value_int64(v), 0}; return true;
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(v);
            if (ScaledFromDouble(x, out)) return true;
            return std::isfinite(x) && ScaledFromDecimal(DecimalFromDouble(x), out);
        }
        default: {
            OraDecimal d;
            return DecimalOf(v, d) && ScaledFromDecimal(d, out);
        }
    }
}

bool ScaledArith(const ScaledDecimal& a, DecimalOp op, const ScaledDecimal& b, ScaledDecimal& out) {
    switch (op) {
        case DecimalOp::Add:
        case DecimalOp::Subtract: {
            ScaledDecimal x = a, y = b;
            if (!Align(x, y)) return false;
            out.scale = x.scale;
            return op == DecimalOp::Add ? !__builtin_add_overflow(x.mantissa, y.mantissa, &out.mantissa)
                                        : !__builtin_sub_overflow(x.mantissa, y.mantissa, &out.mantissa);
        }
        case DecimalOp::Multiply:
            out.scale = a.scale + b.scale;
            return out.scale <= kMaxScale && Multiply(a.mantissa, b.mantissa, out.mantissa);
        case DecimalOp::Divide: return false;
    }
    return false;
}

void ResultScaled(sqlite3_context* ctx, ScaledDecimal s) {
    Strip(s);
    if (s.scale == 0 && Fits64(s.mantissa)) return sqlite3_result_int64(ctx, static_cast<std::int64_t>(s.mantissa));
    // at most 15 digits: a REAL, the double nearest the decimal (both operands
    // of the division are exact, and the division rounds correctly)
    constexpr __int128 kRealDigits = 1'000'000'000'000'000;  // 10^15
    if (s.mantissa < kRealDigits && s.mantissa > -kRealDigits && s.scale <= kMaxExactPow10Double)
        return sqlite3_result_double(ctx, static_cast<double>(static_cast<std::int64_t>(s.mantissa)) /
                                              kPow10Double[static_cast<std::size_t>(s.scale)]);
    ResultDecimal(ctx, DecimalFromScaled(s));
}

// ---- sums ----

void ExactSum::MoveToDecimal() {
    decimalSum_.Add(DecimalFromScaled(fast_));
    decimal_ = true;
}

bool ExactSum::Add(sqlite3_value* v, bool subtract) {
    if (!decimal_) {
        ScaledDecimal s, total;
        if (ScaledOf(v, s) && ScaledArith(fast_, subtract ? DecimalOp::Subtract : DecimalOp::Add, s, total)) {
            fast_ = total;
            return true;
        }
    }
    OraDecimal d;
    if (!DecimalOf(v, d)) return false;
    if (!decimal_) MoveToDecimal();
    decimalSum_.Add(d, subtract);
    return true;
}

void ExactSum::ResultSum(sqlite3_context* ctx) const {
    if (!decimal_) return ResultScaled(ctx, fast_);
    OraDecimal out;
    if (!decimalSum_.Value(out)) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, out);
}

void ExactSum::ResultAverage(sqlite3_context* ctx, std::int64_t n) const {
    if (!decimal_ && fast_.mantissa % n == 0) return ResultScaled(ctx, ScaledDecimal{fast_.mantissa / n, fast_.scale});
    OraDecimal out;
    const bool fits = decimal_ ? decimalSum_.Average(n, out)
                               : DecimalArith(DecimalFromScaled(fast_), DecimalOp::Divide, DecimalFromInt64(n), out);
    if (!fits) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, out);
}

}  // namespace oradialect

#include "orastore/OraDecimalMath.h"

#include <algorithm>
#include <string>

#include "orastore/OraDialectRounding.h"

namespace oradialect {
namespace {

constexpr int kMaxPointPos = 126;   // 1E126 and above overflow
constexpr int kMinPointPos = -129;  // below 1E-130 is zero
constexpr std::uint64_t kMaxExactPower = 4096;

// value = mantissa * 10^exponent
struct Scaled {
    mpz_class mantissa;
    long exponent = 0;
};

Scaled ToScaled(const OraDecimal& d) {
    Scaled s;
    if (d.IsZero()) return s;
    s.mantissa.set_str(d.digits, 10);
    if (d.negative) s.mantissa = -s.mantissa;
    s.exponent = static_cast<long>(d.pointPos) - static_cast<long>(d.digits.size());
    return s;
}

mpz_class Pow10(unsigned long n) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, n);
    return p;
}

// The decimal of mantissa * 10^exponent, without rounding.
OraDecimal FromScaled(const mpz_class& mantissa, long exponent) {
    OraDecimal d;
    if (mantissa == 0) return d;
    std::string text = mantissa.get_str(10);
    if (text[0] == '-') {
        d.negative = true;
        text.erase(0, 1);
    }
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '0') --end;
    const long digits = static_cast<long>(text.size());
    text.resize(end);
    d.digits = std::move(text);
    d.pointPos = static_cast<int>(std::clamp<long>(digits + exponent, -100000, 100000));
    return d;
}

// Both operands at the smaller exponent.
void Align(Scaled& a, Scaled& b) {
    if (a.exponent > b.exponent) {
        a.mantissa *= Pow10(static_cast<unsigned long>(a.exponent - b.exponent));
        a.exponent = b.exponent;
    } else if (b.exponent > a.exponent) {
        b.mantissa *= Pow10(static_cast<unsigned long>(b.exponent - a.exponent));
        b.exponent = a.exponent;
    }
}

// A value far outside a NUMBER's range needs no exact digits: its sign and
// magnitude decide. Keeps the exponents of Align and division small.
bool OutOfReach(const OraDecimal& d) { return !d.IsZero() && (d.pointPos > 200 || d.pointPos < -200); }

}  // namespace

bool ToNumberPrecision(OraDecimal& d) {
    if (d.IsZero()) return true;
    // pairs of digits are counted from the point: an odd point position
    // leaves the first pair with one digit
    const int keep = (d.pointPos % 2 == 0) ? 40 : 39;
    if (static_cast<int>(d.digits.size()) > keep) d = RoundDecimal(d, static_cast<long long>(keep) - d.pointPos, true);
    if (d.IsZero()) return true;
    if (d.pointPos > kMaxPointPos) return false;
    if (d.pointPos < kMinPointPos) d = OraDecimal{};
    return true;
}

bool DecimalArith(const OraDecimal& a, DecimalOp op, const OraDecimal& b, OraDecimal& out) {
    if (op == DecimalOp::Divide && b.IsZero()) return false;
    if (OutOfReach(a) || OutOfReach(b)) {
        // Only a sum or difference can bring such a value back into range, and
        // then the other operand is lost in rounding: the result is the larger one.
        if (op == DecimalOp::Add || op == DecimalOp::Subtract) {
            OraDecimal nb = b;
            if (op == DecimalOp::Subtract && !nb.IsZero()) nb.negative = !nb.negative;
            const OraDecimal& big = (a.IsZero() || (!nb.IsZero() && nb.pointPos > a.pointPos)) ? nb : a;
            out = big;
            return ToNumberPrecision(out);
        }
        if (a.IsZero() || b.IsZero()) {
            out = OraDecimal{};
            return true;
        }
        const long magnitude = op == DecimalOp::Multiply ? static_cast<long>(a.pointPos) + b.pointPos
                                                         : static_cast<long>(a.pointPos) - b.pointPos;
        if (magnitude > kMaxPointPos + 1) return false;
        if (magnitude < kMinPointPos - 1) {
            out = OraDecimal{};
            return true;
        }
    }
    Scaled x = ToScaled(a), y = ToScaled(b);
    switch (op) {
        case DecimalOp::Add:
        case DecimalOp::Subtract:
            Align(x, y);
            out = FromScaled(op == DecimalOp::Add ? mpz_class(x.mantissa + y.mantissa) : mpz_class(x.mantissa - y.mantissa),
                             x.exponent);
            break;
        case DecimalOp::Multiply:
            out = FromScaled(x.mantissa * y.mantissa, x.exponent + y.exponent);
            break;
        case DecimalOp::Divide: {
            // Enough quotient digits that the 41st decides the rounding (half up
            // needs no more: the cut digits never change a digit of 5 or more).
            const long have = static_cast<long>(mpz_sizeinbase(x.mantissa.get_mpz_t(), 10));
            const long need = static_cast<long>(mpz_sizeinbase(y.mantissa.get_mpz_t(), 10)) + 43;
            const long shift = std::max(0L, need - have);
            mpz_class scaled = x.mantissa * Pow10(static_cast<unsigned long>(shift));
            mpz_class q;
            mpz_tdiv_q(q.get_mpz_t(), scaled.get_mpz_t(), y.mantissa.get_mpz_t());
            out = FromScaled(q, x.exponent - y.exponent - shift);
            break;
        }
    }
    return ToNumberPrecision(out);
}

int CompareDecimals(const OraDecimal& a, const OraDecimal& b) {
    if (a.IsZero() || b.IsZero() || a.negative != b.negative) {
        auto sign = [](const OraDecimal& d) { return d.IsZero() ? 0 : (d.negative ? -1 : 1); };
        const int sa = sign(a), sb = sign(b);
        return sa < sb ? -1 : (sa > sb ? 1 : 0);
    }
    // same sign, both non-zero: the point position, then the digits
    int magnitude = a.pointPos != b.pointPos ? (a.pointPos < b.pointPos ? -1 : 1) : 0;
    if (magnitude == 0) {
        const int c = a.digits.compare(b.digits);
        magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return a.negative ? -magnitude : magnitude;
}

bool PowerDecimal(const OraDecimal& base, std::int64_t exponent, OraDecimal& out) {
    if (exponent == 0) {
        out = OraDecimal{false, "1", 1};
        return true;
    }
    if (base.IsZero()) {
        out = OraDecimal{};
        return exponent > 0;
    }
    const std::uint64_t n = exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
    // |base| of one digit group is 1 exactly, else the size grows with n: a
    // result beyond a NUMBER's range is known from the point position alone.
    const bool one = base.digits == "1" && base.pointPos == 1;
    if (!one) {
        const long double magnitude = static_cast<long double>(base.pointPos - 1) * static_cast<long double>(n);
        if (base.pointPos > 1 && exponent > 0 && magnitude > kMaxPointPos + 1) return false;
        if (base.pointPos > 1 && exponent < 0 && magnitude > -kMinPointPos + 1) {
            out = OraDecimal{};
            return true;
        }
        if (base.pointPos <= 0 && static_cast<long double>(-base.pointPos) * static_cast<long double>(n) > 300) {
            if (exponent > 0) {
                out = OraDecimal{};
                return true;
            }
            return false;
        }
        if (n > kMaxExactPower) return false;
    }
    Scaled s = ToScaled(base);
    mpz_class m;
    mpz_pow_ui(m.get_mpz_t(), s.mantissa.get_mpz_t(), one ? 1 : static_cast<unsigned long>(n));
    if (one && base.negative && n % 2 == 0) m = -m;
    const long exp10 = one ? 0 : s.exponent * static_cast<long>(n);
    OraDecimal power = FromScaled(m, exp10);
    if (exponent > 0) {
        out = power;
        return ToNumberPrecision(out);
    }
    return DecimalArith(OraDecimal{false, "1", 1}, DecimalOp::Divide, power, out);
}

OraDecimal ModDecimal(const OraDecimal& a, const OraDecimal& b) {
    if (b.IsZero() || a.IsZero()) return a;
    if (OutOfReach(a) || OutOfReach(b)) return a;  // no NUMBER: left as it is
    Scaled x = ToScaled(a), y = ToScaled(b);
    Align(x, y);
    mpz_class r;
    mpz_tdiv_r(r.get_mpz_t(), x.mantissa.get_mpz_t(), y.mantissa.get_mpz_t());  // the sign of a, as Oracle's MOD
    return FromScaled(r, x.exponent);
}

void RoundSignificant(OraDecimal& d, int digits) {
    if (static_cast<int>(d.digits.size()) > digits) d = RoundDecimal(d, static_cast<long long>(digits) - d.pointPos, true);
}

bool FitNumberColumn(OraDecimal& d, int precision, int scale) {
    d = RoundDecimal(d, scale, true);
    return d.IsZero() || d.pointPos <= precision - scale;
}

void DecimalSum::Add(const OraDecimal& d, bool subtract) {
    if (d.IsZero()) return;
    if (OutOfReach(d)) {
        overflow_ = true;
        return;
    }
    Scaled s = ToScaled(d);
    if (subtract) s.mantissa = -s.mantissa;
    if (mantissa_ == 0) exponent_ = std::min(exponent_, s.exponent);
    if (s.exponent < exponent_) {
        mantissa_ *= Pow10(static_cast<unsigned long>(exponent_ - s.exponent));
        exponent_ = s.exponent;
    } else if (s.exponent > exponent_) {
        s.mantissa *= Pow10(static_cast<unsigned long>(s.exponent - exponent_));
    }
    mantissa_ += s.mantissa;
}

bool DecimalSum::Value(OraDecimal& out) const {
    if (overflow_) return false;
    out = FromScaled(mantissa_, exponent_);
    return ToNumberPrecision(out);
}

bool DecimalSum::Average(std::int64_t n, OraDecimal& out) const {
    OraDecimal sum;
    if (overflow_) return false;
    sum = FromScaled(mantissa_, exponent_);
    return DecimalArith(sum, DecimalOp::Divide, DecimalFromInt64(n), out);
}

}  // namespace oradialect

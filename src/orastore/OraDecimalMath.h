// Exact decimal arithmetic of NUMBER, as an Oracle server computes it: the
// operands' exact decimal values combined on GMP integers (value = mantissa *
// 10^exponent), the result rounded to what a NUMBER keeps.
//
// A NUMBER keeps 20 base-100 digits counted from the decimal point: 40
// significant decimal digits when the first pair is full (1/3 =
// .3333...3, 40 threes), 39 when it holds one digit (10/3 = 3.33...3).
// Rounding is half away from zero. A magnitude of 1E126 or more overflows
// (ORA-01426); one below 1E-130 is zero.
#pragma once

#include <gmpxx.h>

#include <cstdint>

#include "orastore/OraDialectFormat.h"

namespace oradialect {

enum class DecimalOp { Add, Subtract, Multiply, Divide };

// a op b rounded to a NUMBER. False when the result overflows, or for a
// division by zero (check the divisor first to tell the two apart).
bool DecimalArith(const OraDecimal& a, DecimalOp op, const OraDecimal& b, OraDecimal& out);

// -1, 0 or 1 as a is below, equal to or above b.
int CompareDecimals(const OraDecimal& a, const OraDecimal& b);

// base^exponent for a whole exponent, rounded to a NUMBER. False on overflow,
// for 0 to a negative power, and for an exponent beyond 4096 in magnitude with
// a base other than 0 or 1 in magnitude (the caller computes that one in binary).
bool PowerDecimal(const OraDecimal& base, std::int64_t exponent, OraDecimal& out);

// a - b * trunc(a / b) (Oracle's MOD; a itself when b is zero), exact.
OraDecimal ModDecimal(const OraDecimal& a, const OraDecimal& b);

// The value rounded to the digits a NUMBER keeps; false when it overflows.
bool ToNumberPrecision(OraDecimal& d);

// The decimal digits a FLOAT(bits) keeps: ceil(bits * log10(2)), 38 for
// FLOAT(126), 19 for REAL's 63 bits.
constexpr int FloatDecimalDigits(int bits) { return (bits * 30103 + 99999) / 100000; }

// Rounded to `digits` significant digits, half away from zero.
void RoundSignificant(OraDecimal& d, int digits);

// Rounded to scale digits after the point (half away from zero; a negative
// scale rounds left of it); false when it then needs more than precision
// digits (NUMBER(precision, scale)'s ORA-01438).
bool FitNumberColumn(OraDecimal& d, int precision, int scale);

// A running sum of decimals, exact (sum and avg over many rows): one GMP
// integer at the smallest exponent seen, no rounding until Value.
class DecimalSum {
public:
    void Add(const OraDecimal& d, bool subtract = false);
    // The sum rounded to a NUMBER; false when it overflows.
    bool Value(OraDecimal& out) const;
    // The sum divided by n, rounded to a NUMBER (n > 0); false on overflow.
    bool Average(std::int64_t n, OraDecimal& out) const;

private:
    mpz_class mantissa_;
    long exponent_ = 0;
    bool overflow_ = false;  // a value far outside a NUMBER's range was added
};

}  // namespace oradialect

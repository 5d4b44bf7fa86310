// The fast path of exact NUMBER arithmetic: a value that is a 128-bit
// integer over a power of ten (12.34 = 1234 / 10^2) is added, subtracted,
// multiplied and summed in machine integers, exactly, and only a value or a
// result beyond that goes to the GMP decimals of OraDecimalMath.h. Every
// value of at most 38 digits fits, and a NUMBER keeps all of them, so a
// result of the fast path is never rounded: it is the GMP path's answer.
//
// A REAL argument stands for the shortest decimal that reads back as the same
// double (DecimalFromDouble); ScaledOf finds it without text for the common
// case of a mantissa below 2^50.
#pragma once

#include <sqlite3.h>

#include <cstdint>

#include "orastore/OraDecimalMath.h"

namespace oradialect {

// value = mantissa / 10^scale, 0 <= scale <= kMaxScale
struct ScaledDecimal {
    __int128 mantissa = 0;
    int scale = 0;
};

// The value of a numeric argument (INTEGER, REAL or the stored form of a long
// NUMBER) when it fits; false otherwise (NULL, a text, too many digits).
bool ScaledOf(sqlite3_value* v, ScaledDecimal& out);
bool ScaledFromDecimal(const OraDecimal& d, ScaledDecimal& out);
OraDecimal DecimalFromScaled(const ScaledDecimal& s);

// a op b for Add, Subtract and Multiply; false when the result does not fit
// (then the GMP path computes it).
bool ScaledArith(const ScaledDecimal& a, DecimalOp op, const ScaledDecimal& b, ScaledDecimal& out);

// The value as the SQL result, in the store's form (ResultDecimal's).
void ResultScaled(sqlite3_context* ctx, ScaledDecimal s);

// An exact running sum: machine integers while the total fits, GMP from the
// first value that does not.
class ExactSum {
public:
    // False when v is no number.
    bool Add(sqlite3_value* v, bool subtract);
    // The sum, or the sum divided by n (n > 0), as the SQL result; ORA-01426
    // when it overflows a NUMBER.
    void ResultSum(sqlite3_context* ctx) const;
    void ResultAverage(sqlite3_context* ctx, std::int64_t n) const;

private:
    void MoveToDecimal();

    ScaledDecimal fast_;
    bool decimal_ = false;  // decimalSum_ holds the whole total
    DecimalSum decimalSum_;
};

}  // namespace oradialect

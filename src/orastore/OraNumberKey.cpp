/*
 * Builds and reads the byte sort keys laid out in OraNumberKey.h and exposes them to SQL as
 * ora_nkey and ora_nval. Zero and the non-finite doubles are a single class byte; every other
 * value, whether INTEGER, finite REAL or BLOB decimal, ends in AppendParts. ResultFromNumberKey
 * inverts that layout and rejects bytes that break it.
 */
#include "orastore/OraNumberKey.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "orastore/OraDialectArgs.h"
#include "orastore/OraScaledDecimal.h"

namespace oradialect {
namespace {

// The order of these class bytes alone puts -Inf below negatives, zero, positives, +Inf and NaN.
constexpr char kNegInf = 0x00, kNegative = 0x01, kZero = 0x02, kPositive = 0x03, kPosInf = 0x04, kNaN = 0x05;
// The bias makes the exponent unsigned: 3 is stored as 0x8003 and -2 as 0x7FFE, so the bytes order
// as the signed exponents.
constexpr unsigned kExponentBias = 0x8000;

// digits: the significant digits without leading or trailing zeros.
void AppendParts(std::string& key, bool negative, long exponent, std::string_view digits) {
    // For 123 (0.123 x 10^3) the key is 03 80 03 01 02 03.
    unsigned e = static_cast<unsigned>(exponent + static_cast<long>(kExponentBias)) & 0xFFFF;
    // For -1.2, e = 0xFFFF - 0x8001 = 0x7FFE and the digits become 8 and 7, giving 01 7F FE 08 07
    // FF.
    if (negative) e = 0xFFFF - e;
    key += negative ? kNegative : kPositive;
    key += static_cast<char>(e >> 8);
    key += static_cast<char>(e & 0xFF);
    for (char c : digits) key += static_cast<char>(negative ? '9' - c : c - '0');
    if (negative) key += static_cast<char>(0xFF);
}

void AppendIntegerKey(std::string& key, std::int64_t v) {
    if (v == 0) {
        key += kZero;
        return;
    }
    const bool negative = v < 0;
    // Subtracting in unsigned arithmetic gives the magnitude even for INT64_MIN, whose negation
    // does not fit in int64.
    const unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Large enough for the 20 decimal digits of any unsigned long long.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, magnitude);
    // The digit count is the exponent: 1200 gives "1200", length 4, and digits "12" once trailing
    // zeros go, 0.12 x 10^4.
    const long length = r.ptr - buf;
    long last = length;
    while (last > 1 && buf[last - 1] == '0') --last;
    AppendParts(key, negative, length, std::string_view(buf, static_cast<std::size_t>(last)));
}

}  // namespace

void AppendNumberKey(std::string& key, const OraDecimal& d) {
    if (d.IsZero()) {
        key += kZero;
        return;
    }
    AppendParts(key, d.negative, d.pointPos, d.digits);
}

bool AppendNumberKey(std::string& key, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            AppendIntegerKey(key, sqlite3_value_int64(v));
            return true;
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(v);
            if (std::isnan(x) || std::isinf(x)) {
                key += std::isnan(x) ? kNaN : x < 0 ? kNegInf : kPosInf;
                return true;
            }
            ScaledDecimal scaled;  // the double's shortest decimal, without text
            // If ScaledOf fails, the break reaches DecimalOf below, as for a BLOB.
            if (!ScaledOf(v, scaled)) break;
            AppendNumberKey(key, DecimalFromScaled(scaled));
            return true;
        }
        case SQLITE_BLOB:
            break;
        // NULL and TEXT values append nothing and report false.
        default:
            return false;
    }
    OraDecimal d;
    if (!DecimalOf(v, d)) return false;  // a BLOB that is no number
    AppendNumberKey(key, d);
    return true;
}

bool ResultFromNumberKey(sqlite3_context* ctx, std::string_view key) {
    if (key.empty()) return false;
    const char head = key[0];
    // A one-byte key is a bare class with no exponent or digits.
    if (key.size() == 1) {
        switch (head) {
            case kZero: sqlite3_result_int64(ctx, 0); return true;
            case kNegInf: sqlite3_result_double(ctx, -std::numeric_limits<double>::infinity()); return true;
            case kPosInf: sqlite3_result_double(ctx, std::numeric_limits<double>::infinity()); return true;
            case kNaN: sqlite3_result_double(ctx, std::numeric_limits<double>::quiet_NaN()); return true;
            default: return false;
        }
    }
    // A nonzero key needs a class byte, two exponent bytes and at least one digit.
    if ((head != kNegative && head != kPositive) || key.size() < 4) return false;
    const bool negative = head == kNegative;
    if (negative && static_cast<unsigned char>(key.back()) != 0xFF) return false;
    // The exponent is read big-endian, its complement undone and the bias removed: 80 03 gives 3.
    unsigned e = static_cast<unsigned>(static_cast<unsigned char>(key[1])) << 8 | static_cast<unsigned char>(key[2]);
    if (negative) e = 0xFFFF - e;
    OraDecimal d;
    d.negative = negative;
    d.pointPos = static_cast<int>(static_cast<long>(e) - static_cast<long>(kExponentBias));
    const std::string_view digits = key.substr(3, key.size() - 3 - (negative ? 1 : 0));
    if (digits.empty()) return false;
    d.digits.reserve(digits.size());
    for (char c : digits) {
        // For a negative key, a byte above 9 gives a negative digit, which the range check
        // refuses.
        const int digit = negative ? 9 - static_cast<unsigned char>(c) : static_cast<unsigned char>(c);
        if (digit < 0 || digit > 9) return false;
        d.digits += static_cast<char>('0' + digit);
    }
    // AppendParts never writes a zero digit at either end, so such a key is rejected.
    if (d.digits.front() == '0' || d.digits.back() == '0') return false;
    ResultDecimal(ctx, d);
    return true;
}

namespace {

void FnNumberKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string key;
    // Values that are no number pass through unchanged, so a column mixing numbers with other
    // values can be keyed.
    if (!AppendNumberKey(key, argv[0])) return sqlite3_result_value(ctx, argv[0]);
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the local key is destroyed.
    sqlite3_result_blob(ctx, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

void FnNumberOfKey(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const auto* p = static_cast<const char*>(sqlite3_value_blob(argv[0]));
        // An empty BLOB may give a null pointer; the empty view then fails ResultFromNumberKey and
        // the value is returned unchanged.
        const std::string_view key(p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(argv[0])));
        if (ResultFromNumberKey(ctx, key)) return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

}  // namespace

void RegisterNumberKeyFunctions(sqlite3* db) {
    // SQLITE_DETERMINISTIC lets SQLite use the functions in index expressions.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "ora_nkey", 1, flags, nullptr, FnNumberKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_nval", 1, flags, nullptr, FnNumberOfKey, nullptr, nullptr, nullptr);
}

}  // namespace oradialect

// Oracle's conversions between values and texts, as the dialect's SQL
// functions need them: dates and timestamps with format masks, and exact
// decimal numbers in Oracle's text form. Pure functions, safe on any thread.
//
// Stored forms: DATE "YYYY-MM-DD HH:MM:SS", TIMESTAMP "YYYY-MM-DD HH:MM:SS.ffffff"
// or, where the nanoseconds are no whole microseconds, ".fffffffff" (one form
// a value, and text order is value order).
// Errors are full Oracle texts ("ORA-01843: not a valid month").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"

namespace oradialect {

struct OraDateTime {
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int nano = 0;              // fraction of the second in nanoseconds
    bool hasFraction = false;  // a TIMESTAMP value (a DATE has none)
    int fraction = 6;          // digits FF without a count gives: the TIMESTAMP's precision
};

// Reads a stored date or timestamp: "YYYY-MM-DD", "YYYY/MM/DD", optionally
// followed by " HH:MM", ":SS" and a fraction (rounded to nanoseconds past
// nine digits). False for anything else.
bool ParseStoredDateTime(std::string_view text, OraDateTime& out);
// The fraction rounded to `digits` (0 to 9) digits, a carry running on into
// the second, minute, day and year; false when it runs past the year 9999.
bool RoundFraction(OraDateTime& value, int digits);
// The stored form: the DATE form, or the TIMESTAMP form when timestamp is true.
std::string StoredDateTimeText(const OraDateTime& value, bool timestamp);
// The same text made on the stack, for a value made once a row.
class StoredDateTimeForm {
public:
    StoredDateTimeForm(const OraDateTime& value, bool timestamp);
    std::string_view Text() const { return {text_.data(), size_}; }

private:
    void Put(long long value, int width);
    std::array<char, 160> text_;  // room for seven fields of any integer
    std::size_t size_ = 0;
};

// A datetime mask read once ("YYYY/MM/DD HH24:MI:SS" -> its elements), so that
// a function called per row does not read it again.
enum class OraDateField {
    Literal, Punct, FillMode, ExactMode,
    SYYYY, YYYY, YCommaYYY, YYY, YY, Y, RRRR, RR, SCC, CC, Era, EraDots, Radix,
    MM, MON, MONTH, DD, DDD, D, DY, DAY,
    HH24, HH12, MI, SS, SSSSS, FF, Meridian, MeridianDots, Q, WW, W, J, IYYY, IYY, IY, I, IW,
};
struct OraDateMaskElem {
    OraDateField kind;
    std::string text;  // literal or punctuation text; for names the mask letters (their case)
    int digits = 0;    // FFn
    // A number element's suffix: 'T' TH (05TH), 'S' SP (FIVE), 'B' SPTH or
    // THSP (FIFTH); suffixText keeps the suffix's letters for their case.
    char suffix = 0;
    std::string suffixText = {};
};
struct OraDateMask {
    std::vector<OraDateMaskElem> elems;
};
// False with ORA-01821 for an element Oracle does not know.
bool CompileDateMask(std::string_view mask, OraDateMask& out, std::string& error);

// Days of the month (1-12) in the proleptic Gregorian calendar.
int DaysInMonth(int year, int month);

// Seconds since 1970-01-01 00:00:00 of a date (the fraction left out), and back.
long long DateTimeToSeconds(const OraDateTime& value);
OraDateTime DateTimeFromSeconds(long long seconds);

// to_date / to_timestamp: reads input by an Oracle datetime mask. Fields the
// input does not reach keep Oracle's defaults (current year and month, day 1,
// midnight); now gives the current year and month. A fraction (FF) is read only
// when timestamp is true, to the nanosecond.
bool ParseDateByMask(std::string_view input, std::string_view mask, bool timestamp, const LocalTime& now,
                     OraDateTime& out, std::string& error);
// The current date, read from the clock only when first asked for: most
// inputs give their year and month, and a clock read per value is dear.
class ClockReading {
public:
    explicit ClockReading(LocalTime (*clock)()) : clock_(clock) {}
    explicit ClockReading(const LocalTime& fixed) : value_(fixed) {}
    const LocalTime& Get() {
        if (!value_) value_ = clock_();
        return *value_;
    }

private:
    LocalTime (*clock_)() = nullptr;
    std::optional<LocalTime> value_;
};
// The same with the mask read once (CompileDateMask), the clock read only
// when the input leaves its year or month out.
bool ParseDateByMask(std::string_view input, const OraDateMask& mask, bool timestamp, ClockReading& now,
                     OraDateTime& out, std::string& error);
// The text of a DATE '...' or TIMESTAMP '...' literal, read as a server reads
// it: a DATE is a day ('2013-06-17'; a time after it is ORA-01861), a
// TIMESTAMP a day with an optional time and fraction.
bool ParseDatetimeLiteral(std::string_view text, bool timestamp, OraDateTime& out, std::string& error);
// to_char of a date or timestamp with an Oracle datetime mask.
bool FormatDateByMask(const OraDateTime& value, std::string_view mask, std::string& out, std::string& error);
void FormatDateByMask(const OraDateTime& value, const OraDateMask& mask, std::string& out);

// An exact decimal: value = 0.digits * 10^pointPos (digits without leading or
// trailing zeros; empty digits is zero).
struct OraDecimal {
    bool negative = false;
    std::string digits;
    int pointPos = 0;

    bool IsZero() const { return digits.empty(); }
};

// Parses a number text: optional blanks, sign, digits with an optional point,
// an optional exponent, optional blanks. False when it is not a number.
bool ParseOraDecimal(std::string_view text, OraDecimal& out);
OraDecimal DecimalFromInt64(std::int64_t value);
// The shortest decimal that reads back as the same double.
OraDecimal DecimalFromDouble(double value);

// Oracle's text of a number (to_char without mask): no exponent, no trailing
// zeros after the point, no zero before it: 0.5 -> ".5", -0.5 -> "-.5".
std::string OraNumberText(const OraDecimal& value);
// The same value as int64 when it is an integer in range.
bool DecimalToInt64(const OraDecimal& value, std::int64_t& out);
// The same value as a double when the double reads back as exactly this decimal.
bool DecimalToExactDouble(const OraDecimal& value, double& out);
double DecimalToDouble(const OraDecimal& value);

// A number format model read once, shared by to_char and to_number
// (OraNumberMask.cpp): the plain form (9 0 , . G D $ L S MI PR), the
// hexadecimal one (X and 0) and the scientific one (9.99EEEE), each with FM.
struct OraNumberMask {
    enum class Kind { Plain, Hex, Scientific };
    Kind kind = Kind::Plain;
    bool fm = false;
    bool leadSign = false, trailSign = false;  // S first or last
    bool trailMi = false, trailPr = false, dollar = false;
    std::string currency;  // L: the local currency sign
    std::string intPart;   // digit places (9, 0) and group separators (,) before the point
    bool point = false;
    std::string fracPart;  // digit places after the point
    std::string hex;       // Hex: the places (X, x, 0) as written
};
// False with ORA-01481 for a mask that is none of these.
bool CompileNumberMask(std::string_view mask, OraNumberMask& out, std::string& error);
// to_number of a text with a mask: reads back every text to_char makes with
// it. False when the text does not fit the mask (ORA-01722).
bool ParseNumberByMask(std::string_view text, const OraNumberMask& mask, OraDecimal& out);

// to_char of a number with an Oracle number mask.
bool FormatNumberByMask(const OraDecimal& value, std::string_view mask, std::string& out, std::string& error);

}  // namespace oradialect

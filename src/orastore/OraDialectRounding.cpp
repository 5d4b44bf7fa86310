// round, trunc and cast as Oracle gives them: numbers rounded or cut at any
// place (also left of the point), dates rounded or cut to a format element,
// and CAST to the Oracle types with their precision, scale and length checks.
#include "orastore/OraDialectRounding.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "orastore/OraDecimalMath.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraLexer.h"
#include "platform/Clock.h"

namespace oradialect {

OraDecimal RoundDecimal(OraDecimal d, long long places, bool roundHalfUp) {
    const long long keep = d.pointPos + places;  // digits that stay
    if (d.IsZero() || keep >= static_cast<long long>(d.digits.size())) return d;
    const bool up = roundHalfUp && keep >= 0 && d.digits[static_cast<std::size_t>(keep)] >= '5';
    if (keep <= 0) {
        if (!up) return OraDecimal{};
        // 0.5 * 10^p rounds to 10^p: one digit, one place higher
        d.digits = "1";
        d.pointPos = static_cast<int>(d.pointPos - keep + 1);
        return d;
    }
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        std::size_t k = d.digits.size();
        while (k > 0 && d.digits[k - 1] == '9') d.digits[--k] = '0';
        if (k == 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.pointPos;
        } else {
            ++d.digits[k - 1];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) return OraDecimal{};
    return d;
}

namespace {

long long DayNumber(const OraDateTime& d) {
    OraDateTime midnight = d;
    midnight.hour = midnight.minute = midnight.second = 0;
    midnight.nano = 0;
    const long long s = DateTimeToSeconds(midnight);
    return s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
}
OraDateTime FromDayNumber(long long day) { return DateTimeFromSeconds(day * 86400); }
// 0 = Sunday ... 6 = Saturday (1970-01-01 was a Thursday).
int Weekday(long long day) { return static_cast<int>(((day % 7) + 7 + 4) % 7); }
OraDateTime YearStart(int year) {
    OraDateTime d;
    d.year = year;
    return d;
}
// The Monday of ISO week 1 of the year (the week holding 4 January).
long long IsoYearStart(int year) {
    OraDateTime jan4 = YearStart(year);
    jan4.day = 4;
    const long long day = DayNumber(jan4);
    return day - ((Weekday(day) + 6) % 7);
}
int IsoYear(long long day, int year) {
    if (day >= IsoYearStart(year + 1)) return year + 1;
    if (day < IsoYearStart(year)) return year - 1;
    return year;
}

std::string UpperFormat(std::string_view f) {
    std::string u;
    for (char c : f)
        if (c != ' ') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
}

bool IsOneOf(const std::string& u, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names)
        if (u == n) return true;
    return false;
}

}  // namespace

bool RoundOrTruncDate(const OraDateTime& in, std::string_view format, bool round, OraDateTime& out, std::string& error) {
    const std::string u = UpperFormat(format);
    const long long day = DayNumber(in);
    const double dayFraction = (in.hour * 3600 + in.minute * 60 + in.second + in.nano / 1e9) / 86400.0;
    const double at = static_cast<double>(day) + dayFraction;  // the moment in days
    // The start of a period that holds the date, and of the next one.
    auto pick = [&](long long start, long long next, double half) {
        out = FromDayNumber(round && at - static_cast<double>(start) >= half ? next : start);
    };
    auto weekFrom = [&](long long anchor) {  // weeks that start on the anchor's weekday
        const long long start = day - ((Weekday(day) - Weekday(anchor)) % 7 + 7) % 7;
        pick(start, start + 7, 3.5);
    };
    if (IsOneOf(u, {"CC", "SCC"})) {
        const int first = (in.year - 1) / 100 * 100 + 1;
        const bool up = round && (in.year - 1) % 100 >= 50;
        out = YearStart(up ? first + 100 : first);
    } else if (IsOneOf(u, {"SYYYY", "YYYY", "YEAR", "SYEAR", "YYY", "YY", "Y"})) {
        out = YearStart(round && in.month >= 7 ? in.year + 1 : in.year);
    } else if (IsOneOf(u, {"IYYY", "IYY", "IY", "I"})) {
        const int iso = IsoYear(day, in.year);
        const bool up = round && (in.month >= 7 && iso == in.year);
        out = FromDayNumber(IsoYearStart(up ? iso + 1 : iso));
    } else if (u == "Q") {
        const int first = (in.month - 1) / 3 * 3 + 1;
        const int inQuarter = in.month - first;
        const bool up = round && (inQuarter == 2 || (inQuarter == 1 && in.day >= 16));
        out = YearStart(in.year);
        const int month = up ? first + 3 : first;
        out.year += (month - 1) / 12;
        out.month = (month - 1) % 12 + 1;
    } else if (IsOneOf(u, {"MONTH", "MON", "MM", "RM"})) {
        out = YearStart(in.year);
        out.month = in.month;
        if (round && in.day >= 16) {
            if (++out.month > 12) {
                out.month = 1;
                ++out.year;
            }
        }
    } else if (u == "WW") {
        weekFrom(DayNumber(YearStart(in.year)));
    } else if (u == "IW") {
        weekFrom(IsoYearStart(IsoYear(day, in.year)));
    } else if (u == "W") {
        OraDateTime first = YearStart(in.year);
        first.month = in.month;
        weekFrom(DayNumber(first));
    } else if (IsOneOf(u, {"DDD", "DD", "J"})) {
        pick(day, day + 1, 0.5);
    } else if (IsOneOf(u, {"DAY", "DY", "D"})) {
        weekFrom(3);  // weeks start on Sunday (1970-01-04)
    } else if (IsOneOf(u, {"HH", "HH12", "HH24"})) {
        out = in;
        out.minute = out.second = out.nano = 0;
        out.hasFraction = false;
        if (round && in.minute >= 30) out = DateTimeFromSeconds(DateTimeToSeconds(out) + 3600);
    } else if (u == "MI") {
        out = in;
        out.second = out.nano = 0;
        out.hasFraction = false;
        if (round && in.second >= 30) out = DateTimeFromSeconds(DateTimeToSeconds(out) + 60);
    } else {
        error = "ORA-01821: date format not recognized";
        return false;
    }
    if (out.year < 1 || out.year > 9999) {
        error = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
        return false;
    }
    return true;
}

namespace {

void RoundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    OraDateTime dt;
    if (DateArg(argv[0], dt)) {
        OraDateTime out;
        std::string error;
        if (!RoundOrTruncDate(dt, argc == 2 ? TextOf(argv[1]) : std::string_view("DD"), round, out, error))
            return ResultError(ctx, error);
        return ResultDateTime(ctx, out, false);
    }
    OraDecimal d;
    long long places = 0;
    if (!DecimalOf(argv[0], d) || (argc == 2 && !IntArg(argv[1], places))) return ResultError(ctx, kErrInvalidNumber);
    ResultDecimal(ctx, RoundDecimal(d, places, round));
}

void FnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) { RoundOrTrunc(ctx, argc, argv, true); }
void FnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) { RoundOrTrunc(ctx, argc, argv, false); }

// ---- CAST ----

enum class CastKind { Number, Double, Single, Text, FixedText, Date, Timestamp, Raw };

struct CastType {
    CastKind kind = CastKind::Number;
    int precision = 0;  // NUMBER: 0 for none; TIMESTAMP: fraction digits
    int scale = 0;
    bool hasScale = false;
    int digits = 0;  // FLOAT(p): the significant digits it keeps; 0 for none
    long long length = 0;  // texts
    bool chars = false;    // length in characters
    std::string name;
};

// "NUMBER(5,1)", "VARCHAR2(10 CHAR)", "TIMESTAMP(3)", "INTEGER", ...
bool ReadCastType(std::string_view text, CastType& t, std::string& error) {
    const std::vector<OraToken> toks = OraLexSignificant(text);
    error = "ORA-00902: invalid datatype";
    std::size_t i = 0;
    std::string name;
    auto addWord = [&](std::string_view word) {
        if (!name.empty()) name.push_back(' ');
        name.append(OraUpperAscii(word));
    };
    while (i < toks.size() && toks[i].kind == OraTokKind::Word) addWord(toks[i++].text);
    std::vector<long long> args;
    bool charUnit = false;
    if (i < toks.size() && OraIsSymbol(toks[i], "(")) {
        for (++i; i < toks.size() && !OraIsSymbol(toks[i], ")"); ++i) {
            if (toks[i].kind == OraTokKind::Number) args.push_back(std::atoll(std::string(toks[i].text).c_str()));
            else if (OraIsSymbol(toks[i], "-") && i + 1 < toks.size() && toks[i + 1].kind == OraTokKind::Number)
                args.push_back(-std::atoll(std::string(toks[++i].text).c_str()));
            else if (OraIsSymbol(toks[i], "*")) args.push_back(38);
            else if (OraIsWord(toks[i], "CHAR")) charUnit = true;
            else if (!OraIsWord(toks[i], "BYTE") && !OraIsSymbol(toks[i], ",")) return false;
        }
        if (i >= toks.size()) return false;
        ++i;
    }
    while (i < toks.size() && toks[i].kind == OraTokKind::Word) addWord(toks[i++].text);
    if (i != toks.size()) return false;
    t.name = name;
    if (name == "NUMBER" || name == "NUMERIC" || name == "DECIMAL" || name == "DEC") {
        if (args.size() > 2) return false;
        t.kind = CastKind::Number;
        if (!args.empty()) {
            t.precision = static_cast<int>(args[0]);
            if (t.precision < 1 || t.precision > 38) {
                error = "ORA-01727: numeric precision specifier is out of range (1 to 38)";
                return false;
            }
            t.hasScale = true;
            t.scale = args.size() == 2 ? static_cast<int>(args[1]) : 0;
            if (t.scale < -84 || t.scale > 127) {
                error = "ORA-01728: numeric scale specifier is out of range (-84 to 127)";
                return false;
            }
        } else if (name != "NUMBER") {
            t.precision = 38;
            t.hasScale = true;
        }
    } else if (name == "INTEGER" || name == "INT" || name == "SMALLINT") {
        if (!args.empty()) return false;
        t.kind = CastKind::Number;
        t.precision = 38;
        t.hasScale = true;
    } else if (name == "FLOAT" || name == "REAL" || name == "DOUBLE PRECISION") {
        // a NUMBER of the decimal digits its binary precision gives
        if (args.size() > (name == "FLOAT" ? 1u : 0u)) return false;
        const long long bits = args.empty() ? (name == "REAL" ? 63 : 126) : args[0];
        if (bits < 1 || bits > 126) {
            error = "ORA-01724: floating point precision is out of range (1 to 126)";
            return false;
        }
        t.kind = CastKind::Number;
        t.digits = FloatDecimalDigits(static_cast<int>(bits));
    } else if (name == "BINARY_DOUBLE" || name == "BINARY_FLOAT") {
        if (!args.empty()) return false;
        t.kind = name == "BINARY_DOUBLE" ? CastKind::Double : CastKind::Single;
    } else if (name == "VARCHAR2" || name == "VARCHAR" || name == "NVARCHAR2" || name == "CHAR" || name == "NCHAR" ||
               name == "CHARACTER") {
        const bool fixed = name == "CHAR" || name == "NCHAR" || name == "CHARACTER";
        if (args.size() > 1 || (args.empty() && !fixed)) {
            error = "ORA-00906: missing left parenthesis";
            return false;
        }
        t.kind = fixed ? CastKind::FixedText : CastKind::Text;
        t.length = args.empty() ? 1 : args[0];
        t.chars = charUnit || name[0] == 'N';
        if (t.length < 1 || t.length > 32767) {
            error = "ORA-00910: specified length too long for its datatype";
            return false;
        }
    } else if (name == "CLOB" || name == "NCLOB" || name == "LONG") {
        if (!args.empty()) return false;
        t.kind = CastKind::Text;
        t.length = 0;
    } else if (name == "RAW" || name == "BLOB") {
        if (args.size() > (name == "RAW" ? 1u : 0u)) return false;
        t.kind = CastKind::Raw;
    } else if (name == "DATE") {
        if (!args.empty()) return false;
        t.kind = CastKind::Date;
    } else if (name == "TIMESTAMP") {
        if (args.size() > 1) return false;
        t.kind = CastKind::Timestamp;
        t.precision = args.empty() ? 6 : static_cast<int>(args[0]);
        if (t.precision < 0 || t.precision > 9) {
            error = "ORA-30088: datetime/interval precision is out of range";
            return false;
        }
    } else {
        return false;
    }
    return true;
}

// A double rounded to single precision, as a BINARY_FLOAT keeps it; one
// beyond the single range is an infinity of its sign, as on a server.
double SingleOf(double x) {
    if (std::isfinite(x) && std::fabs(x) > std::numeric_limits<float>::max())
        return std::copysign(std::numeric_limits<double>::infinity(), x);
    return static_cast<double>(static_cast<float>(x));
}

// The type names one connection's CAST read, each read once: a restore casts
// once a value, every call from a place of its own in its statement (a type
// kept with the place would be read as often).
class CastTypeCache {
public:
    // The type read; null (and the error) when it is none.
    const CastType* Read(std::string_view text, std::string& error) {
        for (const Kept& k : kept_)
            if (k.text == text) return Answer(k, error);
        if (kept_.size() == kKept) kept_.erase(kept_.begin());
        Kept& k = kept_.emplace_back();
        k.text = text;
        k.ok = ReadCastType(text, k.type, k.error);
        return Answer(k, error);
    }

private:
    struct Kept {
        std::string text;
        CastType type;
        bool ok = false;
        std::string error;
    };
    static const CastType* Answer(const Kept& k, std::string& error) {
        if (!k.ok) error = k.error;
        return k.ok ? &k.type : nullptr;
    }
    static constexpr std::size_t kKept = 8;
    std::vector<Kept> kept_;
};

// What ora_cast is registered with.
struct CastReading {
    explicit CastReading(const OraSessionSettings* settings) : nls(settings) {}
    const OraSessionSettings* nls;
    CastTypeCache types;
};

// ora_cast(value, 'TYPE'): CAST(value AS TYPE).
void FnCast(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto& reading = *static_cast<CastReading*>(sqlite3_user_data(ctx));
    std::string error;
    const CastType* type = reading.types.Read(TextOf(argv[1]), error);
    if (!type) return ResultError(ctx, error);
    const CastType& t = *type;
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_null(ctx);
    OraDateTime dt;
    const bool isDate = !IsNumeric(v) && DateArg(v, dt);
    const OraSessionSettings& nls = SettingsOr(reading.nls);
    switch (t.kind) {
        case CastKind::Number:
        case CastKind::Double:
        case CastKind::Single: {
            if (isDate) return ResultError(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
            if (t.kind != CastKind::Number) {
                double x = 0;
                OraDecimal d;
                if (sqlite3_value_type(v) == SQLITE_FLOAT) x = sqlite3_value_double(v);
                else if (DecimalOf(v, d)) x = DecimalToDouble(d);
                else return ResultError(ctx, kErrInvalidNumber);
                return sqlite3_result_double(ctx, t.kind == CastKind::Single ? SingleOf(x) : x);
            }
            if (sqlite3_value_type(v) == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(v)))
                return ResultError(ctx, kErrNumericOverflow);
            OraDecimal d;
            if (!DecimalOf(v, d)) return ResultError(ctx, kErrInvalidNumber);
            if (t.digits) RoundSignificant(d, t.digits);
            if (t.hasScale) {
                d = RoundDecimal(d, t.scale, true);
                if (!d.IsZero() && d.pointPos > t.precision - t.scale)
                    return ResultError(ctx, "ORA-01438: value larger than specified precision allowed for this column");
            }
            return ResultNumber(ctx, d);
        }
        case CastKind::Text:
        case CastKind::FixedText: {
            std::string text;
            if (isDate) {
                if (!FormatDateByMask(dt, dt.hasFraction ? nls.timestampFormat : nls.dateFormat, text, error))
                    return ResultError(ctx, error);
            } else {
                text = ImplicitText(v);
            }
            const long long size = static_cast<long long>(t.chars ? CharCount(text) : text.size());
            if (t.length > 0 && size > t.length) return ResultError(ctx, "ORA-25137: Data value out of range");
            if (t.kind == CastKind::FixedText && size < t.length) text.append(static_cast<std::size_t>(t.length - size), ' ');
            return ResultText(ctx, text);
        }
        case CastKind::Raw: {
            const std::string_view bytes = TextOf(v);
            return sqlite3_result_blob(ctx, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        }
        case CastKind::Date:
        case CastKind::Timestamp: {
            const bool ts = t.kind == CastKind::Timestamp;
            if (IsNumeric(v)) return ResultError(ctx, ts ? "ORA-00932: inconsistent datatypes: expected TIMESTAMP got NUMBER"
                                                         : "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
            if (!isDate) {
                const std::string input(TextOf(v));
                if (!ParseDateByMask(input, ts ? nls.timestampFormat : nls.dateFormat, ts, Now(), dt, error))
                    return ResultError(ctx, error);
            }
            if (ts) {
                if (!RoundFraction(dt, t.precision))
                    return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
            } else {
                dt.nano = 0;
            }
            return ResultDateTime(ctx, dt, ts);
        }
    }
}

// ora_number_fits(value, precision, scale): 1 when the value rounded to the
// scale keeps at most precision - scale digits before the point, as
// NUMBER(precision, scale) takes it (NULL passes), exact for every value.
void FnNumberFits(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
    const int precision = sqlite3_value_int(argv[1]), scale = sqlite3_value_int(argv[2]);
    if (sqlite3_value_type(v) == SQLITE_INTEGER && scale >= 0) {
        // a whole number keeps its digits: below 10^(precision - scale) in magnitude
        const int digits = precision - scale;
        if (digits >= 19) return sqlite3_result_int(ctx, 1);
        std::int64_t limit = 1;
        for (int k = 0; k < digits; ++k) limit *= 10;
        const std::int64_t x = sqlite3_value_int64(v);
        return sqlite3_result_int(ctx, digits > 0 ? x > -limit && x < limit : x == 0);
    }
    if (sqlite3_value_type(v) == SQLITE_FLOAT && scale >= 0 && precision - scale >= 1 &&
        std::fabs(sqlite3_value_double(v)) < 0.9 * std::pow(10.0, precision - scale))
        return sqlite3_result_int(ctx, 1);  // rounded to the scale it stays well below the limit
    OraDecimal d;
    if (!DecimalOf(v, d)) return sqlite3_result_int(ctx, 1);  // no number: the column's type check refuses it
    sqlite3_result_int(ctx, FitNumberColumn(d, precision, scale));
}

// A double that a NUMBER of the scale (0 to 15) keeps as it is, known without
// its decimal: x is the double nearest to n / 10^scale for an integer n of at
// most 15 digits, so x's shortest decimal has no more digits than that one
// and none past the scale. Not for a whole number (stored as an INTEGER).
bool KeepsDoubleAtScale(double x, int scale) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (scale < 0 || scale > 15 || !std::isfinite(x) || x == std::trunc(x)) return false;
    const double unit = kPow10[scale];
    const double n = std::nearbyint(x * unit);
    return std::fabs(n) < 1e15 && n / unit == x;
}

// ora_number_fit(value, scale, digits): the value as a column of NUMBER
// stores it: rounded to the scale and to the significant digits (FLOAT(p))
// where they are not NULL, then to what a NUMBER keeps; 0 below its smallest
// magnitude and ORA-01426 from 1E126 up (an infinity too, which SQLite makes
// of a text such as '1e400'). A text is read as a number; one that is none is
// left to the column's type check.
void FnNumberFit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_FLOAT && !std::isfinite(sqlite3_value_double(v))) return ResultError(ctx, kErrNumericOverflow);
    if (type == SQLITE_FLOAT && sqlite3_value_type(argv[1]) != SQLITE_NULL && sqlite3_value_type(argv[2]) == SQLITE_NULL &&
        KeepsDoubleAtScale(sqlite3_value_double(v), sqlite3_value_int(argv[1])))
        return sqlite3_result_double(ctx, sqlite3_value_double(v));
    OraDecimal d;
    if (type == SQLITE_NULL || !DecimalOf(v, d)) return sqlite3_result_value(ctx, v);
    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) d = RoundDecimal(d, sqlite3_value_int(argv[1]), true);
    if (sqlite3_value_type(argv[2]) != SQLITE_NULL) RoundSignificant(d, sqlite3_value_int(argv[2]));
    ResultNumber(ctx, d);
}

// ora_binary_float(value): a BINARY_FLOAT's value, the double rounded to single precision.
void FnBinaryFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
    sqlite3_result_double(ctx, SingleOf(sqlite3_value_double(argv[0])));
}

}  // namespace

void RegisterRoundingFunctions(sqlite3* db, const OraSessionSettings* nls) {
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    void* data = const_cast<OraSessionSettings*>(nls);
    for (int argc : {1, 2}) {
        sqlite3_create_function_v2(db, "round", argc, flags, data, FnRound, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "trunc", argc, flags, data, FnTrunc, nullptr, nullptr, nullptr);
    }
    // Reads the session's date formats, so it is not deterministic across statements.
    sqlite3_create_function_v2(db, "ora_cast", 2, SQLITE_UTF8, std::make_unique<CastReading>(nls).release(), FnCast,
                               nullptr, nullptr, [](void* p) { delete static_cast<CastReading*>(p); });
    sqlite3_create_function_v2(db, "ora_number_fits", 3, flags, nullptr, FnNumberFits, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_number_fit", 3, flags, nullptr, FnNumberFit, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_binary_float", 1, flags, nullptr, FnBinaryFloat, nullptr, nullptr, nullptr);
}

}  // namespace oradialect

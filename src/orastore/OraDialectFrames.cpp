#include "orastore/OraDialectFrames.h"

#include <sqlite3.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbclient/DbProvider.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraLexer.h"

namespace oradialect {
namespace {

constexpr long long kMicrosPerSecond = 1000000;
constexpr long long kMicrosPerDay = 86400 * kMicrosPerSecond;
// Added to a day count since 1970 of the years 1 to 9999: the sum stays within [2^23, 2^24).
constexpr long long kDayKeyBase = 3LL << 22;
// One month's step of the month-counted key: more than any day and time of day.
constexpr long long kMonthStep = 31 * kMicrosPerDay;

constexpr const char* kErrMixedOffsets =
    "ORA-03001: unimplemented feature (a RANGE frame with one offset in months and the other in days)";
constexpr const char* kErrNotLiteral =
    "ORA-03001: unimplemented feature (a RANGE offset over a date that is not a literal number or interval)";
constexpr const char* kErrInterval = "ORA-01867: the interval is invalid";
constexpr const char* kErrUnit = "ORA-01760: illegal argument for function";

// ---- offsets ----

// An offset as the key measures it: microseconds, or whole months.
struct OffsetValue {
    long long micros = 0, months = 0;
    bool inMonths = false;
};

[[noreturn]] void Fail(const std::string& error) { throw DbProviderError(error); }

void CheckNotNegative(long double value, std::string_view shown) {
    if (value < 0) Fail("ORA-01428: argument '" + std::string(shown) + "' is out of range");
}

int UnitRank(std::string_view u) {
    static constexpr std::string_view kUnits[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    for (int k = 0; k < 6; ++k)
        if (u == kUnits[k]) return k;
    return -1;
}

// A NUMTODSINTERVAL ("DS") or NUMTOYMINTERVAL ("YM") of n units, or n days ("N").
OffsetValue NumberOffset(std::string_view number, std::string_view unitText, std::string_view family) {
    OraDecimal d;
    if (!ParseOraDecimal(number, d)) Fail(kErrInvalidNumber);
    const long double n = DecimalToDouble(d);
    CheckNotNegative(n, OraNumberText(d));
    const std::string unit = OraUpperAscii(unitText);
    OffsetValue out;
    if (family == "YM") {
        if (unit != "YEAR" && unit != "MONTH") Fail(kErrUnit);
        out.inMonths = true;
        out.months = std::llround(unit == "YEAR" ? n * 12 : n);
        return out;
    }
    static constexpr long double kPer[] = {0, 0, kMicrosPerDay, 3600.0L * kMicrosPerSecond, 60.0L * kMicrosPerSecond,
                                           kMicrosPerSecond};
    const int rank = UnitRank(unit);
    if (rank < 2) Fail(kErrUnit);
    out.micros = std::llround(n * kPer[rank]);
    return out;
}

struct IntervalText {
    std::string_view rest;
    bool Number(long long& out, int& digits) {
        digits = 0;
        out = 0;
        while (!rest.empty() && rest[0] >= '0' && rest[0] <= '9' && digits < 18) {
            out = out * 10 + (rest[0] - '0');
            ++digits;
            rest.remove_prefix(1);
        }
        return digits > 0;
    }
    bool Sep(char c) {
        if (rest.empty() || rest[0] != c) return false;
        rest.remove_prefix(1);
        return true;
    }
};

// INTERVAL 'text' LEAD[(p)] [TO TRAIL[(p)]], its units given by rank.
OffsetValue IntervalOffset(std::string_view text, int first, int last, int precision) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const std::string shown(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    IntervalText in{text};
    long long fields[6] = {0, 0, 0, 0, 0, 0};
    static constexpr char kSep[6] = {0, '-', 0, ' ', ':', ':'};
    static constexpr long long kMax[6] = {0, 11, 0, 23, 59, 59};
    static constexpr const char* kRangeError[6] = {"", "ORA-01843: not a valid month", "",
                                                   "ORA-01850: hour must be between 0 and 23",
                                                   "ORA-01851: minutes must be between 0 and 59",
                                                   "ORA-01852: seconds must be between 0 and 59"};
    for (int u = first; u <= last; ++u) {
        int digits = 0;
        if ((u > first && !in.Sep(kSep[u])) || !in.Number(fields[u], digits)) Fail(kErrInterval);
        if (u == first && digits > precision) Fail("ORA-01873: the leading precision of the interval is too small");
        if (u > first && fields[u] > kMax[u]) Fail(kRangeError[u]);
    }
    long long micro = 0;
    if (last == 5 && in.Sep('.')) {
        int digits = 0;
        if (!in.Number(micro, digits)) Fail(kErrInterval);
        for (; digits < 6; ++digits) micro *= 10;
        for (; digits > 7; --digits) micro /= 10;
        if (digits == 7) micro = (micro + 5) / 10;
    }
    if (!in.rest.empty()) Fail(kErrInterval);
    if (negative) CheckNotNegative(-1, shown);
    OffsetValue out;
    out.inMonths = first <= 1;
    out.months = fields[0] * 12 + fields[1];
    out.micros = (((fields[2] * 24 + fields[3]) * 60 + fields[4]) * 60 + fields[5]) * kMicrosPerSecond + micro;
    return out;
}

// ---- the rewrite ----

struct Offset {
    std::size_t begin = 0, end = 0;  // the offset's expression, PRECEDING or FOLLOWING right after it
    bool preceding = true;
};

struct Frame {
    std::size_t keyBegin = 0, keyEnd = 0;
    bool desc = false;
    std::vector<Offset> offsets;
};

// ORDER BY with one key, then RANGE with at least one offset bound.
bool ReadFrame(const Seq& w, Frame& f) {
    std::size_t order = SIZE_MAX, range = SIZE_MAX;
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (order == SIZE_MAX && k + 1 < w.size() && IsKw(w[k], "ORDER") && IsKw(w[k + 1], "BY")) order = k;
        else if (order != SIZE_MAX && IsKw(w[k], "RANGE")) {
            range = k;
            break;
        }
    }
    if (order == SIZE_MAX || range == SIZE_MAX) return false;
    f.keyBegin = order + 2;
    f.keyEnd = range;
    for (std::size_t k = f.keyBegin; k < f.keyEnd; ++k)
        if (IsSym(w[k], ",")) return false;  // several keys take no offset
    if (f.keyEnd - f.keyBegin > 2 && IsKw(w[f.keyEnd - 2], "NULLS")) f.keyEnd -= 2;
    if (f.keyEnd > f.keyBegin + 1 && (IsKw(w[f.keyEnd - 1], "ASC") || IsKw(w[f.keyEnd - 1], "DESC"))) {
        f.desc = IsKw(w[f.keyEnd - 1], "DESC");
        --f.keyEnd;
    }
    if (f.keyEnd <= f.keyBegin) return false;
    std::vector<std::pair<std::size_t, std::size_t>> bounds;
    if (range + 1 < w.size() && IsKw(w[range + 1], "BETWEEN")) {
        std::size_t a = range + 2;
        while (a < w.size() && !IsKw(w[a], "AND")) ++a;
        if (a >= w.size()) return false;
        bounds = {{range + 2, a}, {a + 1, w.size()}};
    } else {
        bounds = {{range + 1, w.size()}};
    }
    for (const auto& [b, e] : bounds) {
        if (e <= b + 1 || IsKw(w[b], "UNBOUNDED") || IsKw(w[b], "CURRENT")) continue;
        const bool preceding = IsKw(w[e - 1], "PRECEDING");
        if (!preceding && !IsKw(w[e - 1], "FOLLOWING")) return false;
        f.offsets.push_back({b, e - 1, preceding});
    }
    return !f.offsets.empty();
}

bool IsIntervalLiteral(const Seq& e) {
    return e.size() >= 3 && IsKw(e[0], "INTERVAL") && !e[1].group && e[1].tok.kind == TokKind::String;
}

bool IsCall(const Seq& e, std::string_view name) { return e.size() == 2 && IsKw(e[0], name) && e[1].group; }

bool IsIntervalValue(const Seq& e) {
    return IsIntervalLiteral(e) || IsCall(e, "NUMTODSINTERVAL") || IsCall(e, "NUMTOYMINTERVAL");
}

std::string Unquoted(const Node& literal) {
    const std::string& t = literal.tok.text;
    std::string out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        out += t[i];
        if (t[i] == '\'') ++i;
    }
    return out;
}

bool IsNumberLiteral(const Node& n) { return !n.group && n.tok.kind == TokKind::Number && n.tok.text[0] != 'X' && n.tok.text[0] != 'x'; }

// The value of an offset written as a literal: a number (of days), an
// interval literal, or NUMTODSINTERVAL / NUMTOYMINTERVAL of literals.
OffsetValue ReadOffset(const Seq& e) {
    if (IsIntervalLiteral(e)) {
        // LEAD[(p)] [TO TRAIL[(p)]]
        int first = UnitRank(OraUpperAscii(e[2].tok.text)), last = first, precision = 2;
        std::size_t k = 3;
        if (k < e.size() && e[k].group) {
            if (e[k].kids.empty() || !IsNumberLiteral(e[k].kids[0])) Fail("ORA-00933: SQL command not properly ended");
            precision = std::atoi(e[k].kids[0].tok.text.c_str());
            ++k;
        }
        if (k + 1 < e.size() && IsKw(e[k], "TO") && !e[k + 1].group) {
            last = UnitRank(OraUpperAscii(e[k + 1].tok.text));
            if (last <= first || (first <= 1) != (last <= 1)) Fail("ORA-00933: SQL command not properly ended");
            k += 2;
            if (k < e.size() && e[k].group && last == 5) ++k;  // SECOND(p): the fraction's digits
        }
        if (first < 0 || last < 0 || k != e.size()) Fail("ORA-00933: SQL command not properly ended");
        return IntervalOffset(Unquoted(e[1]), first, last, precision);
    }
    for (const char* name : {"NUMTODSINTERVAL", "NUMTOYMINTERVAL"})
        if (IsCall(e, name)) {
            const std::vector<Seq> args = SplitCommas(e[1].kids);
            if (args.size() != 2) Fail(kErrArgCount);
            if (args[0].size() != 1 || !IsNumberLiteral(args[0][0]) || args[1].size() != 1 || args[1][0].group ||
                args[1][0].tok.kind != TokKind::String)
                Fail(kErrNotLiteral);
            return NumberOffset(args[0][0].tok.text, Unquoted(args[1][0]), name[5] == 'D' ? "DS" : "YM");
        }
    std::size_t k = 0;
    if (e.size() == 2 && IsSym(e[0], "+")) k = 1;
    if (e.size() == 2 && IsSym(e[0], "-") && IsNumberLiteral(e[1])) CheckNotNegative(-1, "-" + e[1].tok.text);
    if (k + 1 != e.size() || !IsNumberLiteral(e[k])) Fail(kErrNotLiteral);
    return NumberOffset(e[k].tok.text, "DAY", "N");
}

void RewriteWindow(Seq& w, const TableScope& scope, const DialectContext& ctx) {
    Frame f;
    if (!ReadFrame(w, f)) return;
    const Seq key = Slice(w, f.keyBegin, f.keyEnd);
    const char kind = TypeOfExpr(key, scope, ctx, 0).kind;
    bool interval = false;
    for (const Offset& o : f.offsets) interval = interval || IsIntervalValue(Slice(w, o.begin, o.end));
    if (kind != 'D' && kind != 'T' && !interval) {
        if (kind != 0) return;  // numbers measure themselves
        // A type the scope does not tell (a view's definition): the key
        // decides at run time, a date counting days, so that the offsets stay.
        const Seq keyCall{MakeWord("ora_range_key"),
                          MakeGroup(JoinWith({Seq{MakeGroup(key)}, Seq{MakeTok(TokKind::String, "'U'")}}, MakeSym(",")))};
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(f.keyBegin), w.begin() + static_cast<std::ptrdiff_t>(f.keyEnd));
        w.insert(w.begin() + static_cast<std::ptrdiff_t>(f.keyBegin), keyCall.begin(), keyCall.end());
        return;
    }
    std::vector<OffsetValue> values;
    for (const Offset& o : f.offsets) values.push_back(ReadOffset(Slice(w, o.begin, o.end)));
    const bool months = values.front().inMonths;
    for (const OffsetValue& v : values)
        if (v.inMonths != months) Fail(kErrMixedOffsets);
    // The key, and for months each bound's shift, so that a day the month lacks fails as on a server.
    std::vector<Seq> keyArgs{Seq{MakeGroup(key)}, Seq{MakeTok(TokKind::String, months ? "'M'" : "'D'")}};
    for (std::size_t k = 0; months && k < f.offsets.size(); ++k) {
        const long long shift = f.offsets[k].preceding != f.desc ? -values[k].months : values[k].months;
        keyArgs.push_back(Seq{MakeTok(TokKind::Number, std::to_string(shift))});
    }
    for (std::size_t k = f.offsets.size(); k-- > 0;) {
        const Offset& o = f.offsets[k];
        const long long step = months ? values[k].months * kMonthStep : values[k].micros;
        w.erase(w.begin() + static_cast<std::ptrdiff_t>(o.begin), w.begin() + static_cast<std::ptrdiff_t>(o.end));
        w.insert(w.begin() + static_cast<std::ptrdiff_t>(o.begin), MakeTok(TokKind::Number, std::to_string(step)));
    }
    const Seq keyCall{MakeWord("ora_range_key"), MakeGroup(JoinWith(keyArgs, MakeSym(",")))};
    w.erase(w.begin() + static_cast<std::ptrdiff_t>(f.keyBegin), w.begin() + static_cast<std::ptrdiff_t>(f.keyEnd));
    w.insert(w.begin() + static_cast<std::ptrdiff_t>(f.keyBegin), keyCall.begin(), keyCall.end());
}

// ---- the key ----

long long MonthKey(const OraDateTime& dt) {
    const long long months = dt.year * 12LL + dt.month - 1;
    return months * kMonthStep + (dt.day - 1) * kMicrosPerDay +
           ((dt.hour * 60LL + dt.minute) * 60 + dt.second) * kMicrosPerSecond + dt.nano / 1000;
}

// ora_range_key(key, 'D') microseconds since 1970; ora_range_key(key, 'M',
// shift...) the month-counted key, failing where key + shift months lacks the day;
// ora_range_key(key, 'U') a number as it is, a date in days.
void FnRangeKey(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 2) return ResultError(ctx, kErrArgCount);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    OraDateTime dt;
    if (TextOf(argv[1]) == "U") {
        if (!DateArg(argv[0], dt)) return sqlite3_result_value(ctx, argv[0]);
        // Days, moved into one binary range (2^23 to 2^24 days for the years 1 to 9999), so
        // that key - n whole days is exactly the key n days back.
        const long long seconds = DateTimeToSeconds(dt);
        const long long days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
        const double fraction = (static_cast<double>(seconds - days * 86400) + dt.nano / 1e9) / 86400;
        return sqlite3_result_double(ctx, static_cast<double>(days + kDayKeyBase) + fraction);
    }
    if (!DateArg(argv[0], dt))
        return ResultError(ctx, std::string("ORA-00932: inconsistent datatypes: expected DATE got ") +
                                    (IsNumeric(argv[0]) ? "NUMBER" : "CHAR"));
    if (TextOf(argv[1]) != "M") return sqlite3_result_int64(ctx, DateTimeToSeconds(dt) * kMicrosPerSecond + dt.nano / 1000);
    for (int k = 2; k < argc; ++k) {
        const long long months = dt.year * 12LL + dt.month - 1 + sqlite3_value_int64(argv[k]);
        const long long year = months >= 0 ? months / 12 : (months - 11) / 12;
        if (year < -4712 || year > 9999)
            return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        if (dt.day > DaysInMonth(static_cast<int>(year), static_cast<int>(months - year * 12 + 1)))
            return ResultError(ctx, "ORA-01839: date not valid for month specified");
    }
    sqlite3_result_int64(ctx, MonthKey(dt));
}

}  // namespace

void RewriteRangeFrames(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t i = 0; i + 1 < level.size(); ++i)
        if (IsKw(level[i], "OVER") && level[i + 1].group) RewriteWindow(level[i + 1].kids, scope, ctx);
}

void RegisterFrameFunctions(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "ora_range_key", -1, kFlags, nullptr, FnRangeKey, nullptr, nullptr, nullptr);
}

}  // namespace oradialect

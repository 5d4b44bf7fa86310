// The Oracle SQL functions installed on every store connection. Each function
// reads only its arguments (and the clock for SYSDATE), so connections may run
// them on any thread.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "orastore/OraDialect.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraDialectFrames.h"
#include "orastore/OraDialectGroups.h"
#include "orastore/OraDialectJsonCheck.h"
#include "orastore/OraDialectLibrary.h"
#include "orastore/OraDialectNumbers.h"
#include "orastore/OraDialectOrder.h"
#include "orastore/OraRownum.h"
#include "orastore/OraDialectRounding.h"
#include "orastore/OraNumberKey.h"
#include "platform/Clock.h"
#include "platform/Text.h"

namespace {

using namespace oradialect;

// ---- conversions ----

// to_char(x [, mask [, nls]]) from argument first on; fraction: the digits FF
// without a count gives of a TIMESTAMP x (its precision).
void ToChar(sqlite3_context* ctx, int callArgc, sqlite3_value** callArgv, int first, int fraction) {
    const int argc = callArgc - first;
    sqlite3_value** argv = callArgv + first;
    const int maskArg = first + 1;  // the mask's place among the call's arguments, for its compiled form
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc >= 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string out, error;
    OraDecimal d;
    OraDateTime dt;
    if (argc == 1) {
        if (IsNumeric(argv[0])) {
            DecimalOf(argv[0], d);
            ResultText(ctx, OraNumberText(d));
            return;
        }
        const std::string_view text = TextOf(argv[0]);
        if (IsStoredDateForm(text, dt)) {
            dt.fraction = fraction;
            const OraSessionSettings& nls = SessionOf(ctx);
            FormatDateByMask(dt, dt.hasFraction ? nls.timestampFormat : nls.dateFormat, out, error);
            ResultText(ctx, out);
        } else if (IsStoredBigNumber(text, d)) {
            ResultText(ctx, OraNumberText(d));
        } else {
            ResultText(ctx, text);
        }
        return;
    }
    const std::string_view mask = TextOf(argv[1]);
    if (!IsNumeric(argv[0]) && ParseStoredDateTime(TextOf(argv[0]), dt)) {
        dt.fraction = fraction;
        // The mask is nearly always a constant: keep it compiled for the statement.
        auto* compiled = static_cast<OraDateMask*>(sqlite3_get_auxdata(ctx, maskArg));
        if (!compiled) {
            auto fresh = std::make_unique<OraDateMask>();
            if (!CompileDateMask(mask, *fresh, error)) return ResultError(ctx, error);
            compiled = fresh.release();
            sqlite3_set_auxdata(ctx, maskArg, compiled, [](void* p) { delete static_cast<OraDateMask*>(p); });
            compiled = static_cast<OraDateMask*>(sqlite3_get_auxdata(ctx, maskArg));
            if (!compiled) {  // SQLite could not keep it: use it once
                OraDateMask once;
                CompileDateMask(mask, once, error);
                FormatDateByMask(dt, once, out);
                return ResultText(ctx, out);
            }
        }
        FormatDateByMask(dt, *compiled, out);
        return ResultText(ctx, out);
    }
    if (!DecimalOf(argv[0], d)) return ResultError(ctx, kErrInvalidNumber);
    if (!FormatNumberByMask(d, mask, out, error)) return ResultError(ctx, error);
    ResultText(ctx, out);
}

void FnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) { ToChar(ctx, argc, argv, 0, 6); }

// ora_to_char(n, x [, mask [, nls]]): to_char of a TIMESTAMP(n) expression.
void FnToCharFraction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int n = sqlite3_value_int(argv[0]);
    ToChar(ctx, argc, argv, 1, n >= 0 && n <= 9 ? n : 6);
}

// The masks one connection's to_date or to_timestamp read, each compiled
// once: a restore calls them once a value, every call from a place of its own
// in the statement, so a mask kept per place would be compiled as often.
class DateMaskCache {
public:
    // The mask compiled; null (and the error) when it is none.
    const OraDateMask* Compiled(std::string_view mask, std::string& error) {
        for (const auto& [text, compiled] : kept_)
            if (text == mask) return &compiled;
        OraDateMask fresh;
        if (!CompileDateMask(mask, fresh, error)) return nullptr;
        if (kept_.size() == kKept) kept_.erase(kept_.begin());
        kept_.emplace_back(std::string(mask), std::move(fresh));
        return &kept_.back().second;
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<std::pair<std::string, OraDateMask>> kept_;
};

// What to_date and to_timestamp are registered with, one per registration.
struct DateReading {
    explicit DateReading(const OraSessionSettings* settings) : nls(settings) {}
    const OraSessionSettings* nls;
    DateMaskCache masks;
};

void ToDateTime(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool timestamp) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc >= 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL)) {
        sqlite3_result_null(ctx);
        return;
    }
    std::string made;
    const std::string_view input = ImplicitTextIn(argv[0], made);
    OraDateTime dt;
    std::string error;
    if (argc == 1 && ParseStoredDateTime(input, dt)) {
        if (!timestamp) dt.nano = 0;
        return ResultDateTime(ctx, dt, timestamp);
    }
    auto& reading = *static_cast<DateReading*>(sqlite3_user_data(ctx));
    const OraSessionSettings& nls = SettingsOr(reading.nls);
    const std::string_view mask = argc >= 2 ? TextOf(argv[1]) : std::string_view(timestamp ? nls.timestampFormat : nls.dateFormat);
    const OraDateMask* compiled = reading.masks.Compiled(mask, error);
    ClockReading now(Now);
    if (!compiled || !ParseDateByMask(input, *compiled, timestamp, now, dt, error)) return ResultError(ctx, error);
    ResultDateTime(ctx, dt, timestamp);
}

void FnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) { ToDateTime(ctx, argc, argv, false); }
void FnToTimestamp(sqlite3_context* ctx, int argc, sqlite3_value** argv) { ToDateTime(ctx, argc, argv, true); }

void FnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    sqlite3_value* v = argv[0];
    if (sqlite3_value_type(v) == SQLITE_NULL) return sqlite3_result_null(ctx);
    OraDecimal d;
    if (argc == 1) {
        if (IsNumeric(v)) return sqlite3_result_value(ctx, v);
        const std::string_view text = TextOf(v);
        // Digits alone (a key, a count): the INTEGER they make, read directly.
        std::int64_t whole = 0;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), whole);
        if (text.size() <= 18 && read.ec == std::errc() && read.ptr == text.data() + text.size())
            return sqlite3_result_int64(ctx, whole);
        if (!ParseOraDecimal(text, d)) return ResultError(ctx, kErrInvalidNumber);
        return ResultNumber(ctx, d);
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    OraNumberMask mask;
    std::string error;
    if (!CompileNumberMask(TextOf(argv[1]), mask, error)) return ResultError(ctx, error);
    // a number is read through its text, as a server converts it first
    if (!ParseNumberByMask(ImplicitText(v), mask, d)) return ResultError(ctx, kErrInvalidNumber);
    ResultNumber(ctx, d);
}

// ---- NULL handling ----

void FnNvl(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void FnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[2] : argv[1]);
}

// decode(expr, search, result [, search, result]... [, default]): NULL matches
// NULL; a numeric first search compares numerically, otherwise as texts
// (unpadded). The statement's rewrite has brought the operands to one type.
void FnDecode(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 3) return ResultError(ctx, kErrArgCount);
    sqlite3_value* expr = argv[0];
    const bool exprNull = sqlite3_value_type(expr) == SQLITE_NULL;
    const bool numeric = IsNumeric(argv[1]);
    OraDecimal exprNum;
    std::string exprText;
    if (!exprNull) {
        if (numeric) {
            if (!DecimalOf(expr, exprNum)) return ResultError(ctx, kErrInvalidNumber);
        } else {
            exprText = ImplicitText(expr);
        }
    }
    int i = 1;
    for (; i + 1 < argc; i += 2) {
        sqlite3_value* search = argv[i];
        const bool searchNull = sqlite3_value_type(search) == SQLITE_NULL;
        bool match = false;
        if (exprNull || searchNull) {
            match = exprNull && searchNull;
        } else if (numeric && sqlite3_value_type(expr) == SQLITE_FLOAT && sqlite3_value_type(search) == SQLITE_FLOAT) {
            // two doubles (a BINARY_DOUBLE, or values brought to one): equal as doubles
            match = sqlite3_value_double(expr) == sqlite3_value_double(search);
        } else if (numeric) {
            OraDecimal s;
            if (!DecimalOf(search, s)) return ResultError(ctx, kErrInvalidNumber);
            match = s.negative == exprNum.negative && s.digits == exprNum.digits && s.pointPos == exprNum.pointPos;
        } else {
            match = ImplicitText(search) == exprText;
        }
        if (match) return sqlite3_result_value(ctx, argv[i + 1]);
    }
    if (i < argc) return sqlite3_result_value(ctx, argv[i]);
    sqlite3_result_null(ctx);
}

// a || b with Oracle's rule: NULL counts as the empty text.
void FnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL) out += ImplicitText(argv[i]);
    ResultText(ctx, out);
}

// ---- clock ----

void FnSysdate(sqlite3_context* ctx, int, sqlite3_value**) { ResultDateTime(ctx, NowDateTime(), false); }
void FnSystimestamp(sqlite3_context* ctx, int, sqlite3_value**) { ResultDateTime(ctx, NowDateTime(), true); }

// ---- character functions (positions count characters, not bytes) ----

void FnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    long long pos = 0, len = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !IntArg(argv[1], pos) || (argc == 3 && !IntArg(argv[2], len)))
        return sqlite3_result_null(ctx);
    // Read in place: a table's date checks take a substr of every value written.
    std::string made;
    const std::string_view text = ImplicitTextIn(argv[0], made);
    const auto count = static_cast<long long>(CharCount(text));
    if (pos == 0) pos = 1;
    if (pos < 0) pos = count + pos + 1;
    if (pos < 1 || pos > count) return sqlite3_result_null(ctx);
    long long end = count + 1;
    if (argc == 3) {
        if (len < 1) return sqlite3_result_null(ctx);
        end = std::min(end, pos + len);
    }
    const std::size_t a = CharStart(text, static_cast<std::size_t>(pos - 1));
    const std::size_t b = a + CharStart(text.substr(a), static_cast<std::size_t>(end - pos));
    ResultText(ctx, text.substr(a, b - a));
}

void FnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    long long pos = 1, occurrence = 1;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL ||
        (argc >= 3 && !IntArg(argv[2], pos)) || (argc >= 4 && !IntArg(argv[3], occurrence)))
        return sqlite3_result_null(ctx);
    if (occurrence <= 0 || pos == 0) {
        const std::string msg = "ORA-01428: argument '" + std::to_string(occurrence <= 0 ? occurrence : pos) + "' is out of range";
        return ResultError(ctx, msg);
    }
    const std::string text = ImplicitText(argv[0]);
    const std::string sub = ImplicitText(argv[1]);
    const auto starts = CharStarts(text);
    const long long count = static_cast<long long>(starts.size()) - 1;
    auto matchAt = [&](long long c) {  // 1-based character position
        return text.compare(starts[static_cast<std::size_t>(c - 1)], sub.size(), sub) == 0;
    };
    long long found = 0;
    if (pos > 0) {
        for (long long c = pos; c <= count; ++c)
            if (matchAt(c) && ++found == occurrence) return sqlite3_result_int64(ctx, c);
    } else {
        for (long long c = count + pos + 1; c >= 1; --c)
            if (matchAt(c) && ++found == occurrence) return sqlite3_result_int64(ctx, c);
    }
    sqlite3_result_int64(ctx, 0);
}

void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    long long width = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !IntArg(argv[1], width) ||
        (argc == 3 && sqlite3_value_type(argv[2]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    if (width < 1) return sqlite3_result_null(ctx);
    width = std::min(width, 32767LL);
    const std::string text = ImplicitText(argv[0]);
    const std::string pad = argc == 3 ? ImplicitText(argv[2]) : std::string(" ");
    const auto starts = CharStarts(text);
    const long long count = static_cast<long long>(starts.size()) - 1;
    if (count >= width) return ResultText(ctx, std::string_view(text).substr(0, starts[static_cast<std::size_t>(width)]));
    const auto padStarts = CharStarts(pad);
    const long long padCount = static_cast<long long>(padStarts.size()) - 1;
    std::string fill;
    for (long long k = 0; k < width - count; ++k) {
        const std::size_t idx = static_cast<std::size_t>(k % padCount);
        fill.append(pad, padStarts[idx], padStarts[idx + 1] - padStarts[idx]);
    }
    ResultText(ctx, left ? fill + text : text + fill);
}

void FnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, true); }
void FnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, false); }

void FnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, U16ToUtf8(UpperStr(Utf8ToU16(ImplicitText(argv[0])))));
}

// initcap: the first letter of every word upper-case, the others lower-case.
void FnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string text = ImplicitText(argv[0]);
    bool start = true;
    for (char& c : text) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool alnum = letter || (c >= '0' && c <= '9') || static_cast<unsigned char>(c) >= 0x80;
        if (letter) c = start ? static_cast<char>(c & ~0x20) : static_cast<char>(c | 0x20);
        start = !alnum;
    }
    ResultText(ctx, text);
}

// trim / ltrim / rtrim: the set of characters (default a blank) removed from the ends.
void Trim(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool front, bool back) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || (argc == 2 && sqlite3_value_type(argv[1]) == SQLITE_NULL))
        return sqlite3_result_null(ctx);
    const std::string text = ImplicitText(argv[0]);
    const std::string set = argc == 2 ? ImplicitText(argv[1]) : std::string(" ");
    const auto starts = CharStarts(text);
    const auto setStarts = CharStarts(set);
    auto inSet = [&](std::size_t a, std::size_t b) {
        const std::string_view ch = std::string_view(text).substr(a, b - a);
        for (std::size_t k = 0; k + 1 < setStarts.size(); ++k)
            if (std::string_view(set).substr(setStarts[k], setStarts[k + 1] - setStarts[k]) == ch) return true;
        return false;
    };
    std::size_t first = 0, last = starts.size() - 1;  // character indexes [first, last)
    if (front)
        while (first < last && inSet(starts[first], starts[first + 1])) ++first;
    if (back)
        while (last > first && inSet(starts[last - 1], starts[last])) --last;
    ResultText(ctx, std::string_view(text).substr(starts[first], starts[last] - starts[first]));
}

void FnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Trim(ctx, argc, argv, true, true); }
void FnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Trim(ctx, argc, argv, true, false); }
void FnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Trim(ctx, argc, argv, false, true); }

void FnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string text = ImplicitText(argv[0]);
    const std::string from = sqlite3_value_type(argv[1]) == SQLITE_NULL ? std::string() : ImplicitText(argv[1]);
    const std::string to = (argc < 3 || sqlite3_value_type(argv[2]) == SQLITE_NULL) ? std::string() : ImplicitText(argv[2]);
    if (from.empty()) return ResultText(ctx, text);
    std::string out;
    std::size_t i = 0;
    for (;;) {
        const std::size_t hit = text.find(from, i);
        if (hit == std::string::npos) break;
        out.append(text, i, hit - i);
        out += to;
        i = hit + from.size();
    }
    out.append(text, i, std::string::npos);
    ResultText(ctx, out);
}

// ---- numbers and dates ----

// The divisor of a / b: itself, or ORA-01476 when it is zero.
void FnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if ((t == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) || (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0))
        return ResultError(ctx, "ORA-01476: divisor is equal to zero");
    OraDecimal d;
    if ((t == SQLITE_TEXT || t == SQLITE_BLOB) && ParseOraDecimal(TextOf(argv[0]), d) && d.IsZero())
        return ResultError(ctx, "ORA-01476: divisor is equal to zero");
    sqlite3_result_value(ctx, argv[0]);
}

// a + b and a - b where a may be a date: DATE +/- days gives a DATE, DATE - DATE
// the days between them, as on Oracle; numbers otherwise.
void FnDateArith(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value* a = argv[0];
    sqlite3_value* b = argv[2];
    if (sqlite3_value_type(a) == SQLITE_NULL || sqlite3_value_type(b) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const bool minus = TextOf(argv[1]) == "-";
    OraDateTime da, db;
    const bool aDate = !IsNumeric(a) && ParseStoredDateTime(TextOf(a), da);
    const bool bDate = !IsNumeric(b) && ParseStoredDateTime(TextOf(b), db);
    OraDecimal na, nb;
    if (aDate && bDate) {
        if (!minus) return ResultError(ctx, "ORA-00975: date + date not allowed");
        const double days = (static_cast<double>(DateTimeToSeconds(da) - DateTimeToSeconds(db)) +
                             (da.nano - db.nano) / 1e9) / 86400.0;
        if (days == std::floor(days) && std::fabs(days) < 1e15) return sqlite3_result_int64(ctx, static_cast<std::int64_t>(days));
        return sqlite3_result_double(ctx, days);
    }
    if (aDate || (bDate && !minus)) {
        const OraDateTime& d = aDate ? da : db;
        if (!DecimalOf(aDate ? b : a, na)) return ResultError(ctx, kErrInvalidNumber);
        const double days = DecimalToDouble(na) * (minus ? -1.0 : 1.0);
        if (!(std::fabs(days) < 4e6)) return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        const long long seconds = DateTimeToSeconds(d) + std::llround(days * 86400.0);
        const OraDateTime r = DateTimeFromSeconds(seconds);
        if (r.year < 1 || r.year > 9999) return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        return ResultDateTime(ctx, r, false);
    }
    NumberArith(ctx, a, minus ? DecimalOp::Subtract : DecimalOp::Add, b);
}

OraDateTime AddMonths(OraDateTime d, long long months) {
    static constexpr int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    auto monthLength = [](int y, int m) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return (m == 2 && leap) ? 29 : kLen[m - 1];
    };
    const bool wasLast = d.day == monthLength(d.year, d.month);
    long long total = d.year * 12LL + (d.month - 1) + months;
    d.year = static_cast<int>(total / 12);
    d.month = static_cast<int>(total % 12) + 1;
    // Oracle: the last day of a month stays the last day of the result month.
    if (wasLast || d.day > monthLength(d.year, d.month)) d.day = monthLength(d.year, d.month);
    return d;
}

void FnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraDateTime d;
    long long months = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !IntArg(argv[1], months)) return sqlite3_result_null(ctx);
    if (IsNumeric(argv[0]) || !ParseStoredDateTime(TextOf(argv[0]), d)) return ResultError(ctx, kErrInvalidNumber);
    const OraDateTime r = AddMonths(d, std::clamp(months, -120000LL, 120000LL));
    if (r.year < 1 || r.year > 9999) return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    ResultDateTime(ctx, r, false);
}

void FnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraDateTime d;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (IsNumeric(argv[0]) || !ParseStoredDateTime(TextOf(argv[0]), d)) return ResultError(ctx, kErrInvalidNumber);
    d.day = 28;
    OraDateTime next = AddMonths(d, 1);
    next.day = 1;
    const OraDateTime last = DateTimeFromSeconds(DateTimeToSeconds(next) - 86400);
    d.day = last.day;
    ResultDateTime(ctx, d, false);
}

void FnExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraDateTime d;
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (IsNumeric(argv[1]) || !ParseStoredDateTime(TextOf(argv[1]), d)) return ResultError(ctx, "ORA-30076: invalid extract field for extract source");
    const std::string_view field = TextOf(argv[0]);
    if (field == "YEAR") return sqlite3_result_int64(ctx, d.year);
    if (field == "MONTH") return sqlite3_result_int64(ctx, d.month);
    if (field == "DAY") return sqlite3_result_int64(ctx, d.day);
    if (field == "HOUR") return sqlite3_result_int64(ctx, d.hour);
    if (field == "MINUTE") return sqlite3_result_int64(ctx, d.minute);
    if (field == "SECOND") {
        if (d.nano == 0) return sqlite3_result_int64(ctx, d.second);
        return sqlite3_result_double(ctx, d.second + d.nano / 1e9);
    }
    ResultError(ctx, "ORA-30076: invalid extract field for extract source");
}

// ora_timestamp_fit(value, n): a stored TIMESTAMP rounded to n fractional
// digits, as a TIMESTAMP(n) column keeps it, in its one stored form; a carry
// runs into the second, minute and day. Anything but a stored timestamp
// comes back unchanged.
void FnTimestampFit(sqlite3_context* ctx, int, sqlite3_value** argv) {
    OraDateTime d;
    long long digits = 6;
    if (IsNumeric(argv[0]) || !IntArg(argv[1], digits) || digits < 0 || digits > 9 ||
        !ParseStoredDateTime(TextOf(argv[0]), d) || !d.hasFraction)
        return sqlite3_result_value(ctx, argv[0]);
    if (!RoundFraction(d, static_cast<int>(digits)))
        return ResultError(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    ResultDateTime(ctx, d, true);
}

struct FunctionDef {
    const char* name;
    int args;  // -1: any number
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

constexpr FunctionDef kFunctions[] = {
    {"to_char", 1, FnToChar, true},          {"to_char", 2, FnToChar, true},
    {"to_char", 3, FnToChar, true},
    {"ora_to_char", 2, FnToCharFraction, true}, {"ora_to_char", 3, FnToCharFraction, true},
    {"ora_to_char", 4, FnToCharFraction, true}, {"to_number", 1, FnToNumber, true},
    {"to_number", 2, FnToNumber, true},      {"to_number", 3, FnToNumber, true},
    {"nvl", 2, FnNvl, true},                 {"nvl2", 3, FnNvl2, true},
    {"decode", -1, FnDecode, true},          {"ora_concat", -1, FnConcat, true},
    {"concat", 2, FnConcat, true},           {"ora_sysdate", 0, FnSysdate, false},
    {"ora_systimestamp", 0, FnSystimestamp, false},
    {"substr", 2, FnSubstr, true},           {"substr", 3, FnSubstr, true},
    {"instr", 3, FnInstr, true},             {"instr", 4, FnInstr, true},
    {"lpad", 2, FnLpad, true},               {"lpad", 3, FnLpad, true},
    {"rpad", 2, FnRpad, true},               {"rpad", 3, FnRpad, true},
    {"upper", 1, FnUpper, true},             {"initcap", 1, FnInitcap, true},             {"trim", 1, FnTrim, true},
    {"ltrim", 1, FnLtrim, true},             {"ltrim", 2, FnLtrim, true},
    {"rtrim", 1, FnRtrim, true},             {"rtrim", 2, FnRtrim, true},
    {"replace", 2, FnReplace, true},         {"replace", 3, FnReplace, true},
    {"ora_date_arith", 3, FnDateArith, true},
    {"add_months", 2, FnAddMonths, true},    {"last_day", 1, FnLastDay, true},
    {"ora_extract", 2, FnExtract, true},     {"ora_divisor", 1, FnDivisor, true},
    {"ora_timestamp_fit", 2, FnTimestampFit, true},
};

// Registered with a DateReading each.
constexpr FunctionDef kDateReaders[] = {
    {"to_date", 1, FnToDate, true},           {"to_date", 2, FnToDate, true},
    {"to_date", 3, FnToDate, true},           {"to_timestamp", 1, FnToTimestamp, true},
    {"to_timestamp", 2, FnToTimestamp, true}, {"to_timestamp", 3, FnToTimestamp, true},
};

}  // namespace

bool RegisterOracleFunctions(sqlite3* db, const OraSessionSettings* nls) {
    if (!db) return false;
    void* data = const_cast<OraSessionSettings*>(nls);
    for (const FunctionDef& f : kFunctions) {
        int flags = SQLITE_UTF8;
        if (f.deterministic) flags |= SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
        if (sqlite3_create_function_v2(db, f.name, f.args, flags, data, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    // Each with masks of its own, released with the connection (or at once when refused).
    for (const FunctionDef& f : kDateReaders)
        if (sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                       std::make_unique<DateReading>(nls).release(), f.fn, nullptr, nullptr,
                                       [](void* p) { delete static_cast<DateReading*>(p); }) != SQLITE_OK)
            return false;
    RegisterRoundingFunctions(db, nls);
    RegisterNumberFunctions(db);
    RegisterRownumFunctions(db);
    RegisterNumberKeyFunctions(db);
    RegisterGroupFunctions(db);
    RegisterAnalyticFunctions(db);
    RegisterFrameFunctions(db);
    RegisterJsonCheckFunctions(db);
    RegisterCheckFunctions(db);
    RegisterLibraryFunctions(db, nls);
    if (sqlite3_create_collation_v2(db, oradialect::kBlankPaddedCollation, SQLITE_UTF8, nullptr, oradialect::CompareBlankPadded, nullptr) != SQLITE_OK)
        return false;
    // Oracle compares LIKE patterns with letter case, and a double-quoted name
    // is always a name, never a string.
    if (sqlite3_exec(db, "PRAGMA case_sensitive_like = ON", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    return true;
}

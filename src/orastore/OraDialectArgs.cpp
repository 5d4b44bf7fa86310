#include "orastore/OraDialectArgs.h"

#include <algorithm>

#include "orastore/OraDecimalMath.h"
#include "platform/Clock.h"

namespace oradialect {

std::string_view TextOf(sqlite3_value* v) {
    const unsigned char* p = sqlite3_value_text(v);
    if (!p) return {};
    return std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// The store keeps a NUMBER too long for INTEGER and REAL as a BLOB of its
// decimal text.
bool IsNumeric(sqlite3_value* v) {
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return true;
    OraDecimal d;
    return t == SQLITE_BLOB && ParseOraDecimal(TextOf(v), d);
}

// The exact decimal of a value; false when a text is not a number.
bool DecimalOf(sqlite3_value* v, OraDecimal& out) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER: out = DecimalFromInt64(sqlite3_value_int64(v)); return true;
        case SQLITE_FLOAT: out = DecimalFromDouble(sqlite3_value_double(v)); return true;
        default: return ParseOraDecimal(TextOf(v), out);
    }
}

// Oracle never returns an empty text: it is NULL.
void ResultText(sqlite3_context* ctx, std::string_view text) {
    if (text.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context* ctx, std::string_view error) {
    sqlite3_result_error(ctx, error.data(), static_cast<int>(error.size()));
}

// A number in the store's form: INTEGER when it fits, REAL up to 15
// significant digits, else a BLOB of the decimal text ("0.5", "-12.25").
void ResultDecimal(sqlite3_context* ctx, const OraDecimal& d) {
    std::int64_t i = 0;
    if (DecimalToInt64(d, i)) return sqlite3_result_int64(ctx, i);
    if (d.digits.size() <= 15) return sqlite3_result_double(ctx, DecimalToDouble(d));
    std::string text = OraNumberText(d);
    if (text[0] == '.') text.insert(text.begin(), '0');
    if (text.compare(0, 2, "-.") == 0) text.insert(text.begin() + 1, '0');
    sqlite3_result_blob(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, OraDecimal d) {
    if (!ToNumberPrecision(d)) return ResultError(ctx, kErrNumericOverflow);
    ResultDecimal(ctx, d);
}

// A text that only a NUMBER too long for INTEGER and REAL is stored as.
bool IsStoredBigNumber(std::string_view text, OraDecimal& d) {
    if (text.empty() || text.size() > 200) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
    return ParseOraDecimal(text, d) && d.digits.size() >= 16;
}

bool IsStoredDateForm(std::string_view text, OraDateTime& dt) {
    return (text.size() == 19 || text.size() == 26 || text.size() == 29) && text[4] == '-' && ParseStoredDateTime(text, dt);
}

// The text of a value as Oracle converts it implicitly (numbers in Oracle's form).
std::string ImplicitText(sqlite3_value* v) {
    if (IsNumeric(v)) {
        OraDecimal d;
        DecimalOf(v, d);
        return OraNumberText(d);
    }
    return std::string(TextOf(v));
}

std::string_view ImplicitTextIn(sqlite3_value* v, std::string& made) {
    if (sqlite3_value_type(v) == SQLITE_TEXT) return TextOf(v);
    made = ImplicitText(v);
    return made;
}

OraDateTime NowDateTime() {
    const LocalTime t = Now();
    OraDateTime dt;
    dt.year = t.year;
    dt.month = t.month;
    dt.day = t.day;
    dt.hour = t.hour;
    dt.minute = t.minute;
    dt.second = t.second;
    dt.nano = t.millisecond * 1000000;
    return dt;
}

// Byte offsets of every character start, plus the end.
std::vector<std::size_t> CharStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    starts.reserve(s.size() + 1);
    for (std::size_t i = 0; i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

namespace {
bool IsCharStart(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }
}  // namespace

std::size_t CharCount(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) n += IsCharStart(c);
    return n;
}

std::size_t CharStart(std::string_view s, std::size_t n) {
    for (std::size_t i = 0; i < s.size(); ++i)
        if (IsCharStart(s[i]) && n-- == 0) return i;
    return s.size();
}

bool IntArg(sqlite3_value* v, long long& out) {
    if (sqlite3_value_type(v) == SQLITE_NULL) return false;
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        out = sqlite3_value_int64(v);
        return true;
    }
    OraDecimal d;
    if (!DecimalOf(v, d)) return false;
    const double f = DecimalToDouble(d);
    out = static_cast<long long>(std::clamp(f, -1e15, 1e15));  // truncates like Oracle
    return true;
}

const OraSessionSettings& SettingsOr(const OraSessionSettings* nls) {
    static const OraSessionSettings kDefaults;
    return nls ? *nls : kDefaults;
}

const OraSessionSettings& SessionOf(sqlite3_context* ctx) {
    return SettingsOr(static_cast<const OraSessionSettings*>(sqlite3_user_data(ctx)));
}

bool BytesOfHex(std::string_view hex, std::string& out) {
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    out.clear();
    out.reserve(hex.size() / 2 + 1);
    std::size_t i = 0;
    int high = 0;  // an odd count has its leading zero left out
    if (hex.size() % 2 == 0) {
        if (hex.empty()) return true;
        high = digit(hex[0]);
        i = 1;
    }
    for (; i < hex.size(); i += 2) {
        const int low = digit(hex[i]);
        if (high < 0 || low < 0) return false;
        out += static_cast<char>(high * 16 + low);
        high = i + 1 < hex.size() ? digit(hex[i + 1]) : 0;
    }
    return true;
}

bool DateArg(sqlite3_value* v, OraDateTime& dt) {
    const int t = sqlite3_value_type(v);
    return (t == SQLITE_TEXT) && ParseStoredDateTime(TextOf(v), dt);
}

void ResultDateTime(sqlite3_context* ctx, const OraDateTime& dt, bool timestamp) {
    ResultText(ctx, StoredDateTimeForm(dt, timestamp).Text());
}

}  // namespace oradialect

#include "orastore/OraDialectLibrary.h"

#include <locale.h>
#include <regex.h>
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "orastore/OraDialectArgs.h"

namespace oradialect {
namespace {

bool AnyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
    return false;
}

// ---- dates ----

// months_between(a, b): whole months when the days match or both are month
// ends, else the rest in days of a 31-day month (time of day included).
void FnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    OraDateTime a, b;
    if (!DateArg(argv[0], a) || !DateArg(argv[1], b))
        return ResultError(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
    const double months = (a.year - b.year) * 12.0 + (a.month - b.month);
    const bool ends = a.day == DaysInMonth(a.year, a.month) && b.day == DaysInMonth(b.year, b.month);
    if (a.day == b.day || ends) return sqlite3_result_double(ctx, months);
    const double secondsA = a.day * 86400.0 + a.hour * 3600.0 + a.minute * 60.0 + a.second;
    const double secondsB = b.day * 86400.0 + b.hour * 3600.0 + b.minute * 60.0 + b.second;
    const double result = months + (secondsA - secondsB) / (31.0 * 86400.0);
    OraDecimal d = DecimalFromDouble(result);
    ResultDecimal(ctx, d);
}

// The weekday (0 = Sunday) a day name stands for: English in full or in three
// letters, or Japanese ("月曜日", "月").
int WeekdayOf(std::string name) {
    for (char& ch : name)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    static const char* kEnglish[7] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};
    static const char* kJapanese[7] = {"日", "月", "火", "水", "木", "金", "土"};
    for (int d = 0; d < 7; ++d) {
        const std::string full = kEnglish[d];
        if (name == full || (name.size() >= 3 && full.rfind(name, 0) == 0)) return d;
        const std::string jp = kJapanese[d];
        if (name == jp || name == jp + "曜" || name == jp + "曜日") return d;
    }
    return -1;
}

void FnNextDay(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    OraDateTime d;
    if (!DateArg(argv[0], d)) return ResultError(ctx, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER");
    const int want = WeekdayOf(std::string(TextOf(argv[1])));
    if (want < 0) return ResultError(ctx, "ORA-01846: not a valid day of the week");
    const long long seconds = DateTimeToSeconds(d);
    const long long day = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const int today = static_cast<int>(((day % 7) + 7 + 4) % 7);
    int ahead = (want - today + 7) % 7;
    if (ahead == 0) ahead = 7;
    OraDateTime r = DateTimeFromSeconds(seconds + ahead * 86400LL);
    r.nano = 0;
    ResultDateTime(ctx, r, false);
}

// ---- texts by character and by byte ----

std::vector<std::string_view> Chars(std::string_view s) {
    std::vector<std::size_t> starts = CharStarts(s);
    std::vector<std::string_view> out;
    out.reserve(starts.size());
    for (std::size_t k = 0; k + 1 < starts.size(); ++k) out.push_back(s.substr(starts[k], starts[k + 1] - starts[k]));
    return out;
}

void FnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string text = ImplicitText(argv[0]), from = ImplicitText(argv[1]), to = ImplicitText(argv[2]);
    const std::vector<std::string_view> f = Chars(from), t = Chars(to);
    std::string out;
    for (std::string_view ch : Chars(text)) {
        const auto it = std::find(f.begin(), f.end(), ch);
        if (it == f.end()) {
            out += ch;
        } else {
            const std::size_t k = static_cast<std::size_t>(it - f.begin());
            if (k < t.size()) out += t[k];  // beyond the second list: removed
        }
    }
    ResultText(ctx, out);
}

void FnLengthb(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(ImplicitText(argv[0]).size()));
}

// instrb(s, sub [, position [, occurrence]]) in bytes.
void FnInstrb(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string s = ImplicitText(argv[0]), sub = ImplicitText(argv[1]);
    long long pos = 1, occ = 1;
    if ((argc > 2 && !IntArg(argv[2], pos)) || (argc > 3 && !IntArg(argv[3], occ))) return ResultError(ctx, kErrInvalidNumber);
    if (occ < 1 || pos == 0) return ResultError(ctx, "ORA-01428: argument is out of range");
    if (sub.empty()) return sqlite3_result_null(ctx);
    long long found = 0;
    if (pos > 0) {
        for (std::size_t at = static_cast<std::size_t>(pos - 1); at + sub.size() <= s.size();) {
            const std::size_t hit = s.find(sub, at);
            if (hit == std::string::npos) break;
            if (++found == occ) return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(hit + 1));
            at = hit + 1;
        }
    } else {
        const long long startFromEnd = static_cast<long long>(s.size()) + pos;  // 0-based start of the last window
        for (long long at = std::min<long long>(startFromEnd, static_cast<long long>(s.size()) - static_cast<long long>(sub.size()));
             at >= 0; --at)
            if (s.compare(static_cast<std::size_t>(at), sub.size(), sub) == 0 && ++found == occ)
                return sqlite3_result_int64(ctx, at + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

// substrb(s, position [, length]) in bytes; a character cut at either end
// becomes a blank, as on Oracle.
void FnSubstrb(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string s = ImplicitText(argv[0]);
    long long pos = 0, len = static_cast<long long>(s.size());
    if (!IntArg(argv[1], pos) || (argc > 2 && !IntArg(argv[2], len))) return ResultError(ctx, kErrInvalidNumber);
    const long long n = static_cast<long long>(s.size());
    if (pos == 0) pos = 1;
    if (pos < 0) pos = n + pos + 1;
    if (pos < 1 || pos > n || len < 1) return sqlite3_result_null(ctx);
    const std::size_t a = static_cast<std::size_t>(pos - 1);
    const std::size_t b = static_cast<std::size_t>(std::min(n, pos - 1 + len));
    std::string out;
    std::size_t i = a;
    while (i < b && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) {  // the tail of a cut character
        out += ' ';
        ++i;
    }
    while (i < b) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t size = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (i + size > b) {
            out.append(b - i, ' ');
            break;
        }
        out.append(s, i, size);
        i += size;
    }
    ResultText(ctx, out);
}

// ---- RAW (kept as upper-case hex text) ----

bool HexText(std::string_view in, std::string& out) {
    out.clear();
    if (in.size() % 2) out += '0';
    for (char ch : in) {
        if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 32);
        if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F'))) return false;
        out += ch;
    }
    return true;
}

std::string HexOfBytes(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char ch : bytes) {
        out += kHex[ch >> 4];
        out += kHex[ch & 15];
    }
    return out;
}

void FnHexToRaw(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string hex;
    if (!HexText(ImplicitText(argv[0]), hex)) return ResultError(ctx, "ORA-01465: invalid hex number");
    ResultText(ctx, hex);
}

void FnRawToHex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (t == SQLITE_BLOB) return ResultText(ctx, HexOfBytes(TextOf(argv[0])));
    std::string hex;
    if (!HexText(ImplicitText(argv[0]), hex)) return ResultError(ctx, "ORA-01465: invalid hex number");
    ResultText(ctx, hex);
}

void FnCastToRaw(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    ResultText(ctx, HexOfBytes(ImplicitText(argv[0])));
}

void FnCastToVarchar2(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return ResultText(ctx, TextOf(argv[0]));
    std::string out;
    if (!BytesOfHex(ImplicitText(argv[0]), out)) return ResultError(ctx, "ORA-01465: invalid hex number");
    ResultText(ctx, out);
}

void FnSysGuid(sqlite3_context* ctx, int, sqlite3_value**) {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    ResultText(ctx, HexOfBytes(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes)));
}

// ---- the session's context ----

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    return out;
}

// A USERENV parameter; false when Oracle would not know it.
bool UserEnv(const OraSessionSettings& s, const std::string& p, std::string& out, bool& isNull) {
    isNull = false;
    const std::string schema = s.schema.empty() ? s.user : s.schema;
    if (p == "CURRENT_USER" || p == "SESSION_USER" || p == "AUTHENTICATED_IDENTITY") out = s.user;
    else if (p == "CURRENT_SCHEMA") out = schema;
    else if (p == "DB_NAME" || p == "INSTANCE_NAME" || p == "DB_UNIQUE_NAME" || p == "CON_NAME") out = "VELMO";
    else if (p == "LANGUAGE") out = "JAPANESE_JAPAN.AL32UTF8";
    else if (p == "LANG") out = "JA";
    else if (p == "NLS_TERRITORY") out = "JAPAN";
    else if (p == "NLS_DATE_FORMAT") out = s.dateFormat;
    else if (p == "NLS_CALENDAR") out = "GREGORIAN";
    else if (p == "ISDBA") out = s.dba ? "TRUE" : "FALSE";
    else if (p == "SID" || p == "SESSIONID" || p == "INSTANCE") out = "1";
    else if (p == "HOST" || p == "SERVER_HOST" || p == "TERMINAL" || p == "OS_USER") out = "localhost";
    else if (p == "IP_ADDRESS") out = "127.0.0.1";
    else if (p == "MODULE" || p == "ACTION" || p == "CLIENT_INFO" || p == "CLIENT_IDENTIFIER" || p == "DB_DOMAIN")
        isNull = true;
    else return false;
    return true;
}

void FnSysContext(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (AnyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string ns = Upper(TextOf(argv[0])), p = Upper(TextOf(argv[1]));
    if (ns != "USERENV") return sqlite3_result_null(ctx);  // an application context with nothing set
    std::string out;
    bool isNull = false;
    if (!UserEnv(SessionOf(ctx), p, out, isNull)) return ResultError(ctx, "ORA-02003: invalid USERENV parameter");
    if (isNull) return sqlite3_result_null(ctx);
    ResultText(ctx, out);
}

void FnUserEnv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string p = Upper(TextOf(argv[0]));
    if (p == "SCHEMAID") p = "SID";
    std::string out;
    bool isNull = false;
    if (!UserEnv(SessionOf(ctx), p, out, isNull)) return ResultError(ctx, "ORA-02003: invalid USERENV parameter");
    if (isNull) return sqlite3_result_null(ctx);
    ResultText(ctx, out);
}

// ---- statistics ----

struct Values {
    std::vector<double> v;
};

void CollectStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    OraDecimal d;
    if (!DecimalOf(argv[0], d)) return ResultError(ctx, kErrInvalidNumber);
    auto** slot = static_cast<Values**>(sqlite3_aggregate_context(ctx, sizeof(Values*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new Values;
    (*slot)->v.push_back(DecimalToDouble(d));
}

std::unique_ptr<Values> Collected(sqlite3_context* ctx) {
    auto** slot = static_cast<Values**>(sqlite3_aggregate_context(ctx, 0));
    return std::unique_ptr<Values>(slot ? *slot : nullptr);
}

void ResultNumber(sqlite3_context* ctx, double x) { ResultDecimal(ctx, DecimalFromDouble(x)); }

// kind: 's' sample (one row gives 0, as Oracle's VARIANCE/STDDEV), 'S' strict
// sample (one row gives NULL), 'p' population; root: standard deviation.
template <char kind, bool root>
void VarianceFinal(sqlite3_context* ctx) {
    const std::unique_ptr<Values> st = Collected(ctx);
    if (!st || st->v.empty()) return sqlite3_result_null(ctx);
    const std::size_t n = st->v.size();
    if (n == 1 && kind != 'p') return kind == 's' ? sqlite3_result_int64(ctx, 0) : sqlite3_result_null(ctx);
    double mean = 0;
    for (double x : st->v) mean += x;
    mean /= static_cast<double>(n);
    double sum = 0;
    for (double x : st->v) sum += (x - mean) * (x - mean);
    const double var = sum / static_cast<double>(kind == 'p' ? n : n - 1);
    ResultNumber(ctx, root ? std::sqrt(var) : var);
}

void MedianFinal(sqlite3_context* ctx) {
    const std::unique_ptr<Values> st = Collected(ctx);
    if (!st || st->v.empty()) return sqlite3_result_null(ctx);
    std::vector<double>& v = st->v;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    ResultNumber(ctx, n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// ---- regular expressions (POSIX extended, with Oracle's Perl-style classes) ----

// The pattern in POSIX's words: \d \D \w \W \s \S outside brackets, lazy
// quantifiers taken as greedy.
std::string PosixPattern(std::string_view p) {
    std::string out;
    bool inBracket = false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const char c = p[i];
        if (inBracket) {
            out += c;
            if (c == ']' && !(out.size() >= 2 && (out[out.size() - 2] == '[' || (out.size() >= 3 && out[out.size() - 2] == '^' && out[out.size() - 3] == '['))))
                inBracket = false;
            continue;
        }
        if (c == '[') {
            inBracket = true;
            out += c;
            continue;
        }
        if (c == '\\' && i + 1 < p.size()) {
            const char n = p[++i];
            switch (n) {
                case 'd': out += "[0-9]"; break;
                case 'D': out += "[^0-9]"; break;
                case 'w': out += "[[:alnum:]_]"; break;
                case 'W': out += "[^[:alnum:]_]"; break;
                case 's': out += "[[:space:]]"; break;
                case 'S': out += "[^[:space:]]"; break;
                default: out += '\\'; out += n; break;
            }
            continue;
        }
        if (c == '?' && i > 0 && (p[i - 1] == '*' || p[i - 1] == '+' || p[i - 1] == '?' || p[i - 1] == '}')) continue;
        out += c;
    }
    return out;
}

// UTF-8 matching whatever the program's locale.
locale_t Utf8Locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    return loc;
}

class LocaleScope {
public:
    LocaleScope() : old_(Utf8Locale() ? uselocale(Utf8Locale()) : static_cast<locale_t>(nullptr)) {}
    ~LocaleScope() {
        if (old_) uselocale(old_);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    locale_t old_;
};

struct Compiled {
    regex_t re{};
    bool ok = false;
    ~Compiled() {
        if (ok) regfree(&re);
    }
};

std::string RegexError(int code) {
    switch (code) {
        case REG_EPAREN: return "ORA-12725: unmatched parentheses in regular expression";
        case REG_EBRACK: return "ORA-12726: unmatched bracket in regular expression";
        case REG_ESUBREG: return "ORA-12727: invalid back reference in regular expression";
        case REG_ECTYPE: return "ORA-12729: invalid character class in regular expression";
        case REG_EBRACE:
        case REG_BADBR: return "ORA-12725: unmatched parentheses in regular expression";
        default: return "ORA-12733: regular expression is invalid";
    }
}

// The compiled pattern argument (kept with the statement while it stays the same).
Compiled* PatternArg(sqlite3_context* ctx, sqlite3_value** argv, int patternArg, std::string_view match, std::string& error) {
    const std::string key = std::string(match) + '\n' + std::string(TextOf(argv[patternArg]));
    struct Entry {
        std::string key;
        Compiled c;
    };
    auto* cached = static_cast<Entry*>(sqlite3_get_auxdata(ctx, patternArg));
    if (cached && cached->key == key) return &cached->c;
    auto fresh = std::make_unique<Entry>();
    fresh->key = key;
    int flags = REG_EXTENDED;
    for (char m : match) {
        if (m == 'i') flags |= REG_ICASE;
        if (m == 'c') flags &= ~REG_ICASE;
        if (m == 'm') flags |= REG_NEWLINE;
    }
    {
        LocaleScope utf8;
        const int rc = regcomp(&fresh->c.re, PosixPattern(TextOf(argv[patternArg])).c_str(), flags);
        if (rc != 0) {
            error = RegexError(rc);
            return nullptr;
        }
    }
    fresh->c.ok = true;
    Entry* raw = fresh.release();
    sqlite3_set_auxdata(ctx, patternArg, raw, [](void* p) { delete static_cast<Entry*>(p); });
    auto* kept = static_cast<Entry*>(sqlite3_get_auxdata(ctx, patternArg));
    if (kept) return &kept->c;
    error = "ORA-04030: out of process memory";
    return nullptr;
}

// Finds the occurrence-th match at or after byte `from`; false when none.
bool Find(const Compiled& c, const std::string& s, std::size_t from, long long occurrence, regmatch_t* m, std::size_t groups) {
    LocaleScope utf8;
    std::size_t at = from;
    for (long long found = 0; at <= s.size();) {
        m[0].rm_so = static_cast<regoff_t>(at);
        m[0].rm_eo = static_cast<regoff_t>(s.size());
        if (regexec(&c.re, s.c_str(), groups, m, REG_STARTEND | (at > 0 ? REG_NOTBOL : 0)) != 0) return false;
        if (++found == occurrence) return true;
        at = static_cast<std::size_t>(m[0].rm_eo > m[0].rm_so ? m[0].rm_eo : m[0].rm_eo + 1);
    }
    return false;
}

// Byte offset of the 1-based character position.
std::size_t ByteOfChar(const std::string& s, long long position) {
    const std::vector<std::size_t> starts = CharStarts(s);
    const std::size_t k = static_cast<std::size_t>(std::max<long long>(position, 1) - 1);
    return k < starts.size() ? starts[k] : s.size() + 1;
}
long long CharOfByte(const std::string& s, std::size_t byte) {
    long long n = 1;
    for (std::size_t i = 0; i < byte && i < s.size(); ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

std::string_view MatchArg(int argc, sqlite3_value** argv, int at) {
    return argc > at && sqlite3_value_type(argv[at]) != SQLITE_NULL ? TextOf(argv[at]) : std::string_view();
}

void FnRegexpLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    std::string error;
    Compiled* c = PatternArg(ctx, argv, 1, MatchArg(argc, argv, 2), error);
    if (!c) return ResultError(ctx, error);
    const std::string s = ImplicitText(argv[0]);
    regmatch_t m[1];
    sqlite3_result_int(ctx, Find(*c, s, 0, 1, m, 1) ? 1 : 0);
}

// regexp_substr(s, p [, position [, occurrence [, match [, group]]]])
void FnRegexpSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    long long pos = 1, occ = 1, group = 0;
    if ((argc > 2 && !IntArg(argv[2], pos)) || (argc > 3 && !IntArg(argv[3], occ)) || (argc > 5 && !IntArg(argv[5], group)))
        return ResultError(ctx, kErrInvalidNumber);
    if (pos < 1 || occ < 1 || group < 0 || group > 9) return ResultError(ctx, "ORA-01428: argument is out of range");
    std::string error;
    Compiled* c = PatternArg(ctx, argv, 1, MatchArg(argc, argv, 4), error);
    if (!c) return ResultError(ctx, error);
    const std::string s = ImplicitText(argv[0]);
    const std::size_t from = ByteOfChar(s, pos);
    regmatch_t m[10];
    if (from > s.size() || !Find(*c, s, from, occ, m, 10)) return sqlite3_result_null(ctx);
    const regmatch_t& g = m[group];
    if (g.rm_so < 0) return sqlite3_result_null(ctx);
    ResultText(ctx, std::string_view(s).substr(static_cast<std::size_t>(g.rm_so), static_cast<std::size_t>(g.rm_eo - g.rm_so)));
}

// regexp_instr(s, p [, position [, occurrence [, return_option [, match [, group]]]]])
void FnRegexpInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    long long pos = 1, occ = 1, after = 0, group = 0;
    if ((argc > 2 && !IntArg(argv[2], pos)) || (argc > 3 && !IntArg(argv[3], occ)) || (argc > 4 && !IntArg(argv[4], after)) ||
        (argc > 6 && !IntArg(argv[6], group)))
        return ResultError(ctx, kErrInvalidNumber);
    if (pos < 1 || occ < 1 || group < 0 || group > 9) return ResultError(ctx, "ORA-01428: argument is out of range");
    std::string error;
    Compiled* c = PatternArg(ctx, argv, 1, MatchArg(argc, argv, 5), error);
    if (!c) return ResultError(ctx, error);
    const std::string s = ImplicitText(argv[0]);
    const std::size_t from = ByteOfChar(s, pos);
    regmatch_t m[10];
    if (from > s.size() || !Find(*c, s, from, occ, m, 10) || m[group].rm_so < 0) return sqlite3_result_int64(ctx, 0);
    const regmatch_t& g = m[group];
    sqlite3_result_int64(ctx, CharOfByte(s, static_cast<std::size_t>(after ? g.rm_eo : g.rm_so)));
}

void FnRegexpCount(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    long long pos = 1;
    if (argc > 2 && !IntArg(argv[2], pos)) return ResultError(ctx, kErrInvalidNumber);
    if (pos < 1) return ResultError(ctx, "ORA-01428: argument is out of range");
    std::string error;
    Compiled* c = PatternArg(ctx, argv, 1, MatchArg(argc, argv, 3), error);
    if (!c) return ResultError(ctx, error);
    const std::string s = ImplicitText(argv[0]);
    std::size_t at = ByteOfChar(s, pos);
    long long count = 0;
    regmatch_t m[1];
    while (at <= s.size() && Find(*c, s, at, 1, m, 1)) {
        ++count;
        at = static_cast<std::size_t>(m[0].rm_eo > m[0].rm_so ? m[0].rm_eo : m[0].rm_eo + 1);
    }
    sqlite3_result_int64(ctx, count);
}

// regexp_replace(s, p [, replacement [, position [, occurrence [, match]]]]);
// occurrence 0 replaces every match; \1 .. \9 name groups.
void FnRegexpReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string s = ImplicitText(argv[0]);
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) return ResultText(ctx, s);
    const std::string repl = argc > 2 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? ImplicitText(argv[2]) : std::string();
    long long pos = 1, occ = 0;
    if ((argc > 3 && !IntArg(argv[3], pos)) || (argc > 4 && !IntArg(argv[4], occ))) return ResultError(ctx, kErrInvalidNumber);
    if (pos < 1 || occ < 0) return ResultError(ctx, "ORA-01428: argument is out of range");
    std::string error;
    Compiled* c = PatternArg(ctx, argv, 1, MatchArg(argc, argv, 5), error);
    if (!c) return ResultError(ctx, error);
    std::size_t at = ByteOfChar(s, pos);
    if (at > s.size()) return ResultText(ctx, s);
    std::string out = s.substr(0, at);
    long long found = 0;
    regmatch_t m[10];
    while (at <= s.size() && Find(*c, s, at, 1, m, 10)) {
        const std::size_t so = static_cast<std::size_t>(m[0].rm_so), eo = static_cast<std::size_t>(m[0].rm_eo);
        out.append(s, at, so - at);
        ++found;
        if (occ == 0 || found == occ) {
            for (std::size_t k = 0; k < repl.size(); ++k) {
                if (repl[k] == '\\' && k + 1 < repl.size() && repl[k + 1] >= '0' && repl[k + 1] <= '9') {
                    const regmatch_t& g = m[repl[++k] - '0'];
                    if (g.rm_so >= 0) out.append(s, static_cast<std::size_t>(g.rm_so), static_cast<std::size_t>(g.rm_eo - g.rm_so));
                } else {
                    out += repl[k];
                }
            }
        } else {
            out.append(s, so, eo - so);
        }
        if (eo == so) {  // an empty match: keep the next character and go on after it
            if (so < s.size()) {
                const std::size_t next = std::min(s.size(), so + static_cast<std::size_t>(CharStarts(s.substr(so)).size() > 1 ? CharStarts(s.substr(so))[1] : 1));
                out.append(s, so, next - so);
                at = next;
            } else {
                at = so + 1;
            }
        } else {
            at = eo;
        }
        if (occ != 0 && found == occ) break;
    }
    if (at < s.size()) out.append(s, at, std::string::npos);
    ResultText(ctx, out);
}

struct FunctionDef {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

constexpr FunctionDef kFunctions[] = {
    {"months_between", 2, FnMonthsBetween, true},
    {"next_day", 2, FnNextDay, true},
    {"translate", 3, FnTranslate, true},
    {"lengthb", 1, FnLengthb, true},
    {"instrb", 2, FnInstrb, true}, {"instrb", 3, FnInstrb, true}, {"instrb", 4, FnInstrb, true},
    {"substrb", 2, FnSubstrb, true}, {"substrb", 3, FnSubstrb, true},
    {"hextoraw", 1, FnHexToRaw, true},
    {"rawtohex", 1, FnRawToHex, true},
    {"UTL_RAW.CAST_TO_RAW", 1, FnCastToRaw, true},
    {"UTL_RAW.CAST_TO_VARCHAR2", 1, FnCastToVarchar2, true},
    {"sys_guid", 0, FnSysGuid, false},
    {"sys_context", 2, FnSysContext, false},
    {"userenv", 1, FnUserEnv, false},
    {"regexp_like", 2, FnRegexpLike, true}, {"regexp_like", 3, FnRegexpLike, true},
    {"regexp_substr", 2, FnRegexpSubstr, true}, {"regexp_substr", 3, FnRegexpSubstr, true},
    {"regexp_substr", 4, FnRegexpSubstr, true}, {"regexp_substr", 5, FnRegexpSubstr, true},
    {"regexp_substr", 6, FnRegexpSubstr, true},
    {"regexp_instr", 2, FnRegexpInstr, true}, {"regexp_instr", 3, FnRegexpInstr, true},
    {"regexp_instr", 4, FnRegexpInstr, true}, {"regexp_instr", 5, FnRegexpInstr, true},
    {"regexp_instr", 6, FnRegexpInstr, true}, {"regexp_instr", 7, FnRegexpInstr, true},
    {"regexp_count", 2, FnRegexpCount, true}, {"regexp_count", 3, FnRegexpCount, true},
    {"regexp_count", 4, FnRegexpCount, true},
    {"regexp_replace", 2, FnRegexpReplace, true}, {"regexp_replace", 3, FnRegexpReplace, true},
    {"regexp_replace", 4, FnRegexpReplace, true}, {"regexp_replace", 5, FnRegexpReplace, true},
    {"regexp_replace", 6, FnRegexpReplace, true},
};

struct AggregateDef {
    const char* name;
    void (*final)(sqlite3_context*);
};

constexpr AggregateDef kAggregates[] = {
    {"variance", VarianceFinal<'s', false>},     {"stddev", VarianceFinal<'s', true>},
    {"var_samp", VarianceFinal<'S', false>},     {"stddev_samp", VarianceFinal<'S', true>},
    {"var_pop", VarianceFinal<'p', false>},      {"stddev_pop", VarianceFinal<'p', true>},
    {"median", MedianFinal},
};

}  // namespace

void RegisterLibraryFunctions(sqlite3* db, const OraSessionSettings* session) {
    void* data = const_cast<OraSessionSettings*>(session);
    for (const FunctionDef& f : kFunctions) {
        const int flags = SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS : 0);
        sqlite3_create_function_v2(db, f.name, f.args, flags, data, f.fn, nullptr, nullptr, nullptr);
    }
    for (const AggregateDef& a : kAggregates)
        sqlite3_create_function_v2(db, a.name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, CollectStep, a.final,
                                   nullptr);
}

}  // namespace oradialect

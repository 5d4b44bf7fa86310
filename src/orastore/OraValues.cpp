#include "orastore/OraValues.h"

#include "orastore/OraDecimalMath.h"
#include "orastore/OraLexer.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>
#include "platform/GccWarnings.h"

std::optional<std::string> CanonicalDecimal(std::string_view s) {
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::string digits;  // all mantissa digits, without the point
    long long pointPos = -1;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if (c == '.' && pointPos < 0) {
            pointPos = static_cast<long long>(digits.size());
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    if (pointPos < 0) pointPos = static_cast<long long>(digits.size());
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool expNeg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            expNeg = s[i] == '-';
            ++i;
        }
        bool expAny = false;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            expAny = true;
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        }
        if (!expAny) return std::nullopt;
        if (expNeg) exponent = -exponent;
    }
    if (i != s.size()) return std::nullopt;
    // value = 0.digits * 10^(pointPos + exponent) with digits as written
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return std::string("0");
    std::size_t last = digits.find_last_not_of('0');
    const long long pointAt = pointPos + exponent - static_cast<long long>(first);  // digits before the point
    std::string sig = digits.substr(first, last - first + 1);
    if (pointAt > 126 || pointAt < -130) return std::nullopt;
    std::string out;
    if (negative) out += '-';
    const long long n = static_cast<long long>(sig.size());
    if (pointAt <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-pointAt), '0');
        out += sig;
    } else if (pointAt >= n) {
        out += sig;
        out.append(static_cast<std::size_t>(pointAt - n), '0');
    } else {
        out += sig.substr(0, static_cast<std::size_t>(pointAt));
        out += '.';
        out += sig.substr(static_cast<std::size_t>(pointAt));
    }
    return out;
}

int SignificantDigits(std::string_view c) {
    std::string digits;
    for (char ch : c)
        if (ch >= '0' && ch <= '9') digits += ch;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::size_t last = digits.find_last_not_of('0');
    // trailing zeros of an integer part are significant for exactness only
    // when there is no point; "1000" is exact in a double either way.
    return static_cast<int>(last - first + 1);
}

void DecimalDigits(std::string_view c, int& integerDigits, int& fractionDigits) {
    if (!c.empty() && c[0] == '-') c.remove_prefix(1);
    const std::size_t point = c.find('.');
    std::string_view ip = c.substr(0, point);
    integerDigits = (ip == "0") ? 0 : static_cast<int>(ip.size());
    fractionDigits = point == std::string_view::npos ? 0 : static_cast<int>(c.size() - point - 1);
}

bool SqliteHoldsExactly(std::string_view c) {
    if (c.find('.') == std::string_view::npos) {
        std::int64_t v = 0;
        auto r = std::from_chars(c.data(), c.data() + c.size(), v);
        if (r.ec == std::errc() && r.ptr == c.data() + c.size()) return true;
    }
    return SignificantDigits(c) <= 15;
}

namespace {

bool IsUnaryContext(const std::vector<OraToken>& sig, std::size_t minusIndex) {
    if (minusIndex == 0) return true;
    const OraToken& before = sig[minusIndex - 1];
    if (before.kind == OraTokKind::Symbol) return before.text != ")";
    if (before.kind == OraTokKind::Word) {
        static constexpr std::string_view kKeywords[] = {"SELECT", "WHERE", "AND", "OR", "NOT", "THEN", "ELSE", "WHEN",
                                                         "VALUES", "SET", "BY", "IN", "BETWEEN", "LIKE", "IS", "RETURN",
                                                         "CASE", "ON", "HAVING", "DEFAULT"};
        for (std::string_view k : kKeywords)
            if (OraIsWord(before, k)) return true;
    }
    return false;
}

// The canonical decimal of a numeric literal as a NUMBER keeps it: rounded
// to its 40 (or 39) significant digits, so that a literal written with more
// digits is the value a column stores, and 0 below 1E-130. Empty when the
// literal is no number; `overflow` set when it is 1E126 or more in magnitude.
std::optional<std::string> NumberLiteralValue(std::string_view literal, bool& overflow) {
    overflow = false;
    std::optional<std::string> canon = CanonicalDecimal(literal);
    if (canon && SignificantDigits(*canon) <= 39 && *canon != "0" && canon->rfind("0.", 0) != 0) return canon;
    oradialect::OraDecimal d;
    if (!oradialect::ParseOraDecimal(literal, d)) return canon;
    overflow = !oradialect::ToNumberPrecision(d);
    if (overflow) return std::nullopt;
    return CanonicalDecimal(oradialect::OraNumberText(d));
}

std::string BlobLiteral(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "x'";
    for (unsigned char ch : text) {
        out += kHex[ch >> 4];
        out += kHex[ch & 15];
    }
    out += '\'';
    return out;
}

}  // namespace

std::string PrepareLiterals(std::string_view sql) {
    const std::vector<OraToken> all = OraLex(sql);
    bool needed = false;
    for (const OraToken& t : all) {
        if ((t.kind == OraTokKind::String && t.text == "''") ||
            (t.kind == OraTokKind::Number && (t.text.size() > 15 || t.text.find_first_of("eE") != std::string_view::npos))) {
            needed = true;
            break;
        }
    }
    if (!needed) return std::string(sql);

    // Index of each token among the significant ones, for the unary test.
    std::vector<OraToken> sig;
    std::vector<long> sigIndex(all.size(), -1);
    for (std::size_t k = 0; k < all.size(); ++k) {
        if (all[k].kind == OraTokKind::Space || all[k].kind == OraTokKind::Comment) continue;
        sigIndex[k] = static_cast<long>(sig.size());
        sig.push_back(all[k]);
    }
    std::string out;
    out.reserve(sql.size() + 16);
    std::size_t pendingMinus = std::string::npos;  // output position of a unary minus to fold
    for (std::size_t k = 0; k < all.size(); ++k) {
        const OraToken& t = all[k];
        if (t.kind == OraTokKind::Space || t.kind == OraTokKind::Comment) {
            out.append(t.text);
            continue;
        }
        if (t.kind == OraTokKind::String && t.text == "''") {
            out += "NULL";
            pendingMinus = std::string::npos;
            continue;
        }
        const long si = sigIndex[k];
        if (t.kind == OraTokKind::Symbol && t.text == "-" && si + 1 < static_cast<long>(sig.size()) &&
            sig[static_cast<std::size_t>(si + 1)].kind == OraTokKind::Number &&
            IsUnaryContext(sig, static_cast<std::size_t>(si))) {
            pendingMinus = out.size();
            out += '-';
            continue;
        }
        if (t.kind == OraTokKind::Number) {
            const bool negative = pendingMinus != std::string::npos;
            bool overflow = false;
            std::optional<std::string> magnitude = NumberLiteralValue(t.text, overflow);
            if (overflow) {
                // no NUMBER holds it: ORA-01426 where it is evaluated
                out += "(ora_number_fit(" + SqlQuoteText(std::string(t.text)) + ", NULL, NULL))";
                pendingMinus = std::string::npos;
                continue;
            }
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            std::optional<std::string> canon = magnitude && negative && *magnitude != "0" ? "-" + *magnitude : magnitude;
            VELMO_STRING_COPY_WARNINGS_ON
            // SQLite reads the digits without their sign, so they must be exact on their own.
            if (canon && magnitude && !SqliteHoldsExactly(*magnitude)) {
                if (negative) out.resize(pendingMinus);
                // the one number whose sign makes it fit: the smallest 64-bit integer
                out += SqliteHoldsExactly(*canon) ? std::string("(-9223372036854775807-1)") : BlobLiteral(*canon);
                pendingMinus = std::string::npos;
                continue;
            }
            // A whole number written with a point or an exponent is a double to
            // SQLite, and a NUMBER column keeps a whole double as the integer it
            // is in binary: 86995855062422E4 would be kept as ...032. Its own
            // digits are the 64-bit integer.
            std::int64_t whole = 0;
            if (magnitude && magnitude->find('.') == std::string::npos &&
                t.text.find_first_not_of("0123456789") != std::string_view::npos &&
                std::from_chars(magnitude->data(), magnitude->data() + magnitude->size(), whole).ec == std::errc()) {
                out += *magnitude;
                pendingMinus = std::string::npos;
                continue;
            }
        }
        pendingMinus = std::string::npos;
        out.append(t.text);
    }
    return out;
}

namespace {

// Appends ASCII bytes widened to UTF-16 (one resize, no per-character growth).
void AppendAscii(std::u16string& out, std::string_view s) {
    const std::size_t at = out.size();
    out.resize(at + s.size());
    char16_t* p = out.data() + at;
    for (char ch : s) *p++ = static_cast<char16_t>(static_cast<unsigned char>(ch));
}

void AppendAscii(std::string& out, std::string_view s) { out.append(s); }

bool LooksLikeStoredDate(std::string_view s) {
    return s.size() >= 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':';
}

// The shown forms, one definition for either width of the client's text.
template <class Text>
void IntegerText(Text& out, std::int64_t value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    AppendAscii(out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

template <class Text>
void RealText(Text& out, double value) {
    if (std::isnan(value) || std::isinf(value)) {
        AppendAscii(out, std::isnan(value) ? "Nan" : (value < 0 ? "-Inf" : "Inf"));
        return;
    }
    if (value == std::trunc(value) && std::fabs(value) < 9.0e15) {
        IntegerText(out, static_cast<std::int64_t>(value));
        return;
    }
    // The fewest significant digits (17 at most) that read back as this very
    // double, as a server's client shows a BINARY_DOUBLE; a NUMBER the store
    // keeps as a double has at most 15, which this gives unchanged. Plain
    // decimal, never an exponent.
    char buf[48];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general);
    const std::string_view text(buf, static_cast<std::size_t>(r.ptr - buf));
    if (text.find('e') == std::string_view::npos) {
        AppendAscii(out, text);
        return;
    }
    std::optional<std::string> canon = CanonicalDecimal(text);
    AppendAscii(out, canon ? std::string_view(*canon) : text);
}

template <class Text>
void DateText(Text& out, std::string_view stored) {
    if (!LooksLikeStoredDate(stored)) {
        AppendUtf8(out, stored);
        return;
    }
    const std::size_t at = out.size();
    AppendAscii(out, stored.substr(0, 19));
    out[at + 4] = '/';
    out[at + 7] = '/';
}

template <class Text>
void TimestampText(Text& out, std::string_view stored) {
    if (!LooksLikeStoredDate(stored)) {
        AppendUtf8(out, stored);
        return;
    }
    DateText(out, stored.substr(0, 19));
    // six digits, or all nine where the value has them
    char frac[10] = {'.', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
    std::size_t digits = 6;
    if (stored.size() > 20 && stored[19] == '.') {
        digits = std::clamp<std::size_t>(stored.size() - 20, 6, 9);
        for (std::size_t i = 0; i < digits && 20 + i < stored.size(); ++i) frac[1 + i] = stored[20 + i];
    }
    AppendAscii(out, std::string_view(frac, 1 + digits));
}

}  // namespace

void AppendInteger(std::u16string& out, std::int64_t value) { IntegerText(out, value); }
void AppendInteger(std::string& out, std::int64_t value) { IntegerText(out, value); }
void AppendReal(std::u16string& out, double value) { RealText(out, value); }
void AppendReal(std::string& out, double value) { RealText(out, value); }
void AppendDateText(std::u16string& out, std::string_view stored) { DateText(out, stored); }
void AppendDateText(std::string& out, std::string_view stored) { DateText(out, stored); }
void AppendTimestampText(std::u16string& out, std::string_view stored) { TimestampText(out, stored); }
void AppendTimestampText(std::string& out, std::string_view stored) { TimestampText(out, stored); }

std::int64_t TextToInt64(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    std::int64_t v = 0;
    bool any = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        any = true;
        const int d = s[i] - '0';
        if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10) {
            return negative ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        }
        v = v * 10 + d;
    }
    if (!any) return 0;
    return negative ? -v : v;
}

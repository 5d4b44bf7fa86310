// Number format models: reading a mask, and to_number reading a text by it
// (to_char's side is FormatNumberByMask in OraDialectFormat.cpp).
#include <gmpxx.h>

#include <algorithm>
#include <string>

#include "orastore/OraDialectFormat.h"

namespace oradialect {
namespace {

// Every failed compile reports this one error, whatever the cause.
constexpr const char* kErrNumberFormat = "ORA-01481: invalid number format model";
// The Japanese territory's currency sign, full-width yen, as L shows it.
constexpr std::string_view kLocalCurrency = "\xEF\xBF\xA5";

char Up(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Receives the mask in its original case, so both x and X count; each character is a place, and
// the place count caps the text's length.
bool CompileHex(std::string_view places, OraNumberMask& out) {
    // X places, possibly led by zeros; zeros alone are no hexadecimal mask
    if (places.find_first_not_of("0Xx") != std::string_view::npos || places.find_first_not_of('0') == std::string_view::npos)
        return false;
    out.kind = OraNumberMask::Kind::Hex;
    out.hex = std::string(places);
    return true;
}

bool CompileScientific(std::string_view body, OraNumberMask& out) {
    out.kind = OraNumberMask::Kind::Scientific;
    // An S may lead the mantissa: "S9.99EEEE" gives leadSign and body "9.99".
    if (!body.empty() && body[0] == 'S') {
        out.leadSign = true;
        body.remove_prefix(1);
    }
    if (body.empty() || body.find_first_not_of("09.") != std::string_view::npos) return false;
    const std::size_t point = body.find('.');
    out.intPart = std::string(body.substr(0, point));
    out.point = point != std::string_view::npos;
    if (out.point) out.fracPart = std::string(body.substr(point + 1));
    // "9.99EEEE" gives intPart "9" and fracPart "99"; a second point left in fracPart rejects the
    // mask.
    return out.fracPart.find('.') == std::string::npos;
}

// "L9,999D99MI" gives the local currency, intPart "9,999", fracPart "99" and trailMi.
bool CompilePlain(std::string_view mask, OraNumberMask& out) {
    std::string body;  // 9 0 , . with G and D as , and .
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '9' || c == '0' || c == ',' || c == '.' || c == 'G' || c == 'D') {
            body += (c == 'G') ? ',' : (c == 'D') ? '.' : c;
        } else if (c == 'L' && !out.dollar && out.currency.empty()) {
            out.currency = kLocalCurrency;
        } else if (c == '$' && !out.dollar) {
            out.dollar = true;
        } else if (c == 'S' && body.empty() && !out.leadSign) {
            out.leadSign = true;
        } else if (c == 'S' && i + 1 == mask.size()) {
            out.trailSign = true;
        } else if (mask.compare(i, 2, "MI") == 0 && i + 2 == mask.size()) {
            out.trailMi = true;
            ++i;
        } else if (mask.compare(i, 2, "PR") == 0 && i + 2 == mask.size()) {
            out.trailPr = true;
            ++i;
        } else {
            return false;
        }
    }
    const std::size_t point = body.find('.');
    out.point = point != std::string::npos;
    out.intPart = body.substr(0, point);
    if (out.point) out.fracPart = body.substr(point + 1);
    // No group separator or second point may follow the decimal point.
    return out.fracPart.find_first_of(".,") == std::string::npos;
}

// s is left unchanged when it does not start with what.
bool TakeFront(std::string_view& s, std::string_view what) {
    if (s.substr(0, what.size()) != what) return false;
    s.remove_prefix(what.size());
    return true;
}

bool TakeBack(std::string_view& s, char c) {
    if (s.empty() || s.back() != c) return false;
    s.remove_suffix(1);
    return true;
}

void TrimBlanks(std::string_view& s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
}

// The digits before the point against the mask's places, right to left: a
// group separator of the text stands where the mask has one (a text may leave
// them out), and the digits fit the places. The digits are appended to digits.
bool ReadWholeDigits(std::string_view text, std::string_view places, std::string& digits) {
    // "1234" against "9,999": 4, 3 and 2 take the last three places, the comma is skipped for 1,
    // and digits ends as "1234"; "12345" runs out of places.
    std::size_t p = places.size();
    for (std::size_t t = text.size(); t-- > 0;) {
        const char c = text[t];
        if (c == ',') {
            if (p == 0 || places[p - 1] != ',') return false;
            --p;
            continue;
        }
        if (!IsDigit(c)) return false;
        while (p > 0 && places[p - 1] == ',') --p;  // a separator the text left out
        if (p == 0) return false;
        --p;
        digits += c;
    }
    // The digits were collected right to left.
    std::reverse(digits.begin(), digits.end());
    return true;
}

bool ParsePlain(std::string_view s, const OraNumberMask& m, OraDecimal& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    bool negative = false;
    // the trailing sign's place: a blank for a positive value, dropped by FM
    if (m.trailMi) {
        negative = TakeBack(s, '-');
        if (!negative && !TakeBack(s, ' ') && !m.fm) return false;
    } else if (m.trailPr) {
        negative = TakeBack(s, '>');
        if (!negative && !TakeBack(s, ' ') && !m.fm) return false;
    } else if (m.trailSign) {
        negative = TakeBack(s, '-');
        // A trailing S demands an explicit + or -.
        if (!negative && !TakeBack(s, '+')) return false;
    } else {
        while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    }
    if (m.leadSign) {
        negative = TakeFront(s, "-");
        // A leading S demands an explicit + or -.
        if (!negative && !TakeFront(s, "+")) return false;
    } else if (!m.trailSign && !m.trailMi && !m.trailPr) {
        // A mask without a sign accepts only an optional leading minus.
        negative = TakeFront(s, "-");
    }
    // A negative PR value is wrapped as <12>: the > was taken at the back, so < must lead.
    if (m.trailPr && negative && !TakeFront(s, "<")) return false;
    if (m.dollar && !TakeFront(s, "$")) return false;
    if (!m.currency.empty() && !TakeFront(s, m.currency)) return false;

    const std::size_t point = s.find('.');
    // A point in the text needs a point in the mask.
    if (point != std::string_view::npos && !m.point) return false;
    std::string number;  // the digits with the point, or the point alone: a zero as fill mode writes it
    if (!ReadWholeDigits(s.substr(0, point), m.intPart, number)) return false;
    if (point != std::string_view::npos) {
        const std::string_view fraction = s.substr(point + 1);
        // The fraction may not have more digits than the mask's places: "1.234" fails against
        // "9.99".
        if (fraction.size() > m.fracPart.size() || fraction.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        number += '.';
        number += fraction;
    }
    OraDecimal d;
    // A lone point, as fill mode writes zero, is accepted with d left at its default; text with no
    // digits fails.
    if (number.empty() || !(number == "." || ParseOraDecimal(number, d))) return false;
    // Zero never keeps a minus sign, so "-0" reads as plain zero.
    if (!d.IsZero()) d.negative = negative;
    out = d;
    return true;
}

bool ParseHex(std::string_view s, const OraNumberMask& m, OraDecimal& out) {
    TrimBlanks(s);
    // Text longer than the mask's places is refused: "100" against "XX".
    if (s.empty() || s.size() > m.hex.size()) return false;
    std::string digits;
    for (char c : s) {
        if (!IsDigit(c) && !(Up(c) >= 'A' && Up(c) <= 'F')) return false;
        digits += c;
    }
    // mpz_class reads hex of any length, so values beyond 64 bits convert exactly: "FF" gives
    // "255".
    const mpz_class value(digits, 16);
    return ParseOraDecimal(value.get_str(10), out);
}

bool ParseScientific(std::string_view s, const OraNumberMask& m, OraDecimal& out) {
    TrimBlanks(s);
    const std::size_t e = s.find_first_of("Ee");
    // A sign must follow E: "1.5E+03" is read, "1.5E3" is refused.
    if (e == std::string_view::npos || e + 1 >= s.size() || (s[e + 1] != '+' && s[e + 1] != '-')) return false;
    if (m.leadSign && (s.empty() || (s[0] != '+' && s[0] != '-'))) return false;
    // Without S a leading minus is allowed but a plus is refused.
    if (!m.leadSign && !s.empty() && s[0] == '+') return false;
    for (std::size_t i = 0; i < e; ++i)
        if (!IsDigit(s[i]) && s[i] != '.' && !(i == 0 && (s[i] == '+' || s[i] == '-'))) return false;
    // The whole text, sign and exponent included, goes to ParseOraDecimal.
    return ParseOraDecimal(s, out);
}

}  // namespace

bool CompileNumberMask(std::string_view maskText, OraNumberMask& out, std::string& error) {
    // out is reset so flags from an earlier mask do not carry over.
    out = OraNumberMask{};
    std::string mask(maskText);
    for (char& c : mask) c = Up(c);
    std::size_t i = 0;
    // FM counts only as the first two characters.
    if (mask.compare(0, 2, "FM") == 0) {
        out.fm = true;
        i = 2;
    }
    bool ok = false;
    // Any X after FM makes a hex mask; otherwise a trailing EEEE makes a scientific one, its body
    // without FM and EEEE; anything else is plain.
    if (mask.find('X', i) != std::string::npos)
        ok = CompileHex(maskText.substr(i), out);
    else if (mask.size() >= i + 4 && mask.compare(mask.size() - 4, 4, "EEEE") == 0)
        ok = CompileScientific(std::string_view(mask).substr(i, mask.size() - 4 - i), out);
    else
        ok = CompilePlain(std::string_view(mask).substr(i), out);
    // error is written only on failure and left as it was otherwise.
    if (!ok) error = kErrNumberFormat;
    return ok;
}

bool ParseNumberByMask(std::string_view text, const OraNumberMask& mask, OraDecimal& out) {
    switch (mask.kind) {
        case OraNumberMask::Kind::Hex: return ParseHex(text, mask, out);
        case OraNumberMask::Kind::Scientific: return ParseScientific(text, mask, out);
        case OraNumberMask::Kind::Plain: return ParsePlain(text, mask, out);
    }
    return false;
}

}  // namespace oradialect

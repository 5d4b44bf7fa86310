// Completing typed dates and times of DATE and TIMESTAMP cells.
#include <array>

#include "model/CMyDB.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Digit runs separated by single separator characters. At most maxParts parts
// are collected; false for an empty part or too many parts.
struct Parts {
    std::array<std::u16string_view, 4> part{};
    int count = 0;
};

std::u16string Two(std::u16string_view digits) {
    return digits.size() == 1 ? std::u16string(u"0") + digits[0] : std::u16string(digits);
}

bool AllZero(std::u16string_view digits) {
    for (char16_t c : digits)
        if (c != u'0') return false;
    return true;
}

// The date part: 1, 2 or 4 digits first, then 1 or 2; separators are any
// character but a digit or a blank (the caller cut at the first blank).
std::optional<std::u16string> CompleteDate(std::u16string_view text, std::u16string_view year) {
    Parts p;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && IsDigit(text[i])) continue;
        std::u16string_view run = text.substr(start, i - start);
        if (run.empty() || p.count == 3) return std::nullopt;
        const bool first = p.count == 0;
        if (!(run.size() <= 2 || (first && run.size() == 4))) return std::nullopt;
        p.part[p.count++] = run;
        start = i + 1;
    }
    if (p.count == 2) {
        if (p.part[0].size() > 2) return std::nullopt;
        return std::u16string(year) + u'/' + Two(p.part[0]) + u'/' + Two(p.part[1]);
    }
    if (p.count != 3) return std::nullopt;
    std::u16string y;
    if (p.part[0].size() == 4) {
        y = std::u16string(p.part[0]);
    } else {
        std::u16string yy = Two(p.part[0]);
        y = (yy[0] == u'9' ? std::u16string(u"19") : std::u16string(year.substr(0, 2))) + yy;
    }
    return y + u'/' + Two(p.part[1]) + u'/' + Two(p.part[2]);
}

}  // namespace

std::optional<std::u16string> NormalizeDateText(int mode, std::u16string_view text, std::u16string_view year) {
    if (text.empty()) return std::u16string();
    if (year.size() != 4) year = u"2000";
    const std::size_t blank = text.find(u' ');
    if (blank == 0) return std::nullopt;
    std::optional<std::u16string> date = CompleteDate(text.substr(0, blank), year);
    if (!date || blank == std::u16string_view::npos) return date;

    std::size_t i = blank;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i == text.size()) return date;

    // Time part: 1- or 2-digit runs separated by any character but a digit or
    // '.'; a '.' ends it.
    Parts t;
    std::size_t start = i;
    bool dot = false;
    for (; i <= text.size(); ++i) {
        if (i < text.size() && IsDigit(text[i])) continue;
        std::u16string_view run = text.substr(start, i - start);
        if (run.empty() || run.size() > 2 || t.count == 3) return std::nullopt;
        t.part[t.count++] = run;
        start = i + 1;
        if (i < text.size() && text[i] == u'.') {
            dot = true;
            break;
        }
    }
    if (t.count < 2) return std::nullopt;
    if (dot && t.count == 2) return std::nullopt;

    if (dot && mode == 1) {
        std::u16string_view frac = text.substr(i + 1);
        if (frac.size() > 10) return std::nullopt;
        for (char16_t c : frac)
            if (!IsDigit(c)) return std::nullopt;
        std::u16string out = *date + u' ' + Two(t.part[0]) + u':' + Two(t.part[1]) + u':' + Two(t.part[2]);
        if (!frac.empty()) out += u'.' + std::u16string(frac);
        return out;
    }

    const bool secZero = t.count == 2 || AllZero(t.part[2]);
    if (secZero && AllZero(t.part[0]) && AllZero(t.part[1])) return date;
    std::u16string out = *date + u' ' + Two(t.part[0]) + u':' + Two(t.part[1]);
    if (!secZero) out += u':' + Two(t.part[2]);
    return out;
}

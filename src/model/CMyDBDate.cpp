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

// A run of one or two digits as two digits.
void AppendTwo(std::u16string& out, std::u16string_view digits) {
    if (digits.size() == 1) out += u'0';
    out += digits;
}

bool AllZero(std::u16string_view digits) {
    for (char16_t c : digits)
        if (c != u'0') return false;
    return true;
}

// The date part: 1, 2 or 4 digits first, then 1 or 2; separators are any
// character but a digit or a blank (the caller cut at the first blank).
// Written into out; false when it is no date.
bool CompleteDate(std::u16string_view text, std::u16string_view year, std::u16string& out) {
    Parts p;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && IsDigit(text[i])) continue;
        std::u16string_view run = text.substr(start, i - start);
        if (run.empty() || p.count == 3) return false;
        const bool first = p.count == 0;
        if (!(run.size() <= 2 || (first && run.size() == 4))) return false;
        p.part[p.count++] = run;
        start = i + 1;
    }
    out.clear();
    if (p.count == 2) {
        if (p.part[0].size() > 2) return false;
        out += year;
    } else if (p.count != 3) {
        return false;
    } else if (p.part[0].size() == 4) {
        out += p.part[0];
    } else {
        // A two-digit year: 9x is 19xx, any other takes the century of the year text.
        const bool nineties = p.part[0].size() == 2 && p.part[0][0] == u'9';
        out += nineties ? std::u16string_view(u"19") : year.substr(0, 2);
        AppendTwo(out, p.part[0]);
    }
    for (int k = p.count - 2; k < p.count; ++k) {
        out += u'/';
        AppendTwo(out, p.part[k]);
    }
    return true;
}

// "yyyy/mm/dd hh:mm:ss", as the database gives every date: no part to complete.
bool IsFullDateTime(std::u16string_view t) {
    if (t.size() != 19) return false;
    for (std::size_t i = 0; i < 19; ++i) {
        const char16_t want = i == 4 || i == 7 ? u'/' : i == 10 ? u' ' : i == 13 || i == 16 ? u':' : u'0';
        if (want == u'0' ? !IsDigit(t[i]) : t[i] != want) return false;
    }
    return true;
}

}  // namespace

bool NormalizeDateInto(int mode, std::u16string_view text, std::u16string_view year, std::u16string& out) {
    out.clear();
    if (text.empty()) return true;
    if (IsFullDateTime(text)) {
        // What the general reading below makes of it, without taking it apart.
        const bool secZero = AllZero(text.substr(17, 2));
        const bool midnight = AllZero(text.substr(11, 2)) && AllZero(text.substr(14, 2));
        const std::size_t keep = !secZero ? 19 : midnight ? 10 : 16;
        out.assign(text.substr(0, keep));
        return true;
    }
    if (year.size() != 4) year = u"2000";
    const std::size_t blank = text.find(u' ');
    if (blank == 0) return false;
    if (!CompleteDate(text.substr(0, blank), year, out)) return false;
    if (blank == std::u16string_view::npos) return true;

    std::size_t i = blank;
    while (i < text.size() && text[i] == u' ') ++i;
    if (i == text.size()) return true;

    // Time part: 1- or 2-digit runs separated by any character but a digit or
    // '.'; a '.' ends it.
    Parts t;
    std::size_t start = i;
    bool dot = false;
    for (; i <= text.size(); ++i) {
        if (i < text.size() && IsDigit(text[i])) continue;
        std::u16string_view run = text.substr(start, i - start);
        if (run.empty() || run.size() > 2 || t.count == 3) return false;
        t.part[t.count++] = run;
        start = i + 1;
        if (i < text.size() && text[i] == u'.') {
            dot = true;
            break;
        }
    }
    if (t.count < 2) return false;
    if (dot && t.count == 2) return false;

    if (dot && mode == 1) {
        std::u16string_view frac = text.substr(i + 1);
        if (frac.size() > 10) return false;
        for (char16_t c : frac)
            if (!IsDigit(c)) return false;
        for (int k = 0; k < 3; ++k) {
            out += k == 0 ? u' ' : u':';
            AppendTwo(out, t.part[k]);
        }
        if (!frac.empty()) {
            out += u'.';
            out += frac;
        }
        return true;
    }

    const bool secZero = t.count == 2 || AllZero(t.part[2]);
    if (secZero && AllZero(t.part[0]) && AllZero(t.part[1])) return true;
    for (int k = 0; k < (secZero ? 2 : 3); ++k) {
        out += k == 0 ? u' ' : u':';
        AppendTwo(out, t.part[k]);
    }
    return true;
}

std::optional<std::u16string> NormalizeDateText(int mode, std::u16string_view text, std::u16string_view year) {
    std::u16string out;
    if (!NormalizeDateInto(mode, text, year, out)) return std::nullopt;
    return out;
}

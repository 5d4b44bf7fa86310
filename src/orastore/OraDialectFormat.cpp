#include "orastore/OraDialectFormat.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/Clock.h"

namespace oradialect {
namespace {

constexpr const char* kErrBadFormat = "ORA-01821: date format not recognized";
constexpr const char* kErrNotForInput = "ORA-01820: format code cannot appear in date input format";
constexpr const char* kErrTwice = "ORA-01810: format code appears twice";
constexpr const char* kErrLiteral = "ORA-01861: literal does not match format string";
constexpr const char* kErrNonNumeric = "ORA-01858: a non-numeric character was found where a numeric was expected";
constexpr const char* kErrMonth = "ORA-01843: not a valid month";
constexpr const char* kErrDay = "ORA-01847: day of month must be between 1 and last day of month";
constexpr const char* kErrDayForMonth = "ORA-01839: date not valid for month specified";
constexpr const char* kErrHour24 = "ORA-01850: hour must be between 0 and 23";
constexpr const char* kErrHour12 = "ORA-01849: hour must be between 1 and 12";
constexpr const char* kErrMinute = "ORA-01851: minutes must be between 0 and 59";
constexpr const char* kErrSecond = "ORA-01852: seconds must be between 0 and 59";
constexpr const char* kErrSecondsOfDay = "ORA-01853: seconds in day must be between 0 and 86399";
constexpr const char* kErrYear = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
constexpr const char* kErrDayOfYear = "ORA-01848: day of year must be between 1 and 365 (366 for leap year)";
constexpr const char* kErrWeekday = "ORA-01846: not a valid day of the week";
constexpr const char* kErrMeridian = "ORA-01855: AM/A.M. or PM/P.M. required";
constexpr const char* kErrEra = "ORA-01856: BC/B.C. or AD/A.D. required";
constexpr const char* kErrShort = "ORA-01840: input value not long enough for date format";
constexpr const char* kErrTrailing = "ORA-01830: date format picture ends before converting entire input string";
constexpr const char* kErrBeforeChrist = "ORA-03001: unimplemented feature (dates before the year 1)";

constexpr std::array<const char*, 12> kMonths = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                                 "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
constexpr std::array<const char*, 7> kDays = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsAlnum(char c) { return IsDigit(c) || IsAlpha(c) || static_cast<unsigned char>(c) >= 0x80; }
char Up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DayOfYear(int y, int m, int d) {
    int n = d;
    for (int i = 1; i < m; ++i) n += DaysInMonth(y, i);
    return n;
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153LL * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

void AppendPadded(std::string& out, long long value, int width, bool fill) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
    std::string_view digits(buf, static_cast<std::size_t>(res.ptr - buf));
    if (value < 0) out += '-';
    if (fill)
        for (int i = static_cast<int>(digits.size()); i < width; ++i) out += '0';
    out += digits;
}

// ---- datetime masks ----

using DtKind = OraDateField;
using DtElem = OraDateMaskElem;

bool StartsNoCase(std::string_view s, std::size_t pos, std::string_view word) {
    if (s.size() - pos < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (Up(s[pos + i]) != word[i]) return false;
    return true;
}

bool IsNumberElement(DtKind k) {
    switch (k) {
        case DtKind::SYYYY: case DtKind::YYYY: case DtKind::YYY: case DtKind::YY: case DtKind::Y: case DtKind::CC:
        case DtKind::SCC:
        case DtKind::RRRR: case DtKind::RR: case DtKind::MM: case DtKind::DD: case DtKind::DDD: case DtKind::D:
        case DtKind::HH24: case DtKind::HH12: case DtKind::MI: case DtKind::SS: case DtKind::SSSSS:
        case DtKind::Q: case DtKind::WW: case DtKind::W: case DtKind::J: case DtKind::IW:
        case DtKind::IYYY: case DtKind::IYY: case DtKind::IY: case DtKind::I: return true;
        default: return false;
    }
}

// TH, SP, SPTH or THSP after a number element.
void ReadSuffix(std::string_view mask, std::size_t& i, DtElem& e) {
    static constexpr std::pair<std::string_view, char> kSuffixes[] = {{"SPTH", 'B'}, {"THSP", 'B'}, {"SP", 'S'}, {"TH", 'T'}};
    for (const auto& [word, kind] : kSuffixes) {
        if (!StartsNoCase(mask, i, word)) continue;
        e.suffix = kind;
        e.suffixText = std::string(mask.substr(i, word.size()));
        i += word.size();
        return;
    }
}

// ---- reading a date by its mask ----

// The fields Oracle refuses to see twice in one mask (ORA-01810).
enum class Once { Year, Month, Day, Hour, Minute, Second, Fraction };

// The input being read and what the elements read so far have set; fields the
// input does not reach keep Oracle's defaults.
struct DateReader {
    std::string_view in;
    bool timestamp;
    ClockReading& now;
    std::string& error;
    std::size_t pos = 0;
    // the year and month the input gives; the clock's when it gives none
    int year = 0, month = 0, day = 1, hour = 0, minute = 0, second = 0;
    bool yearRead = false, monthRead = false;
    long long fraction9 = 0;  // nanoseconds
    int dayOfYear = -1, secondsOfDay = -1;
    int meridian = 0;  // 0 none, 1 AM, 2 PM
    bool beforeChrist = false;  // BC read
    bool hour12 = false;
    unsigned seen = 0;  // Once bits

    bool Fail(const char* text) {
        error = text;
        return false;
    }
    // Nothing but blanks left.
    bool AtEnd() const {
        std::size_t p = pos;
        while (p < in.size() && in[p] == ' ') ++p;
        return p >= in.size();
    }
    void SkipSeparators() {
        while (pos < in.size() && !IsAlnum(in[pos])) ++pos;
    }
    bool ReadNumber(int maxDigits, long long& value, int& count, bool allowSign = false) {
        const std::size_t start = pos;
        SkipSeparators();
        // the separators skipped end with the sign, if any
        const bool negative = allowSign && pos > start && in[pos - 1] == '-';
        value = 0;
        count = 0;
        while (pos < in.size() && count < maxDigits && IsDigit(in[pos])) {
            value = value * 10 + (in[pos] - '0');
            ++pos;
            ++count;
        }
        if (count == 0) return Fail(kErrNonNumeric);
        if (negative) value = -value;
        return true;
    }
    bool ReadNumber(int maxDigits, long long& value) {
        int count = 0;
        return ReadNumber(maxDigits, value, count);
    }
    // Letters and dots (A.M.), upper-cased; letters only for a name, whose
    // dots are the input's punctuation ("17.jun.13").
    std::string ReadWord(bool dots = true) {
        SkipSeparators();
        std::string word;
        while (pos < in.size() && (IsAlpha(in[pos]) || (dots && in[pos] == '.'))) word += Up(in[pos++]);
        return word;
    }
    // The length of the run of digits after the separators at the position.
    std::size_t DigitRun() const {
        std::size_t p = pos;
        while (p < in.size() && !IsAlnum(in[p])) ++p;
        std::size_t n = 0;
        while (p + n < in.size() && IsDigit(in[p + n])) ++n;
        return n;
    }
    bool Mark(Once field) {
        const unsigned bit = 1u << static_cast<unsigned>(field);
        if (seen & bit) return Fail(kErrTwice);
        seen |= bit;
        return true;
    }
};

// A name in full or its first three letters; 1-based index in names, 0 when none.
template <std::size_t N>
int FindName(const std::array<const char*, N>& names, const std::string& word) {
    for (std::size_t k = 0; k < N; ++k) {
        const std::string_view full = names[k];
        if (word == full || (word.size() == 3 && word == full.substr(0, 3))) return static_cast<int>(k) + 1;
    }
    return 0;
}

// One parser per mask element: reads the element at the reader's position.
using ElemParser = bool (*)(DateReader&, const DtElem&);

bool ReadNothing(DateReader&, const DtElem&) { return true; }

bool ReadPunct(DateReader& r, const DtElem&) {
    r.SkipSeparators();
    return true;
}

bool ReadLiteral(DateReader& r, const DtElem& e) {
    while (r.pos < r.in.size() && r.in[r.pos] == ' ') ++r.pos;
    for (char c : e.text) {
        if (r.pos >= r.in.size() || Up(r.in[r.pos]) != Up(c)) return r.Fail(kErrLiteral);
        ++r.pos;
    }
    return true;
}

bool SetYear(DateReader& r, long long year) {
    if (year == 0 || year < -4713 || year > 9999) return r.Fail(kErrYear);
    r.year = static_cast<int>(year);
    r.yearRead = true;
    return true;
}

// SYYYY, YYYY: the year as written (SYYYY with its sign).
bool ReadFullYear(DateReader& r, const DtElem& e) {
    long long v = 0;
    int count = 0;
    return r.Mark(Once::Year) && r.ReadNumber(4, v, count, e.kind == DtKind::SYYYY) && SetYear(r, v);
}

// Y,YYY: the year with a comma after its thousands ("2,013").
bool ReadCommaYear(DateReader& r, const DtElem&) {
    long long thousands = 0, rest = 0;
    int count = 0;
    if (!r.Mark(Once::Year) || !r.ReadNumber(1, thousands)) return false;
    if (r.pos < r.in.size() && r.in[r.pos] == ',') ++r.pos;
    return r.ReadNumber(3, rest, count) && SetYear(r, count == 3 ? thousands * 1000 + rest : thousands);
}

// YY and RR take a whole year of three or four digits written as such (a run of
// digits no longer), as a server tries YYYY and RRRR where they fail.
bool WholeYearFollows(const DateReader& r) {
    const std::size_t run = r.DigitRun();
    return run == 3 || run == 4;
}

// YYY, YY, Y: the last digits, the rest from the current year.
bool ReadYearDigits(DateReader& r, const DtElem& e) {
    const int digits = e.kind == DtKind::YYY ? 3 : e.kind == DtKind::YY ? 2 : 1;
    const int unit = digits == 3 ? 1000 : digits == 2 ? 100 : 10;
    long long v = 0;
    if (e.kind == DtKind::YY && WholeYearFollows(r)) return r.Mark(Once::Year) && r.ReadNumber(4, v) && SetYear(r, v);
    return r.Mark(Once::Year) && r.ReadNumber(digits, v) && SetYear(r, r.now.Get().year / unit * unit + v);
}

// RR, and RRRR given two digits: the century nearest the current year's.
bool ReadRoundYear(DateReader& r, const DtElem& e) {
    long long v = 0;
    int count = 0;
    const bool whole = e.kind == DtKind::RRRR || WholeYearFollows(r);
    if (!r.Mark(Once::Year) || !r.ReadNumber(whole ? 4 : 2, v, count)) return false;
    if (count > 2) return SetYear(r, v);
    const int cur = r.now.Get().year % 100, century = r.now.Get().year / 100;
    int c = century;
    if (v < 50 && cur >= 50) c = century + 1;
    if (v >= 50 && cur < 50) c = century - 1;
    return SetYear(r, c * 100 + v);
}

// MON, MONTH: the English name in full or abbreviated, in any case.
bool ReadMonthName(DateReader& r, const DtElem&) {
    if (!r.Mark(Once::Month)) return false;
    const int found = FindName(kMonths, r.ReadWord(false));
    if (!found) return r.Fail(kErrMonth);
    r.month = found;
    r.monthRead = true;
    return true;
}

// MM: the month's number, or its name as MON and MONTH read it.
bool ReadMonthNumber(DateReader& r, const DtElem& e) {
    r.SkipSeparators();
    if (r.pos < r.in.size() && IsAlpha(r.in[r.pos])) return ReadMonthName(r, e);
    long long v = 0;
    if (!r.Mark(Once::Month) || !r.ReadNumber(2, v)) return false;
    r.month = static_cast<int>(v);
    r.monthRead = true;
    return true;
}

bool ReadDay(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.Mark(Once::Day) || !r.ReadNumber(2, v)) return false;
    r.day = static_cast<int>(v);
    return true;
}

bool ReadDayOfYear(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.Mark(Once::Day) || !r.ReadNumber(3, v)) return false;
    r.dayOfYear = static_cast<int>(v);
    return true;
}

// D, DY, DAY: checked, but the date comes from the other fields.
bool ReadWeekdayNumber(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.ReadNumber(1, v)) return false;
    return v >= 1 && v <= 7 ? true : r.Fail(kErrWeekday);
}

bool ReadWeekdayName(DateReader& r, const DtElem&) {
    return FindName(kDays, r.ReadWord()) ? true : r.Fail(kErrWeekday);
}

// HH24, or HH12 (HH) whose AM/PM is applied when the input is read.
bool ReadHour(DateReader& r, const DtElem& e) {
    long long v = 0;
    if (!r.Mark(Once::Hour) || !r.ReadNumber(2, v)) return false;
    r.hour = static_cast<int>(v);
    r.hour12 = e.kind == DtKind::HH12;
    if (r.hour12 && (r.hour < 1 || r.hour > 12)) return r.Fail(kErrHour12);
    if (!r.hour12 && r.hour > 23) return r.Fail(kErrHour24);
    return true;
}

bool ReadMinute(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.Mark(Once::Minute) || !r.ReadNumber(2, v)) return false;
    r.minute = static_cast<int>(v);
    return r.minute <= 59 ? true : r.Fail(kErrMinute);
}

bool ReadSecond(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.Mark(Once::Second) || !r.ReadNumber(2, v)) return false;
    r.second = static_cast<int>(v);
    return r.second <= 59 ? true : r.Fail(kErrSecond);
}

bool ReadSecondsOfDay(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.ReadNumber(5, v)) return false;
    if (v > 86399) return r.Fail(kErrSecondsOfDay);
    r.secondsOfDay = static_cast<int>(v);
    return true;
}

// FF, FFn: up to n (else 9) digits of the second's fraction; a TIMESTAMP only.
bool ReadFraction(DateReader& r, const DtElem& e) {
    if (!r.timestamp) return r.Fail(kErrBadFormat);
    long long v = 0;
    int count = 0;
    if (!r.Mark(Once::Fraction) || !r.ReadNumber(e.digits > 0 ? e.digits : 9, v, count)) return false;
    r.fraction9 = v;
    for (int k = count; k < 9; ++k) r.fraction9 *= 10;
    return true;
}

// AM, PM, A.M., P.M.: either spelling whichever the mask has.
bool ReadMeridian(DateReader& r, const DtElem&) {
    const std::string word = r.ReadWord();
    if (word == "AM" || word == "A.M.") {
        r.meridian = 1;
    } else if (word == "PM" || word == "P.M.") {
        r.meridian = 2;
    } else {
        return r.Fail(kErrMeridian);
    }
    return true;
}

// AD, BC, A.D., B.C.: either indicator whichever the mask has.
bool ReadEra(DateReader& r, const DtElem&) {
    const std::string word = r.ReadWord();
    if (word != "AD" && word != "A.D." && word != "BC" && word != "B.C.") return r.Fail(kErrEra);
    r.beforeChrist = word[0] == 'B';
    return true;
}

// J: the Julian day sets year, month and day.
bool ReadJulian(DateReader& r, const DtElem&) {
    long long v = 0;
    if (!r.ReadNumber(7, v)) return false;
    CivilFromDays(v - 2440588, r.year, r.month, r.day);
    r.yearRead = r.monthRead = true;
    return true;
}

// Q, WW, W, the century and the ISO week and year: elements Oracle does not read a date from.
bool ReadRefused(DateReader& r, const DtElem&) { return r.Fail(kErrNotForInput); }

// Every mask element: its letters as the mask spells them (upper case; none
// for quoted text and punctuation), its kind, and its parser.
struct ElemSpec {
    std::string_view word;
    DtKind kind;
    ElemParser read;
};
// Longest first where one is a prefix of another.
constexpr ElemSpec kElems[] = {
    {"", DtKind::Literal, ReadLiteral},           {"", DtKind::Punct, ReadPunct},
    {"FM", DtKind::FillMode, ReadNothing},         {"FX", DtKind::ExactMode, ReadNothing},
    {"FF", DtKind::FF, ReadFraction},
    {"SYYYY", DtKind::SYYYY, ReadFullYear},        {"YYYY", DtKind::YYYY, ReadFullYear},
    {"Y,YYY", DtKind::YCommaYYY, ReadCommaYear},   {"SCC", DtKind::SCC, ReadRefused},
    {"CC", DtKind::CC, ReadRefused},               {"AD", DtKind::Era, ReadEra},
    {"BC", DtKind::Era, ReadEra},                  {"A.D.", DtKind::EraDots, ReadEra},
    {"B.C.", DtKind::EraDots, ReadEra},            {"X", DtKind::Radix, ReadPunct},
    {"YYY", DtKind::YYY, ReadYearDigits},          {"YY", DtKind::YY, ReadYearDigits},
    {"Y", DtKind::Y, ReadYearDigits},              {"RRRR", DtKind::RRRR, ReadRoundYear},
    {"RR", DtKind::RR, ReadRoundYear},             {"MONTH", DtKind::MONTH, ReadMonthName},
    {"MON", DtKind::MON, ReadMonthName},           {"MM", DtKind::MM, ReadMonthNumber},
    {"MI", DtKind::MI, ReadMinute},                {"DDD", DtKind::DDD, ReadDayOfYear},
    {"DD", DtKind::DD, ReadDay},                   {"DAY", DtKind::DAY, ReadWeekdayName},
    {"DY", DtKind::DY, ReadWeekdayName},           {"D", DtKind::D, ReadWeekdayNumber},
    {"HH24", DtKind::HH24, ReadHour},              {"HH12", DtKind::HH12, ReadHour},
    {"HH", DtKind::HH12, ReadHour},                {"SSSSS", DtKind::SSSSS, ReadSecondsOfDay},
    {"SS", DtKind::SS, ReadSecond},                {"A.M.", DtKind::MeridianDots, ReadMeridian},
    {"P.M.", DtKind::MeridianDots, ReadMeridian},  {"AM", DtKind::Meridian, ReadMeridian},
    {"PM", DtKind::Meridian, ReadMeridian},        {"Q", DtKind::Q, ReadRefused},
    {"WW", DtKind::WW, ReadRefused},               {"W", DtKind::W, ReadRefused},
    {"J", DtKind::J, ReadJulian},                  {"IYYY", DtKind::IYYY, ReadRefused},
    {"IYY", DtKind::IYY, ReadRefused},             {"IY", DtKind::IY, ReadRefused},
    {"IW", DtKind::IW, ReadRefused},               {"I", DtKind::I, ReadRefused},
};

// The parser of each kind, found by index when a date is read.
constexpr auto kParserOf = [] {
    std::array<ElemParser, static_cast<std::size_t>(DtKind::IW) + 1> parsers{};
    for (const ElemSpec& spec : kElems) parsers[static_cast<std::size_t>(spec.kind)] = spec.read;
    return parsers;
}();
static_assert(std::ranges::none_of(kParserOf, [](ElemParser p) { return p == nullptr; }), "a mask element without a parser");

// After the last element: AM/PM, seconds of the day and day of the year
// applied, the date checked, and the fraction (nanoseconds) kept.
bool FinishDate(DateReader& r, OraDateTime& out) {
    if (!r.yearRead) r.year = r.now.Get().year;
    if (!r.monthRead) r.month = r.now.Get().month;
    // the stored form holds years 1 to 9999 only
    if (r.beforeChrist || r.year < 1) return r.Fail(kErrBeforeChrist);
    if (r.hour12 && r.meridian == 1 && r.hour == 12) r.hour = 0;
    if (r.hour12 && r.meridian == 2 && r.hour < 12) r.hour += 12;
    if (r.secondsOfDay >= 0) {
        r.hour = r.secondsOfDay / 3600;
        r.minute = r.secondsOfDay / 60 % 60;
        r.second = r.secondsOfDay % 60;
    }
    if (r.month < 1 || r.month > 12) return r.Fail(kErrMonth);
    if (r.dayOfYear >= 0) {
        if (r.dayOfYear < 1 || r.dayOfYear > (IsLeap(r.year) ? 366 : 365)) return r.Fail(kErrDayOfYear);
        int y = 0;
        CivilFromDays(DaysFromCivil(r.year, 1, 1) + r.dayOfYear - 1, y, r.month, r.day);
    }
    if (r.day < 1 || r.day > 31) return r.Fail(kErrDay);
    if (r.day > DaysInMonth(r.year, r.month)) return r.Fail(kErrDayForMonth);

    OraDateTime v{r.year, r.month, r.day, r.hour, r.minute, r.second};
    v.hasFraction = r.timestamp;
    v.nano = static_cast<int>(r.fraction9);
    out = v;
    return true;
}

bool CompileMaskElems(std::string_view mask, std::vector<DtElem>& elems, std::string& error) {
    std::size_t i = 0;
    while (i < mask.size()) {
        const char c = mask[i];
        if (c == '"') {
            std::size_t end = mask.find('"', i + 1);
            if (end == std::string_view::npos) {
                error = kErrBadFormat;
                return false;
            }
            elems.push_back({DtKind::Literal, std::string(mask.substr(i + 1, end - i - 1))});
            i = end + 1;
            continue;
        }
        if (!IsAlnum(c)) {
            elems.push_back({DtKind::Punct, std::string(1, c)});
            ++i;
            continue;
        }
        const ElemSpec* spec = nullptr;
        for (const ElemSpec& s : kElems) {
            if (!s.word.empty() && StartsNoCase(mask, i, s.word)) {
                spec = &s;
                break;
            }
        }
        if (!spec) {
            error = kErrBadFormat;
            return false;
        }
        std::size_t len = spec->word.size();
        int digits = 0;  // FFn
        if (spec->kind == DtKind::FF && i + 2 < mask.size() && mask[i + 2] >= '1' && mask[i + 2] <= '9') {
            digits = mask[i + 2] - '0';
            len = 3;
        }
        elems.push_back({spec->kind, std::string(mask.substr(i, len)), digits});
        i += len;
        if (IsNumberElement(spec->kind)) ReadSuffix(mask, i, elems.back());
    }
    return true;
}

// Letter case of a name element follows the mask: "MON" JAN, "Mon" Jan, "mon" jan.
std::string CaseLike(std::string_view maskText, std::string_view upperName) {
    std::string out(upperName);
    if (maskText.empty()) return out;
    const bool firstLower = maskText[0] >= 'a' && maskText[0] <= 'z';
    const bool secondLower = maskText.size() > 1 && maskText[1] >= 'a' && maskText[1] <= 'z';
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool lower = firstLower || (i > 0 && secondLower);
        if (lower && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] + 32);
    }
    return out;
}

// English words of a whole number, as Oracle spells a date element (SP).
std::string SpellNumber(long long n) {
    static constexpr const char* kOnes[] = {"ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT",
                                            "NINE", "TEN", "ELEVEN", "TWELVE", "THIRTEEN", "FOURTEEN", "FIFTEEN",
                                            "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
    static constexpr const char* kTens[] = {"", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};
    if (n < 0) return "MINUS " + SpellNumber(-n);
    if (n < 20) return kOnes[n];
    if (n < 100) return std::string(kTens[n / 10]) + (n % 10 ? std::string("-") + kOnes[n % 10] : "");
    if (n < 1000) return std::string(kOnes[n / 100]) + " HUNDRED" + (n % 100 ? " " + SpellNumber(n % 100) : "");
    if (n < 1000000) return SpellNumber(n / 1000) + " THOUSAND" + (n % 1000 ? " " + SpellNumber(n % 1000) : "");
    return SpellNumber(n / 1000000) + " MILLION" + (n % 1000000 ? " " + SpellNumber(n % 1000000) : "");
}

// The ordinal of spelled words: the last word becomes FIRST, SECOND, TWELFTH, TWENTIETH, ...
std::string SpellOrdinal(long long n) {
    std::string words = SpellNumber(n);
    std::size_t start = words.find_last_of(" -");
    start = start == std::string::npos ? 0 : start + 1;
    const std::string last = words.substr(start);
    static constexpr std::pair<std::string_view, std::string_view> kIrregular[] = {
        {"ONE", "FIRST"}, {"TWO", "SECOND"}, {"THREE", "THIRD"}, {"FIVE", "FIFTH"},
        {"EIGHT", "EIGHTH"}, {"NINE", "NINTH"}, {"TWELVE", "TWELFTH"}};
    for (const auto& [word, ordinal] : kIrregular)
        if (last == word) return words.substr(0, start) + std::string(ordinal);
    if (last.back() == 'Y') return words.substr(0, start) + last.substr(0, last.size() - 1) + "IETH";
    return words + "TH";
}

std::string_view OrdinalSuffix(long long n) {
    if (n % 100 >= 11 && n % 100 <= 13) return "TH";
    switch (n % 10) {
        case 1: return "ST";
        case 2: return "ND";
        case 3: return "RD";
        default: return "TH";
    }
}

// An ISO 8601 week belongs to the year of its Thursday: the Thursday of the
// date's week (weeks start on Monday).
OraDateTime IsoThursday(const OraDateTime& v) {
    const long long days = DaysFromCivil(v.year, v.month, v.day);
    long long monday0 = (days + 3) % 7;  // 0 = Monday (1970-01-01 was a Thursday)
    if (monday0 < 0) monday0 += 7;
    OraDateTime thursday;
    CivilFromDays(days - monday0 + 3, thursday.year, thursday.month, thursday.day);
    return thursday;
}

// The ISO week (1 to 53).
int IsoWeek(const OraDateTime& v) {
    const OraDateTime t = IsoThursday(v);
    return (DayOfYear(t.year, t.month, t.day) - 1) / 7 + 1;
}

int WeekdayIndex(const OraDateTime& v) {  // 0 = Sunday
    long long days = DaysFromCivil(v.year, v.month, v.day);
    long long w = (days + 4) % 7;  // 1970-01-01 was a Thursday
    if (w < 0) w += 7;
    return static_cast<int>(w);
}

}  // namespace

bool ParseStoredDateTime(std::string_view s, OraDateTime& out) {
    auto num = [&](std::size_t pos, std::size_t len, int& v) {
        if (pos + len > s.size()) return false;
        int x = 0;
        for (std::size_t i = pos; i < pos + len; ++i) {
            if (!IsDigit(s[i])) return false;
            x = x * 10 + (s[i] - '0');
        }
        v = x;
        return true;
    };
    OraDateTime v;
    bool carry = false;
    if (s.size() < 10 || !num(0, 4, v.year) || (s[4] != '-' && s[4] != '/') || !num(5, 2, v.month) || s[7] != s[4] ||
        !num(8, 2, v.day))
        return false;
    std::size_t p = 10;
    if (p < s.size()) {
        if ((s[p] != ' ' && s[p] != 'T') || !num(p + 1, 2, v.hour) || p + 3 >= s.size() || s[p + 3] != ':' ||
            !num(p + 4, 2, v.minute))
            return false;
        p += 6;
        if (p < s.size()) {
            if (s[p] != ':' || !num(p + 1, 2, v.second)) return false;
            p += 3;
            if (p < s.size()) {
                if (s[p] != '.') return false;
                ++p;
                int nano = 0, n = 0;
                bool up = false;  // a tenth digit of 5 or more rounds the ninth up
                for (; p < s.size(); ++p, ++n) {
                    if (!IsDigit(s[p])) return false;
                    if (n < 9) nano = nano * 10 + (s[p] - '0');
                    if (n == 9) up = s[p] >= '5';
                }
                for (; n < 9; ++n) nano *= 10;
                v.nano = nano;
                v.hasFraction = true;
                if (up && ++v.nano == 1000000000) {
                    v.nano = 0;
                    carry = true;
                }
            }
        }
    }
    if (v.month < 1 || v.month > 12 || v.day < 1 || v.day > DaysInMonth(v.year, v.month) || v.hour > 23 ||
        v.minute > 59 || v.second > 59)
        return false;
    if (carry) {
        v = DateTimeFromSeconds(DateTimeToSeconds(v) + 1);  // nano 0
        v.hasFraction = true;
        if (v.year > 9999) return false;
    }
    out = v;
    return true;
}

bool RoundFraction(OraDateTime& v, int digits) {
    int unit = 1;
    for (int k = std::max(digits, 0); k < 9; ++k) unit *= 10;
    const long long nano = (static_cast<long long>(v.nano) + unit / 2) / unit * unit;
    if (nano < 1000000000) {
        v.nano = static_cast<int>(nano);
        return true;
    }
    const bool fraction = v.hasFraction;
    const int shown = v.fraction;
    v = DateTimeFromSeconds(DateTimeToSeconds(v) + 1);  // nano 0
    v.hasFraction = fraction;
    v.fraction = shown;
    return v.year <= 9999;
}

int DaysInMonth(int y, int m) {
    static constexpr int kLen[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return (m == 2 && IsLeap(y)) ? 29 : kLen[m - 1];
}

long long DateTimeToSeconds(const OraDateTime& v) {
    return DaysFromCivil(v.year, v.month, v.day) * 86400LL + v.hour * 3600LL + v.minute * 60LL + v.second;
}

OraDateTime DateTimeFromSeconds(long long seconds) {
    long long days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    OraDateTime v;
    CivilFromDays(days, v.year, v.month, v.day);
    v.hour = static_cast<int>(rest / 3600);
    v.minute = static_cast<int>(rest / 60 % 60);
    v.second = static_cast<int>(rest % 60);
    return v;
}

std::string StoredDateTimeText(const OraDateTime& v, bool timestamp) {
    return std::string(StoredDateTimeForm(v, timestamp).Text());
}

// As AppendPadded: a minus, then the digits filled with zeros to the width.
void StoredDateTimeForm::Put(long long value, int width) {
    char* const end = text_.data() + text_.size();
    char* p = text_.data() + size_;
    char digits[24];
    const char* const last = std::to_chars(digits, digits + sizeof digits, value < 0 ? -value : value).ptr;
    if (value < 0) *p++ = '-';
    for (auto n = last - digits; n < width && p < end; ++n) *p++ = '0';
    for (const char* d = digits; d < last && p < end; ++d) *p++ = *d;
    size_ = static_cast<std::size_t>(p - text_.data());
}

StoredDateTimeForm::StoredDateTimeForm(const OraDateTime& v, bool timestamp) {
    auto sep = [&](char c) { text_[size_++] = c; };
    Put(v.year, 4);
    sep('-');
    Put(v.month, 2);
    sep('-');
    Put(v.day, 2);
    sep(' ');
    Put(v.hour, 2);
    sep(':');
    Put(v.minute, 2);
    sep(':');
    Put(v.second, 2);
    if (timestamp) {
        // whole microseconds in six digits, else all nine
        sep('.');
        if (v.nano % 1000 == 0)
            Put(v.nano / 1000, 6);
        else
            Put(v.nano, 9);
    }
}

bool ParseDateByMask(std::string_view in, std::string_view mask, bool timestamp, const LocalTime& now,
                     OraDateTime& out, std::string& error) {
    OraDateMask compiled;
    ClockReading fixed(now);
    return CompileDateMask(mask, compiled, error) && ParseDateByMask(in, compiled, timestamp, fixed, out, error);
}

bool ParseDateByMask(std::string_view in, const OraDateMask& mask, bool timestamp, ClockReading& now, OraDateTime& out,
                     std::string& error) {
    DateReader reader{in, timestamp, now, error};
    for (const DtElem& e : mask.elems) {
        if (reader.AtEnd()) break;  // input shorter than the mask: the rest keeps its defaults
        if (!kParserOf[static_cast<std::size_t>(e.kind)](reader, e)) return false;
    }
    if (!reader.AtEnd()) return reader.Fail(kErrTrailing);
    return FinishDate(reader, out);
}

bool ParseDatetimeLiteral(std::string_view text, bool timestamp, OraDateTime& out, std::string& error) {
    if (timestamp && ParseStoredDateTime(text, out)) {
        out.hasFraction = true;
        return true;
    }
    std::vector<DtElem> elems;
    if (!CompileMaskElems(timestamp ? "YYYY-MM-DD HH24:MI:SS.FF" : "YYYY-MM-DD", elems, error)) return false;
    ClockReading none(LocalTime{1, 1, 1});
    DateReader reader{text, timestamp, none, error};
    for (std::size_t k = 0; k < elems.size(); ++k) {
        if (reader.AtEnd()) {
            // a DATE literal names its day; a TIMESTAMP's time may be left out
            if (!timestamp && k + 1 < elems.size()) return reader.Fail(kErrShort);
            break;
        }
        if (!kParserOf[static_cast<std::size_t>(elems[k].kind)](reader, elems[k])) return false;
    }
    if (!reader.AtEnd()) return reader.Fail(timestamp ? kErrTrailing : kErrLiteral);
    return FinishDate(reader, out);
}

bool CompileDateMask(std::string_view mask, OraDateMask& out, std::string& error) {
    out.elems.clear();
    return CompileMaskElems(mask, out.elems, error);
}

bool FormatDateByMask(const OraDateTime& v, std::string_view mask, std::string& out, std::string& error) {
    OraDateMask compiled;
    if (!CompileDateMask(mask, compiled, error)) return false;
    FormatDateByMask(v, compiled, out);
    return true;
}

void FormatDateByMask(const OraDateTime& v, const OraDateMask& mask, std::string& out) {
    const std::vector<DtElem>& elems = mask.elems;
    bool fill = true;
    out.clear();
    const int year = v.year < 0 ? -v.year : v.year;
    auto isoYear = [&v] { return std::abs(IsoThursday(v).year); };
    for (const DtElem& e : elems) {
        // A number element, with its suffix: 05TH, FIVE, FIFTH.
        auto number = [&](long long value, int width) {
            if (e.suffix == 'S' || e.suffix == 'B') {
                out += CaseLike(e.text, e.suffix == 'S' ? SpellNumber(value) : SpellOrdinal(value));
                return;
            }
            AppendPadded(out, value, width, fill);
            if (e.suffix == 'T') out += CaseLike(e.suffixText, OrdinalSuffix(value));
        };
        switch (e.kind) {
            case DtKind::Literal:
            case DtKind::Punct: out += e.text; break;
            case DtKind::FillMode: fill = !fill; break;
            case DtKind::ExactMode: break;
            case DtKind::SYYYY:
                out += v.year < 0 ? '-' : ' ';
                number(year, 4);
                break;
            case DtKind::YYYY:
            case DtKind::RRRR: number(year, 4); break;
            case DtKind::YCommaYYY: {
                std::string digits;
                AppendPadded(digits, year, 4, true);
                out += digits.substr(0, 1) + "," + digits.substr(1);
                break;
            }
            case DtKind::SCC:
                out += v.year < 0 ? '-' : ' ';
                number((year + 99) / 100, 2);
                break;
            case DtKind::CC: number((year + 99) / 100, 2); break;
            case DtKind::Era:
            case DtKind::EraDots: {
                const bool bc = v.year < 0;
                out += CaseLike(e.text, e.kind == DtKind::EraDots ? (bc ? "B.C." : "A.D.") : (bc ? "BC" : "AD"));
                break;
            }
            case DtKind::Radix: out += '.'; break;
            case DtKind::YYY: number(year % 1000, 3); break;
            case DtKind::YY:
            case DtKind::RR: number(year % 100, 2); break;
            case DtKind::Y: number(year % 10, 1); break;
            case DtKind::MM: number(v.month, 2); break;
            case DtKind::MON: out += CaseLike(e.text, std::string_view(kMonths[v.month - 1]).substr(0, 3)); break;
            case DtKind::MONTH: {
                std::string name = CaseLike(e.text, kMonths[v.month - 1]);
                if (fill) name.resize(9, ' ');
                out += name;
                break;
            }
            case DtKind::DD: number(v.day, 2); break;
            case DtKind::DDD: number(DayOfYear(v.year, v.month, v.day), 3); break;
            case DtKind::D: number(WeekdayIndex(v) + 1, 1); break;
            case DtKind::DY: out += CaseLike(e.text, std::string_view(kDays[WeekdayIndex(v)]).substr(0, 3)); break;
            case DtKind::DAY: {
                std::string name = CaseLike(e.text, kDays[WeekdayIndex(v)]);
                if (fill) name.resize(9, ' ');
                out += name;
                break;
            }
            case DtKind::HH24: number(v.hour, 2); break;
            case DtKind::HH12: number(v.hour % 12 == 0 ? 12 : v.hour % 12, 2); break;
            case DtKind::MI: number(v.minute, 2); break;
            case DtKind::SS: number(v.second, 2); break;
            case DtKind::SSSSS: number(v.hour * 3600 + v.minute * 60 + v.second, 5); break;
            case DtKind::FF: {
                std::string digits;
                AppendPadded(digits, v.nano, 9, true);
                out += digits.substr(0, static_cast<std::size_t>(e.digits > 0 ? e.digits : v.fraction));
                break;
            }
            case DtKind::Meridian:
            case DtKind::MeridianDots: {
                const bool pm = v.hour >= 12;
                std::string word = e.kind == DtKind::MeridianDots ? (pm ? "P.M." : "A.M.") : (pm ? "PM" : "AM");
                out += CaseLike(e.text, word);
                break;
            }
            case DtKind::Q: number((v.month - 1) / 3 + 1, 1); break;
            case DtKind::WW: number((DayOfYear(v.year, v.month, v.day) - 1) / 7 + 1, 2); break;
            case DtKind::W: number((v.day - 1) / 7 + 1, 1); break;
            case DtKind::J: number(DaysFromCivil(v.year, v.month, v.day) + 2440588, 7); break;
            case DtKind::IW: number(IsoWeek(v), 2); break;
            case DtKind::IYYY: number(isoYear(), 4); break;
            case DtKind::IYY: number(isoYear() % 1000, 3); break;
            case DtKind::IY: number(isoYear() % 100, 2); break;
            case DtKind::I: number(isoYear() % 10, 1); break;
        }
    }
}

// ---- numbers ----

namespace {

void Normalize(OraDecimal& d) {
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.pointPos -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    if (d.digits.empty()) {
        d.negative = false;
        d.pointPos = 0;
    }
}

}  // namespace

bool ParseOraDecimal(std::string_view s, OraDecimal& out) {
    std::size_t i = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < s.size() && blank(s[i])) ++i;
    OraDecimal d;
    d.digits.reserve(s.size() - i);  // grown once for a long number
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) d.negative = s[i++] == '-';
    bool any = false;
    int intDigits = 0;
    while (i < s.size() && IsDigit(s[i])) {
        d.digits += s[i++];
        ++intDigits;
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) {
            d.digits += s[i++];
            any = true;
        }
    }
    if (!any) return false;
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool negExp = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
        if (i >= s.size() || !IsDigit(s[i])) return false;
        while (i < s.size() && IsDigit(s[i])) {
            exponent = std::min(exponent * 10 + (s[i++] - '0'), 100000LL);
        }
        if (negExp) exponent = -exponent;
    }
    while (i < s.size() && blank(s[i])) ++i;
    if (i != s.size()) return false;
    d.pointPos = intDigits + static_cast<int>(exponent);
    Normalize(d);
    out = std::move(d);
    return true;
}

OraDecimal DecimalFromInt64(std::int64_t value) {
    OraDecimal d;
    d.negative = value < 0;
    unsigned long long mag = d.negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, mag);
    d.digits.assign(buf, res.ptr);
    d.pointPos = static_cast<int>(d.digits.size());
    Normalize(d);
    return d;
}

OraDecimal DecimalFromDouble(double value) {
    OraDecimal d;
    if (!(value == value) || value == 1.0 / 0.0 || value == -1.0 / 0.0) return d;  // NaN/Inf: no decimal
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    ParseOraDecimal(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)), d);
    return d;
}

std::string OraNumberText(const OraDecimal& d) {
    if (d.IsZero()) return "0";
    std::string out;
    if (d.negative) out += '-';
    const int n = static_cast<int>(d.digits.size());
    if (d.pointPos <= 0) {
        out += '.';
        out.append(static_cast<std::size_t>(-d.pointPos), '0');
        out += d.digits;
    } else if (d.pointPos >= n) {
        out += d.digits;
        out.append(static_cast<std::size_t>(d.pointPos - n), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.pointPos));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.pointPos), std::string::npos);
    }
    return out;
}

bool DecimalToInt64(const OraDecimal& d, std::int64_t& out) {
    if (d.IsZero()) {
        out = 0;
        return true;
    }
    if (d.pointPos < static_cast<int>(d.digits.size()) || d.pointPos > 19) return false;
    unsigned long long mag = 0;
    for (int i = 0; i < d.pointPos; ++i) {
        const int digit = i < static_cast<int>(d.digits.size()) ? d.digits[i] - '0' : 0;
        if (mag > (~0ULL - digit) / 10) return false;
        mag = mag * 10 + digit;
    }
    if (d.negative) {
        if (mag > 9223372036854775808ULL) return false;
        out = mag == 9223372036854775808ULL ? INT64_MIN : -static_cast<std::int64_t>(mag);
    } else {
        if (mag > 9223372036854775807ULL) return false;
        out = static_cast<std::int64_t>(mag);
    }
    return true;
}

double DecimalToDouble(const OraDecimal& d) {
    if (d.IsZero()) return 0.0;
    // "-0.DIGITSe-NNN" on the stack for a NUMBER's digits (the most frequent
    // conversion of a restore's rows); longer ones in a string.
    std::array<char, 64> buffer;
    std::string longer;
    const std::size_t size = d.digits.size() + 16;
    char* const start = size <= buffer.size() ? buffer.data() : (longer.resize(size), longer.data());
    char* p = start;
    if (d.negative) *p++ = '-';
    *p++ = '0';
    *p++ = '.';
    p = std::copy(d.digits.begin(), d.digits.end(), p);
    *p++ = 'e';
    p = std::to_chars(p, start + size, d.pointPos).ptr;
    double v = 0.0;
    std::from_chars(start, p, v);
    return v;
}

bool DecimalToExactDouble(const OraDecimal& d, double& out) {
    const double v = DecimalToDouble(d);
    const OraDecimal back = DecimalFromDouble(v);
    if (back.negative != d.negative || back.digits != d.digits || back.pointPos != d.pointPos) return false;
    out = v;
    return true;
}

namespace {

// Rounds to the first keep digits (half away from zero); zero when keep < 0.
void KeepDigits(OraDecimal& d, int keep) {
    if (d.IsZero() || keep >= static_cast<int>(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
    } else {
        const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
        d.digits.resize(static_cast<std::size_t>(keep));
        if (up) {
            int k = keep - 1;
            while (k >= 0 && d.digits[static_cast<std::size_t>(k)] == '9') d.digits[static_cast<std::size_t>(k--)] = '0';
            if (k >= 0) {
                ++d.digits[static_cast<std::size_t>(k)];
            } else {
                d.digits.insert(d.digits.begin(), '1');
                ++d.pointPos;
            }
        }
    }
    Normalize(d);
}

// X masks: the value rounded to a whole number, in hexadecimal right-aligned
// in the mask's width (0 positions filled with zeros); '#' for a negative or
// too large value. Lower-case x gives lower-case digits.
bool FormatHex(const OraDecimal& value, const OraNumberMask& m, std::string& out) {
    const std::string_view mask = m.hex;
    const bool fm = m.fm;
    OraDecimal d = value;
    KeepDigits(d, d.pointPos);
    std::string dec;  // decimal digits of the whole number
    for (int k = 0; k < d.pointPos; ++k) dec += k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
    const bool lower = mask.find('x') != std::string_view::npos;
    std::string hex;
    while (!dec.empty()) {
        std::string quotient;
        int rest = 0;
        for (char c : dec) {
            rest = rest * 10 + (c - '0');
            if (!quotient.empty() || rest / 16) quotient += static_cast<char>('0' + rest / 16);
            rest %= 16;
        }
        hex += (lower ? "0123456789abcdef" : "0123456789ABCDEF")[rest];
        dec = quotient;
    }
    if (hex.empty()) hex = "0";
    std::reverse(hex.begin(), hex.end());
    const std::size_t width = mask.size();
    if (d.negative || hex.size() > width) {
        out.assign(width + 1, '#');
        return true;
    }
    // A mask starting with 0 fills with zeros, any other with blanks; the
    // sign's place comes first, dropped with FM like every blank.
    std::string number = hex;
    if (number.size() < width) number.insert(0, width - number.size(), mask[0] == '0' ? '0' : ' ');
    if (fm) number.erase(0, number.find_first_not_of(' '));
    else number.insert(0, " ");
    out = number;
    return true;
}

// 9.99EEEE: one digit before the point, the mask's fraction digits after it,
// then E+nn (three digits from 100 on).
bool FormatScientific(const OraDecimal& value, const OraNumberMask& m, std::string& out) {
    const int frac = static_cast<int>(m.fracPart.size());
    const bool fm = m.fm, leadSign = m.leadSign;
    OraDecimal d = value;
    KeepDigits(d, 1 + frac);
    int exponent = d.IsZero() ? 0 : d.pointPos - 1;
    std::string mantissa(1, d.IsZero() ? '0' : d.digits[0]);
    if (frac > 0) {
        mantissa += '.';
        for (int k = 1; k <= frac; ++k) mantissa += k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
    }
    std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    if (e.size() < 2) e.insert(0, "0");
    std::string number = (d.negative ? "-" : leadSign ? "+" : fm ? "" : " ") + mantissa + "E" + (exponent < 0 ? "-" : "+") + e;
    out = number;
    return true;
}

// ---- to_char by a plain mask ----

// The value rounded to the mask's fraction places (half away from zero): the
// digits before the point, and one after it for each place.
struct PlacedDigits {
    std::string whole, fraction;
    bool negative = false;
};

PlacedDigits RoundToPlaces(const OraDecimal& value, int fracSlots) {
    OraDecimal d = value;
    KeepDigits(d, d.pointPos + fracSlots);
    PlacedDigits p;
    p.negative = d.negative;
    for (int k = 0; k < d.pointPos; ++k) p.whole += k < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(k)] : '0';
    for (int k = 0; k < fracSlots; ++k) {
        const int idx = d.pointPos + k;
        p.fraction += (idx >= 0 && idx < static_cast<int>(d.digits.size())) ? d.digits[static_cast<std::size_t>(idx)] : '0';
    }
    return p;
}

// The places before the point, filled right to left: a digit, else a zero
// from the mask's first 0 on, else a blank; a group separator stands where
// more digits or zeros follow to its left, else a blank. Oracle prints a
// zero units digit when nothing else shows and the mask has no fraction.
std::string WholePlaces(std::string_view places, std::string_view digits, bool fractionPlaces) {
    const std::size_t firstZero = places.find('0');
    int di = static_cast<int>(digits.size()) - 1;
    bool printedAny = false;
    std::string rev;
    for (int k = static_cast<int>(places.size()) - 1; k >= 0; --k) {
        const char m = places[static_cast<std::size_t>(k)];
        const bool forced = firstZero != std::string_view::npos && static_cast<std::size_t>(k) >= firstZero;
        if (m == ',') {
            const bool more = di >= 0 || (firstZero != std::string_view::npos && static_cast<std::size_t>(k) > firstZero);
            rev += more ? ',' : ' ';
            continue;
        }
        if (di >= 0) {
            rev += digits[static_cast<std::size_t>(di--)];
            printedAny = true;
        } else if (forced) {
            rev += '0';
            printedAny = true;
        } else {
            rev += ' ';
        }
    }
    if (!printedAny && !fractionPlaces && !rev.empty()) {
        for (char& c : rev)
            if (c == ' ') {
                c = '0';
                break;
            }
    }
    std::reverse(rev.begin(), rev.end());
    return rev;
}

// The places after the point; fill mode drops trailing zeros in 9 places.
std::string FractionPlaces(std::string_view places, std::string digits, bool fm) {
    if (fm) {
        const std::size_t lastZeroSlot = places.rfind('0');
        const std::size_t minLen = lastZeroSlot == std::string_view::npos ? 0 : lastZeroSlot + 1;
        while (digits.size() > minLen && digits.back() == '0') digits.pop_back();
    }
    return digits;
}

// The sign and the currency go right before the first non-blank, a trailing
// sign (S, MI, PR) after the number; a positive value without a sign element
// keeps a blank for the sign.
void AddSignAndCurrency(std::string& number, const OraNumberMask& m, bool neg) {
    std::size_t firstChar = number.find_first_not_of(' ');
    if (firstChar == std::string::npos) firstChar = number.size();
    const bool trailing = m.trailSign || m.trailMi || m.trailPr;
    std::string prefix;
    if (m.leadSign) prefix += neg ? '-' : '+';
    else if (!trailing && neg) prefix += '-';
    if (m.trailPr && neg) prefix += '<';
    if (m.dollar) prefix += '$';
    if (!m.currency.empty()) prefix += m.currency;
    number.insert(firstChar, prefix);
    // The currency's field holds 10 characters; the sign is one of them.
    if (!m.currency.empty() && !m.fm) number.insert(0, std::string(9, ' '));
    if (m.trailSign) number += neg ? '-' : '+';
    if (m.trailMi) number += neg ? '-' : ' ';
    if (m.trailPr) number += neg ? '>' : ' ';
    if (!m.leadSign && !trailing && !neg) number.insert(0, " ");
}

// Fill mode trims the blanks; else the text keeps the mask's fixed width,
// blanks from the left where a sign place was not used.
void FitWidth(std::string& number, bool fm, int width) {
    if (fm) {
        const std::size_t a = number.find_first_not_of(' ');
        const std::size_t b = number.find_last_not_of(' ');
        number = a == std::string::npos ? std::string() : number.substr(a, b - a + 1);
    } else {
        while (static_cast<int>(number.size()) < width) number.insert(number.begin(), ' ');
    }
}

// 9 0 , . $ L S MI PR: the digits in the places, '#' over the whole width
// when the whole part has more digits than places.
bool FormatPlain(const OraDecimal& value, const OraNumberMask& m, std::string& out) {
    const int intSlots = static_cast<int>(std::count_if(m.intPart.begin(), m.intPart.end(), [](char c) { return c != ','; }));
    const int fracSlots = static_cast<int>(m.fracPart.size());
    const PlacedDigits digits = RoundToPlaces(value, fracSlots);
    const std::size_t bodySize = m.intPart.size() + (m.point ? 1 + m.fracPart.size() : 0);
    const int width = static_cast<int>(bodySize) + (m.dollar ? 1 : 0) + 1;
    if (static_cast<int>(digits.whole.size()) > intSlots) {
        out.assign(static_cast<std::size_t>(width), '#');
        return true;
    }
    std::string number = WholePlaces(m.intPart, digits.whole, fracSlots > 0);
    if (m.point) {
        number += '.';
        number += FractionPlaces(m.fracPart, digits.fraction, m.fm);
    }
    AddSignAndCurrency(number, m, digits.negative);
    FitWidth(number, m.fm, width);
    out = number;
    return true;
}

// The formatter of each form of mask, found by index when a number is shown.
using NumberFormatter = bool (*)(const OraDecimal&, const OraNumberMask&, std::string&);
struct NumberFormSpec {
    OraNumberMask::Kind kind;
    NumberFormatter format;
};
constexpr NumberFormSpec kNumberForms[] = {
    {OraNumberMask::Kind::Plain, FormatPlain},
    {OraNumberMask::Kind::Hex, FormatHex},
    {OraNumberMask::Kind::Scientific, FormatScientific},
};
constexpr auto kFormatterOf = [] {
    std::array<NumberFormatter, static_cast<std::size_t>(OraNumberMask::Kind::Scientific) + 1> formatters{};
    for (const NumberFormSpec& spec : kNumberForms) formatters[static_cast<std::size_t>(spec.kind)] = spec.format;
    return formatters;
}();
static_assert(std::ranges::none_of(kFormatterOf, [](NumberFormatter f) { return f == nullptr; }),
              "a form of number mask without a formatter");

}  // namespace

bool FormatNumberByMask(const OraDecimal& value, std::string_view maskText, std::string& out, std::string& error) {
    OraNumberMask mask;
    if (!CompileNumberMask(maskText, mask, error)) return false;
    return kFormatterOf[static_cast<std::size_t>(mask.kind)](value, mask, out);
}

}  // namespace oradialect

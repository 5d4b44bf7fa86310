// Every declared type against every other, in every place a comparison or an
// order happens, through the client connection; each answer checked against a
// model of a server's comparison rules written here from the documented rules
// (the table below, kept the same in docs/store.md), not from the store's code.
//
// Values are generated, seeded, across each type's domain: both ends, equal
// values written differently, blanks, NULLs, and a few random ones. The run is
// bounded for CI; VELMO_MATRIX_LONG=1 generates more values per type and
// VELMO_MATRIX_SEED=n picks another seed.
#include "OracleSqlFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- the type table ----
//
// | type          | stores                                   | compares with                            |
// |---------------|------------------------------------------|------------------------------------------|
// | NUMBER        | the decimal                              | a number by value; BINARY_FLOAT /        |
// | NUMBER(p,s)   | the decimal rounded to s places          |   BINARY_DOUBLE converted to that type   |
// | INTEGER       | the decimal rounded to a whole number    |   (DOUBLE > FLOAT > NUMBER); a text      |
// | FLOAT(p)      | the decimal, to its significant digits   |   converted to a number                  |
// | BINARY_DOUBLE | the nearest double                       | a NUMBER converted to double             |
// | BINARY_FLOAT  | the nearest float                        | a NUMBER converted to float, a double as |
// |               |                                          |   double                                 |
// | CHAR(n)/NCHAR | the text padded with blanks to n         | a CHAR or text literal blank-padded; a   |
// |               |                                          |   VARCHAR2 as stored; a number as one    |
// | VARCHAR2 /    | the text                                 | a text as stored (nonpadded); a number   |
// | NVARCHAR2     |                                          |   as a number (ORA-01722 when none)      |
// | DATE          | the instant, to the second               | a DATE or TIMESTAMP as a TIMESTAMP; a    |
// | TIMESTAMP(p)  | the instant, rounded to p digits         |   number: ORA-00932                      |
// | RAW           | the bytes                                | a RAW byte by byte                       |
// | CLOB          | the text                                 | nothing: ORA-00932 (UNION ALL takes it)  |
//
// A compound query's column has its branches' common type: the higher number
// type, a TIMESTAMP, and for CHARs of other lengths a VARCHAR2; a text beside a
// number or a date is ORA-01790. A join USING a column of two types a server
// converts to compare is refused by the store (ORA-03001).
// DECODE meets x and each search in the first search's type (numbers: the
// highest number type among its arguments), texts unpadded, NULL matching NULL;
// NULLIF, GREATEST and LEAST meet their arguments as a comparison does.
// '' is NULL for every type; a NULL compares as unknown, and equal to NULL only
// in set operators, DISTINCT and GROUP BY (and DECODE).
enum class Family { Number, Text, Datetime, Raw };

struct MatrixType {
    const char* name;      // the table is M_<name>
    const char* declared;  // the column's type
    Family family;
    char binary = 0;    // numbers: 'D' BINARY_DOUBLE, 'F' BINARY_FLOAT, 0 a decimal
    int scale = -1;     // numbers: the places kept after the point; -1 all
    int length = 0;     // texts: n of CHAR(n); 0 a varying text
    int fraction = -1;  // datetimes: the fractional digits kept; -1 DATE
    bool literal = false;
    bool lob = false;  // compared, ordered, grouped and keyed nowhere: ORA-00932
};

const MatrixType kTypes[] = {
    {"NUM", "NUMBER", Family::Number},
    {"N52", "NUMBER(5,2)", Family::Number, 0, 2},
    {"INT", "INTEGER", Family::Number, 0, 0},
    {"FLT", "FLOAT(126)", Family::Number},
    {"BD", "BINARY_DOUBLE", Family::Number, 'D'},
    {"BF", "BINARY_FLOAT", Family::Number, 'F'},
    {"C5", "CHAR(5)", Family::Text, 0, -1, 5},
    {"C3", "CHAR(3)", Family::Text, 0, -1, 3},
    {"NC4", "NCHAR(4)", Family::Text, 0, -1, 4},
    {"V10", "VARCHAR2(10)", Family::Text},
    {"NV8", "NVARCHAR2(8)", Family::Text},
    {"VN", "VARCHAR2(24)", Family::Text},  // texts that are numbers
    {"CL", "CLOB", Family::Text, 0, -1, 0, -1, false, true},
    {"DT", "DATE", Family::Datetime},
    {"TS", "TIMESTAMP", Family::Datetime, 0, -1, 0, 6},
    {"TS0", "TIMESTAMP(0)", Family::Datetime, 0, -1, 0, 0},
    {"TS3", "TIMESTAMP(3)", Family::Datetime, 0, -1, 0, 3},
    {"TS9", "TIMESTAMP(9)", Family::Datetime, 0, -1, 0, 9},
    {"RW", "RAW(4)", Family::Raw},
};

// Literals written in a statement: a number literal is a NUMBER; a text
// literal compares blank-padded with a CHAR.
const MatrixType kNumberLiteral{"", "NUMBER", Family::Number, 0, -1, 0, -1, true};
const MatrixType kTextLiteral{"", "CHAR", Family::Text, 0, -1, 0, -1, true};

// ---- exact decimals ----

// A decimal text ("-0012.50", " 1", "15E-1") in its one form ("-12.5", "1",
// "1.5", "0"); nullopt when it is no number.
std::optional<std::string> Canonical(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    std::string digits;
    long point = -1, exponent = 0;
    std::size_t i = 0;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits += s[i];
        else if (s[i] == '.' && point < 0) point = static_cast<long>(digits.size());
        else break;
    }
    if (digits.empty()) return std::nullopt;
    if (i < s.size()) {
        if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
        char* end = nullptr;
        const std::string rest(s.substr(i + 1));
        exponent = std::strtol(rest.c_str(), &end, 10);
        if (rest.empty() || *end) return std::nullopt;
    }
    long at = (point < 0 ? static_cast<long>(digits.size()) : point) + exponent;  // digits before the point
    const std::size_t lead = std::min(digits.find_first_not_of('0'), digits.size());
    digits.erase(0, lead);
    at -= static_cast<long>(lead);
    while (!digits.empty() && digits.back() == '0' && static_cast<long>(digits.size()) > at) digits.pop_back();
    if (digits.empty()) return std::string("0");
    std::string out = negative ? "-" : "";
    const long n = static_cast<long>(digits.size());
    if (at <= 0) out += "0." + std::string(static_cast<std::size_t>(-at), '0') + digits;
    else if (at >= n) out += digits + std::string(static_cast<std::size_t>(at - n), '0');
    else out += digits.substr(0, static_cast<std::size_t>(at)) + "." + digits.substr(static_cast<std::size_t>(at));
    return out;
}

int CompareDecimal(const std::string& a, const std::string& b) {
    const bool na = a[0] == '-', nb = b[0] == '-';
    if (na != nb) return na ? -1 : 1;
    auto split = [](std::string_view v) {
        if (v[0] == '-') v.remove_prefix(1);
        const std::size_t dot = v.find('.');
        std::string_view whole = v.substr(0, dot), frac = dot == std::string_view::npos ? "" : v.substr(dot + 1);
        if (whole == "0") whole = "";
        return std::pair{whole, frac};
    };
    const auto [wa, fa] = split(a);
    const auto [wb, fb] = split(b);
    int c = wa.size() != wb.size() ? (wa.size() < wb.size() ? -1 : 1) : wa.compare(wb);
    if (c == 0) c = fa.compare(fb);
    c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    return na ? -c : c;
}

// Rounded to `scale` places, half away from zero.
std::string RoundDecimal(const std::string& v, int scale) {
    const std::size_t dot = v.find('.');
    if (dot == std::string::npos || v.size() - dot - 1 <= static_cast<std::size_t>(scale)) return v;
    const bool negative = v[0] == '-';
    std::string kept = v.substr(negative ? 1 : 0, dot - (negative ? 1 : 0)) + v.substr(dot + 1, static_cast<std::size_t>(scale));
    if (v[dot + 1 + static_cast<std::size_t>(scale)] >= '5') {
        std::size_t k = kept.size();
        while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
        if (k == 0) kept.insert(kept.begin(), '1');
        else ++kept[k - 1];
    }
    std::string text = kept.substr(0, kept.size() - static_cast<std::size_t>(scale));
    if (scale > 0) text += "." + kept.substr(kept.size() - static_cast<std::size_t>(scale));
    return *Canonical((negative ? "-" : "") + text);
}

// ---- values ----

// A stored value as the model knows it.
struct ModelValue {
    bool null = true;
    std::string dec;   // a number: its decimal; a text: its stored text; a datetime: "YYYY-MM-DD HH:MM:SS.fffffffff"; a RAW: hex
    double bin = 0;    // a BINARY_DOUBLE or BINARY_FLOAT: the binary value
};

struct Row {
    int id = 0;
    std::string literal;  // as inserted
    ModelValue value;
    std::string error = {};  // a value past the type's domain: the error its insert gives
};

// "YYYY-MM-DD HH:MM:SS[.f...]" rounded to `digits` fractional digits, in the
// model's form (nine digits).
std::string Instant(const std::string& text, int digits) {
    std::string head = text.substr(0, 19);
    std::string frac = text.size() > 20 ? text.substr(20) : "";
    frac.resize(9, '0');
    const std::size_t keep = static_cast<std::size_t>(std::max(digits, 0));
    std::string kept = frac.substr(0, keep);
    if (keep < 9 && frac[keep] >= '5') {
        std::size_t k = kept.size();
        while (k > 0 && kept[k - 1] == '9') kept[--k] = '0';
        if (k > 0) {
            ++kept[k - 1];
        } else {  // carried into the seconds (the generated values stop below 59)
            const int seconds = std::stoi(head.substr(17, 2)) + 1;
            head.replace(17, 2, std::string(seconds < 10 ? "0" : "") + std::to_string(seconds));
        }
    }
    kept.resize(9, '0');
    return head + "." + kept;
}

ModelValue NumberValue(const MatrixType& t, const std::string& literal) {
    ModelValue v;
    const std::optional<std::string> c = Canonical(literal);
    if (!c) return v;
    v.null = false;
    v.dec = t.scale >= 0 ? RoundDecimal(*c, t.scale) : *c;
    // a NUMBER holds nothing smaller than 1E-130: 0
    const std::size_t point = v.dec.find("0.");
    if (!t.binary && point <= 1 && v.dec.find_first_not_of('0', point + 2) - (point + 2) >= 130) v.dec = "0";
    if (t.binary == 'D') v.bin = std::strtod(v.dec.c_str(), nullptr);
    if (t.binary == 'F') v.bin = std::strtof(v.dec.c_str(), nullptr);
    return v;
}

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
    return out + "'";
}

std::string DatetimeLiteral(const MatrixType& t, const std::string& text) {
    if (t.fraction < 0) return "to_date('" + text.substr(0, 19) + "', 'YYYY-MM-DD HH24:MI:SS')";
    return "timestamp '" + text + "'";
}

// The values of one type: fixed ones across the domain, then `extra` random ones.
std::vector<Row> MakeRows(const MatrixType& t, int firstId, int extra, std::mt19937& random) {
    std::vector<std::string> numbers, texts, instants, raws;
    std::vector<std::pair<std::string, std::string>> past;  // literal, error
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    const auto digits = [&](int n) {
        std::string s;
        for (int k = 0; k < n; ++k) s += static_cast<char>('0' + pick(10));
        return s;
    };
    // a random decimal of up to `whole` digits before the point and `frac` after,
    // sometimes written with leading or trailing zeros
    const auto randomDecimal = [&](int whole, int frac) {
        std::string s = (pick(3) == 0 ? "-" : "") + (pick(4) == 0 ? std::string("00") : "") + digits(1 + pick(whole));
        if (frac > 0 && pick(2)) s += "." + digits(1 + pick(frac)) + (pick(3) == 0 ? "00" : "");
        return s;
    };
    switch (t.family) {
        case Family::Number:
            if (t.binary == 'F') {
                numbers = {"0.5", "1", "-2", "16777216", "1.0", "16777217", "0.1"};
                for (int k = 0; k < extra; ++k) numbers.push_back(std::to_string(pick(1 << 12) - (1 << 11)) + (pick(2) ? ".5" : ""));
            } else if (t.binary == 'D') {
                numbers = {"12345678901234567", "12345678901234568", "0.1", "1", "-1", "0.5", "16777217", "1.5e10"};
                for (int k = 0; k < extra; ++k) numbers.push_back(randomDecimal(15, 6));
            } else if (t.scale == 2) {
                numbers = {"999.99", "-999.99", "1", "1.00", "0.5", "1.005", "-0.004"};
                past = {{"1000", "ORA-01438"}, {"-999.995", "ORA-01438"}};
                for (int k = 0; k < extra; ++k) numbers.push_back(randomDecimal(3, 3));
            } else if (t.scale == 0) {
                numbers = {"0", "1", "-1", "12345678901234567890", "16777217", "1.5", "-1.5", "0.4"};
                for (int k = 0; k < extra; ++k) numbers.push_back(randomDecimal(19, 2));
            } else if (std::string_view(t.name) == "FLT") {
                numbers = {"1", "0.5", "-1", "123.456", "1.000", "9223372036854775807", "12345678901234567"};
                for (int k = 0; k < extra; ++k) numbers.push_back(randomDecimal(20, 5));
            } else {
                numbers = {"0", "1", "1.0", "-1", "0.5", ".50", "12345678901234567", "12345678901234567.5",
                           "-12345678901234567890", "99999999999999999999999999999999999999", "-1e125",
                           "0.0000000000000000000001", "16777217", "0.1", "9.99e125", "1e-130", "1e-131"};
                past = {{"1e126", "ORA-01426"}, {"-1e126", "ORA-01426"}};
                for (int k = 0; k < extra; ++k) numbers.push_back(randomDecimal(24, 12));
            }
            break;
        case Family::Text:
            if (std::string_view(t.name) == "VN") {
                texts = {" 1", "1.0", "-5", "12345678901234567", "0.5", "16777217", "1e3"};
                for (int k = 0; k < extra; ++k) texts.push_back(randomDecimal(6, 3));
            } else {
                const int n = t.length ? t.length : (std::string_view(t.name) == "NV8" ? 8 : 10);
                texts = {"ab", "ab ", " ", "a", "abc", "b", std::string(static_cast<std::size_t>(n), 'b')};
                if (t.length) past = {{std::string(static_cast<std::size_t>(n) + 1, 'a'), "ORA-12899"}};
                for (int k = 0; k < extra; ++k) {
                    std::string s;
                    for (int len = 1 + pick(n); len > 0; --len) s += "ab "[pick(3)];
                    texts.push_back(s);
                }
            }
            texts.push_back("");
            break;
        case Family::Datetime:
            if (t.fraction < 0) {
                instants = {"2020-01-01 00:00:00", "2020-01-01 00:00:01", "1999-12-31 23:59:59", "0001-01-01 00:00:00",
                            "9999-12-31 23:59:59"};
            } else {
                instants = {"2020-01-01 00:00:00", "2020-01-01 00:00:00.5", "2020-01-01 00:00:00.000001",
                            "2020-01-01 00:00:00.000000001", "2020-01-01 00:00:00.4", "2020-01-01 00:00:00.9996",
                            "2020-01-01 00:00:01", "9999-12-31 23:59:59.000999"};
            }
            for (int k = 0; k < extra; ++k) {
                std::string s = "2020-01-01 00:00:0" + std::to_string(pick(3));
                if (t.fraction >= 0 && pick(2)) {
                    s += ".";
                    for (int len = 1 + pick(9); len > 0; --len) s += "059"[pick(3)];
                }
                instants.push_back(s);
            }
            break;
        case Family::Raw:
            raws = {"00", "0A0B", "0a0b", "0A", "FF", "FFFFFFFF", "0A0B00"};
            past = {{"0102030405", "ORA-12899"}};
            break;
    }
    std::vector<Row> rows;
    int id = firstId;
    for (const std::string& n : numbers) {
        Row r{id++, t.family == Family::Text ? Quoted(n) : n, NumberValue(t, n)};
        rows.push_back(r);
    }
    for (const std::string& s : texts) {
        Row r{id++, Quoted(s), {}};
        if (!s.empty()) {
            r.value.null = false;
            r.value.dec = s;
            if (t.length && s.size() < static_cast<std::size_t>(t.length)) r.value.dec.resize(static_cast<std::size_t>(t.length), ' ');
        }
        rows.push_back(r);
    }
    for (const std::string& s : instants)
        rows.push_back({id++, DatetimeLiteral(t, s), {false, Instant(s, t.fraction < 0 ? 0 : t.fraction)}});
    for (const std::string& s : raws) {
        std::string upper = s;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        rows.push_back({id++, "hextoraw('" + s + "')", {false, upper}});
    }
    rows.push_back({id++, "NULL", {}});
    for (const auto& [literal, error] : past)
        rows.push_back({id++, t.family == Family::Raw ? "hextoraw('" + literal + "')" : t.family == Family::Text ? Quoted(literal) : literal,
                        {}, error});
    return rows;
}

// ---- the model's comparison ----

// What comparing a value of type a with one of type b gives: a server's
// conversion, or the error it raises.
enum class Pairing { Compare, InvalidNumber, Inconsistent, Untested };

Pairing PairingOf(const MatrixType& a, const MatrixType& b) {
    if (a.lob || b.lob) {
        const Family other = a.lob ? b.family : a.family;
        return other == Family::Text || other == Family::Number ? Pairing::Inconsistent : Pairing::Untested;
    }
    if (a.family == b.family) return Pairing::Compare;
    const MatrixType& text = a.family == Family::Text ? a : b;
    const MatrixType& other = a.family == Family::Text ? b : a;
    if (text.family == Family::Text && other.family == Family::Number)
        return std::string_view(text.name) == "VN" || text.literal ? Pairing::Compare : Pairing::InvalidNumber;
    if (a.family == Family::Datetime && b.family == Family::Number) return Pairing::Inconsistent;
    if (b.family == Family::Datetime && a.family == Family::Number) return Pairing::Inconsistent;
    return Pairing::Untested;
}

// Two types whose values a server converts, with a change of value, to meet:
// a decimal and a binary number, a text and a number, a DATE and a TIMESTAMP,
// CHARs of different lengths (a float is a double already).
bool NeedsConversion(const MatrixType& a, const MatrixType& b) {
    if (a.family != b.family) return true;
    if (a.family == Family::Number) return (a.binary == 0) != (b.binary == 0);
    if (a.family == Family::Datetime) return (a.fraction < 0) != (b.fraction < 0);
    return a.family == Family::Text && a.length && b.length && a.length != b.length;
}

bool Padded(const MatrixType& t) { return t.family == Family::Text && (t.length > 0 || t.literal); }

// <0, 0 or >0; nullopt when either is NULL.
std::optional<int> Compare(const MatrixType& ta, const ModelValue& a, const MatrixType& tb, const ModelValue& b) {
    if (a.null || b.null) return std::nullopt;
    const bool numeric = ta.family == Family::Number || tb.family == Family::Number;
    if (numeric) {
        const char binary = ta.binary == 'D' || tb.binary == 'D' ? 'D' : (ta.binary == 'F' || tb.binary == 'F' ? 'F' : 0);
        const std::string da = ta.family == Family::Text ? *Canonical(a.dec) : a.dec;
        const std::string db = tb.family == Family::Text ? *Canonical(b.dec) : b.dec;
        if (binary == 'D') {
            const double x = ta.binary ? a.bin : std::strtod(da.c_str(), nullptr);
            const double y = tb.binary ? b.bin : std::strtod(db.c_str(), nullptr);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        if (binary == 'F') {
            const float x = ta.binary ? static_cast<float>(a.bin) : std::strtof(da.c_str(), nullptr);
            const float y = tb.binary ? static_cast<float>(b.bin) : std::strtof(db.c_str(), nullptr);
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        return CompareDecimal(da, db);
    }
    std::string x = a.dec, y = b.dec;
    const bool padded = ta.family == Family::Text && Padded(ta) && Padded(tb);
    if (padded) {
        x.resize(std::max(x.size(), y.size()), ' ');
        y.resize(x.size(), ' ');
    }
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The type of a compound query's column whose branches are of types a and b
// (of one family): the higher number type, a TIMESTAMP, and for texts of
// other types or lengths a VARCHAR2.
const MatrixType kVaryingText{"", "VARCHAR2", Family::Text};

const MatrixType& CommonType(const MatrixType& a, const MatrixType& b) {
    if (a.family == Family::Number) return b.binary == 'D' || (b.binary == 'F' && a.binary != 'D') ? b : a;
    if (a.family == Family::Datetime) return a.fraction >= 0 ? a : b;
    if (a.family == Family::Text && a.length != b.length) return kVaryingText;
    return a;
}

// A value of type t as the common type c holds it.
ModelValue AsType(const MatrixType& t, const ModelValue& v, const MatrixType& c) {
    ModelValue out = v;
    if (v.null || c.binary == t.binary || t.binary) return out;  // a float is a double already
    if (c.binary == 'D') out.bin = std::strtod(v.dec.c_str(), nullptr);
    if (c.binary == 'F') out.bin = std::strtof(v.dec.c_str(), nullptr);
    return out;
}

// ---- the run ----

struct Table {
    const MatrixType* type;
    std::vector<Row> rows;  // those stored (no error), in id order
    std::vector<Row> past;  // values past the domain
};

std::string Ids(const std::vector<std::vector<int>>& rows) {
    std::string out;
    for (const std::vector<int>& r : rows) {
        for (std::size_t k = 0; k < r.size(); ++k) out += (k ? "|" : "") + std::to_string(r[k]);
        out += ';';
    }
    return out;
}

// The rows one answer lacks and has beyond the other, or both answers when one is no rows.
std::string Difference(const std::string& expected, const std::string& got) {
    if (expected.rfind("ORA-", 0) == 0 || got.rfind("ORA-", 0) == 0 || got.rfind("ok", 0) == 0 || expected.size() < 60)
        return "expected " + expected + "\n    got      " + got;
    const auto rows = [](const std::string& text) {
        std::vector<std::string> out;
        for (std::size_t at = 0, end; (end = text.find(';', at)) != std::string::npos; at = end + 1) out.push_back(text.substr(at, end - at));
        return out;
    };
    const std::vector<std::string> want = rows(expected), have = rows(got);
    std::string missing, extra;
    for (const std::string& r : want)
        if (std::find(have.begin(), have.end(), r) == have.end()) missing += r + ";";
    for (const std::string& r : have)
        if (std::find(want.begin(), want.end(), r) == want.end()) extra += r + ";";
    if (missing.empty() && extra.empty()) return "the same rows in another order";
    return "missing " + missing + "\n    extra   " + extra;
}

class TypeMatrix : public OracleSqlTest {
protected:
    void SetUp() override {
        OracleSqlTest::SetUp();
        const char* longRun = std::getenv("VELMO_MATRIX_LONG");
        const char* seedText = std::getenv("VELMO_MATRIX_SEED");
        seed_ = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261215u;
        extra_ = longRun && *longRun == '1' ? 12 : 3;
    }

    std::string Run(const std::string& sql) {
        ++cases_;
        return U16ToUtf8(Answer(Utf8ToU16(sql)));
    }

    void Expect(const std::string& sql, const std::string& expected) {
        const std::string got = Run(sql);
        const bool error = expected.rfind("ORA-", 0) == 0;
        if (error ? got.rfind(expected, 0) == 0 : got == expected) return;
        if (failures_.size() < 400) failures_.push_back(sql + "\n    " + Difference(expected, got));
        ++failed_;
    }

    void MakeTables() {
        std::mt19937 random(seed_);
        int first = 1000;
        for (const MatrixType& t : kTypes) {
            const std::string table = std::string("M_") + t.name;
            Exec(c_, Utf8ToU16("create table " + table + " (ID number(6) primary key, V " + t.declared + ")"));
            if (!t.lob) Exec(c_, Utf8ToU16("create index " + table + "_V on " + table + " (V)"));
            Table made{&t, {}, {}};
            for (Row& r : MakeRows(t, first, extra_, random)) {
                const std::string insert = "insert into " + table + " values (" + std::to_string(r.id) + ", " + r.literal + ")";
                if (!r.error.empty()) {
                    Expect(insert, r.error);
                    made.past.push_back(r);
                } else {
                    Expect(insert, "ok 1");
                    made.rows.push_back(r);
                }
            }
            tables_.push_back(std::move(made));
            first += 1000;
        }
    }

    const Table& Named(std::string_view name) const {
        return *std::find_if(tables_.begin(), tables_.end(), [&](const Table& t) { return t.type->name == name; });
    }

    unsigned seed_ = 0;
    int extra_ = 0;
    long cases_ = 0;
    long failed_ = 0;
    std::vector<std::string> failures_;
    std::vector<Table> tables_;
};

const char* const kOperators[] = {"=", "<>", "<", "<=", ">", ">="};

bool Holds(std::optional<int> c, std::string_view op) {
    if (!c) return false;
    if (op == "=") return *c == 0;
    if (op == "<>") return *c != 0;
    if (op == "<") return *c < 0;
    if (op == "<=") return *c <= 0;
    if (op == ">") return *c > 0;
    return *c >= 0;
}

// A value as a literal of its type in a statement (a number literal, a text
// literal, a DATE or TIMESTAMP, a RAW), and the type the model gives it.
std::pair<std::string, const MatrixType*> LiteralOf(const Table& t, const ModelValue& v) {
    const MatrixType& type = *t.type;
    if (v.null) return {"NULL", &type};
    switch (type.family) {
        case Family::Number:
            if (type.binary) {
                char text[40];
                std::snprintf(text, sizeof text, "%.17g", v.bin);
                return {text, &kNumberLiteral};
            }
            return {v.dec, &kNumberLiteral};
        case Family::Text: return {Quoted(v.dec), &kTextLiteral};
        case Family::Datetime: return {DatetimeLiteral(type, v.dec), &type};
        case Family::Raw: return {"hextoraw('" + v.dec + "')", &type};
    }
    return {};
}

ModelValue LiteralValue(const std::string& literal, const MatrixType& as, const ModelValue& v) {
    if (&as == &kNumberLiteral) return NumberValue(kNumberLiteral, literal);
    return v;
}

TEST_F(TypeMatrix, EveryPairComparesAndOrdersAsAServerDoes) {
    MakeTables();
    for (const Table& A : tables_) {
        const MatrixType& ta = *A.type;
        const std::string a = std::string("M_") + ta.name;
        if (ta.lob) {
            for (const char* sql : {"select V from M_CL order by V", "select distinct V from M_CL",
                                    "select V, count(*) from M_CL group by V", "select V from M_CL union select V from M_V10",
                                    "select V from M_V10 intersect select V from M_CL"})
                Expect(sql, "ORA-00932");
            Expect("select count(*) from (select V from M_CL union all select V from M_V10)",
                   std::to_string(A.rows.size() + Named("V10").rows.size()) + ";");
        }
        // one column alone: ORDER BY (NULLs last), DISTINCT, GROUP BY, MIN and MAX
        if (!ta.lob) {
            std::vector<const Row*> sorted;
            for (const Row& r : A.rows) sorted.push_back(&r);
            std::stable_sort(sorted.begin(), sorted.end(), [&](const Row* p, const Row* q) {
                if (p->value.null != q->value.null) return q->value.null;
                const std::optional<int> c = Compare(ta, p->value, ta, q->value);
                return c && *c < 0;
            });
            std::vector<std::vector<int>> order, top, bottom;
            std::vector<const Row*> distinct;
            for (const Row* r : sorted) {
                order.push_back({r->id});
                if (!r->value.null && std::none_of(distinct.begin(), distinct.end(), [&](const Row* o) {
                        return Compare(ta, r->value, ta, o->value) == std::optional<int>(0);
                    }))
                    distinct.push_back(r);
            }
            for (const Row& r : A.rows) {
                if (!distinct.empty() && Compare(ta, r.value, ta, distinct.front()->value) == std::optional<int>(0)) bottom.push_back({r.id});
                if (!distinct.empty() && Compare(ta, r.value, ta, distinct.back()->value) == std::optional<int>(0)) top.push_back({r.id});
            }
            Expect("select ID from " + a + " order by V, ID", Ids(order));
            Expect("select count(*) from (select distinct V from " + a + ")", std::to_string(distinct.size() + 1) + ";");
            Expect("select count(*) from (select V from " + a + " group by V)", std::to_string(distinct.size() + 1) + ";");
            Expect("select ID from " + a + " where V = (select max(V) from " + a + ") order by 1", Ids(top));
            Expect("select ID from " + a + " where V = (select min(V) from " + a + ") order by 1", Ids(bottom));
        }
        // keys: a value equal to one stored before is a duplicate
        if (!ta.lob) {
            const std::string k = std::string("K_") + ta.name;
            Run("create table " + k + " (V " + ta.declared + " constraint " + k + "_U unique)");
            std::vector<const Row*> kept;
            for (const Row& r : A.rows) {
                const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Row* o) {
                    return Compare(ta, r.value, ta, o->value) == std::optional<int>(0);
                });
                Expect("insert into " + k + " values (" + r.literal + ")", duplicate ? "ORA-00001" : "ok 1");
                if (!duplicate) kept.push_back(&r);
            }
        }
        for (const Table& B : tables_) {
            const MatrixType& tb = *B.type;
            const Pairing pairing = PairingOf(ta, tb);
            if (pairing == Pairing::Untested) continue;
            const std::string b = std::string("M_") + tb.name;
            const std::string cross = " from " + a + " x, " + b + " y";
            // a text, a number and a date have no common type for a compound query's column
            if (ta.family != tb.family && !ta.lob && !tb.lob)
                Expect("select V from " + a + " union select V from " + b, "ORA-01790");
            if (pairing != Pairing::Compare) {
                const std::string error = pairing == Pairing::InvalidNumber ? "ORA-01722" : "ORA-00932";
                Expect("select x.ID, y.ID" + cross + " where x.V = y.V", error);
                Expect("select x.ID, y.ID" + cross + " where x.V < y.V", error);
                continue;
            }
            // WHERE, each operator; CASE; JOIN ON
            std::string caseRows;
            for (const Row& x : A.rows)
                for (const Row& y : B.rows) {
                    const std::optional<int> c = Compare(ta, x.value, tb, y.value);
                    const char* r = !c ? "N" : (*c == 0 ? "E" : (*c < 0 ? "L" : "G"));
                    caseRows += std::to_string(x.id) + "|" + std::to_string(y.id) + "|" + r + ";";
                }
            Expect("select x.ID, y.ID, case when x.V = y.V then 'E' when x.V < y.V then 'L' when x.V > y.V then 'G' "
                   "else 'N' end" + cross + " order by 1, 2",
                   caseRows);
            for (const char* op : kOperators) {
                std::vector<std::vector<int>> want;
                for (const Row& x : A.rows)
                    for (const Row& y : B.rows)
                        if (Holds(Compare(ta, x.value, tb, y.value), op)) want.push_back({x.id, y.id});
                Expect("select x.ID, y.ID" + cross + " where x.V " + op + " y.V order by 1, 2", Ids(want));
                if (std::string_view(op) == "=" || std::string_view(op) == ">=")
                    Expect("select x.ID, y.ID from " + a + " x join " + b + " y on x.V " + op + " y.V order by 1, 2", Ids(want));
                if (std::string_view(op) == "=") {
                    std::vector<std::vector<int>> pairs;
                    for (const Row& x : A.rows)
                        for (const Row& y : B.rows)
                            if (Holds(Compare(ta, x.value, tb, y.value), "=")) pairs.push_back({x.id, y.id});
                    std::string simple;
                    for (const Row& x : A.rows)
                        for (const Row& y : B.rows)
                            simple += std::to_string(x.id) + "|" + std::to_string(y.id) + "|" +
                                      (Holds(Compare(ta, x.value, tb, y.value), "=") ? "E" : "N") + ";";
                    Expect("select x.ID, y.ID, case x.V when y.V then 'E' else 'N' end" + cross + " order by 1, 2", simple);
                    // DECODE meets x in the search's type (numbers: the higher), texts unpadded, NULL matching NULL;
                    // a TIMESTAMP brought to a DATE search is left out of the model
                    if (ta.family == tb.family && !(ta.family == Family::Datetime && tb.fraction < 0 && ta.fraction >= 0)) {
                        std::string decoded;
                        for (const Row& x : A.rows)
                            for (const Row& y : B.rows) {
                                const bool match = x.value.null || y.value.null
                                                       ? x.value.null && y.value.null
                                                       : (ta.family == Family::Text ? x.value.dec == y.value.dec
                                                                                    : Holds(Compare(ta, x.value, tb, y.value), "="));
                                decoded += std::to_string(x.id) + "|" + std::to_string(y.id) + "|" + (match ? "E" : "N") + ";";
                            }
                        Expect("select x.ID, y.ID, decode(x.V, y.V, 'E', 'N')" + cross + " order by 1, 2", decoded);
                    }
                    if (ta.family == tb.family) {
                        // NULLIF is NULL where x = y; GREATEST and LEAST order x and y as a comparison does
                        std::string nulled;
                        std::vector<std::vector<int>> notAbove;
                        for (const Row& x : A.rows)
                            for (const Row& y : B.rows) {
                                const std::optional<int> c = Compare(ta, x.value, tb, y.value);
                                nulled += std::to_string(x.id) + "|" + std::to_string(y.id) + "|" +
                                          (x.value.null || Holds(c, "=") ? "E" : "N") + ";";
                                if (Holds(c, "<=")) notAbove.push_back({x.id, y.id});
                            }
                        Expect("select x.ID, y.ID, nvl2(nullif(x.V, y.V), 'N', 'E')" + cross + " order by 1, 2", nulled);
                        if (ta.family != Family::Text) {
                            Expect("select x.ID, y.ID" + cross + " where greatest(x.V, y.V) = y.V order by 1, 2", Ids(notAbove));
                            Expect("select x.ID, y.ID" + cross + " where least(x.V, y.V) = x.V order by 1, 2", Ids(notAbove));
                        }
                    }
                    // CASE over a subquery's value
                    Expect("select x.ID, y.ID, case (select x.V from dual) when y.V then 'E' else 'N' end" + cross +
                               " order by 1, 2",
                           simple);
                    // a join USING a column compares as SQLite does: refused where the types need converting
                    Expect("select x.ID, y.ID from " + a + " x join " + b + " y using (V) order by 1, 2",
                           NeedsConversion(ta, tb) ? "ORA-03001" : Ids(pairs));
                    // NATURAL joins on ID and V: only a table with itself shares IDs
                    const auto stored = std::count_if(A.rows.begin(), A.rows.end(), [](const Row& r) { return !r.value.null; });
                    Expect("select count(*) from " + a + " natural join " + b,
                           NeedsConversion(ta, tb) ? "ORA-03001" : std::to_string(&A == &B ? stored : 0) + ";");
                }
            }
            // a literal of the other type on either side
            for (const Row& y : B.rows) {
                if (y.value.null) continue;
                const auto [text, type] = LiteralOf(B, y.value);
                const ModelValue literal = LiteralValue(text, *type, y.value);
                std::string literalRows;
                std::vector<std::vector<int>> equal, above;
                for (const Row& x : A.rows) {
                    const std::optional<int> c = Compare(ta, x.value, *type, literal);
                    literalRows += std::to_string(x.id) + "|" + (!c ? "N" : (*c == 0 ? "E" : (*c < 0 ? "L" : "G"))) + ";";
                    if (Holds(c, "=")) equal.push_back({x.id});
                    if (Holds(c, ">")) above.push_back({x.id});
                }
                Expect("select ID, case when V = " + text + " then 'E' when V < " + text + " then 'L' when V > " + text +
                       " then 'G' else 'N' end from " + a + " order by 1",
                       literalRows);
                Expect("select ID from " + a + " where V = " + text + " order by 1", Ids(equal));
                Expect("select ID from " + a + " where " + text + " < V order by 1", Ids(above));
            }
            // BETWEEN two values of the other type
            {
                std::vector<std::vector<int>> want;
                for (const Row& x : A.rows)
                    for (const Row& y : B.rows)
                        for (const Row& z : B.rows)
                            if (Holds(Compare(ta, x.value, tb, y.value), ">=") && Holds(Compare(ta, x.value, tb, z.value), "<="))
                                want.push_back({x.id, y.id, z.id});
                Expect("select x.ID, y.ID, z.ID from " + a + " x, " + b + " y, " + b + " z where x.V between y.V and z.V "
                       "order by 1, 2, 3",
                       Ids(want));
            }
            // IN and NOT IN a subquery, IN a list of literals
            {
                std::vector<std::vector<int>> in, notIn, inList;
                std::string list;
                std::vector<std::pair<const MatrixType*, ModelValue>> literals;
                for (const Row& y : B.rows) {
                    if (y.value.null) continue;
                    const auto [text, type] = LiteralOf(B, y.value);
                    list += (list.empty() ? "" : ", ") + text;
                    literals.emplace_back(type, LiteralValue(text, *type, y.value));
                }
                for (const Row& x : A.rows) {
                    const auto equal = [&](const Row& y) { return Compare(ta, x.value, tb, y.value) == std::optional<int>(0); };
                    const bool any = std::any_of(B.rows.begin(), B.rows.end(), equal);
                    if (any) in.push_back({x.id});
                    if (!any && !x.value.null) notIn.push_back({x.id});
                    if (std::any_of(literals.begin(), literals.end(), [&](const auto& l) {
                            return Compare(ta, x.value, *l.first, l.second) == std::optional<int>(0);
                        }))
                        inList.push_back({x.id});
                }
                Expect("select ID from " + a + " x where x.V in (select V from " + b + ") order by 1", Ids(in));
                Expect("select ID from " + a + " x where x.V not in (select V from " + b + " where V is not null) order by 1",
                       Ids(notIn));
                Expect("select ID from " + a + " x where (1, x.V) in (select 1, V from " + b + ") order by 1", Ids(in));
                Expect("select ID from " + a + " x where x.V in (" + list + ") order by 1", Ids(inList));
            }
            // the two meet in one column: compound ORDER BY, set operators,
            // GROUP BY, DISTINCT, MIN and MAX (only where the types share a
            // family: a text and a number have no common type)
            if (ta.family != tb.family) continue;
            std::vector<std::pair<const MatrixType*, const Row*>> both;
            for (const Row& x : A.rows) both.emplace_back(&ta, &x);
            for (const Row& y : B.rows) both.emplace_back(&tb, &y);
            const MatrixType& common = CommonType(ta, tb);
            const auto setCompare = [&](const std::pair<const MatrixType*, const Row*>& p, const std::pair<const MatrixType*, const Row*>& q) {
                return Compare(common, AsType(*p.first, p.second->value, common), common, AsType(*q.first, q.second->value, common));
            };
            const std::string unionAll = "(select ID, V from " + a + " union all select ID, V from " + b + ")";
            {
                std::vector<std::pair<const MatrixType*, const Row*>> sorted = both;
                std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& p, const auto& q) {
                    if (p.second->value.null != q.second->value.null) return q.second->value.null;
                    const std::optional<int> c = setCompare(p, q);
                    if (c && *c) return *c < 0;
                    return p.second->id < q.second->id;
                });
                std::vector<std::vector<int>> want;
                for (const auto& p : sorted) want.push_back({p.second->id});
                Expect("select ID from (select ID, V from " + a + " union all select ID, V from " + b + " order by 2, 1)", Ids(want));
            }
            // distinct values of the common type, NULL one of them
            const auto distinctCount = [&](const std::vector<std::pair<const MatrixType*, const Row*>>& values, bool withNull) {
                std::vector<std::pair<const MatrixType*, const Row*>> kept;
                for (const auto& p : values) {
                    if (p.second->value.null && !withNull) continue;
                    const bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& q) {
                        return (p.second->value.null && q.second->value.null) || setCompare(p, q) == std::optional<int>(0);
                    });
                    if (!seen) kept.push_back(p);
                }
                return kept.size();
            };
            std::vector<std::pair<const MatrixType*, const Row*>> onlyA(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(A.rows.size()));
            std::vector<std::pair<const MatrixType*, const Row*>> onlyB(both.begin() + static_cast<std::ptrdiff_t>(A.rows.size()), both.end());
            const auto member = [&](const std::pair<const MatrixType*, const Row*>& p, const std::vector<std::pair<const MatrixType*, const Row*>>& in) {
                return std::any_of(in.begin(), in.end(), [&](const auto& q) {
                    return (p.second->value.null && q.second->value.null) || setCompare(p, q) == std::optional<int>(0);
                });
            };
            std::vector<std::pair<const MatrixType*, const Row*>> shared, minus;
            for (const auto& p : onlyA) (member(p, onlyB) ? shared : minus).push_back(p);
            const auto count = [](std::size_t n) { return std::to_string(n) + ";"; };
            Expect("select count(*) from (select V from " + a + " union select V from " + b + ")", count(distinctCount(both, true)));
            Expect("select count(*) from (select * from (select V from " + a + ") union select V from " + b + ")",
                   count(distinctCount(both, true)));
            Expect("select count(*) from (select V from " + a + " intersect select V from " + b + ")", count(distinctCount(shared, true)));
            Expect("select count(*) from (select V from " + a + " minus select V from " + b + ")", count(distinctCount(minus, true)));
            Expect("select count(*) from (select V, count(*) from " + unionAll + " group by V)", count(distinctCount(both, true)));
            Expect("select count(distinct V) from " + unionAll, count(distinctCount(both, false)));
            for (const char* extreme : {"max", "min"}) {
                const std::pair<const MatrixType*, const Row*>* best = nullptr;
                for (const auto& p : both) {
                    if (p.second->value.null) continue;
                    const std::optional<int> c = best ? setCompare(p, *best) : std::optional<int>(0);
                    if (!best || (extreme[1] == 'a' ? *c > 0 : *c < 0)) best = &p;
                }
                std::vector<std::vector<int>> want;
                for (const auto& p : both)
                    if (best && setCompare(p, *best) == std::optional<int>(0)) want.push_back({p.second->id});
                std::sort(want.begin(), want.end());
                Expect("select ID from " + unionAll + " u where V = (select " + extreme + "(V) from " + unionAll + ") order by 1",
                       Ids(want));
            }
        }
    }
    const char* const places[] = {"WHERE =", "WHERE <>", "WHERE <", "WHERE <=", "WHERE >", "WHERE >=", "CASE",
                                  "simple CASE", "DECODE", "NULLIF", "GREATEST", "LEAST", "CASE of a subquery", "JOIN ON", "JOIN USING", "NATURAL JOIN", "literal", "BETWEEN",
                                  "IN subquery", "NOT IN subquery", "row IN subquery", "IN list",
                                  "compound ORDER BY", "UNION", "INTERSECT", "MINUS", "UNION of types apart",
                                  "GROUP BY", "DISTINCT", "MAX", "MIN", "UNIQUE key", "LOB refusals"};
    std::string report;
    for (const std::string& f : failures_) report += f + "\n";
    RecordProperty("matrix", std::to_string(std::size(kTypes)) + " types, " + std::to_string(std::size(places)) +
                                 " operators and places, " + std::to_string(cases_) + " statements, seed " +
                                 std::to_string(seed_));
    EXPECT_EQ(failed_, 0) << "seed " << seed_ << ", " << cases_ << " statements, first failures:\n" << report;
}

// A NUMBER against values of two number types in one IN list or BETWEEN
// meets each in that pair's own type: 12345678901234567 equals the
// BINARY_DOUBLE 12345678901234568 (one double) but not the NUMBER
// 12345678901234568, and is below the NUMBER 12345678901234567.5. A chain
// of arithmetic meets a BINARY_DOUBLE as its NUMBER result does.
class MixedNumberTypes : public OracleSqlTest {};

TEST_F(MixedNumberTypes, MeetPairByPairInOneListOrRange) {
    Run({u"create table P (N number, B binary_double, Z binary_double)",
         u"insert into P values (12345678901234567, 12345678901234568, 0)"});
    Check({
        {u"select count(*) from P where N in (B, 12345678901234568)", u"1;"},
        {u"select count(*) from P where N in (Z, 12345678901234568)", u"0;"},
        {u"select count(*) from P where N not in (Z, 12345678901234568)", u"1;"},
        {u"select count(*) from P where N between Z and 12345678901234567.5", u"1;"},
        {u"select count(*) from P where N not between Z and 12345678901234567.5", u"0;"},
        {u"select count(*) from P where N between 12345678901234566.5 and B", u"1;"},
        // an arithmetic chain is one operand, of its result's type
        {u"select count(*) from P where N - 0 = B", u"1;"},
        {u"select count(*) from P where B = N * 1 + Z", u"1;"},
        {u"select count(*) from P where N + 0 in (B)", u"1;"},
        {u"select count(*) from P where N - 0 between B and B + 0", u"1;"},
        // GREATEST of a NUMBER and a BINARY_DOUBLE is a BINARY_DOUBLE
        {u"select count(*) from P where greatest(N, Z) = 12345678901234567", u"1;"},
        {u"select count(*) from P where greatest(N, Z) = 12345678901234568", u"1;"},
        {u"select count(*) from P where least(B, N) < N", u"0;"},
    });
}

// DECODE's result is of its first result's type: a number search and result
// make every result the highest number type among the arguments, a text one
// makes a number result its text. NULLIF takes no text beside a number.
TEST_F(MixedNumberTypes, DecodeResultsAndNullifFollowTheirArgumentsTypes) {
    Run({u"create table R (N number, B binary_double)", u"insert into R values (12345678901234567, 1)"});
    Check({
        {u"select decode(B, 1, N, B) from R", u"12345678901234568;"},
        {u"select decode(B, 2, 'a', 0.5), decode(B, 1, 'a', 0.5) from R", u".5|a;"},
        {u"select decode(B, 2, 5, '01') from R", u"1;"},
        {u"select decode(B, 2, 5, 'x') from R", u"ORA-01722: invalid number"},
        {u"select count(*) from R where decode(B, 1, N, B) = 12345678901234568", u"1;"},
        {u"select nullif(N, '12345678901234567') from R", u"ORA-00932: inconsistent datatypes: expected NUMBER got CHAR"},
        {u"select nullif('1', B) from R", u"ORA-00932: inconsistent datatypes: expected CHAR got NUMBER"},
        {u"select nvl2(nullif(B, N), 'kept', 'null') from R", u"kept;"},
    });
}

// Compound queries nested in derived tables, each branch of * items: every
// level meets the others in the common type (one row where NUMBER and
// BINARY_DOUBLE hold the same double); a branch that is a compound query in
// parentheses of another type is refused by name.
TEST_F(MixedNumberTypes, NestedCompoundQueriesOfStarItemsMeetAtEveryLevel) {
    Run({u"create table A (V number)", u"create table C (V number)", u"create table B (V binary_double)",
         u"insert into A values (12345678901234567)", u"insert into C values (12345678901234567)",
         u"insert into B values (12345678901234567)"});
    const std::u16string refused =
        u"ORA-03001: unimplemented feature (a compound query in parentheses as a branch beside branches of other column types)";
    Check({
        {u"select * from A union select V from B", u"12345678901234568;"},
        {u"select * from (select * from A union select * from C) union select V from B", u"12345678901234568;"},
        {u"select * from (select * from A union select * from C) union select * from B", u"12345678901234568;"},
        {u"select * from (select * from (select * from A union select * from C)) union select V from B",
         u"12345678901234568;"},
        {u"select * from (select * from (select * from (select * from A union all select * from C) union select * from C)) "
         u"intersect select * from B",
         u"12345678901234568;"},
        {u"select * from A union select * from C union select V from B", u"12345678901234568;"},
        {u"(select * from A union select * from C) union select V from B", refused},
        {u"select * from A union (select * from C union select V from B)", refused},
        {u"select * from B union (select * from B union select V from B)", u"12345678901234568;"},
        {u"select * from A union all (select * from C union select V from A)", u"12345678901234567;12345678901234567;"},
    });
}

}  // namespace

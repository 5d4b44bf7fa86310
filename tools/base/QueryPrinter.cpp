#include "base/QueryPrinter.h"

#include "platform/Text.h"

#include <algorithm>

namespace {

constexpr std::size_t kNumberWidth = 10;     // the server's client's NUMWIDTH
constexpr std::size_t kDateWidth = 19;       // "YYYY/MM/DD HH24:MI:SS"
constexpr std::size_t kTimestampWidth = 26;  // the same with six fraction digits
constexpr std::size_t kLobWidth = 80;        // CLOB, LONG and the like
constexpr std::size_t kRowidWidth = 18;

std::string UpperAscii(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s) out += c >= u'a' && c <= u'z' ? static_cast<char>(c - u'a' + u'A') : c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The first number in parentheses of a declared type ("VARCHAR2(20)" 20); 0 without one.
std::size_t TypeLength(std::string_view type) {
    const std::size_t open = type.find('(');
    if (open == std::string_view::npos) return 0;
    std::size_t n = 0;
    for (std::size_t i = open + 1; i < type.size() && type[i] >= '0' && type[i] <= '9' && n < 100000; ++i)
        n = n * 10 + static_cast<std::size_t>(type[i] - '0');
    return n;
}

bool IsNumberType(std::string_view t) {
    for (std::string_view head : {"NUMBER", "FLOAT", "INTEGER", "INT", "SMALLINT", "DECIMAL", "NUMERIC", "BINARY_DOUBLE",
                                  "BINARY_FLOAT", "REAL", "DOUBLE PRECISION"})
        if (StartsWith(t, head)) return true;
    return false;
}

// The character at i (a surrogate pair is one; a lone half U+FFFD); i moves past it.
char32_t NextChar(std::u16string_view text, std::size_t& i) {
    const char16_t c = text[i++];
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(text[i]))
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (static_cast<char32_t>(text[i++]) - 0xDC00);
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) return 0xFFFD;
    return c;
}


// ---- numbers ----

// digits rounded half up to their first keep digits; carry: the rounding
// went up a place (the result is "1" and keep zeros).
std::string RoundDigits(std::string_view digits, std::size_t keep, bool& carry) {
    carry = false;
    std::string r(digits.substr(0, keep));
    if (digits.size() <= keep) return r;
    if (digits[keep] < '5') return r;
    std::size_t i = r.size();
    while (i > 0 && r[i - 1] == '9') r[--i] = '0';
    if (i > 0) {
        ++r[i - 1];
    } else {
        r.insert(r.begin(), '1');
        carry = true;
    }
    return r;
}

// The value in fixed notation with at most fractionDigits fraction digits;
// empty when rounding leaves nothing of it.
std::string FixedNumber(bool negative, std::string_view whole, std::string_view fraction, std::size_t fractionDigits) {
    std::string all(whole);
    all.append(fraction);
    bool carry = false;
    const std::string r = RoundDigits(all, whole.size() + fractionDigits, carry);
    std::string_view w = std::string_view(r).substr(0, whole.size() + (carry ? 1 : 0));
    std::string_view f = std::string_view(r).substr(w.size());
    while (!w.empty() && w.front() == '0') w.remove_prefix(1);
    while (!f.empty() && f.back() == '0') f.remove_suffix(1);
    if (w.empty() && f.empty()) return {};
    std::string out(negative ? "-" : "");
    out.append(w);
    if (!f.empty()) out.append(".").append(f);
    return out;
}

// The value with an exponent in at most width characters ("1.2346E+13");
// empty when even one digit does not fit.
std::string ScientificNumber(bool negative, std::string_view whole, std::string_view fraction, std::size_t width) {
    std::string all(whole);
    all.append(fraction);
    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) return {};
    long exponent = static_cast<long>(whole.size()) - 1 - static_cast<long>(first);
    const std::string_view significant = std::string_view(all).substr(first);
    for (std::size_t digits = width; digits >= 1; --digits) {
        bool carry = false;
        std::string r = RoundDigits(significant, digits, carry);
        if (r.size() < digits) r.append(digits - r.size(), '0');
        const long e = exponent + (carry ? 1 : 0);
        r.resize(digits);
        std::string out(negative ? "-" : "");
        out += r[0];
        if (digits > 1) out.append(".").append(r, 1);
        const long absE = e < 0 ? -e : e;
        out += e < 0 ? "E-" : "E+";
        if (absE < 10) out += '0';
        out += std::to_string(absE);
        if (out.size() <= width) return out;
    }
    return {};
}

// The digits before the exponent of ScientificNumber's text.
std::size_t MantissaDigits(std::string_view text) {
    std::size_t n = 0;
    for (char c : text.substr(0, text.find('E'))) n += c >= '0' && c <= '9' ? 1 : 0;
    return n;
}

}  // namespace

std::optional<PrintColumn> DeclaredColumn(std::u16string_view heading, std::u16string_view type, DbFieldKind kind) {
    const std::string t = UpperAscii(type);
    PrintColumn c{std::u16string(heading), 1, false};
    if (IsNumberType(t) || (t.empty() && kind == DbFieldKind::Number)) {
        c.number = true;
        c.width = std::max(kNumberWidth, static_cast<std::size_t>(TextColumns(heading)));
        return c;
    }
    std::size_t width = 0;
    if (StartsWith(t, "DATE") || (t.empty() && kind == DbFieldKind::Date)) {
        width = kDateWidth;
    } else if (StartsWith(t, "TIMESTAMP") || (t.empty() && kind == DbFieldKind::Timestamp)) {
        width = std::max(kTimestampWidth, kDateWidth + 1 + TypeLength(t));
    } else if (StartsWith(t, "VARCHAR") || StartsWith(t, "NVARCHAR2") || StartsWith(t, "CHAR") || StartsWith(t, "NCHAR")) {
        width = TypeLength(t);
    } else if (StartsWith(t, "RAW")) {
        width = 2 * TypeLength(t);
    } else if (StartsWith(t, "CLOB") || StartsWith(t, "NCLOB") || StartsWith(t, "BLOB") || StartsWith(t, "LONG")) {
        width = kLobWidth;
    } else if (StartsWith(t, "ROWID")) {
        width = kRowidWidth;
    }
    if (width == 0) return std::nullopt;
    c.width = width;
    return c;
}

PrintColumn TextColumn(std::u16string_view heading, std::size_t widest) {
    const std::size_t w = std::max(widest, static_cast<std::size_t>(TextColumns(heading)));
    return PrintColumn{std::u16string(heading), std::clamp<std::size_t>(w, 1, kMaxTextWidth), false};
}

std::string FitNumber(std::string_view text, std::size_t width) {
    const bool negative = !text.empty() && text.front() == '-';
    std::string_view rest = text.substr(negative ? 1 : 0);
    const std::size_t point = rest.find('.');
    std::string_view whole = rest.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
    const bool decimal = !rest.empty() && rest.find_first_not_of("0123456789.") == std::string_view::npos &&
                         fraction.find('.') == std::string_view::npos && whole.size() + fraction.size() > 0;
    if (!decimal) return text.size() <= width ? std::string(text) : std::string(width, '#');
    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    if (whole.empty() && fraction.empty()) return "0";
    const std::size_t sign = negative ? 1 : 0;
    std::string fixed;
    if (sign + whole.size() + (fraction.empty() ? 0 : 1 + fraction.size()) <= width) {
        fixed.assign(negative ? "-" : "").append(whole);
        if (!fraction.empty()) fixed.append(".").append(fraction);
        return fixed;
    }
    // The places of the value that each form keeps, from its first digit on.
    long fixedPlaces = 0;
    if (sign + whole.size() <= width) {
        const std::size_t room = width - sign - whole.size();
        const std::size_t fractionDigits = room >= 2 ? room - 1 : 0;
        fixed = FixedNumber(negative, whole, fraction, fractionDigits);
        const long firstPlace = !whole.empty() ? static_cast<long>(whole.size()) - 1
                                               : -1 - static_cast<long>(fraction.find_first_not_of('0'));
        fixedPlaces = firstPlace + static_cast<long>(fractionDigits) + 1;
        if (fixed.size() > width) fixed.clear();  // rounded up a place
    }
    // An exponent takes at least "d." and "E+nn": more places than the rest never come from it.
    const long mostScientific = static_cast<long>(width) - static_cast<long>(sign) - 5;
    if (!fixed.empty() && fixedPlaces >= mostScientific) return fixed;
    const std::string scientific = ScientificNumber(negative, whole, fraction, width);
    if (!fixed.empty() && fixedPlaces >= static_cast<long>(MantissaDigits(scientific))) return fixed;
    if (!scientific.empty()) return scientific;
    return std::string(width, '#');
}

// ---- the printer ----

QueryPrinter::QueryPrinter(std::vector<PrintColumn> columns) : columns_(std::move(columns)), pieces_(columns_.size()) {}

void QueryPrinter::AppendPadded(std::string& out, std::string_view text, std::size_t columns, const PrintColumn& c) const {
    const std::size_t pad = columns < c.width ? c.width - columns : 0;
    if (c.number) out.append(pad, ' ');
    out.append(text);
    if (!c.number) out.append(pad, ' ');
}

void QueryPrinter::AppendHeading(std::string& out) const {
    std::string cell;
    const std::size_t start = out.size();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const PrintColumn& c = columns_[i];
        // A heading wider than its column is cut, as the server's client cuts it.
        cell.clear();
        std::size_t used = 0;
        for (std::size_t at = 0; at < c.heading.size();) {
            const char32_t ch = NextChar(c.heading, at);
            const auto w = static_cast<std::size_t>(CharColumns(ch));
            if (used + w > c.width) break;
            AppendCharUtf8(cell, ch);
            used += w;
        }
        if (i) out += ' ';
        AppendPadded(out, cell, used, c);
    }
    while (out.size() > start && out.back() == ' ') out.pop_back();
    out += '\n';
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i) out += ' ';
        out.append(columns_[i].width, '-');
    }
    out += '\n';
}

// Cuts the text into its column's lines: at its line ends, and where the next
// character would go past the column (a character wider than the column
// takes a line alone).
void QueryPrinter::Split(std::size_t column, std::u16string_view text) {
    const std::size_t width = columns_[column].width;
    std::vector<Piece>& pieces = pieces_[column];
    Piece piece{bytes_.size(), 0, 0};
    auto close = [&] {
        piece.size = bytes_.size() - piece.from;
        pieces.push_back(piece);
        piece = Piece{bytes_.size(), 0, 0};
    };
    for (std::size_t at = 0; at < text.size();) {
        if (const char16_t u = text[at]; u < 0x80 && u != u'\n' && u != u'\r') {  // the common case, one column
            if (piece.columns >= width) close();
            bytes_ += static_cast<char>(u);
            ++piece.columns;
            ++at;
            continue;
        }
        const char32_t ch = NextChar(text, at);
        if (ch == U'\r' && at < text.size() && text[at] == u'\n') continue;
        if (ch == U'\n') {
            close();
            continue;
        }
        const auto w = static_cast<std::size_t>(CharColumns(ch));
        if (piece.columns > 0 && piece.columns + w > width) close();
        AppendCharUtf8(bytes_, ch);
        piece.columns += w;
    }
    if (piece.columns > 0 || pieces.empty()) close();
}

void QueryPrinter::AppendRow(std::span<const std::u16string> cells, std::string& out) {
    bytes_.clear();
    std::size_t lines = 1;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        pieces_[i].clear();
        const std::u16string_view text = i < cells.size() ? std::u16string_view(cells[i]) : std::u16string_view();
        if (columns_[i].number && !text.empty()) {
            number_.clear();
            for (char16_t c : text) number_ += c < 0x80 ? static_cast<char>(c) : '?';
            const std::string fitted = FitNumber(number_, columns_[i].width);
            pieces_[i].push_back(Piece{bytes_.size(), fitted.size(), fitted.size()});
            bytes_ += fitted;
        } else {
            Split(i, text);
        }
        lines = std::max(lines, pieces_[i].size());
    }
    for (std::size_t line = 0; line < lines; ++line) {
        const std::size_t start = out.size();
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i) out += ' ';
            const std::vector<Piece>& pieces = pieces_[i];
            const Piece piece = line < pieces.size() ? pieces[line] : Piece{};
            AppendPadded(out, std::string_view(bytes_).substr(piece.from, piece.size), piece.columns, columns_[i]);
        }
        while (out.size() > start && out.back() == ' ') out.pop_back();
        out += '\n';
    }
}

// How the line-mode SQL client lays out a query's rows, as a server's line
// client does: each column is as wide as its declared type says (a number 10
// wide, or as wide as its heading; VARCHAR2(n) and CHAR(n) n wide; a DATE as
// wide as its shown form), numbers are right-aligned and rounded, or written
// with an exponent, to fit their column, and a longer text goes on in its
// column on the next lines. The widths are known before the first row, so
// each row is written as it comes and the memory used does not grow with the
// result.
#pragma once

#include "dbclient/DbProvider.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct PrintColumn {
    std::u16string heading;
    std::size_t width = 1;  // display columns
    bool number = false;    // right-aligned, its values fitted by FitNumber
};

// The column as its declared type (or, for an expression, its kind) lays it
// out; nothing for a text whose type gives no length: its width comes from
// its values (TextColumn).
std::optional<PrintColumn> DeclaredColumn(std::u16string_view heading, std::u16string_view type, DbFieldKind kind);
// A text column as wide as the widest of its heading and the values seen
// (widest: their display columns), at most kMaxTextWidth.
PrintColumn TextColumn(std::u16string_view heading, std::size_t widest);
inline constexpr std::size_t kMaxTextWidth = 60;

// A number's decimal text ("-0.5", "12345678901234") in at most width
// characters: as it is when it fits ("-.5": no zero before the point),
// else rounded to fewer fraction digits, else with an exponent
// ("1.2346E+13"), whichever keeps more digits; width '#' when nothing fits.
// A text that is no decimal number ("Inf") is kept when it fits.
std::string FitNumber(std::string_view text, std::size_t width);

// Writes the heading lines and the rows of one result as UTF-8 lines, each
// ended by LF, without trailing blanks.
class QueryPrinter {
public:
    explicit QueryPrinter(std::vector<PrintColumn> columns);

    // The heading line and the line of dashes under it.
    void AppendHeading(std::string& out) const;
    // One row (a NULL is an empty text): one line, or more when a text is
    // longer than its column or holds line ends.
    void AppendRow(std::span<const std::u16string> cells, std::string& out);

private:
    // One line's share of a cell: bytes of pieces_ and their display columns.
    struct Piece {
        std::size_t from = 0, size = 0, columns = 0;
    };
    void Split(std::size_t column, std::u16string_view text);
    void AppendPadded(std::string& out, std::string_view text, std::size_t columns, const PrintColumn& c) const;

    std::vector<PrintColumn> columns_;
    std::string bytes_;                       // the row's cells as UTF-8, reused from row to row
    std::string number_;                      // a number's text, reused likewise
    std::vector<std::vector<Piece>> pieces_;  // per column, its lines' pieces
};

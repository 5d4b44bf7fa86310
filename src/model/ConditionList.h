// A sheet's filter lines: an optional "--&&SQLFULLDATA" switch, an optional
// "--&&SQLSORT,<n>[ desc],..." line with the database sort keys, then the
// WHERE lines as typed. Every directive starts with "--", so the lines can go
// to the database as they stand. The rules for reading and writing them live
// here, for the data module and the filter window alike.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/CMyLine.h"

class ConditionList : public CMyLine {
public:
    ConditionList() : CMyLine(kDefaultBlock) {}
};

inline constexpr std::u16string_view kFullDataLine = u"--&&SQLFULLDATA";
inline constexpr std::u16string_view kSortLineHead = u"--&&SQLSORT";
inline constexpr std::u16string_view kDirectiveHead = u"--&&SQL";
inline constexpr int kMaxSqlSortKeys = 10;

// One database sort key of the "--&&SQLSORT" line.
struct SqlSortKey {
    int column = 0;     // 1-based column number
    bool desc = false;  // descending
    bool operator==(const SqlSortKey&) const = default;
};

// A directive line: "--&&SQL" after leading blanks. Directives are not shown
// as condition text.
bool IsDirectiveLine(std::u16string_view line);
// The sort line: "--&&SQLSORT" after leading blanks.
bool IsSortLine(std::u16string_view line);

// True when the lines hold a condition to apply: at least one line that, after
// leading blanks, does not start with "--" and is not blank, and no line that
// is exactly "--&&SQLFULLDATA". A null or empty list applies nothing.
bool ConditionApplies(const CMyLine* lines);

// The ORDER BY list of the lines: the text of the (last) sort line after
// "--&&SQLSORT", without its leading ','; empty when there is none.
std::u16string OrderByText(const CMyLine* lines);

// Reads the keys of a sort line back: after "--&&SQLSORT" and one ',',
// repeatedly a column number, optional blanks, then ',' (ascending) or other
// text up to the next ',' or the end (descending). Stops at a number outside
// 1..columnCount, at the end of the line, or after 10 keys.
std::vector<SqlSortKey> ReadSortKeys(std::u16string_view line, int columnCount);
// The keys of the (last) sort line of the list; none when there is none.
std::vector<SqlSortKey> ReadSortKeys(const CMyLine* lines, int columnCount);

// "--&&SQLSORT" followed by ",<n>" and " desc" for a descending key.
std::u16string MakeSortLine(std::span<const SqlSortKey> keys);

// Clears the list and writes it in its order: the switch line when fullData,
// the sort line when there are keys (at most 10 are written), then every
// WHERE line unchanged. 0 done, -1 when a line could not be stored.
int WriteConditionList(CMyLine& list, bool fullData, std::span<const SqlSortKey> keys,
                       std::span<const std::u16string> whereLines);

// The lines that are shown and edited as condition text (every line that is
// not a directive), in order.
std::vector<std::u16string> ConditionTextLines(const CMyLine* lines);

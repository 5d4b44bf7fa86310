// The texts the data window's commands build and read, kept apart from the
// window so that they can be checked alone: the reading of a clipboard text
// before a paste, and the information queries of selected columns.
#pragma once

#include <span>
#include <string>
#include <string_view>

// How a clipboard text goes into the sheet.
enum class PasteKind {
    Value,    // one value into the cursor cell
    Values,   // tab-separated values (or a quoted or long value): the paste job
    Records,  // several lines: the paste job, after a question
};

// Longest text pasted into the cursor cell as one value.
inline constexpr int kSingleValueMax = 200;
// Longest column list of an information query.
inline constexpr int kInfoListMax = 200;

// Reads the text as the paste does: outside double quotes (a quote opens a
// quoted part; inside it a doubled quote is skipped, a single one closes it)
// a TAB or a quote makes several values; a CR (and an LF after it) followed
// by more text makes several records; more than 200 characters make several
// values. A single value loses the line end at its very end.
PasteKind ScanPasteText(std::u16string& text);

// The column list of an information query: the first item, then ","
// and each further item while the list and that item together stay within
// 200 characters; cut is set when an item was dropped.
struct InfoColumnList {
    std::u16string text;
    bool cut = false;
};
InfoColumnList MakeInfoColumnList(std::span<const std::u16string> items);

// A table or column name as the information queries write it: as it is when
// it is a plain upper-case identifier (A-Z, then A-Z, 0-9, _, $, #) and no
// reserved word (DATE, LEVEL, ORDER...), which the server reads unquoted as
// the same name; any other in double quotes (inner ones doubled), so that it
// stays one name whatever it holds.
std::u16string InfoSqlName(std::u16string_view name);

// "select <list>, count(*) as cu ... group by <list> [having count(*) > 1]
// order by <list>" of the table (its name as InfoSqlName writes it; the
// list's items are written so already).
std::u16string MakeGroupSql(std::u16string_view table, std::u16string_view list, bool duplicates);
// "min(A) as minA" (or max) for one column; a name that needs quotes is
// quoted in both places ("min("a b") as "mina b""), a reserved word only as
// the column (min("DATE") as minDATE), and an alias only when it would read
// as a reserved word (min(US) as "minUS").
std::u16string MakeMinMaxItem(std::u16string_view function, std::u16string_view column);
// "select <list> from <table>".
std::u16string MakeMinMaxSql(std::u16string_view table, std::u16string_view list);

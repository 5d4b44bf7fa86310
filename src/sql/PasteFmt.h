// The formatted paste of the SQL and filter windows: clipboard lines become
// the items of a comma list, one item per line, ready to stand in an IN (...)
// or a column list.
#pragma once

#include <string>
#include <string_view>

// The clipboard text from this length on is refused.
inline constexpr std::size_t kPasteFmtMaxChars = 1000000;
// Characters of one line that one item takes, by quoting; the rest of a
// longer line becomes the next item. A surrogate pair is never cut: it goes
// whole into the next item.
inline constexpr std::size_t kPasteFmtQuotedChars = 498;
inline constexpr std::size_t kPasteFmtBareChars = 499;

// The items of the text, each "  " (the first) or ", " (every later one),
// then the line's characters (in single quotes with inner single quotes
// doubled when quoting), then CR LF. A CR, an LF or CR LF ends a line; a line
// end at the very end gives no empty item, an empty line inside gives one.
std::u16string MakePasteFmtText(std::u16string_view text, bool quote);

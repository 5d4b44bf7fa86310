// Reading arguments and giving results for the dialect's SQL functions, in the
// store's value forms: NUMBER as INTEGER, REAL or a BLOB of exact decimal
// text; DATE and TIMESTAMP as their stored texts.
#pragma once

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "orastore/OraDialect.h"
#include "orastore/OraDialectFormat.h"

namespace oradialect {

inline constexpr const char* kErrInvalidNumber = "ORA-01722: invalid number";
inline constexpr const char* kErrNumericOverflow = "ORA-01426: numeric overflow";
inline constexpr const char* kErrArgCount = "ORA-00909: invalid number of arguments";

// The value's bytes as text (empty for NULL).
std::string_view TextOf(sqlite3_value* v);
// A number: INTEGER, REAL or the BLOB of a NUMBER too long for both.
bool IsNumeric(sqlite3_value* v);
// The exact decimal of a value; false when a text is not a number.
bool DecimalOf(sqlite3_value* v, OraDecimal& out);
// An integer argument, truncated as Oracle does; false for NULL or no number.
bool IntArg(sqlite3_value* v, long long& out);
// A DATE or TIMESTAMP in the stored form.
bool IsStoredDateForm(std::string_view text, OraDateTime& dt);
// A value that is a date or timestamp (never a number).
bool DateArg(sqlite3_value* v, OraDateTime& dt);
// A text that only a NUMBER too long for INTEGER and REAL is stored as.
bool IsStoredBigNumber(std::string_view text, OraDecimal& d);
// The bytes a RAW or BLOB kept as hex text spells (digits of either case);
// false when the text is not hex digits.
bool BytesOfHex(std::string_view hex, std::string& out);
// The text of a value as Oracle converts it implicitly (numbers in Oracle's form).
std::string ImplicitText(sqlite3_value* v);
// The same text, read in place for a text value; a number's is made in made.
std::string_view ImplicitTextIn(sqlite3_value* v, std::string& made);

// Oracle never returns an empty text: it is NULL.
void ResultText(sqlite3_context* ctx, std::string_view text);
void ResultError(sqlite3_context* ctx, std::string_view error);
// A number in the store's form.
void ResultDecimal(sqlite3_context* ctx, const OraDecimal& d);
// A value made a NUMBER: rounded to the digits a NUMBER keeps, 0 below its
// smallest magnitude, ORA-01426 from 1E126 up.
void ResultNumber(sqlite3_context* ctx, OraDecimal d);
// A DATE (the fraction dropped) or TIMESTAMP in the stored form.
void ResultDateTime(sqlite3_context* ctx, const OraDateTime& dt, bool timestamp);

// The session's NLS settings a function was registered with (the defaults when none).
const OraSessionSettings& SessionOf(sqlite3_context* ctx);
// The settings nls points to, the defaults for null.
const OraSessionSettings& SettingsOr(const OraSessionSettings* nls);

// The local clock as a date-time with milliseconds.
OraDateTime NowDateTime();
// Byte offsets of every character start of UTF-8 text, plus the end.
std::vector<std::size_t> CharStarts(std::string_view s);
// The characters of UTF-8 text.
std::size_t CharCount(std::string_view s);
// The byte offset of the n-th character (from 0) of UTF-8 text; its size for
// n at or past its count.
std::size_t CharStart(std::string_view s, std::size_t n);

}  // namespace oradialect

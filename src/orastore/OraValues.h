// Values of the embedded store as they are kept in SQLite and shown to the
// client.
//
// NUMBER: kept as SQLite INTEGER when the value fits 64 bits, as REAL when it
// has at most 15 significant digits (so that a double gives it back exactly),
// and otherwise as a BLOB holding its canonical decimal text ("-123.45": no
// exponent, no leading or trailing zeros). A BLOB is used rather than TEXT
// because SQLite's numeric column affinity would turn a TEXT into a lossy
// REAL, while it never touches a BLOB. Every value has one form, so equality
// works natively (a literal is turned into the same BLOB): keys, GROUP BY,
// DISTINCT, IN, joins and set operators need nothing more. A stored NUMBER is
// read into an exact value by ScaledOf (a 128-bit integer over a power of ten,
// OraScaledDecimal.h) or, beyond that, DecimalOf (OraDialectArgs.h): the
// arithmetic, sums, comparisons and sort keys all read it so.
//
// Order: SQLite puts a BLOB after every number, so the dialect orders NUMBER
// values by value itself (OraDialectOrder.h), leaving the stored forms as
// they are: a comparison with a side that may hold a BLOB reads both as
// decimals (keeping the index of a column compared with a short value), and
// ORDER BY, MIN and MAX of such a value sort on an order-preserving byte key
// (OraNumberKey.h). A column whose type keeps every value within INTEGER or
// REAL (NUMBER(p) up to 18 digits, NUMBER(p,s) up to 15) is ordered by SQLite
// itself at no cost. The cost falls on the other NUMBER columns (NUMBER,
// NUMBER(38), NUMBER(20,2), computed values): their ORDER BY computes a key
// per row and sorts instead of walking an index, MIN / MAX read every row
// instead of one index end, and a range condition reads the index twice
// (below and above SQLite's numbers). Chosen over a byte encoding of every
// stored NUMBER, which would have made SQLite's order and indexes right at
// the price of decoding every value read, summed or bound, and of converting
// every schema file.
//
// DATE: text "YYYY-MM-DD HH:MM:SS"; TIMESTAMP: "YYYY-MM-DD HH:MM:SS.ffffff",
// or with nine digits where the value is no whole microseconds. Both sort
// correctly as text. The client shows them as "YYYY/MM/DD HH:MM:SS" and
// "YYYY/MM/DD HH:MM:SS.ffffff" (nine digits where the value has them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Text.h"

// Canonical decimal text of a numeric literal (digits, point, exponent; an
// optional leading sign). Empty optional when the text is not a number or
// its magnitude is outside Oracle's range.
std::optional<std::string> CanonicalDecimal(std::string_view literal);

// True when SQLite holds the canonical decimal exactly as INTEGER or REAL.
bool SqliteHoldsExactly(std::string_view canonical);

// Significant digits of a canonical decimal text.
int SignificantDigits(std::string_view canonical);

// Digits before and after the point of a canonical decimal text.
void DecimalDigits(std::string_view canonical, int& integerDigits, int& fractionDigits);

// The statement text prepared for SQLite's storage rules: numeric literals
// that SQLite cannot hold exactly become BLOB literals of their canonical
// text (a unary minus is taken into the literal), and the empty string
// literal '' becomes NULL as in Oracle.
std::string PrepareLiterals(std::string_view sql);

// Number shown as exact decimal text (no exponent, no trailing ".0"); each
// shown form in UTF-16 or, the same text, in UTF-8.
void AppendInteger(std::u16string& out, std::int64_t value);
void AppendInteger(std::string& out, std::int64_t value);
void AppendReal(std::u16string& out, double value);
void AppendReal(std::string& out, double value);

// Stored DATE / TIMESTAMP text to the shown form; anything else unchanged.
void AppendDateText(std::u16string& out, std::string_view stored);
void AppendDateText(std::string& out, std::string_view stored);
void AppendTimestampText(std::u16string& out, std::string_view stored);
void AppendTimestampText(std::string& out, std::string_view stored);

// UTF-8 to UTF-16 appended; to UTF-8 as it is.
inline void AppendUtf8(std::u16string& out, std::string_view utf8) { AppendUtf8ToU16(out, utf8); }
inline void AppendUtf8(std::string& out, std::string_view utf8) { out.append(utf8); }

// Leading integer of a decimal text, clamped to 64 bits; 0 when there is no number.
std::int64_t TextToInt64(std::string_view text);

// The order of values as a server gives it, where SQLite would compare on its
// own: NUMBER by value (SQLite puts a long NUMBER, kept as a BLOB, after every
// other number; OraValues.h) and CHAR blank-padded.
//
// A NUMBER column whose declared type keeps every value within SQLite's
// INTEGER or REAL (NUMBER(p) with p <= 18, NUMBER(p,s) with p <= 15,
// FLOAT(p <= 49), BINARY_DOUBLE, BINARY_FLOAT) is "narrow": SQLite orders it
// right, nothing is rewritten. Any other number ("wide": NUMBER, NUMBER(38),
// NUMBER(20,2), a computed value, a value of unknown type) is ordered by value:
//  - x < c (>, <=, >=, BETWEEN) of a wide column and a narrow value keeps the
//    index: ((x < c AND x < x'') OR (x >= x'' AND ora_cmp(x, c) < 0)), the
//    first part for the numbers SQLite keeps natively, the second for the
//    BLOBs, which SQLite puts after them; any other comparison with a wide
//    side calls ora_cmp (BETWEEN as two of them);
//  - ORDER BY (of a query, a window, WITHIN GROUP) sorts on ora_nkey(x)
//    (OraNumberKey.h); a compound query is wrapped to sort on its columns;
//  - MIN, MAX, GREATEST and LEAST take the extreme key: ora_nval(max(ora_nkey(x))).
// Equality needs nothing: every value has one stored form, and a BLOB value
// is never one that INTEGER or REAL hold.
//
// CHAR (and NCHAR) compared with a text literal or another CHAR is compared
// blank-padded: the literal is padded with blanks to the column's length (as
// the column stores its values), two CHAR columns of different lengths are
// compared under a collation that pads the shorter (also in IN lists and IN
// subqueries), two literals without their trailing blanks. A CHAR against a
// VARCHAR2 compares as stored (non-padded), as on a server.
#pragma once

#include <string_view>

#include "orastore/OraDialectImplicit.h"

namespace oradialect {

// 'N', 'S', 'D', 'T' or 'O' of a declared column type.
char KindOfDeclaredType(std::string_view declared);
// True when every value of a NUMBER column of the declared type is an
// INTEGER or REAL in SQLite.
bool IsNarrowNumberType(std::string_view declared);

// Early in a level (its select items named, before calls and arithmetic are
// rewritten): ORDER BY items, MIN / MAX / GREATEST / LEAST of wide numbers on
// their keys, and CHAR comparisons blank-padded.
void RewriteValueOrder(Seq& level, const TableScope& scope, const DialectContext& ctx);

// Two CHAR columns of different lengths, which compare blank-padded.
bool CharsOfOtherLengths(const ExprType& a, const ExprType& b);

// The collation the rewrite names (COLLATE ora_pad) where two CHAR values of
// different lengths meet: the shorter compares as if padded with blanks.
inline constexpr char kBlankPaddedCollation[] = "ora_pad";
int CompareBlankPadded(void*, int sizeA, const void* a, int sizeB, const void* b);

// Late in a level (arithmetic chains already calls): <, >, <=, >= and BETWEEN
// with a computed or wide side by value.
void RewriteNumberComparisons(Seq& level, const TableScope& scope, const DialectContext& ctx);

}  // namespace oradialect

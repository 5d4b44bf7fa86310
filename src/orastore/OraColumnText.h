// A column of a statement's current row as the client reads it: its kind
// from the declared type, its text and its integer. One definition for the
// store's cursors (one statement, or key ranges read on several connections),
// so that both give the same bytes.
#pragma once

#include "dbclient/DbProvider.h"
#include "orastore/OraValues.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

// The kind of a column of an SQLite declared type (Other when none).
DbFieldKind KindOfDeclared(const char* decl);

inline std::string_view ColumnBytes(sqlite3_stmt* stmt, int i) {
    const void* p = sqlite3_column_blob(stmt, i);
    return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
             : std::string_view();
}

// Appends the column's shown text (nothing for NULL). kindOf() gives the
// column's kind; it is asked only for a text or a BLOB, as the kind of an
// expression may be fixed by the first such value.
template <class KindOf>
void AppendColumnText(sqlite3_stmt* stmt, int i, KindOf&& kindOf, std::u16string& out) {
    const int type = sqlite3_column_type(stmt, i);
    if (type == SQLITE_NULL) return;
    if (type == SQLITE_INTEGER) {
        AppendInteger(out, sqlite3_column_int64(stmt, i));
        return;
    }
    if (type == SQLITE_FLOAT) {
        AppendReal(out, sqlite3_column_double(stmt, i));
        return;
    }
    if (type == SQLITE_BLOB) {
        const std::string_view s = ColumnBytes(stmt, i);
        if (kindOf() == DbFieldKind::Number || CanonicalDecimal(s)) {
            AppendUtf8(out, s);
        } else {
            static constexpr char16_t kHex[] = u"0123456789ABCDEF";
            for (unsigned char ch : s) {
                out += kHex[ch >> 4];
                out += kHex[ch & 15];
            }
        }
        return;
    }
    const std::string_view s(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                             static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
    switch (kindOf()) {
    case DbFieldKind::Date:
        AppendDateText(out, s);
        break;
    case DbFieldKind::Timestamp:
        AppendTimestampText(out, s);
        break;
    default:
        AppendUtf8(out, s);
        break;
    }
}

// The column as an integer: a number clamped to 64 bits, the leading integer
// of a text, 0 for NULL.
inline std::int64_t ColumnInteger(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(stmt, i);
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(stmt, i);
        if (std::isnan(d)) return 0;
        if (d >= 9.2e18) return INT64_MAX;
        if (d <= -9.2e18) return INT64_MIN;
        return static_cast<std::int64_t>(d);
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return TextToInt64(ColumnBytes(stmt, i));
    default:
        return 0;
    }
}

// A column of a statement's current row as the client reads it: its kind
// from the declared type, its text and its integer. One definition for the
// store's cursors (one statement, or key ranges read on several connections),
// so that both give the same bytes.
#pragma once

#include "dbclient/DbProvider.h"
#include "orastore/OraValues.h"
#include "platform/Text.h"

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

// One value of the current row as SQLite keeps it: its storage class and
// what it holds (the bytes stay valid until the statement moves on).
struct ColumnValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;  // SQLITE_INTEGER
    double real = 0;           // SQLITE_FLOAT
    std::string_view bytes;    // SQLITE_TEXT (UTF-8), SQLITE_BLOB
};

// The column read with one question for its class.
inline ColumnValue ReadColumn(sqlite3_stmt* stmt, int i) {
    ColumnValue v;
    v.type = sqlite3_column_type(stmt, i);
    switch (v.type) {
    case SQLITE_INTEGER:
        v.integer = sqlite3_column_int64(stmt, i);
        break;
    case SQLITE_FLOAT:
        v.real = sqlite3_column_double(stmt, i);
        break;
    case SQLITE_TEXT:
        v.bytes = std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        break;
    case SQLITE_BLOB:
        v.bytes = ColumnBytes(stmt, i);
        break;
    default:
        break;
    }
    return v;
}

// Appends the value's shown text (nothing for NULL), in UTF-16 or UTF-8.
// kindOf() gives the column's kind; it is asked only for a text or a BLOB,
// as the kind of an expression may be fixed by the first such value.
template <class Text, class KindOf>
void AppendValueText(const ColumnValue& v, KindOf&& kindOf, Text& out) {
    switch (v.type) {
    case SQLITE_INTEGER:
        AppendInteger(out, v.integer);
        return;
    case SQLITE_FLOAT:
        AppendReal(out, v.real);
        return;
    case SQLITE_BLOB:
        if (kindOf() == DbFieldKind::Number || CanonicalDecimal(v.bytes)) {
            AppendUtf8(out, v.bytes);
        } else {
            AppendHexUpper(out, v.bytes);
        }
        return;
    case SQLITE_TEXT:
        switch (kindOf()) {
        case DbFieldKind::Date:
            AppendDateText(out, v.bytes);
            break;
        case DbFieldKind::Timestamp:
            AppendTimestampText(out, v.bytes);
            break;
        default:
            AppendUtf8(out, v.bytes);
            break;
        }
        return;
    default:
        return;
    }
}

template <class KindOf>
void AppendColumnText(sqlite3_stmt* stmt, int i, KindOf&& kindOf, std::u16string& out) {
    AppendValueText(ReadColumn(stmt, i), kindOf, out);
}

// The value as an integer: a number clamped to 64 bits, the leading integer
// of a text, 0 for NULL.
inline std::int64_t ValueInteger(const ColumnValue& v) {
    switch (v.type) {
    case SQLITE_INTEGER:
        return v.integer;
    case SQLITE_FLOAT:
        if (std::isnan(v.real)) return 0;
        if (v.real >= 9.2e18) return INT64_MAX;
        if (v.real <= -9.2e18) return INT64_MIN;
        return static_cast<std::int64_t>(v.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        return TextToInt64(v.bytes);
    default:
        return 0;
    }
}

inline std::int64_t ColumnInteger(sqlite3_stmt* stmt, int i) { return ValueInteger(ReadColumn(stmt, i)); }

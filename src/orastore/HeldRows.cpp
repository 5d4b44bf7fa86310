#include "orastore/HeldRows.h"

#include <stdexcept>

void HeldRows::Add(sqlite3_stmt* stmt) {
    if (!columns_) {
        ++rows_;
        return;
    }
    for (std::size_t i = 0; i < columns_; ++i) {
        const ColumnValue v = ReadColumn(stmt, static_cast<int>(i));
        Held h;
        h.type = v.type;
        switch (v.type) {
        case SQLITE_INTEGER:
            h.integer = v.integer;
            break;
        case SQLITE_FLOAT:
            h.real = v.real;
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB:
            if (v.bytes.size() > UINT32_MAX) throw std::length_error("value too long to hold");
            h.at = bytes_.size();
            h.size = static_cast<std::uint32_t>(v.bytes.size());
            bytes_.append(v.bytes);
            break;
        default:
            break;
        }
        values_.push_back(h);
    }
}

ColumnValue HeldRows::Value(std::size_t row, int i) const {
    const Held& h = values_[At(row, i)];
    ColumnValue v;
    v.type = h.type;
    switch (h.type) {
    case SQLITE_INTEGER:
        v.integer = h.integer;
        break;
    case SQLITE_FLOAT:
        v.real = h.real;
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        v.bytes = std::string_view(bytes_).substr(h.at, h.size);
        break;
    default:
        break;
    }
    return v;
}

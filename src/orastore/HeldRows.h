// The rows of a statement read on to its end at once and kept in memory, so
// that the statement can let go of its file before its client has taken
// them all.
#pragma once

#include "orastore/OraColumnText.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

class HeldRows {
public:
    explicit HeldRows(int columns) : columns_(static_cast<std::size_t>(columns > 0 ? columns : 0)) {}

    // Keeps the statement's current row.
    void Add(sqlite3_stmt* stmt);

    std::size_t Rows() const { return columns_ ? values_.size() / columns_ : rows_; }
    std::size_t Bytes() const { return values_.size() * sizeof(Held) + bytes_.size(); }
    int Type(std::size_t row, int i) const { return values_[At(row, i)].type; }
    // The value as ReadColumn gives it (its bytes kept here).
    ColumnValue Value(std::size_t row, int i) const;

private:
    struct Held {
        int type = SQLITE_NULL;
        std::uint32_t size = 0;  // SQLITE_TEXT, SQLITE_BLOB
        union {
            std::int64_t integer = 0;
            double real;
            std::uint64_t at;  // where the bytes start in bytes_
        };
    };
    std::size_t At(std::size_t row, int i) const { return row * columns_ + static_cast<std::size_t>(i); }

    std::size_t columns_;
    std::size_t rows_ = 0;  // the rows of a statement without columns
    std::vector<Held> values_;
    std::string bytes_;
};

// How a registered own SQL last ran. The own-SQL list file keeps it as the
// number of its enumerator.
#pragma once

#include <cstdint>

enum class SqlKind : std::int32_t {
    NotRun = 0,  // never ran: the SQL window may still run it either way
    Select = 1,
    Action = 2,
};

// The kind of a number read from the list file; an unknown number is a
// kind not yet known.
constexpr SqlKind SqlKindFromNumber(int number) {
    return number == 1 ? SqlKind::Select : number == 2 ? SqlKind::Action : SqlKind::NotRun;
}

constexpr int SqlKindNumber(SqlKind kind) { return static_cast<int>(kind); }

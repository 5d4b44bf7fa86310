// The records of the main window's object list: one object (OBJ_REC, a
// fixed-size item of the list's CMyLine) and one tab's saved view (TAB_REC).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include "model/SqlKind.h"
#include "platform/GccWarnings.h"

// One item of the object list (a fixed-size record of the list's CMyLine).
struct OBJ_REC {
    static constexpr std::size_t kNameUnits = 62;      // at most 61 characters
    static constexpr std::size_t kCommentUnits = 152;  // at most 151 characters
    std::int32_t type = 0;         // OBJ_TYPE
    std::int32_t fdFirst = 0;      // first record of its columns in the detail cache
    std::int32_t fdLast = -1;      // last such record; -1 when not loaded
    char16_t name[kNameUnits] = {};
    char16_t comment[kCommentUnits] = {};
    std::int32_t mark = 0;         // 1 marked
    SqlKind sqlKind = SqlKind::NotRun;  // own SQL: how it last ran
    std::int32_t ddlWritten = 0;   // 1 once its definition file was written in this run
};

// The saved view of one tab of the object list.
struct TAB_REC {
    static constexpr std::size_t kFilterUnits = 62;
    std::int32_t selRow = -1;
    std::int32_t scrollPos = 0;
    char16_t filter[kFilterUnits] = {};
    std::int32_t kindIndex = 0;
};

// A NUL-terminated field of a record as text (never past the field's end).
template <std::size_t N>
std::u16string_view RecText(const char16_t (&field)[N]) {
    const char16_t* end = std::find(field, field + N, u'\0');
    return {field, static_cast<std::size_t>(end - field)};
}

// Stores at most N - 1 units of text and clears the rest of the field.
template <std::size_t N>
void SetRecText(char16_t (&field)[N], std::u16string_view text, std::size_t maxUnits = N - 1) {
    const std::size_t n = std::min({text.size(), N - 1, maxUnits});
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    std::copy_n(text.begin(), n, field);
    VELMO_STRING_COPY_WARNINGS_ON
    std::fill(field + n, field + N, u'\0');
}

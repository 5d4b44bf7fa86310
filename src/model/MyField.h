// Column definitions of a record set: the fixed-size FIELD_REC record, its
// type codes and CMyField, the list the data module fills while it reads a
// sheet's columns.
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#include "model/CMyLine.h"

using FIELD_TYPE = std::int32_t;

enum FieldKind : FIELD_TYPE {
    FIELD_TEXT = 0,       // CHAR, VARCHAR2, NVARCHAR2, NCHAR
    FIELD_NUMBER = 1,     // NUMBER, BINARY_DOUBLE
    FIELD_DATE = 2,       // DATE
    FIELD_TIMESTAMP = 3,  // TIMESTAMP and its variants
    FIELD_OTHER = 9,      // every other type: shown, not editable
};

// One column definition. A plain record: it is copied byte for byte into
// pooled lists, so it holds no pointers. Every field starts at zero.
struct FIELD_REC {
    static constexpr int kNameChars = 61;  // terminating zero included

    char16_t name[kNameChars]{};   // column name as the database gives it
    char16_t alias[kNameChars]{};  // local alias, empty when none
    FIELD_TYPE type = FIELD_TEXT;
    std::int32_t inputMax = 0;       // most characters a value may have
    std::int32_t key = 0;            // 0 none, 1 primary key, 2 user (provisional) key
    std::int32_t dataLen = 0;        // length in the dictionary (24 date, 32 timestamp)
    std::int32_t width = 0;          // display width in pixels
    std::int32_t mark = 0;           // 1 favourite column
    std::int32_t rightAlign = 0;     // 1 a number of the database kept as text (a query's decimal
                                     // column): drawn and sorted as a number

    std::u16string_view Name() const;
    std::u16string_view Alias() const;
    // Whether the sheet may change this column's values (typing, paste, clear).
    bool Editable() const { return type != FIELD_OTHER; }
    // Whether the values are numbers of the database: drawn as numbers and
    // sorted by value, a query's decimal column (kept as text) too.
    bool HoldsNumbers() const { return type == FIELD_NUMBER || rightAlign != 0; }
    // Copies the text, cut at 60 characters, always terminated.
    void SetName(std::u16string_view text);
    void SetAlias(std::u16string_view text);
};

static_assert(std::is_trivially_copyable_v<FIELD_REC>);

// Whether the text is a number as a number column takes one and as it goes
// into a statement: blanks, an optional sign, digits with an optional
// decimal point (at least one digit), an optional exponent, blanks.
bool IsNumberText(std::u16string_view text);

class CMyField {
public:
    CMyField();
    ~CMyField();
    CMyField(const CMyField&) = delete;
    CMyField& operator=(const CMyField&) = delete;

    void Clear();
    // Appends a copy; 0, or -1 when it could not be stored.
    int Add(const FIELD_REC& rec);
    int GetCount() const;
    // Record i, or nullptr.
    const FIELD_REC* GetItem(int i) const;

private:
    CMyLine list_;
};

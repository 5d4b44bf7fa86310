// Comparing and sorting text as a Japanese user's desktop does: ICU
// collation for the locale "ja_JP" with letter case ignored and, as the
// word sort of the Windows program did, hyphens and apostrophes ignored. A
// text that differs from another only by them comes after it, so texts that
// are not the same never compare equal for that reason alone.
//
// Two entry points give one order: CompareLocaleNoCase for single
// comparisons (through QCollator), and AppendLocaleSortKey for bulk sorts,
// which compare the precomputed keys as plain bytes.
#pragma once

#include <string>
#include <string_view>

// Negative, 0 or positive as a sorts before, with or after b.
int CompareLocaleNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsLocaleNoCase(std::u16string_view a, std::u16string_view b);

// The same order with letter case respected (lower case first): the order
// of names that the system compares case-sensitively by locale.
int CompareLocale(std::u16string_view a, std::u16string_view b);

// Appends the text's sort key: bytes whose unsigned byte order (memcmp, a
// shorter key first on a common prefix) is the order of CompareLocaleNoCase.
// A key never is a proper prefix of another key and holds no zero byte
// except its ends, so the keys of several columns can stand back to back,
// and inverting a key's bytes reverses its order.
void AppendLocaleSortKey(std::string& out, std::u16string_view text);

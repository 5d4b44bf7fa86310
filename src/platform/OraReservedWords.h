// The words an Oracle server reserves: an unquoted name may not be one of
// them, so a name spelt like one must be written in double quotes.
#pragma once

#include <string_view>

// True when the word, exactly as given (upper-case), is a reserved word.
bool IsOraReservedWord(std::u16string_view word);

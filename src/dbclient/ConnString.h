// Connection strings: "Key=Value" items separated by ';'.
//
// Quoting: a value runs to the next ';' and is trimmed of blanks (space, TAB,
// CR, LF), unless it
// starts with a double or a single quote; then it runs to the matching quote,
// and that quote character is written twice inside it. Only the first '='
// of an item ends its key, so '=' needs no quoting. A value holding ';', a
// quote, or blanks at either end must be quoted (QuoteConnValue does it), so
// that a password such as  a;User ID=X  can never set another key, and every
// value, such as a password ending in a line feed, comes back exactly.
//
// Keys compare without letter case. An item without '=', a key given twice or
// an unterminated quote makes the whole string invalid: a connection never
// guesses what was meant.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ConnStringItem {
    std::u16string key;
    std::u16string value;
};

// Empty optional for an invalid string.
std::optional<std::vector<ConnStringItem>> ParseConnString(std::u16string_view text);

// The value of a key (without letter case), or empty optional.
std::optional<std::u16string> ConnStringValue(const std::vector<ConnStringItem>& items, std::u16string_view key);

// A value written so that ParseConnString reads it back unchanged.
std::u16string QuoteConnValue(std::u16string_view value);

// The connection string the data module uses for an Oracle net service name.
std::u16string MakeOracleConnString(std::u16string_view password, std::u16string_view user,
                                    std::u16string_view dataSource);

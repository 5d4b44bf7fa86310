// Quoting by doubling: the one rule behind quoted SQL names ("A""B"), SQL text
// literals ('it''s'), quoted connection-string values and braced ODBC
// attribute values ({a}}b}). Whether a value needs quoting at all is the
// caller's rule.
#pragma once

#include <string>
#include <string_view>

// The text with every `quote` written twice (the quotes around it are the caller's).
std::u16string DoubledQuotes(std::u16string_view text, char16_t quote);

// `open`, the text with every `close` written twice, then `close`.
std::u16string Enclosed(std::u16string_view text, char16_t open, char16_t close);
std::string Enclosed(std::string_view text, char open, char close);

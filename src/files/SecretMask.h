// Hides passwords in SQL before the text reaches a log, the trace or a
// notice: the value after IDENTIFIED BY (CREATE USER, ALTER USER, CREATE
// DATABASE LINK; also IDENTIFIED BY VALUES and the old password after
// REPLACE) and any value given to PASSWORD ("PASSWORD=...", "PASSWORD =>
// ...", "PASSWORD := ...", "PASSWORD '...'"). Keywords are found outside
// comments and quotes, in any letter case; a failing statement is often
// malformed, so an unquoted value runs to the next blank, ';' or ','.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// What stands in place of a hidden value (inside its quotes when it had them).
inline constexpr std::u16string_view kSecretMask = u"********";

struct MaskedText {
    std::u16string text;                // the text with every value hidden
    std::vector<std::u16string> secrets;  // the values hidden, without their quotes
};

MaskedText MaskSecrets(std::u16string_view sql);

// The text with every occurrence of the secrets hidden (letter case ignored):
// for a database's error text that may quote a piece of the statement.
// Secrets shorter than three characters are left, since they would blot out
// ordinary words; the statement itself still hides them.
std::u16string ScrubSecrets(std::u16string_view text, std::span<const std::u16string> secrets);

// The message made safe for a log or a notice about the statement: the
// statement's own values scrubbed and any value the message itself spells
// out hidden.
std::u16string MaskMessage(std::u16string_view message, std::u16string_view sql);

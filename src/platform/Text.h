// Text basics shared by every unit: UTF-16 inside, UTF-8 on disk and at the
// terminal, CP932 as the ANSI code page, column widths and upper-casing that
// never change a text's length.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 <-> UTF-16. Invalid input becomes U+FFFD; never throws.
std::u16string Utf8ToU16(std::string_view utf8);
std::string U16ToUtf8(std::u16string_view text);
// One code point appended as UTF-8.
void AppendCharUtf8(std::string& out, char32_t cp);
// Utf8ToU16 appended to out (no text of its own made).
void AppendUtf8ToU16(std::u16string& out, std::string_view utf8);

// ANSI code page (CP932). Each character the code page cannot hold becomes one '?'.
std::string U16ToAnsi(std::u16string_view text);
// CP932 bytes to UTF-16; an undecodable byte or pair becomes one '?'.
std::u16string AnsiToU16(std::string_view ansi);
// Number of bytes the text takes in the ANSI code page.
std::size_t AnsiLength(std::u16string_view text);

// The halves of a surrogate pair (one character beyond U+FFFF).
constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Display columns of one character: 2 for East Asian Width W, F and A, else 1.
int CharColumns(char32_t ch);
// Display columns of a text (surrogate pairs count as one character).
int TextColumns(std::u16string_view text);

// Upper-casing one UTF-16 unit at a time (simple case mapping): lengths never change.
char16_t UpperChar(char16_t ch);
std::u16string UpperStr(std::u16string_view text);
char16_t LowerChar(char16_t ch);  // ASCII letters only; everything else unchanged

// Case-insensitive comparison by UpperChar (0 equal, <0, >0 like wcsicmp).
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

// Decimal text of an integer ("%d").
std::u16string IntToU16(long long value);
// Leading blanks, an optional sign and digits, reading stops at the first
// non-digit; 0 when there are no digits. Clamped to the range of int, never overflows.
int U16ToInt(std::u16string_view text);

// Literal helper: u"..." already is UTF-16; this reads a narrow ASCII literal.
std::u16string AsciiToU16(std::string_view ascii);

// Appends the bytes as hexadecimal text in upper case, two digits a byte (how
// RAW and BLOB values are shown), to a UTF-16 or a narrow text.
template <class Text>
void AppendHexUpper(Text& out, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::size_t at = out.size();
    out.resize(at + 2 * bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[at + 2 * i] = static_cast<typename Text::value_type>(kHex[b >> 4]);
        out[at + 2 * i + 1] = static_cast<typename Text::value_type>(kHex[b & 15]);
    }
}

// Whether text[i] is a double quote that opens a quoted value of separated
// cells: one that stands first in its field (at the start, or right after the
// separator or a line end). A double quote inside a value is the value's own.
bool OpensQuotedValue(std::u16string_view text, std::size_t i, char16_t sep);

// Blanks (space, TAB, CR, LF) trimmed from both ends / the right end.
std::u16string_view TrimView(std::u16string_view text);
std::u16string_view TrimRightView(std::u16string_view text);

// The dump file of the embedded store's export and import tools: one or more
// tables, each with its definition and every row, as UTF-8 text lines ended
// by LF. A value is written as the store shows it (exact decimal NUMBER text,
// "YYYY/MM/DD HH:MM:SS" DATE, TIMESTAMP with its fraction, RAW as hex, the
// binary floating types with all their digits), so the import gives back the
// same values. The file ends with a marker line naming the tables and rows
// written; a dump without it (an export that broke off, a cut copy) is not
// complete and is never imported.
//
//   VELMO-DUMP <TAB> 1
//   USER <TAB> owner
//   TABLE <TAB> name
//   DDL <TAB> the definition after "CREATE TABLE owner.name" (escaped)
//   COLUMN <TAB> name <TAB> declared type          (one per column)
//   ROW <TAB> value <TAB> value ...               (one per row)
//   ROWS <TAB> n                                    (ends the table)
//   END <TAB> tables <TAB> rows
//
// A value is "\N" for NULL, else its text with '\' '\t' '\n' '\r' written as
// "\\" "\t" "\n" "\r".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kDumpHeader = "VELMO-DUMP\t1";

struct DumpColumn {
    std::string name;
    std::string type;  // declared type, upper case ("NUMBER(10,0)", "TIMESTAMP (6)")
};

struct DumpTable {
    std::string name;
    std::string ddlBody;  // the definition after its head "CREATE TABLE owner.name"
    std::vector<DumpColumn> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

struct DumpContent {
    std::string user;  // the exporting schema
    std::vector<DumpTable> tables;
    std::int64_t rowCount = 0;
};

// How a column's values travel: kept as shown, or read with TO_CHAR (the
// binary floating types, which the store shows with 15 digits only).
enum class DumpValueKind { Text, Number, BinaryFloat, BinaryDouble, Date, Timestamp, Raw };
DumpValueKind DumpKindOfType(std::string_view declaredType);

// The escaped form of a value and back; Unescape fails on a broken escape.
void AppendDumpValue(std::string& out, const std::optional<std::string>& value);
std::optional<std::optional<std::string>> UnescapeDumpValue(std::string_view text);

// Line writers: each returns one whole line with its LF.
std::string DumpLine(std::string_view key, std::string_view value);
std::string DumpRowLine(const std::vector<std::optional<std::string>>& values);
std::string DumpEndLine(std::int64_t tables, std::int64_t rows);

// Reads a whole dump. Nothing (with the reason in error) when the file cannot
// be read, is not a dump, is broken, or lacks its end marker or a count.
std::optional<DumpContent> ReadTableDump(const std::string& path, std::string& error);

// True when the file is a complete dump of the stand-in tools (read whole).
bool IsCompleteTableDump(const std::string& path);

// True for a numeric literal: an optional sign, digits with an optional
// fraction, an optional exponent ("-12.5", ".5", "1E+40"); nothing else, so
// the text stands alone in a statement ("5-3" and "1--" are not numbers).
bool IsDumpNumber(std::string_view text);

// The SQL literal that gives the value back into a column of its kind;
// nothing for a NUMBER value that is not a number.
std::optional<std::string> DumpValueLiteral(DumpValueKind kind, const std::optional<std::string>& value);

// "name" with its double quotes doubled, in double quotes.
std::string DumpQuotedName(std::string_view name);

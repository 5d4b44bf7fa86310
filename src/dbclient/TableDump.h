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
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::string_view kDumpHeader = "VELMO-DUMP\t1";

struct DumpColumn {
    std::string name;
    std::string type;  // declared type, upper case ("NUMBER(10,0)", "TIMESTAMP (6)")
};

// One table of a dump without its rows: its name, definition, columns and
// (once its ROWS line has been read) the number of its rows.
struct DumpTableHead {
    std::string name;
    std::string ddlBody;  // the definition after its head "CREATE TABLE owner.name"
    std::vector<DumpColumn> columns;
    std::int64_t rows = 0;
};

using DumpRow = std::vector<std::optional<std::string>>;

// How a column's values travel: kept as shown, or read with TO_CHAR (the
// binary floating types, which the store shows with 15 digits only).
enum class DumpValueKind { Text, Number, BinaryFloat, BinaryDouble, Date, Timestamp, Raw };
DumpValueKind DumpKindOfType(std::string_view declaredType);

// The escaped form of a value and back; Unescape fails on a broken escape.
void AppendDumpValue(std::string& out, const std::optional<std::string>& value);
std::optional<std::optional<std::string>> UnescapeDumpValue(std::string_view text);

// Line writers: each returns one whole line with its LF.
std::string DumpLine(std::string_view key, std::string_view value);
// The ROW line appended to out (a dump is written a row at a time).
void AppendDumpRowLine(std::string& out, const std::vector<std::optional<std::string>>& values);
std::string DumpEndLine(std::int64_t tables, std::int64_t rows);

// Reads a dump from its first line to its end marker, one part at a time, in
// constant memory: a table's head, then its rows one by one, then the next
// table, then the end. Every line is checked as it comes (the header, the
// order of the lines, the escapes, the column count of each row, each table's
// row count, each table named once, and the end marker's counts), so a reader
// that reaches End has seen a whole, complete dump.
class TableDumpReader {
public:
    enum class Part {
        Table,   // a table's head (Table()): its TABLE, DDL and COLUMN lines
        Row,     // one row of that table (Row())
        End,     // the end marker, with nothing after it: the dump is complete
        Broken,  // the file cannot be read, is not a dump, is broken or cut (Error())
    };

    explicit TableDumpReader(const std::string& path);

    // Reads the next part; after End or Broken it gives the same again.
    Part Next();

    const std::string& User() const { return user_; }         // the exporting schema
    const DumpTableHead& Table() const { return table_; }     // the current (or last) table
    const DumpRow& Row() const { return row_; }
    // The reason a dump is broken, with the file and the line.
    const std::string& Error() const { return error_; }
    std::int64_t RowsRead() const { return rowsRead_; }       // in all tables so far

private:
    Part Fail(const std::string& why);
    // Checks one line; the part it completes, or nothing. A line that ends a
    // table's head gives the head first and is taken again.
    std::optional<Part> Take(std::string_view line);

    std::string path_;
    std::ifstream in_;
    std::string line_;
    std::int64_t lineNo_ = 0;
    bool replay_ = false;      // line_ is to be taken again (it ended a head)
    bool inTable_ = false;     // between a TABLE line and its ROWS line
    bool announced_ = false;   // the current table's head was given
    bool ended_ = false;       // the end marker was read
    std::optional<Part> final_;
    std::string user_;
    DumpTableHead table_;
    DumpRow row_;
    std::vector<std::string_view> fields_;
    std::string error_;
    std::set<std::string> tableNames_;  // the tables read so far (the names only: a dump names few)
    std::int64_t tables_ = 0;
    std::int64_t rowsRead_ = 0;
    std::int64_t tableRows_ = 0;
};

// True when the file is a complete dump of the stand-in tools (read through).
bool IsCompleteTableDump(const std::string& path);

// True for a numeric literal: an optional sign, digits with an optional
// fraction, an optional exponent ("-12.5", ".5", "1E+40"); nothing else, so
// the text stands alone in a statement ("5-3" and "1--" are not numbers).
bool IsDumpNumber(std::string_view text);

// The SQL literal that gives the value back into a column of its kind;
// nothing for a NUMBER value that is not a number.
std::optional<std::string> DumpValueLiteral(DumpValueKind kind, const std::optional<std::string>& value);

// The SQL expression that gives a value of the kind back from the bind
// variable :number as its dump text; a TIMESTAMP takes its mask from
// :number + 1 (DumpTimestampMask), so that one statement serves every row.
std::string DumpValueExpression(DumpValueKind kind, int number);
// The mask that reads a TIMESTAMP value as the dump writes it (a fraction or none).
std::string_view DumpTimestampMask(std::string_view value);

// "name" with its double quotes doubled, in double quotes.
std::string DumpQuotedName(std::string_view name);

// Memo texts as line lists, the way the forms' string lists take them, and
// the undo copies of the SQL and filter windows.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Lines of a text: CR LF, CR or LF end a line, and a line end after the last
// line makes no empty line.
std::vector<std::u16string> SplitTextLines(std::u16string_view text);

// Writes the lines as UTF-16LE with a byte-order mark, each ended by CR LF;
// the old file is replaced only by a complete new one. True when written.
bool WriteLinesFile(std::u16string_view path, std::span<const std::u16string> lines);

// Reads the lines of a file written by WriteLinesFile. Only the writer's one
// mark is taken off, so a text whose first line starts with U+FEFF comes back
// whole; a file without that mark is read as text of unknown code. False when
// the file cannot be read.
bool ReadLinesFile(std::u16string_view path, std::vector<std::u16string>& lines);

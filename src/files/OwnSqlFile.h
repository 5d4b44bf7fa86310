// The saved SQL file ("MY_" + key + ".sql" in the project folder): an optional
// "--&&ANA_SEL" or "--&&ANA_AC" line, the line "--&&SQL", then the SQL text
// line by line; and its object-list form ("--&&OBJLIST_1", then one object
// name per line). UTF-16LE without byte-order mark, lines ended by CR LF; a
// TAB is part of its line. One reader serves every reader of these files, each
// with its own header rule.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::u16string_view kSqlMark = u"--&&SQL";
inline constexpr std::u16string_view kAnaSelMark = u"--&&ANA_SEL";
inline constexpr std::u16string_view kAnaAcMark = u"--&&ANA_AC";
inline constexpr std::u16string_view kObjListMark = u"--&&OBJLIST_";
// The saved SQL that carries the object list of a dependency analysis.
inline constexpr std::u16string_view kObjListSqlName = u"*依存情報";
// The preview shows this many body lines, then this line when there are more.
inline constexpr std::size_t kPreviewLines = 14;
inline constexpr std::u16string_view kPreviewMore = u"(以降も処理あり）";

// The directive before "--&&SQL": none, SELECT statements or action statements
// that must go through the script analyser.
enum class SqlHead { None, AnaSel, AnaAc };

// Who reads, and so by which rule the header ends.
enum class OwnSqlReader {
    DataModule,  // opening as a sheet: blanks may stand before the directives;
                 // "--&&ANA_SEL" and "--&&OBJLIST_<n>" (n >= 1) are recognised
    RunFile,     // running a saved action SQL: blanks may stand before "--&&SQL"
    Editor,      // the SQL window: "--&&SQL" at the very start of the line
    Preview,     // the main window's preview: as the editor, at most 14 lines
};

struct OwnSqlContent {
    bool anaSel = false;    // "--&&ANA_SEL" in the header (data module only)
    int objListKind = 0;    // n of "--&&OBJLIST_<n>" (data module only)
    bool headerDone = false;  // the body marker or an object list was met
    bool more = false;      // preview: the body goes on after the lines shown
    // Body lines; the object names when objListKind >= 1; for the preview at
    // most 14 lines, then kPreviewMore when there are more.
    std::vector<std::u16string> lines;
};

// True when the line starts with the head, after leading spaces (code 32 only)
// when skipSpaces is set. An empty head matches every line.
bool IsSqlHead(std::u16string_view line, std::u16string_view head, bool skipSpaces);

// Takes a file's lines one at a time.
class OwnSqlParser {
public:
    explicit OwnSqlParser(OwnSqlReader reader) : reader_(reader) {}
    // False when nothing more is wanted (the preview is full).
    bool Feed(std::u16string_view line);
    const OwnSqlContent& Content() const { return content_; }
    OwnSqlContent Take() { return std::move(content_); }

private:
    OwnSqlReader reader_;
    OwnSqlContent content_;
};

// Path of the saved SQL of the key (project folder, "MY_", file-safe key, ".sql").
std::u16string OwnSqlFilePath(std::u16string_view key);

// Reads a saved SQL file by the reader's rule. 0 read; -1 the file could not
// be opened (errMsg gets the reason). A byte-order mark at the start is skipped.
int ReadOwnSqlFile(std::u16string_view path, OwnSqlReader reader, OwnSqlContent& out,
                   std::u16string* errMsg = nullptr);

// Writes a saved SQL: the header line for the head, "--&&SQL", the lines.
// 0 written; -1 nothing written (errMsg gets the reason, the old file is whole).
int WriteOwnSqlFile(std::u16string_view path, SqlHead head, std::span<const std::u16string> lines,
                    std::u16string* errMsg = nullptr);

// Writes the object-list form: "--&&OBJLIST_1", then one name per line.
int WriteObjListSqlFile(std::u16string_view path, std::span<const std::u16string> names,
                        std::u16string* errMsg = nullptr);

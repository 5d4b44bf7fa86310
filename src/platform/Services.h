// Desktop services: the clipboard, the hourglass cursor, the folder, open,
// save and colour dialogs, starting programs (always with an argument list,
// never through a shell), console tools inside a terminal emulator, and
// opening files and folders with the desktop's handler. GUI thread only.
#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QWidget;

// ---- clipboard -------------------------------------------------------------
// Which LFs of a text without CR are read as CR LF: every one, or (for the
// sheet's tab-separated cells) only those outside double-quoted values, whose
// line ends belong to the value. Quoted values are found as the paste reads
// them: a double quote first in its field opens one, a doubled quote inside
// stays inside, a single one closes it (OpensQuotedValue). With OutsideQuotes
// only a CR outside quoted values counts.
enum class LfRead { Everywhere, OutsideQuotes };
// The clipboard's plain text. A text that holds LF but no CR is read as if
// each LF were CR LF.
std::u16string ClipboardText(LfRead rule = LfRead::Everywhere);
// The plain text of clipboard or drop data. Qt decodes UTF-8 text as if it
// were a file and drops one leading U+FEFF as a byte-order mark; where the
// giving program offers the UTF-8 bytes themselves ("text/plain;charset=utf-8")
// they are decoded here with every character kept.
QString MimeText(const QMimeData& mime);
// True when the data offers plain text, as "text/plain" or as the UTF-8 bytes alone.
bool HasMimeText(const QMimeData& mime);
// Puts plain text on the clipboard.
void SetClipboardText(std::u16string_view text);
// The reading rule above for any text.
std::u16string LfToCrLf(std::u16string_view text, LfRead rule = LfRead::Everywhere);

// ---- hourglass -------------------------------------------------------------
// Shows the hourglass cursor while it lives (guards nest).
class HourglassCursor {
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// ---- dialogs -----------------------------------------------------------------
// A filter in the design's form, "Text (*.txt)|*.txt|All (*.*)|*.*" (name and
// patterns in pairs, patterns separated by ';'), as a Qt name filter list.
QString QtFileFilter(std::u16string_view filter);

// The folder selection; nothing when cancelled.
std::optional<std::u16string> SelectFolder(QWidget* owner, std::u16string_view caption, std::u16string_view start);
// The open dialog for one existing file; nothing when cancelled.
std::optional<std::u16string> OpenFileDialog(QWidget* owner, std::u16string_view caption, std::u16string_view filter,
                                             std::u16string_view initialDir);
// The save dialog; asks before replacing a file unless confirmOverwrite is
// false (the caller asks itself); a name typed without an extension gets
// defaultExt (without its point) when one is given.
std::optional<std::u16string> SaveFileDialog(QWidget* owner, std::u16string_view caption, std::u16string_view filter,
                                             std::u16string_view initialDir, std::u16string_view fileName,
                                             std::u16string_view defaultExt, bool confirmOverwrite = true);
// The colour dialog with 0x00BBGGRR values; nothing when cancelled.
std::optional<std::uint32_t> ChooseColorDialog(QWidget* owner, std::uint32_t initial);

// ---- programs ----------------------------------------------------------------
// The full path of a program found on PATH (a name holding '/' is taken as
// it is when executable); empty when not found. pathList defaults to $PATH.
std::u16string FindOnPath(std::u16string_view name, std::optional<std::u16string_view> pathList = std::nullopt);

// Starts a program detached with its arguments passed as they are (no shell).
bool StartDetached(std::u16string_view program, const std::vector<std::u16string>& arguments,
                   std::u16string_view workingDir = {});

struct Launch {
    std::u16string program;
    std::vector<std::u16string> arguments;
};
// How a console tool (sqlplus, exp, imp) is run: the terminal emulator
// (x-terminal-emulator, else xterm) with "-e", the tool's path and its
// arguments; an xterm (also behind the x-terminal-emulator link) first gets
// the IPAGothic font and UTF-8. Nothing when the tool or a terminal is not found.
std::optional<Launch> ConsoleLaunch(std::u16string_view tool, const std::vector<std::u16string>& arguments,
                                    std::optional<std::u16string_view> pathList = std::nullopt);
bool StartConsoleTool(std::u16string_view tool, const std::vector<std::u16string>& arguments,
                      std::u16string_view workingDir = {});

// Opens a file or folder with the desktop's handler (xdg-open). False when
// the handler could not be started; the caller checks first that the file exists.
bool OpenWithDesktop(std::u16string_view path);

// ---- help file -----------------------------------------------------------------
// The application's help file name (empty until a Help command sets it); the
// main and SQL windows' Help commands share it.
std::u16string GetAppHelpFile();
void SetAppHelpFile(std::u16string_view path);

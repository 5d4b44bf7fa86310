// How the program starts a console tool on a connection: which program, with
// which arguments, and the private file that carries the login. The password
// never stands on a command line: the tool reads it from a file that only the
// user may read, in a folder that only the user may enter, and the folder
// goes when the program ends (ToolScratch).
//
// The line-mode SQL client is started as "/nolog @SCRIPT", where SCRIPT
// CONNECTs and then runs the file; it stays in its terminal afterwards. The
// table export and import are started as "parfile=FILE", where FILE holds
// "userid=" with the login and the run's parameters.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbclient/ConsoleTools.h"

// The private folder of a run's credential files: made on first use (mode
// 0700) under $XDG_RUNTIME_DIR, else the temporary folder, named
// "velmo-<pid>-XXXXXX"; removed with its files when the object goes or
// Clear() runs, or, after the program was killed, by RemoveStale at a later
// start.
class ToolScratch {
public:
    ToolScratch() = default;
    ~ToolScratch();
    ToolScratch(const ToolScratch&) = delete;
    ToolScratch& operator=(const ToolScratch&) = delete;

    // Removes the user's private folders whose program no longer runs.
    static void RemoveStale();

    // Writes a new file (mode 0600) named stem + a number + suffix; its path,
    // or empty when it cannot be written (nothing is left behind then).
    std::u16string WritePrivateFile(std::u16string_view stem, std::u16string_view suffix, std::string_view bytes);
    // The folder; empty until the first file.
    const std::u16string& Folder() const { return folder_; }
    void Clear();

private:
    std::u16string folder_;
    int counter_ = 0;
};

struct ToolLaunch {
    std::u16string program;                 // a bare name looked up in PATH, or the tool's path
    std::vector<std::u16string> arguments;
    std::u16string credentialsFile;         // the private file with the login
};

// A file name as the line-mode client reads it after "@": in double quotes
// when it holds a blank.
std::u16string SqlPlusFileName(std::u16string_view path);

// The line-mode client on a script file, for the connection's provider (the
// stand-in beside the program for the embedded store, "sqlplus" from PATH for
// a real server). Nothing when the credentials file cannot be written.
std::optional<ToolLaunch> SqlPlusLaunch(std::string_view provider, std::u16string_view programFolder,
                                        ToolScratch& scratch, std::u16string_view user,
                                        std::u16string_view password, std::u16string_view service,
                                        std::u16string_view file);

// The parameter lines of a table export and of an import ("key=value", file
// names in double quotes, the table as ("T")); emptyFirst asks the import to
// replace the table's rows in its own transaction (TABLE_EXISTS_ACTION=
// TRUNCATE, which only the embedded store's tool knows). Nothing when a value
// cannot stand in a parameter file (a double quote or a line end).
std::optional<std::vector<std::u16string>> ExportParameters(std::u16string_view dumpFile, std::u16string_view table,
                                                            std::u16string_view logFile);
std::optional<std::vector<std::u16string>> ImportParameters(std::u16string_view dumpFile, std::u16string_view user,
                                                            std::u16string_view table, std::u16string_view logFile,
                                                            bool emptyFirst = false);

// The table export or import (tool) for the connection's provider, started as
// "parfile=FILE" with a private parameter file holding "userid=" and the
// parameter lines. Nothing when the file cannot be written.
std::optional<ToolLaunch> DumpToolLaunch(std::string_view provider, std::u16string_view programFolder,
                                         ToolScratch& scratch, ConsoleTool tool, std::u16string_view user,
                                         std::u16string_view password, std::u16string_view service,
                                         const std::vector<std::u16string>& parameters);

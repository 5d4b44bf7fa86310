// What the data window, its filter builder and the SQL window ask of the main
// window: the SQL window's opening, the formatted paste, and the own-SQL
// list's services. The main window implements it and hands itself to the
// windows it makes (the program entry hands it to the SQL window), so that
// the window folders depend on this header and not on the main window's.
//
// A window made without a host (a test, a tool) skips these calls: it opens
// no SQL window, pastes nothing, and a registration or run that needs the
// list does not happen. The host outlives the windows it is handed to, or is
// taken back from them first.
#pragma once

#include <optional>
#include <string_view>

#include "model/ObjType.h"
#include "model/SqlKind.h"

class QPlainTextEdit;

// What opening a sheet or running an own SQL came to.
enum class RunResult {
    Done,
    Failed,           // refused or failed: nothing opened or ran
    DoneWithDbError,  // the sheet opened with the data module's error flag set
};

// The data window and tab that show a sheet.
struct SheetPlace {
    int slot = 0;
    int tab = 0;
};

class MainHost {
public:
    // The SQL window for a stored or a new SQL that last ran as kind.
    virtual void OpenSqlForm(std::u16string_view name, std::u16string_view fileName, SqlKind kind,
                             std::optional<std::u16string_view> text, bool saveDefault, bool isNew) = 0;
    // Pastes the clipboard's lines into the memo as a comma list (tag 1 bare,
    // any other quoted).
    virtual void PasteFmt(QPlainTextEdit* memo, int tag) = 0;
    // No own SQL, no open own-SQL sheet and no saved SQL file has the name;
    // the saved SQL file keptFile (a path: the caller's own file) does not count.
    virtual bool IsNewMySqlName(std::u16string_view name, std::u16string_view keptFile) = 0;
    // The window slot and tab of the open sheet of the login user, if any.
    virtual std::optional<SheetPlace> FindDataSheet(std::u16string_view name, OBJ_TYPE type) = 0;
    // Runs a registered own SQL: action SQL through the data module (done or
    // failed), a SELECT into a data window (the opening's result). An empty
    // file name is the name.
    virtual RunResult RunMySql(std::u16string_view oldName, std::u16string_view name, bool action,
                         std::u16string_view fileName) = 0;
    // Renames the own SQL of the old name, or appends a new one; with
    // registerOnly an open sheet of the old name takes the new name and reads
    // the file of the new name from then on.
    virtual void SetMySql(std::u16string_view oldName, std::u16string_view newName, bool registerOnly) = 0;
    // How the entry's SQL last ran.
    virtual void SetMySqlKind(std::u16string_view name, SqlKind kind) = 0;

protected:
    // Never deleted through this interface: the host's owner ends it.
    ~MainHost() = default;
};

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

class QPlainTextEdit;

class MainHost {
public:
    // The SQL window for a stored or a new SQL; kind -1 none, 0 SELECT, 1 action.
    virtual void OpenSqlForm(std::u16string_view name, std::u16string_view fileName, int kind,
                             std::optional<std::u16string_view> text, bool saveDefault, bool isNew) = 0;
    // Pastes the clipboard's lines into the memo as a comma list (tag 1 bare,
    // any other quoted).
    virtual void PasteFmt(QPlainTextEdit* memo, int tag) = 0;
    // No own SQL, no open own-SQL sheet and no saved SQL file has the name;
    // the saved SQL file keptFile (a path: the caller's own file) does not count.
    virtual bool IsNewMySqlName(std::u16string_view name, std::u16string_view keptFile) = 0;
    // True with the window slot and tab of the open sheet; else false with
    // the slot of the "フォーム" box and tab 0.
    virtual bool FindDataSheet(std::u16string_view name, int& tab, int& slot, OBJ_TYPE type) = 0;
    // Runs a registered own SQL: action SQL through the data module (0 done,
    // -1 failed), a SELECT into a data window (the opening's result: 0, -1,
    // -2 opened with the data module's error flag set). An empty file name
    // is the name.
    virtual int RunMySql(std::u16string_view oldName, std::u16string_view name, bool action,
                         std::u16string_view fileName) = 0;
    // Renames the own SQL of the old name, or appends a new one; with
    // registerOnly an open sheet of the old name takes the new name too.
    virtual void SetMySql(std::u16string_view oldName, std::u16string_view newName, bool registerOnly) = 0;
    // Own-SQL kind of the entry: 1 SELECT, 2 action.
    virtual void SetMySqlKind(std::u16string_view name, int kind) = 0;

protected:
    // Never deleted through this interface: the host's owner ends it.
    ~MainHost() = default;
};

// The SQL window (one always-on-top instance, frmSql). So far it holds its
// editor memo txt_Sql, into which the main window inserts column names, and
// the state the main window sets before it shows the window; the commands
// arrive with the SQL window itself.
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class QPlainTextEdit;

class TfrmSql : public VelmoDialog {
public:
    explicit TfrmSql(QWidget* owner = nullptr);

    // ---- window state, set by the opener before the window is shown ----
    void SetKeepText(bool keep) { keepText_ = keep; }
    void SetNewFlag(bool isNew) { newFlag_ = isNew; }
    void SetSqlName(std::u16string_view name) { sqlName_ = name; }
    void SetFileName(std::u16string_view name) { fileName_ = name; }
    void SetSaveFlag(bool save) { saveFlag_ = save; }
    void SetSqlKind(int kind) { sqlKind_ = kind; }

    bool GetKeepText() const { return keepText_; }
    bool GetNewFlag() const { return newFlag_; }
    const std::u16string& GetSqlName() const { return sqlName_; }
    const std::u16string& GetFileName() const { return fileName_; }
    bool GetSaveFlag() const { return saveFlag_; }
    int GetSqlKind() const { return sqlKind_; }

    // Components.
    QPlainTextEdit* txt_Sql;

private:
    bool newFlag_ = false;      // the SQL has not been registered yet
    bool keepText_ = false;     // the opener put the text into txt_Sql: neither clear it nor read the file
    bool saveFlag_ = true;      // initial state of "保存する"
    int sqlKind_ = -1;          // stored kind: -1 none, 0 SELECT, 1 action
    std::u16string sqlName_;    // name in the own-SQL list and in open sheets
    std::u16string fileName_;   // name part of its saved SQL file
};

// The SQL window of the run; made by the program entry, owned there.
extern TfrmSql* frmSql;

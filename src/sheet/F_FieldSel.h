// The chooser of provisional key columns: the sheet's columns without a key
// on the left, its key columns on the right. OK makes the names on the right
// the record set's provisional keys (key flag 2) and marks its layout
// changed, so that the keys are saved with the sheet's layout and are in
// force at the next opening.
#pragma once

#include "platform/Form.h"

class CMyDB;
class QListWidget;
class QPushButton;

class TfrmFieldSel : public VelmoDialog {
public:
    explicit TfrmFieldSel(QWidget* owner = nullptr);

    // 1 after OK, 0 otherwise.
    int GetResult() const { return result_; }
    // The record set whose columns are offered (not owned).
    void SetDB(CMyDB* db) { db_ = db; }

    // Handlers.
    void cmd_SelClick();
    void cmd_CancelClick();
    void cmd_OkClick();
    void cmd_QuitClick();

    // Components.
    QListWidget* lst_From;
    QPushButton* cmd_Sel;
    QPushButton* cmd_Cancel;
    QListWidget* lst_To;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Quit;

protected:
    void FormShow() override;

private:
    int result_ = 0;         // 1 OK, 0 otherwise
    CMyDB* db_ = nullptr;    // the record set edited; owned by its TDB slot
};

// The import dialog: lists the table's dumps from its dump list (newest
// first), changes a dump's comment or deletes a dump, and restores the table
// from the chosen dump: the table is emptied and the dump loaded (by the
// embedded store's tool in one transaction), but only after the dialog made
// sure that the dump is whole, holds this table of this user, and that the
// tool can start.
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class CMyLine;
class QLabel;
class QListWidget;
class QPushButton;
class TfrmMain;

class TfrmSimpleImp : public VelmoDialog {
public:
    // The main window starts the import tool (its launcher and private folder).
    explicit TfrmSimpleImp(TfrmMain* owner);
    ~TfrmSimpleImp() override;

    void SetTableName(std::u16string_view name);
    // Fills lst_Data from the dump list, one row "date  comment（file）" per
    // group of four lines; the list's line count.
    int LoadDumpList();
    // 1 after an import was started, 0 otherwise.
    int GetResult() const { return result_; }

    // Handlers.
    void cmd_OkClick();
    void cmd_CloseClick();
    // Tag 0 changes the chosen dump's comment, Tag 1 deletes the dump.
    void cmd_CommentClick(int tag);

    // Components.
    QLabel* Label1;
    QLabel* lbl_Table;
    QLabel* Label2;
    QListWidget* lst_Data;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Close;
    QPushButton* cmd_Comment;
    QPushButton* cmd_Del;

private:
    std::u16string ListPath() const;
    // The row the user chose (the current one, always selected); -1 when none is.
    int ChosenRow() const;
    void KeepCurrentChosen();

    TfrmMain& main_;
    std::u16string table_;  // T
    int result_ = 0;        // 1 an import was started, 0 otherwise
};

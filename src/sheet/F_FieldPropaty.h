// The column alias input: one line for the local alias of a column, opened
// by the main window's alias command with the column name as its caption.
#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFieldPropaty : public VelmoDialog {
public:
    explicit TfrmFieldPropaty(QWidget* owner = nullptr);

    // 1 confirmed with OK, 0 otherwise.
    int GetResult() const { return result_; }

    // Handlers.
    void cmd_OkClick();
    void cmd_CancelClick();

    // Components.
    QLabel* Label1;
    QLineEdit* txt_Alias;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Cancel;

private:
    int result_ = 0;  // 1 OK, 0 cancelled or closed
};

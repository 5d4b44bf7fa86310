// The data search dialog. One instance, frmFind, lives for the whole run and
// serves every data window: it stays hidden between searches and keeps its
// text, and the text of the last search (up or down) is the settings
// object's search text that F3 and Shift+F3 search for without the dialog.
#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmFind : public VelmoDialog {
public:
    static constexpr int kMaxLength = 50;  // txt_Data, in UTF-16 units

    explicit TfrmFind(QWidget* owner = nullptr);

    // -1 search upwards, 1 downwards, 0 cancelled.
    int GetResult() const { return result_; }
    // txt_Data's text becomes the settings object's search text.
    void StoreText();

    // Handlers.
    void cmd_UpFindClick();
    void cmd_DownFindClick();
    void cmd_CancelClick();

    // Components.
    QLabel* Label1;
    QLineEdit* txt_Data;
    QPushButton* cmd_UpFind;
    QPushButton* cmd_DownFind;
    QPushButton* cmd_Cancel;

protected:
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    int result_ = 0;  // -1 up, 1 down, 0 cancelled or closed
};

// The find dialog of the run; made by the program entry, owned there.
extern TfrmFind* frmFind;

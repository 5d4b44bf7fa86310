// The incremental column search of a data window: every change of the text
// and "次へ" move the window's cursor to the next column whose name or alias
// contains the text, wrapping round to the cursor column itself.
#pragma once

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class TfrmData;

class TfrmFindField : public VelmoDialog {
public:
    explicit TfrmFindField(QWidget* owner = nullptr);

    // The window whose columns are searched (not owned).
    void SetOwner(TfrmData* owner) { owner_ = owner; }

    // Handlers.
    void txt_FindChange();
    void cmd_NextClick();
    void cmd_CancelClick();

    // Components.
    QLabel* Label1;
    QLineEdit* txt_Find;
    QLabel* lbl_FindUmu;
    QPushButton* cmd_Next;
    QPushButton* cmd_Cancel;

private:
    void Search();

    TfrmData* owner_ = nullptr;  // the data window searched; null until set
};

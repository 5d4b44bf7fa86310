// The about box: product, version and the working folder, with the request
// to choose the working folder again at the next start.
#pragma once

#include "platform/Form.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAbout : public VelmoDialog {
public:
    explicit TfrmAbout(QWidget* owner = nullptr);

    // Handlers.
    void cmd_ProjChgClick();

    // Components.
    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Version;
    QLabel* Label4;
    QLineEdit* txt_ProjPath;
    QPushButton* cmd_ProjChg;
    QPushButton* OKButton;

protected:
    void FormShow() override;
};

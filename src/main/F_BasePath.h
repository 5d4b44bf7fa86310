// The working-folder dialog: the program's folder or a chosen one, never a
// folder under the system's program folder (data may not be written there;
// the application ini file then moves to the per-user folder).
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

// The path starts with the program-folder path, letters compared without case
// (a sibling whose name merely continues it counts too). An empty
// program-folder path means "not under it".
bool IsUnderProgramFiles(std::u16string_view path, std::u16string_view programFiles);

class TfrmBasePath : public VelmoDialog {
public:
    explicit TfrmBasePath(QWidget* owner = nullptr);

    int GetResult() const { return result_; }
    // The system's program folder the dialog tests against (by default the
    // special folder kind 5).
    void SetProgramFilesPath(std::u16string_view path) { programFilesPath_ = std::u16string(path); }
    bool IsProgramFiles() const { return programFiles_; }

    // Handlers.
    void FormCreate();
    void rdo_PosExeClick();
    void rdo_PosEtcClick();
    void SetPathEnable(bool enable);
    void cmd_FolderClick();
    void cmd_OkClick();
    void cmd_CancelClick();

    // Components.
    QLabel* Label1;
    QRadioButton* rdo_PosExe;
    QRadioButton* rdo_PosEtc;
    QLineEdit* txt_PosPath;
    QToolButton* cmd_Folder;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Cancel;

protected:
    void FormShow() override;

private:
    int result_ = 0;
    bool programFiles_ = false;
    std::u16string programFilesPath_;
};

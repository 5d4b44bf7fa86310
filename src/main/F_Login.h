// The login dialog: the projects of "projct.lst" (pick, create, rename,
// reorder, remove), the project folder, and the connect through the data
// module.
#pragma once

#include <memory>
#include <string>

#include "files/ProjectList.h"
#include "platform/Form.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

class TfrmLogin : public VelmoDialog {
public:
    explicit TfrmLogin(QWidget* owner = nullptr);
    ~TfrmLogin() override;

    // 1 after a successful connect, else 0.
    int GetResult() const { return result_; }
    const ProjectList& Projects() const { return *projects_; }

    // Handlers.
    void FormCreate();
    void lst_ProjectClick();
    void SetNewUp();
    void Button1Click();
    void cmd_NameChgClick();
    void mnu_DelClick();
    void mnu_UpClick(int tag);  // -1 up, 1 down
    void cmd_ConnectClick();
    void cmd_CancelClick();

    // Components.
    QLabel* Label5;
    QListWidget* lst_Project;
    QLabel* lbl_NewUp;
    QLabel* Label4;
    QLineEdit* txt_Project;
    QPushButton* Button1;
    QPushButton* cmd_NameChg;
    QLabel* Label1;
    QLineEdit* txt_DB;
    QLabel* Label2;
    QLineEdit* txt_User;
    QLabel* Label3;
    QLineEdit* txt_Password;
    QCheckBox* chk_PasswordSave;
    QLabel* lbl_Msg;
    QPushButton* cmd_Connect;
    QPushButton* cmd_Cancel;
    QMenu* PopupMenu1;
    QAction* mnu_Del;
    QAction* mnu_Up;
    QAction* mnu_Down;

protected:
    // The focus starts where the user types first.
    void FormShow() override;
    // Refused while the connect runs.
    void FormCloseQuery(bool& canClose) override;

private:
    // The project folder of a name: "Project/<name>" under the working folder.
    static std::u16string ProjectFolder(std::u16string_view name);
    void SaveList();
    void ShowProject(const PROJECT_REC& rec);
    void ClearEdits();

    int result_ = 0;
    bool connecting_ = false;  // the data module's connect is running
    std::u16string listPath_;
    std::unique_ptr<ProjectList> projects_;
};

#include "main/F_BasePath.h"

#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "files/MyPath.h"
#include "platform/FormText.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr std::u16string_view kNoProgramFiles = u"「Program Files」フォルダにデータは作成できません。";

}  // namespace

bool IsUnderProgramFiles(std::u16string_view path, std::u16string_view programFiles) {
    if (programFiles.empty() || path.size() < programFiles.size()) return false;
    return EqualsNoCase(path.substr(0, programFiles.size()), programFiles);
}

TfrmBasePath::TfrmBasePath(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"作業フォルダ指定"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 535, 200);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Label1 = new QLabel(QStr(u"作業フォルダを指定してください。"), this);
    Place(*Label1, 16, 16, 400, 16);
    rdo_PosExe = new QRadioButton(QStr(u"実行ファイル直下"), this);
    Place(*rdo_PosExe, 32, 48, 200, 20);
    rdo_PosEtc = new QRadioButton(QStr(u"任意のフォルダ"), this);
    Place(*rdo_PosEtc, 32, 80, 200, 20);
    txt_PosPath = new QLineEdit(this);
    Place(*txt_PosPath, 56, 108, 430, 22);
    cmd_Folder = new QToolButton(this);
    cmd_Folder->setText(QStringLiteral("..."));
    Place(*cmd_Folder, 490, 108, 25, 22);
    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    Place(*cmd_Ok, 328, 156, 90, 28);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 428, 156, 90, 28);

    rdo_PosExe->setChecked(true);
    SetPathEnable(false);
    programFilesPath_ = GetSpecialPath(5);

    OnClick(rdo_PosExe, [this] { rdo_PosExeClick(); });
    OnClick(rdo_PosEtc, [this] { rdo_PosEtcClick(); });
    QObject::connect(cmd_Folder, &QToolButton::clicked, this, [this] { cmd_FolderClick(); });
    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    SetCancelButton(cmd_Cancel);

    FormCreate();
}

void TfrmBasePath::FormCreate() { result_ = 0; }

void TfrmBasePath::FormShow() {
    const std::u16string current = GetBaseFilePath(u"");
    programFiles_ = IsUnderProgramFiles(current, programFilesPath_);
    if (programFiles_) {
        rdo_PosEtc->setChecked(true);
        SetPathEnable(true);
    }
}

void TfrmBasePath::rdo_PosExeClick() { SetPathEnable(false); }
void TfrmBasePath::rdo_PosEtcClick() { SetPathEnable(true); }

void TfrmBasePath::SetPathEnable(bool enable) {
    txt_PosPath->setEnabled(enable);
    QPalette pal = txt_PosPath->palette();
    pal.setColor(QPalette::Base, enable ? palette().color(QPalette::Base) : palette().color(QPalette::Button));
    txt_PosPath->setPalette(pal);
    cmd_Folder->setEnabled(enable);
}

void TfrmBasePath::cmd_FolderClick() {
    if (auto folder = SelectFolder(nullptr, u"フォルダを指定して下さい。", u"")) txt_PosPath->setText(QStr(*folder));
}

void TfrmBasePath::cmd_OkClick() {
    if (rdo_PosExe->isChecked()) {
        if (programFiles_) {
            MsgBox(u"注意", kNoProgramFiles);
            return;
        }
        MyGlobal->SetBasePos(1);
    } else {
        const std::u16string path = U16(txt_PosPath->text());
        if (path.empty()) {
            MsgBox(u"注意", u"フォルダを指定してください。");
            return;
        }
        if (CheckPath(path) != 2) {
            MsgBox(u"注意", u"不正なフォルダが指定されました。");
            return;
        }
        if (IsUnderProgramFiles(path, programFilesPath_)) {
            MsgBox(u"注意", kNoProgramFiles);
            return;
        }
        MyGlobal->SetBasePos(2);
        SetBasePath(path);
    }
    if (programFiles_) {
        // The ini file cannot live beside the program: a fresh per-user copy
        // takes the settings at shutdown. A failure leaves the flag clear.
        const std::u16string appData = GetSpecialPath(6);
        if (!appData.empty() && MakeFolder(appData + u"/Mirtal") && MakeFolder(appData + u"/Mirtal/Velmo")) {
            SaveFile ini;
            if (ini.Open(appData + u"/Mirtal/Velmo/Velmo.ini") && ini.Commit()) MyGlobal->SetAppDataIni(true);
        }
    }
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmBasePath::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

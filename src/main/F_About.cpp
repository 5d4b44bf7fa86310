#include "main/F_About.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QStyle>

#include "files/MyPath.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"

TfrmAbout::TfrmAbout(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"バージョン情報"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 489, 273);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    Place(*Panel1, 8, 8, 473, 145);
    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    Place(*ProgramIcon, 16, 16, 32, 32);
    ProductName = new QLabel(QStr(u"製品名:  Velmo"), Panel1);
    Place(*ProductName, 88, 24, 300, 16);
    Version = new QLabel(QStr(u"バージョン： 1.50"), Panel1);
    Place(*Version, 88, 56, 300, 16);

    Label4 = new QLabel(QStr(u"作業フォルダ："), this);
    Place(*Label4, 16, 168, 100, 16);
    txt_ProjPath = new QLineEdit(this);
    txt_ProjPath->setReadOnly(true);
    QPalette pal = txt_ProjPath->palette();
    pal.setColor(QPalette::Base, palette().color(QPalette::Button));
    txt_ProjPath->setPalette(pal);
    Place(*txt_ProjPath, 16, 188, 457, 22);
    cmd_ProjChg = new QPushButton(QStr(u"作業フォルダの変更"), this);
    Place(*cmd_ProjChg, 16, 232, 140, 28);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    Place(*OKButton, 384, 232, 89, 28);
    SetDefaultButton(OKButton);
    SetButtonResult(OKButton, mrOk);

    OnClick(cmd_ProjChg, [this] { cmd_ProjChgClick(); });
}

void TfrmAbout::FormShow() {
    txt_ProjPath->setText(QStr(GetBaseFilePath(u"")));
    OKButton->setFocus();
}

void TfrmAbout::cmd_ProjChgClick() {
    if (MsgBox(u"確認", u"次回起動時に作業フォルダを変更します。\nよろしいですか？", MsgStyle::YesNoExclamation) == IDNO)
        return;
    MyGlobal->SetBasePos(0);
    OKButton->setFocus();
    cmd_ProjChg->setEnabled(false);
}

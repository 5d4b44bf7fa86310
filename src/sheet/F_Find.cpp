#include "sheet/F_Find.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FormText.h"
#include "settings/CMyGlobal.h"

TfrmFind* frmFind = nullptr;

TfrmFind::TfrmFind(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"検索"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 337, 81);
    SetBorderIcons(*this, true);

    Label1 = new QLabel(QStr(u"検索文字列"), this);
    Place(*Label1, 8, 15, 64, 14);
    txt_Data = new QLineEdit(this);
    txt_Data->setMaxLength(kMaxLength);
    Place(*txt_Data, 76, 11, 253, 22);
    cmd_UpFind = new QPushButton(QStr(u"上検索"), this);
    Place(*cmd_UpFind, 88, 46, 75, 25);
    cmd_DownFind = new QPushButton(QStr(u"下検索"), this);
    Place(*cmd_DownFind, 171, 46, 75, 25);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 254, 46, 75, 25);
    SetDefaultButton(cmd_DownFind);
    SetCancelButton(cmd_Cancel);

    OnClick(cmd_UpFind, [this] { cmd_UpFindClick(); });
    OnClick(cmd_DownFind, [this] { cmd_DownFindClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    result_ = 0;
}

void TfrmFind::FormShow() {
    // The dialog lives on between searches: a close by the title bar's close
    // box must read as a cancel, not as the previous search's direction.
    result_ = 0;
    txt_Data->setFocus();
    txt_Data->selectAll();
}

void TfrmFind::FormCloseQuery(bool& /*canClose*/) { cmd_Cancel->setFocus(); }

void TfrmFind::StoreText() {
    if (MyGlobal) MyGlobal->SetFindText(U16(txt_Data->text()));
}

void TfrmFind::cmd_UpFindClick() {
    result_ = -1;
    StoreText();
    SetModalResult(mrOk);
}

void TfrmFind::cmd_DownFindClick() {
    result_ = 1;
    StoreText();
    SetModalResult(mrOk);
}

void TfrmFind::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

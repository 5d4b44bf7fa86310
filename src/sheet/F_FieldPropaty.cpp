#include "sheet/F_FieldPropaty.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FormText.h"

TfrmFieldPropaty::TfrmFieldPropaty(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"プロパティ"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 273, 89);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Label1 = new QLabel(QStr(u"別名"), this);
    Place(*Label1, 12, 16, 40, 14);
    txt_Alias = new QLineEdit(this);
    txt_Alias->setMaxLength(30);
    Place(*txt_Alias, 56, 12, 205, 22);
    cmd_Ok = new QPushButton(QStr(u"OK(&O)"), this);
    Place(*cmd_Ok, 104, 52, 75, 25);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 186, 52, 75, 25);
    SetDefaultButton(cmd_Ok);
    SetCancelButton(cmd_Cancel);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    result_ = 0;
}

void TfrmFieldPropaty::cmd_OkClick() {
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmFieldPropaty::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

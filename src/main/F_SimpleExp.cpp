#include "main/F_SimpleExp.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FormText.h"

TfrmSimpleExp::TfrmSimpleExp(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"エクスポート"));
    SetFixedClientSize(*this, 337, 105);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Label1 = new QLabel(QStr(u"テーブル名　： "), this);
    Place(*Label1, 12, 14, 84, 16);
    lbl_TableName = new QLabel(this);
    Place(*lbl_TableName, 96, 14, 233, 16);
    Label2 = new QLabel(QStr(u"コメント"), this);
    Place(*Label2, 12, 42, 84, 16);
    txt_Comment = new QLineEdit(QStr(u"バックアップ"), this);
    txt_Comment->setMaxLength(kCommentMax);
    Place(*txt_Comment, 96, 38, 233, 22);
    cmd_Ok = new QPushButton(QStr(u"エクスポート(&E)"), this);
    Place(*cmd_Ok, 128, 70, 105, 28);
    cmd_Close = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Close, 240, 70, 89, 28);
    SetDefaultButton(cmd_Ok);
    SetCancelButton(cmd_Close);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Close, [this] { cmd_CloseClick(); });
}

void TfrmSimpleExp::SetTableName(std::u16string_view name) { lbl_TableName->setText(QStr(name)); }

std::u16string TfrmSimpleExp::GetComment() const { return DumpCommentLine(U16(txt_Comment->text())); }

void TfrmSimpleExp::cmd_OkClick() {
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmSimpleExp::cmd_CloseClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

std::u16string DumpCommentLine(std::u16string_view text) {
    std::u16string line(text);
    for (char16_t& c : line)
        if (c == u'\r' || c == u'\n') c = u' ';
    return line;
}

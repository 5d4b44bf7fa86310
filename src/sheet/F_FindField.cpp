#include "sheet/F_FindField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/FormText.h"
#include "sheet/F_Data.h"

TfrmFindField::TfrmFindField(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"フィールド検索"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 321, 89);
    SetBorderIcons(*this, true);

    Label1 = new QLabel(QStr(u"フィールド名"), this);
    Place(*Label1, 8, 15, 72, 14);
    txt_Find = new QLineEdit(this);
    Place(*txt_Find, 84, 11, 229, 22);
    lbl_FindUmu = new QLabel(QStr(u"該当フィールドは見つかりません"), this);
    Place(*lbl_FindUmu, 84, 37, 229, 14);
    lbl_FindUmu->hide();
    cmd_Next = new QPushButton(QStr(u"次へ"), this);
    Place(*cmd_Next, 156, 56, 75, 25);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 238, 56, 75, 25);
    // Enter searches on, Esc closes.
    SetDefaultButton(cmd_Next);
    SetCancelButton(cmd_Cancel);

    OnChange(txt_Find, [this] { txt_FindChange(); });
    OnClick(cmd_Next, [this] { cmd_NextClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
}

void TfrmFindField::Search() {
    lbl_FindUmu->hide();
    const std::u16string text = U16(txt_Find->text());
    if (text.empty() || !owner_) return;
    if (!owner_->FindField(text)) lbl_FindUmu->show();
}

void TfrmFindField::txt_FindChange() { Search(); }

void TfrmFindField::cmd_NextClick() { Search(); }

void TfrmFindField::cmd_CancelClick() { SetModalResult(mrCancel); }

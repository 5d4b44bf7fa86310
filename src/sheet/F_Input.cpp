#include "sheet/F_Input.h"

#include <QLineEdit>
#include <QPushButton>

#include "platform/FormText.h"

namespace {
// A QLineEdit without a limit still has one (32767); 0 asks for that.
constexpr int kNoLimit = 32767;
}  // namespace

TfrmInput::TfrmInput(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"入力画面"));
    SetFixedClientSize(*this, 329, 81);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    txt_Data = new QLineEdit(this);
    Place(*txt_Data, 8, 12, 313, 22);
    cmd_Ok = new QPushButton(QStr(u"Ok(&O)"), this);
    Place(*cmd_Ok, 152, 44, 81, 28);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 240, 44, 81, 28);
    SetDefaultButton(cmd_Ok);
    SetCancelButton(cmd_Cancel);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
}

void TfrmInput::SetCaption(std::u16string_view caption) { setWindowTitle(QStr(caption)); }

void TfrmInput::SetData(std::u16string_view text, int maxLength) {
    txt_Data->setMaxLength(maxLength > 0 ? maxLength : kNoLimit);
    txt_Data->setText(QStr(text));
}

std::u16string TfrmInput::GetData() const { return U16(txt_Data->text()); }

void TfrmInput::cmd_OkClick() {
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmInput::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

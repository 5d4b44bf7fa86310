#include "sheet/F_FieldSel.h"

#include <QListWidget>
#include <QPushButton>

#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"

namespace {

// Moves the selected row of one list to the end of the other.
void MoveSelected(QListWidget& from, QListWidget& to) {
    const QList<QListWidgetItem*> selected = from.selectedItems();
    if (selected.isEmpty()) {
        MsgBox(u"注意", u"選択してください。");
        return;
    }
    to.addItem(from.takeItem(from.row(selected.front())));
    from.clearSelection();
    from.setCurrentRow(-1);
}

}  // namespace

TfrmFieldSel::TfrmFieldSel(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"項目選択"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 417, 297);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    lst_From = new QListWidget(this);
    Place(*lst_From, 8, 8, 161, 245);
    cmd_Sel = new QPushButton(QStr(u"選択→"), this);
    Place(*cmd_Sel, 174, 96, 69, 25);
    cmd_Cancel = new QPushButton(QStr(u"←解除"), this);
    Place(*cmd_Cancel, 174, 132, 69, 25);
    lst_To = new QListWidget(this);
    Place(*lst_To, 248, 8, 161, 245);
    cmd_Ok = new QPushButton(QStr(u"OK(&O)"), this);
    Place(*cmd_Ok, 252, 264, 75, 25);
    cmd_Quit = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Quit, 334, 264, 75, 25);
    SetCancelButton(cmd_Quit);

    OnDblClick(lst_From, [this] { cmd_SelClick(); });
    OnDblClick(lst_To, [this] { cmd_CancelClick(); });
    OnClick(cmd_Sel, [this] { cmd_SelClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Quit, [this] { cmd_QuitClick(); });
}

void TfrmFieldSel::FormShow() {
    result_ = 0;
    lst_From->clear();
    lst_To->clear();
    if (!db_) return;
    for (const FIELD_REC& f : db_->GetFields()) (f.key != 0 ? lst_To : lst_From)->addItem(QStr(f.Name()));
}

void TfrmFieldSel::cmd_SelClick() { MoveSelected(*lst_From, *lst_To); }

void TfrmFieldSel::cmd_CancelClick() { MoveSelected(*lst_To, *lst_From); }

void TfrmFieldSel::cmd_OkClick() {
    if (db_) {
        const std::span<FIELD_REC> fields = db_->GetFields();
        for (FIELD_REC& f : fields) f.key = 0;
        bool anyKey = false;
        for (int i = 0; i < lst_To->count(); ++i) {
            const std::u16string name = U16(lst_To->item(i)->text());
            for (FIELD_REC& f : fields) {
                if (f.Name() != name) continue;
                f.key = 2;
                anyKey = true;
                break;
            }
        }
        db_->SetKeyMode(anyKey ? 2 : 0);
        db_->SetLayoutChanged(true);
    }
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmFieldSel::cmd_QuitClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

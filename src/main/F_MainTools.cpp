// The main window's tools: the column list window of the shown table, the
// options dialog, and handing changed sheet colours to the open data windows.
#include <QAction>
#include <QCheckBox>
#include <QToolButton>

#include "db/DB_Main.h"
#include "main/F_Main.h"
#include "main/F_ObjSelect.h"
#include "main/F_Option.h"
#include "platform/FormText.h"
#include "main/StringGrid.h"
#include "model/CMyLine.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

namespace {

constexpr std::u16string_view kListTitles[TfrmObjSelect::kCols] = {u"NO",   u"名前",   u"別名(ローカルデータ)",
                                                                   u"種類", u"サイズ", u"コメント"};
// Header, cell being edited, search hit and alias text; the fifth colour (the
// header rows of a multi-select sheet) is read from the settings at paint.
constexpr int kPushedColors = 4;

}  // namespace

void TfrmMain::BindTools() {
    mnuFileOption->setEnabled(true);
    tbt_Option->setEnabled(true);
    QObject::connect(mnuFileOption, &QAction::triggered, this, [this] { mnuFileOptionClick(); });
    QObject::connect(tbt_Option, &QAction::triggered, this, [this] { mnuFileOptionClick(); });
    QObject::connect(cmd_ColSelect, &QToolButton::clicked, this, [this] { cmd_ColSelectClick(); });
}

// ---- the column list -------------------------------------------------------------------

void TfrmMain::cmd_ColSelectClick() {
    if (!GetSelObj(true)) return;
    const int rows = GetFdVisibleCount();
    if (!fdCache_ || !textPool_ || GetFdColCount() != 5 || rows < 1) {
        MsgBox(u"注意", u"フィールド情報が存在しません。");
        return;
    }
    int result = 0;
    {
        TfrmObjSelect list(this);
        StringGrid& grid = *list.gri_Main;
        for (int c = 0; c < TfrmObjSelect::kCols; ++c) grid.SetCell(c, 0, kListTitles[c]);
        grid.SetRowCount(rows + 1);
        for (int row = 0; row < rows; ++row) {
            const int index = GetFdVisibleIndex(row);
            const FD_REC* fd = FdAt(*fdCache_, index);
            if (!fd) continue;
            const int r = row + 1;
            grid.SetCell(TfrmObjSelect::kColNo, r, IntToU16(index - fdFirst_ + 1));
            grid.SetCell(TfrmObjSelect::kColName, r, GetPoolText(fd->name));
            grid.SetCell(TfrmObjSelect::kColAlias, r, fd->alias != 0 ? GetPoolText(fd->alias) : std::u16string_view());
            grid.SetCell(TfrmObjSelect::kColType, r, GetPoolText(fd->dataType));
            // The list shows the dictionary length of every type, DATE and TIMESTAMP included.
            grid.SetCell(TfrmObjSelect::kColSize, r, FdSizeText(u"", fd->length, fd->scale));
            grid.SetCell(TfrmObjSelect::kColComment, r, fd->comment != 0 ? GetPoolText(fd->comment) : std::u16string_view());
        }
        list.ShowModal();
        result = list.GetResult();
    }
    if (result != 1) return;
    // The object is looked up again: the window ran the event loop.
    if (const OBJ_REC* rec = GetSelObj(false)) SaveFdLocal(rec);
    pai_Field->Invalidate();
}

// ---- options ------------------------------------------------------------------------

void TfrmMain::mnuFileOptionClick() {
    int result = 0;
    {
        TfrmOption option(this);
        option.chk_SelFieldOn->setChecked(DB && DB->GetSelFieldOn());
        option.ShowModal();
        result = option.GetResult();
        if (result == 1) {
            if (DB) DB->SetSelFieldOn(option.chk_SelFieldOn->isChecked());
            PushSheetColors();
        }
    }
    if (result == 1) txt_FilterChange();
}

void TfrmMain::PushSheetColors() {
    if (!MyGlobal) return;
    for (int slot = 0; slot < kDataSlots; ++slot) {
        auto* form = dynamic_cast<TfrmData*>(GetDataForm(slot));
        if (!form || !MyGlobal->GetWinUse(slot)) continue;
        for (int kind = 0; kind < kPushedColors; ++kind) form->SetColor(kind, MyGlobal->GetFmtColor(kind));
        form->pai_Sheet->Invalidate();
        form->update();
    }
}

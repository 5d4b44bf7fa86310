// The data window's searches (the data search with the lasting find dialog,
// F3 and Shift+F3, the incremental column search), the cell viewer and the
// choice of provisional key columns.
#include <QAction>
#include <QRect>
#include <QScrollBar>
#include <algorithm>

#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"
#include "dialogs/F_DataDetail.h"
#include "sheet/F_FieldSel.h"
#include "sheet/F_Find.h"
#include "sheet/F_FindField.h"

namespace {

constexpr int kContains = 3;  // MatchText's "contains" mode

}  // namespace

void TfrmData::BindFindCommands() {
    BindCommand(mnuDataFind, [this] { mnuDataFindClick(); });
    BindCommand(tbtn_Find, [this] { mnuDataFindClick(); });
    BindCommand(mnuDataFindDown, [this] { mnuDataFindDownClick(); });
    BindCommand(mnuDataFindUp, [this] { mnuDataFindUpClick(); });
    BindCommand(mnuFindField, [this] { mnuFindFieldClick(); });
    BindCommand(tbtn_FindField, [this] { mnuFindFieldClick(); });
    BindCommand(mnusDataDetail, [this] { mnusDataDetailClick(); });
    BindCommand(mnuFileKariKey, [this] { mnuFileKariKeyClick(); });
}

// ---- moving to what was found -------------------------------------------------------------

bool TfrmData::MoveToFound(int col, int row) {
    const EDIT_CELL_REC& moved = draw_->MoveCursor(col, row);
    if (moved.result < 0) return false;
    if (moved.result > 0) SetScrollPos(moved.leftCol, moved.topRow);
    EditFollow();
    ShowStatus(0);
    return true;
}

// ---- data search ---------------------------------------------------------------------------

void TfrmData::FindData(bool withDialog, int direction) {
    if (!draw_ || !curDB_) return;
    if (withDialog || !MyGlobal || MyGlobal->GetFindText().empty()) {
        if (!frmFind) return;
        // Centred over this window, never off the screen's top or left edge.
        const QRect w = frameGeometry();
        const QRect d = frmFind->frameGeometry();
        frmFind->move(std::max(w.left() + (w.width() - d.width()) / 2, 0),
                      std::max(w.top() + (w.height() - d.height()) / 2, 0));
        frmFind->ShowModal();
        direction = frmFind->GetResult();
        if (direction == 0) return;
    }
    int col = 0, row = 0;
    if (!draw_->FindNext(direction, col, row)) {
        StatusBar1->SetPanelText(0, u"見つかりません");
        Beep();
        return;
    }
    if (MoveToFound(col, row)) return;
    // A row write that failed on the way has shown its own notice; the row stays pending.
    if (!curDB_->IsEditing()) MsgBox(u"注意", u"移動できません。ウィンドウ幅を広げてください。");
}

void TfrmData::mnuDataFindClick() { FindData(true, 1); }

void TfrmData::mnuDataFindDownClick() { FindData(false, 1); }

void TfrmData::mnuDataFindUpClick() { FindData(false, -1); }

// ---- column search -------------------------------------------------------------------------

bool TfrmData::FindField(std::u16string_view text) {
    if (!draw_ || !curDB_ || text.empty()) return false;
    const int count = curDB_->GetFieldCount();
    const int cur = draw_->GetCurCol();
    auto matches = [&](int c) {
        const FIELD_REC& f = draw_->GetFieldDef(c);
        if (CMyDBDraw::MatchText(f.Name(), text, kContains)) return true;
        return !f.Alias().empty() && CMyDBDraw::MatchText(f.Alias(), text, kContains);
    };
    // After the cursor column first, then from the first column round to the cursor column itself.
    int found = -1;
    for (int i = 1; i <= count && found < 0; ++i) {
        const int c = (cur + i) % count;
        if (matches(c)) found = c;
    }
    if (found < 0) return false;
    return MoveToFound(found, draw_->GetCurRow());
}

void TfrmData::mnuFindFieldClick() {
    if (!draw_ || !curDB_) return;
    TfrmFindField dialog(this);
    dialog.SetOwner(this);
    // At this window's top edge, centred across it.
    const QRect w = frameGeometry();
    const QRect d = dialog.frameGeometry();
    dialog.move(std::max(w.left() + (w.width() - d.width()) / 2, 0), std::max(w.top(), 0));
    dialog.ShowModal();
}

// ---- cell viewer ---------------------------------------------------------------------------

void TfrmData::mnusDataDetailClick() {
    if (!draw_ || !curDB_) return;
    TfrmDataDetail viewer(this);
    viewer.SetCellValue(draw_->GetCurValue());
    viewer.ShowModal();
}

// ---- provisional keys ----------------------------------------------------------------------

bool TfrmData::CanSetKariKey() const {
    if (!curDB_ || curDB_->GetType() != OBJ_TABLE) return false;
    for (const FIELD_REC& f : curDB_->GetFields()) {
        if (f.key == 1) return false;
        if (f.key == 2) break;
    }
    return true;
}

void TfrmData::mnuFileKariKeyClick() {
    // A table with a primary key keeps it: its keys are never replaced.
    if (!draw_ || !CanSetKariKey()) return;
    // A pending row is written under the keys it was read with.
    if (!CommitPending(false)) return;
    TfrmFieldSel dialog(this);
    dialog.SetDB(curDB_);
    dialog.ShowModal();
    if (dialog.GetResult() != 1) return;
    {
        GuardFlag g(guard_);
        const bool keyed = curDB_->GetKeyMode() > 0;
        tbtn_Edit->setEnabled(keyed);
        editMode_ = keyed && tbtn_Edit->isChecked() ? 1 : 0;
    }
    draw_->SetEditMode(editMode_);
    FormPaint();
    editCell_.x = -1;
    EditFollow();
}

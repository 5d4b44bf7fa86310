// The data window's commands on the current sheet as a whole: copying the
// selection, re-reading the sheet, exporting it, the local sort and frozen
// columns, the hand-overs to the SQL window and the filter builder, the
// enabling of the File menu and of the two pop-up menus, and the binding of
// every sheet command to its menu items, tool buttons and keys.
//
// A re-read first writes a pending row, as every action that replaces a
// sheet does: when that write fails, the re-read stops and the row stays.
#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <algorithm>
#include <new>

#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "dialogs/MainHost.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyEdit.h"
#include "sheet/F_Data.h"
#include "sheet/F_Where.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
constexpr int kCopyMax = 10000000;  // longest clipboard text of sheet cells, in characters

}  // namespace

// ---- binding ----------------------------------------------------------------------------

void TfrmData::BindSheetCommands() {
    for (QAction* a : {mnusCopy, mnusCopyDet}) BindCommand(a, [this] { CopyData(0, 1, 0); });
    for (QAction* a : {mnusHeadOnCopy, mnusHeadOnCopyDet}) BindCommand(a, [this] { CopyData(1, 1, 0); });
    for (QAction* a : {mnusTitleHeadOnCopy, mnusTitleHeadOnCopyDet}) BindCommand(a, [this] { CopyData(1, 1, 1); });
    BindCommand(mnusFieldNameCopy, [this] { CopyData(1, 0, 0); });
    BindCommand(mnusTabNameCopy, [this] { mnusTabNameCopyClick(); });
    BindCommand(mnusRecDel, [this] { DeleteData(); });
    BindCommand(mnusRecAllDel, [this] { mnusRecAllDelClick(); });
    for (QAction* a : {tbtn_Requery, mnuFileReQuery}) BindCommand(a, [this] { ReQuery(); });
    for (QAction* a : {tbtn_Export, mnuFileExport}) BindCommand(a, [this] { tbtn_ExportClick(); });
    for (QAction* a : {mnuDataSortAsc, mnusDataSortAsc}) BindCommand(a, [this] { SortData(0); });
    for (QAction* a : {mnuDataSortDesc, mnusDataSortDesc}) BindCommand(a, [this] { SortData(1); });
    BindCommand(mnusColFix, [this] { mnusColFixClick(); });
    BindCommand(mnusMakeSqlGroup, [this] { mnusMakeSqlGroupClick(0); });
    BindCommand(mnusMakeSqlHaving, [this] { mnusMakeSqlGroupClick(1); });
    BindCommand(mnusMakeSqlMin, [this] { mnusMakeSqlMinClick(0); });
    BindCommand(mnusMakeSqlMax, [this] { mnusMakeSqlMinClick(1); });
    // The filter and saved-SQL commands are bound here and enabled by sheet
    // kind when a sheet is bound (EnableWhereSql).
    for (QAction* a : {tbtn_Sql, mnuFileSql}) {
        BindCommand(a, [this] { tbtn_SqlClick(); });
        a->setEnabled(false);
    }
    for (QAction* a : {tbtn_Where, mnuFileWhere}) {
        BindCommand(a, [this] { mnuFileWhereClick(); });
        a->setEnabled(false);
    }
    QObject::connect(popRightDet, &QMenu::aboutToShow, this, [this] { popRightDetPopup(); });
    QObject::connect(popRightCol, &QMenu::aboutToShow, this, [this] { popRightColPopup(); });
}

bool TfrmData::HasSelectedTab() const {
    const int index = tab_Main->currentIndex();
    return curDB_ && index >= 0 && index < TabCount();
}

std::u16string TfrmData::TabCaption() const { return U16(tab_Main->tabText(tab_Main->currentIndex())); }

bool TfrmData::IsCompleteSheet() const {
    if (!curDB_) return false;
    const ConditionList* lines = curDB_->GetWhere();
    return (!lines || lines->GetCount() == 0) && curDB_->GetLimit() == 0 && curDB_->GetBreakRow() == 0 &&
           !curDB_->IsReadStopped();
}

// ---- enabling ---------------------------------------------------------------------------

void TfrmData::mnuFileClick() { EnableCommand(mnuFileKariKey, CanSetKariKey()); }

void TfrmData::popRightDetPopup() {
    bool rows = false, all = false;
    if (editMode_ && curDB_ && draw_ && !curDB_->IsEditing()) {
        int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        draw_->GetSelection(c1, r1, c2, r2);
        const int count = curDB_->GetRecordCount();
        const bool blankRowOnly = r1 == count && r2 == count;
        if (!blankRowOnly && c1 == 0 && c2 == curDB_->GetFieldCount() - 1) {
            rows = true;
            all = r1 == 0 && r2 >= count - 1;
        }
    }
    EnableCommand(mnusRecDel, rows);
    EnableCommand(mnusRecAllDel, all);
}

void TfrmData::popRightColPopup() {
    const bool info = !curDB_ || curDB_->GetType() != 9;
    mnusMakeSql->menuAction()->setEnabled(info);
    for (QAction* a : {mnusMakeSqlGroup, mnusMakeSqlHaving, mnusMakeSqlMin, mnusMakeSqlMax}) EnableCommand(a, info);
}

// ---- copy -------------------------------------------------------------------------------

bool TfrmData::CopyData(int withHeader, int withData, int withCaption) {
    if (!draw_ || !curDB_) return false;
    std::u16string caption;
    if (withCaption && HasSelectedTab()) caption = TabCaption();
    const std::size_t total = static_cast<std::size_t>(draw_->CopyText(nullptr, withHeader, withData)) + caption.size();
    if (total == 0) {
        MsgBox(kCaution, u"コピーするデータがありません。");
        return false;
    }
    if (total > static_cast<std::size_t>(kCopyMax)) {
        MsgBox(kCaution, u"サイズをオーバーしました。10Mバイト以上のコピーはできません。");
        return false;
    }
    std::u16string text;
    try {
        text.reserve(total + 2);
        if (!caption.empty()) {
            text += caption;
            text += u"\r\n";
        }
        draw_->CopyText(&text, withHeader, withData);
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, u"領域確保に失敗しました。");
        return false;
    }
    SetClipboardText(text);
    return true;
}

void TfrmData::mnusTabNameCopyClick() {
    if (!HasSelectedTab()) {
        MsgBox(kCaution, u"タブを選択してください。");
        return;
    }
    SetClipboardText(TabCaption());
}

// ---- re-read ----------------------------------------------------------------------------

int TfrmData::ReQuery() {
    if (!draw_ || !curDB_ || !DB) return -1;
    if (!CommitPending(false)) return -1;
    const int top = scr_Right->value(), left = scr_Bottom->value();
    const int col = draw_->GetCurCol(), row = draw_->GetCurRow();
    DB->SaveLayoutSlot(curSlot_);
    {
        HourglassCursor wait;
        StatusBar1->SetPanelText(0, u"再読込中・・・");
        if (DB->MakeDB(curSlot_, std::nullopt, std::nullopt, u"", 0) < 0) {
            // The sheet still shows the rows of the last good read.
            StatusBar1->SetPanelText(0, u"再読込失敗");
            return -1;
        }
    }
    SetDB(curSlot_, 0);
    {
        GuardFlag g(guard_);
        if (scr_Right->isEnabled() && scr_Right->maximum() > top) scr_Right->setValue(top);
        if (scr_Bottom->isEnabled() && scr_Bottom->maximum() > left) scr_Bottom->setValue(left);
        FormPaint();  // the painter takes the view from the bars before the cursor moves in it
        const int cutRow = std::min(row, curDB_ ? curDB_->GetRecordCount() : 0);
        const EDIT_CELL_REC& moved = draw_->MoveCursor(col, std::min(cutRow, std::max(draw_->GetRowCount() - 1, 0)));
        if (moved.result > 0) SetScrollPos(moved.leftCol, moved.topRow);
    }
    EditFollow();
    FormPaint();
    ShowStatus(1);
    StatusBar1->SetPanelText(0, u"再読込完了");
    return 0;
}

// ---- export -----------------------------------------------------------------------------

void TfrmData::tbtn_ExportClick() {
    if (!HasSelectedTab()) {
        MsgBox(kCaution, u"タブを選択してください。");
        return;
    }
    // The overwrite question is the window's own, below.
    const std::optional<std::u16string> chosen =
        SaveFileDialog(this, u"", kSaveFilter, u"", TabCaption() + u".txt", u"", false);
    if (!chosen) return;
    std::u16string path = *chosen;
    SetFileExt(path, u".txt", 0);
    const int kind = CheckPath(path);
    if (kind == 2) {
        MsgBox(kCaution, u"フォルダが存在するため指定できません。");
        return;
    }
    if (kind == 1 &&
        MsgBox(kConfirm, u"既にファイルがあります。上書きしてもよろしいですか？", MsgStyle::YesNoQuestion) != IDYES)
        return;
    HourglassCursor wait;
    DB->SaveToFile(curSlot_, path, MyGlobal ? MyGlobal->GetExpMoziCode() : 0);
}

// ---- local sort and frozen columns ------------------------------------------------------

void TfrmData::SortData(int descending) {
    if (!draw_ || !curDB_) return;
    int result = 0;
    {
        HourglassCursor wait;
        result = draw_->SortSel(descending, sortedBefore_);
        sortedBefore_ = 1;
    }
    switch (result) {
        case 0:
            SetScrollRight(-1);
            FormPaint();
            ShowStatus(0);
            EditFollow();
            break;
        case -9: MsgBox(kCaution, u"編集中のためソートできません。"); break;
        case -2: MsgBox(kCaution, u"ソート出来る項目を指定してください。"); break;
        case -1: MsgBox(kCaution, u"ソート出来る最大数を超えました。"); break;
        default: MsgBox(kCaution, u"ソートに失敗しました。"); break;
    }
}

void TfrmData::mnusColFixClick() {
    if (!draw_ || !curDB_) return;
    draw_->ToggleFixCol();
    FormPaint();
    EditFollow();
}

// ---- saved SQL and the filter builder ---------------------------------------------------

void TfrmData::tbtn_SqlClick() {
    if (!curDB_ || curDB_->GetType() != 9) {
        MsgBox(kCaution, u"処理の対象外です。");
        return;
    }
    SaveTab();
    const std::u16string name(curDB_->GetName()), key(curDB_->GetAlias());
    if (host_) host_->OpenSqlForm(name, key, SqlKind::Select, std::nullopt, name == key, false);
}

void TfrmData::mnuFileWhereClick() {
    const int kind = curDB_ ? curDB_->GetType() : -1;
    if (kind < 0 || kind > 2) {
        MsgBox(kCaution, u"処理の対象外です。");
        return;
    }
    // Until the sheet reads again, the builder opens again on the lines it left.
    for (;;) {
        int result = 0;
        {
            TfrmWhere where(this, host_);
            where.SetData(curDB_, draw_->GetCurCol());
            where.ShowModal();
            result = where.GetResult();
        }
        if (result != 1 || ReQuery() == 0) return;
    }
}

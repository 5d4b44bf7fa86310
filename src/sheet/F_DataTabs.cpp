// The data window's sheets and tabs: binding a TDB slot to a tab, switching,
// closing and reordering tabs, drawing them, and the scroll bars and the
// status bar that follow the sheet shown.
#include <QMenu>
#include <QScrollBar>

#include "db/DB_Main.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyEdit.h"
#include "sheet/F_Data.h"

namespace {

constexpr std::uint32_t kTabFace = 0xF0F0F0;      // the selected tab: button face
constexpr std::uint32_t kTabOther = 0xC0C0C0;     // the other tabs
constexpr std::uint32_t kListSqlText = 0x008000;  // saved SQL of an object list
constexpr std::uint32_t kSqlText = 0x000080;      // other saved SQL

std::u16string Fmt(std::u16string_view head, int a) { return std::u16string(head) + IntToU16(a); }

}  // namespace

// ---- binding a sheet ------------------------------------------------------------------

void TfrmData::SetDB(int slot, int newTab) {
    CMyDB* db = DB ? DB->GetMyDB(slot) : nullptr;
    if (!draw_ || !tabs_) return;
    {
        GuardFlag g(guard_);
        if (!db || db->GetKeyMode() == 0) {
            tbtn_Edit->setEnabled(false);
            editMode_ = 0;
        } else {
            tbtn_Edit->setEnabled(true);
            if (newTab == 1 && MyGlobal && MyGlobal->GetEditModeOff()) {
                tbtn_Edit->setChecked(false);
                editMode_ = 0;
            } else {
                editMode_ = tbtn_Edit->isChecked() ? 1 : 0;
            }
        }
    }
    SaveTab();
    draw_->SetDB(slot, db, editMode_, 1);
    curSlot_ = slot;
    curDB_ = db;
    sortedBefore_ = 0;
    SetScrollRight(0);
    const int colCount = db ? db->GetFieldCount() : 0;
    {
        GuardFlag g(guard_);
        SetScrollParams(*scr_Bottom, 0, colCount, 0);
        scr_Bottom->setValue(0);
    }

    const QString caption = db ? QStr(db->GetName()) : QString();
    int index = tab_Main->currentIndex();
    const bool addTab = newTab == 1 && index < TabCount();
    if (addTab) {
        GuardFlag g(guard_);
        index = tab_Main->addTab(caption);
        tab_Main->SetTabIndex(index);
    } else {
        tab_Main->setTabText(index, caption);
    }
    DATA_TAB_REC rec{};
    rec.slot = slot;
    rec.editFlag = tbtn_Edit->isChecked() ? 1 : 0;
    if (index < TabCount())
        tabs_->Set(index, &rec, sizeof rec);
    else
        tabs_->Add(&rec, sizeof rec);

    EnableWhereSql();
    ShowStatus(1);
    FormPaint();
    EditFollow();
}

void TfrmData::SaveTab() {
    if (!draw_ || !tabs_) return;
    if (curDB_ && DB) DB->SaveLayoutSlot(curSlot_);
    changeFrom_ = tab_Main->currentIndex();
    if (changeFrom_ < 0 || changeFrom_ >= TabCount()) return;
    auto* rec = reinterpret_cast<DATA_TAB_REC*>(tabs_->GetPtr(changeFrom_));
    draw_->GetState(*rec);
    rec->editFlag = tbtn_Edit->isChecked() ? 1 : 0;
}

void TfrmData::EnableWhereSql() {
    const int kind = curDB_ ? curDB_->GetType() : -1;
    EnableCommand(tbtn_Where, kind == 0 || kind == 1 || kind == 2);
    EnableCommand(mnuFileWhere, kind == 0 || kind == 1 || kind == 2);
    const bool sql = kind == 9 && curDB_->GetObjListKind() == 0;
    EnableCommand(tbtn_Sql, sql);
    EnableCommand(mnuFileSql, sql);
}

// ---- switching tabs ---------------------------------------------------------------------

void TfrmData::tab_MainChanging(bool& allowChange) {
    if (guard_) return;
    // The sheet being left gives up its pending row; a failed write keeps the tab.
    if (!CommitPending(false)) {
        allowChange = false;
        return;
    }
    SaveTab();
}

void TfrmData::tab_MainChange() {
    if (guard_ || !draw_) return;
    const DATA_TAB_REC* found = GetTabRec(tab_Main->currentIndex());
    auto revert = [this](std::u16string_view text) {
        {
            GuardFlag g(guard_);
            tab_Main->SetTabIndex(changeFrom_);
        }
        MsgBox(u"注意", text);
    };
    if (!found) return revert(u"データがありません。");
    const DATA_TAB_REC rec = *found;
    CMyDB* db = DB ? DB->GetMyDB(rec.slot) : nullptr;
    if (!db) return revert(u"DBがありません。");

    {
        GuardFlag g(guard_);
        editMode_ = 0;
        if (db->GetKeyMode() == 0) {
            tbtn_Edit->setEnabled(false);
        } else {
            tbtn_Edit->setEnabled(true);
            if (MyGlobal && MyGlobal->GetEditModeOff()) {
                tbtn_Edit->setChecked(false);
            } else if (MyGlobal && MyGlobal->GetEditModeKB() != 0) {
                const bool on = (rec.editFlag & 0xFF) == 1;
                tbtn_Edit->setChecked(on);
                editMode_ = on ? 1 : 0;
            } else {
                editMode_ = tbtn_Edit->isChecked() ? 1 : 0;
            }
        }
    }
    draw_->SetDB(rec.slot, db, editMode_, 1);
    curSlot_ = rec.slot;
    curDB_ = db;
    sortedBefore_ = 0;
    {
        GuardFlag g(guard_);
        draw_->SetState(rec);
        EnableWhereSql();
        SetScrollRight(rec.topRow);
        SetScrollParams(*scr_Bottom, 0, db->GetFieldCount(), 0);
        scr_Bottom->setValue(0);
        scr_Bottom->setValue(rec.leftCol);
    }
    FormPaint();
    ShowStatus(1);
    EditFollow();
}

bool TfrmData::SelectTab(int index) {
    if (index == tab_Main->currentIndex()) return true;
    if (index < 0 || index >= tab_Main->count()) return false;
    if (!CommitPending(false)) return false;
    SaveTab();
    {
        GuardFlag g(guard_);
        tab_Main->SetTabIndex(index);
    }
    tab_MainChange();
    return tab_Main->currentIndex() == index;
}

// ---- closing a tab ----------------------------------------------------------------------

void TfrmData::mnusTabDelClick() {
    if (tab_Main->count() <= 1) {
        MsgBox(u"注意", u"最後のタブです。削除できません。");
        return;
    }
    // The closing sheet's pending row is written first; a failed write keeps the tab.
    if (!CommitPending(false)) return;
    const int closing = tab_Main->currentIndex();
    changeFrom_ = 0;
    {
        GuardFlag g(guard_);
        tab_Main->SetTabIndex(closing == 0 ? 1 : 0);
    }
    tab_MainChange();
    const DATA_TAB_REC* rec = GetTabRec(closing);
    if (rec && DB) DB->DeleteDB(rec->slot);
    GuardFlag g(guard_);
    tab_Main->removeTab(closing);
    if (rec) tabs_->Delete(closing);
}

// ---- dragging a tab ---------------------------------------------------------------------

void TfrmData::tab_MainMouseDown(Qt::MouseButton button, int /*shift*/, int x, int y) {
    if (button == Qt::LeftButton) {
        tab_Main->BeginDrag(kTabDragStart);
    } else if (button == Qt::RightButton) {
        PopupMenu2->popup(tab_Main->mapToGlobal(QPoint(x, y)));
    }
}

void TfrmData::tab_MainDragOver(int x, int y, bool& accept) {
    accept = true;  // the drag's source is always this strip
    int hit = -1;
    for (int i = 0; i < tab_Main->count(); ++i) {
        if (tab_Main->tabRect(i).contains(x, y) && i != tab_Main->currentIndex()) {
            hit = i;
            break;
        }
    }
    if (hit < 0) {
        dropTarget_ = -1;
        tab_Main->SetDropLine(-1);
        return;
    }
    dropTarget_ = hit;
    const QRect r = tab_Main->tabRect(hit);
    // At the tab's right edge when the dragged tab comes from its left.
    tab_Main->SetDropLine(tab_Main->currentIndex() <= hit ? r.x() + r.width() - 2 : r.x() + 1);
}

void TfrmData::tab_MainEndDrag() {
    if (dropTarget_ >= 0) tab_Main->SetDropLine(-1);
    dropTarget_ = -1;
}

void TfrmData::tab_MainDragDrop(int /*x*/, int /*y*/) {
    int at = tab_Main->currentIndex();
    if (dropTarget_ < 0 || dropTarget_ == at || !tabs_) return;
    // One neighbour at a time, caption and record together.
    while (at != dropTarget_) {
        const int next = at + (dropTarget_ > at ? 1 : -1);
        const QString caption = tab_Main->tabText(at);
        tab_Main->setTabText(at, tab_Main->tabText(next));
        tab_Main->setTabText(next, caption);
        tabs_->Swap(at, next);
        at = next;
    }
    {
        GuardFlag g(guard_);
        tab_Main->SetTabIndex(dropTarget_);
    }
    tab_Main->SetDropLine(-1);
    tab_Main->Invalidate();
}

void TfrmData::tab_MainDrawTab(Canvas& dc, int index, const QRect& rect, bool active) {
    std::uint32_t textColor = 0;
    const DATA_TAB_REC* rec = GetTabRec(index);
    const CMyDB* db = rec && DB ? DB->GetMyDB(rec->slot) : nullptr;
    if (db && db->GetType() == 9) textColor = db->GetObjListKind() != 0 ? kListSqlText : kSqlText;
    if (active)
        dc.FillRect(rect.x(), rect.y(), rect.width(), rect.height(), kTabFace);
    else
        dc.FillRect(rect.x(), rect.y(), rect.width(), rect.height() + 2, kTabOther);
    // The caption keeps every character: no round trip through the code page.
    const std::u16string caption = U16(tab_Main->tabText(index));
    dc.SetFont(tab_Main->font());
    dc.SetTextColor(textColor);
    dc.SetBkMode(BkMode::Transparent);
    const QSize size = dc.TextExtent(caption);
    const int x = rect.x() + (rect.width() - size.width()) / 2;
    const int y = rect.y() + (rect.height() - size.height()) / 2 + (active ? 0 : 2);
    dc.TextOut(x, y, caption);
}

// ---- scroll bars and status bar ---------------------------------------------------------

void TfrmData::SetScrollPos(int leftCol, int topRow) {
    GuardFlag g(guard_);
    if (leftCol >= 0) scr_Bottom->setValue(leftCol);
    if (topRow >= 0) scr_Right->setValue(topRow);
}

void TfrmData::SetScrollRight(int position) {
    GuardFlag g(guard_);
    const int remembered = scr_Right->value();
    scr_Right->setValue(0);
    const int rows = (curDB_ ? curDB_->GetRecordCount() : 0) + 1;
    int page = draw_ ? draw_->GetPageRows() : 1;
    if (page < 0) page = 1;
    rightMax_ = rows;
    if (rows <= page) {
        scr_Right->setEnabled(false);
        return;
    }
    scr_Right->setEnabled(!(edit_ && edit_->IsEditing()));
    SetScrollParams(*scr_Right, 0, rows, page);
    scr_Right->setValue(std::min(position == -1 ? remembered : position, rows));
}

void TfrmData::ShowStatus(int fetch) {
    StatusBar1->SetPanelText(0, u"");
    const int rows = curDB_ ? curDB_->GetRecordCount() : 0;
    const int curRow = draw_ ? draw_->GetCurRow() : 0;
    const int curCol = draw_ ? draw_->GetCurCol() : 0;
    StatusBar1->SetPanelText(1, Fmt(u"行:", curRow + 1) + Fmt(u"/", rows) + Fmt(u" 列:", curCol + 1));
    if (rightMax_ != rows + 1) SetScrollRight(-1);  // rows were added or removed
    // A limited sheet's table count moves with every row it writes or deletes,
    // so its panel follows whatever changed the rows.
    if (fetch == 0 && (!curDB_ || curDB_->GetLimit() <= 0)) return;
    std::u16string fetchText;
    if (curDB_ && curDB_->IsReadStopped())
        fetchText = u"DB読込エラーで中断(" + IntToU16(curDB_->GetReadStoppedRows()) + u"件読込)";
    else if (curDB_ && curDB_->GetBreakRow() > 0)
        fetchText = u"DB読込中断あり";
    else if (curDB_ && curDB_->GetLimit() > 0)
        fetchText = Fmt(u"DB件数", curDB_->GetTotalCount()) + u"(制限抽出)";
    StatusBar1->SetPanelText(2, fetchText);
}

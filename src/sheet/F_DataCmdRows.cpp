// The data window's commands that change rows: pasting the clipboard,
// deleting rows or clearing cells, deleting every row of the table, and the
// backup written before every shown row of a sheet is deleted. Changes of
// several rows run as jobs behind the progress window, in one transaction;
// a rolled-back job is followed by a re-read, so that the sheet shows the
// database again.
//
// A backup is written afresh before each such delete (a name already used
// takes the date-and-time form, then a counter), and a backup that cannot
// be written stops the delete: nothing is deleted without its copy.
#include <QScrollBar>
#include <algorithm>
#include <new>

#include "db/DB_Main.h"
#include "dialogs/F_RunSql.h"
#include "files/MyPath.h"
#include "model/CMyDB.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyEdit.h"
#include "core/DataCmdText.h"
#include "sheet/F_Data.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
constexpr int kPasteMax = 5000000;  // longest clipboard text pasted into the sheet, in characters

// Whether any of the columns c1..c2 is one the sheet may change.
bool AnyEditable(const CMyDB& db, int c1, int c2) {
    for (int c = std::max(c1, 0); c <= std::min(c2, db.GetFieldCount() - 1); ++c)
        if (db.IsEditable(c)) return true;
    return false;
}

}  // namespace

// ---- jobs -------------------------------------------------------------------------------

std::optional<bool> TfrmData::RunRowJob(const std::function<void(TfrmRunSql&)>& setJob) {
    if (!CommitPending(false)) return std::nullopt;
    TfrmRunSql run(this);
    setJob(run);
    run.ShowModal();
    return run.IsRolledBack() != 0;
}

void TfrmData::AfterRowChange(bool rolledBack) {
    if (rolledBack) {
        ReQuery();
        return;
    }
    // Rows may have gone from under the cursor.
    const int last = std::max(draw_->GetRowCount() - 1, 0);
    if (draw_->GetCurRow() > last) {
        const EDIT_CELL_REC& moved = draw_->MoveCursor(draw_->GetCurCol(), last);
        if (moved.result > 0) SetScrollPos(moved.leftCol, moved.topRow);
    }
    SetScrollRight(-1);
    FormPaint();
    ShowStatus(0);
    EditFollow();
}

// ---- paste ------------------------------------------------------------------------------

void TfrmData::PasteData() {
    if (!editMode_ || !draw_ || !curDB_) {
        Beep();
        return;
    }
    std::u16string text;
    try {
        text = ClipboardText(LfRead::OutsideQuotes);
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, u"領域確保に失敗しました。");
        return;
    }
    if (text.empty()) {
        Beep();
        return;
    }
    if (text.size() > static_cast<std::size_t>(kPasteMax)) {
        MsgBox(kCaution, u"サイズをオーバーしました。5Mバイト以上の貼り付けはできません。");
        return;
    }
    const PasteKind kind = ScanPasteText(text);
    if (kind == PasteKind::Records &&
        MsgBox(kConfirm, u"複数レコードの貼り付けを実行します。\nよろしいですか？", MsgStyle::YesNoQuestion) != IDYES)
        return;
    if (kind == PasteKind::Value) {
        HourglassCursor wait;
        SetCellText(text);
        return;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    draw_->GetSelection(c1, r1, c2, r2);
    std::optional<bool> rolledBack;
    {
        HourglassCursor wait;
        rolledBack = RunRowJob([&](TfrmRunSql& run) { run.SetPasteJob(curSlot_, 0, &text, c1, r1); });
    }
    if (rolledBack) AfterRowChange(*rolledBack);
}

void TfrmData::SetCellText(std::u16string_view text) {
    if (!editMode_ || !edit_ || !draw_ || !curDB_ || edit_->IsEditing()) return;
    if (!draw_->CanEditCur()) {
        MsgBox(kCaution, u"編集できない項目です。");
        return;
    }
    const bool wasPending = curDB_->IsEditing();
    const EDIT_CELL_REC& cell = draw_->BeginEdit(0);
    if (cell.result == -1) {
        MsgBox(kCaution, u"入力できる範囲がありません。");
        return;
    }
    editCell_ = cell;
    if (editCell_.result > 0) SetScrollPos(editCell_.leftCol, editCell_.topRow);
    draw_->EndEdit();
    if (curDB_->SetValue(editCell_.col, text) != 0) {
        // A row that was loaded only for this value is not left pending.
        if (!wasPending) curDB_->CancelEdit();
        MsgBox(kCaution, u"データが不正です。");
    }
    FormPaint();
    editCell_.x = -1;
    EditFollow();
}

// ---- delete -----------------------------------------------------------------------------

void TfrmData::DeleteData() {
    if (!editMode_ || !draw_ || !curDB_) {
        Beep();
        return;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    draw_->GetSelection(c1, r1, c2, r2);
    const int count = curDB_->GetRecordCount();
    const int lastCol = curDB_->GetFieldCount() - 1;
    bool rolledBack = false;
    int kept = 0;  // columns the sheet cannot edit, which keep their values
    std::optional<HourglassCursor> wait(std::in_place);

    if (curDB_->IsEditing()) {
        const int editRow = curDB_->GetEditRow() < 0 ? count : curDB_->GetEditRow();
        if (r1 != editRow || r2 != editRow) {
            wait.reset();
            MsgBox(kCaution, u"編集外のデータは削除できません。");
            return;
        }
        kept = curDB_->ClearEditValues(c1, c2);
    } else if (c1 == 0 && c2 == lastCol) {
        wait.reset();
        DeleteWholeRows(r1, std::min(r2, count - 1));
        return;
    } else if (r1 == r2) {
        if (r1 >= count) return;  // the blank row after the last holds nothing to clear
        curDB_->LoadRow(r1);
        kept = curDB_->ClearEditValues(c1, c2);
        // Nothing could be cleared: no row is left pending for it.
        if (!AnyEditable(*curDB_, c1, c2)) curDB_->CancelEdit();
    } else if (!AnyEditable(*curDB_, c1, c2)) {
        kept = 1;  // nothing any row could lose: the notice alone, no question and no job
    } else {
        wait.reset();
        if (MsgBox(kConfirm, u"複数レコードのデータをクリアします。\nよろしいですか？", MsgStyle::YesNoQuestion) != IDYES)
            return;
        HourglassCursor jobWait;
        const std::optional<bool> job = RunRowJob([&](TfrmRunSql& run) { run.SetClearJob(curSlot_, c1, r1, c2, r2); });
        if (!job) return;
        rolledBack = *job;
    }
    wait.reset();
    if (kept > 0) MsgBox(kCaution, u"編集できない項目です。");
    AfterRowChange(rolledBack);
}

// Whole rows r1..r2 (r2 already cut to the last row): every shown row of a
// complete sheet in one statement after its backup, other rows by the delete
// job.
void TfrmData::DeleteWholeRows(int r1, int r2) {
    if (r1 > r2 || r1 < 0) return;
    const int count = curDB_->GetRecordCount();
    const bool everyRow = r1 == 0 && r2 == count - 1;
    const bool complete = IsCompleteSheet();
    if (everyRow) {
        const int answer =
            complete ? MsgBox(kConfirm, u"全てのレコードを削除します。\nよろしいですか？", MsgStyle::YesNoQuestion)
                     : MsgBox(kConfirm,
                              u"画面上のレコードを全て削除します。\nよろしいですか？\n"
                              u"※DB上から全て削除するわけではありません。",
                              MsgStyle::YesNoExclamation);
        if (answer != IDYES) return;
        if (BackupData() != 0) return;
        if (complete) {
            {
                HourglassCursor wait;
                if (DB->DeleteRows(curSlot_, 1) != 0) return;
                curDB_->ClearRows();
            }
            draw_->ClearSel();
            AfterRowChange(false);
            return;
        }
    } else if (r1 < r2 &&
               MsgBox(kConfirm, u"複数レコードを削除します。\nよろしいですか？", MsgStyle::YesNoQuestion) != IDYES) {
        return;
    }
    std::optional<bool> rolledBack;
    {
        HourglassCursor wait;
        rolledBack = RunRowJob([&](TfrmRunSql& run) { run.SetDeleteJob(curSlot_, r1, r2); });
    }
    if (!rolledBack) return;
    draw_->ClearSel();
    AfterRowChange(*rolledBack);
}

void TfrmData::mnusRecAllDelClick() {
    if (!editMode_ || !draw_ || !curDB_) {
        Beep();
        return;
    }
    if (curDB_->IsEditing()) {
        MsgBox(kCaution, u"編集中は削除できません。");
        return;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    draw_->GetSelection(c1, r1, c2, r2);
    if (c1 != 0 || c2 != curDB_->GetFieldCount() - 1 || r1 != 0 || r2 < curDB_->GetRecordCount() - 1) {
        MsgBox(kCaution, u"全データ選択でないため全データ削除はできません。");
        return;
    }
    if (MsgBox(kConfirm, u"全データ(画面表示以外のデータ含む）を削除します。\nよろしいですか？",
               MsgStyle::YesNoExclamation) != IDYES)
        return;
    if (MsgBox(u"再確認", u"実行するとデータは戻りません。\n本当によろしいですか？", MsgStyle::YesNoExclamation) != IDYES)
        return;
    {
        HourglassCursor wait;
        if (DB->DeleteRows(curSlot_, 0) != 0) return;
        curDB_->ClearRows();
        // The sheet now holds the whole, empty table: no row limit, no
        // interrupted fetch and no count of rows left in the database.
        curDB_->SetLimit(0);
        curDB_->SetTotalCount(0);
        curDB_->SetBreakRow();
    }
    draw_->ClearSel();
    AfterRowChange(false);
    ShowStatus(1);
}

// ---- backup -----------------------------------------------------------------------------

int TfrmData::BackupData() {
    if (!HasSelectedTab() || !DB) return 0;
    const std::u16string caption = TabCaption();
    const std::u16string folder = MakeFileName(FK_FOLDER, 0, u"");
    if (!folder.empty()) MakeFolder(folder);
    std::u16string path = MakeFileName(IsCompleteSheet() ? FK_BACKUP_DAY : FK_BACKUP_TIME, 0, caption);
    // A copy made earlier today stays as it is: this one takes the next free name.
    if (!path.empty() && CheckPath(path) != 0) path = MakeFileName(FK_BACKUP_TIME, 0, caption);
    if (!path.empty() && CheckPath(path) != 0) {
        const std::u16string stem = path.substr(0, path.size() - 4);  // without ".txt"
        for (int n = 2; CheckPath(path) != 0; ++n) path = stem + u"_" + IntToU16(n) + u".txt";
    }
    if (path.empty()) return -1;  // the name's notice was shown
    HourglassCursor wait;
    return DB->SaveToFile(curSlot_, path, MyGlobal ? MyGlobal->GetExpMoziCode() : 0) == 0 ? 0 : -1;
}

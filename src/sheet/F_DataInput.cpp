// The data window's input: starting, following and ending the editing of a
// cell, keys and typed characters (to the editor while it edits, else to the
// sheet), the editor's clipboard, the mouse on the sheet, the pop-up menus,
// the scroll bars, the wheel and the timer that scrolls while a selection is
// dragged beyond the sheet.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <algorithm>

#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "sheet/CMyEdit.h"
#include "sheet/F_Data.h"

namespace {

constexpr int kCopyMax = 1000000;   // longest editor copy, in characters
constexpr int kPasteLimit = 300;    // editor text plus pasted text stays below it
constexpr int kMinInterval = 10;

// A single line copied with its line end (as most programs copy a line) is
// one value, as a paste onto an idle cell takes it: the line end goes.
void DropLoneLineEnd(std::u16string& text) {
    const std::size_t cr = text.find(u'\r');
    if (cr == std::u16string::npos) return;
    const std::size_t end = cr + 1 < text.size() && text[cr + 1] == u'\n' ? cr + 2 : cr + 1;
    if (end == text.size()) text.resize(cr);
}

}  // namespace

// ---- editing a cell ---------------------------------------------------------------------

void TfrmData::EditStart(bool keepText, bool byTyping, bool caretAtEnd) {
    if (!editMode_ || !edit_ || !draw_ || !curDB_ || edit_->IsEditing()) return;
    auto refuse = [this](std::u16string_view text) {
        draw_->MouseUp(pai_Sheet, lastMouse_.x(), lastMouse_.y());
        MsgBox(u"注意", text);
    };
    if (!draw_->CanEditCur()) return refuse(u"編集できない項目です。");
    const bool wasPending = curDB_->IsEditing();
    const EDIT_CELL_REC& cell = draw_->BeginEdit(0);
    if (cell.result == -1) return refuse(u"入力できる範囲がありません。");
    editCell_ = cell;
    if (editCell_.result > 0) SetScrollPos(editCell_.leftCol, editCell_.topRow);

    int flags = 0;
    if (editCell_.type == FIELD_NUMBER) flags |= EditModel::kNumeric | EditModel::kCaretAtEnd;
    if (byTyping) flags |= EditModel::kTypedStart;
    if (caretAtEnd) flags |= EditModel::kCaretAtEnd;
    const std::u16string text = keepText ? editCell_.text : std::u16string();
    const int y = editCell_.y - SheetTop();
    const int w = editCell_.width - 1, h = editCell_.rowHeight;
    if (edit_->BeginEdit(editCell_.x, y, w, h, w, h, text, flags, editCell_.maxLen + 1) < 0) {
        // A value longer than the editor holds: the cell is left as it is, and
        // a row that was only loaded for this edit is not left pending.
        draw_->EndEdit();
        if (!wasPending) curDB_->CancelEdit();
        FormPaint();
        MsgBox(u"注意", u"編集できない項目です。");
        return;
    }
    SetEditingLock(true);
}

bool TfrmData::EditEnd(bool commit) {
    if (!edit_ || !draw_) return true;
    edit_->EndEdit();
    SetEditingLock(false);
    draw_->EndEdit();
    bool stored = true;
    if (commit && curDB_ && curDB_->SetValue(editCell_.col, edit_->GetText()) != 0) {
        MsgBox(u"注意", u"データが不正です。");
        stored = false;
    }
    FormPaint();
    editCell_.x = -1;  // the idle editor goes back onto the cursor cell
    EditFollow();
    return stored;
}

void TfrmData::EditFollow() {
    if (!editMode_ || !edit_ || !draw_ || !curDB_ || edit_->IsEditing()) return;
    const EDIT_CELL_REC& cell = draw_->BeginEdit(1);
    if (cell.result == -1) return;
    const int oldX = editCell_.x, oldY = editCell_.y;
    editCell_ = cell;
    if (cell.result == 0 && (cell.x != oldX || cell.y != oldY))
        edit_->MoveEdit(cell.x, cell.y - SheetTop(), cell.width - 1, cell.rowHeight, u"", 0);
}

void TfrmData::SetEditingLock(bool editing) {
    GuardFlag g(guard_);
    tab_Main->setEnabled(!editing);
    if (editing) {
        rightEnabled_ = scr_Right->isEnabled();
        bottomEnabled_ = scr_Bottom->isEnabled();
        scr_Right->setEnabled(false);
        scr_Bottom->setEnabled(false);
        // Menus, tool buttons and their short-cuts rest while the cell is edited.
        lockedCommands_.clear();
        for (QMenu* menu : {mnuFile, mnuData})
            for (QAction* a : menu->actions()) lockedCommands_.emplace_back(a, a->isEnabled());
        for (QAction* a : ToolBar1->actions()) lockedCommands_.emplace_back(a, a->isEnabled());
        for (auto& [action, enabled] : lockedCommands_) action->setEnabled(false);
        menuBar()->setEnabled(false);
    } else {
        scr_Right->setEnabled(rightEnabled_);
        scr_Bottom->setEnabled(bottomEnabled_);
        for (auto& [action, enabled] : lockedCommands_) action->setEnabled(enabled);
        lockedCommands_.clear();
        menuBar()->setEnabled(true);
    }
}

// ---- keys -------------------------------------------------------------------------------

void TfrmData::FormKeyDown(int& key, int shift) {
    keyShift_ = shift;
    if (!draw_ || !curDB_) return;
    if (edit_->IsEditing()) {
        const int r = edit_->KeyDown(key, shift);
        if (r == 0 || r == 2) {
            if (!EditEnd(true) || r == 0) return;
        } else if (r == -1) {
            EditEnd(false);
            FormPaint();
            return;
        } else {
            return;
        }
    } else if (key == VK_F2) {
        EditStart(true, false, true);
        return;
    }

    if (shift & ssCtrl) {
        int col = draw_->GetCurCol(), row = draw_->GetCurRow();
        switch (key) {
            case 'C': CopyData(0, 1, 0); return;
            case 'X':
                // Only what is on the clipboard is deleted, as the editor's cut does.
                if (CopyData(0, 1, 0)) DeleteData();
                return;
            case 'V': PasteData(); return;
            case VK_HOME: row = 0; break;
            case VK_END: row = draw_->GetRowCount() - 1; break;
            case VK_LEFT: col = draw_->FindMarkCol(-1, col); break;
            case VK_RIGHT: col = draw_->FindMarkCol(1, col); break;
            default: return;
        }
        const EDIT_CELL_REC& moved = draw_->MoveCursor(col, row);
        if (moved.result > 0) SetScrollPos(moved.leftCol, moved.topRow);
        return;
    }
    if (key == VK_DELETE) {
        DeleteData();
        return;
    }
    const MOVE_REC& move = draw_->KeyDown(key, shift);
    if (move.kind != kScrollNone) {
        SetScrollPos(move.leftCol, move.topRow);
        FormPaint();
    }
    if (move.moved) EditFollow();
    ShowStatus(0);
}

void TfrmData::FormKeyPress(char16_t& ch) {
    // The shift state of this stroke's key-down, used once; committed
    // input-method text has none (a Ctrl stroke that typed nothing, such as
    // Ctrl+Home, must not drop the first character committed after it).
    const bool ctrl = (std::exchange(keyShift_, 0) & ssCtrl) != 0;
    if (ch == u'\r' || ch == 0x1B || !edit_) return;
    if (edit_->IsEditing()) {
        if (ctrl) {
            if (ch == 3) {
                EditCopy();
            } else if (ch == 22) {
                EditPaste();
            } else if (ch == 24) {
                if (EditCopy() == 0) edit_->DeleteSel();
            }
            if (ch < 0x20) return;
        }
        if (ch == 0x7F) return;  // DEL (Ctrl+Backspace) types nothing
    } else {
        // A control character (Tab, Backspace, a Ctrl key...) types nothing,
        // so it must not start an edit that begins by emptying the cell.
        if (ctrl || ch < 0x20 || ch == 0x7F) return;
        EditStart(false, true, false);
    }
    edit_->CharInput(ch);
}

// ---- the editor's clipboard -------------------------------------------------------------

int TfrmData::EditCopy() {
    const std::u16string text = edit_ ? edit_->CopySel() : std::u16string();
    if (text.empty()) return -1;
    if (static_cast<int>(text.size()) > kCopyMax) {
        MsgBox(u"注意", u"サイズをオーバーしました。1Mバイト以上のコピーはできません。");
        return -2;
    }
    SetClipboardText(text);
    return 0;
}

void TfrmData::EditPaste() {
    if (!edit_) return;
    std::u16string text = ClipboardText();
    DropLoneLineEnd(text);
    if (text.empty()) {
        Beep();
        return;
    }
    if (static_cast<int>(text.size()) + edit_->GetTextLen() >= kPasteLimit) {
        MsgBox(u"注意", u"サイズをオーバーするためコピーはできません。");
        return;
    }
    edit_->Paste(text);
}

// ---- mouse ------------------------------------------------------------------------------

void TfrmData::FormMouseDown(Qt::MouseButton button, int shift, int x, int y) {
    lastMouse_ = QPoint(x, y);
    if (!draw_ || !curDB_) return;
    const bool editing = edit_->IsEditing();
    if (button == Qt::LeftButton || button == Qt::MiddleButton) {
        if (editing) {
            if (edit_->MouseDown(x, y - SheetTop())) return;
            if (!EditEnd(true)) return;
        }
        draw_->MouseDown(pai_Sheet, x, y, (shift & ssShift) != 0);
        EditFollow();
        ShowStatus(0);
    } else if (button == Qt::RightButton && !editing) {
        ShowPopup(x, y);
    }
}

void TfrmData::FormDblClick(int x, int y) {
    lastMouse_ = QPoint(x, y);
    EditStart(true, false, false);
    // The press goes on to the editor, so that the caret lands at the click.
    if (edit_ && edit_->IsEditing() && edit_->MouseDown(x, y - SheetTop())) edit_->MouseUp();
}

void TfrmData::FormMouseMove(int /*shift*/, int x, int y) {
    lastMouse_ = QPoint(x, y);
    if (!draw_ || !curDB_) return;
    if (edit_->IsEditing()) {
        edit_->MouseMove(x, y - SheetTop());
        return;
    }
    const int left = scr_Bottom->x(), right = left + scr_Bottom->width();
    const int top = scr_Right->y(), bottom = top + scr_Right->height();
    const bool inX = x >= left && x < right, inY = y >= top && y < bottom;
    auto outside = [this](int dx, int dy) {
        if (!Timer1->isActive()) Timer1->start();
        dragX_ = dx;
        dragY_ = dy;
    };
    auto inside = [this](int px, int py) {
        Timer1->stop();
        prevDragX_ = px;
        prevDragY_ = py;
    };
    switch (draw_->GetDragMode()) {
        case 1:
            if (inX && inY) inside(0, 0); else outside(x, y);
            break;
        case 2:
            if (inY) inside(0, 0); else outside(left, y);
            break;
        case 3:
            if (inX) inside(0, top); else outside(x, y);
            break;
        default: break;
    }
    const int hit = draw_->MouseMove(pai_Sheet, x, y);
    pai_Sheet->setCursor(hit == 1 ? Qt::SplitHCursor : hit == 2 ? Qt::SplitVCursor : Qt::ArrowCursor);
}

void TfrmData::FormMouseUp(Qt::MouseButton /*button*/, int /*shift*/, int x, int y) {
    lastMouse_ = QPoint(x, y);
    if (!draw_ || !curDB_) return;
    if (edit_->IsEditing()) {
        edit_->MouseUp();
        return;
    }
    draw_->MouseUp(pai_Sheet, x, y);
    StopDragTimer();
}

void TfrmData::StopDragTimer() {
    if (Timer1->isActive()) Timer1->stop();
    prevDragX_ = 0;
    prevDragY_ = 0;
}

void TfrmData::ShowPopup(int x, int y) {
    if (!draw_) return;
    const QPoint at = Client->mapToGlobal(QPoint(x, y));
    if (draw_->GetSelectKind() == 3) {
        mnusColFix->setText(QStr(draw_->GetFixCol() > 0 ? u"列固定解除" : u"列固定"));
        popRightCol->popup(at);
    } else {
        popRightDet->popup(at);
    }
}

// ---- scroll bars, wheel, timer, edit mode ------------------------------------------------

void TfrmData::scr_RightChange() {
    if (guard_) return;
    FormPaint(0);
    EditFollow();
}

void TfrmData::scr_BottomChange() {
    if (guard_) return;
    FormPaint(1);
    EditFollow();
}

void TfrmData::FormMouseWheelDown() {
    if (scr_Right->isEnabled()) scr_Right->setValue(std::min(scr_Right->value() + 1, scr_Right->maximum()));
}

void TfrmData::FormMouseWheelUp() {
    if (scr_Right->isEnabled()) scr_Right->setValue(std::max(scr_Right->value() - 1, scr_Right->minimum()));
}

int TfrmData::TimerInterval() const { return Timer1->interval(); }

void TfrmData::Timer1Timer() {
    if (!draw_) return;
    if (prevDragX_ == 0 && prevDragY_ == 0) {
        prevDragX_ = dragX_;
        prevDragY_ = dragY_;
    }
    const int x = dragX_, y = dragY_, px = prevDragX_, py = prevDragY_;
    const int left = scr_Bottom->x(), right = left + scr_Bottom->width();
    const int top = scr_Right->y(), bottom = top + scr_Right->height();
    int interval = Timer1->interval();
    // One step of a bar towards the mouse; false at the bar's end.
    auto step = [](QScrollBar* bar, int delta) {
        const int to = bar->value() + delta;
        if (to < bar->minimum() || to > bar->maximum()) return false;
        bar->setValue(to);
        return true;
    };
    auto speed = [](int now, int before, int direction, int same, int further, int back) {
        if (now == before) return same;
        return (now - before) * direction > 0 ? further : back;
    };
    bool moved = false;
    if (y >= bottom) {
        moved = step(scr_Right, 1);
        if (moved) interval += speed(y, py, 1, -30, -150, 200);
    } else if (y < top) {
        moved = step(scr_Right, -1);
        if (moved) interval += speed(y, py, -1, -30, -150, 200);
    } else if (x >= right) {
        moved = step(scr_Bottom, 1);
        if (moved) interval += speed(x, px, 1, -15, -55, 150);
    } else if (x < left) {
        moved = step(scr_Bottom, -1);
        if (moved) interval += speed(x, px, -1, -15, -55, 150);
    }
    if (!moved) interval = kTimerInterval;
    Timer1->setInterval(std::clamp(interval, kMinInterval, kTimerInterval));
    draw_->MouseMove(pai_Sheet, x, y);
    prevDragX_ = x;
    prevDragY_ = y;
}

void TfrmData::tbtn_EditClick() {
    if (guard_ || !draw_) return;
    // Outside edit mode a pending row could be neither seen (a new one is not
    // drawn) nor written by leaving it: it is written first, and a refused
    // write keeps the window in edit mode with the row still pending.
    if (!tbtn_Edit->isChecked() && editMode_ && !CommitPending(false)) {
        GuardFlag g(guard_);
        tbtn_Edit->setChecked(true);
        return;
    }
    editMode_ = tbtn_Edit->isChecked() && curDB_ && curDB_->GetKeyMode() > 0 ? 1 : 0;
    draw_->SetEditMode(editMode_);
    FormPaint();
    editCell_.x = -1;
    EditFollow();
}

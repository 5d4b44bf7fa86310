// The main window's detail pane: painting the shown object's columns (or the
// lines of a text preview), its scroll bars, the selection highlight, header
// column resizing, the filter of the columns, the keys routed from the filter
// edit, and copying a column name to the clipboard or into the SQL window.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

#include "core/ObjList.h"
#include "main/F_Main.h"
#include "main/MouseMoveHook.h"
#include "model/CMyLine.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sqlwin/F_Sql.h"

namespace {

constexpr int kHeader = 16;
constexpr int kRow = 16;
constexpr int kTextX = 3;      // text inset of a cell
constexpr int kTextY = 2;
constexpr int kLineX = 5;      // text inset of a preview line
constexpr int kEdgeHit = 2;
constexpr int kMinWidth = 10;
constexpr int kGridCols = 5;

constexpr std::uint32_t kGridPen = RGBRef(125, 125, 125);
constexpr std::uint32_t kHeaderFill = RGBRef(200, 200, 200);
constexpr std::uint32_t kRowBack = RGBRef(255, 255, 255);
constexpr std::uint32_t kMarkedBack = RGBRef(200, 255, 255);
constexpr std::uint32_t kBelowRows = RGBRef(220, 220, 220);
constexpr std::uint32_t kText = RGBRef(0, 0, 0);
constexpr std::uint32_t kAliasText = RGBRef(0, 185, 0);

constexpr std::u16string_view kTitles[kGridCols] = {u"No", u"名前", u"タイプ", u"サイズ", u"コメント"};

}  // namespace

// ---- wiring ----------------------------------------------------------------------

void TfrmMain::BindFdList() {
    pai_Field->OnPaint = [this](Canvas& dc) { pai_FieldPaint(dc); };
    pai_Field->OnMouseDown = [this](Qt::MouseButton b, int s, int x, int y) { pai_FieldMouseDown(b, s, x, y); };
    pai_Field->OnMouseMove = [this](int s, int x, int y) { pai_FieldMouseMove(s, x, y); };
    pai_Field->OnMouseUp = [this](Qt::MouseButton b, int s, int x, int y) { pai_FieldMouseUp(b, s, x, y); };
    pai_Field->OnDblClick = [this](int, int) { pai_FieldDblClick(); };
    // The pane has no keyboard focus of its own: a click hands it to the filter edit.
    pai_Field->setFocusPolicy(Qt::NoFocus);
    txt_FilterField->setFont(MapFont(u"ＭＳ ゴシック", 13));
    pai_Field->setMouseTracking(true);
    for (QScrollBar* bar : {scr_RightField, scr_BottomField}) {
        bar->setEnabled(false);
        bar->setFocusPolicy(Qt::NoFocus);
    }
    OnChange(scr_RightField, [this] { scr_RightFieldChange(); });
    OnChange(scr_BottomField, [this] { scr_BottomFieldChange(); });
    OnChange(txt_FilterField, [this] { txt_FilterFieldChange(); });
    OnKeyDown(txt_FilterField, [this](int& key, int shift) { txt_FilterFieldKeyDown(key, shift); });
    OnKeyPress(txt_FilterField, [this](char16_t& ch) { txt_FilterFieldKeyPress(ch); });
    new MouseMoveHook(Panel6, [this] { Panel6MouseMove(); });

    for (QAction* item : {msnusCopyFieldName, msnusSetAlias, msnusSetFdFavorite}) item->setEnabled(true);
    msnusSetFdFavorite->setCheckable(true);
    QObject::connect(msnusCopyFieldName, &QAction::triggered, this, [this] { msnusCopyFieldNameClick(); });
    QObject::connect(msnusSetAlias, &QAction::triggered, this, [this] { msnusSetAliasClick(); });
    QObject::connect(msnusSetFdFavorite, &QAction::triggered, this, [this] { msnusSetFdFavoriteClick(); });
    QObject::connect(popField, &QMenu::aboutToShow, this, [this] { popFieldPopup(); });
}

// ---- geometry ----------------------------------------------------------------------

int TfrmMain::GetFdColCount() const { return tab_Obj->TabIndex() == kTabTable ? kGridCols : 0; }

int TfrmMain::FdHeaderHeight() const { return GetFdColCount() >= 1 ? kHeader : 0; }

int TfrmMain::FdRowsFit() const {
    const int rows = (pai_Field->height() - kHeader) / kRow;
    return rows < 0 ? 1 : rows;
}

int TfrmMain::FdTopRow() const { return scr_RightField->value(); }

int TfrmMain::FdRowAt(int y) const {
    const int header = FdHeaderHeight();
    if (y < header) return -1;
    return FdTopRow() + (y - header) / kRow;
}

int TfrmMain::FdEdgeAt(int x) const {
    int edge = -scr_BottomField->value();
    for (int c = 0; c < GetFdColCount(); ++c) {
        edge += fdWidths_[static_cast<std::size_t>(c)];
        if (std::abs(x - edge) <= kEdgeHit) return c;
    }
    return -1;
}

// ---- painting ----------------------------------------------------------------------

void TfrmMain::pai_FieldPaint(Canvas& dc) {
    const int w = pai_Field->width();
    const int h = pai_Field->height();
    dc.SetPen(kGridPen);
    dc.SetBrush(kRowBack);
    // 1. Nothing to show: the empty framed pane.
    if (visibleFd_.capacity() == 0 || !fdCache_ || !textPool_ || selRow_ < 0 || selRow_ >= GetObjVisibleCount()) {
        dc.Rectangle(0, 0, w, h);
        return;
    }
    const int cols = GetFdColCount();
    const int left = -scr_BottomField->value();
    dc.SetFont(pai_Field->font());
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(kText);

    // 2, 3. The header, or a cleared pane for the text lines.
    int right = 0;
    bool hasRight = false;
    if (cols > 0) {
        dc.SetBrush(kHeaderFill);
        int x = left;
        for (int c = 0; c < cols; ++c) {
            const int cw = fdWidths_[static_cast<std::size_t>(c)];
            dc.Rectangle(x, 0, x + cw + 1, kHeader);
            dc.TextOut(x + kTextX, kTextY, kTitles[c]);
            x += cw;
            if (x >= w) break;
        }
        if (x < w) {
            dc.Rectangle(x, 0, w, kHeader);
            right = x;
            hasRight = true;
        }
    } else {
        dc.Rectangle(0, 0, w, h);
    }

    // 4. The rows from the first shown one, until the pane is full.
    const int count = GetFdVisibleCount();
    int y = FdHeaderHeight();
    for (int row = FdTopRow(); row < count && y < h; ++row, y += kRow) {
        const int index = visibleFd_[static_cast<std::size_t>(row)];
        const FD_REC* rec = FdAt(*fdCache_, index);
        if (cols == 0) {
            if (rec) dc.TextOut(kLineX, y + kTextY, textPool_->GetStr(rec->comment));
            continue;
        }
        const std::uint32_t back = rec && rec->mark == 1 ? kMarkedBack : kRowBack;
        int x = left;
        for (int c = 0; c < cols && x < w; ++c) {
            const int cw = fdWidths_[static_cast<std::size_t>(c)];
            dc.FillRect(x, y, cw, kRow, back);
            if (rec) {
                const std::u16string text = FdCellText(index, c);
                dc.TextOut(x + kTextX, y + kTextY, text);
                const std::u16string_view alias = c == 1 && rec->alias != 0 ? textPool_->GetStr(rec->alias) : u"";
                if (!alias.empty()) {
                    dc.SetTextColor(kAliasText);
                    std::u16string shown(u"(");
                    shown.append(alias).append(u")");
                    dc.TextOut(x + kTextX + dc.TextExtent(text).width() + 1, y + kTextY, shown);
                    dc.SetTextColor(kText);
                }
            }
            x += cw;
        }
    }
    dc.SetBrush(kRowBack);

    // 5. Right of the grid, the column lines, below the rows.
    if (cols > 0) {
        if (hasRight) dc.FillRect(right, kHeader, w - right, y - kHeader, kRowBack);
        dc.SetPen(kGridPen);
        int x = left;
        for (int c = 0; c < cols; ++c) {
            x += fdWidths_[static_cast<std::size_t>(c)];
            dc.MoveTo(x, kHeader);
            dc.LineTo(x, y);
        }
        if (y < h) dc.FillRect(0, y, w, h - y, kBelowRows);
    }
    // 6. The selection.
    DrawFdSel(fdSelRow_, false);
}

std::u16string TfrmMain::FdCellText(int index, int col) const {
    const FD_REC* rec = fdCache_ && textPool_ ? FdAt(*fdCache_, index) : nullptr;
    if (!rec) return {};
    switch (col) {
        case 0: return IntToU16(index - fdFirst_ + 1);  // the place in the full list, also under a filter
        case 1: return std::u16string(rec->key == 1 ? u"*" : u" ").append(textPool_->GetStr(rec->name));
        case 2: return std::u16string(textPool_->GetStr(rec->dataType));
        case 3: return FdSizeText(textPool_->GetStr(rec->dataType), rec->length, rec->scale);
        default: return std::u16string(textPool_->GetStr(rec->comment));
    }
}

void TfrmMain::DrawFdSel(int row, bool eraseOld) {
    if (GetFdColCount() == 0) return;
    const int header = FdHeaderHeight();
    const int top = FdTopRow();
    const int bottom = (pai_Field->height() - header) / kRow + top;
    const int count = GetFdVisibleCount();
    auto shown = [&](int r) { return r >= top && r <= bottom && r >= 0 && r < count; };
    const bool eraseIt = eraseOld && shown(fdSelRow_);
    const bool drawIt = shown(row);
    if (!eraseIt && !drawIt) return;
    Canvas dc = pai_Field->GetCanvas();
    const int w = pai_Field->width();
    // Drawn twice, the same frame restores the row.
    auto frame = [&](int r) {
        const int y = (r - top) * kRow + header;
        dc.SetPenMode(PenMode::Xor);
        dc.SetBrush(kRowBack);
        dc.SetPen(kGridPen);
        dc.Rectangle(2, y + 1, w - 4, y + kRow);
        dc.SetPenMode(PenMode::Copy);
    };
    if (eraseIt) frame(fdSelRow_);
    if (drawIt) {
        frame(row);
        fdSelRow_ = row;
    }
}

// ---- scroll bars ---------------------------------------------------------------------

void TfrmMain::SetFdVScroll() {
    GuardFlag setting(scrollSetting_);
    scr_RightField->setValue(0);
    const int n = GetFdVisibleCount();
    const int rows = FdRowsFit();
    if (n == 0 || n <= rows) {
        scr_RightField->setRange(0, 0);
        scr_RightField->setEnabled(false);
    } else {
        scr_RightField->setEnabled(true);
        SetScrollParams(*scr_RightField, 0, n, rows);
    }
    scr_RightField->update();
}

void TfrmMain::SetFdHScroll() {
    GuardFlag setting(scrollSetting_);
    const int old = scr_BottomField->value();
    scr_BottomField->setValue(0);
    const int cols = GetFdColCount();
    int total = 0;
    for (int c = 0; c < cols; ++c) total += fdWidths_[static_cast<std::size_t>(c)];
    const int w = std::max(pai_Field->width(), 1);
    if (cols == 0 || total <= w) {
        scr_BottomField->setRange(0, 0);
        scr_BottomField->setEnabled(false);
    } else {
        scr_BottomField->setEnabled(true);
        SetScrollParams(*scr_BottomField, 0, total, w);
        if (old <= total && old <= scr_BottomField->maximum()) scr_BottomField->setValue(old);
    }
    scr_BottomField->update();
}

void TfrmMain::scr_RightFieldChange() {
    if (!scrollSetting_) pai_Field->Invalidate();
}

void TfrmMain::scr_BottomFieldChange() {
    if (!scrollSetting_) pai_Field->Invalidate();
}

// ---- mouse -------------------------------------------------------------------------

void TfrmMain::pai_FieldMouseDown(Qt::MouseButton, int, int x, int y) {
    fdResizeCol_ = -1;
    if (GetFdColCount() > 0 && y <= kHeader) {
        const int c = FdEdgeAt(x);
        if (c >= 0) {
            fdResizeCol_ = c;
            fdResizeX_ = x;
        }
        return;
    }
    const int row = FdRowAt(y);
    if (row < 0 || row >= GetFdVisibleCount()) return;
    if (keyRouting_ != 2 && txt_FilterField->isEnabled()) {
        // Up and Down typed in the filter edit move the selection from now on.
        keyRouting_ = 2;
        txt_FilterField->setFocus();
    }
    wheelPane_ = 1;
    DrawFdSel(row, true);
}

void TfrmMain::pai_FieldMouseMove(int, int x, int y) {
    if (fdResizeCol_ >= 0) return;  // the width changes when the button is released
    pai_Field->unsetCursor();
    if (GetFdColCount() > 0 && y <= kHeader && FdEdgeAt(x) >= 0) pai_Field->setCursor(Qt::SplitHCursor);
}

void TfrmMain::pai_FieldMouseUp(Qt::MouseButton, int, int x, int) {
    if (fdResizeCol_ < 0) return;
    int& width = fdWidths_[static_cast<std::size_t>(fdResizeCol_)];
    width = std::max(width + (x - fdResizeX_), kMinWidth);
    fdResizeCol_ = -1;
    pai_Field->unsetCursor();
    SetFdHScroll();
    pai_Field->Invalidate();
}

void TfrmMain::Panel6MouseMove() { pai_Field->unsetCursor(); }

void TfrmMain::pai_FieldDblClick() {
    if (!frmSql || !frmSql->isVisible()) {
        Beep();
        return;
    }
    const std::u16string text = CopyFdName(2, false);
    frmSql->txt_Sql->insertPlainText(QStr(text));
}

// ---- filter ------------------------------------------------------------------------

void TfrmMain::txt_FilterFieldChange() {
    if (scrollSetting_) return;
    FdFilter filter;
    filter.text = UpperStr(U16(txt_FilterField->text()));
    filter.byComment = MyGlobal && MyGlobal->GetFilterFdCom();
    filter.byAlias = MyGlobal && MyGlobal->GetFilterFdAlias();
    if (fdCache_ && textPool_) {
        FilterFd(*fdCache_, *textPool_, fdFirst_, fdLast_, filter, visibleFd_);
    } else {
        visibleFd_.clear();
    }
    scr_RightField->setValue(0);
    fdSelRow_ = -1;
    SetFdVScroll();
    pai_Field->Invalidate();
}

// ---- keys from the filter edit ---------------------------------------------------------

void TfrmMain::txt_FilterFieldKeyDown(int& key, int) {
    if (keyRouting_ != 2) return;
    if (key == VK_UP) {
        MoveFdSel(-1);
    } else if (key == VK_DOWN) {
        MoveFdSel(1);
    }
}

void TfrmMain::txt_FilterFieldKeyPress(char16_t&) { keyRouting_ = 0; }

bool TfrmMain::MoveFdSel(int delta) {
    const int target = fdSelRow_ + delta;
    if (target < 0 || target >= GetFdVisibleCount() || GetFdColCount() == 0) return false;
    const int top = FdTopRow();
    // The last row shown whole (the header and one row of margin off the height).
    const int bottom = std::max((pai_Field->height() - kHeader - kRow) / kRow + top, top);
    if (target < top) {
        scr_RightField->setValue(target);
    } else if (target > bottom) {
        scr_RightField->setValue(std::max(target - (bottom - top), 0));
    }
    wheelPane_ = 1;
    DrawFdSel(target, true);
    return true;
}

// ---- copying a column name -------------------------------------------------------------

std::u16string TfrmMain::CopyFdName(int mode, bool toClipboard) {
    const FD_REC* rec = GetFd(fdSelRow_, true);
    if (!rec) return {};
    const std::u16string text =
        FdCopyText(mode, textPool_->GetStr(rec->name), rec->alias != 0 ? textPool_->GetStr(rec->alias) : u"");
    if (toClipboard) SetClipboardText(text);
    return text;
}

void TfrmMain::msnusCopyFieldNameClick() { CopyFdName(0, true); }

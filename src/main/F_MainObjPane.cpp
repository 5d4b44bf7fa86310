// The main window's object pane: painting the visible rows, its scroll bars,
// the selection highlight, header column resizing, the wheel, the keys routed
// from the filter edit, and copying the selected name.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <span>

#include "core/ObjList.h"
#include "main/F_Main.h"
#include "main/MouseMoveHook.h"
#include "model/CMyLine.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"

namespace {

constexpr int kHeader = 16;      // height of the column header
constexpr int kRow = 16;         // height of one object row
constexpr int kEdgeHit = 2;      // how far from a header edge a press still takes it
constexpr int kMinWidth = 10;
constexpr int kSelLeft = 2;      // the selection frame: its left edge ...
constexpr int kSelRightGap = 4;  // ... and its gap to the pane's right edge

// ---- geometry: the one place that turns pane pixels into rows and edges ----

// The top of the k-th shown row (k = 0: the first row under the header).
constexpr int RowTop(int k) { return kHeader + kRow * k; }

// The shown row under y (below the header), counted from the first shown one.
constexpr int ShownRowAt(int y) { return (y - kHeader) / kRow; }

// The last shown row wholly inside a pane of this height, counted from the
// first shown one (0 when not even one row fits whole).
constexpr int LastWholeRow(int paneHeight) { return std::max((paneHeight - kHeader) / kRow - 1, 0); }

// The column whose right header edge lies within kEdgeHit of x, or -1; left
// is where the first column starts (the horizontal scroll moves it left).
int HeaderEdgeAt(std::span<const int> widths, int left, int x) {
    int edge = left;
    for (std::size_t c = 0; c < widths.size(); ++c) {
        edge += widths[c];
        if (std::abs(x - edge) <= kEdgeHit) return static_cast<int>(c);
    }
    return -1;
}

constexpr std::uint32_t kGridPen = RGBRef(125, 125, 125);
constexpr std::uint32_t kHeaderFill = RGBRef(200, 200, 200);
constexpr std::uint32_t kRowBack = RGBRef(255, 255, 255);
constexpr std::uint32_t kMarkedBack = RGBRef(200, 255, 255);
constexpr std::uint32_t kBelowRows = RGBRef(220, 220, 220);
constexpr std::uint32_t kBlack = RGBRef(0, 0, 0);
constexpr std::uint32_t kActionText = RGBRef(255, 0, 0);

constexpr std::u16string_view kTitles[] = {u"名前", u"タイプ", u"コメント"};

// The type column: own SQL shows its kind after "MY".
std::u16string_view TypeText(const OBJ_REC& rec) {
    if (rec.type == OBJ_MYSQL) {
        if (rec.sqlKind == SqlKind::Select) return u"MY(SELECT)";
        if (rec.sqlKind == SqlKind::Action) return u"MY(ACTION)";
        return u"MY";
    }
    return ObjTypeName(rec.type);
}

std::u16string_view CellText(const OBJ_REC& rec, int col) {
    switch (col) {
        case 0: return RecText(rec.name);
        case 1: return TypeText(rec);
        default: return RecText(rec.comment);
    }
}

}  // namespace

// ---- wiring ----------------------------------------------------------------------

void TfrmMain::BindObjList() {
    pai_Obj->OnPaint = [this](Canvas& dc) { pai_ObjPaint(dc); };
    pai_Obj->OnMouseDown = [this](Qt::MouseButton b, int s, int x, int y) { pai_ObjMouseDown(b, s, x, y); };
    pai_Obj->OnMouseMove = [this](int s, int x, int y) { pai_ObjMouseMove(s, x, y); };
    pai_Obj->OnMouseUp = [this](Qt::MouseButton b, int s, int x, int y) { pai_ObjMouseUp(b, s, x, y); };
    // Moves without a button show the split cursor over a header edge.
    pai_Obj->setMouseTracking(true);
    OnChange(scr_Right, [this] { scr_RightChange(); });
    OnChange(scr_Bottom, [this] { scr_BottomChange(); });

    OnChange(txt_Filter, [this] { RefilterObjList(true); });
    OnKeyDown(txt_Filter, [this](int& key, int shift) { txt_FilterKeyDown(key, shift); });
    OnKeyPress(txt_Filter, [this](char16_t& ch) { txt_FilterKeyPress(ch); });
    OnClick(chk_FilterFavorite, [this] { chk_FilterFavoriteClick(); });
    OnChange(cbo_Etc, [this] { cbo_EtcChange(); });
    tab_Obj->OnChanging = [this](bool& allow) { tab_ObjChanging(allow); };
    tab_Obj->OnChange = [this] { tab_ObjChange(); };
    new MouseMoveHook(Panel1, [this] { Panel1MouseMove(); });
    new MouseMoveHook(tab_Obj, [this] { tab_ObjMouseMove(); });

    // The pop-up of the current tab (tab "MY" at start).
    QObject::disconnect(pai_Obj, &QWidget::customContextMenuRequested, nullptr, nullptr);
    objPopup_ = PopupMenu1;
    pai_Obj->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(pai_Obj, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (objPopup_) objPopup_->popup(pai_Obj->mapToGlobal(at));
    });
    pai_Field->setContextMenuPolicy(Qt::PreventContextMenu);
    QObject::connect(pai_Field, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { popField->popup(pai_Field->mapToGlobal(at)); });

    for (QAction* item : {tbt_Requery, mnuFileReload}) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, this, [this] { tbt_RequeryClick(); });
    }
    for (QAction* item : {mnusCopyName2, MenuItem1, mnusCopyName}) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, this, [this] { mnusCopyNameClick(); });
    }
    mnusTbFavorite->setEnabled(true);
    mnusTbFavorite->setCheckable(true);
    QObject::connect(mnusTbFavorite, &QAction::triggered, this, [this] { mnusTbFavoriteClick(); });
    QObject::connect(PopupMenuTable, &QMenu::aboutToShow, this, [this] { PopupMenuTablePopup(); });
}

// ---- geometry ----------------------------------------------------------------------

int TfrmMain::GetObjColCount() const { return tab_Obj->TabIndex() == 1 ? 3 : 2; }

int TfrmMain::ObjRowsFit() const {
    const int rows = (pai_Obj->height() - kHeader) / kRow;
    return rows < 0 ? 1 : rows;
}

int TfrmMain::ObjTopRow() const { return scr_Right->value(); }

int TfrmMain::ObjHeaderEdgeAt(int x) const {
    return HeaderEdgeAt(std::span<const int>(objWidths_).first(static_cast<std::size_t>(GetObjColCount())),
                        -scr_Bottom->value(), x);
}

// ---- painting ----------------------------------------------------------------------

void TfrmMain::pai_ObjPaint(Canvas& dc) {
    const int w = pai_Obj->width();
    const int h = pai_Obj->height();
    if (!objListReady_ || !objList_) {
        dc.FillRect(0, 0, w, h, kRowBack);
        return;
    }
    const int cols = GetObjColCount();
    const int left = -scr_Bottom->value();
    dc.SetFont(pai_Obj->font());
    dc.SetBkMode(BkMode::Transparent);
    dc.SetTextColor(kBlack);

    // 1, 2. Header.
    dc.SetPen(kGridPen);
    dc.SetBrush(kHeaderFill);
    int x = left;
    for (int c = 0; c < cols; ++c) {
        const int cw = objWidths_[static_cast<std::size_t>(c)];
        dc.Rectangle(x, 0, x + cw + 1, kHeader);
        dc.TextOut(x + 3, 2, kTitles[c]);
        x += cw;
        if (x >= w) break;
    }
    const bool hasEdge = x < w;
    const int edge = x;
    if (hasEdge) dc.Rectangle(x, 0, w, kHeader);

    // 3. The rows from the first shown one, until the pane is full.
    const int count = GetObjVisibleCount();
    int y = kHeader;
    for (int row = ObjTopRow(); row < count; ++row) {
        const OBJ_REC* rec = ObjAt(*objList_, visibleObj_[static_cast<std::size_t>(row)]);
        if (rec && rec->type == OBJ_MYSQL) dc.SetTextColor(rec->sqlKind == SqlKind::Action ? kActionText : kBlack);
        const std::uint32_t back = rec && rec->mark == 1 ? kMarkedBack : kRowBack;
        int cx = left;
        for (int c = 0; c < cols; ++c) {
            const int cw = objWidths_[static_cast<std::size_t>(c)];
            dc.FillRect(cx, y, cw, kRow, back);
            if (rec) dc.TextOut(cx + 3, y + 2, CellText(*rec, c));
            cx += cw;
        }
        y += kRow;
        if (y > h) break;
    }
    dc.SetTextColor(kBlack);

    // 4. Right of the last column.
    if (hasEdge) dc.FillRect(edge, kHeader, w - edge, y - kHeader, kRowBack);
    // 5. Column separators.
    x = left;
    for (int c = 0; c < cols; ++c) {
        x += objWidths_[static_cast<std::size_t>(c)];
        dc.MoveTo(x, kHeader);
        dc.LineTo(x, y);
    }
    // 6. Below the last row.
    if (y < h) dc.FillRect(0, y, w, h - y, kBelowRows);
    // 7. The selection.
    DrawObjSel(selRow_, false);
}

void TfrmMain::DrawObjSel(int row, bool eraseOld) {
    const int top = ObjTopRow();
    const int last = top + ObjRowsFit();
    const int count = GetObjVisibleCount();
    auto shown = [&](int r) { return r >= top && r <= last && r >= 0 && r < count; };
    const bool eraseIt = eraseOld && shown(selRow_);
    const bool drawIt = shown(row);
    if (!eraseIt && !drawIt) return;
    Canvas dc = pai_Obj->GetCanvas();
    const int w = pai_Obj->width();
    auto frame = [&](int r) {
        const int k = r - top;
        dc.SetPenMode(PenMode::Xor);
        dc.SetBrush(kRowBack);
        dc.SetPen(kGridPen);
        dc.Rectangle(kSelLeft, RowTop(k) + 1, w - kSelRightGap, RowTop(k + 1));
        dc.SetPenMode(PenMode::Copy);
    };
    if (eraseIt) frame(selRow_);
    if (drawIt) {
        frame(row);
        selRow_ = row;
    }
}

// ---- scroll bars ---------------------------------------------------------------------

void TfrmMain::SetObjVScroll() {
    GuardFlag setting(scrollSetting_);
    scr_Right->setValue(0);
    const int n = GetObjVisibleCount();
    const int r = ObjRowsFit();
    if (n == 0 || n <= r) {
        scr_Right->setRange(0, 0);
        scr_Right->setEnabled(false);
    } else {
        scr_Right->setEnabled(true);
        SetScrollParams(*scr_Right, 0, n, r);
    }
    scr_Right->update();
}

void TfrmMain::SetObjHScroll() {
    GuardFlag setting(scrollSetting_);
    const int old = scr_Bottom->value();
    scr_Bottom->setValue(0);
    int total = 0;
    for (int c = 0; c < GetObjColCount(); ++c) total += objWidths_[static_cast<std::size_t>(c)];
    const int w = std::max(pai_Obj->width(), 1);
    if (total <= w) {
        scr_Bottom->setRange(0, 0);
        scr_Bottom->setEnabled(false);
    } else {
        scr_Bottom->setEnabled(true);
        SetScrollParams(*scr_Bottom, 0, total, w);
        if (old <= total && old <= scr_Bottom->maximum()) scr_Bottom->setValue(old);
    }
    scr_Bottom->update();
}

void TfrmMain::scr_RightChange() {
    if (!scrollSetting_) pai_Obj->Invalidate();
}

void TfrmMain::scr_BottomChange() {
    if (!scrollSetting_) pai_Obj->Invalidate();
}

// ---- selection ---------------------------------------------------------------------

void TfrmMain::SelectObj(int row) {
    if (row < 0 || row >= GetObjVisibleCount() || !objList_) return;
    DrawObjSel(row, true);
    OBJ_REC* rec = ObjAt(*objList_, visibleObj_[static_cast<std::size_t>(row)]);
    if (!rec) {
        MsgBox(u"注意", u"p)取得失敗");
        return;
    }
    switch (tab_Obj->TabIndex()) {
        case 0: LoadMySqlText(RecText(rec->name)); break;
        case 1: LoadFdList(rec); break;
        case 2: LoadSourceText(rec, 1); break;
        case 3: LoadEtcDetail(RecText(rec->name)); break;
        default: break;
    }
}

bool TfrmMain::MoveObjSel(int step) {
    const int r = selRow_ + step;
    if (r < 0 || r >= GetObjVisibleCount()) return false;
    const int top = ObjTopRow();
    const int last = top + LastWholeRow(pai_Obj->height());
    if (r < top) {
        scr_Right->setValue(r);
    } else if (r > last) {
        scr_Right->setValue(std::max(r - (last - top), 0));
    }
    wheelPane_ = 0;
    SelectObj(r);
    return true;
}

// ---- mouse -------------------------------------------------------------------------

void TfrmMain::pai_ObjMouseDown(Qt::MouseButton, int, int x, int y) {
    objResizeCol_ = -1;
    if (y > kHeader) {
        const int row = ObjTopRow() + ShownRowAt(y);
        if (keyRouting_ != 1) {
            // Up and Down typed in the filter edit move the selection from now on.
            keyRouting_ = 1;
            txt_Filter->setFocus();
        }
        wheelPane_ = 0;
        SelectObj(row);
        return;
    }
    const int c = ObjHeaderEdgeAt(x);
    if (c >= 0) {
        objResizeCol_ = c;
        objResizeX_ = x;
    }
}

void TfrmMain::pai_ObjMouseMove(int, int x, int y) {
    if (objResizeCol_ >= 0) return;  // the width changes when the button is released
    pai_Obj->unsetCursor();
    if (y > kHeader) return;
    if (ObjHeaderEdgeAt(x) >= 0) pai_Obj->setCursor(Qt::SplitHCursor);
}

void TfrmMain::pai_ObjMouseUp(Qt::MouseButton, int, int x, int) {
    if (objResizeCol_ < 0) return;
    int& width = objWidths_[static_cast<std::size_t>(objResizeCol_)];
    width = std::max(width + (x - objResizeX_), kMinWidth);
    objResizeCol_ = -1;
    pai_Obj->unsetCursor();
    SetObjHScroll();
    pai_Obj->Invalidate();
}

void TfrmMain::Panel1MouseMove() { pai_Obj->unsetCursor(); }

void TfrmMain::tab_ObjMouseMove() { pai_Obj->unsetCursor(); }

// ---- wheel -------------------------------------------------------------------------

void TfrmMain::wheelEvent(QWheelEvent* event) {
    const int notches = wheelSteps_.Add(event->angleDelta().y());
    for (int i = 0; i < std::abs(notches); ++i) {
        bool handled = false;
        if (notches > 0) {
            FormMouseWheelUp(handled);
        } else {
            FormMouseWheelDown(handled);
        }
    }
    event->accept();
}

void TfrmMain::FormMouseWheelDown(bool&) {
    QScrollBar* bar = wheelPane_ == 1 ? scr_RightField : scr_Right;
    if (bar->isEnabled() && bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
}

void TfrmMain::FormMouseWheelUp(bool&) {
    QScrollBar* bar = wheelPane_ == 1 ? scr_RightField : scr_Right;
    if (bar->isEnabled() && bar->value() > bar->minimum()) bar->setValue(bar->value() - 1);
}

// ---- keys from the filter edit ---------------------------------------------------------

void TfrmMain::txt_FilterKeyDown(int& key, int) {
    if (keyRouting_ != 1) return;
    if (key == VK_UP) {
        MoveObjSel(-1);
    } else if (key == VK_DOWN) {
        MoveObjSel(1);
    }
}

void TfrmMain::txt_FilterKeyPress(char16_t&) { keyRouting_ = 0; }

// ---- copying the name ------------------------------------------------------------------

std::u16string TfrmMain::CopyObjName(bool toClipboard) {
    std::u16string text;
    if (const OBJ_REC* rec = GetSelObj(true)) {
        text = RecText(rec->name);
        if (toClipboard) SetClipboardText(text);
    }
    return text;
}

void TfrmMain::mnusCopyNameClick() { CopyObjName(true); }

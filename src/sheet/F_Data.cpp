// The data window's life cycle and the services the main window drives it by.
#include "sheet/F_Data.h"

#include <QScrollBar>
#include <QTimer>

#include "db/DB_Main.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyEdit.h"

namespace {
constexpr int kTabListBlock = 1000;  // the tab records' minimum block size
constexpr int kColorKinds = 4;
}  // namespace

TfrmData::TfrmData(QWidget* owner, MainHost* host)
    : VelmoMainWindow(owner), host_(host), tabs_(std::make_unique<CMyLine>(kTabListBlock)) {
    setWindowFlag(Qt::Window, true);
    SetShowEachTime(true);
    BuildLayout();
    BuildMenus();
    BindEvents();
    FormCreate();
}

TfrmData::~TfrmData() = default;

void TfrmData::FormCreate() {
    PlacePanes();
    draw_ = std::make_unique<CMyDBDraw>();
    draw_->Init(pai_Sheet, 0, SheetTop(), scr_Bottom->width(), scr_Right->height());
    edit_ = std::make_unique<CMyEdit>();
    edit_->Init(pai_Sheet);
    GuardFlag g(guard_);
    if (MyGlobal) MyGlobal->MoveForm(3, [this](const FormRect& r) { setGeometry(r.left, r.top, r.width, r.height); });
}

void TfrmData::FormShow() {
    if (!draw_) return;
    if (MyGlobal)
        for (int kind = 0; kind < kColorKinds; ++kind) SetColor(kind, MyGlobal->GetFmtColor(kind));
    FormPaint();
    pai_Sheet->setFocus();  // keys and the input method go to the sheet
}

void TfrmData::FormResize() {
    PlacePanes();
    if (guard_ || !draw_) return;
    draw_->Resize(pai_Sheet, scr_Bottom->width(), scr_Right->height());
    SetScrollRight(-1);
}

void TfrmData::FormPaint(int /*withHeader: the pane keeps the whole sheet in its image*/) {
    if (draw_) pai_Sheet->Repaint();
}

void TfrmData::SetWinNo(int no) {
    winNo_ = no;
    if (MyGlobal) MyGlobal->SetWinUse(no, true);
}

void TfrmData::SetColor(int kind, std::uint32_t color) {
    if (!draw_) return;
    switch (kind) {
        case 0: draw_->SetHeadColor(color); break;
        case 1:
            draw_->SetEditColor(color);
            if (edit_) edit_->SetBackColor(color);
            break;
        case 2: draw_->SetFindColor(color); break;
        case 3: draw_->SetAliasColor(color); break;
        default: MsgBox(u"注意", u"P)対象外です"); break;
    }
}

int TfrmData::TabCount() const { return tabs_ ? tabs_->GetCount() : 0; }

const DATA_TAB_REC* TfrmData::GetTabRec(int index) const {
    if (!tabs_ || index < 0 || index >= tabs_->GetCount()) return nullptr;
    return reinterpret_cast<const DATA_TAB_REC*>(tabs_->GetPtr(index));
}

int TfrmData::GetTabDB(int index) const {
    const DATA_TAB_REC* rec = GetTabRec(index);
    return rec ? rec->slot : -1;
}

bool TfrmData::CommitPending(bool allTabs) {
    if (!draw_ || !DB) return true;
    if (edit_ && edit_->IsEditing()) {
        // A refused value keeps the editor open with the typed text, so that
        // the action that asked stops without losing it.
        if (curDB_ && curDB_->SetValue(editCell_.col, edit_->GetText()) != 0) {
            MsgBox(u"注意", u"データが不正です。");
            return false;
        }
        if (!EditEnd(true)) return false;
    }
    if (curDB_ && curDB_->IsEditing() && draw_->CommitRow() < 0) return false;
    if (!allTabs) return true;
    // Rows left pending on other tabs: each is written from its own tab, so
    // that a failure leaves the user on the sheet that holds the row.
    for (int i = 0; i < TabCount(); ++i) {
        const CMyDB* db = DB->GetMyDB(GetTabDB(i));
        if (!db || !db->IsEditing() || db == curDB_) continue;
        if (!SelectTab(i)) return false;
        if (draw_->CommitRow() < 0) return false;
    }
    return true;
}

void TfrmData::FormCloseQuery(bool& canClose) { canClose = CommitPending(true); }

void TfrmData::FormClose() {
    StopDragTimer();
    if (DB)
        for (int i = 0; i < TabCount(); ++i) DB->DeleteDB(GetTabDB(i));
    {
        GuardFlag g(guard_);
        while (tab_Main->count() > 1) tab_Main->removeTab(tab_Main->count() - 1);
        tab_Main->setTabText(0, QStringLiteral("Sheet1"));
    }
    tabs_.reset();
    edit_.reset();
    draw_.reset();
    curDB_ = nullptr;
    if (MyGlobal) MyGlobal->SetWinUse(winNo_, false);
}

void TfrmData::mnuFileQuitClick() { close(); }

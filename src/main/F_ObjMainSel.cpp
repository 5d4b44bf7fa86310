#include "main/F_ObjMainSel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <new>

#include "platform/FormText.h"
#include "platform/Input.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr int kRowHeight = 18;

bool IsFixed(int col, int row) { return col == 0 || row == 0; }

}  // namespace

TfrmObjMainSel::TfrmObjMainSel(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"オブジェクト一覧"));
    SetFormFont(*this, u"Tahoma", 11);
    resize(520, 420);
    SetScreenCenter();

    MainMenu1 = new QMenuBar(this);
    mnuFile = MainMenu1->addMenu(QStr(u"ファイル(&F)"));
    mnuFileClose = mnuFile->addAction(QStr(u"閉じる(&C)"));
    mnuEdit = MainMenu1->addMenu(QStr(u"編集(&E)"));
    mnuEditCopy = mnuEdit->addAction(QStr(u"コピー(&C)"));
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditCopy->setShortcutContext(Qt::WindowShortcut);
    mnuRun = MainMenu1->addMenu(QStr(u"実行(&R)"));
    mnuRunDep = mnuRun->addAction(QStr(u"依存情報取得(INS,UP,DEL)"));
    connect(mnuFileClose, &QAction::triggered, this, [this] { mnuFileCloseClick(); });
    connect(mnuEditCopy, &QAction::triggered, this, [this] { mnuEditCopyClick(); });
    connect(mnuRunDep, &QAction::triggered, this, [this] { mnuRunDepClick(); });

    // The grid's fixed row and column are its own first row and column, so
    // that cells keep their grid coordinates; the view's headers stay hidden.
    gri_Main = new QTableWidget(this);
    gri_Main->setColumnCount(kColCount);
    gri_Main->horizontalHeader()->hide();
    gri_Main->verticalHeader()->hide();
    gri_Main->verticalHeader()->setDefaultSectionSize(kRowHeight);
    gri_Main->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gri_Main->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gri_Main->setSelectionBehavior(QAbstractItemView::SelectItems);
    QObject::connect(gri_Main, &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (IsFixed(col, row)) gri_MainFixedCellClick(col, row);
    });
    // The grid's own copy would take the current cell only.
    OnKeyDown(gri_Main, [this](int& key, int shift) {
        if (key == 'C' && (shift & ssCtrl)) {
            mnuEditCopyClick();
            key = 0;
        }
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(gri_Main, 1);
    FormCreate();
}

void TfrmObjMainSel::FormCreate() {
    result_ = 0;
    mode_ = 0;
}

void TfrmObjMainSel::FormShow() {
    mnuRunDep->setEnabled(mode_ == 2);
    if (RowCount() > 1 && Selection().top == 0) SetSelection({1, 1, 1, 1});
}

// ---- the grid ----------------------------------------------------------------------

void TfrmObjMainSel::SetRowCount(int rows) { gri_Main->setRowCount(std::max(rows, 1)); }

int TfrmObjMainSel::RowCount() const { return gri_Main->rowCount(); }

void TfrmObjMainSel::SetCell(int col, int row, std::u16string_view text) {
    if (col < 0 || col >= kColCount || row < 0 || row >= RowCount()) return;
    auto* item = new QTableWidgetItem(QStr(text));  // owned by the grid
    if (IsFixed(col, row)) {
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(QApplication::palette().color(QPalette::Button));
    } else {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    }
    gri_Main->setItem(row, col, item);
}

std::u16string TfrmObjMainSel::Cell(int col, int row) const {
    const QTableWidgetItem* item = gri_Main->item(row, col);
    return item ? U16(item->text()) : std::u16string();
}

GridRect TfrmObjMainSel::Selection() const {
    const QList<QTableWidgetSelectionRange> ranges = gri_Main->selectedRanges();
    if (ranges.isEmpty()) return {};
    GridRect r{ranges[0].leftColumn(), ranges[0].topRow(), ranges[0].rightColumn(), ranges[0].bottomRow()};
    for (const QTableWidgetSelectionRange& s : ranges) {
        r.left = std::min(r.left, s.leftColumn());
        r.top = std::min(r.top, s.topRow());
        r.right = std::max(r.right, s.rightColumn());
        r.bottom = std::max(r.bottom, s.bottomRow());
    }
    return r;
}

void TfrmObjMainSel::SetSelection(const GridRect& rect) {
    gri_Main->clearSelection();
    gri_Main->setCurrentCell(rect.top, rect.left, QItemSelectionModel::NoUpdate);
    gri_Main->setRangeSelected(QTableWidgetSelectionRange(rect.top, rect.left, rect.bottom, rect.right), true);
}

// ---- handlers ----------------------------------------------------------------------

void TfrmObjMainSel::gri_MainFixedCellClick(int col, int row) {
    const int lastCol = kColCount - 1;
    const int lastRow = RowCount() - 1;
    if (lastRow < 1) return;
    if (col == 0 && row == 0) {
        SetSelection({1, 1, lastCol, lastRow});
    } else if (row == 0) {
        SetSelection({col, 1, col, lastRow});
    } else if (col == 0) {
        SetSelection({1, row, lastCol, row});
    }
}

void TfrmObjMainSel::mnuRunDepClick() {
    const GridRect sel = Selection();
    if (sel.top <= 0 || sel.bottom <= 0) {
        MsgBox(kCaution, u"実行するテーブルを選択してください。");
        return;
    }
    const int n = sel.bottom - sel.top + 1;
    const std::u16string question =
        u"選択したテーブル " + IntToU16(n) + u"つの依存情報を取得します。\nよろしいですか？";
    if (MsgBox(u"確認", question, MsgStyle::YesNoQuestion) != IDYES) return;
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmObjMainSel::mnuEditCopyClick() {
    const GridRect sel = Selection();
    if (sel.top <= 0) return;
    long long size = 0;
    for (int row = sel.top; row <= sel.bottom; ++row) {
        for (int col = sel.left; col <= sel.right; ++col)
            size += static_cast<long long>(gri_Main->item(row, col) ? gri_Main->item(row, col)->text().size() : 0) + 1;
        size += 3;
    }
    if (size <= 4) {
        Beep();
        return;
    }
    if (size > kCopyMax) {
        MsgBox(kCaution, u"サイズをオーバーしました。64Kバイト以上のコピーはできません。");
        return;
    }
    std::u16string text;
    try {
        text.reserve(static_cast<std::size_t>(size) + 10);
        for (int row = sel.top; row <= sel.bottom; ++row) {
            for (int col = sel.left; col <= sel.right; ++col) {
                text += Cell(col, row);
                text += col < sel.right ? u"\t" : (sel.top == sel.bottom ? u"" : u"\r\n");
            }
        }
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, u"領域確保に失敗しました。");
        return;
    }
    SetClipboardText(text);
}

void TfrmObjMainSel::mnuFileCloseClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

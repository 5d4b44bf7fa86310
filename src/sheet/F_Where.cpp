#include "sheet/F_Where.h"
#include "platform/MemoLines.h"

#include <QApplication>
#include <functional>
#include <optional>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "dialogs/MainHost.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "model/ConditionList.h"
#include "platform/FileIo.h"
#include "platform/Input.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/PlainMemo.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr int kClientWidth = 502;
constexpr int kClientHeight = 372;
constexpr int kPanel1Height = 65;
constexpr int kSplitterWidth = 6;
constexpr int kPanel3Height = 165;
constexpr int kSplitMinSize = 30;  // the least a pane keeps when the splitter is dragged
constexpr int kPanel2Height = 73;
constexpr int kPanel4Height = 34;
constexpr int kGridRowHeight = 16;
constexpr int kGridWidths[] = {30, 157, 182, 36, 34};
constexpr std::uint32_t kSkyBlue = 0xF0CAA6;
constexpr std::u16string_view kSortCellText = u"▲ダブルクリックで選択";
constexpr std::u16string_view kUndoName = u"WhereUndo";

// The value a condition compares with, by the column's type; nullopt when a
// date or time cannot be read.
std::optional<std::u16string> ConditionValue(const CMyDB& db, const FIELD_REC& field, std::u16string_view cond) {
    switch (field.type) {
    case FIELD_NUMBER:
        return std::u16string(cond);
    case FIELD_DATE: {
        const std::optional<std::u16string> date = db.NormalizeDate(0, cond);
        if (!date) return std::nullopt;
        const std::u16string_view format = date->size() == 10   ? u"YYYY/MM/DD"
                                           : date->size() == 16 ? u"YYYY/MM/DD HH24:MI"
                                                                : u"YYYY/MM/DD HH24:MI:SS";
        return u"to_date('" + *date + u"','" + std::u16string(format) + u"')";
    }
    case FIELD_TIMESTAMP: {
        const std::optional<std::u16string> time = db.NormalizeDate(1, cond);
        if (!time) return std::nullopt;
        return u"to_timestamp('" + *time + u"','YYYY/MM/DD HH24:MI:SS.FF')";
    }
    default:
        // The value between quotes, its own quotes doubled, so that it can only
        // ever be the text typed.
        std::u16string value(1, u'\'');
        value += SqlLiteralText(cond);
        value += u'\'';
        return value;
    }
}

// Tells the dialog about every editor the condition column opens, so that
// keys typed there reach the dialog's key handler.
class ConditionDelegate : public QStyledItemDelegate {
public:
    ConditionDelegate(std::function<void(QWidget*)> onEditor, QObject* parent)
        : QStyledItemDelegate(parent), onEditor_(std::move(onEditor)) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (editor && onEditor_) onEditor_(editor);
        return editor;
    }

private:
    std::function<void(QWidget*)> onEditor_;
};

QPushButton* Button(std::u16string_view caption, QWidget* parent) {
    auto* button = new QPushButton(QStr(caption), parent);
    button->setAutoDefault(false);  // Enter in the memo or the grid presses nothing
    return button;
}

void SetBase(QWidget& widget, const QColor& color) {
    QPalette pal = widget.palette();
    pal.setColor(QPalette::Base, color);
    widget.setPalette(pal);
}

}  // namespace

void WhereGrid::CommitEdit() {
    if (QWidget* editor = indexWidget(currentIndex())) commitData(editor);
}

void WhereGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableWidget::currentChanged(current, previous);
    if (current.isValid() && current.column() == alwaysEditColumn_ && state() != EditingState)
        edit(current, AllEditTriggers, nullptr);
}

TfrmWhere::TfrmWhere(QWidget* owner, MainHost* host) : VelmoDialog(owner), host_(host) {
    setWindowTitle(QStr(u"抽出条件設定"));
    SetBorderIcons(*this, true);
    BuildMenu();
    BuildPanels();
    BuildGrid();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(Panel1);
    layout->addWidget(Splitter1, 1);
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());
    layout->activate();
    SetPanel3Height(kPanel3Height);
    FormCreate();
}

TfrmWhere::~TfrmWhere() = default;

void TfrmWhere::BuildMenu() {
    MainMenu1 = new QMenuBar(this);
    mnuFile = MainMenu1->addMenu(QStr(u"ファイル(&F)"));
    mnuFileQuit = mnuFile->addAction(QStr(u"キャンセル(&C)"));
    mnuEdit = MainMenu1->addMenu(QStr(u"編集(&E)"));
    mnuEditSelAll = mnuEdit->addAction(QStr(u"すべてを選択"));
    mnuEditSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuEditSqlClear = mnuEdit->addAction(QStr(u"条件クリア"));
    mnuEditSqlClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mnuEditPaste = mnuEdit->addMenu(QStr(u"整形貼り付け"));
    mnuEditPasteQuote = mnuEditPaste->addAction(QStr(u", 'xxxxxx'"));
    mnuEditPasteNumber = mnuEditPaste->addAction(QStr(u", 99999"));
    for (QAction* a : {mnuFileQuit, mnuEditSelAll, mnuEditSqlClear}) a->setShortcutContext(Qt::WindowShortcut);

    connect(mnuFileQuit, &QAction::triggered, this, [this] { mnuFileQuitClick(); });
    connect(mnuEditSelAll, &QAction::triggered, this, [this] { mnuEditSelAllClick(); });
    connect(mnuEditSqlClear, &QAction::triggered, this, [this] { mnuEditSqlClearClick(); });
    connect(mnuEditPasteQuote, &QAction::triggered, this, [this] { mnuEditPasteAClick(0); });
    connect(mnuEditPasteNumber, &QAction::triggered, this, [this] { mnuEditPasteAClick(1); });
}

void TfrmWhere::BuildPanels() {
    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedHeight(kPanel1Height);
    cmd_Ok = Button(u"DB読込", Panel1);
    Place(*cmd_Ok, 8, 16, 89, 33);
    cmd_Clear = Button(u"クリア", Panel1);
    Place(*cmd_Clear, 104, 16, 73, 33);
    chk_NoWhere = new QCheckBox(QStr(u"条件無効"), Panel1);
    Place(*chk_NoWhere, 192, 24, 97, 17);
    cmd_Cancel = Button(u"キャンセル", Panel1);
    Place(*cmd_Cancel, 400, 16, 89, 33);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(kSplitterWidth);
    Splitter1->setChildrenCollapsible(false);
    mem_Main = new PlainMemo(Splitter1);  // reads the clipboard as the SQL window does
    mem_Main->setLineWrapMode(QPlainTextEdit::NoWrap);
    Panel3 = new QFrame(Splitter1);
    Panel3->setMinimumHeight(kSplitMinSize);
    mem_Main->setMinimumHeight(kSplitMinSize);
    Splitter1->addWidget(mem_Main);
    Splitter1->addWidget(Panel3);
    Splitter1->setStretchFactor(0, 1);  // the memo takes what the window gains
    Splitter1->setStretchFactor(1, 0);
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { panel3Height_ = GetPanel3Height(); });

    Panel2 = new QFrame(Panel3);
    Panel2->setFixedHeight(kPanel2Height);
    Panel2->setAutoFillBackground(true);
    QPalette sky = Panel2->palette();
    sky.setColor(QPalette::Window, ColorFromRef(kSkyBlue));
    Panel2->setPalette(sky);

    Panel4 = new QFrame(Panel2);
    Panel4->setFixedHeight(kPanel4Height);
    Panel4->setAutoFillBackground(true);
    QPalette face = Panel4->palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    Panel4->setPalette(face);
    Label1 = new QLabel(QStr(u"並び順"), Panel4);
    Place(*Label1, 8, 9, 41, 16);
    txt_Sort = new QLineEdit(Panel4);
    txt_Sort->setReadOnly(true);
    txt_Sort->setFocusPolicy(Qt::NoFocus);
    SetBase(*txt_Sort, QApplication::palette().color(QPalette::Button));
    Place(*txt_Sort, 52, 6, 288, 22);
    cmd_SortClr = Button(u"クリア", Panel4);
    Place(*cmd_SortClr, 346, 5, 65, 24);
    cmd_SortDel = Button(u"１つ除く", Panel4);
    Place(*cmd_SortDel, 416, 5, 77, 24);
    auto* panel2Layout = new QVBoxLayout(Panel2);
    panel2Layout->setContentsMargins(0, 0, 0, 0);
    panel2Layout->addWidget(Panel4);
    panel2Layout->addStretch(1);

    Label2 = new QLabel(QStr(u"条件登録補助"), Panel2);
    Place(*Label2, 8, 46, 81, 16);
    cmd_UpWhere = Button(u"▲条件反映▲", Panel2);
    Place(*cmd_UpWhere, 96, 40, 113, 27);
    cmd_UpWhereAdd = Button(u"△条件追加△", Panel2);
    Place(*cmd_UpWhereAdd, 214, 40, 113, 27);
    cmd_WhereUndo = new QToolButton(Panel2);
    cmd_WhereUndo->setText(QStr(u"戻す"));
    Place(*cmd_WhereUndo, 334, 40, 57, 27);
    cmd_UpWhere->setEnabled(false);
    cmd_UpWhereAdd->setEnabled(false);
    cmd_WhereUndo->setEnabled(false);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Clear, [this] { cmd_ClearClick(); });
    OnClick(chk_NoWhere, [this] { chk_NoWhereClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    OnClick(cmd_SortClr, [this] { cmd_SortClrClick(); });
    OnClick(cmd_SortDel, [this] { cmd_SortDelClick(); });
    OnClick(cmd_UpWhere, [this] { cmd_UpWhereClick(0); });
    OnClick(cmd_UpWhereAdd, [this] { cmd_UpWhereClick(1); });
    connect(cmd_WhereUndo, &QToolButton::clicked, this, [this] { cmd_WhereUndoClick(); });
    OnKeyDown(mem_Main, [this](int& key, int shift) { mem_MainKeyDown(key, shift); });
}

void TfrmWhere::BuildGrid() {
    gri_MakeWhere = new WhereGrid(0, 5, Panel3);
    gri_MakeWhere->setHorizontalHeaderLabels(
        {QStr(u"No"), QStr(u"フィールド名"), QStr(u"条件"), QStr(u"昇順"), QStr(u"降順")});
    for (int c = 0; c < 5; ++c) gri_MakeWhere->setColumnWidth(c, kGridWidths[c]);
    gri_MakeWhere->verticalHeader()->hide();
    gri_MakeWhere->verticalHeader()->setMinimumSectionSize(kGridRowHeight);
    gri_MakeWhere->verticalHeader()->setDefaultSectionSize(kGridRowHeight);
    gri_MakeWhere->setSelectionMode(QAbstractItemView::ContiguousSelection);
    gri_MakeWhere->setEditTriggers(QAbstractItemView::AllEditTriggers);
    gri_MakeWhere->setItemDelegateForColumn(
        kColCondition, new ConditionDelegate(
                           [this](QWidget* editor) {
                               OnKeyPress(editor, [this](char16_t& ch) { gri_MakeWhereKeyPress(ch); });
                           },
                           gri_MakeWhere));
    OnKeyPress(gri_MakeWhere, [this](char16_t& ch) { gri_MakeWhereKeyPress(ch); });
    gri_MakeWhere->SetAlwaysEditColumn(kColCondition);
    connect(gri_MakeWhere, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { gri_MakeWhereDblClick(row + 1, col); });

    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->setSpacing(0);
    panel3Layout->addWidget(Panel2);
    panel3Layout->addWidget(gri_MakeWhere, 1);
}

void TfrmWhere::FormCreate() {
    if (!MyGlobal) return;
    MyGlobal->MoveForm(1, [this](const FormRect& r) { setGeometry(r.left, r.top, r.width, r.height); });
    if (MyGlobal->GetWhereHeight() > 0) SetPanel3Height(MyGlobal->GetWhereHeight());
}

void TfrmWhere::FormClose() {
    if (!MyGlobal) return;
    const QRect g = geometry();
    MyGlobal->SetFormPos(1, g.x(), g.y(), g.width(), g.height());
    MyGlobal->SetWhereHeight(GetPanel3Height());
}

int TfrmWhere::GetPanel3Height() const { return Panel3->height(); }

void TfrmWhere::resizeEvent(QResizeEvent* event) {
    VelmoDialog::resizeEvent(event);
    // The aid keeps its height at the bottom; the memo takes the difference.
    if (panel3Height_ > 0) SetPanel3Height(panel3Height_);
}

void TfrmWhere::SetPanel3Height(int height) {
    panel3Height_ = height;
    const QList<int> sizes = Splitter1->sizes();
    int total = 0;
    for (int s : sizes) total += s;
    if (total <= 0) total = Splitter1->height() - kSplitterWidth;
    Splitter1->setSizes({std::max(0, total - height), height});
}

void TfrmWhere::SetData(CMyDB* db, int cursorCol) {
    db_ = db;
    where_ = db ? db->GetWhere(1) : nullptr;
    const int count = db ? db->GetFieldCount() : 0;
    initialRow_ = cursorCol >= 0 && cursorCol < count ? cursorCol : -1;

    const QColor fixed = QApplication::palette().color(QPalette::Button);
    gri_MakeWhere->setRowCount(count);
    for (int r = 1; r <= count; ++r) {
        const FIELD_REC* field = db->GetField(r - 1);
        const std::u16string texts[] = {IntToU16(r), std::u16string(field->Name()), u"", std::u16string(kSortCellText),
                                        std::u16string(kSortCellText)};
        for (int c = 0; c < 5; ++c) {
            auto* item = new QTableWidgetItem(QStr(texts[c]));
            if (c != kColCondition) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c < kColCondition) item->setBackground(fixed);
            gri_MakeWhere->setItem(r - 1, c, item);
        }
    }
}

void TfrmWhere::FormShow() {
    // Directive lines are not condition text; only the sort keys are read back.
    const int count = db_ ? db_->GetFieldCount() : 0;
    const std::vector<SqlSortKey> keys = ReadSortKeys(where_, count);
    sortCount_ = 0;
    for (const SqlSortKey& key : keys) {
        if (sortCount_ >= kMaxSortKeys) break;
        sortCol_[static_cast<std::size_t>(sortCount_)] = key.column;
        sortDesc_[static_cast<std::size_t>(sortCount_)] = key.desc ? 1 : 0;
        ++sortCount_;
    }
    SetMemoLines(ConditionTextLines(where_));

    int tabChars = MyGlobal ? MyGlobal->GetTabSpcSu() : 4;
    if (tabChars < 1 || tabChars > 8) tabChars = 4;
    mem_Main->setTabStopDistance(tabChars * mem_Main->fontMetrics().averageCharWidth());

    ShowSort();
    gri_MakeWhere->setFocus();
    if (count > 0) gri_MakeWhere->setCurrentCell(initialRow_ >= 0 ? initialRow_ : 0, kColCondition);
    unapplied_ = 0;
}

std::vector<std::u16string> TfrmWhere::GetMemoLines() const { return SplitTextLines(U16(mem_Main->toPlainText())); }

void TfrmWhere::SetMemoLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    for (const std::u16string& line : lines) text += line + u"\n";
    mem_Main->setPlainText(QStr(text));
}

void TfrmWhere::AppendMemoLine(std::u16string_view line) {
    const QString text = mem_Main->toPlainText();
    QTextCursor cursor(mem_Main->document());
    cursor.movePosition(QTextCursor::End);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) cursor.insertText(QStringLiteral("\n"));
    cursor.insertText(QStr(line) + QLatin1Char('\n'));
}

std::u16string TfrmWhere::GetCondition(int row) const {
    const QTableWidgetItem* item = gri_MakeWhere->item(row - 1, kColCondition);
    return item ? U16(item->text()) : std::u16string();
}

void TfrmWhere::SetCondition(int row, std::u16string_view text) {
    if (QTableWidgetItem* item = gri_MakeWhere->item(row - 1, kColCondition)) item->setText(QStr(text));
}

void TfrmWhere::AddWhereLine(int row) {
    const FIELD_REC* field = db_ ? db_->GetField(row - 1) : nullptr;
    if (!field) return;
    const std::u16string cond = GetCondition(row);
    if (cond.empty()) return;
    const std::u16string prefix = GetMemoLines().empty() ? u"    " : u"and ";
    const std::u16string name = QuotedName(field->Name());
    std::u16string line;
    if (EqualsNoCase(cond, u"NULL") || EqualsNoCase(cond, u"NOT NULL")) {
        line = prefix + name + u" is " + cond;
    } else {
        const std::optional<std::u16string> value = ConditionValue(*db_, *field, cond);
        if (!value) {
            MsgBox(u"注意", u"不正なデータです。", MsgStyle::OkExclamation);
            return;
        }
        line = prefix + name + u" = " + *value;
    }
    AppendMemoLine(line);
    unapplied_ = 0;
}

void TfrmWhere::ShowSort() {
    if (sortCount_ == 0) {
        txt_Sort->setText(QStr(u"(キー項目で昇順に並べる)"));
        return;
    }
    std::u16string text;
    for (int i = 0; i < sortCount_; ++i) {
        const FIELD_REC* field = db_ ? db_->GetField(sortCol_[static_cast<std::size_t>(i)] - 1) : nullptr;
        if (!field) {
            sortCount_ = 0;
            break;
        }
        if (i > 0) text += u",";
        text += field->Name();
        if (sortDesc_[static_cast<std::size_t>(i)]) text += u" desc";
    }
    txt_Sort->setText(QStr(text));
}

bool TfrmWhere::SaveUndo() const {
    const std::vector<std::u16string> lines = GetMemoLines();
    return WriteLinesFile(MakeFileName(FK_TMP, 0, kUndoName), lines);
}

void TfrmWhere::cmd_UpWhereClick(int tag) {
    gri_MakeWhere->CommitEdit();
    // "戻す" is offered only when there is a copy of this memo to go back to.
    if (SaveUndo()) cmd_WhereUndo->setEnabled(true);
    if (tag == 0) mem_Main->clear();
    for (int row = 1; row <= gri_MakeWhere->rowCount(); ++row) AddWhereLine(row);
}

void TfrmWhere::cmd_WhereUndoClick() {
    const std::u16string path = MakeFileName(FK_TMP, 0, kUndoName);
    if (CheckPath(path) != 1) return;
    std::vector<std::u16string> lines;
    if (!ReadLinesFile(path, lines)) return;
    SetMemoLines(lines);
}

void TfrmWhere::gri_MakeWhereKeyPress(char16_t& ch) {
    (void)ch;
    if (gri_MakeWhere->currentColumn() != kColCondition) return;
    cmd_UpWhere->setEnabled(true);
    cmd_UpWhereAdd->setEnabled(true);
    unapplied_ = 1;
}

void TfrmWhere::gri_MakeWhereDblClick(int row, int col) {
    if (col != kColAsc && col != kColDesc) return;
    if (sortCount_ >= kMaxSortKeys) {
        MsgBox(u"注意", u"これ以上ソート条件の追加はできません。", MsgStyle::OkExclamation);
        return;
    }
    for (int i = 0; i < sortCount_; ++i) {
        if (sortCol_[static_cast<std::size_t>(i)] == row) {
            MsgBox(u"注意", u"既に設定されています。", MsgStyle::OkExclamation);
            return;
        }
    }
    sortCol_[static_cast<std::size_t>(sortCount_)] = row;
    sortDesc_[static_cast<std::size_t>(sortCount_)] = col == kColDesc ? 1 : 0;
    ++sortCount_;
    ShowSort();
}

void TfrmWhere::cmd_SortClrClick() {
    sortCount_ = 0;
    ShowSort();
}

void TfrmWhere::cmd_SortDelClick() {
    if (sortCount_ > 0) --sortCount_;
    ShowSort();
}

void TfrmWhere::chk_NoWhereClick() {
    const bool off = chk_NoWhere->isChecked();
    mem_Main->setEnabled(!off);
    SetBase(*mem_Main, QApplication::palette().color(off ? QPalette::Button : QPalette::Base));
}

void TfrmWhere::cmd_ClearClick() { mem_Main->clear(); }

void TfrmWhere::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

void TfrmWhere::mnuFileQuitClick() { cmd_CancelClick(); }

void TfrmWhere::mnuEditSelAllClick() { mem_Main->selectAll(); }

void TfrmWhere::mnuEditSqlClearClick() { mem_Main->clear(); }

void TfrmWhere::mnuEditPasteAClick(int tag) {
    if (host_) host_->PasteFmt(mem_Main, tag);
}

void TfrmWhere::mem_MainKeyDown(int& key, int shift) {
    // The menu's Ctrl+Delete also while the memo has the focus (the memo would
    // take it as "delete word").
    if (key == VK_DELETE && (shift & ssCtrl)) {
        mnuEditSqlClearClick();
        key = 0;
    }
}

void TfrmWhere::cmd_OkClick() {
    gri_MakeWhere->CommitEdit();
    if (unapplied_ &&
        MsgBox(u"確認", u"条件追加のデータが破棄します。\nよろしいですか？", MsgStyle::YesNoExclamation) != IDYES)
        return;
    if (where_) {
        std::vector<SqlSortKey> keys;
        for (int i = 0; i < sortCount_; ++i)
            keys.push_back({sortCol_[static_cast<std::size_t>(i)], sortDesc_[static_cast<std::size_t>(i)] != 0});
        WriteConditionList(*where_, chk_NoWhere->isChecked(), keys, GetMemoLines());
    }
    result_ = 1;
    SetModalResult(mrOk);
}

// The data window's components, tool bar and menus, and the placing of the
// panes in the client area as their alignment does (tool bar and tab strip
// at the top, status bar and the horizontal bar's panel at the bottom, the
// vertical bar at the right, the sheet in what is left).
//
// Commands that are built in their own units are created here with their
// captions and stay disabled until a unit binds them with BindCommand.
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include "platform/FormText.h"
#include "platform/ToolBar.h"
#include "platform/PaintBox.h"
#include "sheet/CMyEdit.h"
#include "sheet/F_Data.h"

namespace {

constexpr char kBound[] = "velmoBound";  // property of a command with a handler

QAction* NewItem(QMenu* menu, std::u16string_view caption) {
    QAction* item = menu->addAction(QStr(caption));
    item->setEnabled(false);
    return item;
}

// Runs a function after every resize of the watched widget.
class ResizeHook : public QObject {
public:
    ResizeHook(QWidget* watched, std::function<void()> onResize) : QObject(watched), onResize_(std::move(onResize)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) onResize_();
        return false;
    }

private:
    std::function<void()> onResize_;
};

}  // namespace

void TfrmData::BindCommand(QAction* action, std::function<void()> handler) {
    action->setProperty(kBound, true);
    action->setEnabled(true);
    QObject::connect(action, &QAction::triggered, this, [h = std::move(handler)] { h(); });
}

void TfrmData::EnableCommand(QAction* action, bool on) {
    action->setEnabled(on && action->property(kBound).toBool());
}

void TfrmData::BuildLayout() {
    SetFormFont(*this, u"Tahoma", 11);
    Client = new QWidget(this);
    setCentralWidget(Client);

    ToolBar1 = new QToolBar(Client);
    SetToolBarStyle(*ToolBar1);
    auto tool = [this](std::u16string_view caption, std::u16string_view hint, QStyle::StandardPixmap icon) {
        return AddToolButton(*ToolBar1, caption, hint, icon);
    };
    tbtn_Edit = tool(u"編集", u"編集モードの切り替え", QStyle::SP_FileDialogDetailedView);
    tbtn_Edit->setCheckable(true);
    ToolBar1->addSeparator();
    tbtn_Requery = tool(u"再読込", u"DBの再読込", QStyle::SP_BrowserReload);
    tbtn_Where = tool(u"抽出条件の編集", u"抽出条件の編集", QStyle::SP_FileDialogContentsView);
    tbtn_Sql = tool(u"SQL文を編集", u"SQL文を作成する", QStyle::SP_FileIcon);
    ToolBar1->addSeparator();
    tbtn_Find = tool(u"", u"データを検索", QStyle::SP_FileDialogListView);
    tbtn_FindField = tool(u"", u"フィールド名を検索", QStyle::SP_FileDialogInfoView);
    ToolBar1->addSeparator();
    tbtn_Export = tool(u"エクスポート", u"エクスポート", QStyle::SP_DialogSaveButton);

    tab_Main = new TabControl(Client);
    tab_Main->setFocusPolicy(Qt::NoFocus);
    tab_Main->setExpanding(false);
    tab_Main->setDrawBase(false);
    tab_Main->addTab(QStringLiteral("Sheet1"));

    pai_Sheet = new PaintBox(Client);
    scr_Right = new QScrollBar(Qt::Vertical, Client);
    scr_Right->setFocusPolicy(Qt::NoFocus);
    Panel1 = new QFrame(Client);
    Panel1->setFrameShape(QFrame::NoFrame);
    scr_Bottom = new QScrollBar(Qt::Horizontal, Panel1);
    scr_Bottom->setFocusPolicy(Qt::NoFocus);
    Panel2 = new QFrame(Panel1);
    Panel2->setFrameShape(QFrame::NoFrame);
    StatusBar1 = new StatusBar(Client);
    StatusBar1->SetPanels({100, 160, 150, 50});

    Timer1 = new QTimer(this);
    Timer1->setInterval(kTimerInterval);

    Client->resize(kClientWidth, kClientHeight);
    new ResizeHook(Client, [this] { FormResize(); });
}

void TfrmData::PlacePanes() {
    const int w = Client->width(), h = Client->height();
    const int statusTop = h - StatusBar::kHeight;
    const int panelTop = statusTop - kBarSize;
    const int tabBottom = kToolBarHeight + kTabHeight;
    Place(*ToolBar1, 0, 0, w, kToolBarHeight);
    Place(*tab_Main, 0, kToolBarHeight, w, kTabHeight);
    Place(*StatusBar1, 0, statusTop, w, StatusBar::kHeight);
    Place(*Panel1, 0, panelTop, w, kBarSize);
    Place(*scr_Bottom, 0, 0, std::max(w - kBarSize, 0), kBarSize);
    Place(*Panel2, std::max(w - kBarSize, 0), 0, kBarSize, kBarSize);
    const int barHeight = std::max(panelTop - tabBottom, 0);
    Place(*scr_Right, std::max(w - kBarSize, 0), tabBottom, kBarSize, barHeight);
    // The sheet lies one pixel below the strip; its height is the bar's.
    Place(*pai_Sheet, 0, SheetTop(), std::max(w - kBarSize, 0), std::max(barHeight - 1, 1));
}

int TfrmData::SheetTop() const { return kToolBarHeight + kTabHeight + 1; }

void TfrmData::BuildMenus() {
    mnuFile = menuBar()->addMenu(QStr(u"ファイル(&F)"));
    mnuFileKariKey = NewItem(mnuFile, u"仮キーの設定...");
    mnuFile->addSeparator();
    mnuFileExport = NewItem(mnuFile, u"エクスポート...");
    mnuFile->addSeparator();
    mnuFileQuit = NewItem(mnuFile, u"閉じる(&Q)");

    mnuData = menuBar()->addMenu(QStr(u"データ(&D)"));
    mnuFileReQuery = NewItem(mnuData, u"再読込(&R)");
    mnuFileReQuery->setShortcut(QKeySequence(Qt::Key_F5));
    mnuData->addSeparator();
    mnuFileWhere = NewItem(mnuData, u"抽出条件の編集(&W)...");
    mnuFileSql = NewItem(mnuData, u"SQL文を編集(&S)...");
    mnuData->addSeparator();
    mnuDataFind = NewItem(mnuData, u"検索(&F)...");
    mnuDataFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuDataFindDown = NewItem(mnuData, u"下候補検索(&N)");
    mnuDataFindDown->setShortcut(QKeySequence(Qt::Key_F3));
    mnuDataFindUp = NewItem(mnuData, u"上候補検索(&P)");
    mnuDataFindUp->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    mnuFindField = NewItem(mnuData, u"フィールド検索(&C)...");
    mnuData->addSeparator();
    mnuDataSortAsc = NewItem(mnuData, u"選択列のソート(昇順)(&U)");
    mnuDataSortDesc = NewItem(mnuData, u"選択列のソート(降順)(&D)");

    popRightCol = new QMenu(this);
    mnusTitleHeadOnCopy = NewItem(popRightCol, u"コピー（タイトル+ヘッダー+データ）");
    mnusHeadOnCopy = NewItem(popRightCol, u"コピー（ヘッダー+データ）");
    mnusCopy = NewItem(popRightCol, u"コピー（データ）");
    mnusFieldNameCopy = NewItem(popRightCol, u"フィールド名のコピー");
    popRightCol->addSeparator();
    mnusMakeSql = popRightCol->addMenu(QStr(u"情報取得SQL文作成"));
    mnusMakeSqlGroup = NewItem(mnusMakeSql, u"グループ化...");
    mnusMakeSqlHaving = NewItem(mnusMakeSql, u"重複データ取得...");
    mnusMakeSqlMin = NewItem(mnusMakeSql, u"最小値取得...");
    mnusMakeSqlMax = NewItem(mnusMakeSql, u"最大値取得...");
    popRightCol->addSeparator();
    mnusDataSortAsc = NewItem(popRightCol, u"昇順(ローカル)(&A)");
    mnusDataSortDesc = NewItem(popRightCol, u"降順(ローカル)(&D)");
    popRightCol->addSeparator();
    mnusColFix = NewItem(popRightCol, u"列固定");

    popRightDet = new QMenu(this);
    mnusTitleHeadOnCopyDet = NewItem(popRightDet, u"コピー（タイトル+ヘッダー+データ）");
    mnusHeadOnCopyDet = NewItem(popRightDet, u"コピー（ヘッダー+データ）");
    mnusCopyDet = NewItem(popRightDet, u"コピー（データ）");
    popRightDet->addSeparator();
    mnusRecDel = NewItem(popRightDet, u"レコード削除");
    mnusRecAllDel = NewItem(popRightDet, u"全データ削除");
    popRightDet->addSeparator();
    mnusDataDetail = NewItem(popRightDet, u"データ詳細表示...");

    PopupMenu2 = new QMenu(this);
    mnusTabDel = NewItem(PopupMenu2, u"タブを閉じる");
    PopupMenu2->addSeparator();
    mnusTabNameCopy = NewItem(PopupMenu2, u"コピー（タブ名）(&C)");
    SetClientSize(*this, kClientWidth, kClientHeight, menuBar());
}

void TfrmData::BindEvents() {
    BindCommand(mnuFileQuit, [this] { mnuFileQuitClick(); });
    BindCommand(mnusTabDel, [this] { mnusTabDelClick(); });
    BindFindCommands();
    BindSheetCommands();
    QObject::connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuFileClick(); });
    QObject::connect(tbtn_Edit, &QAction::toggled, this, [this] { tbtn_EditClick(); });
    tbtn_Edit->setProperty(kBound, true);

    tab_Main->OnChanging = [this](bool& allow) { tab_MainChanging(allow); };
    tab_Main->OnChange = [this] { tab_MainChange(); };
    tab_Main->OnDrawTab = [this](Canvas& dc, int i, const QRect& r, bool active) { tab_MainDrawTab(dc, i, r, active); };
    tab_Main->OnMouseDown = [this](Qt::MouseButton b, int shift, int x, int y) { tab_MainMouseDown(b, shift, x, y); };
    tab_Main->OnDragOver = [this](int x, int y, bool& accept) { tab_MainDragOver(x, y, accept); };
    tab_Main->OnDragDrop = [this](int x, int y) { tab_MainDragDrop(x, y); };
    tab_Main->OnEndDrag = [this] { tab_MainEndDrag(); };

    OnChange(scr_Right, [this] { scr_RightChange(); });
    OnChange(scr_Bottom, [this] { scr_BottomChange(); });
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // The pane hands its positions over in window coordinates.
    const auto top = [this] { return SheetTop(); };
    pai_Sheet->OnPaint = [this](Canvas& dc) {
        if (curDB_ && draw_) draw_->Paint(dc, scr_Bottom->value(), scr_Right->value(), 1);
        if (edit_) edit_->Paint();
    };
    pai_Sheet->OnKeyDown = [this](int key, int shift) { FormKeyDown(key, shift); };
    pai_Sheet->OnKeyPress = [this](char16_t ch) { FormKeyPress(ch); };
    pai_Sheet->OnInputCommit = [this] { keyShift_ = 0; };
    pai_Sheet->OnMouseDown = [this, top](Qt::MouseButton b, int shift, int x, int y) { FormMouseDown(b, shift, x, y + top()); };
    pai_Sheet->OnMouseMove = [this, top](int shift, int x, int y) { FormMouseMove(shift, x, y + top()); };
    pai_Sheet->OnMouseUp = [this, top](Qt::MouseButton b, int shift, int x, int y) { FormMouseUp(b, shift, x, y + top()); };
    pai_Sheet->OnDblClick = [this, top](int x, int y) { FormDblClick(x, y + top()); };
    pai_Sheet->OnMouseWheel = [this](int notches, int, int, int) {
        for (; notches > 0; --notches) FormMouseWheelUp();
        for (; notches < 0; ++notches) FormMouseWheelDown();
    };
}

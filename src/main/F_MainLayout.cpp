// The main window's components, tool bar, main menu and pop-up menus.
// Commands whose windows are not part of the program yet stay disabled
// until they arrive.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "main/F_Main.h"
#include "platform/FormText.h"
#include "platform/ToolBar.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"

namespace {

constexpr int kClientWidth = 354, kClientHeight = 635;  // the design's client size

QFrame* NewPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

QAction* NewItem(QMenu* menu, std::u16string_view caption, bool enabled = true) {
    QAction* item = menu->addAction(QStr(caption));
    item->setEnabled(enabled);
    return item;
}

// One pane: a paint box with its scroll bars and the corner panel.
void LayPane(QFrame* pane, QWidget* top, PaintBox* paint, QScrollBar* right, QFrame* bottomPanel, QScrollBar* bottom,
             QFrame* corner) {
    auto* grid = new QVBoxLayout(pane);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    if (top) grid->addWidget(top);
    auto* middle = new QHBoxLayout();
    middle->setSpacing(0);
    middle->addWidget(paint, 1);
    middle->addWidget(right);
    grid->addLayout(middle, 1);
    bottomPanel->setFixedHeight(17);
    auto* row = new QHBoxLayout(bottomPanel);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(bottom, 1);
    corner->setFixedWidth(17);
    row->addWidget(corner);
    grid->addWidget(bottomPanel);
}

}  // namespace

void TfrmMain::BuildLayout() {
    setWindowTitle(QStringLiteral("Velmo"));
    SetFormFont(*this, u"Tahoma", 11);

    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    SetToolBarStyle(*ToolBar1);
    auto tool = [this](std::u16string_view caption, std::u16string_view hint, QStyle::StandardPixmap icon) {
        return AddToolButton(*ToolBar1, caption, hint, icon);
    };
    tbt_NewSql = tool(u"新規SQL(&N)", u"新規SQLの作成", QStyle::SP_FileIcon);
    tbt_Requery = tool(u"再取得", u"DB再読込", QStyle::SP_BrowserReload);
    tbt_Option = tool(u"Option", u"オプション", QStyle::SP_FileDialogDetailedView);
    ToolButton1 = ToolBar1->addSeparator();
    tbt_ObjList = tool(u"オブジェクトリスト", u"オブジェクトリスト", QStyle::SP_FileDialogListView);

    auto* client = new QWidget(this);
    setCentralWidget(client);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Filter, form slot and the object tabs.
    Panel1 = NewPanel(client);
    Panel1->setFixedHeight(83);
    auto* panel1Column = new QVBoxLayout(Panel1);
    panel1Column->setContentsMargins(0, 0, 0, 0);
    panel1Column->setSpacing(0);
    auto* controls = new QWidget(Panel1);
    controls->setFixedHeight(58);
    Label1 = new QLabel(QStr(u"フィルタ"), controls);
    Place(*Label1, 8, 8, 44, 14);
    txt_Filter = new QLineEdit(controls);
    txt_Filter->setMaxLength(50);
    Place(*txt_Filter, 56, 4, 200, 22);
    chk_FilterFavorite = new QCheckBox(QStr(u"マーク"), controls);
    chk_FilterFavorite->setEnabled(false);
    chk_FilterFavorite->setFocusPolicy(Qt::NoFocus);
    Place(*chk_FilterFavorite, 264, 6, 80, 18);
    Label3 = new QLabel(QStr(u"フォーム"), controls);
    Place(*Label3, 8, 36, 44, 14);
    cbo_FormNo = new QComboBox(controls);
    cbo_FormNo->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    cbo_FormNo->setCurrentIndex(0);
    Place(*cbo_FormNo, 56, 32, 44, 22);
    chk_NewSheet = new QCheckBox(QStr(u"新規シート"), controls);
    chk_NewSheet->setChecked(true);
    Place(*chk_NewSheet, 108, 34, 90, 18);
    cbo_Etc = new QComboBox(controls);
    Place(*cbo_Etc, 200, 32, 144, 22);
    cbo_Etc->hide();
    panel1Column->addWidget(controls);
    tab_Obj = new TabControl(Panel1);
    for (const char16_t* caption : {u"MY", u"表", u"ソース", u"その他"}) tab_Obj->addTab(QStr(caption));
    tab_Obj->SetTabIndex(0);
    panel1Column->addWidget(tab_Obj);
    column->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Vertical, client);
    Splitter1->setHandleWidth(6);
    Splitter1->setOpaqueResize(true);
    Splitter1->setChildrenCollapsible(false);
    column->addWidget(Splitter1, 1);

    // The object pane.
    Panel2 = NewPanel(Splitter1);
    pai_Obj = new PaintBox(Panel2);
    pai_Obj->setObjectName(QStringLiteral("pai_Obj"));
    pai_Obj->setFont(MapFont(u"ＭＳ ゴシック", 13));
    pai_Obj->SetBackColor(RGBRef(255, 255, 255));
    // A paint box never takes the focus: after a click typing stays in the
    // filter edit, whose Up and Down move the selection.
    pai_Obj->setFocusPolicy(Qt::NoFocus);
    scr_Right = new QScrollBar(Qt::Vertical, Panel2);
    scr_Right->setEnabled(false);
    scr_Right->setFocusPolicy(Qt::NoFocus);
    Panel4 = NewPanel(Panel2);
    scr_Bottom = new QScrollBar(Qt::Horizontal, Panel4);
    Panel5 = NewPanel(Panel4);
    LayPane(Panel2, nullptr, pai_Obj, scr_Right, Panel4, scr_Bottom, Panel5);

    // The detail pane.
    Panel3 = NewPanel(Splitter1);
    Panel6 = NewPanel(Panel3);
    Panel6->setFixedHeight(32);
    Label2 = new QLabel(QStr(u"フィルタ"), Panel6);
    Place(*Label2, 8, 9, 44, 14);
    cmd_ColSelect = new QToolButton(Panel6);
    cmd_ColSelect->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    cmd_ColSelect->setToolTip(QStr(u"フィールドリストを表示"));
    cmd_ColSelect->setEnabled(false);
    Place(*cmd_ColSelect, 56, 4, 24, 24);
    txt_FilterField = new QLineEdit(Panel6);
    txt_FilterField->setMaxLength(60);
    txt_FilterField->setEnabled(false);
    Place(*txt_FilterField, 86, 5, 200, 22);
    pai_Field = new PaintBox(Panel3);
    pai_Field->setObjectName(QStringLiteral("pai_Field"));
    pai_Field->setFont(MapFont(u"ＭＳ ゴシック", 13));
    pai_Field->SetBackColor(RGBRef(255, 255, 255));
    scr_RightField = new QScrollBar(Qt::Vertical, Panel3);
    Panel7 = NewPanel(Panel3);
    scr_BottomField = new QScrollBar(Qt::Horizontal, Panel7);
    Panel8 = NewPanel(Panel7);
    LayPane(Panel3, Panel6, pai_Field, scr_RightField, Panel7, scr_BottomField, Panel8);

    Splitter1->addWidget(Panel2);
    Splitter1->addWidget(Panel3);
    // The object pane keeps its height when the window changes; the detail
    // pane takes the rest. Its sizes are set again when the window first shows.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({kObjPaneHeight, 400});
    QObject::connect(Splitter1, &QSplitter::splitterMoved, this, [this](int, int) { Splitter1CanResize(); });

    StatusBar = statusBar();
}

void TfrmMain::BuildMenus() {
    QMenuBar* bar = menuBar();

    mnuFile = bar->addMenu(QStr(u"ファイル(&F)"));
    mnuFile->setToolTip(QStr(u"ファイル関連のコマンド"));
    mnuFileNewSql = NewItem(mnuFile, u"新規SQLの作成(&N)...", false);
    N11 = mnuFile->addSeparator();
    mnuFileOption = NewItem(mnuFile, u"オプション(&O)...", false);
    mnuFileReload = NewItem(mnuFile, u"再読込(&R)", false);
    mnuFileReload->setShortcut(QKeySequence(Qt::Key_F5));
    N1 = mnuFile->addSeparator();
    FileExitItem = NewItem(mnuFile, u"終了(&X)");
    FileExitItem->setStatusTip(QStr(u"アプリケーションの終了"));
    QObject::connect(FileExitItem, &QAction::triggered, this, [this] { FileExit1Execute(); });

    // Information lists: the tag tells the query (bound in F_MainInfo.cpp).
    mnuData = bar->addMenu(QStr(u"情報(&D)"));
    auto info = [this](std::u16string_view caption, int tag) {
        QAction* item = NewItem(mnuData, caption, false);
        item->setData(tag);
        return item;
    };
    mnuDataObjList = info(u"オブジェクト一覧...", 50);
    mnuDataUserList = info(u"ユーザー一覧...", 40);
    N14 = mnuData->addSeparator();
    mnuDataTableList = info(u"テーブル一覧...", 0);
    mnuDataVieweList = info(u"ビュー一覧...", 52);
    mnuDataSynonymList = info(u"シノニム一覧...", 53);
    N15 = mnuData->addSeparator();
    mnuDataPackageList = info(u"パッケージ一覧...", 54);
    mnuDataFunctionList = info(u"ファンクション一覧...", 55);
    mnuDataProcedureList = info(u"プロシージャ一覧...", 56);
    N13 = mnuData->addSeparator();
    mnuDataProcessList = info(u"プロセス情報一覧...", 100);
    mnuDataAcProcessList = info(u"アクティブなプロセス一覧...", 42);
    N12 = mnuData->addSeparator();
    mnuDataDBVer = info(u"データベースバージョン情報...", 41);

    mnuHelp = bar->addMenu(QStr(u"ヘルプ(&H)"));
    mnuHelp->setToolTip(QStr(u"ヘルプトピック"));
    mnuHelpHelp = NewItem(mnuHelp, u"ヘルプ(&H)");
    N10 = mnuHelp->addSeparator();
    mnuHelpErrLog = NewItem(mnuHelp, u"エラー直後のSQLログ...", false);
    mnuHelpLog = mnuHelp->addMenu(QStr(u"ログ"));
    mnuHelpLogStart = NewItem(mnuHelpLog, u"Log Start");
    mnuHelpLogStop = NewItem(mnuHelpLog, u"Log Stop");
    mnuHelpParentDir = NewItem(mnuHelp, u"プロジェクト先フォルダを開く");
    N2 = mnuHelp->addSeparator();
    mnuHelpAbout = NewItem(mnuHelp, u"バージョン情報(&A)...");
    mnuHelpAbout->setStatusTip(QStr(u"プログラム情報，バージョン番号，著作権の表示"));
    QObject::connect(mnuHelpHelp, &QAction::triggered, this, [this] { mnuHelpHelpClick(); });
    QObject::connect(mnuHelpLog, &QMenu::aboutToShow, this, [this] { mnuHelpLogClick(); });
    QObject::connect(mnuHelpLogStart, &QAction::triggered, this, [this] { mnuHelpLogStartClick(); });
    QObject::connect(mnuHelpLogStop, &QAction::triggered, this, [this] { mnuHelpLogStopClick(); });
    QObject::connect(mnuHelpParentDir, &QAction::triggered, this, [this] { mnuHelpParentDirClick(); });
    QObject::connect(mnuHelpAbout, &QAction::triggered, this, [this] { HelpAbout1Execute(); });
    mnuHelpLogClick();

    // Pop-up menus of the panes; their commands arrive with the panes.
    PopupMenu1 = new QMenu(this);
    mnusCopyName2 = NewItem(PopupMenu1, u"名前をコピー", false);
    mnusSqlView = NewItem(PopupMenu1, u"SQL表示...", false);
    PopupMenu1->addSeparator();
    mnusDelSql = NewItem(PopupMenu1, u"SQLの削除", false);
    PopupMenu1->addSeparator();
    mnusSqlSort = PopupMenu1->addMenu(QStr(u"並び替え"));
    mnusSqlSortUp = NewItem(mnusSqlSort, u"昇順", false);
    PopupMenu1->addSeparator();
    mnusUpSql = NewItem(PopupMenu1, u"上に移動", false);
    mnusDownSql = NewItem(PopupMenu1, u"下に移動", false);

    PopupMenuTable = new QMenu(this);
    MenuItem1 = NewItem(PopupMenuTable, u"名前をコピー", false);
    mnusDataView = NewItem(PopupMenuTable, u"データ表示...", false);
    mnusMakeSql = PopupMenuTable->addMenu(QStr(u"情報取得SQL文作成"));
    mnusMakeSqlIzon = NewItem(mnusMakeSql, u"依存性情報...", false);
    mnusMakeSqlField = NewItem(mnusMakeSql, u"フィールド一覧...", false);
    PopupMenuTable->addSeparator();
    mnusTbTeigiOut = NewItem(PopupMenuTable, u"定義SQLの出力", false);
    mnusTbOutSousa = PopupMenuTable->addMenu(QStr(u"出力定義SQL操作"));
    mnusTbComplile = NewItem(mnusTbOutSousa, u"SqlPlusでコンパイル", false);
    PopupMenuTable->addSeparator();
    mnusSimpleExp = NewItem(PopupMenuTable, u"エクスポート(&E)...", false);
    mnusSimpleImp = NewItem(PopupMenuTable, u"インポート(&I)...", false);
    mnusImpExpLog = NewItem(PopupMenuTable, u"エクスポート/インポート直前ログ...", false);
    PopupMenuTable->addSeparator();
    mnusTbFavorite = NewItem(PopupMenuTable, u"マークする", false);
    PopupMenuTable->addSeparator();
    mnusTbTeigiReload = NewItem(PopupMenuTable, u"定義情報再読込", false);

    PopupMenu2 = new QMenu(this);
    mnusCopyName = NewItem(PopupMenu2, u"名前をコピー", false);
    mnusMakeSql2 = PopupMenu2->addMenu(QStr(u"情報取得SQL文作成"));
    mnusMakeSql2Izon = NewItem(mnusMakeSql2, u"依存性情報...", false);
    mnusDepen = NewItem(PopupMenu2, u"依存情報取得(INS,UP,DEL)", false);
    PopupMenu2->addSeparator();
    mnusSqlTeigiOut = NewItem(PopupMenu2, u"定義SQLの出力", false);
    mnusSqlOutSousa = PopupMenu2->addMenu(QStr(u"出力定義SQL操作"));
    mnusSqlComplile = NewItem(mnusSqlOutSousa, u"SQLPlusでコンパイル", false);

    popField = new QMenu(this);
    msnusCopyFieldName = NewItem(popField, u"フィールド名のコピー", false);
    popField->addSeparator();
    msnusSetAlias = NewItem(popField, u"別名入力(ローカルデータ)...", false);
    msnusSetFdFavorite = NewItem(popField, u"マーク", false);

    // Tab "MY" is current at start: its pop-up belongs to the object pane.
    pai_Obj->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(pai_Obj, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { PopupMenu1->popup(pai_Obj->mapToGlobal(at)); });
    SetClientSize(*this, kClientWidth, kClientHeight, bar);
}

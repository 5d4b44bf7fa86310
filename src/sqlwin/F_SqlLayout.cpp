// The SQL window's components, menus and bindings.
#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "platform/FormText.h"
#include "platform/Paint.h"
#include "platform/PlainMemo.h"
#include "sqlwin/F_Sql.h"

namespace {

constexpr int kPanelHeight = 33;
constexpr int kSplitterHeight = 6;
constexpr int kLogHeight = 71;
constexpr std::uint32_t kButtonFace = 0xF0F0F0;  // clBtnFace

QAction* Item(QMenu* menu, std::u16string_view caption, int tag = 0) {
    QAction* item = menu->addAction(QStr(caption));
    item->setData(tag);
    return item;
}

}  // namespace

void TfrmSql::BuildLayout() {
    setWindowTitle(QStr(u"SQL"));
    SetStayOnTop(*this);
    const QFont gothic = MapFont(u"ＭＳ ゴシック", 12);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    column->setMenuBar(MainMenu1);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(kPanelHeight);
    Label1 = new QLabel(QStr(u"名前"), Panel1);
    Place(*Label1, 8, 9, 28, 16);
    txt_Name = new QLineEdit(Panel1);
    txt_Name->setObjectName(QStringLiteral("txt_Name"));
    txt_Name->setFont(gothic);
    txt_Name->setMaxLength(kMaxName);
    Place(*txt_Name, 40, 5, 229, 22);
    cmd_Ok = new QPushButton(QStr(u"DB実行"), Panel1);
    Place(*cmd_Ok, 276, 4, 69, 25);
    cmd_Save = new QPushButton(QStr(u"登録のみ"), Panel1);
    Place(*cmd_Save, 350, 4, 69, 25);
    cmd_Cancel = new QPushButton(QStr(u"閉じる"), Panel1);
    Place(*cmd_Cancel, 424, 4, 69, 25);
    // Enter in the name box or the memo presses no button.
    for (QPushButton* button : {cmd_Ok, cmd_Save, cmd_Cancel}) button->setAutoDefault(false);
    chk_Save = new QCheckBox(QStr(u"保存する"), Panel1);
    Place(*chk_Save, 500, 8, 80, 17);
    column->addWidget(Panel1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setHandleWidth(kSplitterHeight);
    Splitter1->setChildrenCollapsible(false);
    txt_Sql = new PlainMemo(Splitter1);
    txt_Sql->setObjectName(QStringLiteral("txt_Sql"));
    txt_Sql->setFont(gothic);
    txt_Sql->setLineWrapMode(QPlainTextEdit::NoWrap);
    txt_Sql->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txt_Sql->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mem_Log = new QPlainTextEdit(Splitter1);
    mem_Log->setObjectName(QStringLiteral("mem_Log"));
    mem_Log->setReadOnly(true);
    mem_Log->setFocusPolicy(Qt::NoFocus);
    mem_Log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mem_Log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette logColors = mem_Log->palette();
    logColors.setColor(QPalette::Base, ColorFromRef(kButtonFace));
    mem_Log->setPalette(logColors);
    Splitter1->addWidget(txt_Sql);
    Splitter1->addWidget(mem_Log);
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    const int memoHeight = kClientHeight - kPanelHeight - kSplitterHeight - kLogHeight - StatusBar::kHeight;
    Splitter1->setSizes({memoHeight, kLogHeight});
    column->addWidget(Splitter1, 1);

    StatusBar1 = new StatusBar(this);
    StatusBar1->SetPanels({150, 50});
    StatusBar1->setFixedHeight(StatusBar::kHeight);
    column->addWidget(StatusBar1);
}

void TfrmSql::BuildMenus() {
    mnuFile = MainMenu1->addMenu(QStr(u"ファイル(&F)"));
    mnuFileQuit = Item(mnuFile, u"閉じる(&Q)");

    mnuEdit = MainMenu1->addMenu(QStr(u"編集(&E)"));
    mnuEditSelAll = Item(mnuEdit, u"すべてを選択(&A)");
    mnuEditSelAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mnuEditSelAll->setShortcutContext(Qt::WindowShortcut);
    mnuEditSeikei = mnuEdit->addMenu(QStr(u"SQL整形(&S)"));
    mnuEditSeikeiRun = Item(mnuEditSeikei, u"SQL整形の実行");
    mnuEditSeikeiYohakuAdd = Item(mnuEditSeikei, u"左スペースを追加");
    mnuEditSeikeiYohaku = Item(mnuEditSeikei, u"左スペースを詰める");
    mnuEditSeikeiRet = Item(mnuEditSeikei, u"整形前に戻す");
    mnuEditPaste = mnuEdit->addMenu(QStr(u"整形貼り付け"));
    mnuEditPasteA = Item(mnuEditPaste, u", 'xxxxx'", 0);
    mnuEditPasteB = Item(mnuEditPaste, u", 99999", 1);
    mnuEditRunSql = Item(mnuEdit, u"TEST実行SQL取得");
    mnuEditRunSql->setVisible(false);

    mnuHelp = MainMenu1->addMenu(QStr(u"ヘルプ(&H)"));
    mnuHelpSys = mnuHelp->addMenu(QStr(u"システム変数挿入"));
    mnuHelpSysTitle = Item(mnuHelpSys, u"TITLE", 0);
    mnuHelpSysFieldMax = Item(mnuHelpSys, u"FIELD_MAX", 1);
    N2 = mnuHelp->addMenu(QStr(u"変数指定例挿入"));
    N2->menuAction()->setData(100);
    mnuHelpHensuTxt = Item(N2, u"文字列", 100);
    mnuHelpHensuNum = Item(N2, u"数字", 101);
    mnuHelpHensuDate = Item(N2, u"日付", 102);
    mnuHelpHelp = Item(mnuHelp, u"SQL文の記述内容について...");
    SetClientSize(*this, kClientWidth, kClientHeight, MainMenu1);
}

void TfrmSql::BindEvents() {
    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Save, [this] { cmd_SaveClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    OnClick(chk_Save, [this] { chk_SaveClick(); });
    OnClick(txt_Sql, [this] { txt_SqlClick(); });
    OnKeyUp(txt_Sql, [this](int key, int shift) { txt_SqlKeyUp(key, shift); });
    OnKeyDown(txt_Sql, [this](int& key, int shift) { txt_SqlKeyDown(key, shift); });
    OnExit(txt_Sql, [this](Qt::FocusReason reason) { txt_SqlExit(reason); });

    auto bind = [this](QAction* item, auto handler) { connect(item, &QAction::triggered, this, handler); };
    bind(mnuFileQuit, [this] { mnuFileQuitClick(); });
    connect(mnuEdit, &QMenu::aboutToShow, this, [this] { mnuEditClick(); });
    bind(mnuEditSelAll, [this] { mnuEditSelAllClick(); });
    connect(mnuEditSeikei, &QMenu::aboutToShow, this, [this] { mnuEditSeikeiClick(); });
    bind(mnuEditSeikeiRun, [this] { mnuEditSeikeiRunClick(); });
    bind(mnuEditSeikeiYohakuAdd, [this] { mnuEditSeikeiYohakuAddClick(); });
    bind(mnuEditSeikeiYohaku, [this] { mnuEditSeikeiYohakuClick(); });
    bind(mnuEditSeikeiRet, [this] { mnuEditSeikeiRetClick(); });
    bind(mnuEditRunSql, [this] { mnuEditRunSqlClick(); });
    for (QAction* item : {mnuEditPasteA, mnuEditPasteB})
        bind(item, [this, item] { mnuEditPasteAClick(item->data().toInt()); });
    for (QAction* item : {mnuHelpSysTitle, mnuHelpSysFieldMax, mnuHelpHensuTxt, mnuHelpHensuNum, mnuHelpHensuDate})
        bind(item, [this, item] { mnuHelpSysTitleClick(item->data().toInt()); });
    bind(mnuHelpHelp, [this] { mnuHelpHelpClick(); });
}

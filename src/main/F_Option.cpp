/*
 * Runs the options dialog. The constructor builds four tab pages of controls, wires their handlers
 * and clears the working state. FormShow copies each setting from MyGlobal into its control and
 * the format colours into workColor_. cmd_OkClick reads the controls back into MyGlobal and closes
 * with result 1, while cancelling closes with result 0 and stores nothing. On the colour tab a
 * paint box shows four bars: a click picks a bar, the two buttons choose its background or alias
 * colour into workColor_, and the colours reach MyGlobal only through cmd_OkClick.
 */
#include "main/F_Option.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <optional>

#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr int kClientWidth = 571;
constexpr int kClientHeight = 460;
// The length of the view-flag string that cmd_OkClick writes; only the positions listed in
// kViewPos are ever set to '1'.
constexpr int kViewFlagLength = 20;
constexpr int kToolDefault = 0;   // the program associated with the extension
constexpr int kToolPath = 1;      // the program TOOL-PATH
constexpr int kToolInternal = 9;  // the program's own text viewer

// Colour bars: each 19 high on a pitch of 25; a click finds its bar from y - 3.
constexpr int kBarPitch = 25;
// Bar corners relative to the bar's y (kBarPitch * bar); right and bottom are exclusive, so each
// bar is 115 by 19.
constexpr int kBarLeft = 5;
constexpr int kBarTop = 6;
constexpr int kBarRight = 120;
constexpr int kBarBottom = 25;
constexpr int kBarClickOffset = 3;
// A bar's label starts 4 px right of and 4 px below the bar's corner.
constexpr int kLabelX = 9;
constexpr int kLabelY = 10;
constexpr std::uint32_t kWhite = RGBRef(255, 255, 255);
constexpr std::uint32_t kBlack = RGBRef(0, 0, 0);
constexpr std::uint32_t kSelFrame = 0x0000FF;  // red

// One colour cell holds its index into the colour table and the label drawn on it; index -1 marks
// a bar without that cell.
struct ColorCell {
    int index;
    std::u16string_view label;
};
// Per bar: the background cell (column 0) and the alias cell (column 2).
constexpr ColorCell kCells[TfrmOption::kBars][2] = {
    {{0, u"ヘッダー"}, {3, u"別名"}},
    {{4, u"複数選択ヘッダー"}, {-1, u""}},
    {{1, u"編集中"}, {-1, u""}},
    {{2, u"検索"}, {-1, u""}},
};

// The design's positions of the VIEW-VIEW_FLAG boxes.
constexpr int kViewPos[] = {0, 1, 2, 10, 11, 12, 13};

// An integer text: leading blanks, an optional sign, digits and nothing
// after them, within the range of int; otherwise the default.
int StrToIntDef(std::u16string_view text, int def) {
    // For example, "  -12" gives -12, while "", "-", "12a" and "3 " all give def.
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return def;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9') return def;
        value = value * 10 + (text[i] - u'0');
        // Stopping early keeps a long digit run from overflowing; 2147483648 itself passes here so
        // that the negative minimum can be read.
        if (value > 2147483648LL) return def;
    }
    if (negative) value = -value;
    // So "-2147483648" is kept, while "2147483648" falls back to def.
    if (value > 2147483647LL || value < -2147483648LL) return def;
    return static_cast<int>(value);
}

QCheckBox* NewCheck(QWidget* parent, std::u16string_view caption, int left, int top, int width) {
    auto* box = new QCheckBox(QStr(caption), parent);
    Place(*box, left, top, width, 18);
    return box;
}

QLabel* NewLabel(QWidget* parent, std::u16string_view caption, int left, int top, int width) {
    auto* label = new QLabel(QStr(caption), parent);
    Place(*label, left, top, width, 16);
    return label;
}

QGroupBox* NewGroup(QWidget* parent, std::u16string_view caption, int left, int top, int width, int height) {
    auto* group = new QGroupBox(QStr(caption), parent);
    Place(*group, left, top, width, height);
    return group;
}

}  // namespace

TfrmOption::TfrmOption(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"オプション"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, kClientWidth, kClientHeight);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    PageControl1 = new QTabWidget(this);
    Place(*PageControl1, 4, 4, 563, 412);
    TabSheet1 = new QWidget();
    TabSheet2 = new QWidget();
    TabSheet3 = new QWidget();
    TabSheet4 = new QWidget();
    PageControl1->addTab(TabSheet1, QStr(u"オブジェクト画面(一般)"));
    PageControl1->addTab(TabSheet2, QStr(u"オブジェクト画面(定義SQL)"));
    PageControl1->addTab(TabSheet3, QStr(u"データ画面"));
    PageControl1->addTab(TabSheet4, QStr(u"デザイン"));
    PageControl1->setCurrentIndex(0);
    // The pages are built before the handlers are wired, since Button1, chk_EditModeOff, pai_Color
    // and the colour buttons exist only after these calls.
    BuildPageGeneral();
    BuildPageDdl();
    BuildPageData();
    BuildPageDesign();
    // This runs once every page exists, and it also reaches nested groups such as GroupBox5.
    for (QGroupBox* group : PageControl1->findChildren<QGroupBox*>()) FitGroupTitle(*group);

    cmd_Ok = new QPushButton(QStringLiteral("Ok"), this);
    Place(*cmd_Ok, 392, 424, 80, 28);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 480, 424, 84, 28);
    cmd_Ok->setAutoDefault(false);
    cmd_Cancel->setAutoDefault(false);
    SetCancelButton(cmd_Cancel);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    OnClick(Button1, [this] { Button1Click(); });
    OnClick(chk_EditModeOff, [this] { chk_EditModeOffClick(); });
    // Both colour buttons share one handler; the argument picks the selected bar's background cell
    // (column 0) or alias cell (column 2).
    OnClick(cmd_FmtBkcr, [this] { cmd_FmtBkcrClick(0); });
    OnClick(cmd_FmtAliasCr, [this] { cmd_FmtBkcrClick(2); });
    pai_Color->OnPaint = [this](Canvas& dc) { pai_ColorPaint(dc); };
    pai_Color->OnMouseDown = [this](Qt::MouseButton, int, int x, int y) { pai_ColorMouseDown(x, y); };

    // With selBar_ at 0 the first bar is framed as selected when the box first paints, and its
    // background index is selColor_'s 0.
    result_ = 0;
    selColor_ = 0;
    selBar_ = 0;
}

// ---- pages -------------------------------------------------------------------------

void TfrmOption::BuildPageGeneral() {
    QWidget* page = TabSheet1;
    GroupBox1 = NewGroup(page, u"表示項目", 8, 8, 539, 80);
    NewLabel(GroupBox1, u"表", 12, 24, 50);
    chk_ViewTable = NewCheck(GroupBox1, u"TABLE", 70, 22, 80);
    chk_ViewView = NewCheck(GroupBox1, u"VIEW", 160, 22, 80);
    chk_ViewSynonym = NewCheck(GroupBox1, u"SYNONYM", 250, 22, 100);
    NewLabel(GroupBox1, u"ソース", 12, 52, 50);
    chk_ViewPackage = NewCheck(GroupBox1, u"PACKAGE", 70, 50, 90);
    chk_ViewBody = NewCheck(GroupBox1, u"PACKAGE BODY", 160, 50, 120);
    chk_ViewProcedure = NewCheck(GroupBox1, u"PROCEDURE", 290, 50, 100);
    chk_ViewFunction = NewCheck(GroupBox1, u"FUNCTION", 400, 50, 100);

    GroupBox2 = NewGroup(page, u"フィルタ種類", 8, 96, 539, 76);
    NewLabel(GroupBox2, u"オブジェクト", 12, 24, 80);
    chk_FilterObjCom = NewCheck(GroupBox2, u"コメント", 100, 22, 90);
    NewLabel(GroupBox2, u"フィールド", 12, 50, 80);
    chk_FilterFdCom = NewCheck(GroupBox2, u"コメント", 100, 48, 90);
    chk_FilterFdAlias = NewCheck(GroupBox2, u"別名", 200, 48, 90);

    GroupBox3 = NewGroup(page, u"件数制限抽出（件数の多いデータを開こうとしたときに件数を減らして実行します）", 8, 180,
                         539, 140);
    NewLabel(GroupBox3, u"実行の判定件数", 12, 28, 110);
    txt_Limit = new QLineEdit(GroupBox3);
    // Seven digits keep any typed value inside int; on OK, StrToIntDef still replaces text that is
    // not an integer with the default.
    txt_Limit->setMaxLength(7);
    Place(*txt_Limit, 130, 24, 80, 22);
    NewLabel(GroupBox3, u"(0にすると件数判定しない)", 220, 28, 200);
    NewLabel(GroupBox3, u"表示する件数", 12, 58, 110);
    txt_LimitView = new QLineEdit(GroupBox3);
    txt_LimitView->setMaxLength(5);
    Place(*txt_LimitView, 130, 54, 80, 22);
    NewLabel(GroupBox3, u"※自作のSQLには反映しません。", 12, 88, 500);
    NewLabel(GroupBox3, u"※件数抽出されたときＤＢ全体からのソートではないので注意", 12, 110, 500);

    chk_SelFieldOn = NewCheck(page, u"選択時にフィールド名を明示的に処理する。", 8, 330, 400);
    chk_SelFieldOn->setVisible(false);
}

void TfrmOption::BuildPageDdl() {
    QWidget* page = TabSheet2;
    grp_Tool = NewGroup(page, u"定義SQLなどを開くエディタ設定", 8, 8, 539, 140);
    // Radio buttons in grp_Tool exclude each other; FormShow checks one of the three from the
    // stored tool value.
    rdo_ToolOff = new QRadioButton(QStr(u"拡張子に関連付けされたエディタを使用"), grp_Tool);
    Place(*rdo_ToolOff, 12, 22, 400, 18);
    rdo_ToolNon = new QRadioButton(QStr(u"内部のメモ機能を使用"), grp_Tool);
    Place(*rdo_ToolNon, 12, 44, 400, 18);
    rdo_ToolOn = new QRadioButton(QStr(u"外部エディタを使用"), grp_Tool);
    Place(*rdo_ToolOn, 12, 66, 400, 18);
    txt_ToolPath = new QLineEdit(grp_Tool);
    txt_ToolPath->setMaxLength(250);
    Place(*txt_ToolPath, 30, 88, 460, 22);
    // Button1 picks a file into txt_ToolPath and selects the external editor.
    Button1 = new QPushButton(QStringLiteral("..."), grp_Tool);
    Button1->setAutoDefault(false);
    Place(*Button1, 496, 88, 30, 22);
    NewLabel(grp_Tool, u"(引数にファイルパスが設定されて動くエディタであること。)", 30, 114, 480);

    GroupBox4 = NewGroup(page, u"定義SQLの整形設定", 8, 156, 539, 150);
    NewLabel(GroupBox4, u"Get_DDLを使用する（", 12, 26, 140);
    chk_ToolFmtDDL_Table = NewCheck(GroupBox4, u"TABLE", 156, 24, 70);
    chk_ToolFmtDDL_View = NewCheck(GroupBox4, u"VIEW", 230, 24, 70);
    chk_ToolFmtDDL_Etc = NewCheck(GroupBox4, u"その他", 304, 24, 70);
    NewLabel(GroupBox4, u"）", 378, 26, 20);
    GroupBox5 = NewGroup(GroupBox4, u"Get_DDLを使用しない場合の整形設定", 12, 52, 515, 88);
    chk_ToolFmtUser = NewCheck(GroupBox5, u"ユーザ名の有無", 12, 24, 300);
    chk_ToolFmtFdDbl = NewCheck(GroupBox5, u"フィールド名をダブルコーテーションで括る", 12, 50, 400);
    NewLabel(page, u"※VIEWについてはGet_DDLを使用しない場合、SQLが途中で切れる環境があることを確認", 12, 316, 535);
}

void TfrmOption::BuildPageData() {
    QWidget* page = TabSheet3;
    chk_LineCursor = NewCheck(page, u"行カーソルを表示する", 16, 16, 500);
    chk_EditModeOff = NewCheck(page, u"シート切り替え時に編集モードをＯＦＦにする", 16, 42, 500);
    // It is indented under chk_EditModeOff, which disables it while that box is checked.
    chk_EditModeKB = NewCheck(page, u"編集モードをシートごとに保持する", 36, 68, 480);
    chk_EditMoveRet = NewCheck(page, u"先頭終端での左右のカーソル移動で行移動する", 16, 94, 500);
    chk_EditHTextRet = NewCheck(page, u"ヘッダー項目を幅に合わせて折り返しする", 16, 120, 500);
    chk_EditHAliasCopy = NewCheck(page, u"コピーでヘッダーに別名を付ける", 16, 146, 500);
    NewLabel(page, u"エクスポート時の文字コード", 16, 180, 180);
    // Index 0 stands for kCodeAnsi and index 1 for kCodeUtf16 in FormShow and cmd_OkClick.
    cbo_ExpMoziCode = new QComboBox(page);
    cbo_ExpMoziCode->addItem(QStringLiteral("SHIFT-JIS"));
    cbo_ExpMoziCode->addItem(QStringLiteral("Unicode(UTF-16)"));
    Place(*cbo_ExpMoziCode, 200, 176, 150, 22);
}

void TfrmOption::BuildPageDesign() {
    QWidget* page = TabSheet4;
    GroupBox6 = NewGroup(page, u"データ画面", 8, 8, 539, 140);
    // pai_ColorPaint draws the colour bars in this box, and a click in it picks a bar.
    pai_Color = new PaintBox(GroupBox6);
    pai_Color->setCursor(Qt::PointingHandCursor);
    pai_Color->SetBackColor(kWhite);
    Place(*pai_Color, 12, 22, 130, 108);
    cmd_FmtBkcr = new QPushButton(QStr(u"背景色..."), GroupBox6);
    cmd_FmtBkcr->setAutoDefault(false);
    Place(*cmd_FmtBkcr, 156, 24, 90, 25);
    cmd_FmtAliasCr = new QPushButton(QStr(u"別名色..."), GroupBox6);
    cmd_FmtAliasCr->setAutoDefault(false);
    Place(*cmd_FmtAliasCr, 156, 56, 90, 25);

    GroupBox7 = NewGroup(page, u"SQL編集画面", 8, 156, 539, 60);
    NewLabel(GroupBox7, u"タブキー押下時のスペース数", 12, 26, 180);
    cbo_TabSpcSu = new QComboBox(GroupBox7);
    // The item order 2, 4, 8 matches the indices FormShow sets; cmd_OkClick parses the chosen
    // item's text.
    cbo_TabSpcSu->addItems({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
    Place(*cbo_TabSpcSu, 200, 22, 60, 22);
}

// ---- showing and storing ---------------------------------------------------------------

void TfrmOption::FormShow() {
    // Without MyGlobal the controls keep what the pages set up.
    if (!MyGlobal) return;
    const CMyGlobal& g = *MyGlobal;
    QCheckBox* const view[] = {chk_ViewTable,   chk_ViewView,      chk_ViewSynonym, chk_ViewPackage,
                               chk_ViewBody,    chk_ViewProcedure, chk_ViewFunction};
    // View box i shows the flag at kViewPos[i]: the three table types at positions 0 to 2 and the
    // four source types at 10 to 13.
    for (std::size_t i = 0; i < std::size(view); ++i) view[i]->setChecked(g.GetViewFlag(kViewPos[i]));
    chk_FilterObjCom->setChecked(g.GetFilterObjCom());
    chk_FilterFdCom->setChecked(g.GetFilterFdCom());
    chk_FilterFdAlias->setChecked(g.GetFilterFdAlias());
    txt_Limit->setText(QStr(IntToU16(g.GetLimitCu())));
    txt_LimitView->setText(QStr(IntToU16(g.GetLimitView())));

    const int tool = g.GetToolOn();
    (tool == kToolPath ? rdo_ToolOn : tool == kToolInternal ? rdo_ToolNon : rdo_ToolOff)->setChecked(true);
    txt_ToolPath->setText(QStr(g.GetToolPath()));
    chk_ToolFmtDDL_Table->setChecked(g.GetToolFmtDdlTable());
    chk_ToolFmtDDL_View->setChecked(g.GetToolFmtDdlView());
    chk_ToolFmtDDL_Etc->setChecked(g.GetToolFmtDdlEtc());
    chk_ToolFmtUser->setChecked(g.GetToolFmtUser());
    chk_ToolFmtFdDbl->setChecked(g.GetToolFmtFdDbl());

    chk_LineCursor->setChecked(g.GetLineCursor());
    chk_EditModeOff->setChecked(g.GetEditModeOff());
    // Checked only for 1; any other value leaves the box as the form made it.
    if (g.GetEditModeKB() == 1) chk_EditModeKB->setChecked(true);
    chk_EditMoveRet->setChecked(g.GetEditMoveRet() != 0);
    chk_EditHTextRet->setChecked(g.GetEditHTextRet());
    if (g.GetEditHAliasCopy() == 1) chk_EditHAliasCopy->setChecked(true);
    // Any code other than kCodeUtf16 shows as the first item.
    cbo_ExpMoziCode->setCurrentIndex(g.GetExpMoziCode() == kCodeUtf16 ? 1 : 0);

    // The colours go into the working copy, so colour choices are dropped on cancel.
    for (int i = 0; i < kColors; ++i) workColor_[static_cast<std::size_t>(i)] = g.GetFmtColor(i);
    const int tab = g.GetTabSpcSu();
    // 2 and 8 select their own items; any other stored value shows 4.
    cbo_TabSpcSu->setCurrentIndex(tab == 2 ? 0 : tab == 8 ? 2 : 1);
    // The enabled state follows the stored value here, because no click event runs while the form
    // is filled.
    chk_EditModeKB->setEnabled(!g.GetEditModeOff());
    pai_Color->Invalidate();
}

void TfrmOption::cmd_OkClick() {
    if (MyGlobal) {
        CMyGlobal& g = *MyGlobal;
        // Every position starts as '0'; with only TABLE and FUNCTION checked, positions 0 and 13
        // become '1'.
        std::u16string flags(kViewFlagLength, u'0');
        const QCheckBox* const view[] = {chk_ViewTable,   chk_ViewView,      chk_ViewSynonym, chk_ViewPackage,
                                         chk_ViewBody,    chk_ViewProcedure, chk_ViewFunction};
        for (std::size_t i = 0; i < std::size(view); ++i) {
            if (view[i]->isChecked()) flags[static_cast<std::size_t>(kViewPos[i])] = u'1';
        }
        g.SetViewFlag(flags);
        g.SetFilterObjCom(chk_FilterObjCom->isChecked());
        g.SetFilterFdCom(chk_FilterFdCom->isChecked());
        g.SetFilterFdAlias(chk_FilterFdAlias->isChecked());
        // Text that is not a whole integer in range stores the default instead.
        g.SetLimitCu(StrToIntDef(U16(txt_Limit->text()), kLimitCuDefault));
        g.SetLimitView(StrToIntDef(U16(txt_LimitView->text()), kLimitViewDefault));

        const std::u16string path = U16(txt_ToolPath->text());
        // The external editor is stored only together with a path; checked with an empty path, it
        // falls back to kToolDefault.
        if (rdo_ToolOn->isChecked() && !path.empty()) {
            g.SetToolOn(kToolPath);
        } else if (rdo_ToolNon->isChecked()) {
            g.SetToolOn(kToolInternal);
        } else {
            g.SetToolOn(kToolDefault);
        }
        // The path is stored whichever radio button is checked, so it survives a switch to another
        // tool.
        g.SetToolPath(path);
        g.SetToolFmtDdlTable(chk_ToolFmtDDL_Table->isChecked());
        g.SetToolFmtDdlView(chk_ToolFmtDDL_View->isChecked());
        g.SetToolFmtDdlEtc(chk_ToolFmtDDL_Etc->isChecked());
        g.SetToolFmtUser(chk_ToolFmtUser->isChecked());
        g.SetToolFmtFdDbl(chk_ToolFmtFdDbl->isChecked());

        g.SetLineCursor(chk_LineCursor->isChecked());
        g.SetEditModeOff(chk_EditModeOff->isChecked());
        g.SetEditModeKB(chk_EditModeKB->isChecked() ? 1 : 0);
        g.SetEditMoveRet(chk_EditMoveRet->isChecked() ? 1 : 0);
        g.SetEditHTextRet(chk_EditHTextRet->isChecked());
        g.SetEditHAliasCopy(chk_EditHAliasCopy->isChecked() ? 1 : 0);
        g.SetExpMoziCode(cbo_ExpMoziCode->currentIndex() == 1 ? kCodeUtf16 : kCodeAnsi);

        for (int i = 0; i < kColors; ++i) g.SetFmtColor(i, workColor_[static_cast<std::size_t>(i)]);
        // The item text is "2", "4" or "8"; kTabSpcDefault covers text that does not parse.
        g.SetTabSpcSu(StrToIntDef(U16(cbo_TabSpcSu->currentText()), kTabSpcDefault));
    }
    // result_ is 1 even without MyGlobal, when nothing was stored.
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmOption::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

void TfrmOption::Button1Click() {
    const std::optional<std::u16string> file = OpenFileDialog(this, u"", kToolFilter, u"");
    // Cancelling the file dialog leaves the path and the radio buttons unchanged.
    if (!file) return;
    txt_ToolPath->setText(QStr(*file));
    rdo_ToolOn->setChecked(true);
}

void TfrmOption::chk_EditModeOffClick() { chk_EditModeKB->setEnabled(!chk_EditModeOff->isChecked()); }

// ---- colours -----------------------------------------------------------------------

std::uint32_t TfrmOption::GetWorkColor(int index) const {
    // Index -1 from GetColorCell, or any other index outside the table, reads as 0.
    return index >= 0 && index < kColors ? workColor_[static_cast<std::size_t>(index)] : 0;
}

int TfrmOption::GetColorCell(int bar, int column, std::u16string* label) {
    const ColorCell* cell = nullptr;
    // Column 0 maps to kCells[bar][0] and column 2 to kCells[bar][1]. Bar 0, column 2 gives index
    // 3 with the label 別名, while bar 2, column 2 gives -1 with an empty label.
    if (bar >= 0 && bar < kBars && (column == 0 || column == 2)) cell = &kCells[bar][column / 2];
    if (label) *label = cell ? std::u16string(cell->label) : std::u16string();
    return cell ? cell->index : -1;
}

QRect TfrmOption::BarRect(int bar) {
    // For bar 1, y = 25, so the rectangle runs from (5, 31) to (119, 49) inclusive.
    const int y = kBarPitch * bar;
    return QRect(QPoint(kBarLeft, y + kBarTop), QPoint(kBarRight - 1, y + kBarBottom - 1));
}

QRect TfrmOption::SelFrameRect(int bar) {
    const int y = kBarPitch * bar;
    // For bar 0 the selection frame spans (2, 4) to (121, 26), around the bar's (5, 6) to (119,
    // 24).
    return QRect(QPoint(2, y + 4), QPoint(122 - 1, y + 27 - 1));
}

void TfrmOption::DrawFrame(Canvas& dc, const QRect& rect, std::uint32_t color) {
    // Right and bottom are exclusive, as in a Windows rectangle.
    const int left = rect.left();
    const int top = rect.top();
    const int right = rect.right() + 1;
    const int bottom = rect.bottom() + 1;
    dc.SetPen(color);
    // The outline runs one pixel outside the rectangle on every side, so the bar's fill stays
    // untouched; for bar 0 the lines lie at x 4 and 120 and at y 5 and 25.
    dc.MoveTo(left - 1, top - 1);
    dc.LineTo(right, top - 1);
    dc.LineTo(right, bottom);
    dc.LineTo(left - 1, bottom);
    dc.LineTo(left - 1, top - 1);
}

void TfrmOption::pai_ColorPaint(Canvas& dc) {
    // The whole box is cleared to white before the bars are drawn over it.
    dc.FillRect(0, 0, pai_Color->width(), pai_Color->height(), kWhite);
    for (int bar = 0; bar < kBars; ++bar) {
        const QRect r = BarRect(bar);
        std::u16string label;
        const int index = GetColorCell(bar, 0, &label);
        const int x = kLabelX;
        const int y = kBarPitch * bar + kLabelY;
        // The clip keeps the fill and the label inside the bar, and Restore undoes it before the
        // frame is drawn outside the bar.
        dc.Save();
        dc.IntersectClip(r.x(), r.y(), r.width(), r.height());
        // Each bar is filled with the working colour of its background cell.
        dc.FillRect(r.x(), r.y(), r.width(), r.height(), GetWorkColor(index));
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(kBlack);
        dc.TextOut(x, y, label);
        if (bar == 0) {
            // The alias sample: blanks as wide as the label, then the alias text.
            std::u16string sample(label.size(), u'\u3000');
            sample += u"別名";
            // The alias colour applies only to the sample, and because text is drawn transparently
            // the label stays visible under the blanks.
            dc.SetTextColor(GetWorkColor(GetColorCell(bar, 2)));
            dc.TextOut(x, y, sample);
        }
        dc.Restore();
        DrawFrame(dc, r, kBlack);
    }
    // The red frame marks selBar_, the bar that the colour buttons act on.
    DrawFrame(dc, SelFrameRect(selBar_), kSelFrame);
}

void TfrmOption::pai_ColorMouseDown(int x, int y) {
    (void)x;
    const int bar = (y - kBarClickOffset) / kBarPitch;  // truncates towards zero: y below 3 is bar 0
    const int index = GetColorCell(bar, 0);
    // A y past the last bar has no cell and is ignored; for example y = 103 gives bar 4.
    if (index == -1) return;
    selColor_ = index;
    selBar_ = bar;
    pai_Color->Invalidate();
    // Only bar 0 has an alias cell, and its background index is 0, so the alias button is enabled
    // for bar 0 alone.
    cmd_FmtAliasCr->setEnabled(index == 0);
}

void TfrmOption::cmd_FmtBkcrClick(int column) {
    // Column 0 is the selected bar's background and column 2 its alias; bars 1 to 3 have no alias
    // cell, so that case gives -1 and shows the notice.
    const int index = GetColorCell(selBar_, column);
    if (index == -1) {
        MsgBox(u"注意", u"選択してください。");
        return;
    }
    // The dialog opens on the current working colour, and cancelling it changes nothing.
    const std::optional<std::uint32_t> color = ChooseColorDialog(this, GetWorkColor(index));
    if (!color) return;
    // Only the working copy changes here; cmd_OkClick stores it.
    workColor_[static_cast<std::size_t>(index)] = *color;
    pai_Color->Invalidate();
}

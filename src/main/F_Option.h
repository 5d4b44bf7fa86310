// The options dialog: the project options that "ini.prj" keeps and the
// settings object holds while the program runs, on four pages. Every option
// is read from the settings object when the dialog is shown and written back
// only by "Ok"; cancelling, Esc and the title bar change nothing. The sheet
// colours are edited as a working copy on the design page.
//
// Besides the options, the dialog carries the data module's explicit column
// list flag in a check box that is never shown: the opener sets it before the
// dialog runs and reads it after "Ok".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/Form.h"

class Canvas;
class PaintBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

class TfrmOption : public VelmoDialog {
public:
    static constexpr int kColors = 5;  // FMT-CR1 .. FMT-CR5
    static constexpr int kBars = 4;    // colour bars of the design page
    // Stored when the limit texts hold no integer.
    static constexpr int kLimitCuDefault = 15000;
    static constexpr int kLimitViewDefault = 1000;
    static constexpr int kTabSpcDefault = 4;
    // EXP-MOZI_CODE of the two choices.
    static constexpr int kCodeAnsi = 10;
    static constexpr int kCodeUtf16 = 0;
    // The editor's path filter: programs carry no extension here, so every file is offered.
    static constexpr std::u16string_view kToolFilter = u"実行ファイル(*)|*";

    explicit TfrmOption(QWidget* owner = nullptr);

    // 1 after "Ok", 0 otherwise.
    int GetResult() const { return result_; }
    int GetSelectedColor() const { return selColor_; }
    int GetSelectedBar() const { return selBar_; }
    std::uint32_t GetWorkColor(int index) const;

    // Handlers.
    void cmd_OkClick();
    void cmd_CancelClick();
    void Button1Click();
    void chk_EditModeOffClick();
    void pai_ColorPaint(Canvas& dc);
    void pai_ColorMouseDown(int x, int y);
    // Both colour buttons; column is the sender's Tag (0 background, 2 alias).
    void cmd_FmtBkcrClick(int column);

    // The colour index of a bar's cell (column 0 background, 2 alias) and its
    // label; -1 and the empty label for a cell without a colour.
    static int GetColorCell(int bar, int column, std::u16string* label = nullptr);
    // A one-pixel frame just outside the rectangle.
    static void DrawFrame(Canvas& dc, const QRect& rect, std::uint32_t color);
    // The rectangle of a colour bar and of its selection frame.
    static QRect BarRect(int bar);
    static QRect SelFrameRect(int bar);

    // Components.
    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Cancel;
    // "オブジェクト画面(一般)"
    QGroupBox* GroupBox1;
    QCheckBox* chk_ViewTable;
    QCheckBox* chk_ViewView;
    QCheckBox* chk_ViewSynonym;
    QCheckBox* chk_ViewPackage;
    QCheckBox* chk_ViewBody;
    QCheckBox* chk_ViewProcedure;
    QCheckBox* chk_ViewFunction;
    QGroupBox* GroupBox2;
    QCheckBox* chk_FilterObjCom;
    QCheckBox* chk_FilterFdCom;
    QCheckBox* chk_FilterFdAlias;
    QGroupBox* GroupBox3;
    QLineEdit* txt_Limit;
    QLineEdit* txt_LimitView;
    QCheckBox* chk_SelFieldOn;
    // "オブジェクト画面(定義SQL)"
    QGroupBox* grp_Tool;
    QRadioButton* rdo_ToolOff;
    QRadioButton* rdo_ToolNon;
    QRadioButton* rdo_ToolOn;
    QLineEdit* txt_ToolPath;
    QPushButton* Button1;
    QGroupBox* GroupBox4;
    QCheckBox* chk_ToolFmtDDL_Table;
    QCheckBox* chk_ToolFmtDDL_View;
    QCheckBox* chk_ToolFmtDDL_Etc;
    QGroupBox* GroupBox5;
    QCheckBox* chk_ToolFmtUser;
    QCheckBox* chk_ToolFmtFdDbl;
    // "データ画面"
    QCheckBox* chk_LineCursor;
    QCheckBox* chk_EditModeOff;
    QCheckBox* chk_EditModeKB;
    QCheckBox* chk_EditMoveRet;
    QCheckBox* chk_EditHTextRet;
    QCheckBox* chk_EditHAliasCopy;
    QComboBox* cbo_ExpMoziCode;
    // "デザイン"
    QGroupBox* GroupBox6;
    PaintBox* pai_Color;
    QPushButton* cmd_FmtBkcr;
    QPushButton* cmd_FmtAliasCr;
    QGroupBox* GroupBox7;
    QComboBox* cbo_TabSpcSu;

protected:
    void FormShow() override;

private:
    void BuildPageGeneral();
    void BuildPageDdl();
    void BuildPageData();
    void BuildPageDesign();

    int result_ = 0;                                // 1 after "Ok"
    int selColor_ = 0;                              // colour index of the cell last clicked
    int selBar_ = 0;                                // bar last clicked
    std::array<std::uint32_t, kColors> workColor_{};  // colours being edited, 0x00BBGGRR
};

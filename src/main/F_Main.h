// The main window: owns the run's state (the settings object, the object
// list, the detail pane's cache, the data-window slots), settles the working
// folder, logs in to a project, and at the end saves what the run changed
// and frees what it made.
//
// Units: F_Main.cpp (life cycle, login, File and Help commands),
// F_MainLayout.cpp (components, tool bar, menus).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/ObjType.h"
#include "platform/Form.h"

class CMyFile;
class CMyLine;
class PaintBox;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

// One item of the object list (a fixed-size record of the list's CMyLine).
struct OBJ_REC {
    static constexpr std::size_t kNameUnits = 62;      // at most 61 characters
    static constexpr std::size_t kCommentUnits = 152;  // at most 151 characters
    std::int32_t type = 0;         // OBJ_TYPE
    std::int32_t fdFirst = 0;      // first record of its columns in the detail cache
    std::int32_t fdLast = -1;      // last such record; -1 when not loaded
    char16_t name[kNameUnits] = {};
    char16_t comment[kCommentUnits] = {};
    std::int32_t mark = 0;         // 1 marked
    std::int32_t sqlKind = 0;      // own SQL: 0 not run yet, 1 SELECT, 2 action
    std::int32_t ddlWritten = 0;   // 1 once its definition file was written in this run
};

// The saved view of one tab of the object list.
struct TAB_REC {
    std::int32_t selRow = -1;
    std::int32_t scrollPos = 0;
    char16_t filter[62] = {};
    std::int32_t kindIndex = 0;
};

// The application's help file name (empty until the Help command sets it).
std::u16string GetAppHelpFile();
void SetAppHelpFile(std::u16string_view path);

// The project folder as the shell opens it: without its trailing separator.
std::u16string ProjectFolderForShell();

class TfrmMain : public VelmoMainWindow {
public:
    static constexpr int kDataSlots = 5;
    // The filter of the window's open and save dialogs (OpenDialog, SaveDialog).
    static constexpr std::u16string_view kFileFilter = u"すべてのファイル (*.*)|*.*";

    // exePath: the program file whose folder is the program folder; empty
    // means the running program.
    explicit TfrmMain(QWidget* owner = nullptr, std::u16string_view exePath = {});
    ~TfrmMain() override;

    // ---- life cycle ----
    void FormCreate();
    // Runs the login dialog and reads the own-SQL list; false after closing
    // the main window.
    bool Login();
    bool IsLoggedIn() const { return loggedIn_ != 0; }

    // ---- object list ----
    int GetObjCount() const;
    // The record at a list index; nullptr outside the list.
    const OBJ_REC* GetObj(int index) const;
    // Appends a record; false when it could not be stored.
    bool AddObj(const OBJ_REC& rec);
    // Reads "mylist.lst" of the project folder into the list (a missing file
    // adds nothing); the number of entries read.
    int LoadMyList();
    // Writes every own SQL of the list to "mylist.lst"; false after the notice.
    bool SaveMyList();
    // The refilter of the object list (every change of the list ends here).
    void txt_FilterChange();
    void SetFdHScroll();
    void SetFdVScroll();
    void SetObjHScroll();
    void SetObjVScroll();
    void SaveObjMark(int tab);

    // The data window of a slot (none: nullptr); set by the data-window services.
    QWidget* GetDataForm(int slot) const;
    void SetDataForm(int slot, QWidget* form);

    // ---- File and Help commands ----
    void FileExit1Execute();
    void HelpAbout1Execute();
    void mnuHelpLogClick();
    void mnuHelpLogStartClick();
    void mnuHelpLogStopClick();
    void mnuHelpHelpClick();
    void mnuHelpParentDirClick();
    void Splitter1CanResize();

    // ---- components ----
    QToolBar* ToolBar1;
    QAction* tbt_NewSql;
    QAction* tbt_Requery;
    QAction* tbt_Option;
    QAction* ToolButton1;
    QAction* tbt_ObjList;

    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* txt_Filter;
    QCheckBox* chk_FilterFavorite;
    QLabel* Label3;
    QComboBox* cbo_FormNo;
    QCheckBox* chk_NewSheet;
    QComboBox* cbo_Etc;
    TabControl* tab_Obj;

    QSplitter* Splitter1;
    QFrame* Panel2;
    PaintBox* pai_Obj;
    QScrollBar* scr_Right;
    QFrame* Panel4;
    QScrollBar* scr_Bottom;
    QFrame* Panel5;

    QFrame* Panel3;
    QFrame* Panel6;
    QLabel* Label2;
    QToolButton* cmd_ColSelect;
    QLineEdit* txt_FilterField;
    PaintBox* pai_Field;
    QScrollBar* scr_RightField;
    QFrame* Panel7;
    QScrollBar* scr_BottomField;
    QFrame* Panel8;
    QStatusBar* StatusBar;

    QMenu* mnuFile;
    QAction* mnuFileNewSql;
    QAction* N11;
    QAction* mnuFileOption;
    QAction* mnuFileReload;
    QAction* N1;
    QAction* FileExitItem;
    QMenu* mnuData;
    QAction* mnuDataObjList;
    QAction* mnuDataUserList;
    QAction* N14;
    QAction* mnuDataTableList;
    QAction* mnuDataVieweList;
    QAction* mnuDataSynonymList;
    QAction* N15;
    QAction* mnuDataPackageList;
    QAction* mnuDataFunctionList;
    QAction* mnuDataProcedureList;
    QAction* N13;
    QAction* mnuDataProcessList;
    QAction* mnuDataAcProcessList;
    QAction* N12;
    QAction* mnuDataDBVer;
    QMenu* mnuHelp;
    QAction* mnuHelpHelp;
    QAction* N10;
    QAction* mnuHelpErrLog;
    QMenu* mnuHelpLog;
    QAction* mnuHelpLogStart;
    QAction* mnuHelpLogStop;
    QAction* mnuHelpParentDir;
    QAction* N2;
    QAction* mnuHelpAbout;

    QMenu* PopupMenu1;
    QAction* mnusCopyName2;
    QAction* mnusSqlView;
    QAction* mnusDelSql;
    QMenu* mnusSqlSort;
    QAction* mnusSqlSortUp;
    QAction* mnusUpSql;
    QAction* mnusDownSql;
    QMenu* PopupMenuTable;
    QAction* MenuItem1;
    QAction* mnusDataView;
    QMenu* mnusMakeSql;
    QAction* mnusMakeSqlIzon;
    QAction* mnusMakeSqlField;
    QAction* mnusTbTeigiOut;
    QMenu* mnusTbOutSousa;
    QAction* mnusTbComplile;
    QAction* mnusSimpleExp;
    QAction* mnusSimpleImp;
    QAction* mnusImpExpLog;
    QAction* mnusTbFavorite;
    QAction* mnusTbTeigiReload;
    QMenu* PopupMenu2;
    QAction* mnusCopyName;
    QMenu* mnusMakeSql2;
    QAction* mnusMakeSql2Izon;
    QAction* mnusDepen;
    QAction* mnusSqlTeigiOut;
    QMenu* mnusSqlOutSousa;
    QAction* mnusSqlComplile;
    QMenu* popField;
    QAction* msnusCopyFieldName;
    QAction* msnusSetAlias;
    QAction* msnusSetFdFavorite;

protected:
    void FormShow() override;
    void FormClose() override;
    void FormResize() override;

private:
    void BuildLayout();
    void BuildMenus();
    // The objects' temporary own-SQL files of this run.
    void DeleteTmpSqlFiles();
    void FreeLists();

    // ---- the window's state ----
    bool scrollSetting_ = false;               // scroll bars being recomputed
    std::unique_ptr<CMyFile> workFile_;        // marks file, own-SQL preview
    int wheelPane_ = 0;                        // 0 object list, 1 detail pane
    std::uint8_t loggedIn_ = 0;                // gates the saves at close
    bool closed_ = false;                      // FormClose ran
    std::unique_ptr<CMyLine> objList_;         // OBJ_REC items
    std::vector<int> visibleObj_;              // filtered view: list indexes
    int selRow_ = -1;
    std::array<TAB_REC, 6> tabStates_{};
    std::array<int, 10> objWidths_{};
    int objResizeCol_ = -1;
    int objResizeX_ = 0;
    std::u16string shownObjName_;              // "" forces a reload of the detail pane
    std::unique_ptr<CMyLine> fdCache_;         // FD_REC items
    std::vector<int> visibleFd_;
    int fdFirst_ = 0;
    int fdLast_ = -1;
    int fdSelRow_ = -1;
    std::array<int, 10> fdWidths_{};
    int fdResizeCol_ = -1;
    int fdResizeX_ = 0;
    std::unique_ptr<CMyLine> textPool_;        // the detail cache's strings
    std::array<QWidget*, kDataSlots> dataForms_{};  // owned as Qt children
    int keyRouting_ = 0;                       // Up/Down in a filter edit: 0 none, 1 objects, 2 details
    std::u16string exePath_;
};

// The main window of the run; made by the program entry, owned there.
extern TfrmMain* frmMain;

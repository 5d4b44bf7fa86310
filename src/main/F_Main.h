// The main window: owns the run's state (the settings object, the object
// list, the detail pane's cache, the data-window slots), settles the working
// folder, logs in to a project, and at the end saves what the run changed
// and frees what it made.
//
// Units: F_Main.cpp (life cycle, login, File and Help commands),
// F_MainLayout.cpp (components, tool bar, menus), F_MainObjList.cpp (object
// list: loading, marks, filter), F_MainObjPane.cpp (object pane),
// F_MainFdList.cpp (detail cache, previews, aliases, marks), F_MainFdPane.cpp
// (detail pane: drawing, filter, selection, copying), F_MainOpen.cpp (opening
// objects in data windows), F_MainSqlForm.cpp (the SQL window's opening),
// F_MainTeigi.cpp (definition files, the line-mode client's compile, reading
// definitions again), F_MainMySql.cpp (own-SQL list and services),
// F_MainInfo.cpp (information SQL, dependency runs, error log),
// F_MainTools.cpp (the column list window, the options dialog and the colour
// push to the data windows).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/FdCache.h"
#include "core/ObjList.h"
#include "core/ObjRec.h"
#include "dbclient/ConsoleTools.h"
#include "dialogs/MainHost.h"
#include "model/ObjType.h"
#include "platform/Form.h"
#include "platform/Input.h"
#include "platform/Services.h"

class Canvas;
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
class QPlainTextEdit;
class QScrollBar;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;
class QWheelEvent;
class ToolScratch;

// The project folder as the shell opens it: without its trailing separator.
std::u16string ProjectFolderForShell();

// The data and SQL windows reach the main window only through MainHost.
class TfrmMain : public VelmoMainWindow, public MainHost {
public:
    static constexpr int kDataSlots = 5;
    static constexpr int kObjPaneHeight = 152;  // the object pane's design height (Panel2)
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
    // Writes every own SQL of the list to "mylist.lst" (a new file that
    // replaces the old one when complete); false after the notice.
    bool SaveMyList();
    // The refilter of the object list (every change of the list ends here).
    // The filter edit's own changes refilter through a compact copy of the
    // names and comments that the last direct call made: a change of a name or
    // comment must end in this call, not in a change of the edit's text.
    void txt_FilterChange();
    void SetFdHScroll();
    void SetFdVScroll();
    void SetObjHScroll();
    void SetObjVScroll();
    void SaveObjMark(int tab);

    // ---- object list: loading, marks and filter (F_MainObjList.cpp) ----
    // The kind's type name ("TABLE" ... "DBLINK", "MY"; "" for other numbers).
    std::u16string GetObjTypeName(int type) const;
    int DeleteObjType(int type);
    void LoadObjList(int t1, int t2 = -1, int t3 = -1, int t4 = -1);
    void LoadTabObj(bool forced);
    void tbt_RequeryClick();
    void tab_ObjChanging(bool& allowChange);
    void tab_ObjChange();
    void cbo_EtcChange();
    static bool IsMatch(std::u16string_view text, std::u16string_view filter);
    void chk_FilterFavoriteClick();
    void mnusTbFavoriteClick();
    void PopupMenuTablePopup();
    // The record of the selected row; nullptr (with ask: after the notice).
    OBJ_REC* GetSelObj(bool ask);
    int GetObjVisibleCount() const { return static_cast<int>(visibleObj_.size()); }
    int GetObjSelRow() const { return selRow_; }
    // The list index of a visible row; -1 outside the visible rows.
    int GetObjVisibleIndex(int row) const {
        return row >= 0 && row < GetObjVisibleCount() ? visibleObj_[static_cast<std::size_t>(row)] : -1;
    }
    const TAB_REC& GetTabState(int tab) const { return tabStates_.at(static_cast<std::size_t>(tab)); }

    // ---- object pane: drawing, selection and input (F_MainObjPane.cpp) ----
    void pai_ObjPaint(Canvas& dc);
    int GetObjColCount() const;
    int GetObjWidth(int col) const { return objWidths_.at(static_cast<std::size_t>(col)); }
    void DrawObjSel(int row, bool eraseOld);
    void SelectObj(int row);
    void pai_ObjMouseDown(Qt::MouseButton button, int shift, int x, int y);
    void pai_ObjMouseMove(int shift, int x, int y);
    void pai_ObjMouseUp(Qt::MouseButton button, int shift, int x, int y);
    void scr_RightChange();
    void scr_BottomChange();
    void FormMouseWheelDown(bool& handled);
    void FormMouseWheelUp(bool& handled);
    bool MoveObjSel(int step);
    void txt_FilterKeyDown(int& key, int shift);
    void txt_FilterKeyPress(char16_t& ch);
    void Panel1MouseMove();
    void tab_ObjMouseMove();
    std::u16string CopyObjName(bool toClipboard);
    void mnusCopyNameClick();

    // ---- detail pane: column cache, previews, aliases and marks (F_MainFdList.cpp) ----
    void ClearFdCache();
    // 0 shown (or already shown); the negative result of opening the saved SQL's file.
    int LoadMySqlText(std::u16string_view name);
    void LoadFdList(OBJ_REC* rec);
    void LoadSourceText(OBJ_REC* rec, int bothParts);
    void LoadEtcDetail(std::u16string_view name);
    // The pane shows no object any more (the object list lost its selection):
    // the shown name, the rows and the selection go too, so that clicks,
    // copies, aliases and marks act on nothing rather than on columns no
    // longer shown; the next selection loads its object.
    void ClearFdShown();
    // The record of a visible row; nullptr (with ask: after the notice).
    FD_REC* GetFd(int row, bool ask);
    // Sets the alias of a visible row's column (not saved); true when set.
    bool SetFdAlias(int row, std::u16string_view alias);
    // Writes the object's aliases and marks to its local file: 0, or -1 after the notice.
    int SaveFdLocal(const OBJ_REC* rec);
    void msnusSetAliasClick();
    void msnusSetFdFavoriteClick();
    void popFieldPopup();
    // At most n characters of source.
    static std::u16string StrCopyN(std::u16string_view source, int n);
    // The text starts with the prefix (an empty prefix matches).
    static bool IsHead(std::u16string_view text, std::u16string_view prefix);
    // The shown object's range of the cache, the visible rows, the selection.
    const std::u16string& GetShownObjName() const { return shownObjName_; }
    int GetFdFirst() const { return fdFirst_; }
    int GetFdLast() const { return fdLast_; }
    int GetFdVisibleCount() const { return static_cast<int>(visibleFd_.size()); }
    int GetFdSelRow() const { return fdSelRow_; }
    // The cache index of a visible row; -1 outside the visible rows.
    int GetFdVisibleIndex(int row) const {
        return row >= 0 && row < GetFdVisibleCount() ? visibleFd_[static_cast<std::size_t>(row)] : -1;
    }
    // A text of the pool (entry 0: the empty text).
    std::u16string_view GetPoolText(int index) const;
    int GetFdCacheCount() const;

    // ---- detail pane: drawing, filter, selection and copying (F_MainFdPane.cpp) ----
    void pai_FieldPaint(Canvas& dc);
    // The text of a grid cell of a cache record (columns No, name with its key
    // mark, type, size, comment; the alias is drawn apart).
    std::u16string FdCellText(int index, int col) const;
    int GetFdColCount() const;
    int GetFdWidth(int col) const { return fdWidths_.at(static_cast<std::size_t>(col)); }
    void DrawFdSel(int row, bool eraseOld);
    void scr_RightFieldChange();
    void scr_BottomFieldChange();
    void pai_FieldMouseDown(Qt::MouseButton button, int shift, int x, int y);
    void pai_FieldMouseMove(int shift, int x, int y);
    void pai_FieldMouseUp(Qt::MouseButton button, int shift, int x, int y);
    void pai_FieldDblClick();
    void txt_FilterFieldChange();
    void txt_FilterFieldKeyDown(int& key, int shift);
    void txt_FilterFieldKeyPress(char16_t& ch);
    bool MoveFdSel(int delta);
    std::u16string CopyFdName(int mode, bool toClipboard);
    void msnusCopyFieldNameClick();
    void Panel6MouseMove();

    // ---- opening objects in data windows (F_MainOpen.cpp) ----
    RunResult OpenDataForm(int slot, std::u16string_view owner, bool newSheet, OBJ_TYPE type, std::u16string_view alias,
                     std::u16string_view name);
    // The window slot and tab of the open sheet of the login user, if any.
    std::optional<SheetPlace> FindDataSheet(std::u16string_view name, OBJ_TYPE type) override;
    void OpenObj(int row, bool newSheet);
    void pai_ObjDblClick();
    void mnusDataViewClick();
    // Writes the pending rows of every open data window; false when a write
    // failed (that row stays pending and the caller stops).
    bool CommitDataForms();
    // The SQL window for a stored or a new SQL that last ran as kind
    // (F_MainSqlForm.cpp).
    void OpenSqlForm(std::u16string_view name, std::u16string_view fileName, SqlKind kind,
                     std::optional<std::u16string_view> text, bool saveDefault, bool isNew) override;

    // ---- definition files and the compile (F_MainTeigi.cpp) ----
    // Column-list line width of the table, view and synonym writers.
    static constexpr int kTeigiLineWidth = 120;
    void mnusTbTeigiOutClick();
    void mnusSqlTeigiOutClick();
    // Opens a written definition file as the TOOL-ON option says.
    void OpenTeigiSql(std::u16string_view path);
    void mnusSqlComplileClick();
    void mnusTbTeigiReloadClick();
    void PopupMenu2Popup();
    // Starts a program detached with its arguments (no shell); tests replace
    // it to see or run what would start. False when it could not start.
    using ProgramStarter = std::function<bool(std::u16string_view program, const std::vector<std::u16string>& arguments)>;
    void SetProgramStarter(ProgramStarter starter) { starter_ = std::move(starter); }
    // The private folder of the console tools' login files (empty until used).
    std::u16string GetToolScratchFolder() const;

    // ---- column list and options (F_MainTools.cpp) ----
    void cmd_ColSelectClick();
    void mnuFileOptionClick();
    // Hands the sheet colours 0-3 of the settings to every open data window
    // and repaints it.
    void PushSheetColors();

    // ---- table dump and restore (F_MainDump.cpp) ----
    void mnusSimpleExpClick();
    void mnusSimpleImpClick();
    void mnusImpExpLogClick();
    // The export or import tool in its terminal, ready to start: its private
    // parameter file written, the tool and a terminal found. Nothing, with
    // the reason in failure, when it cannot start.
    std::optional<Launch> PrepareDumpTool(ConsoleTool tool, const std::vector<std::u16string>& parameters,
                                          std::u16string& failure);
    bool StartDumpTool(const Launch& launch, std::u16string& failure);
    // Why the dump cannot give the table back, as the import's notice; empty
    // when it can. The stand-in's dump must hold exactly this table of the
    // login user and name only columns the table still has (its head, read at
    // once), and be complete (its rows, end marker and counts, read through
    // behind the progress window, which owner owns; stopped there, the import
    // stops); a real server's dump must not be empty. The dump is read a line
    // at a time: its size does not matter.
    std::u16string DumpRefusal(std::u16string_view path, std::u16string_view table, QWidget* owner) const;
    // The import tool empties the table itself, in the transaction that loads
    // it (the embedded store's tool); a real server's tool only adds rows.
    bool DumpToolEmptiesTable() const;

    // The data window of a slot (none: nullptr); set by the data-window services.
    QWidget* GetDataForm(int slot) const;
    void SetDataForm(int slot, QWidget* form);
    // Pastes the clipboard's lines into the memo as a comma list (tag 1 bare,
    // any other quoted).
    void PasteFmt(QPlainTextEdit* memo, int tag) override;

    // ---- own-SQL list and the SQL window's services (F_MainMySql.cpp) ----
    // Runs a registered own SQL: action SQL through the data module (done or
    // failed), a SELECT into a data window (OpenDataForm's result); an open
    // sheet of the old name is re-read in place. An empty file name is the name.
    RunResult RunMySql(std::u16string_view oldName, std::u16string_view name, bool action,
                 std::u16string_view fileName = {}) override;
    // Renames the own SQL of the old name, or appends a new one; with
    // registerOnly an open sheet of the old name takes the new name too.
    void SetMySql(std::u16string_view oldName, std::u16string_view newName, bool registerOnly) override;
    // How the entry's SQL last ran.
    void SetMySqlKind(std::u16string_view name, SqlKind kind) override;
    // No own SQL, no open own-SQL sheet and no saved SQL file has the name
    // (a file left by a run that ended before its list entry was written
    // counts); the file keptFile, the caller's own, does not count.
    bool IsNewMySqlName(std::u16string_view name, std::u16string_view keptFile) override;
    bool IsNewMySqlName(std::u16string_view name) { return IsNewMySqlName(name, {}); }
    // An entry of that type has the name, or an open own-SQL sheet shows it.
    bool IsMySqlNameUsed(std::u16string_view name, int type);
    // The names offered for a new SQL ("新規SQL", "新規SQL2", ...) and for a
    // temporary one ("一時SQL%d" above the temporary counter).
    std::u16string ProposeNewSqlName();
    std::u16string ProposeTmpSqlName();
    void tbt_NewSqlClick();
    void mnusDelSqlClick();
    void mnusUpSqlClick();
    void mnusDownSqlClick();
    // Exchanges the selected own SQL with its neighbour; true when moved.
    bool MoveMySql(int step);
    void mnusSqlSortUpClick();
    // Puts the visible own SQLs in ascending order of name; true when sorted.
    bool SortMySql();
    void PopupMenu1Popup();

    // ---- information SQL, dependency runs, object list window (F_MainInfo.cpp) ----
    // The query of a "情報(&D)" item (by its tag) as a temporary SQL.
    void mnuDataTableListClick(int tag);
    void mnusMakeSqlIzonClick();
    void mnusMakeSqlFieldClick();
    void mnusDepenClick();
    void tbt_ObjListClick();
    // "VelmoErr.log" of the working folder in the text viewer.
    void ShowErrLog();
    void mnuHelpErrLogClick();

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
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;
    void FormResize() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void BuildLayout();
    void BuildMenus();
    // The objects' temporary own-SQL files of this run.
    void DeleteTmpSqlFiles();
    void FreeLists();
    // Binds the object list's components to their handlers (F_MainObjPane.cpp).
    void BindObjList();
    // The refilter; fromEdit: the filter text changed, the list did not.
    void RefilterObjList(bool fromEdit);
    // Rows of the object pane that fit, the first shown row.
    int ObjRowsFit() const;
    int ObjTopRow() const;
    // The column whose right header edge is at x (within a grip), or -1.
    int ObjHeaderEdgeAt(int x) const;
    // Binds the open actions of the object list (F_MainOpen.cpp).
    void BindOpenObj();
    // Binds the detail pane's components to their handlers (F_MainFdPane.cpp).
    void BindFdList();
    // Binds the column list button and the options commands (F_MainTools.cpp).
    void BindTools();
    // Geometry of the detail pane: header height, rows that fit below it, the
    // first shown row, the visible row at y (may be outside the rows), the
    // header edge near x (-1: none).
    int FdHeaderHeight() const;
    int FdRowsFit() const;
    int FdTopRow() const;
    int FdRowAt(int y) const;
    int FdEdgeAt(int x) const;
    // The cache and the pool exist (from FormCreate until the lists are freed).
    bool HasFdCache() const;
    // Reads a table's columns into a new run of the cache; false after a
    // failure, whose text is in error.
    bool ReadFdColumns(OBJ_REC& rec, std::u16string& error);
    // The preview rows 0..n-1 become the visible rows.
    void ShowPreviewRows(int n);
    // Binds the definition-file commands (F_MainTeigi.cpp).
    void BindTeigi();
    // Binds the dump commands (F_MainDump.cpp).
    void BindDump();
    // Binds the own-SQL list's commands (F_MainMySql.cpp) and the information
    // and dependency commands (F_MainInfo.cpp).
    void BindMySql();
    void BindInfo();
    // The list changed under the filter's compact copy (a move, a sort, a
    // rename): the next refilter makes the copy again.
    void ObjListChanged() { objIndexFor_ = -1; }
    // An own SQL was entered, renamed, removed, moved or given its kind: the
    // list file follows at once, so that a program that never closes (killed,
    // crashed) keeps every registered SQL.
    void MyListChanged();
    // Writes the dependency list file of the names and runs it into a data
    // window; failed when the file could not be written (after the notice).
    RunResult RunDependency(const std::vector<std::u16string>& names);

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
    QMenu* objPopup_ = nullptr;                // pop-up of the current tab on pai_Obj
    bool objListReady_ = false;                // the first refilter made the visible rows
    ObjSearchIndex objIndex_;                  // names and comments as the filter reads them
    int objIndexFor_ = -1;                     // list count when objIndex_ was made
    WheelSteps wheelSteps_;                    // wheel notches of the form
    std::unordered_map<std::u16string, int> markEdits_;  // marks toggled since the last save: name -> mark
    ProgramStarter starter_;                   // editors, the desktop's opener, console tools
    std::unique_ptr<ToolScratch> toolScratch_; // login files of the console tools; removed at close
};

// The data window: one or more sheets, one per tab of its tab strip. Each
// sheet is the record set of one TDB slot; the window owns one sheet painter
// and one in-place cell editor, which share one pane below the tab strip, and
// switching tabs rebinds the painter to another slot and restores that
// sheet's view from the tab's DATA_TAB_REC.
//
// Rules a reader must know before touching it:
//  - The tab strip and the tab records are parallel lists: tab i shows the
//    slot of record i. Only SetDB, closing a tab and a tab drag change them,
//    always together.
//  - Window coordinates are those of the client widget (below the menu bar):
//    the sheet stands at (0, SheetTop()) with the horizontal bar's width and
//    the vertical bar's height. The painter takes window coordinates; the
//    editor draws in the pane's own coordinates (window y - SheetTop()).
//  - guard_ is set only around the window's own changes of scroll positions,
//    tab index and tool-button state; the change handlers do nothing then.
//  - A pending row (the record set's edit buffer) is never dropped by the
//    window: closing a tab or the window, switching tabs (SelectTab, a click
//    on the strip), replacing, adding or re-reading a sheet, and starting a
//    paste, clear or delete job first end an open cell edit and write the
//    row (CommitPending); when the value is refused the editor stays open
//    with its text, when the write fails the row stays pending, and either
//    way the action stops.
//
// Units:
//   F_Data.cpp        life cycle and window services   (constructor ... SetColor, CommitPending)
//   F_DataLayout.cpp  components, tool bar, menus and the placing of the panes
//   F_DataTabs.cpp    binding sheets to tabs, tab strip, scroll bars, status bar
//                                                        (SetDB ... ShowStatus)
//   F_DataInput.cpp   editing, keys, mouse, wheel, scroll bars and the drag timer
//                                                        (EditStart ... tbtn_EditClick)
//   F_DataCmd.cpp     the sheet commands: copy, re-read, export, sort, frozen
//                     columns, the saved SQL and the filter builder, the
//                     enabling of the File menu and the pop-up menus, and the
//                     binding of every command below
//   F_DataCmdRows.cpp paste, delete, clear, delete all, the backup before a
//                     delete and the row jobs behind the progress window
//   F_DataCmdSql.cpp  the information queries (group, duplicates, min, max)
//   DataCmdText.cpp   the texts those commands build (paste scan, query text)
//   F_DataFind.cpp    the data and column searches, the cell viewer and the
//                     provisional keys                 (FindData ... mnuFileKariKeyClick)
#pragma once

#include <cstdint>
#include <functional>
#include <vector>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QPoint>
#include <utility>

#include "platform/Form.h"
#include "sheet/CMyDBDraw.h"
#include "sheet/DataTabRec.h"

class CMyDB;
class CMyEdit;
class MainHost;
class CMyLine;
class PaintBox;
class QAction;
class QFrame;
class QMenu;
class QScrollBar;
class QTimer;
class QToolBar;
class TfrmRunSql;

class TfrmData : public VelmoMainWindow {
public:
    // Design client size.
    static constexpr int kClientWidth = 576, kClientHeight = 402;
    static constexpr int kToolBarHeight = 28, kTabHeight = 26, kBarSize = 17;
    static constexpr int kTimerInterval = 700;  // the drag timer's design interval
    static constexpr int kTabDragStart = 5;     // pixels before a tab drag starts

    // host: the main window's services (nullptr: none); the filter builder
    // gets it too.
    explicit TfrmData(QWidget* owner, MainHost* host = nullptr);
    ~TfrmData() override;

    // ---- window services (F_Data.cpp, F_DataTabs.cpp) ----
    void SetWinNo(int no);
    int GetWinNo() const { return winNo_; }
    void SetDB(int slot, int newTab);
    bool SelectTab(int index);
    int GetTabDB(int index) const;
    int GetDBNo() const { return curSlot_; }
    void SetColor(int kind, std::uint32_t color);
    void SetScrollRight(int position);
    void ShowStatus(int fetch);
    void SaveTab();
    // The repaint of the window: the sheet at the scroll bars' position, then the editor.
    void FormPaint(int withHeader = 1);
    // Ends an open cell edit (storing its text) and writes every pending row
    // of the window's sheets (all tabs, or the current one); false when a
    // value or a write failed: the editor (for a refused value) or the row
    // stays, and the caller stops.
    bool CommitPending(bool allTabs);
    bool IsEditMode() const { return editMode_ != 0; }
    int TabCount() const;
    const DATA_TAB_REC* GetTabRec(int index) const;

    // ---- tab strip (F_DataTabs.cpp) ----
    void tab_MainChanging(bool& allowChange);
    void tab_MainChange();
    void tab_MainDrawTab(Canvas& dc, int index, const QRect& rect, bool active);
    void tab_MainMouseDown(Qt::MouseButton button, int shift, int x, int y);
    void tab_MainDragOver(int x, int y, bool& accept);
    void tab_MainDragDrop(int x, int y);
    void tab_MainEndDrag();
    void mnusTabDelClick();
    void mnuFileQuitClick();
    void mnuFileClick();

    // ---- editing, keys, mouse and scrolling (F_DataInput.cpp) ----
    void EditStart(bool keepText, bool byTyping, bool caretAtEnd);
    void EditFollow();
    bool EditEnd(bool commit);
    int EditCopy();
    void EditPaste();
    void ShowPopup(int x, int y);
    void FormKeyDown(int& key, int shift);
    void FormKeyPress(char16_t& ch);
    // Mouse positions in window coordinates.
    void FormMouseDown(Qt::MouseButton button, int shift, int x, int y);
    void FormMouseMove(int shift, int x, int y);
    void FormMouseUp(Qt::MouseButton button, int shift, int x, int y);
    void FormDblClick(int x, int y);
    void FormMouseWheelDown();
    void FormMouseWheelUp();
    void scr_RightChange();
    void scr_BottomChange();
    void Timer1Timer();
    void tbtn_EditClick();

    // ---- commands ----
    // Binds a menu item or tool button to its handler. A command without a
    // handler stays disabled; EnableCommand enables only bound commands.
    void BindCommand(QAction* action, std::function<void()> handler);
    void EnableCommand(QAction* action, bool on);

    // ---- sheet commands (F_DataCmd.cpp, F_DataCmdRows.cpp, F_DataCmdSql.cpp) ----
    // True when the text is on the clipboard.
    bool CopyData(int withHeader, int withData, int withCaption);
    void mnusTabNameCopyClick();
    void PasteData();
    // A single pasted value into the cursor cell's edit buffer.
    void SetCellText(std::u16string_view text);
    void DeleteData();
    void mnusRecAllDelClick();
    void popRightDetPopup();
    void popRightColPopup();
    // 0 read again; -1 when the pending row or the read failed.
    int ReQuery();
    void tbtn_ExportClick();
    // 0 written (or no sheet); -1 after the notice when it could not be written.
    int BackupData();
    void SortData(int descending);
    void mnusColFixClick();
    void mnusMakeSqlGroupClick(int tag);
    void mnusMakeSqlMinClick(int tag);
    void tbtn_SqlClick();
    void mnuFileWhereClick();

    // ---- searches, cell viewer, provisional keys (F_DataFind.cpp) ----
    // Data search in the current sheet from the cursor, upwards (-1) or
    // downwards (1); the find dialog first when asked or when no search text
    // is stored (its answer then gives the direction).
    void FindData(bool withDialog, int direction);
    // The cursor to the next column, wrapping round to the cursor column
    // itself, whose name or alias contains the text; true when it moved there.
    bool FindField(std::u16string_view text);
    void mnuDataFindClick();
    void mnuDataFindDownClick();
    void mnuDataFindUpClick();
    void mnuFindFieldClick();
    void mnusDataDetailClick();
    void mnuFileKariKeyClick();
    // Provisional keys can be chosen: a table sheet without primary-key column.
    bool CanSetKariKey() const;

    // ---- state read by the main window and by tests ----
    CMyDBDraw* Painter() const { return draw_.get(); }
    CMyEdit* Editor() const { return edit_.get(); }
    CMyDB* CurrentDB() const { return curDB_; }
    int SheetTop() const;  // window y of the sheet's top edge
    int TimerInterval() const;
    const EDIT_CELL_REC& GetEditCell() const { return editCell_; }

    // ---- components ----
    QWidget* Client;  // the client area: window coordinates are its own
    QToolBar* ToolBar1;
    QAction* tbtn_Edit;
    QAction* tbtn_Requery;
    QAction* tbtn_Where;
    QAction* tbtn_Sql;
    QAction* tbtn_Find;
    QAction* tbtn_FindField;
    QAction* tbtn_Export;
    TabControl* tab_Main;
    PaintBox* pai_Sheet;  // the sheet and the editor draw here
    QScrollBar* scr_Right;
    QFrame* Panel1;
    QScrollBar* scr_Bottom;
    QFrame* Panel2;
    StatusBar* StatusBar1;
    QTimer* Timer1;

    QMenu* mnuFile;
    QAction* mnuFileKariKey;
    QAction* mnuFileExport;
    QAction* mnuFileQuit;
    QMenu* mnuData;
    QAction* mnuFileReQuery;
    QAction* mnuFileWhere;
    QAction* mnuFileSql;
    QAction* mnuDataFind;
    QAction* mnuDataFindDown;
    QAction* mnuDataFindUp;
    QAction* mnuFindField;
    QAction* mnuDataSortAsc;
    QAction* mnuDataSortDesc;

    QMenu* popRightCol;
    QAction* mnusTitleHeadOnCopy;
    QAction* mnusHeadOnCopy;
    QAction* mnusCopy;
    QAction* mnusFieldNameCopy;
    QMenu* mnusMakeSql;
    QAction* mnusMakeSqlGroup;
    QAction* mnusMakeSqlHaving;
    QAction* mnusMakeSqlMin;
    QAction* mnusMakeSqlMax;
    QAction* mnusDataSortAsc;
    QAction* mnusDataSortDesc;
    QAction* mnusColFix;
    QMenu* popRightDet;
    QAction* mnusTitleHeadOnCopyDet;
    QAction* mnusHeadOnCopyDet;
    QAction* mnusCopyDet;
    QAction* mnusRecDel;
    QAction* mnusRecAllDel;
    QAction* mnusDataDetail;
    QMenu* PopupMenu2;
    QAction* mnusTabDel;
    QAction* mnusTabNameCopy;

    // The filter of the export dialog.
    static constexpr std::u16string_view kSaveFilter =
        u"タブ区切りのテキストファイル(*.txt)|*.txt|全てのファイル(*.*)|*.*";

protected:
    void FormCreate();
    void FormShow() override;
    void FormResize() override;
    void FormCloseQuery(bool& canClose) override;
    void FormClose() override;

private:
    // ---- layout (F_DataLayout.cpp) ----
    void BuildLayout();
    void BuildMenus();
    void BindEvents();
    // Places the panes in the client area as their alignment does.
    void PlacePanes();

    // ---- helpers ----
    // Binds the searches, the cell viewer and the provisional keys (F_DataFind.cpp).
    void BindFindCommands();
    // The cursor to a found cell, the scroll bars, the editor and the status
    // following; false when the move was refused.
    bool MoveToFound(int col, int row);
    // The command bindings of the sheet commands (F_DataCmd.cpp).
    void BindSheetCommands();
    bool HasSelectedTab() const;
    std::u16string TabCaption() const;
    // No filter lines, no row limit, fetch neither interrupted nor stopped by a row it could not read.
    bool IsCompleteSheet() const;
    // Runs a paste, clear or delete job behind the progress window, once the
    // open cell edit and the pending row are written (CommitPending), so that
    // the job's transaction and its questions cover the job's rows alone:
    // nullopt when that write was refused (nothing ran), else whether the
    // job was rolled back.
    std::optional<bool> RunRowJob(const std::function<void(TfrmRunSql&)>& setJob);
    // The end of a command that changed rows: a re-read after a rolled-back
    // job, else the bar, the cursor inside the rows, repaint and status.
    void AfterRowChange(bool rolledBack);
    // Deletes the whole rows r1..r2 of the selection (DeleteData).
    void DeleteWholeRows(int r1, int r2);
    // Edit mode on binding a sheet or showing a tab (the rules of SetDB and tab_MainChange).
    void EnableWhereSql();
    // Scroll bars take the view's top row and left column, under the guard.
    void SetScrollPos(int leftCol, int topRow);
    // Menus, tool buttons and the tab strip while a cell is edited.
    void SetEditingLock(bool editing);
    void StopDragTimer();

    // ---- the window's state ----
    MainHost* host_ = nullptr;             // the main window's services (not owned)
    int winNo_ = 0;                        // window slot 0-4
    std::unique_ptr<CMyDBDraw> draw_;      // the sheet painter
    std::unique_ptr<CMyEdit> edit_;        // the cell editor
    std::unique_ptr<CMyLine> tabs_;        // DATA_TAB_REC per tab, in tab order
    int curSlot_ = 0;                      // TDB slot shown
    CMyDB* curDB_ = nullptr;               // its record set (owned by TDB)
    int dragX_ = 0, dragY_ = 0;            // selection drag outside the cells
    int prevDragX_ = 0, prevDragY_ = 0;    // at the previous timer tick
    bool rightEnabled_ = true;             // scroll bars' Enabled while a cell is edited
    bool bottomEnabled_ = true;
    EDIT_CELL_REC editCell_;               // the cell being edited or followed
    std::uint8_t editMode_ = 0;            // edit mode on
    std::uint8_t sortedBefore_ = 0;        // a local sort of this sheet was made
    bool guard_ = false;                   // the window changes its own bars, tabs, buttons
    int dropTarget_ = -1;                  // tab under the mouse in a tab drag
    int changeFrom_ = 0;                   // tab index before a tab change
    int rightMax_ = 0;                     // the vertical bar's maximum as last set (rows + 1)
    int keyShift_ = 0;                     // shift state of the key stroke being typed
    QPoint lastMouse_;                     // the last mouse position on the sheet
    std::vector<std::pair<QAction*, bool>> lockedCommands_;  // commands resting while a cell is edited
};

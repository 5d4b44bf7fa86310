// The SQL window (one always-on-top instance, frmSql): the user writes one
// own SQL, names it, registers it and runs it. The main window fills it
// through the setters and shows it; closing only hides it.
//
// The memo txt_Sql is worked in lines (blocks) and columns: a line break is
// one character here, and every line list the window reads or writes ends
// without an empty last line.
//
// Units: F_Sql.cpp (life cycle, state, error log, test run), F_SqlLayout.cpp
// (components, menus, bindings), F_SqlRegist.cpp (registering and running),
// F_SqlEdit.cpp (line number, templates, help, formatting and its undo,
// indentation, Tab, formatted paste).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "model/SqlKind.h"
#include "platform/Form.h"

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class MainHost;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class StatusBar;

class TfrmSql : public VelmoDialog {
public:
    static constexpr int kClientWidth = 583;
    static constexpr int kClientHeight = 325;
    static constexpr int kMaxName = 60;        // name box limit
    static constexpr int kMaxLineChars = 1000; // longest line registered or indented
    static constexpr int kDefaultTabWidth = 4;
    static constexpr int kMaxTabWidth = 8;
    static constexpr int kFormSlot = 2;        // its rectangle in the settings

    explicit TfrmSql(QWidget* owner = nullptr);
    ~TfrmSql() override;

    // The main window's services (nullptr: none), handed over by whoever makes
    // the window and taken back before the host ends.
    void SetHost(MainHost* host) { host_ = host; }

    // ---- window state, set by the opener before the window is shown ----
    void SetKeepText(bool keep) { keepText_ = keep; }
    void SetNewFlag(bool isNew) { newFlag_ = isNew; }
    void SetSqlName(std::u16string_view name) { sqlName_ = name; }
    void SetFileName(std::u16string_view name) { fileName_ = name; }
    void SetSaveFlag(bool save) { saveFlag_ = save; }
    void SetSqlKind(SqlKind kind) { sqlKind_ = kind; }

    bool GetKeepText() const { return keepText_; }
    bool GetNewFlag() const { return newFlag_; }
    const std::u16string& GetSqlName() const { return sqlName_; }
    const std::u16string& GetFileName() const { return fileName_; }
    bool GetSaveFlag() const { return saveFlag_; }
    SqlKind GetSqlKind() const { return sqlKind_; }
    int GetTabWidth() const { return tabWidth_; }
    bool GetUndoAvailable() const { return undoAvailable_; }

    // ---- register and run (F_SqlRegist.cpp) ----
    // mode 1 registers and runs ("DB実行"), mode 0 only registers.
    void RegistSql(int mode);
    void cmd_OkClick() { RegistSql(1); }
    void cmd_SaveClick() { RegistSql(0); }
    void cmd_CancelClick() { close(); }
    void mnuFileQuitClick() { close(); }
    void chk_SaveClick();

    // ---- life cycle and small commands (F_Sql.cpp) ----
    void FormCreate();
    // "VelmoErr.log" of the working folder into the log pane, after a failed
    // run. A run that stopped without rewriting the log (a value the data
    // window refused, no free sheet) empties the pane instead: an earlier
    // error is never shown as this run's; the run's own notice said why.
    void ShowErrLog();
    // True when the line begins with the text (no blanks skipped).
    static bool IsHead(std::u16string_view line, std::u16string_view text);
    void mnuEditSelAllClick();
    void mnuEditClick();
    void mnuEditRunSqlClick();

    // ---- editing aids (F_SqlEdit.cpp) ----
    void ShowLineNo();
    void txt_SqlClick() { ShowLineNo(); }
    void txt_SqlKeyUp(int key, int shift);
    // Tab and Shift+Tab taken in the memo's key handling.
    void txt_SqlKeyDown(int& key, int shift);
    // Tab or Shift+Tab moved the focus out anyway: back into the memo and
    // the Tab action.
    void txt_SqlExit(Qt::FocusReason reason);
    // The line range of the selection; false for an empty memo.
    bool GetSelLines(int& first, int& last) const;
    // Refuses a line over 1000 characters, else writes the undo copy.
    bool SaveUndo();
    void AddLeftSpace(int first, int last, int n);
    void DelLeftSpace(int first, int last);
    // The text in the ANSI code page (in the window's reused buffer) and its byte length.
    std::string_view ToAnsi(std::u16string_view text, int& byteLength);
    bool InsertTabSpace();
    void mnuEditSeikeiClick();
    void mnuEditSeikeiRunClick();
    void mnuEditSeikeiRetClick();
    void mnuEditSeikeiYohakuAddClick();
    void mnuEditSeikeiYohakuClick();
    void mnuEditPasteAClick(int tag);
    void mnuHelpSysTitleClick(int tag);
    void mnuHelpHelpClick();
    // The template line of a Tag (empty for none).
    static std::u16string TemplateLine(int tag);
    // The memo's lines (a line break at the end makes no empty line).
    std::vector<std::u16string> GetLines() const;
    void SetLines(const std::vector<std::u16string>& lines);

    // Components.
    QMenuBar* MainMenu1;
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* txt_Name;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Save;
    QPushButton* cmd_Cancel;
    QCheckBox* chk_Save;
    QSplitter* Splitter1;
    QPlainTextEdit* txt_Sql;
    QPlainTextEdit* mem_Log;
    StatusBar* StatusBar1;

    // Menus.
    QMenu* mnuFile;
    QAction* mnuFileQuit;
    QMenu* mnuEdit;
    QAction* mnuEditSelAll;
    QMenu* mnuEditSeikei;
    QAction* mnuEditSeikeiRun;
    QAction* mnuEditSeikeiYohakuAdd;
    QAction* mnuEditSeikeiYohaku;
    QAction* mnuEditSeikeiRet;
    QMenu* mnuEditPaste;
    QAction* mnuEditPasteA;
    QAction* mnuEditPasteB;
    QAction* mnuEditRunSql;
    QMenu* mnuHelp;
    QMenu* mnuHelpSys;
    QAction* mnuHelpSysTitle;
    QAction* mnuHelpSysFieldMax;
    QMenu* N2;
    QAction* mnuHelpHensuTxt;
    QAction* mnuHelpHensuNum;
    QAction* mnuHelpHensuDate;
    QAction* mnuHelpHelp;

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // ---- layout (F_SqlLayout.cpp) ----
    void BuildLayout();
    void BuildMenus();
    void BindEvents();

    // The SQL of the file name (the name when empty) into the memo after its "--&&SQL" line.
    void LoadSqlFile();
    // Removes the saved SQL file a failed run left outside the list.
    void DropUnlistedFile();
    // The project's tab width, 1..8 (another value counts as 4).
    void ReadTabWidth();
    // The Tab key's action: blanks at the caret, or indent / unindent of the selection.
    void TabAction(bool shift);
    // Writes the lines to the undo copy; true when written.
    bool WriteUndo(const std::vector<std::u16string>& lines);
    // Indent (true) or unindent of the selection's lines, or of all lines.
    void ShiftLines(bool add);

    // ---- the steps of RegistSql (F_SqlRegist.cpp) ----
    // Each step that can refuse shows why and returns false: the registration stops.
    struct Regist;                          // what the registration has found out so far
    // The name and the lines (their length, the reserved "--&&").
    bool ReadRegistText(Regist& r);
    // The old name; names the list keeps for itself; a new name must be free.
    bool CheckRegistName(Regist& r);
    // The saved SQL file's name; a temporary SQL stays out of the list.
    void ChooseRegistFile(Regist& r);
    // Before a run: the analysis, the refused mixes and the questions.
    bool PlanRegistRun(Regist& r);
    // Writes the new file; the old name's sheet layout follows the name.
    bool WriteRegistFile(Regist& r);
    // The run: the analysed action SQL here, any other through the host.
    bool RunRegistered(Regist& r);
    // The list, the old name's file, and what the window now shows.
    void FinishRegist(Regist& r);

    MainHost* host_ = nullptr;   // the main window's services (not owned)
    bool newFlag_ = false;       // the SQL has not been registered yet
    bool keepText_ = false;      // the opener put the text into txt_Sql: neither clear it nor read the file
    bool saveFlag_ = true;       // initial state of "保存する"
    SqlKind sqlKind_ = SqlKind::NotRun;  // how the list says it last ran
    std::u16string sqlName_;     // name in the own-SQL list and in open sheets
    std::u16string fileName_;    // name part of its saved SQL file
    std::u16string unlistedFile_;  // saved SQL file this window wrote for a run that failed (not in the list yet)
    bool undoAvailable_ = false; // an undo copy was written by this window
    int shownSql_ = 0;           // counts the shows: which SQL the window holds
    int undoSql_ = -1;           // the show whose SQL the undo copy holds
    int tabWidth_ = kDefaultTabWidth;  // blanks per indentation step and tab position
    std::string ansiBuffer_;     // reused ANSI conversion buffer, freed on close
    int runLogs_ = -1;           // the data module's log rewrites as the last run began; -1 none yet
};

// The SQL window of the run; made by the program entry, owned there.
extern TfrmSql* frmSql;

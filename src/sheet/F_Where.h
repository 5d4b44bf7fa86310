// The filter and sort builder of a table, view or synonym sheet: the WHERE
// lines and the database sort keys that the next read of the sheet uses.
// The dialog reads the sheet's condition list when it is shown and rewrites
// it only on "DB読込" (result 1); the data window then reads the sheet again.
// Below the free-text memo a grid lists the sheet's columns: a condition
// typed beside a column becomes a WHERE line with its quoting and date
// conversion, and a double click in a sort cell adds a sort key.
//
// Grid rows are numbered as the builder numbers them: row 0 is the title row
// (the grid's header), row r (1 .. column count) is column r - 1.
#pragma once

#include <QTableWidget>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Form.h"

class CMyDB;
class CMyLine;
class MainHost;
class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QToolButton;

// The condition grid. A cell's open editor is written back to its cell when
// the user leaves it; CommitEdit does it from code (a button pressed while
// the user still types).
class WhereGrid : public QTableWidget {
public:
    using QTableWidget::QTableWidget;
    void CommitEdit();
    // The editor of this column is open whenever one of its cells is current.
    void SetAlwaysEditColumn(int col) { alwaysEditColumn_ = col; }

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    int alwaysEditColumn_ = -1;  // -1: none
};

class TfrmWhere : public VelmoDialog {
public:
    static constexpr int kMaxSortKeys = 10;
    static constexpr int kColCondition = 2;  // grid columns
    static constexpr int kColAsc = 3;
    static constexpr int kColDesc = 4;

    // host: the main window's services for the formatted paste (nullptr: none).
    explicit TfrmWhere(QWidget* owner = nullptr, MainHost* host = nullptr);
    ~TfrmWhere() override;

    // Binds the record set and its condition list (made when the sheet has
    // none), fills the grid, and keeps the cursor column as the initial row
    // when it lies within the columns.
    void SetData(CMyDB* db, int cursorCol);
    // 1 when "DB読込" rewrote the lines, 0 otherwise.
    int GetResult() const { return result_; }

    // The memo's lines as the condition list takes them (a line end after the
    // last line makes no empty line).
    std::vector<std::u16string> GetMemoLines() const;
    void SetMemoLines(const std::vector<std::u16string>& lines);
    // The sort keys: 1-based column numbers and their descending flags.
    int GetSortCount() const { return sortCount_; }
    int GetSortCol(int i) const { return sortCol_.at(static_cast<std::size_t>(i)); }
    bool IsSortDesc(int i) const { return sortDesc_.at(static_cast<std::size_t>(i)) != 0; }
    bool IsUnapplied() const { return unapplied_ != 0; }
    // The condition cell of a grid row (1 .. column count).
    std::u16string GetCondition(int row) const;
    void SetCondition(int row, std::u16string_view text);
    // The condition aid's height (the splitter's lower pane).
    int GetPanel3Height() const;
    void SetPanel3Height(int height);

    void FormCreate();
    void AddWhereLine(int row);
    void ShowSort();

    // Handlers.
    void cmd_OkClick();
    void cmd_ClearClick();
    void chk_NoWhereClick();
    void cmd_CancelClick();
    void cmd_SortClrClick();
    void cmd_SortDelClick();
    void cmd_UpWhereClick(int tag);
    void cmd_WhereUndoClick();
    void gri_MakeWhereDblClick(int row, int col);
    void gri_MakeWhereKeyPress(char16_t& ch);
    void mnuFileQuitClick();
    void mnuEditSelAllClick();
    void mnuEditSqlClearClick();
    void mnuEditPasteAClick(int tag);
    void mem_MainKeyDown(int& key, int shift);

    // Components.
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QAction* mnuFileQuit;
    QMenu* mnuEdit;
    QAction* mnuEditSelAll;
    QAction* mnuEditSqlClear;
    QMenu* mnuEditPaste;
    QAction* mnuEditPasteQuote;   // Tag 0
    QAction* mnuEditPasteNumber;  // Tag 1
    QFrame* Panel1;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Clear;
    QCheckBox* chk_NoWhere;
    QPushButton* cmd_Cancel;
    QSplitter* Splitter1;
    QPlainTextEdit* mem_Main;
    QFrame* Panel3;
    QFrame* Panel2;
    QFrame* Panel4;
    QLabel* Label1;
    QLineEdit* txt_Sort;
    QPushButton* cmd_SortClr;
    QPushButton* cmd_SortDel;
    QLabel* Label2;
    QPushButton* cmd_UpWhere;     // Tag 0: replaces the memo
    QPushButton* cmd_UpWhereAdd;  // Tag 1: appends to it
    QToolButton* cmd_WhereUndo;
    WhereGrid* gri_MakeWhere;

protected:
    void FormShow() override;
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildMenu();
    void BuildPanels();
    void BuildGrid();
    void AppendMemoLine(std::u16string_view line);
    // The undo copy of the memo; false when it could not be written.
    bool SaveUndo() const;

    MainHost* host_ = nullptr;                 // the main window's services (not owned)
    CMyDB* db_ = nullptr;                      // the sheet's record set (not owned)
    CMyLine* where_ = nullptr;                 // its condition list
    int result_ = 0;                           // 1 after "DB読込"
    int unapplied_ = 0;                        // a typed condition not yet made a line
    int sortCount_ = 0;                        // sort keys, 0 .. 10
    std::array<int, kMaxSortKeys> sortCol_{};  // their 1-based column numbers
    std::array<int, kMaxSortKeys> sortDesc_{};  // 1 for a descending key
    int initialRow_ = -1;                      // the data window's cursor column, or -1
    int panel3Height_ = 0;                     // the condition aid's height, kept when the window resizes
};

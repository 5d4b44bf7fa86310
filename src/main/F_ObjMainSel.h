// The object list window: the visible objects of the main window as a grid
// (a fixed header row and a fixed number column) to copy from, and for the
// source tab the start of a dependency run of the selected rows.
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class QAction;
class QMenu;
class QMenuBar;
class QTableWidget;

// A cell rectangle of the grid: columns and rows, inclusive.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const GridRect&) const = default;
};

class TfrmObjMainSel : public VelmoDialog {
public:
    static constexpr int kColCount = 4;
    // The copy refuses more than this measure (cells' lengths + 1, 3 per row).
    static constexpr long long kCopyMax = 640000;

    explicit TfrmObjMainSel(QWidget* owner = nullptr);

    void SetMode(int mode) { mode_ = mode; }
    int GetResult() const { return result_; }

    // ---- the grid: rows including the header row; cells by column and row ----
    void SetRowCount(int rows);
    int RowCount() const;
    void SetCell(int col, int row, std::u16string_view text);
    std::u16string Cell(int col, int row) const;
    // The selected cells' rectangle; all 0 (the header) when nothing is selected.
    GridRect Selection() const;
    void SetSelection(const GridRect& rect);

    // ---- handlers ----
    void FormCreate();
    void mnuFileCloseClick();
    void mnuEditCopyClick();
    void gri_MainFixedCellClick(int col, int row);
    void mnuRunDepClick();

    // ---- components ----
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QAction* mnuFileClose;
    QMenu* mnuEdit;
    QAction* mnuEditCopy;
    QMenu* mnuRun;
    QAction* mnuRunDep;
    QTableWidget* gri_Main;

protected:
    void FormShow() override;

private:
    int result_ = 0;  // 1 run the dependency analysis, 0 otherwise
    int mode_ = 0;    // the main window's tab index
};

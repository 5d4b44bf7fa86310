// A grid of texts in the manner of the class library's string grid, for the
// list windows: the first row and the first column are fixed cells (titles
// and numbers, painted as buttons, never selected or edited), the other cells
// form one rectangular selection, and the handlers the list windows need are
// raised as the design raises them:
//  - OnSelectCell(col, row): the current cell moved to a non-fixed cell;
//  - OnFixedCellClick(col, row): a click on a fixed cell (not on a column
//    edge of the title row, which sizes the column);
//  - OnDrawCell(painter, col, row, rect, selected): after the grid's own
//    drawing of a cell;
//  - OnSetEditText(col, row, text): the user changed the text of the open
//    cell editor.
// Cells can be edited only while the editing option is on and only where the
// item is editable.
#pragma once

#include <QTableWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QPainter;

// A block of cells, inclusive.
struct GridRect {
    int left = 0;
    int top = 0;
    int right = -1;
    int bottom = -1;
};

class StringGrid : public QTableWidget {
public:
    static constexpr int kFixed = 1;  // fixed rows and fixed columns

    explicit StringGrid(int cols, QWidget* parent = nullptr);

    // RowCount with the fixed row; new rows get empty cells.
    void SetRowCount(int rows);
    std::u16string Cell(int col, int row) const;
    void SetCell(int col, int row, std::u16string_view text);
    // Whether the cells of a column may take the editor (when the option is on).
    void SetColEditable(int col, bool editable);

    // The selection's block; the current cell when nothing is selected;
    // never inside the fixed cells.
    GridRect Selection() const;
    // Selects the block and makes its top-left cell the current one.
    void SetSelection(const GridRect& rect);
    int Col() const { return currentColumn(); }
    int Row() const { return currentRow(); }
    void SetCurrent(int col, int row);

    // The editing option (goEditing).
    void SetEditing(bool on);
    bool Editing() const { return editing_; }
    bool EditorOpen() const { return state() == QAbstractItemView::EditingState; }
    // Takes the open editor's text into its cell and closes the editor.
    void CommitEdit();

    std::function<void(int col, int row)> OnSelectCell;
    std::function<void(int col, int row)> OnFixedCellClick;
    std::function<void(QPainter& painter, int col, int row, const QRect& rect, bool selected)> OnDrawCell;
    std::function<void(int col, int row, const std::u16string& text)> OnSetEditText;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    friend class StringGridDelegate;
    bool IsFixed(int col, int row) const { return col < kFixed || row < kFixed; }
    // The column whose right edge lies at x in the title row; -1 none.
    int ColEdgeAt(int x, int y) const;

    bool editing_ = false;       // goEditing
    std::vector<bool> editableCols_;  // columns whose cells take the editor
    int sizingCol_ = -1;         // column being sized by a drag, -1 none
    int sizingLeft_ = 0;         // its left edge in viewport coordinates
};

#include "main/StringGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <cstdlib>

#include "platform/FormText.h"

namespace {

constexpr int kRowHeight = 16;   // DefaultRowHeight
constexpr int kTextInset = 2;    // the cell's text starts 2 pixels in
constexpr int kEdgeHit = 2;      // a column edge is grabbed this close
constexpr int kMinColWidth = 4;

}  // namespace

// Draws a cell as the class library's grid does (fixed cells as buttons,
// selected cells highlighted, the text at 2, 2 in the cell), then hands the
// cell to the grid's OnDrawCell; its editors report each change of their text.
class StringGridDelegate : public QStyledItemDelegate {
public:
    explicit StringGridDelegate(StringGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int col = index.column();
        const int row = index.row();
        const QPalette& pal = option.palette;
        const bool fixed = grid_->IsFixed(col, row);
        const bool selected = !fixed && (option.state & QStyle::State_Selected);
        const QRect r = option.rect;
        painter->save();
        painter->fillRect(r, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
        painter->setPen(selected ? pal.color(QPalette::HighlightedText)
                                 : pal.color(fixed ? QPalette::ButtonText : QPalette::Text));
        painter->setFont(option.font);
        painter->drawText(r.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if (fixed) {
            // A raised edge, as a button's.
            painter->setPen(pal.color(QPalette::Light));
            painter->drawLine(r.topLeft(), r.topRight());
            painter->drawLine(r.topLeft(), r.bottomLeft());
            painter->setPen(pal.color(QPalette::Mid));
            painter->drawLine(r.bottomLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomRight());
        }
        painter->restore();
        if (grid_->OnDrawCell) {
            painter->save();
            painter->setClipRect(r);
            grid_->OnDrawCell(*painter, col, row, r, selected);
            painter->restore();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            const int col = index.column();
            const int row = index.row();
            QObject::connect(line, &QLineEdit::textEdited, grid_, [this, col, row](const QString& text) {
                if (grid_->OnSetEditText) grid_->OnSetEditText(col, row, U16(text));
            });
        }
        return editor;
    }

private:
    StringGrid* grid_;
};

StringGrid::StringGrid(int cols, QWidget* parent) : QTableWidget(parent) {
    setColumnCount(cols);
    editableCols_.assign(static_cast<std::size_t>(std::max(cols, 0)), false);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setMinimumSectionSize(1);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setItemDelegate(new StringGridDelegate(this));
    viewport()->setMouseTracking(true);
    SetRowCount(kFixed);
    QObject::connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        if (row >= kFixed && col >= kFixed && OnSelectCell) OnSelectCell(col, row);
    });
}

// ---- cells ---------------------------------------------------------------------

void StringGrid::SetRowCount(int rows) {
    const int old = rowCount();
    setRowCount(std::max(rows, kFixed));
    for (int r = old; r < rowCount(); ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            auto* item = new QTableWidgetItem();
            Qt::ItemFlags flags = Qt::ItemIsEnabled;
            if (!IsFixed(c, r)) {
                flags |= Qt::ItemIsSelectable;
                if (editableCols_[static_cast<std::size_t>(c)]) flags |= Qt::ItemIsEditable;
            }
            item->setFlags(flags);
            setItem(r, c, item);
        }
    }
}

std::u16string StringGrid::Cell(int col, int row) const {
    const QTableWidgetItem* it = item(row, col);
    return it ? U16(it->text()) : std::u16string();
}

void StringGrid::SetCell(int col, int row, std::u16string_view text) {
    if (QTableWidgetItem* it = item(row, col)) it->setText(QStr(text));
}

void StringGrid::SetColEditable(int col, bool editable) {
    if (col < 0 || col >= columnCount()) return;
    editableCols_[static_cast<std::size_t>(col)] = editable;
    for (int r = kFixed; r < rowCount(); ++r) {
        if (QTableWidgetItem* it = item(r, col)) {
            it->setFlags(editable ? it->flags() | Qt::ItemIsEditable : it->flags() & ~Qt::ItemIsEditable);
        }
    }
}

// ---- selection ---------------------------------------------------------------

GridRect StringGrid::Selection() const {
    GridRect rect;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (ranges.isEmpty()) {
        rect = {currentColumn(), currentRow(), currentColumn(), currentRow()};
    } else {
        rect = {ranges[0].leftColumn(), ranges[0].topRow(), ranges[0].rightColumn(), ranges[0].bottomRow()};
        for (const QTableWidgetSelectionRange& r : ranges) {
            rect.left = std::min(rect.left, r.leftColumn());
            rect.top = std::min(rect.top, r.topRow());
            rect.right = std::max(rect.right, r.rightColumn());
            rect.bottom = std::max(rect.bottom, r.bottomRow());
        }
    }
    rect.left = std::max(rect.left, kFixed);
    rect.top = std::max(rect.top, kFixed);
    if (rect.right < rect.left || rect.bottom < rect.top) return GridRect{};
    return rect;
}

void StringGrid::SetSelection(const GridRect& rect) {
    if (rect.left < kFixed || rect.top < kFixed || rect.right < rect.left || rect.bottom < rect.top) return;
    setCurrentCell(rect.top, rect.left, QItemSelectionModel::NoUpdate);
    clearSelection();
    setRangeSelected(QTableWidgetSelectionRange(rect.top, rect.left, rect.bottom, rect.right), true);
}

void StringGrid::SetCurrent(int col, int row) {
    if (col < kFixed || row < kFixed || col >= columnCount() || row >= rowCount()) return;
    setCurrentCell(row, col, QItemSelectionModel::ClearAndSelect);
}

// ---- editing -------------------------------------------------------------------

void StringGrid::SetEditing(bool on) {
    editing_ = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed
                       : QAbstractItemView::NoEditTriggers);
}

void StringGrid::CommitEdit() {
    if (!EditorOpen()) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// ---- keys and mouse -------------------------------------------------------------

QModelIndex StringGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex to = QTableWidget::moveCursor(action, modifiers);
    if (!to.isValid() || !IsFixed(to.column(), to.row())) return to;
    if (rowCount() <= kFixed || columnCount() <= kFixed) return currentIndex();
    return model()->index(std::max(to.row(), kFixed), std::max(to.column(), kFixed));
}

int StringGrid::ColEdgeAt(int x, int y) const {
    const int top = rowViewportPosition(0);
    if (rowCount() < 1 || y < top || y >= top + rowHeight(0)) return -1;
    for (int c = 0; c < columnCount(); ++c) {
        const int edge = columnViewportPosition(c) + columnWidth(c);
        if (std::abs(x - edge) <= kEdgeHit) return c;
    }
    return -1;
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        const int edge = ColEdgeAt(at.x(), at.y());
        if (edge >= 0) {
            sizingCol_ = edge;
            sizingLeft_ = columnViewportPosition(edge);
            event->accept();
            return;
        }
    }
    const QModelIndex index = indexAt(at);
    if (index.isValid() && IsFixed(index.column(), index.row())) {
        CommitEdit();
        setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton && OnFixedCellClick) OnFixedCellClick(index.column(), index.row());
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void StringGrid::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (sizingCol_ >= 0) {
        setColumnWidth(sizingCol_, std::max(at.x() - sizingLeft_, kMinColWidth));
        event->accept();
        return;
    }
    if (event->buttons() == Qt::NoButton) {
        if (ColEdgeAt(at.x(), at.y()) >= 0) {
            viewport()->setCursor(Qt::SplitHCursor);
        } else {
            viewport()->unsetCursor();
        }
    }
    const QModelIndex index = indexAt(at);
    // A drag that reaches the fixed cells keeps the selection where it is.
    if ((event->buttons() & Qt::LeftButton) && index.isValid() && IsFixed(index.column(), index.row())) {
        event->accept();
        return;
    }
    QTableWidget::mouseMoveEvent(event);
}

void StringGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (sizingCol_ >= 0) {
        sizingCol_ = -1;
        event->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(event);
}

void StringGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && IsFixed(index.column(), index.row())) {
        event->accept();
        return;
    }
    QTableWidget::mouseDoubleClickEvent(event);
}

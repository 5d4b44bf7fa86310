/*
 * Runs the column list window. BuildLayout makes the menus, the edit-mode panel and a six-column
 * StringGrid and wires every handler to them, and FormCreate then clears the state flags. Copying
 * reads the selected cells into one text, measures it against CopySizeOk's bounds first, and puts
 * it on the clipboard. In alias edit mode, typing, pasting and Delete change only the alias column
 * and set modified_, which makes FormCloseQuery ask before closing. cmd_SaveClick checks every
 * alias's length, hands each row's alias to the main window, and clears modified_ only when every
 * row was accepted.
 */
#include "main/F_ObjSelect.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <new>

#include "main/F_Main.h"
#include "platform/FormText.h"
#include "main/StringGrid.h"
#include "platform/Input.h"
#include "platform/MsgBox.h"
#include "platform/Paint.h"
#include "platform/Services.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
constexpr std::u16string_view kCopyTooLarge = u"サイズをオーバーしました。64Kバイト以上のコピーはできません。";
constexpr std::u16string_view kNoMemory = u"領域確保に失敗しました。";
// The client size without the menu bar; BuildLayout adds the bar's height to kClientHeight.
constexpr int kClientWidth = 654;
constexpr int kClientHeight = 282;
constexpr int kPanelHeight = 41;
// One width per grid column, in the order kColNo to kColComment, 603 px in all.
constexpr int kColWidths[TfrmObjSelect::kCols] = {39, 148, 125, 64, 62, 165};
// The offset of the alias text from the cell's top-left corner when gri_MainDrawCell paints that
// cell itself.
constexpr int kTextInset = 2;
constexpr int kGridFontPx = 12;

// A copy's measured size: too small to hold a cell beeps, over the limit is
// refused with its notice.
bool CopySizeOk(std::size_t measure) {
    // CopyFieldAsAlias can fall below this: one row whose name is a single character and whose
    // alias is empty measures 1 + 3 = 4.
    if (measure < TfrmObjSelect::kCopyMin) {
        Beep();
        return false;
    }
    if (measure > TfrmObjSelect::kCopyMax) {
        MsgBox(kCaution, kCopyTooLarge);
        return false;
    }
    return true;
}

}  // namespace

// FormCreate runs after BuildLayout, so the flags start at 0 once every widget exists; main_ is
// kept for cmd_SaveClick.
TfrmObjSelect::TfrmObjSelect(TfrmMain* owner) : VelmoDialog(owner), main_(owner) {
    BuildLayout();
    FormCreate();
}

void TfrmObjSelect::BuildLayout() {
    setWindowTitle(QStringLiteral("Velmo"));
    SetFormFont(*this, u"Tahoma", 11);
    SetScreenCenter();

    MainMenu1 = new QMenuBar(this);
    mnuFile = MainMenu1->addMenu(QStr(u"ファイル(&F)"));
    mnuFileClose = mnuFile->addAction(QStr(u"閉じる(&C)"));
    mnuEdit = MainMenu1->addMenu(QStr(u"編集(&E)"));
    mnuEditCopy = mnuEdit->addAction(QStr(u"コピー(&C)"));
    mnuEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = mnuEdit->addAction(QStr(u"別名へ貼り付け(&P)"));
    mnuEditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    mnuEditCopyFmt = mnuEdit->addMenu(QStr(u"書式付きコピー"));
    mnuEditCopyFmtA = mnuEditCopyFmt->addAction(QStringLiteral(", Field as Alias"));
    // The shortcuts belong to the window. An open cell editor takes Ctrl+C and
    // Ctrl+V for its own text first (a line edit claims its standard keys).
    addAction(mnuEditCopy);
    addAction(mnuEditPaste);

    Panel1 = new QFrame(this);
    Panel1->setFixedHeight(kPanelHeight);
    chk_EditMode = new QCheckBox(QStr(u"別名編集"), Panel1);
    Place(*chk_EditMode, 12, 12, 90, 18);
    cmd_Save = new QPushButton(QStr(u"別名更新"), Panel1);
    cmd_Save->setAutoDefault(false);
    cmd_Save->setEnabled(false);
    Place(*cmd_Save, 110, 8, 90, 25);

    gri_Main = new StringGrid(kCols, this);
    // The grid lists what the detail pane shows, in the same fixed-pitch
    // Gothic (at the sheet's 12 px): the column widths were made for it, and
    // the form's proportional face needs a fifth more room for a type name.
    gri_Main->setFont(MapFont(u"ＭＳ ゴシック", kGridFontPx));
    for (int c = 0; c < kCols; ++c) gri_Main->setColumnWidth(c, kColWidths[c]);
    // Only the alias column may open a cell editor; gri_MainSelectCell turns editing on and off as
    // the current column changes.
    gri_Main->SetColEditable(kColAlias, true);
    // The grid's own colour is the button face, below its rows too.
    QPalette pal = gri_Main->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Button));
    gri_Main->setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(MainMenu1);
    column->addWidget(Panel1);
    column->addWidget(gri_Main, 1);
    // The menu bar sits above the panel in the layout, so its size hint is added to keep 282 px
    // for the panel and grid together.
    resize(kClientWidth, kClientHeight + MainMenu1->sizeHint().height());

    QObject::connect(mnuFileClose, &QAction::triggered, this, [this] { mnuFileCloseClick(); });
    QObject::connect(mnuEditCopy, &QAction::triggered, this, [this] { mnuEditCopyClick(); });
    QObject::connect(mnuEditPaste, &QAction::triggered, this, [this] { mnuEditPasteClick(); });
    QObject::connect(mnuEditCopyFmtA, &QAction::triggered, this, [this] { mnuEditCopyFmtAClick(); });
    OnClick(chk_EditMode, [this] { chk_EditModeClick(); });
    OnClick(cmd_Save, [this] { cmd_SaveClick(); });
    // gri_MainSetEditText ignores the cell and text it is given and only marks the aliases as
    // modified.
    gri_Main->OnSelectCell = [this](int col, int row) { gri_MainSelectCell(col, row); };
    gri_Main->OnFixedCellClick = [this](int col, int row) { gri_MainFixedCellClick(col, row); };
    gri_Main->OnDrawCell = [this](QPainter& p, int col, int row, const QRect& r, bool selected) {
        gri_MainDrawCell(p, col, row, r, selected);
    };
    gri_Main->OnSetEditText = [this](int, int, const std::u16string&) { gri_MainSetEditText(); };
    OnKeyDown(gri_Main, [this](int& key, int shift) {
        // Ctrl+C and Ctrl+V reach the grid itself when the window's shortcuts
        // did not take them (the window not active): they still run the menu
        // items, never the grid's own copy of the current cell.
        if (shift == ssCtrl && (key == 'C' || key == 'V')) {
            (key == 'C' ? mnuEditCopy : mnuEditPaste)->trigger();
            // The key is set to 0 and gri_MainKeyDown is not called for it.
            key = 0;
            return;
        }
        gri_MainKeyDown(key, shift);
    });
}

// Starts outside edit mode, with no saved result and nothing modified.
void TfrmObjSelect::FormCreate() {
    editMode_ = 0;
    result_ = 0;
    modified_ = 0;
}

// ---- edit mode -------------------------------------------------------------------

void TfrmObjSelect::chk_EditModeClick() {
    const bool on = chk_EditMode->isChecked();
    // Finishing an open cell edit first keeps the typed text in the grid before editing is
    // switched.
    gri_Main->CommitEdit();
    gri_Main->SetEditing(on);
    cmd_Save->setEnabled(on);
    editMode_ = on ? 1 : 0;
    // The current cell moves to the alias column of the current row, or of the first non-fixed row
    // when the current row is a fixed one.
    gri_Main->SetCurrent(kColAlias, std::max(gri_Main->Row(), StringGrid::kFixed));
    gri_Main->setFocus();
    // The repaint lets gri_MainDrawCell's Base-coloured alias cells appear or vanish with the
    // mode.
    gri_Main->viewport()->update();
}

void TfrmObjSelect::gri_MainSelectCell(int col, int row) {
    (void)row;
    // In edit mode the editor opens only on the alias column; outside edit mode editing stays as
    // chk_EditModeClick set it.
    if (editMode_ == 1) gri_Main->SetEditing(col == kColAlias);
}

void TfrmObjSelect::gri_MainDrawCell(QPainter& painter, int col, int row, const QRect& rect, bool selected) {
    // In edit mode the editable column stands out from the button-face grid.
    if (editMode_ != 1 || col != kColAlias || row < StringGrid::kFixed || selected) return;
    // This is the window's Base colour, not the grid's, which BuildLayout set to the button face.
    painter.fillRect(rect, palette().color(QPalette::Base));
    painter.setPen(palette().color(QPalette::Text));
    painter.drawText(rect.adjusted(kTextInset, kTextInset, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     QStr(gri_Main->Cell(col, row)));
}

void TfrmObjSelect::gri_MainFixedCellClick(int col, int row) {
    const int lastCol = gri_Main->columnCount() - 1;
    const int lastRow = gri_Main->rowCount() - 1;
    // With no row below the fixed rows there is nothing to select.
    if (lastRow < StringGrid::kFixed) return;
    // The corner selects every data cell, a row header selects its row from column 1, and a column
    // header selects its column from row 1; in a 10-row grid, column 3's header gives {3, 1, 3,
    // 9}.
    if (col == 0 && row == 0) {
        gri_Main->SetSelection({1, 1, lastCol, lastRow});
    } else if (row > 0) {
        gri_Main->SetSelection({1, row, lastCol, row});
    } else if (col > 0) {
        gri_Main->SetSelection({col, 1, col, lastRow});
    }
}

// Any typed change counts, even one that ends with the old text.
void TfrmObjSelect::gri_MainSetEditText() { modified_ = 1; }

void TfrmObjSelect::gri_MainKeyDown(int& key, int shift) {
    (void)shift;
    // Delete clears aliases only in edit mode and never while a cell editor is open.
    if (key != VK_DELETE || editMode_ != 1 || gri_Main->EditorOpen()) return;
    const GridRect sel = gri_Main->Selection();
    // The selection must start below the header and span the alias column; for example {1, 2, 4,
    // 5} clears the aliases of rows 2 to 5.
    if (sel.top < 1 || sel.left > kColAlias || sel.right < kColAlias) return;
    for (int r = sel.top; r <= sel.bottom; ++r) {
        // Cells that are already empty are skipped, so they do not set modified_.
        if (gri_Main->Cell(kColAlias, r).empty()) continue;
        gri_Main->SetCell(kColAlias, r, u"");
        modified_ = 1;
    }
}

// ---- copying ---------------------------------------------------------------------

void TfrmObjSelect::mnuEditCopyClick() { CopySelection(); }

void TfrmObjSelect::mnuEditCopyFmtAClick() { CopyFieldAsAlias(); }

void TfrmObjSelect::CopySelection() {
    // An open edit is committed so that the copy holds the text being typed.
    gri_Main->CommitEdit();
    const GridRect sel = gri_Main->Selection();
    // A selection in the header row copies nothing.
    if (sel.top < 1 || sel.bottom < 1) return;
    std::size_t measure = 0;
    for (int r = sel.top; r <= sel.bottom; ++r) {
        // The measure counts 4 per cell plus 3 per row. One row of cells "ab" and "c" gives 6 + 5
        // + 3 = 14, which is more than the text actually built.
        for (int c = sel.left; c <= sel.right; ++c) measure += gri_Main->Cell(c, r).size() + 4;
        measure += 3;
    }
    if (!CopySizeOk(measure)) return;
    try {
        std::u16string text;
        text.reserve(measure + 10);
        for (int r = sel.top; r <= sel.bottom; ++r) {
            for (int c = sel.left; c <= sel.right; ++c) {
                text += gri_Main->Cell(c, r);
                text += u'\t';
            }
            // The row's last tab becomes the CR of its line end, so cells are tab-separated and
            // each row ends in CR LF.
            text.back() = u'\r';
            text += u'\n';
        }
        // A single row drops its CR LF: cells "ab" and "c" give "ab\tc".
        if (sel.top == sel.bottom) text.resize(text.size() - 2);
        SetClipboardText(text);
    } catch (const std::bad_alloc&) {
        // A failed allocation shows this notice instead of a copy.
        MsgBox(kCaution, kNoMemory);
    }
}

void TfrmObjSelect::CopyFieldAsAlias() {
    gri_Main->CommitEdit();
    const GridRect sel = gri_Main->Selection();
    if (sel.top < 1 || sel.bottom < 1) return;
    std::size_t measure = 0;
    for (int r = sel.top; r <= sel.bottom; ++r) {
        // Each row counts its name plus 3 for the prefix, and its alias plus 6 only when the alias
        // exists; name "ID" with alias "k" measures 5 + 7 = 12.
        measure += gri_Main->Cell(kColName, r).size() + 3;
        const std::size_t alias = gri_Main->Cell(kColAlias, r).size();
        if (alias > 0) measure += alias + 6;
    }
    if (!CopySizeOk(measure)) return;
    try {
        std::u16string text;
        text.reserve(measure + 10);
        for (int r = sel.top; r <= sel.bottom; ++r) {
            // The first row is led by two blanks and each later row by a comma and blank, for
            // example "  A\r\n, B as b\r\n"; unlike CopySelection, the final CR LF stays even for
            // one row.
            text += r == sel.top ? u"  " : u", ";
            text += gri_Main->Cell(kColName, r);
            const std::u16string alias = gri_Main->Cell(kColAlias, r);
            if (!alias.empty()) text += u" as " + alias;
            text += u"\r\n";
        }
        SetClipboardText(text);
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, kNoMemory);
    }
}

// ---- pasting -----------------------------------------------------------------------

void TfrmObjSelect::mnuEditPasteClick() {
    // Pasting works only in edit mode, and only into a selection whose left column is the alias
    // column.
    if (editMode_ != 1) return;
    gri_Main->CommitEdit();
    const GridRect sel = gri_Main->Selection();
    if (sel.top < 1 || sel.bottom < 1) return;
    if (sel.left != kColAlias) {
        MsgBox(kCaution, u"別名を選択してください。");
        return;
    }
    // A selection of several rows takes that many lines; one row takes lines
    // down to the last row.
    const int last = sel.top != sel.bottom ? sel.bottom : gri_Main->rowCount() - 1;
    try {
        const std::u16string text = ClipboardText();
        if (text.empty()) {
            Beep();
            return;
        }
        // The size of the whole clipboard text is checked before any row changes.
        if (text.size() > kPasteMax) {
            MsgBox(kCaution, u"サイズをオーバーしました。5Mバイト以上の貼り付けはできません。");
            return;
        }
        int row = sel.top;
        std::u16string line;
        // Writes the finished line into the next row; false stops the paste.
        auto put = [&]() {
            // A line over 100 characters stops the paste, and the rows before it stay written.
            if (line.size() > kPasteLineMax) {
                MsgBox(kCaution, u"設定サイズが長すぎます。");
                return false;
            }
            // Only rows whose alias differs are written, so pasting identical text leaves
            // modified_ as it was.
            if (gri_Main->Cell(kColAlias, row) != line) {
                gri_Main->SetCell(kColAlias, row, line);
                modified_ = 1;
            }
            ++row;
            line.clear();
            // Once the last allowed row is filled, put returns false and any further lines are
            // ignored.
            return row <= last;
        };
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // A CR or a CR LF pair ends a line. Every other character below a blank, LF and tab
            // among them, is dropped, so text with LF-only line ends goes into one row.
            if (c == u'\r') {
                if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
                if (!put()) return;
            } else if (c >= u' ') {
                line += c;
            }
        }
        // The last line counts even without a line end. A trailing CR LF adds no empty row, while
        // empty lines between others clear those rows' aliases.
        if (!line.empty()) put();
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, kNoMemory);
    }
}

// ---- saving and closing --------------------------------------------------------------

void TfrmObjSelect::cmd_SaveClick() {
    // An open edit is committed so that the length check and the save both see it.
    gri_Main->CommitEdit();
    if (MsgBox(kConfirm, u"別名を更新します。よろしいですか？", MsgStyle::YesNoQuestion) != IDYES) return;
    const int rows = gri_Main->rowCount();
    // Every alias is checked for length before any is written; the first one over 30 characters
    // becomes the current row.
    for (int r = 1; r < rows; ++r) {
        if (gri_Main->Cell(kColAlias, r).size() > kAliasMax) {
            MsgBox(kCaution, u"サイズが長すぎます。");
            // The current column is kept, but no further left than the first non-fixed column.
            gri_Main->SetCurrent(std::max(gri_Main->Col(), StringGrid::kFixed), r);
            return;
        }
    }
    // Without a main window nothing is saved and the dialog stays open.
    if (!main_) return;
    for (int r = 1; r < rows; ++r) {
        // The main window shows its own notice when it refuses a row.
        if (!main_->SetFdAlias(r - 1, gri_Main->Cell(kColAlias, r))) return;
    }
    result_ = 1;
    modified_ = 0;
    SetModalResult(mrOk);
}

void TfrmObjSelect::FormCloseQuery(bool& canClose) {
    // Without changes canClose is left as it came in.
    if (modified_ != 1) return;
    canClose = MsgBox(kConfirm, u"更新を破棄します。よろしいですか？", MsgStyle::YesNoExclamation) == IDYES;
}

void TfrmObjSelect::mnuFileCloseClick() { close(); }

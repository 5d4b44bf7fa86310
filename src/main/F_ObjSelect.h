// The column list window: the columns the detail pane shows at the moment
// (after its filter) in a grid of number, name, local alias, type, size and
// comment. The user copies cells as tab-separated text or the selected rows
// as a SELECT column list, and in alias edit mode types, pastes or deletes
// aliases and saves them all at once into the main window's column cache.
//
// The grid's aliases are a working copy: nothing reaches the cache before
// "別名更新", and any change of them since the last save (typed, pasted or
// deleted) makes closing ask first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Form.h"

class QAction;
class QCheckBox;
class QFrame;
class QMenu;
class QMenuBar;
class QPushButton;
class StringGrid;
class TfrmMain;

class TfrmObjSelect : public VelmoDialog {
public:
    // Grid columns.
    static constexpr int kColNo = 0;
    static constexpr int kColName = 1;
    static constexpr int kColAlias = 2;
    static constexpr int kColType = 3;
    static constexpr int kColSize = 4;
    static constexpr int kColComment = 5;
    static constexpr int kCols = 6;
    // Limits of copying and pasting, in characters.
    static constexpr std::size_t kCopyMax = 640000;
    static constexpr std::size_t kCopyMin = 5;
    static constexpr std::size_t kPasteMax = 5000000;
    static constexpr std::size_t kPasteLineMax = 100;
    static constexpr std::size_t kAliasMax = 30;

    // owner: the main window, whose cache the save writes into.
    explicit TfrmObjSelect(TfrmMain* owner);

    // 1 after the aliases were saved, else 0.
    int GetResult() const { return result_; }
    bool IsModified() const { return modified_ != 0; }

    // Handlers.
    void FormCreate();
    void chk_EditModeClick();
    void gri_MainSelectCell(int col, int row);
    void gri_MainFixedCellClick(int col, int row);
    void gri_MainSetEditText();
    void gri_MainKeyDown(int& key, int shift);
    void mnuEditCopyClick();
    void mnuEditCopyFmtAClick();
    void mnuEditPasteClick();
    void cmd_SaveClick();
    void mnuFileCloseClick();

    // The selected cells as tab-separated text onto the clipboard.
    void CopySelection();
    // The selected rows as a column list (", name as alias") onto the clipboard.
    void CopyFieldAsAlias();

    // Components.
    QMenuBar* MainMenu1;
    QMenu* mnuFile;
    QAction* mnuFileClose;
    QMenu* mnuEdit;
    QAction* mnuEditCopy;
    QAction* mnuEditPaste;
    QMenu* mnuEditCopyFmt;
    QAction* mnuEditCopyFmtA;
    QFrame* Panel1;
    QCheckBox* chk_EditMode;
    QPushButton* cmd_Save;
    StringGrid* gri_Main;

protected:
    void FormCloseQuery(bool& canClose) override;

private:
    void BuildLayout();
    void gri_MainDrawCell(class QPainter& painter, int col, int row, const class QRect& rect, bool selected);

    TfrmMain* main_;                 // the main window that owns the column cache
    std::uint8_t editMode_ = 0;      // 1 while "別名編集" is checked
    int result_ = 0;                 // 1 after the aliases were saved
    std::uint8_t modified_ = 0;      // 1 after the aliases changed, 0 after saving
};

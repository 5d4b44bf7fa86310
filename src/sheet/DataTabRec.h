// DATA_TAB_REC: the saved view of one tab of a data window, one per tab in
// tab order. The window owns the slot and edit-mode words; the sheet fills
// the view-state words (cursor cell to marked rectangle) when the tab is left
// and restores them when the tab is shown again.
#pragma once

#include <cstdint>
#include <type_traits>

struct DATA_TAB_REC {
    std::int32_t slot = 0;       // TDB slot of the tab's sheet
    std::int32_t editFlag = 0;   // 1 when edit mode was on (low byte used)
    std::int32_t curCol = 0;     // cursor cell
    std::int32_t curRow = 0;
    std::int32_t topRow = 0;     // first row shown
    std::int32_t leftCol = 0;    // scrolled-off columns
    std::int32_t fixCol = 0;     // frozen columns
    std::int32_t dragMode = 0;   // mouse selection in progress
    std::int32_t selShown = 0;   // a selection is marked
    std::int32_t anchorCol = 0;  // selection anchor and end
    std::int32_t anchorRow = 0;
    std::int32_t endCol = 0;
    std::int32_t endRow = 0;
    std::int32_t markCol1 = 0;   // marked rectangle (-1: whole rows or columns)
    std::int32_t markRow1 = 0;
    std::int32_t markCol2 = 0;
    std::int32_t markRow2 = 0;
};

static_assert(sizeof(DATA_TAB_REC) == 68);
static_assert(std::is_trivially_copyable_v<DATA_TAB_REC>);

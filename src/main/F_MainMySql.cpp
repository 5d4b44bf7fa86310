// The own-SQL list and the services the main window gives the SQL window and
// the filter window.
#include "main/F_Main.h"

void TfrmMain::PasteFmt(QPlainTextEdit* memo, int tag) {
    // Filled with the own-SQL list; until then the callers keep their paste
    // commands disabled.
    (void)memo;
    (void)tag;
}

// Definition files: opening a written file.
#include "main/F_Main.h"

void TfrmMain::OpenTeigiSql(std::u16string_view path) {
    // Filled with the definition-file commands, which open the file by the
    // project's tool setting; until then the file is only written.
    (void)path;
}

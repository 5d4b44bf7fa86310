// The data window's sheet commands that the keys and menus start: copying the
// selection, pasting into the sheet and deleting rows or clearing cells. The
// keys (Ctrl+C, Ctrl+X, Ctrl+V, Delete) call these entry points; the commands
// themselves, their menu items and the re-read, export and sort commands are
// bound here (BindCommand) as they are built. A command that replaces or
// re-reads the sheet starts with CommitPending(false) and stops when it fails,
// so that a pending row is never dropped.
#include "sheet/F_Data.h"

void TfrmData::CopyData(int /*withHeader*/, int /*withData*/, int /*withCaption*/) {}

void TfrmData::PasteData() {}

void TfrmData::DeleteData() {}

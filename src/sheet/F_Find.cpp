#include "sheet/F_Find.h"

TfrmFind* frmFind = nullptr;

TfrmFind::TfrmFind(QWidget* owner) : VelmoDialog(owner) {}

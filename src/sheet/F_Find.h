// The find dialog of the data windows (one kept instance, frmFind). Only the
// class and its global stand here so far; its layout and search arrive with
// the data window's dialogs.
#pragma once

#include "platform/Form.h"

class TfrmFind : public VelmoDialog {
public:
    explicit TfrmFind(QWidget* owner = nullptr);
};

// The find dialog of the run; made by the program entry, owned there.
extern TfrmFind* frmFind;

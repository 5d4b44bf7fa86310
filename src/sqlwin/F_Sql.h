// The SQL window (one always-on-top instance, frmSql). Only the class and its
// global stand here so far; the editor and its commands arrive with the SQL
// window itself.
#pragma once

#include "platform/Form.h"

class TfrmSql : public VelmoDialog {
public:
    explicit TfrmSql(QWidget* owner = nullptr);
};

// The SQL window of the run; made by the program entry, owned there.
extern TfrmSql* frmSql;

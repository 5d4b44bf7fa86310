// The SQL window (one always-on-top instance, frmSql). So far it holds its
// editor memo txt_Sql, into which the main window inserts column names; the
// commands arrive with the SQL window itself.
#pragma once

#include "platform/Form.h"

class QPlainTextEdit;

class TfrmSql : public VelmoDialog {
public:
    explicit TfrmSql(QWidget* owner = nullptr);

    // Components.
    QPlainTextEdit* txt_Sql;
};

// The SQL window of the run; made by the program entry, owned there.
extern TfrmSql* frmSql;

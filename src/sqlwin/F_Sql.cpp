#include "sqlwin/F_Sql.h"

TfrmSql* frmSql = nullptr;

TfrmSql::TfrmSql(QWidget* owner) : VelmoDialog(owner) {}

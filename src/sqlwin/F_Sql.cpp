#include "sqlwin/F_Sql.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "platform/Paint.h"

TfrmSql* frmSql = nullptr;

TfrmSql::TfrmSql(QWidget* owner) : VelmoDialog(owner) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    txt_Sql = new QPlainTextEdit(this);
    txt_Sql->setObjectName(QStringLiteral("txt_Sql"));
    txt_Sql->setFont(MapFont(u"ＭＳ ゴシック", 12));
    txt_Sql->setLineWrapMode(QPlainTextEdit::NoWrap);
    column->addWidget(txt_Sql);
}

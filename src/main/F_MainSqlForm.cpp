// Opening the SQL window for a stored, a new or a temporary SQL, and the
// names it proposes for the new ones.
#include <QPlainTextEdit>

#include "main/F_Main.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sqlwin/F_Sql.h"

std::u16string TfrmMain::ProposeNewSqlName() {
    std::u16string name = u"新規SQL";
    for (int n = 2; !IsNewMySqlName(name); ++n) name = u"新規SQL" + IntToU16(n);
    return name;
}

std::u16string TfrmMain::ProposeTmpSqlName() {
    // The counter itself advances only when a temporary SQL is registered.
    int n = MyGlobal ? MyGlobal->TmpCount(0) + 1 : 1;
    std::u16string name = u"一時SQL" + IntToU16(n);
    while (!IsNewMySqlName(name)) name = u"一時SQL" + IntToU16(++n);
    return name;
}

void TfrmMain::OpenSqlForm(std::u16string_view name, std::u16string_view fileName, SqlKind kind,
                           std::optional<std::u16string_view> text, bool saveDefault, bool isNew) {
    if (!frmSql) return;
    if (frmSql->isVisible()) {
        MsgBox(u"注意", u"SQL編集画面はオープン中です。");
        frmSql->raise();
        frmSql->activateWindow();
        return;
    }
    frmSql->SetKeepText(false);
    if (isNew) {
        const std::u16string proposed = text ? ProposeTmpSqlName() : ProposeNewSqlName();
        frmSql->SetNewFlag(true);
        frmSql->SetSqlName(proposed);
        frmSql->SetFileName(proposed);
        frmSql->SetSaveFlag(saveDefault);
        frmSql->SetSqlKind(kind);
        if (text) {
            frmSql->SetKeepText(true);
            frmSql->txt_Sql->setPlainText(QStr(*text));
        }
    } else {
        frmSql->SetNewFlag(false);
        frmSql->SetSqlName(name);
        frmSql->SetFileName(fileName);
        frmSql->SetSaveFlag(saveDefault);
        frmSql->SetSqlKind(kind);
    }
    frmSql->show();
}

// Ready-made SQL of the main window (the "情報(&D)" lists, the dependency and
// column-list queries of an object, each opened as a temporary SQL), the
// dependency runs of one object or of the object list window's rows, and
// the error-log viewer.
#include <QAction>
#include <QMenu>
#include <vector>

#include "core/InfoSql.h"
#include "db/DB_Main.h"
#include "dialogs/F_DataDetail.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "main/F_Main.h"
#include "main/F_ObjMainSel.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";

}  // namespace

// ---- information SQL ----------------------------------------------------------------

void TfrmMain::mnuDataTableListClick(int tag) {
    const std::u16string text = MakeInfoSql(tag);
    if (text.empty()) return;
    OpenSqlForm(u"", u"", SqlKind::Select, text, false, true);
}

void TfrmMain::mnusMakeSqlIzonClick() {
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    OpenSqlForm(u"", u"", SqlKind::Select, MakeDependSql(RecText(rec->name)), false, true);
}

void TfrmMain::mnusMakeSqlFieldClick() {
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    const bool viaDba = rec->type == OBJ_SYNONYM && DB && DB->IsDbaOn();
    OpenSqlForm(u"", u"", SqlKind::Select, MakeFieldListSql(RecText(rec->name), viaDba), false, true);
}

// ---- dependency runs ----------------------------------------------------------------

RunResult TfrmMain::RunDependency(const std::vector<std::u16string>& names) {
    std::u16string error;
    if (WriteObjListSqlFile(OwnSqlFilePath(kObjListSqlName), names, &error) != 0) {
        MsgBox(kCaution, error);
        return RunResult::Failed;
    }
    return RunMySql(kObjListSqlName, kObjListSqlName, false, kObjListSqlName);
}

void TfrmMain::mnusDepenClick() {
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) {
        MsgBox(kCaution, u"オブジェクトを選択してください。");
        return;
    }
    RunDependency({std::u16string(RecText(rec->name))});
}

void TfrmMain::tbt_ObjListClick() {
    const int count = GetObjVisibleCount();
    if (count <= 0) {
        MsgBox(kCaution, u"オブジェクトが存在しません。");
        return;
    }
    std::vector<std::u16string> names;
    {
        TfrmObjMainSel dialog(this);
        dialog.SetRowCount(count + 1);
        dialog.SetMode(tab_Obj->TabIndex());
        const char16_t* header[] = {u"NO", u"名前", u"種類", u"コメント"};
        for (int col = 0; col < TfrmObjMainSel::kColCount; ++col) dialog.SetCell(col, 0, header[col]);
        for (int r = 1; r <= count; ++r) {
            const OBJ_REC* rec = GetObj(GetObjVisibleIndex(r - 1));
            if (!rec) continue;
            std::u16string type = GetObjTypeName(rec->type);
            if (rec->type == OBJ_MYSQL) {
                if (rec->sqlKind == SqlKind::Select) type += u"(SELECT)";
                if (rec->sqlKind == SqlKind::Action) type += u"(ACTION)";
            }
            dialog.SetCell(0, r, IntToU16(r));
            dialog.SetCell(1, r, RecText(rec->name));
            dialog.SetCell(2, r, type);
            dialog.SetCell(3, r, RecText(rec->comment));
        }
        dialog.ShowModal();
        if (dialog.GetResult() != 1) return;
        const GridRect sel = dialog.Selection();
        for (int r = sel.top; r <= sel.bottom; ++r) names.push_back(dialog.Cell(1, r));
    }
    RunDependency(names);
}

// ---- error log ---------------------------------------------------------------------

void TfrmMain::ShowErrLog() {
    const std::u16string path = GetBaseFilePath(u"VelmoErr.log");
    if (path.empty() || CheckPath(path) != 1) {
        MsgBox(kCaution, u"エラーログファイルは存在しません。");
        return;
    }
    TfrmDataDetail viewer(this);
    viewer.SetCaption(u"エラー直後のSQLログ");
    viewer.LoadFromFile(path);
    viewer.ShowModal();
}

void TfrmMain::mnuHelpErrLogClick() { ShowErrLog(); }

// ---- wiring ------------------------------------------------------------------------

void TfrmMain::BindInfo() {
    for (QAction* item : mnuData->actions()) {
        if (item->isSeparator()) continue;
        item->setEnabled(true);
        const int tag = item->data().toInt();
        QObject::connect(item, &QAction::triggered, this, [this, tag] { mnuDataTableListClick(tag); });
    }
    auto bind = [this](QAction* item, void (TfrmMain::*handler)()) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(mnusMakeSqlIzon, &TfrmMain::mnusMakeSqlIzonClick);
    bind(mnusMakeSql2Izon, &TfrmMain::mnusMakeSqlIzonClick);
    bind(mnusMakeSqlField, &TfrmMain::mnusMakeSqlFieldClick);
    bind(mnusDepen, &TfrmMain::mnusDepenClick);
    bind(tbt_ObjList, &TfrmMain::tbt_ObjListClick);
    bind(mnuHelpErrLog, &TfrmMain::mnuHelpErrLogClick);
}

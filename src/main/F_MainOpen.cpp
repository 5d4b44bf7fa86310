// Opening objects of the list in data windows: the open action of a row, the
// search for the window and tab that already show an object, and loading a
// table, view, synonym or own SQL into a data-window slot.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPointer>

#include "db/DB_Main.h"
#include "main/F_Main.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Data.h"

namespace {

bool IsOpenForm(int slot) { return MyGlobal && MyGlobal->GetWinUse(slot); }

}  // namespace

RunResult TfrmMain::OpenDataForm(int slot, std::u16string_view owner, bool newSheet, OBJ_TYPE type,
                                 std::u16string_view alias, std::u16string_view name) {
    if (slot < 0 || slot >= kDataSlots) {
        MsgBox(u"注意", u"それ以上フォームを開くことはできません。");
        return RunResult::Failed;
    }
    if (!DB) return RunResult::Failed;
    auto* form = dynamic_cast<TfrmData*>(GetDataForm(slot));
    const bool open = IsOpenForm(slot) && form;
    if (!open) newSheet = true;
    // The sheet shown gives up its open cell edit and its pending row before
    // another one replaces it or is added beside it; a refused value or a
    // failed write keeps the sheet, its editor and its row.
    if (open && !form->CommitPending(false)) return RunResult::Failed;
    int dbSlot = 0;
    if (newSheet) {
        dbSlot = DB->FindDB(u"", u"", 1);
        if (dbSlot < 0) {
            MsgBox(u"注意", u"これ以上、取得できません。");
            return RunResult::Failed;
        }
    } else {
        dbSlot = form->GetDBNo();
    }
    int loaded = 0;
    {
        HourglassCursor hourglass;
        loaded = DB->MakeDB(dbSlot, owner, name, alias, type);
    }
    if (loaded < 0) return RunResult::Failed;

    if (!open) {
        form = new TfrmData(this, this);  // owned by the main window as a Qt child
        SetDataForm(slot, form);
        form->SetWinNo(slot);
        form->setWindowTitle(QStr(u"Velmo(") + windowTitle() + QStr(u")"));
    }
    form->SetDB(dbSlot, newSheet ? 1 : 0);
    form->show();
    form->tab_Main->Invalidate();
    form->pai_Sheet->Invalidate();
    return DB->GetErrFlag() ? RunResult::DoneWithDbError : RunResult::Done;
}

std::optional<SheetPlace> TfrmMain::FindDataSheet(std::u16string_view name, OBJ_TYPE type) {
    if (!DB) return std::nullopt;
    for (int s = 0; s < kDataSlots; ++s) {
        const auto* form = dynamic_cast<const TfrmData*>(GetDataForm(s));
        if (!form || !IsOpenForm(s)) continue;
        for (int t = 0;; ++t) {
            const int dbSlot = form->GetTabDB(t);
            if (dbSlot < 0) break;
            const CMyDB* db = DB->GetMyDB(dbSlot);
            if (db && db->GetName() == name && db->GetType() == type && db->GetOwner() == DB->GetUserId())
                return SheetPlace{s, t};
        }
    }
    return std::nullopt;
}

void TfrmMain::OpenObj(int row, bool newSheet) {
    if (row < 0 || row >= GetObjVisibleCount()) {
        MsgBox(u"注意", u"選択してください。");
        return;
    }
    OBJ_REC* rec = objList_ ? ObjAt(*objList_, GetObjVisibleIndex(row)) : nullptr;
    if (!rec) {
        MsgBox(u"注意", u"p)データが見つかりません。");
        return;
    }
    int slot = cbo_FormNo->currentIndex();
    const std::u16string name(RecText(rec->name));
    const OBJ_TYPE type = rec->type;
    const bool tableKind = type == OBJ_TABLE || type == OBJ_VIEW || type == OBJ_SYNONYM;
    if (tableKind) {
        if (const std::optional<SheetPlace> place = FindDataSheet(name, type)) {
            const int answer = MsgBox(u"確認", u"既に開かれています。ＤＢの読み直しをしますか？", MsgStyle::YesNo, this);
            auto* form = dynamic_cast<TfrmData*>(GetDataForm(place->slot));
            if (form) {
                form->show();
                form->raise();
                form->activateWindow();
                // A sheet that cannot give up its pending row keeps the window as it is.
                if (!form->SelectTab(place->tab)) return;
            }
            if (answer != IDYES) return;
            newSheet = false;
            slot = place->slot;
        }
    }
    switch (type) {
        case OBJ_TABLE:
        case OBJ_VIEW:
        case OBJ_SYNONYM:
            OpenDataForm(slot, DB ? DB->GetUserId() : std::u16string(), newSheet, type, name, name);
            break;
        case OBJ_MYSQL: {
            // A registered SQL that never ran has no kind yet, so that the
            // SQL window can still run it as an action.
            OpenSqlForm(name, name, rec->sqlKind, std::nullopt, true, false);
            break;
        }
        case OBJ_PACKAGE:
        case OBJ_PACKAGEBODY:
        case OBJ_PROCEDURE:
        case OBJ_FUNCTION: {
            if (!DB) return;
            const std::u16string path = DB->MakeSourceSql(type, name, 1);
            if (path.empty()) return;
            rec->ddlWritten = 1;
            OpenTeigiSql(path);
            break;
        }
        default:
            MsgBox(u"注意", u"処理しません。");
            break;
    }
}

void TfrmMain::pai_ObjDblClick() { OpenObj(GetObjSelRow(), chk_NewSheet->isChecked()); }

void TfrmMain::mnusDataViewClick() { OpenObj(GetObjSelRow(), chk_NewSheet->isChecked()); }

bool TfrmMain::CommitDataForms() {
    for (int slot = 0; slot < kDataSlots; ++slot) {
        auto* form = dynamic_cast<TfrmData*>(GetDataForm(slot));
        if (form && IsOpenForm(slot) && !form->CommitPending(true)) return false;
    }
    return true;
}

void TfrmMain::FormCloseQuery(bool& canClose) { canClose = CommitDataForms(); }

void TfrmMain::BindOpenObj() {
    pai_Obj->OnDblClick = [this](int, int) { pai_ObjDblClick(); };
    mnusDataView->setEnabled(true);
    QObject::connect(mnusDataView, &QAction::triggered, this, [this] { mnusDataViewClick(); });
    mnusSqlView->setEnabled(true);
    QObject::connect(mnusSqlView, &QAction::triggered, this, [this] { mnusDataViewClick(); });
}

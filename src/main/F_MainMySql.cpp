// The own-SQL list (the "MY" tab: new, delete, move, sort) and the services
// the main window gives the SQL window, the data window and the filter
// window: running an own SQL, entering and renaming list entries, name
// checks, and the formatted paste.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <algorithm>
#include <new>
#include <vector>

#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "main/F_Main.h"
#include "platform/FormText.h"
#include "sql/PasteFmt.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "platform/Collation.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "sheet/F_Data.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";

}  // namespace

// ---- services ----------------------------------------------------------------------

bool TfrmMain::IsMySqlNameUsed(std::u16string_view name, int type) {
    for (int i = 0; i < GetObjCount(); ++i) {
        const OBJ_REC* rec = GetObj(i);
        if (rec && rec->type == type && RecText(rec->name) == name) return true;
    }
    return FindDataSheet(name, OBJ_MYSQL).has_value();
}

bool TfrmMain::IsNewMySqlName(std::u16string_view name, std::u16string_view keptFile) {
    if (IsMySqlNameUsed(name, OBJ_MYSQL)) return false;
    // A file without its list entry is a registered SQL all the same: the
    // list is written after the file, and a program killed in between (or
    // another one on the same project) leaves it so.
    const std::u16string file = OwnSqlFilePath(name);
    return file.empty() || file == keptFile || CheckPath(file) == 0;
}

void TfrmMain::MyListChanged() {
    ObjListChanged();
    SaveMyList();
}

RunResult TfrmMain::RunMySql(std::u16string_view oldName, std::u16string_view name, bool action,
                             std::u16string_view fileName) {
    if (fileName.empty()) fileName = name;
    if (!DB) return RunResult::Failed;
    // The file written by the registration is the one that runs; for action
    // SQL (always saved under its own name) it is the name's file.
    if (action) return DB->RunSqlFile(fileName) == 0 ? RunResult::Done : RunResult::Failed;
    int slot = 0;
    bool newSheet = false;
    if (const std::optional<SheetPlace> place = FindDataSheet(oldName, OBJ_MYSQL)) {
        slot = place->slot;
        if (auto* form = dynamic_cast<TfrmData*>(GetDataForm(slot))) {
            form->show();
            form->raise();
            form->activateWindow();
            if (!form->SelectTab(place->tab)) return RunResult::Failed;  // the sheet shown kept its pending row
        }
    } else {
        newSheet = chk_NewSheet->isChecked();
        slot = cbo_FormNo->currentIndex();
    }
    return OpenDataForm(slot, DB->GetUserId(), newSheet, OBJ_MYSQL, fileName, name);
}

void TfrmMain::SetMySql(std::u16string_view oldName, std::u16string_view newName, bool registerOnly) {
    if (!objList_) return;
    const int keptRow = selRow_;
    const int keptTop = scr_Right->value();
    bool added = true;
    for (int i = 0; i < GetObjCount(); ++i) {
        OBJ_REC* rec = ObjAt(*objList_, i);
        if (rec && rec->type == OBJ_MYSQL && RecText(rec->name) == oldName) {
            SetRecText(rec->name, newName);
            added = false;
            break;
        }
    }
    if (added) {
        OBJ_REC rec;
        rec.type = OBJ_MYSQL;
        SetRecText(rec.name, newName);
        AddObj(rec);
    }
    MyListChanged();

    if (tab_Obj->TabIndex() == kTabMy) {
        txt_FilterChange();
        {
            GuardFlag setting(scrollSetting_);
            scr_Right->setValue(std::min(keptTop, scr_Right->maximum()));
        }
        const int row = added ? GetObjVisibleCount() - 1 : keptRow;
        shownObjName_.clear();
        SelectObj(row);
        pai_Obj->Invalidate();
        pai_Field->Invalidate();
    }

    if (registerOnly && !newName.empty()) {
        if (const std::optional<SheetPlace> place = FindDataSheet(oldName, OBJ_MYSQL)) {
            if (auto* form = dynamic_cast<TfrmData*>(GetDataForm(place->slot))) {
                form->tab_Main->setTabText(place->tab, QStr(newName));
                if (CMyDB* db = DB ? DB->GetMyDB(form->GetTabDB(place->tab)) : nullptr) {
                    // A listed SQL is stored under its own name, so the sheet
                    // reads its SQL and keeps its layout under the new name.
                    db->SetName(newName);
                    db->SetAlias(newName);
                }
                form->tab_Main->Invalidate();
            }
        }
    }
}

void TfrmMain::SetMySqlKind(std::u16string_view name, SqlKind kind) {
    for (int i = 0; objList_ && i < GetObjCount(); ++i) {
        OBJ_REC* rec = ObjAt(*objList_, i);
        if (rec && rec->type == OBJ_MYSQL && RecText(rec->name) == name) {
            rec->sqlKind = kind;
            MyListChanged();
            break;
        }
    }
    pai_Obj->Invalidate();
}

void TfrmMain::PasteFmt(QPlainTextEdit* memo, int tag) {
    if (!memo) return;
    const bool quote = tag != 1;
    const std::u16string text = ClipboardText();
    if (text.empty()) {
        Beep();
        return;
    }
    if (text.size() >= kPasteFmtMaxChars) {
        MsgBox(kCaution, u"サイズをオーバーするためコピーはできません。");
        return;
    }
    std::u16string items;
    try {
        items = MakePasteFmtText(text, quote);
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, u"領域確保に失敗しました。");
        return;
    }
    // One insert at the caret gives the text of one insert per item, in
    // one undo step instead of one per line. Its time is the text document's
    // own: each new line costs walks of the document's block and
    // fragment trees, so the cost per line grows slowly with the line count
    // whatever way the lines go in.
    memo->insertPlainText(QStr(items));
}

// ---- list commands -----------------------------------------------------------------

void TfrmMain::tbt_NewSqlClick() { OpenSqlForm(u"", u"", SqlKind::NotRun, std::nullopt, true, true); }

void TfrmMain::mnusDelSqlClick() {
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    if (rec->type != OBJ_MYSQL) {
        MsgBox(kCaution, u"処理しません。");
        return;
    }
    const std::u16string name(RecText(rec->name));
    const int index = GetObjVisibleIndex(selRow_);
    if (FindDataSheet(name, OBJ_MYSQL)) {
        MsgBox(kCaution, u"開いているため削除できません。");
        return;
    }
    if (MsgBox(u"確認", u"削除します。よろしいですか？", MsgStyle::YesNoQuestion) != IDYES) return;
    // Its sheet layout stays: a new SQL of the same name finds it again.
    RemoveFile(OwnSqlFilePath(name));
    objList_->Delete(index);
    MyListChanged();
    selRow_ = -1;
    txt_FilterChange();
}

void TfrmMain::mnusUpSqlClick() { MoveMySql(-1); }

void TfrmMain::mnusDownSqlClick() { MoveMySql(1); }

bool TfrmMain::MoveMySql(int step) {
    const int count = GetObjVisibleCount();
    if (!objList_ || selRow_ < 0 || selRow_ >= count) {
        MsgBox(kCaution, u"選択してください。");
        return false;
    }
    const int target = selRow_ + step;
    if (target < 0 || target >= count) {
        MsgBox(kCaution, u"移動できません。");
        return false;
    }
    const int from = GetObjVisibleIndex(selRow_);
    const int to = GetObjVisibleIndex(target);
    const OBJ_REC* a = ObjAt(*objList_, from);
    const OBJ_REC* b = ObjAt(*objList_, to);
    if (!a || !b) {
        MsgBox(kCaution, u"p)データが見つかりません。");
        return false;
    }
    if (a->type != OBJ_MYSQL || b->type != OBJ_MYSQL) {
        MsgBox(kCaution, u"処理しません。");
        return false;
    }
    objList_->Swap(from, to);
    MyListChanged();
    selRow_ = target;
    pai_Obj->Invalidate();
    return true;
}

void TfrmMain::mnusSqlSortUpClick() { SortMySql(); }

bool TfrmMain::SortMySql() {
    if (!objList_) return false;
    const int count = GetObjVisibleCount();
    // Every visible row must be an own SQL before anything moves; the first
    // row is told apart in the message as the outer row of a pairwise sort.
    std::vector<OBJ_REC> recs;
    recs.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int row = 0; row < count && count > 1; ++row) {
        const OBJ_REC* rec = ObjAt(*objList_, GetObjVisibleIndex(row));
        if (!rec) {
            MsgBox(kCaution, row == 0 ? u"p)取得失敗" : u"p)取得失敗2");
            return false;
        }
        if (rec->type != OBJ_MYSQL) {
            MsgBox(kCaution, row == 0 ? u"p)対象外" : u"p)対象外2");
            return false;
        }
        recs.push_back(*rec);
    }
    // Names are unique, so any sort gives the order of the pairwise exchange
    // sort; a stable one keeps even names the locale takes as equal in their
    // list order. Only the places under visible rows are refilled.
    std::stable_sort(recs.begin(), recs.end(), [](const OBJ_REC& x, const OBJ_REC& y) {
        return CompareLocale(RecText(x.name), RecText(y.name)) < 0;
    });
    for (std::size_t k = 0; k < recs.size(); ++k) {
        if (objList_->Set(GetObjVisibleIndex(static_cast<int>(k)), &recs[k], static_cast<int>(sizeof(OBJ_REC))) != 1) {
            MsgBox(kCaution, u"p)取得失敗3");
            break;
        }
    }
    MyListChanged();
    selRow_ = -1;
    pai_Obj->Invalidate();
    ClearFdShown();
    return true;
}

void TfrmMain::PopupMenu1Popup() {
    const bool my = tab_Obj->TabIndex() == kTabMy;
    for (QAction* item : {mnusDelSql, mnusUpSql, mnusDownSql}) item->setEnabled(my);
}

void TfrmMain::BindMySql() {
    for (QAction* item : {tbt_NewSql, mnuFileNewSql}) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, this, [this] { tbt_NewSqlClick(); });
    }
    auto bind = [this](QAction* item, void (TfrmMain::*handler)()) {
        item->setEnabled(true);
        QObject::connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    bind(mnusDelSql, &TfrmMain::mnusDelSqlClick);
    bind(mnusUpSql, &TfrmMain::mnusUpSqlClick);
    bind(mnusDownSql, &TfrmMain::mnusDownSqlClick);
    bind(mnusSqlSortUp, &TfrmMain::mnusSqlSortUpClick);
    QObject::connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

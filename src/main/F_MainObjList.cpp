// The main window's object list: loading kinds from the data dictionary, the
// marks file, the per-tab state and the refilter.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <array>
#include <bitset>
#include <exception>

#include "core/ObjList.h"
#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr int kTabStates = 6;
constexpr std::size_t kCommentChars = 150;

bool IsTableKind(int type) { return type == OBJ_TABLE || type == OBJ_VIEW || type == OBJ_SYNONYM; }

std::u16string MarkFileName(int tab) { return MakeFileName(FK_OBJMARK, -1, u"TAB" + IntToU16(tab)); }

}  // namespace

std::u16string TfrmMain::GetObjTypeName(int type) const { return std::u16string(ObjTypeName(type)); }

bool TfrmMain::IsMatch(std::u16string_view text, std::u16string_view filter) { return ::IsMatch(text, filter); }

int TfrmMain::DeleteObjType(int type) {
    if (!objList_) return 0;
    int bad = 0;
    const int removed = RemoveObjType(*objList_, type, bad);
    for (int i = 0; i < bad; ++i) MsgBox(u"注意", u"不正なデータのため削除");
    return removed;
}

void TfrmMain::LoadObjList(int t1, int t2, int t3, int t4) {
    if (!objList_) return;
    const std::array<int, 4> types{t1, t2, t3, t4};
    if (DB) DB->dbQueryWork.Close();
    for (int t : types)
        if (t != -1) DeleteObjType(t);
    const std::u16string sql = MakeObjListSql(types);
    if (!sql.empty() && DB) {
        HourglassCursor hourglass;
        const int first = objList_->GetCount();
        DbQuery& q = DB->dbQueryWork;
        try {
            q.SQL.Clear();
            q.SQL.Add(sql);
            q.Open();
            const DbField name = q.FieldByName(u"OBJECT_NAME");
            const DbField type = q.FieldByName(u"TYPE_NO");
            const DbField comment = q.FieldByName(u"COMMENTS");
            std::u16string text;
            OBJ_REC rec;
            for (; !q.Eof(); q.Next()) {
                rec = OBJ_REC{};
                name.TextInto(text);
                // Longer dictionary names are cut to the record's field.
                SetRecText(rec.name, text);
                const std::int64_t t = type.AsInteger();
                rec.type = t >= 0 && t <= OBJ_ETC ? static_cast<std::int32_t>(t) : OBJ_ETC;
                comment.TextInto(text);
                SetRecText(rec.comment, text, kCommentChars);
                if (!AddObj(rec)) break;
            }
            q.Close();
        } catch (const DbError& e) {
            // The rows read so far stay; the notice ends the load.
            try {
                q.Close();
            } catch (const std::exception&) {
            }
            MsgBox(u"注意", e.Description());
        } catch (const std::exception& e) {
            MsgBox(u"注意", Utf8ToU16(e.what()));
        }

        if (objList_->GetCount() > first) {
            if (workFile_ && workFile_->Open(MarkFileName(tab_Obj->TabIndex()), CMyFile::kRead, CMyFile::kCodeUnicode) == 0) {
                MatchObjMarks(*objList_, first, *workFile_);
                workFile_->Close();
            }
            // Marks changed since the last save outlive a forced reload.
            if (!markEdits_.empty()) {
                for (int i = first; i < objList_->GetCount(); ++i) {
                    OBJ_REC* rec = ObjAt(*objList_, i);
                    if (!rec || !IsTableKind(rec->type)) continue;
                    if (auto it = markEdits_.find(std::u16string(RecText(rec->name))); it != markEdits_.end())
                        rec->mark = it->second;
                }
            }
        }
    }
    txt_FilterChange();
}

void TfrmMain::LoadTabObj(bool forced) {
    std::vector<int> kinds = TabLoadKinds(tab_Obj->TabIndex(), cbo_Etc->currentIndex());
    if (!forced && !kinds.empty()) {
        std::bitset<OBJ_ETC + 1> present;
        for (int i = 0; i < GetObjCount(); ++i)
            if (const OBJ_REC* rec = GetObj(i); rec && rec->type >= 0 && rec->type <= OBJ_ETC)
                present.set(static_cast<std::size_t>(rec->type));
        std::erase_if(kinds, [&present](int t) { return present.test(static_cast<std::size_t>(t)); });
    }
    kinds.resize(4, -1);
    LoadObjList(kinds[0], kinds[1], kinds[2], kinds[3]);
}

void TfrmMain::tbt_RequeryClick() {
    ClearFdCache();
    LoadTabObj(true);
}

void TfrmMain::tab_ObjChanging(bool& allowChange) {
    const int tab = tab_Obj->TabIndex();
    if (tab >= 0 && tab < kTabStates) {
        TAB_REC& state = tabStates_[static_cast<std::size_t>(tab)];
        state.selRow = selRow_;
        state.scrollPos = scr_Right->isEnabled() ? scr_Right->value() : 0;
        SetRecText(state.filter, U16(txt_Filter->text()));
        state.kindIndex = cbo_Etc->currentIndex();
    }
    allowChange = true;
}

void TfrmMain::tab_ObjChange() {
    // 1. The table tab's controls are off unless the table tab turns them on.
    txt_FilterField->setEnabled(false);
    pai_Field->setContextMenuPolicy(Qt::PreventContextMenu);
    chk_FilterFavorite->setEnabled(false);
    cmd_ColSelect->setEnabled(false);

    // 2. The tab's pop-up menu and kind box.
    const int tab = tab_Obj->TabIndex();
    switch (tab) {
        case kTabMy: objPopup_ = PopupMenu1; break;
        case kTabTable: objPopup_ = PopupMenuTable; break;
        case kTabSource:
        case kTabEtc: objPopup_ = PopupMenu2; break;
        default: objPopup_ = nullptr; break;
    }
    if (tab == kTabTable) {
        txt_FilterField->setEnabled(true);
        pai_Field->setContextMenuPolicy(Qt::CustomContextMenu);
        chk_FilterFavorite->setEnabled(true);
        cmd_ColSelect->setEnabled(true);
    }
    if (tab >= kTabTable && tab <= kTabEtc) {
        cbo_Etc->show();
        cbo_Etc->clear();
        for (std::u16string_view item : EtcItems(tab)) cbo_Etc->addItem(QStr(item));
    } else {
        cbo_Etc->hide();
    }

    // 3. The tab's saved filter text and kind.
    const TAB_REC state = tab >= 0 && tab < kTabStates ? tabStates_[static_cast<std::size_t>(tab)] : TAB_REC{};
    txt_Filter->setText(QStr(RecText(state.filter)));
    cbo_Etc->setCurrentIndex(state.kindIndex);

    // 4. Objects of the tab not read yet (which refilters).
    LoadTabObj(false);

    // 5, 6. The saved scroll position and selection.
    selRow_ = state.selRow;
    if (scr_Right->isEnabled() && state.scrollPos < GetObjVisibleCount()) scr_Right->setValue(state.scrollPos);
    SelectObj(state.selRow);
    SetObjHScroll();
    SetFdHScroll();
    pai_Obj->Invalidate();
    pai_Field->Invalidate();
}

void TfrmMain::cbo_EtcChange() {
    LoadTabObj(false);
    txt_FilterChange();
    txt_Filter->setFocus();
}

void TfrmMain::txt_FilterChange() { RefilterObjList(false); }

void TfrmMain::RefilterObjList(bool fromEdit) {
    if (scrollSetting_ || !objList_) return;
    wheelPane_ = 0;
    const ObjFilter filter = MakeObjFilter(tab_Obj->TabIndex(), cbo_Etc->currentIndex(), MyGlobal.get(),
                                           chk_FilterFavorite->isChecked(), U16(txt_Filter->text()));
    if (!fromEdit || objIndexFor_ != objList_->GetCount()) {
        objIndex_.Build(*objList_);
        objIndexFor_ = objList_->GetCount();
    }
    objIndex_.Filter(*objList_, filter, visibleObj_);
    objListReady_ = true;
    selRow_ = -1;
    SetObjVScroll();
    SetObjHScroll();
    pai_Obj->Invalidate();
    ClearFdShown();
}

void TfrmMain::chk_FilterFavoriteClick() { txt_FilterChange(); }

void TfrmMain::mnusTbFavoriteClick() {
    OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    rec->mark = rec->mark == 0 ? 1 : 0;
    if (IsTableKind(rec->type)) markEdits_[std::u16string(RecText(rec->name))] = rec->mark;
    pai_Obj->Invalidate();
}

void TfrmMain::PopupMenuTablePopup() {
    mnusTbOutSousa->menuAction()->setEnabled(false);
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    mnusTbFavorite->setChecked(rec->mark == 1);
    if (rec->ddlWritten == 1) mnusTbOutSousa->menuAction()->setEnabled(true);
}

void TfrmMain::SaveObjMark(int tab) {
    if (tab != kTabTable || !objList_ || !workFile_) return;
    bool tableTabRead = false;
    for (int i = 0; i < GetObjCount() && !tableTabRead; ++i)
        if (const OBJ_REC* rec = GetObj(i); rec && IsTableKind(rec->type)) tableTabRead = true;
    // A run that never read the table tab leaves the file as it is.
    if (!tableTabRead) return;
    bool ok = workFile_->Open(MarkFileName(kTabTable), CMyFile::kWrite, CMyFile::kCodeUnicode) == 0;
    if (ok) {
        for (int i = 0; i < GetObjCount(); ++i) {
            const OBJ_REC* rec = GetObj(i);
            if (!rec || !IsTableKind(rec->type) || rec->mark != 1) continue;
            workFile_->WriteField(RecText(rec->name));
            workFile_->WriteField(u"1");
            workFile_->WriteEol();
        }
        ok = workFile_->Close();
    }
    if (!ok) {
        MsgBox(u"注意", u"オブジェクト付加情報の保存に失敗しました。");
        return;
    }
    markEdits_.clear();
}

OBJ_REC* TfrmMain::GetSelObj(bool ask) {
    if (objList_ && selRow_ >= 0 && selRow_ < GetObjVisibleCount()) {
        if (OBJ_REC* rec = ObjAt(*objList_, visibleObj_[static_cast<std::size_t>(selRow_)])) return rec;
    }
    if (ask) MsgBox(u"注意", u"選択してください。");
    return nullptr;
}

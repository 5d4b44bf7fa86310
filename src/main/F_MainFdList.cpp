// The main window's detail cache: the columns of tables, views and synonyms
// read once per object and kept as runs of FD_REC records, the text previews
// of saved SQL and PL/SQL units, the local aliases and marks, and their
// saving to the object's local file.
#include <QAction>
#include <QLineEdit>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <exception>

#include "core/ObjList.h"
#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "main/F_Main.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/PaintBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "sheet/F_FieldPropaty.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::size_t kPreviewSpare = 3;

std::int32_t ToInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Closes a query after a failure; a second failure while closing leaves
// nothing more to undo, the first one is the one reported.
void CloseAfterFailure(DbQuery& q) {
    try {
        q.Close();
    } catch (const std::exception&) {
    }
}

// Runs one statement on the query, positioned on its first row.
void OpenSql(DbQuery& q, const std::u16string& sql) {
    q.Close();
    q.SQL.Clear();
    q.SQL.Add(sql);
    q.Open();
}

}  // namespace

// ---- the cache ----------------------------------------------------------------------

void TfrmMain::ClearFdCache() {
    if (!fdCache_ || !textPool_) return;
    ResetFdCache(*fdCache_, *textPool_);
    fdFirst_ = 0;
    fdLast_ = -1;
    if (!objList_) return;
    for (int i = 0; i < objList_->GetCount(); ++i) {
        if (OBJ_REC* rec = ObjAt(*objList_, i)) {
            rec->fdFirst = 0;
            rec->fdLast = -1;
        }
    }
}

bool TfrmMain::HasFdCache() const { return fdCache_ && textPool_; }

std::u16string_view TfrmMain::GetPoolText(int index) const {
    return textPool_ ? textPool_->GetStr(index) : std::u16string_view();
}

int TfrmMain::GetFdCacheCount() const { return fdCache_ ? fdCache_->GetCount() : 0; }

std::u16string TfrmMain::StrCopyN(std::u16string_view source, int n) {
    return std::u16string(source.substr(0, static_cast<std::size_t>(std::max(n, 0))));
}

bool TfrmMain::IsHead(std::u16string_view text, std::u16string_view prefix) { return IsSqlHead(text, prefix, false); }

// ---- columns of tables, views and synonyms ------------------------------------------

void TfrmMain::LoadFdList(OBJ_REC* rec) {
    if (!rec || !HasFdCache()) return;
    const std::u16string_view name = RecText(rec->name);
    if (name == shownObjName_) return;
    shownObjName_ = name;

    if (rec->fdLast != -1) {
        fdFirst_ = rec->fdFirst;
        fdLast_ = rec->fdLast;
        fdSelRow_ = -1;
        txt_FilterFieldChange();
        return;
    }
    std::u16string error;
    const bool read = ReadFdColumns(*rec, error);
    if (!read) {
        // Nothing of the object counts as loaded: its next selection reads again.
        rec->fdFirst = 0;
        rec->fdLast = -1;
        fdFirst_ = 0;
        fdLast_ = -1;
        shownObjName_.clear();
    }
    fdSelRow_ = -1;
    txt_FilterFieldChange();
    if (!read) MsgBox(kCaution, error);
}

bool TfrmMain::ReadFdColumns(OBJ_REC& rec, std::u16string& error) {
    HourglassCursor hourglass;
    const std::u16string name(RecText(rec.name));
    // Aliases and marks by position; a missing file or record is no error.
    CMyFile local;
    const bool hasFile = local.Open(MakeFileName(FK_FDLOCAL, rec.type, name), CMyFile::kRead, CMyFile::kCodeUnicode) == 0;
    bool hasAlias = false;
    if (hasFile) {
        local.SkipBom();
        hasAlias = local.FindLine(kFdAliasRec) > 0;
    }

    std::u16string owner = DB ? DB->GetUserId() : std::u16string();
    std::u16string table = name;
    bool dba = false;
    bool tableTarget = false;
    fdFirst_ = 0;
    fdLast_ = -1;
    if (!DB) return true;
    DbQuery& q = DB->dbQueryWork;
    const int runFirst = fdCache_->GetCount();
    int runLast = runFirst - 1;
    try {
        if (rec.type == OBJ_SYNONYM && DB->IsDbaOn()) {
            OpenSql(q, MakeFdSynonymSql(name));
            if (!q.Eof()) {
                owner = q.FieldByName(u"TABLE_OWNER").AsText();
                table = q.FieldByName(u"TABLE_NAME").AsText();
                tableTarget = q.FieldByName(u"OBJECT_TYPE").AsText() == u"TABLE";
                dba = true;
            }
            q.Close();
        }

        OpenSql(q, MakeFdColumnSql(dba, owner, table));
        const DbField colName = q.FieldByName(u"COLUMN_NAME");
        const DbField dataType = q.FieldByName(u"DATA_TYPE");
        const DbField dataLength = q.FieldByName(u"DATA_LENGTH");
        const DbField precision = q.FieldByName(u"DATA_PRECISION");
        const DbField scale = q.FieldByName(u"DATA_SCALE");
        const DbField comments = q.FieldByName(u"COMMENTS");
        std::u16string text;
        for (; !q.Eof(); q.Next()) {
            FD_REC fd;
            colName.TextInto(text);
            fd.name = AddPoolText(*textPool_, text);
            dataType.TextInto(text);
            fd.dataType = AddPoolText(*textPool_, text);
            if (text == u"NUMBER") {
                fd.length = ToInt32(precision.AsInteger());
                fd.scale = ToInt32(scale.AsInteger());
            } else {
                fd.length = ToInt32(dataLength.AsInteger());
            }
            if (!comments.IsNull()) {
                comments.TextInto(text);
                fd.comment = AddPoolText(*textPool_, text);
            }
            if (hasAlias) {
                const std::u16string_view alias = local.NextField();
                if (!alias.empty()) fd.alias = AddPoolText(*textPool_, alias);
            }
            if (fdCache_->Add(&fd, static_cast<int>(sizeof fd)) != 1) break;
            ++runLast;
        }
        q.Close();

        if (runLast >= runFirst) {
            fdFirst_ = runFirst;
            fdLast_ = runLast;
            if (hasFile && local.FindLine(kFdFavoriteRec) > 0) {
                for (int i = runFirst; i <= runLast; ++i) {
                    const int mark = local.NextFieldInt();
                    if (mark > 0) FdAt(*fdCache_, i)->mark = mark;
                }
            }
        }
        rec.fdFirst = fdFirst_;
        rec.fdLast = fdLast_;
        local.Close();

        if ((rec.type == OBJ_TABLE || tableTarget) && fdLast_ >= fdFirst_ && fdLast_ != -1) {
            OpenSql(q, MakeFdKeySql(dba, owner, table));
            const DbField keyName = q.FieldByName(u"COLUMN_NAME");
            for (; !q.Eof(); q.Next()) {
                keyName.TextInto(text);
                for (int i = fdFirst_; i <= fdLast_; ++i) {
                    FD_REC* fd = FdAt(*fdCache_, i);
                    if (fd && textPool_->GetStr(fd->name) == text) {
                        fd->key = 1;
                        break;
                    }
                }
            }
            q.Close();
        }
    } catch (const DbError& e) {
        CloseAfterFailure(q);
        error = e.Description();
        return false;
    } catch (const std::exception& e) {
        CloseAfterFailure(q);
        error = Utf8ToU16(e.what());
        return false;
    }
    return true;
}

// ---- text previews -----------------------------------------------------------------

void TfrmMain::ShowPreviewRows(int n) {
    if (visibleFd_.capacity() < static_cast<std::size_t>(n)) visibleFd_.reserve(static_cast<std::size_t>(n) + kPreviewSpare);
    visibleFd_.clear();
    for (int i = 0; i < n; ++i) visibleFd_.push_back(i);
    SetFdVScroll();
}

int TfrmMain::LoadMySqlText(std::u16string_view name) {
    if (name == shownObjName_) return 0;
    shownObjName_ = name;
    fdFirst_ = 0;
    fdLast_ = -1;
    OwnSqlContent content;
    const int opened = ReadOwnSqlFile(OwnSqlFilePath(name), OwnSqlReader::Preview, content);
    if (opened < 0) return opened;
    if (!HasFdCache()) return 0;
    HourglassCursor hourglass;
    const int rows = static_cast<int>(std::min<std::size_t>(content.lines.size(), kFdPreviewRows));
    for (int i = 0; i < rows; ++i) textPool_->SetStr(i + 1, content.lines[static_cast<std::size_t>(i)]);
    fdFirst_ = 0;
    fdLast_ = rows - 1;
    fdSelRow_ = -1;
    ShowPreviewRows(rows);
    pai_Field->Invalidate();
    return 0;
}

void TfrmMain::LoadSourceText(OBJ_REC* rec, int bothParts) {
    if (!rec) return;
    const std::u16string_view name = RecText(rec->name);
    if (name == shownObjName_) return;
    shownObjName_ = name;
    fdFirst_ = 0;
    fdLast_ = -1;
    const std::optional<std::u16string> types = SourceTypeList(rec->type, bothParts != 0);
    if (!types) {
        MsgBox(kCaution, u"対象外です。");
        return;
    }
    if (!HasFdCache()) return;
    int rows = 0;
    if (DB) {
        HourglassCursor hourglass;
        DbQuery& q = DB->dbQueryWork;
        try {
            OpenSql(q, MakeSourcePreviewSql(name, *types));
            const DbField text = q.Field(0);
            const DbField len = q.Field(1);
            std::int64_t previous = 0;
            std::u16string line;
            for (; !q.Eof(); q.Next()) {
                if (rows == kFdPreviewRows - 1) {
                    textPool_->SetStr(kFdPreviewRows, kPreviewMore);
                    ++rows;
                    break;
                }
                const std::int64_t kind = len.AsInteger();
                // Where the type changes (the package body after its declarations),
                // an empty line stands in place of the row's text.
                if (rows > 0 && kind != previous) {
                    line.clear();
                } else {
                    text.TextInto(line);
                }
                previous = kind;
                textPool_->SetStr(rows + 1, SourcePreviewLine(line));
                ++rows;
            }
            q.Close();
        } catch (const std::exception&) {
            // The preview shows the lines read so far; reading changed nothing
            // else, so the failure needs no notice.
            CloseAfterFailure(q);
        }
    }
    fdLast_ = rows - 1;
    fdSelRow_ = -1;
    ShowPreviewRows(rows);
    SetFdHScroll();
    pai_Field->Invalidate();
}

void TfrmMain::LoadEtcDetail(std::u16string_view name) {
    if (name == shownObjName_) return;
    shownObjName_ = name;
    fdFirst_ = 0;
    fdLast_ = -1;
    fdSelRow_ = -1;
    txt_FilterFieldChange();
}

void TfrmMain::ClearFdShown() {
    shownObjName_.clear();
    fdFirst_ = 0;
    fdLast_ = -1;
    visibleFd_.clear();
    fdSelRow_ = -1;
    SetFdVScroll();
    pai_Field->Invalidate();
}

// ---- aliases and marks ----------------------------------------------------------------

FD_REC* TfrmMain::GetFd(int row, bool ask) {
    if (row >= 0 && row < GetFdVisibleCount()) {
        FD_REC* rec = fdCache_ ? FdAt(*fdCache_, visibleFd_[static_cast<std::size_t>(row)]) : nullptr;
        if (!rec && ask) MsgBox(kCaution, u"p)データが見つかりません。");
        return rec;
    }
    if (ask) MsgBox(kCaution, u"選択してください。");
    return nullptr;
}

bool TfrmMain::SetFdAlias(int row, std::u16string_view alias) {
    if (!GetSelObj(true)) return false;
    if (row < 0 || row >= GetFdVisibleCount()) {
        MsgBox(kCaution, u"p)範囲外です。");
        return false;
    }
    FD_REC* rec = GetFd(row, true);
    if (!rec) return false;
    SetPoolAlias(*textPool_, *rec, alias);
    return true;
}

void TfrmMain::msnusSetAliasClick() {
    OBJ_REC* obj = GetSelObj(true);
    if (!obj) return;
    FD_REC* rec = GetFd(fdSelRow_, true);
    if (!rec) return;
    std::u16string alias;
    {
        TfrmFieldPropaty dialog(this);
        dialog.setWindowTitle(QStr(textPool_->GetStr(rec->name)));
        dialog.txt_Alias->setText(QStr(rec->alias != 0 ? textPool_->GetStr(rec->alias) : std::u16string_view()));
        dialog.ShowModal();
        if (dialog.GetResult() != 1) return;
        alias = U16(dialog.txt_Alias->text());
    }
    // The record is looked up again: the dialog ran the event loop.
    rec = GetFd(fdSelRow_, true);
    if (!rec) return;
    SetPoolAlias(*textPool_, *rec, alias);
    SaveFdLocal(obj);
    pai_Field->Invalidate();
}

void TfrmMain::msnusSetFdFavoriteClick() {
    OBJ_REC* obj = GetSelObj(true);
    if (!obj) return;
    FD_REC* rec = GetFd(fdSelRow_, true);
    if (!rec) return;
    rec->mark = rec->mark != 0 ? 0 : 1;
    SaveFdLocal(obj);
    pai_Field->Invalidate();
}

void TfrmMain::popFieldPopup() {
    if (!GetSelObj(false)) return;
    if (const FD_REC* rec = GetFd(fdSelRow_, false)) msnusSetFdFavorite->setChecked(rec->mark != 0);
}

int TfrmMain::SaveFdLocal(const OBJ_REC* rec) {
    if (!rec || rec->fdLast == -1 || !fdCache_) {
        MsgBox(kCaution, u"フィールド情報の取得ができていません。");
        return -1;
    }
    std::vector<std::u16string> aliases;
    std::vector<int> marks;
    for (int i = rec->fdFirst; i <= rec->fdLast; ++i) {
        const FD_REC* fd = FdAt(*fdCache_, i);
        aliases.emplace_back(fd && fd->alias != 0 ? textPool_->GetStr(fd->alias) : std::u16string_view());
        marks.push_back(fd ? fd->mark : 0);
    }
    if (WriteFdLocalFile(RecText(rec->name), aliases, marks) != 0) {
        MsgBox(kCaution, u"ファイルのオープンに失敗しました。");
        return -1;
    }
    return 0;
}

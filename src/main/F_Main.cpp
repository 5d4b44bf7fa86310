#include "main/F_Main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QVariant>
#include <algorithm>
#include <utility>

#include "db/DB_Main.h"
#include "dbclient/ToolLaunch.h"
#include "files/MyLog.h"
#include "files/MyPath.h"
#include "main/F_About.h"
#include "main/F_BasePath.h"
#include "main/F_Login.h"
#include "platform/FormText.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/System.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr int kObjListBlock = 128 * 1024;

// Copies at most size - 1 units and keeps the NUL.
template <std::size_t N>
void CopyField(char16_t (&target)[N], std::u16string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.begin(), n, target);
    std::fill(target + n, target + N, u'\0');
}

std::u16string_view FieldText(const char16_t* field, std::size_t size) {
    return {field, std::char_traits<char16_t>::length(field) < size ? std::char_traits<char16_t>::length(field) : size};
}

}  // namespace

std::u16string ProjectFolderForShell() {
    std::u16string path = MakeFileName(FK_FOLDER, -1, u"");
    if (!path.empty() && path.back() == u'/') path.pop_back();
    return path;
}

// ---- life cycle ----------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* owner, std::u16string_view exePath)
    : VelmoMainWindow(owner), workFile_(std::make_unique<CMyFile>()), exePath_(exePath) {
    objWidths_.fill(64);
    fdWidths_.fill(64);
    BuildLayout();
    BuildMenus();
    BindObjList();
    BindFdList();
    BindOpenObj();
    BindTeigi();
    BindDump();
    BindTools();
    BindMySql();
    BindInfo();
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::FormCreate() {
    // Blocks of a few hundred records: a schema of many objects loads without a
    // memory request every fourth record.
    objList_ = std::make_unique<CMyLine>(kObjListBlock);
    MyGlobal = std::make_unique<CMyGlobal>();
    visibleObj_.clear();
    selRow_ = -1;
    shownObjName_.clear();
    fdCache_ = std::make_unique<CMyLine>(CMyLine::kDefaultBlock);
    fdFirst_ = 0;
    fdLast_ = -1;
    textPool_ = std::make_unique<CMyLine>(CMyLine::kDefaultBlock);
    visibleFd_.clear();
    fdSelRow_ = -1;

    if (exePath_.empty()) {
        InitExePath();
    } else {
        InitExePathFrom(exePath_);
    }
    MyGlobal->LoadIni();
    MyGlobal->MoveForm(0, [this](const FormRect& r) { setGeometry(r.left, r.top, r.width, r.height); });
    objWidths_[0] = MyGlobal->GetFdWidth(0, 1);
    objWidths_[1] = MyGlobal->GetFdWidth(0, 2);
    objWidths_[2] = MyGlobal->GetFdWidth(0, 4);
    for (int c = 0; c < 5; ++c) fdWidths_[static_cast<std::size_t>(c)] = MyGlobal->GetFdWidth(1, c);
    ClearFdCache();
    MyGlobal->SetStartTime(RunStamp());
}

void TfrmMain::FormShow() {
    const int mode = MyGlobal->GetBasePos();
    const bool usable = mode == 1 || (mode != 0 && CheckPath(GetBaseFilePath(u"")) == 2);
    if (!usable) {
        int result = 0;
        {
            TfrmBasePath dialog(this);
            dialog.ShowModal();
            result = dialog.GetResult();
        }
        if (result == 0) {
            close();
            return;
        }
    }
    if (!Login()) return;
    const QString caption = QStringLiteral("%1@%2 - %3")
                                .arg(QStr(DB->GetUserId()), QStr(DB->GetDataSource()), QStr(MyGlobal->GetProjectName()));
    setWindowTitle(caption);
    MyGlobal->LoadPrj();
}

bool TfrmMain::Login() {
    int result = 0;
    {
        TfrmLogin dialog(this);
        dialog.ShowModal();
        result = dialog.GetResult();
    }
    if (result == 0 || !DB || !DB->IsConnected()) {
        close();
        return false;
    }
    LoadMyList();
    selRow_ = -1;
    txt_FilterChange();
    SetFdHScroll();
    loggedIn_ = 1;
    return true;
}

void TfrmMain::FormClose() {
    if (closed_) return;
    closed_ = true;
    LogOpen(0);
    if (loggedIn_ == 1 && MyGlobal) {
        SaveObjMark(1);
        MyGlobal->SavePrj();
        const QRect g = geometry();
        MyGlobal->SetFormPos(0, g.x(), g.y(), g.width(), g.height());
        for (int slot = 0; slot < kDataSlots; ++slot) {
            QWidget* form = dataForms_[static_cast<std::size_t>(slot)];
            if (MyGlobal->GetWinUse(slot) && form) {
                const QRect d = form->geometry();
                MyGlobal->SetFormPos(3, d.x(), d.y(), d.width(), d.height());
                break;
            }
        }
        MyGlobal->SetFdWidth(0, 1, objWidths_[0]);
        MyGlobal->SetFdWidth(0, 2, objWidths_[1]);
        MyGlobal->SetFdWidth(0, 4, objWidths_[2]);
        for (int c = 0; c < 5; ++c) MyGlobal->SetFdWidth(1, c, fdWidths_[static_cast<std::size_t>(c)]);
        MyGlobal->SaveIni();
        SaveMyList();
    }
    DeleteTmpSqlFiles();
    toolScratch_.reset();  // the console tools' login files
    for (int slot = 0; slot < kDataSlots; ++slot) {
        auto& form = dataForms_[static_cast<std::size_t>(slot)];
        if (form && MyGlobal && MyGlobal->GetWinUse(slot)) {
            // A Qt child: freeing it also takes it off the window.
            std::unique_ptr<QWidget> freed(std::exchange(form, nullptr));
        }
    }
    FreeLists();
}

void TfrmMain::DeleteTmpSqlFiles() {
    if (!MyGlobal) return;
    const int n = MyGlobal->TmpCount(1);
    for (int i = 1; i < n; ++i) {
        const std::u16string name = u"_TMP" + MyGlobal->GetStartTime() + u"_" + IntToU16(i);
        RemoveFile(MakeFileName(FK_SQL, OBJ_MYSQL, name));  // a file that stays is skipped silently
    }
}

void TfrmMain::FreeLists() {
    visibleFd_.clear();
    textPool_.reset();
    fdCache_.reset();
    fdFirst_ = 0;
    fdLast_ = -1;
    visibleObj_.clear();
    objList_.reset();
    MyGlobal.reset();
    workFile_.reset();
}

// ---- object list ----------------------------------------------------------------

int TfrmMain::GetObjCount() const { return objList_ ? objList_->GetCount() : 0; }

const OBJ_REC* TfrmMain::GetObj(int index) const {
    if (!objList_) return nullptr;
    const LINE_ENTRY* entry = objList_->GetEntry(index);
    if (!entry || !entry->ptr || entry->len < static_cast<int>(sizeof(OBJ_REC))) return nullptr;
    return reinterpret_cast<const OBJ_REC*>(entry->ptr);
}

bool TfrmMain::AddObj(const OBJ_REC& rec) {
    return objList_ && objList_->Add(&rec, static_cast<int>(sizeof(OBJ_REC))) == 1;
}

int TfrmMain::LoadMyList() {
    CMyFile file;
    if (file.Open(MakeFileName(FK_PLAIN, -1, u"mylist.lst"), CMyFile::kRead, CMyFile::kCodeUnicode) != 0) return 0;
    int added = 0;
    for (;;) {
        const int fields = file.ReadLine(1);
        if (fields <= 0) break;
        OBJ_REC rec;
        rec.type = U16ToInt(file.GetField(0));
        const std::u16string_view name = file.GetField(1);
        // A blank line would otherwise become a nameless entry.
        if (name.empty()) continue;
        CopyField(rec.name, name);
        CopyField(rec.comment, file.GetField(2));
        rec.sqlKind = SqlKindFromNumber(U16ToInt(file.GetField(3)));
        if (AddObj(rec)) ++added;
    }
    file.Close();
    return added;
}

bool TfrmMain::SaveMyList() {
    CMyFile file;
    bool ok = file.Open(MakeFileName(FK_PLAIN, -1, u"mylist.lst"), CMyFile::kWrite, CMyFile::kCodeUnicode) == 0;
    if (ok) {
        for (int i = 0; i < GetObjCount(); ++i) {
            const OBJ_REC* rec = GetObj(i);
            if (!rec || rec->type != OBJ_MYSQL) continue;
            file.WriteFieldInt(rec->type);
            file.WriteField(FieldText(rec->name, OBJ_REC::kNameUnits));
            file.WriteField(FieldText(rec->comment, OBJ_REC::kCommentUnits));
            file.WriteFieldInt(SqlKindNumber(rec->sqlKind));
            file.WriteEol();
        }
        ok = file.Close();
    }
    if (!ok) MsgBox(u"注意", u"一覧の保存に失敗しました。");
    return ok;
}

QWidget* TfrmMain::GetDataForm(int slot) const {
    if (slot < 0 || slot >= kDataSlots) return nullptr;
    return dataForms_[static_cast<std::size_t>(slot)];
}

void TfrmMain::SetDataForm(int slot, QWidget* form) {
    if (slot >= 0 && slot < kDataSlots) dataForms_[static_cast<std::size_t>(slot)] = form;
}

void TfrmMain::FormResize() {
    SetFdVScroll();
    SetObjHScroll();
    SetFdHScroll();
}

void TfrmMain::Splitter1CanResize() {
    SetObjVScroll();
    SetFdVScroll();
}

// ---- File and Help commands --------------------------------------------------------

void TfrmMain::FileExit1Execute() { close(); }

void TfrmMain::HelpAbout1Execute() {
    TfrmAbout about(this);
    about.ShowModal();
}

void TfrmMain::mnuHelpLogClick() {
    const bool open = IsLogOpen();
    mnuHelpLogStart->setEnabled(!open);
    mnuHelpLogStop->setEnabled(open);
}

void TfrmMain::mnuHelpLogStartClick() {
    if (MsgBox(u"確認", u"エラー発生時の詳細を調べるためのものです。\n実行すると遅くなりますがよろしいですか？",
               MsgStyle::YesNoQuestion) == IDNO)
        return;
    LogOpen(1);
}

void TfrmMain::mnuHelpLogStopClick() { LogOpen(0); }

void TfrmMain::mnuHelpHelpClick() {
    const std::u16string path = GetExeFilePath(u"Velmo.chm");
    if (CheckPath(path) == 0) {
        // The notice names the file looked for, so that the user knows where to put it.
        MsgBox(u"注意", u"ファイルが見付かりません。\n" + path);
        return;
    }
    if (GetAppHelpFile().empty()) SetAppHelpFile(path);
    if (!OpenWithDesktop(GetAppHelpFile())) MsgBox(u"注意", u"ヘルプファイルのオープンに失敗しました。");
}

void TfrmMain::mnuHelpParentDirClick() {
    const std::u16string folder = ProjectFolderForShell();
    if (!OpenWithDesktop(folder)) MsgBox(u"注意", u"フォルダを開くのに失敗しました。\n" + folder);
}

// The main window's definition files: writing a table's, view's or
// synonym's definition SQL and opening it (external editor, the desktop's
// handler or the text viewer), compiling an object's definition file with the
// line-mode SQL client in a terminal, and reading the object's definition
// again afterwards.
#include "main/F_Main.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <memory>

#include "db/DB_Main.h"
#include "dbclient/ToolLaunch.h"
#include "files/MyPath.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "dialogs/F_DataDetail.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
// The compile could not start: the reason follows on the next line.
constexpr std::u16string_view kToolNotStarted = u"SQL*Plusを起動できませんでした。\n";

// The definition file kind an object compiles from; -1 for kinds without one.
int TeigiFileKind(int type) {
    switch (type) {
        case OBJ_TABLE: return OBJ_TBSQL;
        case OBJ_VIEW: return OBJ_VISQL;
        case OBJ_PACKAGE:
        case OBJ_PACKAGEBODY: return OBJ_PKG;  // package declarations and body in one file
        case OBJ_PROCEDURE: return OBJ_PROCEDURE;
        case OBJ_FUNCTION: return OBJ_FUNCTION;
        default: return -1;
    }
}

std::u16string Replace1(std::u16string_view format, std::u16string_view value) {
    std::u16string text(format);
    const std::size_t at = text.find(u"%s");
    if (at != std::u16string::npos) text.replace(at, 2, value);
    return text;
}

}  // namespace

void TfrmMain::BindTeigi() {
    starter_ = [](std::u16string_view program, const std::vector<std::u16string>& arguments) {
        return StartDetached(program, arguments);
    };
    ToolScratch::RemoveStale();  // login files left by a run that was killed
    toolScratch_ = std::make_unique<ToolScratch>();
    for (QAction* item : {mnusTbTeigiOut, mnusSqlTeigiOut, mnusTbComplile, mnusTbTeigiReload, mnusSqlComplile})
        item->setEnabled(true);
    QObject::connect(mnusTbTeigiOut, &QAction::triggered, this, [this] { mnusTbTeigiOutClick(); });
    QObject::connect(mnusSqlTeigiOut, &QAction::triggered, this, [this] { mnusSqlTeigiOutClick(); });
    QObject::connect(mnusTbComplile, &QAction::triggered, this, [this] { mnusSqlComplileClick(); });
    QObject::connect(mnusSqlComplile, &QAction::triggered, this, [this] { mnusSqlComplileClick(); });
    QObject::connect(mnusTbTeigiReload, &QAction::triggered, this, [this] { mnusTbTeigiReloadClick(); });
    QObject::connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { PopupMenu2Popup(); });
}

std::u16string TfrmMain::GetToolScratchFolder() const { return toolScratch_ ? toolScratch_->Folder() : std::u16string(); }

// ---- writing and opening -------------------------------------------------------------

void TfrmMain::mnusTbTeigiOutClick() {
    OBJ_REC* rec = GetSelObj(true);
    if (!rec || !DB || !MyGlobal) return;
    const int userFlag = MyGlobal->GetToolFmtUser() ? 1 : 0;
    const int quoteFlag = MyGlobal->GetToolFmtFdDbl() ? 1 : 0;
    const std::u16string name(RecText(rec->name));
    std::u16string path;
    {
        HourglassCursor hourglass;
        switch (rec->type) {
            case OBJ_TABLE: path = DB->MakeTableSql(name, userFlag, kTeigiLineWidth, quoteFlag); break;
            case OBJ_VIEW: path = DB->MakeViewSql(name, userFlag, kTeigiLineWidth, quoteFlag); break;
            case OBJ_SYNONYM: path = DB->MakeSynonymSql(name, userFlag, kTeigiLineWidth, quoteFlag); break;
            default: rec = nullptr; break;
        }
    }
    if (!rec) {
        MsgBox(kCaution, u"テーブルかビューを選択してください。");
        return;
    }
    // An empty path: the writer has reported its failure.
    if (path.empty()) return;
    rec->ddlWritten = 1;
    OpenTeigiSql(path);
}

// Sources are written and opened as the opening of their list row does it.
void TfrmMain::mnusSqlTeigiOutClick() { OpenObj(GetObjSelRow(), chk_NewSheet->isChecked()); }

void TfrmMain::OpenTeigiSql(std::u16string_view path) {
    const int toolOn = MyGlobal ? MyGlobal->GetToolOn() : 0;
    const std::u16string toolPath = MyGlobal ? MyGlobal->GetToolPath() : std::u16string();
    if (toolOn == 9) {
        TfrmDataDetail viewer(this);
        viewer.SetCaption(u"定義SQL");
        viewer.LoadFromFile(path);
        viewer.exec();
        return;
    }
    // The path is one argument, blanks and all; nothing waits for the program.
    if (toolOn == 1 && !toolPath.empty()) {
        starter_(toolPath, {std::u16string(path)});
    } else {
        starter_(u"xdg-open", {std::u16string(path)});
    }
}

// ---- the compile -----------------------------------------------------------------------

void TfrmMain::mnusSqlComplileClick() {
    OBJ_REC* rec = GetSelObj(true);
    if (!rec || !DB) return;
    const std::u16string name(RecText(rec->name));
    std::u16string path;
    const int kind = TeigiFileKind(rec->type);
    if (kind >= 0) {
        HourglassCursor hourglass;
        path = MakeFileName(FK_SQL, kind, name);
    }
    if (kind < 0) {
        MsgBox(kCaution, u"対象外です。");
        return;
    }
    if (MsgBox(kConfirm, Replace1(u"下記ファイルをコンパイルします。よろしいですか？\n%s", path), MsgStyle::YesNoQuestion) !=
        IDYES)
        return;

    // The password goes into a private script, never onto the command line.
    std::u16string failure;
    const std::optional<ToolLaunch> launch =
        SqlPlusLaunch(DB->dbConnection.Provider(), GetExePath(), *toolScratch_, DB->GetUserId(), DB->GetPassword(),
                      DB->GetDataSource(), path);

    // The object's columns are read anew after the compile.
    rec->fdFirst = 0;
    rec->fdLast = -1;
    shownObjName_.clear();
    // An idle dictionary query would hold the store's read lock while the client writes.
    DB->dbQueryWork.Close();

    if (!launch) {
        failure = u"接続用のファイルを書き込めません。";
    } else if (FindOnPath(launch->program).empty()) {
        failure = launch->program + u" が見つかりません。";
    } else if (const std::optional<Launch> console = ConsoleLaunch(launch->program, launch->arguments); !console) {
        failure = u"端末エミュレータ(x-terminal-emulator, xterm)が見つかりません。";
    } else if (!starter_(console->program, console->arguments)) {
        failure = console->program + u" を起動できません。";
    }
    if (failure.empty()) {
        MsgBox(kConfirm, u"コンパイルが完了してからOKを押してください。定義の読み直しをします。", MsgStyle::OkInformation);
    } else {
        MsgBox(kCaution, std::u16string(kToolNotStarted) + failure);
    }
    mnusTbTeigiReloadClick();
}

// ---- reading again and the pop-up --------------------------------------------------------

void TfrmMain::mnusTbTeigiReloadClick() {
    OBJ_REC* rec = GetSelObj(true);
    if (!rec) return;
    rec->fdFirst = 0;
    rec->fdLast = -1;
    shownObjName_.clear();
    SelectObj(selRow_);
}

void TfrmMain::PopupMenu2Popup() {
    mnusSqlOutSousa->menuAction()->setEnabled(false);
    const OBJ_REC* rec = GetSelObj(false);
    if (rec && rec->ddlWritten == 1) mnusSqlOutSousa->menuAction()->setEnabled(true);
}

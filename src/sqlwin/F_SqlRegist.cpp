// Registering and running the SQL of the window. The checks come first and
// refuse with nothing written. Then the new saved SQL file is written (it
// replaces a file only when complete), the run goes, and only a registration
// that went through removes the file of the old name: a failed write or run
// never loses the stored SQL nor leaves its list entry without a file.
//
// RegistSql runs the steps in this order; each one that can refuse says why
// and stops the registration:
//   ReadRegistText   the name and the lines
//   CheckRegistName  names the list keeps for itself, a name already taken
//   ChooseRegistFile the file name (a temporary SQL stays out of the list)
//   PlanRegistRun    the analysis and the questions before a run
//   WriteRegistFile  the new file (an earlier failed run's file goes); the
//                    sheet layout follows the name
//   RunRegistered    the run
//   FinishRegist     the list, the old name's file, what the window shows
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "db/DB_Main.h"
#include "dialogs/MainHost.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "platform/FormText.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sql/CMySqlAnalyze.h"
#include "sqlwin/F_Sql.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
// Reserved for the saved SQL file's own directive lines.
constexpr std::u16string_view kDirective = u"--&&";

void Notice(QWidget* owner, std::u16string_view text) { MsgBox(kCaution, text, MsgStyle::OkExclamation, owner); }
bool Ask(QWidget* owner, std::u16string_view text, MsgStyle style) { return MsgBox(kConfirm, text, style, owner) == IDYES; }

}  // namespace

// What one registration has found out so far, step by step.
struct TfrmSql::Regist {
    int mode = 0;                              // 1 registers and runs, 0 only registers
    std::u16string newName;
    std::vector<std::u16string> lines;
    bool analyse = false;                      // the run and the file head need the analyser
    std::u16string oldName;                    // the name before (a new SQL: the new name)
    std::u16string fileName;                   // name part of the saved SQL file
    bool temporary = false;                    // the SQL stays out of the list
    std::unique_ptr<CMySqlAnalyze> analyzer;   // the run's statements (mode 1)
    bool action = false;                       // action statements, not a SELECT
    std::u16string newPath;                    // the saved SQL file written
    bool closeAfter = true;                    // the window closes when registered
};

void TfrmSql::RegistSql(int mode) {
    Regist r;
    r.mode = mode;
    if (!ReadRegistText(r) || !CheckRegistName(r)) return;
    ChooseRegistFile(r);
    if (mode == 1 && !PlanRegistRun(r)) return;
    if (!WriteRegistFile(r)) return;
    if (MyGlobal) MyGlobal->SetFormPos(kFormSlot, x(), y(), width(), height());
    if (mode == 1 && !RunRegistered(r)) return;
    FinishRegist(r);
}

bool TfrmSql::ReadRegistText(Regist& r) {
    r.newName = U16(txt_Name->text());
    if (r.newName.empty()) {
        Notice(this, u"名前を入力してください。");
        txt_Name->setFocus();
        return false;
    }
    // A ':' (a host variable) asks for the analyser.
    r.lines = GetLines();
    for (const std::u16string& line : r.lines) {
        if (line.size() > static_cast<std::size_t>(kMaxLineChars)) {
            Notice(this, u"１行あたりの文字数が1000を超えました。");
            txt_Sql->setFocus();
            return false;
        }
        if (line.find(kDirective) != std::u16string::npos) {
            Notice(this, u"「--&&」はシステムで使用しているため使用しないでください。");
            txt_Sql->setFocus();
            return false;
        }
        if (line.find(u':') != std::u16string::npos) r.analyse = true;
    }
    return true;
}

bool TfrmSql::CheckRegistName(Regist& r) {
    const std::u16string& newName = r.newName;
    r.oldName = newFlag_ ? newName : sqlName_;
    if (newName.front() == u'_' || newName.front() == u'*') {
        Notice(this, newName.front() == u'_' ? u"名前の先頭にアンダバーは使用出来ません。"
                                             : u"名前の先頭に「*」は使用出来ません。");
        txt_Name->setFocus();
        return false;
    }
    // The file a failed run of this window left is its own to write again.
    if ((newFlag_ || newName != r.oldName) && host_ && !host_->IsNewMySqlName(newName, unlistedFile_)) {
        Notice(this, u"既に登録された名前です。");
        return false;
    }
    return true;
}

void TfrmSql::ChooseRegistFile(Regist& r) {
    if (newFlag_) {
        if (chk_Save->isChecked()) {
            r.fileName = r.newName;
        } else {
            r.temporary = true;
            const int n = MyGlobal ? MyGlobal->TmpCount(1) : 1;
            r.fileName = u"_TMP" + (MyGlobal ? MyGlobal->GetStartTime() : std::u16string()) + u"_" + IntToU16(n);
        }
    } else {
        r.fileName = fileName_.empty() || chk_Save->isChecked() ? r.newName : fileName_;
        r.temporary = r.newName != r.fileName;
    }
}

bool TfrmSql::PlanRegistRun(Regist& r) {
    r.analyzer = std::make_unique<CMySqlAnalyze>();
    CMySqlAnalyze& ana = *r.analyzer;
    ana.BeginText(0);
    for (const std::u16string& line : r.lines) ana.AddText(line);
    ana.EndText();
    const int count = ana.CountStatements();
    if (count < 0) {
        Notice(this, ana.GetErrMsg());
        return false;
    }
    if (count == 0) {
        Notice(this, u"処理を入力してください。");
        return false;
    }
    if (ana.GetCount(0) >= 2 || ana.CountSemicolons() > 0) r.analyse = true;
    r.action = ana.GetSelectCount() <= 0;
    if (!r.action) {
        if (ana.GetActionCount() > 0) {
            Notice(this, u"更新処理とSELECT文は同時に処理することは出来ません。");
            return false;
        }
        if (ana.FindWord(u"ROWID")) {
            Notice(this, u"ROWIDは使用出来ません。");
            return false;
        }
    }
    if (r.action) {
        if (sqlKind_ == SqlKind::Select) {
            Notice(this, u"SELECT処理からアクション処理に変更することは出来ません。");
            return false;
        }
        if (!chk_Save->isChecked()) {
            Notice(this, u"更新処理では「保存する」にチェックしてください。");
            return false;
        }
        return Ask(this, u"ＤＢを更新します。よろしいですか？", MsgStyle::YesNoQuestion);
    }
    if (sqlKind_ == SqlKind::Action &&
        !Ask(this, u"アクション処理からSELECT処理に変更しようとしています。\nよろしいですか？", MsgStyle::YesNoExclamation))
        return false;
    return newFlag_ || !host_ || !host_->FindDataSheet(r.oldName, OBJ_MYSQL) ||
           Ask(this, u"既に開かれています。ＤＢの読み直しをしますか？", MsgStyle::YesNo);
}

bool TfrmSql::WriteRegistFile(Regist& r) {
    // The new file first; the old name's file goes only after success.
    r.newPath = OwnSqlFilePath(r.fileName);
    const SqlHead head = r.mode == 1 && r.analyse ? (r.action ? SqlHead::AnaAc : SqlHead::AnaSel) : SqlHead::None;
    std::u16string error;
    if (r.newPath.empty() || WriteOwnSqlFile(r.newPath, head, r.lines, &error) != 0) {
        if (!r.newPath.empty()) Notice(this, error);
        return false;
    }
    // The file an earlier failed run of this window wrote under a name given
    // up since goes with the rename: it is in no list and would keep that
    // name taken. The stored SQL's own file stays until the registration
    // goes through.
    if (!unlistedFile_.empty() && unlistedFile_ != r.newPath && unlistedFile_ != OwnSqlFilePath(r.oldName))
        RemoveFile(unlistedFile_);
    // Only a file under a name the list does not hold yet is the window's to
    // drop; the stored SQL's own file, rewritten for its run, is the list's.
    const bool listedName = !newFlag_ && r.newName == r.oldName;
    unlistedFile_ = r.temporary || listedName ? std::u16string() : r.newPath;
    if (r.oldName != r.newName) {
        // Names that differ only in letter case are different files here.
        const std::u16string from = MakeFileName(FK_LAYOUT, OBJ_MYSQL, r.oldName);
        const std::u16string to = MakeFileName(FK_LAYOUT, OBJ_MYSQL, r.fileName);
        if (!from.empty() && !to.empty() && from != to && CheckPath(from) == 1) RenamePath(from, to);
    }
    return true;
}

bool TfrmSql::RunRegistered(Regist& r) {
    runLogs_ = DB ? DB->GetErrLogCount() : -1;
    if (r.action && r.analyse) {
        if (!DB || DB->ExecSQLs(*r.analyzer) < 0) {
            ShowErrLog();
            return false;
        }
        return true;
    }
    const RunResult result = host_ ? host_->RunMySql(r.oldName, r.newName, r.action, r.fileName) : RunResult::Failed;
    if (result == RunResult::Failed) {
        ShowErrLog();
        return false;
    }
    // Opened, but the data module's error flag is set: registered, the window stays.
    if (result == RunResult::DoneWithDbError) {
        ShowErrLog();
        r.closeAfter = false;
    }
    return true;
}

void TfrmSql::FinishRegist(Regist& r) {
    if (!r.temporary && host_) host_->SetMySql(r.oldName, r.newName, r.mode == 0);
    unlistedFile_.clear();
    if (r.mode == 1 && host_) host_->SetMySqlKind(r.newName, r.action ? SqlKind::Action : SqlKind::Select);
    const std::u16string oldPath = OwnSqlFilePath(r.oldName);
    if (!oldPath.empty() && oldPath != r.newPath) RemoveFile(oldPath);
    // The window now shows the registered SQL.
    r.analyzer.reset();
    sqlName_ = r.newName;
    fileName_ = r.fileName;
    if (newFlag_) {
        saveFlag_ = chk_Save->isChecked();
        // A stored SQL cannot become temporary again.
        if (saveFlag_) chk_Save->setEnabled(false);
    }
    newFlag_ = false;
    if (r.closeAfter) close();
}

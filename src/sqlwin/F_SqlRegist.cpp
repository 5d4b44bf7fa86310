// Registering and running the SQL of the window. The checks come first and
// refuse with nothing written. Then the new saved SQL file is written (it
// replaces a file only when complete), the run goes, and only a registration
// that went through removes the file of the old name: a failed write or run
// never loses the stored SQL nor leaves its list entry without a file.
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "dialogs/MainHost.h"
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

// What the analysis found out about a text that is to run.
struct RunPlan {
    std::unique_ptr<CMySqlAnalyze> analyzer;
    bool action = false;  // action statements, not a SELECT
};

}  // namespace

void TfrmSql::RegistSql(int mode) {
    auto notice = [this](std::u16string_view text) { MsgBox(kCaution, text, MsgStyle::OkExclamation, this); };
    auto ask = [this](std::u16string_view text, MsgStyle style) { return MsgBox(kConfirm, text, style, this) == IDYES; };

    // 1. A name.
    const std::u16string newName = U16(txt_Name->text());
    if (newName.empty()) {
        notice(u"名前を入力してください。");
        txt_Name->setFocus();
        return;
    }
    // 2. The lines; a ':' (a host variable) asks for the analyser.
    const std::vector<std::u16string> lines = GetLines();
    bool analyse = false;
    for (const std::u16string& line : lines) {
        if (line.size() > static_cast<std::size_t>(kMaxLineChars)) {
            notice(u"１行あたりの文字数が1000を超えました。");
            txt_Sql->setFocus();
            return;
        }
        if (line.find(kDirective) != std::u16string::npos) {
            notice(u"「--&&」はシステムで使用しているため使用しないでください。");
            txt_Sql->setFocus();
            return;
        }
        if (line.find(u':') != std::u16string::npos) analyse = true;
    }
    // 3. Old and new name.
    const std::u16string oldName = newFlag_ ? newName : sqlName_;
    // 4. Names the list keeps for itself.
    if (newName.front() == u'_' || newName.front() == u'*') {
        notice(newName.front() == u'_' ? u"名前の先頭にアンダバーは使用出来ません。" : u"名前の先頭に「*」は使用出来ません。");
        txt_Name->setFocus();
        return;
    }
    // 5. A new name must be free.
    if ((newFlag_ || newName != oldName) && host_ && !host_->IsNewMySqlName(newName)) {
        notice(u"既に登録された名前です。");
        return;
    }
    // 6. File name; a temporary SQL stays out of the list.
    std::u16string fileName;
    bool temporary = false;
    if (newFlag_) {
        if (chk_Save->isChecked()) {
            fileName = newName;
        } else {
            temporary = true;
            const int n = MyGlobal ? MyGlobal->TmpCount(1) : 1;
            fileName = u"_TMP" + (MyGlobal ? MyGlobal->GetStartTime() : std::u16string()) + u"_" + IntToU16(n);
        }
    } else {
        fileName = fileName_.empty() || chk_Save->isChecked() ? newName : fileName_;
        temporary = newName != fileName;
    }
    // 7. Analysis before a run.
    RunPlan plan;
    if (mode == 1) {
        plan.analyzer = std::make_unique<CMySqlAnalyze>();
        CMySqlAnalyze& ana = *plan.analyzer;
        ana.BeginText(0);
        for (const std::u16string& line : lines) ana.AddText(line);
        ana.EndText();
        const int count = ana.CountStatements();
        if (count < 0) {
            notice(ana.GetErrMsg());
            return;
        }
        if (count == 0) {
            notice(u"処理を入力してください。");
            return;
        }
        if (ana.GetCount(0) >= 2 || ana.CountSemicolons() > 0) analyse = true;
        plan.action = ana.GetSelectCount() <= 0;
        if (!plan.action) {
            if (ana.GetActionCount() > 0) {
                notice(u"更新処理とSELECT文は同時に処理することは出来ません。");
                return;
            }
            if (ana.FindWord(u"ROWID")) {
                notice(u"ROWIDは使用出来ません。");
                return;
            }
        }
        if (plan.action) {
            if (sqlKind_ == 0) {
                notice(u"SELECT処理からアクション処理に変更することは出来ません。");
                return;
            }
            if (!chk_Save->isChecked()) {
                notice(u"更新処理では「保存する」にチェックしてください。");
                return;
            }
            if (!ask(u"ＤＢを更新します。よろしいですか？", MsgStyle::YesNoQuestion)) return;
        } else {
            if (sqlKind_ == 1 &&
                !ask(u"アクション処理からSELECT処理に変更しようとしています。\nよろしいですか？", MsgStyle::YesNoExclamation))
                return;
            int tab = 0, slot = 0;
            if (!newFlag_ && host_ && host_->FindDataSheet(oldName, tab, slot, OBJ_MYSQL) &&
                !ask(u"既に開かれています。ＤＢの読み直しをしますか？", MsgStyle::YesNo))
                return;
        }
    }
    // 8, 9. The new file first; the old name's file goes only after success.
    const std::u16string newPath = OwnSqlFilePath(fileName);
    const SqlHead head = mode == 1 && analyse ? (plan.action ? SqlHead::AnaAc : SqlHead::AnaSel) : SqlHead::None;
    std::u16string error;
    if (newPath.empty() || WriteOwnSqlFile(newPath, head, lines, &error) != 0) {
        if (!newPath.empty()) notice(error);
        return;
    }
    if (oldName != newName) {
        // Names that differ only in letter case are different files here.
        const std::u16string from = MakeFileName(FK_LAYOUT, OBJ_MYSQL, oldName);
        const std::u16string to = MakeFileName(FK_LAYOUT, OBJ_MYSQL, fileName);
        if (!from.empty() && !to.empty() && from != to && CheckPath(from) == 1) RenamePath(from, to);
    }
    // 10. The window's rectangle.
    if (MyGlobal) MyGlobal->SetFormPos(kFormSlot, x(), y(), width(), height());
    bool closeMark = true;
    // 11. The run.
    if (mode == 1) {
        runLogs_ = DB ? DB->GetErrLogCount() : -1;
        if (plan.action && analyse) {
            if (!DB || DB->ExecSQLs(*plan.analyzer) < 0) {
                ShowErrLog();
                return;
            }
        } else {
            const int result = host_ ? host_->RunMySql(oldName, newName, plan.action, fileName) : -1;
            if (result == -1) {
                ShowErrLog();
                return;
            }
            if (result < 0) {
                ShowErrLog();
                closeMark = false;
            }
        }
    }
    // 12, 13. The list.
    if (!temporary && host_) host_->SetMySql(oldName, newName, mode == 0);
    if (mode == 1 && host_) host_->SetMySqlKind(newName, plan.action ? 2 : 1);
    const std::u16string oldPath = OwnSqlFilePath(oldName);
    if (!oldPath.empty() && oldPath != newPath) RemoveFile(oldPath);
    // 14. The window now shows the registered SQL.
    plan.analyzer.reset();
    sqlName_ = newName;
    fileName_ = fileName;
    if (newFlag_) {
        saveFlag_ = chk_Save->isChecked();
        // A stored SQL cannot become temporary again.
        if (saveFlag_) chk_Save->setEnabled(false);
    }
    newFlag_ = false;
    // 15.
    if (closeMark) close();
}

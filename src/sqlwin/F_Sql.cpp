// The SQL window's life cycle: creation at its stored rectangle, filling it
// from the state the opener set, closing; the error log pane, the Edit menu's
// small commands and the analyser's test run.
#include "sqlwin/F_Sql.h"

#include <QAction>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>

#include "db/DB_Main.h"
#include "files/MyLog.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "platform/FileIo.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "platform/PlainMemo.h"
#include "settings/CMyGlobal.h"
#include "dialogs/F_DataDetail.h"
#include "sql/CMySqlAnalyze.h"

TfrmSql* frmSql = nullptr;

namespace {
constexpr std::u16string_view kCaution = u"注意";
constexpr char16_t kParagraph = u'\u2029';  // the block separator of the memo's document
}  // namespace

TfrmSql::TfrmSql(QWidget* owner) : VelmoDialog(owner) {
    BuildLayout();
    BuildMenus();
    BindEvents();
    FormCreate();
}

// A program ended with the window open drops a failed run's file as a close does.
TfrmSql::~TfrmSql() { DropUnlistedFile(); }

void TfrmSql::FormCreate() {
    mnuEditSeikeiRet->setEnabled(false);
    if (MyGlobal)
        MyGlobal->MoveForm(kFormSlot, [this](const FormRect& r) { setGeometry(r.left, r.top, r.width, r.height); });
}

void TfrmSql::FormShow() {
    ++shownSql_;  // from here the window holds another SQL
    DropUnlistedFile();
    txt_Name->setText(QStr(sqlName_));
    if (!keepText_) txt_Sql->clear();
    chk_Save->setChecked(saveFlag_);
    chk_SaveClick();
    if (newFlag_) {
        chk_Save->setEnabled(true);
        txt_Sql->setFocus();
        return;
    }
    chk_Save->setEnabled(!saveFlag_);
    cmd_Save->setEnabled(chk_Save->isChecked());
    LoadSqlFile();
    ReadTabWidth();
    ShowLineNo();
    txt_Sql->setFocus();
}

void TfrmSql::LoadSqlFile() {
    OwnSqlContent content;
    // A missing file leaves the memo empty.
    if (ReadOwnSqlFile(OwnSqlFilePath(fileName_.empty() ? sqlName_ : fileName_), OwnSqlReader::Editor, content) != 0)
        return;
    SetLines(content.lines);
    txt_Sql->moveCursor(QTextCursor::Start);
}

// A failed run's file that no registration took into the list goes when
// the window lets its SQL go: it would keep the name taken. A program
// killed before leaves it, and the name stays taken as any unlisted file's.
void TfrmSql::DropUnlistedFile() {
    if (!unlistedFile_.empty()) RemoveFile(unlistedFile_);
    unlistedFile_.clear();
}

void TfrmSql::ReadTabWidth() {
    const int width = MyGlobal ? MyGlobal->GetTabSpcSu() : kDefaultTabWidth;
    // 0 would leave no tab position and more than 8 no row of blanks to take from.
    tabWidth_ = width >= 1 && width <= kMaxTabWidth ? width : kDefaultTabWidth;
    txt_Sql->setTabStopDistance(QFontMetricsF(txt_Sql->font()).horizontalAdvance(QLatin1Char(' ')) * tabWidth_);
}

void TfrmSql::FormClose() {
    DropUnlistedFile();
    mem_Log->clear();
    std::string().swap(ansiBuffer_);
}

void TfrmSql::chk_SaveClick() { cmd_Save->setEnabled(chk_Save->isChecked()); }

void TfrmSql::ShowErrLog() {
    if (DB && runLogs_ >= 0 && DB->GetErrLogCount() == runLogs_) {
        mem_Log->clear();
        return;
    }
    const std::u16string path = GetBaseFilePath(u"VelmoErr.log");
    if (path.empty() || CheckPath(path) != 1) {
        MsgBox(kCaution, u"エラーログファイルは存在しません。", MsgStyle::OkExclamation, this);
        return;
    }
    std::u16string text;
    ReadTextFileAnyCode(path, text);
    mem_Log->setPlainText(QStr(text));
}

bool TfrmSql::IsHead(std::u16string_view line, std::u16string_view text) { return line.starts_with(text); }

void TfrmSql::mnuEditSelAllClick() { txt_Sql->selectAll(); }

void TfrmSql::mnuEditClick() { mnuEditRunSql->setVisible(IsLogOpen()); }

void TfrmSql::mnuEditRunSqlClick() {
    CMySqlAnalyze analyzer;
    analyzer.BeginText(0);
    for (const std::u16string& line : GetLines()) analyzer.AddText(line);
    analyzer.EndText();
    analyzer.SaveWords(MakeFileName(FK_TMP, OBJ_TABLE, u"WORD_TEST"));
    std::vector<std::u16string> lines = GetLines();
    lines.emplace_back();
    analyzer.Reset();
    for (;;) {
        const std::optional<std::u16string_view> statement = analyzer.NextStatement();
        if (!statement) {
            MsgBox(kCaution, analyzer.GetErrMsg(), MsgStyle::OkExclamation, this);
            break;
        }
        if (statement->empty()) break;
        lines.emplace_back(*statement);
    }
    SetLines(lines);
}

std::vector<std::u16string> TfrmSql::GetLines() const {
    // The document's raw text joins its blocks with U+2029 and keeps every
    // other character as typed.
    const QString raw = txt_Sql->document()->toRawText();
    std::vector<std::u16string> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= raw.size(); ++i) {
        if (i < raw.size() && raw[i].unicode() != kParagraph) continue;
        lines.push_back(U16(raw.mid(start, i - start)));
        start = i + 1;
    }
    // The empty block after a final line break is no line.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

void TfrmSql::SetLines(const std::vector<std::u16string>& lines) {
    std::u16string text;
    std::size_t size = 0;
    for (const std::u16string& line : lines) size += line.size() + 1;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text.push_back(u'\n');
        text += lines[i];
    }
    // A separator inside a stored line is a line break of the memo too.
    txt_Sql->setPlainText(PlainMemo::PlainBreaks(QStr(text)));
}

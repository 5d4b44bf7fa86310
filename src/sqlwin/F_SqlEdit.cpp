// The SQL window's editing aids: the line number, the directive templates,
// the help, formatting with its one-step undo copy, indenting and
// unindenting lines, the Tab key that fills blanks up to the next tab
// position counted in ANSI bytes, and the formatted paste.
#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "files/MyPath.h"
#include "dialogs/MainHost.h"
#include "platform/FormText.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"
#include "sqlwin/F_Sql.h"
#include "platform/MemoLines.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kUndoName = u"SQL_SAVE";
constexpr char16_t kParagraph = u'\u2029';  // a line break inside a selected text
constexpr int kMaxSelLines = 10001;

std::u16string UndoPath() { return MakeFileName(FK_TMP, OBJ_TABLE, kUndoName); }

std::u16string TwoDigits(int n) {
    std::u16string text = IntToU16(n);
    if (text.size() < 2) text.insert(text.begin(), u'0');
    return text;
}

}  // namespace

// ---- line number -----------------------------------------------------------

void TfrmSql::ShowLineNo() {
    const int line = txt_Sql->document()->findBlock(txt_Sql->textCursor().selectionStart()).blockNumber();
    StatusBar1->SetPanelText(0, IntToU16(line + 1) + u"行");
}

void TfrmSql::txt_SqlKeyUp(int key, int shift) {
    (void)shift;
    if (key == VK_UP || key == VK_DOWN) ShowLineNo();
}

bool TfrmSql::GetSelLines(int& first, int& last) const {
    const QTextDocument* doc = txt_Sql->document();
    if (doc->isEmpty()) return false;
    const QTextCursor cursor = txt_Sql->textCursor();
    first = doc->findBlock(cursor.selectionStart()).blockNumber();
    last = first;
    if (!cursor.hasSelection()) return true;
    // A line break adds a line only with something selected after it, so a
    // selection ending just after a line break stops at that line.
    const QString text = cursor.selectedText();
    int count = 0;
    for (qsizetype i = 0; i + 1 < text.size() && count < kMaxSelLines; ++i)
        if (text[i].unicode() == kParagraph) ++count;
    last = first + count;
    return true;
}

// ---- templates and help -----------------------------------------------------

std::u16string TfrmSql::TemplateLine(int tag) {
    switch (tag) {
        case 0: return u"SET TITLE=値;";
        case 1: return u"SET FIELD_MAX=200;";
        case 100: return u"VAR 変数A = '文字列';  -- 使用例 &変数A";
        case 101: return u"VAR 変数A = 0;  -- 使用例 &変数A";
        case 102: {
            const LocalTime t = Now();
            return u"VAR 変数A = #" + IntToU16(t.year) + u"/" + TwoDigits(t.month) + u"/" + TwoDigits(t.day) +
                   u"#;  -- 使用例 &変数A";
        }
        default: return {};
    }
}

void TfrmSql::mnuHelpSysTitleClick(int tag) {
    const std::u16string line = TemplateLine(tag);
    if (line.empty()) return;
    // A new line in front of the caret's line; the caret's line moves down.
    QTextCursor cursor = txt_Sql->textCursor();
    const QTextBlock block = txt_Sql->document()->findBlock(cursor.position());
    const int column = cursor.position() - block.position();
    const int caretLine = block.blockNumber();
    QTextCursor insert(block);
    insert.insertText(QStr(line) + QLatin1Char('\n'));
    cursor.setPosition(txt_Sql->document()->findBlockByNumber(caretLine + 1).position() + column);
    txt_Sql->setTextCursor(cursor);
}

void TfrmSql::mnuHelpHelpClick() {
    const std::u16string path = GetExeFilePath(u"Velmo.chm");
    if (path.empty() || CheckPath(path) == 0) {
        MsgBox(kCaution, u"ファイルが見付かりません。", MsgStyle::OkExclamation, this);
        return;
    }
    if (GetAppHelpFile().empty()) SetAppHelpFile(path);
    // The desktop's handler opens the file; it has no keyword to jump to.
    if (!OpenWithDesktop(GetAppHelpFile()))
        MsgBox(kCaution, u"ヘルプファイルのオープンに失敗しました。", MsgStyle::OkExclamation, this);
}

// ---- formatting and its undo copy ---------------------------------------------

bool TfrmSql::WriteUndo(const std::vector<std::u16string>& lines) {
    if (!WriteLinesFile(UndoPath(), lines)) return false;
    undoAvailable_ = true;
    undoSql_ = shownSql_;
    return true;
}

bool TfrmSql::SaveUndo() {
    const std::vector<std::u16string> lines = GetLines();
    for (const std::u16string& line : lines) {
        if (line.size() > static_cast<std::size_t>(kMaxLineChars)) {
            MsgBox(kCaution, u"１行あたりの文字数が1000を超えました。", MsgStyle::OkExclamation, this);
            txt_Sql->setFocus();
            return false;
        }
    }
    // A copy that cannot be written does not stop the edit; the window then
    // offers no copy older than this SQL's.
    WriteUndo(lines);
    return true;
}

void TfrmSql::mnuEditSeikeiClick() { mnuEditSeikeiRet->setEnabled(undoAvailable_ && undoSql_ == shownSql_); }

void TfrmSql::mnuEditSeikeiRunClick() {
    const std::vector<std::u16string> before = GetLines();
    WriteUndo(before);
    std::u16string text;
    for (const std::u16string& line : before) text.append(line).push_back(u'\n');
    CMySqlAnalyze analyzer;
    analyzer.SetText(text, 1);
    analyzer.Reset();
    std::vector<std::u16string> lines;
    while (const std::optional<std::u16string_view> line = analyzer.NextFormatLine()) lines.emplace_back(*line);
    // An incomplete result (memory ran out) must not replace the text.
    if (analyzer.GetErrCode() != 0) {
        MsgBox(kCaution, analyzer.GetErrMsg(), MsgStyle::OkExclamation, this);
        return;
    }
    SetLines(lines);
}

void TfrmSql::mnuEditSeikeiRetClick() {
    // Only the SQL the copy was made from goes back to it.
    if (!undoAvailable_ || undoSql_ != shownSql_) return;
    const std::u16string path = UndoPath();
    std::vector<std::u16string> lines;
    if (path.empty() || CheckPath(path) == 0 || !ReadLinesFile(path, lines)) {
        MsgBox(kCaution, u"戻すファイルが見つかりません。", MsgStyle::OkExclamation, this);
        return;
    }
    SetLines(lines);
}

// ---- indentation ---------------------------------------------------------------

void TfrmSql::AddLeftSpace(int first, int last, int n) {
    QTextDocument* doc = txt_Sql->document();
    const QString blanks(n, QLatin1Char(' '));
    const int end = std::min(last, static_cast<int>(GetLines().size()) - 1);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int i = std::max(first, 0); i <= end; ++i) {
        cursor.setPosition(doc->findBlockByNumber(i).position());
        cursor.insertText(blanks);
    }
    cursor.endEditBlock();
}

void TfrmSql::DelLeftSpace(int first, int last) {
    QTextDocument* doc = txt_Sql->document();
    const int end = std::min(last, static_cast<int>(GetLines().size()) - 1);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (int i = std::max(first, 0); i <= end; ++i) {
        const QTextBlock block = doc->findBlockByNumber(i);
        const QString text = block.text();
        // Blanks up to one tab width; a TAB reaches the next tab position
        // as it is shown, so it ends the step.
        int remove = 0, column = 0;
        while (remove < text.size() && column < tabWidth_) {
            const QChar c = text[remove];
            if (c == QLatin1Char(' ')) {
                ++column;
            } else if (c == QLatin1Char('\t')) {
                column = tabWidth_;
            } else {
                break;
            }
            ++remove;
        }
        if (remove == 0) continue;
        cursor.setPosition(block.position());
        cursor.setPosition(block.position() + remove, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

void TfrmSql::ShiftLines(bool add) {
    if (txt_Sql->document()->isEmpty()) return;
    int first = 0, last = 0;
    if (txt_Sql->textCursor().hasSelection()) {
        if (!GetSelLines(first, last)) return;
    } else {
        last = txt_Sql->document()->blockCount() - 1;
    }
    if (!SaveUndo()) return;
    if (add) {
        AddLeftSpace(first, last, tabWidth_);
    } else {
        DelLeftSpace(first, last);
    }
}

void TfrmSql::mnuEditSeikeiYohakuAddClick() { ShiftLines(true); }

void TfrmSql::mnuEditSeikeiYohakuClick() { ShiftLines(false); }

// ---- Tab --------------------------------------------------------------------------

std::string_view TfrmSql::ToAnsi(std::u16string_view text, int& byteLength) {
    // The buffer only grows, so Tab presses on short lines allocate nothing.
    const std::string converted = U16ToAnsi(text);
    if (ansiBuffer_.capacity() < converted.size() * 2 + 10) ansiBuffer_.reserve(converted.size() * 2 + 10);
    ansiBuffer_.assign(converted);
    byteLength = static_cast<int>(ansiBuffer_.size());
    return ansiBuffer_;
}

bool TfrmSql::InsertTabSpace() {
    QTextCursor cursor = txt_Sql->textCursor();
    const QTextBlock block = txt_Sql->document()->findBlock(cursor.selectionStart());
    if (!block.isValid()) return false;
    const int column = cursor.selectionStart() - block.position();
    int bytes = 0;
    if (column > 0) ToAnsi(U16(block.text().left(column)), bytes);
    const int n = tabWidth_ - bytes % tabWidth_;
    cursor.insertText(QString(n, QLatin1Char(' ')));
    txt_Sql->setTextCursor(cursor);
    return true;
}

void TfrmSql::TabAction(bool shift) {
    if (!txt_Sql->textCursor().hasSelection()) {
        InsertTabSpace();
    } else if (shift) {
        mnuEditSeikeiYohakuClick();
    } else {
        mnuEditSeikeiYohakuAddClick();
    }
}

void TfrmSql::txt_SqlKeyDown(int& key, int shift) {
    if (key != VK_TAB || (shift & (ssCtrl | ssAlt))) return;
    TabAction(shift & ssShift);
    key = 0;
}

void TfrmSql::txt_SqlExit(Qt::FocusReason reason) {
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) return;
    txt_Sql->setFocus();
    TabAction(reason == Qt::BacktabFocusReason);
}

// ---- formatted paste ------------------------------------------------------------

void TfrmSql::mnuEditPasteAClick(int tag) {
    if (host_) host_->PasteFmt(txt_Sql, tag);
}

// The SQL window's tests: an editing fixture with a throw-away project folder
// and no main window, and key, click and input-method strokes sent to the
// memo as the keyboard and mouse send them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <memory>
#include <string>
#include <vector>

#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "files/TestFolder.h"
#include "platform/FormText.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"
#include "sqlwin/F_Sql.h"

// One key stroke on the memo.
inline void SendKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

// Text committed by the input method, as a composition ends.
inline void CommitIme(QPlainTextEdit* memo, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(memo, &event);
}

// The caret (or a selection from anchor to position) at line and column.
inline void SetCaret(QPlainTextEdit* memo, int line, int column, int toLine = -1, int toColumn = 0) {
    QTextCursor cursor(memo->document());
    const QTextBlock at = memo->document()->findBlockByNumber(line);
    cursor.setPosition(at.position() + column);
    if (toLine >= 0)
        cursor.setPosition(memo->document()->findBlockByNumber(toLine).position() + toColumn, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
}

class SqlEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SetBasePath(folder_.Path()), 0);
        ASSERT_EQ(SetProjectPath(folder_.Path()), 0);
        MyGlobal = std::make_unique<CMyGlobal>();
        sql_ = std::make_unique<TfrmSql>();
        frmSql = sql_.get();
    }
    void TearDown() override {
        frmSql = nullptr;
        sql_.reset();
        MyGlobal.reset();
    }

    // The window shown for a new SQL with the text.
    void ShowNew(std::u16string_view text) {
        sql_->SetNewFlag(true);
        sql_->SetKeepText(true);
        sql_->SetSqlName(u"新規SQL");
        sql_->SetFileName(u"新規SQL");
        sql_->txt_Sql->setPlainText(QStr(text));
        sql_->show();
    }
    // The window shown for a stored SQL whose file holds the lines.
    void ShowStored(std::u16string_view name, const std::vector<std::u16string>& lines) {
        ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(name), SqlHead::None, lines), 0);
        sql_->SetNewFlag(false);
        sql_->SetKeepText(false);
        sql_->SetSqlName(name);
        sql_->SetFileName(name);
        sql_->SetSqlKind(SqlKind::NotRun);
        sql_->show();
    }
    std::u16string Text() const { return U16(sql_->txt_Sql->toPlainText()); }
    std::u16string UndoPath() const { return MakeFileName(FK_TMP, OBJ_TABLE, u"SQL_SAVE"); }

    TestFolder folder_;
    ScriptedAnswerer boxes_;
    std::unique_ptr<TfrmSql> sql_;
};

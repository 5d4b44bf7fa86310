// The SQL window's editing aids: Tab counted in ANSI bytes, indentation,
// formatting with its undo copy, templates, the line number and the tab width.
#include <QAction>
#include <QMenu>
#include <QTest>

#include "SqlFixture.h"
#include "files/MyLog.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "dialogs/F_DataDetail.h"
#include "platform/Services.h"

TEST_F(SqlEditTest, TabFillsBlanksToTheNextTabPositionCountedInAnsiBytes) {
    struct Case {
        std::u16string before;  // the line's text before the caret
        bool shift;
        std::u16string expect;
    };
    const Case cases[] = {
        {u"", false, u"    |"},
        {u"ab", false, u"ab  |"},
        {u"あa", false, u"あa |"},          // 3 bytes in the ANSI code page
        {u"ab", true, u"ab  |"},            // Shift+Tab without a selection inserts too
        {u"abcd", false, u"abcd    |"},
    };
    ShowNew(u"");
    for (const Case& c : cases) {
        sql_->txt_Sql->setPlainText(QStr(c.before + u"|"));
        SetCaret(sql_->txt_Sql, 0, static_cast<int>(c.before.size()));
        if (c.shift) {
            SendKey(sql_->txt_Sql, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        }
        EXPECT_EQ(Text(), c.expect) << U16ToUtf8(c.before) << (c.shift ? " shift" : "");
    }
}

TEST_F(SqlEditTest, TabAfterTextCommittedByTheInputMethodCountsItsDoubleBytes) {
    ShowNew(u"");
    CommitIme(sql_->txt_Sql, QStr(u"日本"));
    ASSERT_EQ(Text(), u"日本");
    SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Text(), u"日本    ");

    sql_->txt_Sql->clear();
    CommitIme(sql_->txt_Sql, QStr(u"日本"));
    SendKey(sql_->txt_Sql, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Text(), u"日本a   ");
}

TEST_F(SqlEditTest, IndentTakesAllLinesOrTheSelectedOnesAndTabIndentsASelection) {
    ShowNew(u"a\nb\nc");
    sql_->mnuEditSeikeiYohakuAdd->trigger();
    EXPECT_EQ(Text(), u"    a\n    b\n    c");

    // From inside line 0 to just after the break that ends line 1: lines 0 and 1.
    sql_->txt_Sql->setPlainText(QStr(u"a\nb\nc"));
    SetCaret(sql_->txt_Sql, 0, 1, 2, 0);
    int first = -1, last = -1;
    ASSERT_TRUE(sql_->GetSelLines(first, last));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 1);
    SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Text(), u"    a\n    b\nc");

    // Shift+Tab with a selection unindents it.
    SetCaret(sql_->txt_Sql, 0, 0, 1, 3);
    SendKey(sql_->txt_Sql, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Text(), u"a\nb\nc");

    // Should Tab still take the focus away, it comes back and works as Tab.
    SetCaret(sql_->txt_Sql, 2, 1);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(sql_->txt_Sql, &out);
    EXPECT_EQ(Text(), u"a\nb\nc   ");
    QFocusEvent click(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(sql_->txt_Sql, &click);
    EXPECT_EQ(Text(), u"a\nb\nc   ");
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(SqlEditTest, UnindentRemovesUpToOneTabWidthOfLeadingBlanks) {
    ShowNew(u"  two\ntext\n      six\n\ttab\n \t x\n        eight");
    sql_->mnuEditSeikeiYohaku->trigger();
    EXPECT_EQ(Text(), u"two\ntext\n  six\ntab\n x\n    eight");
}

TEST_F(SqlEditTest, ALineOver1000CharactersRefusesIndentButNotFormatting) {
    const std::u16string longLine = u"select '" + std::u16string(990, u'x') + u"' a";  // 1,001 characters
    ASSERT_EQ(longLine.size(), 1001u);
    ShowNew(longLine + u"\nfrom DUAL");
    sql_->mnuEditSeikeiYohakuAdd->trigger();
    EXPECT_EQ(boxes_.Last().text, u"１行あたりの文字数が1000を超えました。");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(Text(), longLine + u"\nfrom DUAL");
    EXPECT_EQ(CheckPath(UndoPath()), 0);

    boxes_.Clear();
    sql_->mnuEditSeikeiRun->trigger();
    EXPECT_EQ(boxes_.Count(), 0u);
    std::u16string copy;
    ASSERT_TRUE(ReadTextFileAnyCode(UndoPath(), copy));
    EXPECT_EQ(copy, longLine + u"\r\nfrom DUAL\r\n");
    EXPECT_NE(Text(), longLine + u"\nfrom DUAL");
}

TEST_F(SqlEditTest, FormattingCanBeTakenBackOnlyWhileTheSameSqlIsShown) {
    ShowNew(u"select a,b from t where a=1");
    sql_->mnuEditSeikeiRun->trigger();
    const std::u16string formatted = Text();
    EXPECT_NE(formatted, u"select a,b from t where a=1");
    emit sql_->mnuEditSeikei->aboutToShow();
    EXPECT_TRUE(sql_->mnuEditSeikeiRet->isEnabled());
    sql_->mnuEditSeikeiRet->trigger();
    EXPECT_EQ(Text(), u"select a,b from t where a=1");
    sql_->mnuEditSeikeiRet->trigger();  // the copy stays: again
    EXPECT_EQ(Text(), u"select a,b from t where a=1");

    // Another SQL in the window: the copy of the first is not offered.
    sql_->hide();
    ShowNew(u"select 2 from DUAL");
    emit sql_->mnuEditSeikei->aboutToShow();
    EXPECT_FALSE(sql_->mnuEditSeikeiRet->isEnabled());
    sql_->mnuEditSeikeiRetClick();
    EXPECT_EQ(Text(), u"select 2 from DUAL");

    // A copy removed behind the window's back.
    sql_->mnuEditSeikeiRun->trigger();
    ASSERT_TRUE(RemoveFile(UndoPath()));
    emit sql_->mnuEditSeikei->aboutToShow();
    sql_->mnuEditSeikeiRet->trigger();
    EXPECT_EQ(boxes_.Last().text, u"戻すファイルが見つかりません。");
}

TEST_F(SqlEditTest, FormattingKeepsANameWithDollarOrHashWholeAfterADigit) {
    ShowNew(u"select 3.emp#no, 3.v$x, emp#no, 1.5e-3 from t");
    sql_->mnuEditSeikeiRun->trigger();
    const std::u16string text = Text();
    for (std::u16string_view word : {u"3.emp#no", u"3.v$x", u"emp#no", u"1.5e-3"})
        EXPECT_NE(text.find(word), std::u16string::npos) << U16ToUtf8(word) << " in " << U16ToUtf8(text);
}

TEST_F(SqlEditTest, TakingFormattingBackKeepsByteOrderMarksThatStartTheText) {
    const std::u16string text = u"\uFEFF\uFEFFselect a,b from t\n\uFEFF";
    ShowNew(text);
    sql_->mnuEditSeikeiRun->trigger();
    ASSERT_NE(Text(), text);
    emit sql_->mnuEditSeikei->aboutToShow();
    sql_->mnuEditSeikeiRet->trigger();
    EXPECT_EQ(Text(), text);
}

TEST_F(SqlEditTest, ShiftEnterInputMethodAndPasteBreakLinesAsEveryReaderSeesThem) {
    ShowNew(u"select a -- note");
    SetCaret(sql_->txt_Sql, 0, 16);
    QTest::keyClick(sql_->txt_Sql, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(sql_->txt_Sql, QStringLiteral("from t"));
    EXPECT_EQ(sql_->GetLines(), (std::vector<std::u16string>{u"select a -- note", u"from t"}));
    sql_->txt_SqlClick();
    EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"2行");
    // One undo step takes the typed text back, the next the break.
    sql_->txt_Sql->undo();
    sql_->txt_Sql->undo();
    EXPECT_EQ(Text(), u"select a -- note");

    // Text holding line and paragraph separators, committed by the input
    // method and pasted.
    sql_->txt_Sql->clear();
    CommitIme(sql_->txt_Sql, QStr(u"a\u2028b"));
    SetClipboardText(u"c\u2028d\u2029e");
    QTest::keyClick(sql_->txt_Sql, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(sql_->GetLines(), (std::vector<std::u16string>{u"a", u"bc", u"d", u"e"}));
    // Indentation, templates and Tab work on those lines.
    sql_->mnuEditSeikeiYohakuAdd->trigger();
    EXPECT_EQ(Text(), u"    a\n    bc\n    d\n    e");
    SetCaret(sql_->txt_Sql, 2, 4);
    sql_->mnuHelpSysTitle->trigger();
    EXPECT_EQ(sql_->GetLines(), (std::vector<std::u16string>{u"    a", u"    bc", u"SET TITLE=値;", u"    d", u"    e"}));
    SetCaret(sql_->txt_Sql, 4, 5);
    SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(sql_->GetLines().back(), u"    e   ");

    // A stored line holding a separator shows as the two lines it reads as.
    sql_->hide();
    ShowStored(u"Q", {u"select 1\u2028from DUAL"});
    EXPECT_EQ(sql_->GetLines(), (std::vector<std::u16string>{u"select 1", u"from DUAL"}));
}

TEST_F(SqlEditTest, TemplatesGoInFrontOfTheCaretLine) {
    const FixedClock clock(LocalTime{2024, 3, 7, 9, 5, 0, 0});
    const struct {
        QAction* item;
        std::u16string line;
    } cases[] = {
        {sql_->mnuHelpSysTitle, u"SET TITLE=値;"},
        {sql_->mnuHelpSysFieldMax, u"SET FIELD_MAX=200;"},
        {sql_->mnuHelpHensuTxt, u"VAR 変数A = '文字列';  -- 使用例 &変数A"},
        {sql_->mnuHelpHensuNum, u"VAR 変数A = 0;  -- 使用例 &変数A"},
        {sql_->mnuHelpHensuDate, u"VAR 変数A = #2024/03/07#;  -- 使用例 &変数A"},
    };
    ShowNew(u"");
    for (const auto& c : cases) {
        sql_->txt_Sql->setPlainText(QStr(u"first\nselect x"));
        SetCaret(sql_->txt_Sql, 1, 3);
        c.item->trigger();
        EXPECT_EQ(Text(), u"first\n" + c.line + u"\nselect x");
        EXPECT_EQ(sql_->txt_Sql->textCursor().blockNumber(), 2);
    }
    EXPECT_EQ(TfrmSql::TemplateLine(103), u"");
}

TEST_F(SqlEditTest, LineNumberFollowsClicksAndUpDownOnly) {
    ShowNew(u"a\nb\nc");
    SetCaret(sql_->txt_Sql, 0, 0);
    sql_->txt_SqlClick();
    EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"1行");
    SendKey(sql_->txt_Sql, Qt::Key_Down);
    EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"2行");
    SendKey(sql_->txt_Sql, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));  // typing: no refresh
    EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"2行");
    const QRect line3 = sql_->txt_Sql->cursorRect(QTextCursor(sql_->txt_Sql->document()->findBlockByNumber(3)));
    QMouseEvent press(QEvent::MouseButtonPress, line3.center(), sql_->txt_Sql->viewport()->mapToGlobal(line3.center()),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(sql_->txt_Sql->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, line3.center(),
                        sql_->txt_Sql->viewport()->mapToGlobal(line3.center()), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(sql_->txt_Sql->viewport(), &release);
    EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"4行");
}

TEST_F(SqlEditTest, StoredSqlIsReadAfterItsMarkerWithTheProjectTabWidth) {
    const struct {
        int option;
        int width;
    } cases[] = {{2, 2}, {8, 8}, {0, 4}, {9, 4}, {-1, 4}};
    for (const auto& c : cases) {
        MyGlobal->SetTabSpcSu(c.option);
        ShowStored(u"Q", {u"select *", u"\tfrom DEPT"});
        EXPECT_EQ(sql_->GetTabWidth(), c.width) << c.option;
        EXPECT_EQ(Text(), u"select *\n\tfrom DEPT");
        EXPECT_EQ(sql_->StatusBar1->PanelText(0), u"1行");
        SetCaret(sql_->txt_Sql, 0, 8);
        SendKey(sql_->txt_Sql, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_EQ(Text(), u"select *" + std::u16string(c.width, u' ') + u"\n\tfrom DEPT") << c.option;
        sql_->hide();
    }
}

TEST_F(SqlEditTest, HelpWithoutItsFileSaysSo) {
    ShowNew(u"");
    sql_->mnuHelpHelp->trigger();
    EXPECT_EQ(boxes_.Last().text, u"ファイルが見付かりません。");
    EXPECT_EQ(boxes_.Last().owner, sql_.get());
}

TEST_F(SqlEditTest, TestRunIsOfferedWithTheTraceAndListsTheStatementsAndTheWordList) {
    emit sql_->mnuEdit->aboutToShow();
    EXPECT_FALSE(sql_->mnuEditRunSql->isVisible());
    LogOpen(1);
    emit sql_->mnuEdit->aboutToShow();
    EXPECT_TRUE(sql_->mnuEditRunSql->isVisible());
    LogOpen(0);

    ShowNew(u"VAR A = 5;\nselect &A from DUAL;\nselect 2 from DUAL");
    sql_->mnuEditRunSql->trigger();
    EXPECT_EQ(Text(), u"VAR A = 5;\nselect &A from DUAL;\nselect 2 from DUAL\n\nselect 5 from DUAL\nselect 2 from DUAL");
    EXPECT_EQ(CheckPath(MakeFileName(FK_TMP, OBJ_TABLE, u"WORD_TEST")), 1);
}

TEST_F(SqlEditTest, WindowOpensAtItsStoredRectangleAndEnterPressesNoButton) {
    MyGlobal->SetFormPos(TfrmSql::kFormSlot, 40, 50, 600, 400);
    TfrmSql other;
    EXPECT_EQ(other.geometry(), QRect(40, 50, 600, 400));
    EXPECT_EQ(other.windowTitle(), QStringLiteral("SQL"));
    EXPECT_TRUE(other.windowFlags() & Qt::WindowStaysOnTopHint);

    ShowNew(u"select 1 from DUAL");
    SendKey(sql_->txt_Name, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(sql_->isVisible());
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The own-SQL list: proposed names, registering and renaming, running into a
// data window, delete, moves, the sort, and the formatted paste.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <QTextCursor>

#include "MySqlFixture.h"
#include "sheet/F_Where.h"
#include "sql/PasteFmt.h"
#include "platform/FileIo.h"
#include "platform/Services.h"

TEST_F(MySqlTest, ProposedNamesSkipNamesTakenByTheListOrByAnOpenSheet) {
    main_->tbt_NewSqlClick();
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_EQ(sql_->GetSqlName(), u"新規SQL");
    EXPECT_EQ(sql_->GetFileName(), u"新規SQL");
    EXPECT_TRUE(sql_->GetNewFlag());
    EXPECT_FALSE(sql_->GetKeepText());
    EXPECT_TRUE(sql_->GetSaveFlag());
    EXPECT_EQ(sql_->GetSqlKind(), SqlKind::NotRun);
    EXPECT_EQ(boxes_.Count(), 0u);
    main_->mnuFileNewSql->trigger();  // the window is still open
    EXPECT_EQ(boxes_.Last().text, u"SQL編集画面はオープン中です。");
    CloseSql();

    Register(u"新規SQL");
    EXPECT_EQ(main_->ProposeNewSqlName(), u"新規SQL2");
    // A sheet of an own SQL that is not in the list takes its name too.
    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"新規SQL2"), SqlHead::None, std::vector<std::u16string>{u"select 1 from DUAL"}),
              0);
    ASSERT_EQ(main_->RunMySql(u"新規SQL2", u"新規SQL2", false), RunResult::Done);
    ASSERT_TRUE(RemoveFile(OwnSqlFilePath(u"新規SQL2")));  // the sheet alone takes it
    EXPECT_FALSE(main_->IsNewMySqlName(u"新規SQL2"));
    EXPECT_EQ(main_->ProposeNewSqlName(), u"新規SQL3");

    // Temporary names start above the counter and never advance it.
    MyGlobal->TmpCount(1);
    MyGlobal->TmpCount(1);
    main_->mnuDataTableListClick(0);
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_EQ(sql_->GetSqlName(), u"一時SQL3");
    EXPECT_EQ(sql_->GetFileName(), u"一時SQL3");
    EXPECT_TRUE(sql_->GetNewFlag());
    EXPECT_TRUE(sql_->GetKeepText());
    EXPECT_FALSE(sql_->GetSaveFlag());
    EXPECT_EQ(sql_->GetSqlKind(), SqlKind::Select);
    EXPECT_EQ(MyGlobal->TmpCount(0), 2);
    CloseSql();
    Register(u"一時SQL3");
    EXPECT_EQ(main_->ProposeTmpSqlName(), u"一時SQL4");
    EXPECT_EQ(MyGlobal->TmpCount(0), 2);
}

// The list file follows every registration: a program killed after two of
// them starts again with both listed, and no new SQL is proposed under, or
// written over, a saved SQL's file, listed or not.
TEST_F(MySqlTest, RegisteredSqlsOutliveAKilledProgramAndNoSavedFileIsWrittenOver) {
    sql_->SetHost(main_.get());
    const std::u16string update = u"update DEPT set LOCATION = 'X' where DEPT_CD = 'D010'";
    const std::u16string select = u"select * from DEPT";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The user registers two new SQLs; then the program is killed.
        for (const std::u16string& text : {update, select}) {
            main_->tbt_NewSqlClick();
            sql_->txt_Sql->setPlainText(QStr(text));
            sql_->cmd_Save->click();
        }
        ::raise(SIGKILL);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    // The next start: this process's window never saw the registrations and
    // ends without closing, as the killed one did.
    sql_->SetHost(nullptr);
    main_.reset();
    NewRun();
    main_ = StartLoggedIn();
    ASSERT_TRUE(main_ && main_->IsLoggedIn()) << U16ToUtf8(boxes_.Last().text);
    sql_->SetHost(main_.get());
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"新規SQL", u"新規SQL2"}));
    auto body = [](std::u16string_view name) {
        OwnSqlContent content;
        EXPECT_EQ(ReadOwnSqlFile(OwnSqlFilePath(name), OwnSqlReader::Editor, content), 0) << U16ToUtf8(name);
        return content.lines;
    };
    ASSERT_EQ(body(u"新規SQL"), std::vector<std::u16string>{update});
    ASSERT_EQ(body(u"新規SQL2"), std::vector<std::u16string>{select});

    // A saved SQL file that its list entry never reached (a program killed
    // between the two writes) keeps its name too.
    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"新規SQL3"), SqlHead::None, std::vector<std::u16string>{u"select 3 from DUAL"}), 0);
    main_->tbt_NewSqlClick();
    EXPECT_EQ(sql_->GetSqlName(), u"新規SQL4");
    sql_->txt_Name->setText(QStringLiteral("新規SQL3"));
    sql_->txt_Sql->setPlainText(QStringLiteral("select 4 from DUAL"));
    sql_->cmd_Save->click();
    EXPECT_EQ(boxes_.Last().text, u"既に登録された名前です。");
    EXPECT_TRUE(sql_->isVisible());
    EXPECT_EQ(body(u"新規SQL3"), std::vector<std::u16string>{u"select 3 from DUAL"});
    sql_->txt_Name->setText(QStringLiteral("新規SQL4"));
    sql_->cmd_Save->click();
    EXPECT_FALSE(sql_->isVisible());
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"新規SQL", u"新規SQL2", u"新規SQL4"}));
    EXPECT_EQ(body(u"新規SQL"), std::vector<std::u16string>{update});
    EXPECT_EQ(body(u"新規SQL2"), std::vector<std::u16string>{select});
}

TEST_F(MySqlTest, StoredSqlOpensWithItsNamesAndNoText) {
    Register(u"Q1");
    main_->OpenSqlForm(u"Q1", u"Q1", SqlKind::Select, std::nullopt, true, false);
    ASSERT_TRUE(sql_->isVisible());
    EXPECT_FALSE(sql_->GetNewFlag());
    EXPECT_FALSE(sql_->GetKeepText());
    EXPECT_EQ(sql_->GetSqlName(), u"Q1");
    EXPECT_EQ(sql_->GetFileName(), u"Q1");
    EXPECT_EQ(sql_->GetSqlKind(), SqlKind::Select);
}

TEST_F(MySqlTest, RegistrationAppendsAndSelectsARenameKeepsItsPlaceAndRenamesItsSheet) {
    Register(u"A");
    Register(u"B");
    Register(u"C");
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"A", u"B", u"C"}));
    EXPECT_EQ(main_->GetObjSelRow(), 2);
    EXPECT_EQ(main_->GetShownObjName(), u"C");

    ASSERT_EQ(main_->RunMySql(u"B", u"B", false), RunResult::Done);
    ASSERT_NE(Form(0), nullptr);
    Select(0);
    main_->SetMySql(u"B", u"B2", true);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"A", u"B2", u"C"}));
    EXPECT_EQ(main_->GetObjSelRow(), 0);
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"B2"});
    EXPECT_EQ(SheetName(*Form(0), 0), u"B2");
    EXPECT_FALSE(main_->IsNewMySqlName(u"B2"));
    EXPECT_FALSE(main_->IsNewMySqlName(u"B"));  // its file is there until the registration removes it
    ASSERT_TRUE(RemoveFile(OwnSqlFilePath(u"B")));
    EXPECT_TRUE(main_->IsNewMySqlName(u"B"));

    // A run of the renamed SQL re-reads its open sheet in place under the new
    // name; another SQL opens a new sheet.
    ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(u"B3"), SqlHead::None, std::vector<std::u16string>{u"select 'B3' as WHO from DUAL"}), 0);
    ASSERT_EQ(main_->RunMySql(u"B2", u"B3", false), RunResult::Done);
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"B3"});
    EXPECT_EQ(DB->GetMyDB(Form(0)->GetDBNo())->GetValue(0, 0), u"B3");
    ASSERT_EQ(main_->RunMySql(u"C", u"C", false), RunResult::Done);
    EXPECT_EQ(Captions(*Form(0)), (std::vector<std::u16string>{u"B3", u"C"}));

    main_->SetMySqlKind(u"C", SqlKind::Action);
    EXPECT_EQ(VisibleObj(*main_, 2)->sqlKind, SqlKind::Action);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(MySqlTest, DeleteIsRefusedWhileItsSheetIsOpenThenRemovesItsFile) {
    main_->mnusDelSqlClick();
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    Register(u"A");
    Register(u"B");
    const std::u16string file = OwnSqlFilePath(u"A");
    ASSERT_EQ(main_->RunMySql(u"A", u"A", false), RunResult::Done);
    Select(RowOf(u"A"));
    main_->mnusDelSqlClick();
    EXPECT_EQ(boxes_.Last().text, u"開いているため削除できません。");
    EXPECT_EQ(CheckPath(file), 1);

    Form(0)->close();
    boxes_.Queue(IDNO);
    main_->mnusDelSqlClick();
    EXPECT_EQ(boxes_.Last().text, u"削除します。よろしいですか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
    EXPECT_EQ(CheckPath(file), 1);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"A", u"B"}));

    main_->mnusDelSqlClick();
    EXPECT_EQ(CheckPath(file), 0);
    EXPECT_EQ(ListNames(), std::vector<std::u16string>{u"B"});
    EXPECT_EQ(SavedList(), std::vector<std::u16string>{u"B\t0"});  // the list file follows at once
    EXPECT_EQ(main_->GetObjSelRow(), -1);
    EXPECT_EQ(CheckPath(OwnSqlFilePath(u"B")), 1);
}

TEST_F(MySqlTest, MovesExchangeNeighboursStopAtTheEdgesAndTheFilterSeesTheNewOrder) {
    Register(u"A");
    Register(u"B");
    Register(u"C");
    Select(0);
    EXPECT_FALSE(main_->MoveMySql(-1));
    EXPECT_EQ(boxes_.Last().text, u"移動できません。");
    main_->mnusDownSql->trigger();
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"B", u"A", u"C"}));
    EXPECT_EQ(main_->GetObjSelRow(), 1);
    main_->mnusDownSql->trigger();
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"B", u"C", u"A"}));
    EXPECT_EQ(main_->GetObjSelRow(), 2);
    boxes_.Clear();
    EXPECT_FALSE(main_->MoveMySql(1));
    EXPECT_EQ(boxes_.Last().text, u"移動できません。");
    main_->mnusUpSql->trigger();
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"B", u"A", u"C"}));
    main_->SetMySqlKind(u"C", SqlKind::Action);
    EXPECT_EQ(SavedList(), (std::vector<std::u16string>{u"B\t0", u"A\t0", u"C\t2"}));  // the list file follows at once

    // Typing a filter after a move shows the entries where they now stand.
    main_->txt_Filter->setText(QStringLiteral("A"));
    EXPECT_EQ(Names(*main_), std::vector<std::u16string>{u"A"});
    main_->txt_Filter->setText(QString());
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"B", u"A", u"C"}));
}

TEST_F(MySqlTest, SortOrdersByTheLocaleWithCaseAndLeavesFilteredOutEntriesInPlace) {
    for (const char16_t* name : {u"zeta", u"beta", u"alpha", u"gamma", u"Beta2", u"Abc", u"abc"}) Register(name);
    main_->txt_Filter->setText(QStringLiteral("ETA"));
    ASSERT_EQ(Names(*main_), (std::vector<std::u16string>{u"zeta", u"beta", u"Beta2"}));
    Select(1);
    main_->mnusSqlSortUp->trigger();
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"beta", u"Beta2", u"zeta"}));
    EXPECT_EQ(main_->GetObjSelRow(), -1);
    EXPECT_EQ(ListNames(), (std::vector<std::u16string>{u"beta", u"Beta2", u"alpha", u"gamma", u"zeta", u"Abc", u"abc"}));

    main_->txt_Filter->setText(QString());
    EXPECT_TRUE(main_->SortMySql());
    // Letter case counts only after the letters: lower case first.
    EXPECT_EQ(ListNames(),
              (std::vector<std::u16string>{u"abc", u"Abc", u"alpha", u"beta", u"Beta2", u"gamma", u"zeta"}));
    EXPECT_EQ(SavedList(), (std::vector<std::u16string>{u"abc\t0", u"Abc\t0", u"alpha\t0", u"beta\t0", u"Beta2\t0",
                                                        u"gamma\t0", u"zeta\t0"}));
    main_->txt_Filter->setText(QStringLiteral("BC"));
    EXPECT_EQ(Names(*main_), (std::vector<std::u16string>{u"abc", u"Abc"}));
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The user's way in: the clipboard, then the paste menu of the SQL window
// (handed the main window as the program entry hands it) and of the filter
// builder of a data window that the main window opened.
TEST_F(MySqlTest, PasteMenusOfTheSqlWindowAndTheFilterBuilderPasteTheClipboard) {
    sql_->SetHost(main_.get());
    main_->tbt_NewSqlClick();
    ASSERT_TRUE(sql_->isVisible());
    sql_->txt_Sql->clear();
    SetClipboardText(u"10\n20");
    sql_->mnuEditPasteB->trigger();
    EXPECT_EQ(SqlText(), u"  10\n, 20\n");
    CloseSql();

    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    std::u16string pasted;
    ModalDriver driver;
    driver.Then<TfrmWhere>([&](TfrmWhere& d) {
        d.mem_Main->clear();
        d.mnuEditPasteQuote->trigger();
        pasted = U16(d.mem_Main->toPlainText());
        d.cmd_CancelClick();
    });
    driver.Start();
    Form()->mnuFileWhereClick();
    driver.Stop();
    EXPECT_EQ(driver.Done(), 1u);
    EXPECT_EQ(pasted, u"  '10'\n, '20'\n");
    EXPECT_EQ(boxes_.Count(), 0u);
}

// Text another program put on the clipboard arrives as its UTF-8 bytes; a
// leading U+FEFF is one of its characters, whoever reads it (the SQL window,
// the sheet, the filter builder), whether the program offers plain text
// beside the UTF-8 text or the UTF-8 text alone.
TEST_F(MySqlTest, TextFromAnotherProgramKeepsItsLeadingFeffWhereverItIsPasted) {
    const std::u16string text = u"\uFEFFx\uFEFF";
    for (const bool plainToo : {true, false}) {
        SCOPED_TRACE(plainToo ? "text/plain offered too" : "only text/plain;charset=utf-8");
        auto giveForeignText = [plainToo] {
            auto* mime = new QMimeData;  // the clipboard takes it over
            const QByteArray bytes("\xEF\xBB\xBF" "x\xEF\xBB\xBF");
            mime->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
            if (plainToo) mime->setData(QStringLiteral("text/plain"), bytes);
            QGuiApplication::clipboard()->setMimeData(mime);
        };

        sql_->SetHost(main_.get());
        main_->tbt_NewSqlClick();
        ASSERT_TRUE(sql_->isVisible());
        giveForeignText();
        QTest::keyClick(sql_->txt_Sql, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(SqlText(), text);
        sql_->txt_Sql->clear();
        giveForeignText();
        sql_->mnuEditPasteA->trigger();
        EXPECT_EQ(SqlText(), u"  '" + text + u"'\n");
        CloseSql();

        ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
        TfrmData* f = Form();
        EditModeOn(*f);
        MoveTo(*f, 2, 0);  // LOCATION
        giveForeignText();
        Key(*f, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f->CurrentDB()->GetEditValue(2), text);
        Key(*f, Qt::Key_Escape);  // the row is left as the database holds it

        // The filter builder's memo, by Ctrl+V and by its paste menu.
        std::u16string typed, quoted;
        ModalDriver driver;
        driver.Then<TfrmWhere>([&](TfrmWhere& d) {
            d.mem_Main->clear();
            giveForeignText();
            QTest::keyClick(d.mem_Main, Qt::Key_V, Qt::ControlModifier);
            typed = U16(d.mem_Main->toPlainText());
            d.mem_Main->clear();
            giveForeignText();
            d.mnuEditPasteQuote->trigger();
            quoted = U16(d.mem_Main->toPlainText());
            d.cmd_CancelClick();
        });
        driver.Start();
        f->mnuFileWhereClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
        EXPECT_EQ(typed, text);
        EXPECT_EQ(quoted, u"  '" + text + u"'\n");
        EXPECT_EQ(boxes_.Count(), 0u);
    }
}

TEST_F(MySqlTest, PasteFmtInsertsAtTheCaretBeepsWhenEmptyAndRefusesAMillionCharacters) {
    QPlainTextEdit memo;
    memo.setPlainText(QStringLiteral("where A in (\nXX)"));
    QTextCursor caret = memo.textCursor();
    caret.setPosition(13);
    caret.setPosition(15, QTextCursor::KeepAnchor);  // "XX" is replaced
    memo.setTextCursor(caret);
    SetClipboardText(u"10\n20");
    main_->PasteFmt(&memo, 1);
    EXPECT_EQ(U16(memo.toPlainText()), u"where A in (\n  10\n, 20\n)");
    // The caret stands after the items, and one undo takes the whole paste back.
    EXPECT_EQ(memo.textCursor().position(), memo.toPlainText().indexOf(u')'));
    memo.undo();
    EXPECT_EQ(U16(memo.toPlainText()), u"where A in (\nXX)");
    memo.clear();
    main_->PasteFmt(&memo, 0);
    EXPECT_EQ(U16(memo.toPlainText()), u"  '10'\n, '20'\n");
    // A character beyond U+FFFF at the cut stays whole.
    memo.clear();
    SetClipboardText(std::u16string(497, u'a') + u"\U00020BB7");
    main_->PasteFmt(&memo, 0);
    EXPECT_EQ(U16(memo.toPlainText()), u"  '" + std::u16string(497, u'a') + u"'\n, '\U00020BB7'\n");

    memo.clear();
    const int beeps = BeepCount();
    SetClipboardText(u"");
    main_->PasteFmt(&memo, 0);
    EXPECT_EQ(BeepCount(), beeps + 1);
    SetClipboardText(std::u16string(kPasteFmtMaxChars, u'a'));
    main_->PasteFmt(&memo, 0);
    EXPECT_EQ(boxes_.Last().text, u"サイズをオーバーするためコピーはできません。");
    EXPECT_TRUE(memo.toPlainText().isEmpty());
}

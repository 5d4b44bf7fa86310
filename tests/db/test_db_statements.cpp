/*
 * Tests how the database module runs statements: single statements, analysed scripts, saved SQL
 * files and the field-definition read. Each case checks the return value, the notice box, err.log,
 * VelmoErr.log, the error flag and the rows left in table T. The fixture creates T as admin and
 * then logs in. Its helpers count T through the admin connection, delete both logs, write a
 * project SQL file as Utf16Le bytes, and pass a script through CMySqlAnalyze to ExecSQLs. Every
 * loop clears T, deletes the logs and clears boxes_ before it runs a case, so no case sees the
 * previous one's notice, files or rows.
 */
#include "DbFixture.h"

#include "sql/CMySqlAnalyze.h"

#include <functional>

namespace {

class StatementTest : public DbModuleTest {
protected:
    // The base SetUp runs first, then T is created through Admin, then Login runs, so every test
    // starts logged in with an empty T.
    void SetUp() override {
        DbModuleTest::SetUp();
        Admin(u"create table T (A number)");
        Login();
    }
    // Reads through the admin connection rather than db_ and returns the count as text, such as
    // u"1".
    std::u16string CountT() { return AdminValue(u"select count(*) from T"); }
    // std::filesystem::remove returns false without throwing when a log is absent, so this can run
    // before either log has ever been written.
    void RemoveLogs() {
        std::filesystem::remove(U16ToUtf8(WorkFile(u"err.log")));
        std::filesystem::remove(U16ToUtf8(WorkFile(u"VelmoErr.log")));
    }
    // A saved SQL file written byte for byte.
    void WriteOwnSql(std::u16string_view name, std::u16string_view text) {
        // The project file's name is MY_ plus the name plus .sql, so writing u"run" makes the file
        // that RunSqlFile(u"run") opens.
        WriteBytes(ProjectFile(u"MY_" + std::u16string(name) + u".sql"), Utf16Le(text));
    }
    // The script is analysed first and the analyser is handed to ExecSQLs; its result (0 or -1 in
    // these tests) is passed straight back.
    int RunScript(std::u16string_view script) {
        CMySqlAnalyze a;
        a.SetText(script, 0);
        return db_.ExecSQLs(a);
    }
};

TEST_F(StatementTest, ExecSqlRunsOneStatementAndClearsTheErrorFlag) {
    // The failing statement returns -1 and sets the flag to 1; the successful one after it returns
    // 0 and resets the flag, and the single box counted is the notice from the failure.
    EXPECT_EQ(db_.ExecSQL(u"insert into NO_TABLE values (1)"), -1);
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_EQ(db_.ExecSQL(u"insert into T values (7)"), 0);
    EXPECT_EQ(db_.GetErrFlag(), 0);
    EXPECT_EQ(CountT(), u"1");
    EXPECT_EQ(boxes_.Count(), 1u);
}

// Each operation of this unit made to fail in the database: the notice shows
// the database's text, the logs and the flag follow the operation's row.
TEST_F(StatementTest, EachOperationFailsWithItsNoticeLogsAndFlag) {
    // The database's own error text for the same statement, taken from the admin connection, so no
    // message has to be written out in the expectations.
    const std::u16string missing = ErrorOf(admin_, u"insert into NO_TABLE values (1)");
    ASSERT_FALSE(missing.empty());
    // The field-definition query that ReadFieldDefs sends for EMP, including the trailing blank
    // and CR LF; it is the SQL expected in VelmoErr.log for that row.
    const std::u16string columnSql =
        u"select tb.*, pk.COLUMN_NAME as PK_UMU "
        u"  from USER_TAB_COLUMNS tb "
        u" , (SELECT ucc.COLUMN_NAME "
        u"      FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc "
        u"     WHERE ucc.TABLE_NAME = 'EMP' "
        u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
        u"       AND uc.CONSTRAINT_TYPE = 'P' "
        u"      GROUP BY ucc.COLUMN_NAME"
        u"    ) pk "
        u" where tb.TABLE_NAME = 'EMP' "
        u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME"
        u" order by tb.TABLE_NAME, tb.COLUMN_ID \r\n";
    std::u16string loginError;

    // failure is the expected return value; sql is the text expected after the header in
    // VelmoErr.log and, when errLog is set, alone in err.log.
    struct Case {
        const char* name;
        std::function<int()> run;
        int failure;
        std::u16string sql;  // as the database received it
        bool errLog;
    };
    // In the ExecSQLs row the first insert succeeds, yet T is empty afterwards, which shows that
    // the whole script is rolled back.
    const Case cases[] = {
        {"ExecSQL", [&] { return db_.ExecSQL(u"insert into NO_TABLE values (1)"); }, -1,
         u"insert into NO_TABLE values (1)\r\n", false},
        {"ExecSQLs", [&] { return RunScript(u"insert into T values (1);\r\ninsert into NO_TABLE values (1);\r\n"); },
         // the analyser joins the words with single blanks
         -1, u"insert into NO_TABLE values ( 1 )\r\n", false},
        {"RunSqlFile",
         [&] {
             // The --&&SQL marker line is not sent: the expected SQL starts at the insert line and
             // keeps its CR LF breaks.
             WriteOwnSql(u"run", u"--&&SQL\r\ninsert into NO_TABLE\r\n values (1)\r\n");
             return db_.RunSqlFile(u"run");
         },
         -1, u"insert into NO_TABLE\r\n values (1)\r\n", true},
        {"ReadFieldDefs",
         [&] {
             // The connection fails to reopen under a wrong password.
             db_.dbConnection.SetConnectionString(ConnText("DEMO", "wrong"));
             // An empty record set; the call fails while reopening the connection, so its notice
             // text comes from the connection's error list and not from missing.
             CMyDB rs;
             return db_.ReadFieldDefs(&rs, u"EMP", OBJ_TABLE);
         },
         -1, columnSql, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting through db_ must return 0; together with the final count of 0 this shows that
        // each failed operation left no row in T.
        ASSERT_EQ(db_.ExecSQL(u"delete from T"), 0);
        RemoveLogs();
        boxes_.Clear();
        EXPECT_EQ(c.run(), c.failure);
        // Only the ReadFieldDefs row shows the connection's last error description; every other
        // row shows the database text for the missing table.
        const std::u16string text =
            std::string_view(c.name) == "ReadFieldDefs" ? std::u16string(db_.dbConnection.Errors().back().Description)
                                                        : missing;
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
        EXPECT_EQ(boxes_.Last().text, text);
        EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
        // Every row writes VelmoErr.log as the ErrLogBytes header around the notice text, followed
        // by the SQL as the database received it.
        EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(text, c.sql));
        // In this table only RunSqlFile writes err.log, and then the file holds the SQL alone as
        // UTF-16LE with no header.
        if (c.errLog) {
            EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(c.sql));
        } else {
            EXPECT_FALSE(Exists(WorkFile(u"err.log")));
        }
        EXPECT_EQ(db_.GetErrFlag(), 1);
        EXPECT_EQ(CountT(), u"0");
    }
}

// The one handler driven by each row of the policy table.
TEST_F(StatementTest, FailurePolicyTableDrivesTheOneHandler) {
    // The flags are the effects expected of one policy: a notice box, err.log, VelmoErr.log, the
    // error flag set to 1, and the open transaction rolled back.
    struct Row {
        const char* name;
        const DbFailPolicy& policy;
        bool notice, errLog, velmoErr, flag, rollback;
    };
    const Row rows[] = {
        {"DbaProbe", DbFail::DbaProbe, false, false, false, false, false},
        {"ExecSQL", DbFail::ExecSQL, true, false, true, true, false},
        {"ExecSQLs", DbFail::ExecSQLs, true, false, true, true, true},
        {"RunSqlFile", DbFail::RunSqlFile, true, true, true, true, false},
        {"ReadFieldDefs", DbFail::ReadFieldDefs, true, false, true, true, false},
        {"Open", DbFail::Open, true, true, true, true, false},
        {"RowCount", DbFail::RowCount, true, false, true, true, false},
        {"Read", DbFail::Read, true, false, false, false, false},
        {"Close", DbFail::Close, true, false, false, false, false},
        {"RowWrite", DbFail::RowWrite, true, true, true, true, false},
        {"OpenB", DbFail::OpenB, true, true, true, true, false},
        {"OpenNextSel", DbFail::OpenNextSel, true, false, true, true, false},
        {"ReadField", DbFail::ReadField, true, false, false, false, false},
        {"ReadDep", DbFail::ReadDep, true, false, false, false, false},
        {"Definition", DbFail::Definition, true, true, true, true, false},
    };
    const std::u16string sql = u"insert into NO_TABLE values (1)";
    const std::u16string missing = ErrorOf(admin_, sql);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(db_.ExecSQL(u"delete from T"), 0);
        RemoveLogs();
        boxes_.Clear();
        // Every row opens a transaction holding one inserted row, so the final count shows whether
        // the policy rolled back: 0 only for ExecSQLs, 1 for every other row.
        db_.BeginTrans();
        db_.ExecSQL(u"insert into T values (1)");
        // The body sets dbRun's SQL itself, so every policy sees the same failing insert; Guarded
        // reports false because that statement fails.
        const bool ran = db_.Guarded(r.policy, db_.dbRun, [&] {
            db_.dbRun.SQL.Clear();
            db_.dbRun.SQL.Add(sql);
            db_.dbRun.ExecSQL();
        });
        EXPECT_FALSE(ran);
        // A policy without rollback leaves the transaction open; committing it keeps the inserted
        // row, so CountT reads 1.
        if (db_.dbConnection.InTransaction()) db_.CommitTrans();
        EXPECT_EQ(boxes_.Count(), r.notice ? 1u : 0u);
        if (r.notice) {
            // When a notice appears, it carries the database's text for every row in this table.
            EXPECT_EQ(boxes_.Last().text, missing);
        }
        EXPECT_EQ(Exists(WorkFile(u"err.log")), r.errLog);
        EXPECT_EQ(Exists(WorkFile(u"VelmoErr.log")), r.velmoErr);
        EXPECT_EQ(db_.GetErrFlag(), r.flag ? 1 : 0);
        EXPECT_EQ(CountT(), r.rollback ? u"0" : u"1");
    }
    // The access probe shows its own text instead of the database's, and logs the database's.
    boxes_.Clear();
    RemoveLogs();
    // The body does not reset dbRun's SQL, so the failing insert left from the last row is sent
    // again.
    db_.Guarded(DbFail::AccessProbe, db_.dbRun, [&] { db_.dbRun.ExecSQL(); });
    EXPECT_EQ(boxes_.Last().text, u"接続できません。\nまたは参照権限がありません。");
    // Only containment is checked: the database's text, as UTF-16LE, appears somewhere in
    // VelmoErr.log.
    EXPECT_NE(ReadBytes(WorkFile(u"VelmoErr.log")).find(Utf16Le(missing)), std::string::npos);
}

TEST_F(StatementTest, ScriptRunsInOneTransactionAndCommits) {
    // The comment line between the statements is not sent, two rows are inserted, and the
    // transaction used by ExecSQLs ends committed.
    EXPECT_EQ(RunScript(u"insert into T values (1);\r\n-- note\r\ninsert into T values (2);\r\n"), 0);
    EXPECT_EQ(CountT(), u"2");
    EXPECT_FALSE(db_.dbConnection.InTransaction());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(StatementTest, ScriptRejectedByTheAnalyserRollsBackWithItsTextOnly) {
    // The analyser rejects the undefined &x: both earlier inserts are rolled back, the notice
    // carries the analyser's text with the variable name, and neither the flag nor any log is
    // touched.
    EXPECT_EQ(RunScript(u"insert into T values (1);\r\ninsert into T values (2);\r\ninsert into T values (&x);\r\n"), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text, u"定義されていない変数が指定されました。(x)");
    EXPECT_EQ(db_.GetErrFlag(), 0);
    EXPECT_FALSE(db_.dbConnection.InTransaction());
    EXPECT_EQ(CountT(), u"0");
    EXPECT_FALSE(Exists(WorkFile(u"err.log")));
    EXPECT_FALSE(Exists(WorkFile(u"VelmoErr.log")));
}

TEST_F(StatementTest, ScriptWhoseSecondStatementFailsLeavesErrLogUntouched) {
    // err.log is seeded with a marker; the script failure leaves it unchanged, unlike the
    // RunSqlFile row above, which writes err.log.
    WriteBytes(WorkFile(u"err.log"), "before");
    EXPECT_EQ(RunScript(u"insert into T values (1);\r\ninsert into NO_TABLE values (2);\r\ninsert into T values (3);\r\n"), -1);
    const std::u16string missing = ErrorOf(admin_, u"insert into NO_TABLE values (2)");
    EXPECT_EQ(boxes_.Last().text, missing);
    // The logged SQL is the analyser's spaced form, ( 2 ), not the script's own text.
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(missing, u"insert into NO_TABLE values ( 2 )\r\n"));
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), "before");
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_FALSE(db_.dbConnection.InTransaction());
    // The first insert is rolled back and the third never runs to a commit, so T stays empty.
    EXPECT_EQ(CountT(), u"0");
}

TEST_F(StatementTest, SavedSqlBodyStartsAfterAnIndentedSqlLine) {
    // The lines before the marker would fail if they were sent.
    WriteOwnSql(u"body", u"--&&ANA_AC\r\nnot sql at all\r\n   --&&SQL\r\ninsert into T\r\n\r\nvalues (5)\r\n");
    // Blanks may come before the marker. Everything after it, including the empty line, is sent as
    // one statement, and that statement stays in dbRun.
    EXPECT_EQ(db_.RunSqlFile(u"body"), 0);
    EXPECT_EQ(AdminValue(u"select A from T"), u"5");
    EXPECT_EQ(db_.dbRun.SQL.Text(), u"insert into T\r\n\r\nvalues (5)\r\n");
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

TEST_F(StatementTest, MissingSavedSqlShowsTheOpenNotice) {
    // This failure first sets the flag to 1, so the 0 read afterwards shows that RunSqlFile clears
    // the flag even when its file cannot be opened.
    db_.ExecSQL(u"insert into NO_TABLE values (1)");
    boxes_.Clear();
    EXPECT_EQ(db_.RunSqlFile(u"nothing here"), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"ファイルのオープンに失敗しました。");
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

TEST_F(StatementTest, ErrLogIsTheTextAloneAndSilentWhenItCannotBeWritten) {
    db_.WriteErrLog(u"select '表' from dual\r\n");
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(u"select '表' from dual\r\n"));
    // The second write replaces the first instead of appending to it.
    db_.WriteErrLog(u"x");
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(u"x"));
    // Moves the base folder to one that does not exist; the write then creates no file and shows
    // no box.
    ASSERT_EQ(SetBasePath(work_ + u"missing/"), 0);
    db_.WriteErrLog(u"y");
    EXPECT_FALSE(Exists(work_ + u"missing/err.log"));
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST(IsHeadTest, SkipsSpacesOnlyAndComparesCaseSensitively) {
    // Only leading spaces are skipped, so a tab gives false. Letter case must match, anything
    // after the head is ignored, and an empty head matches every line tried, including the empty
    // one.
    struct Case {
        std::u16string_view line, head;
        bool expected;
    };
    const Case cases[] = {
        {u"--&&SQL", u"--&&SQL", true},       {u"   --&&SQL and more", u"--&&SQL", true},
        {u"\t--&&SQL", u"--&&SQL", false},    {u"--&&sql", u"--&&SQL", false},
        {u"--&&SQ", u"--&&SQL", false},       {u"", u"", true},
        {u"anything", u"", true},             {u"    ", u"--&&SQL", false},
    };
    for (const Case& c : cases) EXPECT_EQ(TDB::IsHead(c.line, c.head), c.expected) << U16ToUtf8(c.line);
}

// dbQuery keeps the last probe SQL sent during login: one line with DEMO inside the literal, four
// blanks before the ROWNUM condition, and a closing CR LF.
TEST_F(StatementTest, DbaProbeIsSentAsOneLineWithTheUserId) {
    // The last probe of the login stays in the query.
    EXPECT_EQ(db_.dbQuery.SQL.Text(), u"select * from DBA_OBJECTS where OWNER = 'DEMO'    and ROWNUM = 1\r\n");
}

}  // namespace

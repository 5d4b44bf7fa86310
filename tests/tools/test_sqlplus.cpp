// The embedded store's line-mode SQL client, run as the program starts it:
// a private script that connects and runs a definition file, then commands
// from its input until EXIT.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "dbclient/DbProvider.h"
#include "dbclient/NetServices.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"
#include "support/ToolRun.h"

namespace {

constexpr char kPassword[] = "tiger;pw'1";

class SqlPlusTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-sqlplus-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        store_ = root_ + "/store";
        CreateStore(store_);
        AddStoreUser(store_, "DEMO", kPassword, false, PasswordCost::Minimal);
        services_ = root_ + "/config/Mirtal/Velmo/netservices.ini";
        std::filesystem::create_directories(root_ + "/config/Mirtal/Velmo");
        ASSERT_TRUE(RegisterNetService(Utf8ToU16(services_), u"TESTDB", NetService{"embedded", store_}));
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    struct Run {
        int code = -1;
        std::string out;
    };

    // Starts the client with the arguments and the text as its whole input.
    void StartTool(QProcess& p, const QStringList& args, const std::string& input) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ + "/config"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VELMO_SQLPLUS), args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input.data(), static_cast<qint64>(input.size()));
        p.closeWriteChannel();
    }

    // Runs the client with the arguments and the text as its input, to its end.
    Run RunTool(const QStringList& args, const std::string& input = {}) {
        QProcess p;
        StartTool(p, args, input);
        EXPECT_TRUE(p.waitForFinished(30000));
        return {p.exitCode(), p.readAll().toStdString()};
    }

    // The silent client logged on to the test store.
    QStringList SilentLogon() const {
        return {QStringLiteral("-S"), QString::fromStdString("DEMO/\"" + std::string(kPassword) + "\"@TESTDB")};
    }

    void Write(const std::string& path, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::unique_ptr<DbSession> Session() { return OpenEmbeddedSession(store_, "DEMO", kPassword); }

    std::string Scalar(const std::string& sql) {
        std::unique_ptr<DbSession> s = Session();
        std::unique_ptr<DbCursor> c = s->Prepare(sql);
        if (!c->Step()) return "(no row)";
        std::u16string text;
        c->AppendText(0, text);
        return U16ToUtf8(text);
    }

    // The lines of out that start with one of the markers, in order.
    static std::size_t Find(const std::string& out, const std::string& text, std::size_t from = 0) {
        return out.find(text, from);
    }

    std::string root_, store_, services_;
};

// "日本語" in CP932.
const std::string kCp932Japanese = "\x93\xfa\x96\x7b\x8c\xea";

TEST_F(SqlPlusTest, PrivateScriptConnectsAndRunsACp932DefinitionFile) {
    const std::string folder = root_ + "/project with blank";
    Write(folder + "/TB_T.sql",
          "REM written by the program\r\n"
          "SET ECHO OFF\r\n"
          "PROMPT start\r\n"
          "CREATE TABLE T (\r\n  A VARCHAR2(20),\r\n  B NUMBER\r\n);\r\n"
          "INSERT INTO T VALUES ('" + kCp932Japanese + "', 1);\r\n"
          "INSERT INTO T VALUES ('x', 2);\r\n"
          "COMMIT;\r\n"
          "CREATE OR REPLACE PROCEDURE P IS\r\nBEGIN\r\n  NULL; -- a ; inside\r\nEND;\r\n/\r\n"
          "SELECT A, B FROM T ORDER BY B;\r\n"
          "SELECT * FROM NO_SUCH_TABLE;\r\n"
          "@@inner\r\n"
          "DELETE FROM T\r\n");  // left open at the end: not run
    Write(folder + "/inner.sql", "CREATE VIEW V AS SELECT A FROM T;\n");
    const std::string script = root_ + "/login.sql";
    Write(script, "CONNECT DEMO/\"" + std::string(kPassword) + "\"@TESTDB\n@\"" + folder + "/TB_T.sql\"\n");

    const Run run = RunTool({QStringLiteral("/nolog"), QString::fromStdString("@" + script)});
    EXPECT_EQ(run.code, 0);
    const std::string& out = run.out;
    std::size_t at = 0;
    for (const char* step : {"接続されました。", "start", "表が作成されました。", "1行が作成されました。",
                             "1行が作成されました。", "コミットが完了しました。", "プロシージャが作成されました。", "日本語",
                             "2行が選択されました。", "ERROR:\nORA-", "ビューが作成されました。"}) {
        const std::size_t next = Find(out, step, at);
        ASSERT_NE(next, std::string::npos) << step << " after " << at << " in:\n" << out;
        at = next + 1;
    }
    EXPECT_EQ(out.find("行が削除されました。"), std::string::npos) << out;
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T"), "2");
    EXPECT_EQ(Scalar("SELECT A FROM V WHERE ROWNUM = 1"), "日本語");
    EXPECT_EQ(Scalar("SELECT STATUS FROM USER_OBJECTS WHERE OBJECT_NAME = 'P'"), "VALID");
}

TEST_F(SqlPlusTest, TerminalInputRunsUntilExitWhichCommitsOrRollsBack) {
    ASSERT_EQ(RunTool({QString::fromStdString("DEMO/\"" + std::string(kPassword) + "\"@TESTDB")},
                      "create table T (N number);\ninsert into T values (1);\nexit\n")
                  .code,
              0);
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T"), "1");  // EXIT commits

    // A statement over several lines, then EXIT ROLLBACK with a code.
    const Run rolled = RunTool({QString::fromStdString("DEMO/\"" + std::string(kPassword) + "\"@TESTDB")},
                               "update T\n   set N = 5\n;\nexit 3 rollback\nselect 1 from dual;\n");
    EXPECT_EQ(rolled.code, 3);
    EXPECT_NE(rolled.out.find("1行が更新されました。"), std::string::npos) << rolled.out;
    EXPECT_EQ(rolled.out.find("行が選択されました。"), std::string::npos) << rolled.out;  // nothing after EXIT
    EXPECT_EQ(Scalar("SELECT N FROM T"), "1");

    // The end of input ends the tool and commits like EXIT.
    RunTool({QString::fromStdString("DEMO/\"" + std::string(kPassword) + "\"@TESTDB")}, "delete from T;\n");
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM T"), "0");
}

TEST_F(SqlPlusTest, LoginAndFileFailuresArePrintedAndTheToolGoesOn) {
    struct Case {
        std::string logon;
        std::string input;
        std::string expected;
    };
    const Case cases[] = {
        {"DEMO/wrong@TESTDB", "", "ORA-01017"},
        {"DEMO/x@NO_SUCH_SERVICE", "", "ORA-12154"},
        {"/nolog", "select 1 from dual;\n", "SP2-0640: 接続されていません。"},
        {"/nolog", "@" + root_ + "/missing\n", "SP2-0310: ファイル\"" + root_ + "/missing.sql\"をオープンできません。"},
        // A missing password is asked for and read from the input.
        {"DEMO@TESTDB", std::string(kPassword) + "\nselect 'ok' from dual;\n", "接続されました。"},
    };
    for (const Case& c : cases) {
        const Run run = RunTool({QString::fromStdString(c.logon)}, c.input);
        EXPECT_EQ(run.code, 0) << c.logon;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << c.logon << ":\n" << run.out;
    }
}

TEST_F(SqlPlusTest, ScriptsThatCallThemselvesStopAtTheNestingLimit) {
    const std::string self = root_ + "/self.sql";
    Write(self, "PROMPT again\n@" + self + "\n");
    const Run run = RunTool({QStringLiteral("/nolog"), QString::fromStdString("@" + self)});
    EXPECT_NE(run.out.find("SP2-0309"), std::string::npos) << run.out;
}

TEST_F(SqlPlusTest, AWriteWaitsForTheLockOfAnotherSession) {
    // Another connection (the program's) holds the store's write lock.
    std::unique_ptr<DbSession> other = Session();
    other->Prepare("CREATE TABLE HELD (N NUMBER)")->Step();
    other->Begin();
    other->Prepare("INSERT INTO HELD VALUES (1)")->Step();

    QProcess p;
    StartTool(p, SilentLogon(), "create table T2 (N number);\nexit\n");
    std::string out;
    while (out.find("接続されました。") == std::string::npos && p.waitForReadyRead(30000)) out += p.readAll().toStdString();
    other->Commit();
    ASSERT_TRUE(p.waitForFinished(60000));
    out += p.readAll().toStdString();
    EXPECT_NE(out.find("表が作成されました。"), std::string::npos) << out;
}

TEST_F(SqlPlusTest, AnUpdateWaitsForAnotherSessionsUncommittedUpdate) {
    {
        std::unique_ptr<DbSession> s = Session();
        s->Prepare("CREATE TABLE T (K NUMBER, A NUMBER)")->Step();
        s->Prepare("INSERT INTO T VALUES (1, 0)")->Step();
        s->Prepare("INSERT INTO T VALUES (2, 0)")->Step();
    }
    // Another session (the program's) holds its update open.
    std::unique_ptr<DbSession> other = Session();
    other->Begin();
    other->Prepare("UPDATE T SET A = 1 WHERE K = 1")->Step();

    QProcess p;
    StartTool(p, SilentLogon(), "update T set A = 2 where K = 2;\ncommit;\nexit\n");
    std::string out;
    while (out.find("接続されました。") == std::string::npos && p.waitForReadyRead(30000)) out += p.readAll().toStdString();
    // A while for the tool to meet the lock: waiting, it says nothing.
    if (p.waitForReadyRead(3000)) out += p.readAll().toStdString();
    EXPECT_EQ(out.find("ORA-00054"), std::string::npos) << out;
    other->Commit();
    ASSERT_TRUE(p.waitForFinished(90000));
    out += p.readAll().toStdString();
    EXPECT_EQ(out.find("ORA-00054"), std::string::npos) << out;
    EXPECT_NE(out.find("1行が更新されました。"), std::string::npos) << out;
    EXPECT_NE(out.find("コミットが完了しました。"), std::string::npos) << out;
    EXPECT_EQ(Scalar("SELECT A FROM T WHERE K = 1"), "1");
    EXPECT_EQ(Scalar("SELECT A FROM T WHERE K = 2"), "2");
}

// The program opens a big table and its client pauses with the readers
// holding the file; the tool's commit, in a process of its own, goes through
// at once, and the open still shows the table as it was.
TEST_F(SqlPlusTest, ACommitGoesThroughWhileAnotherSessionsOpenOfATablePauses) {
    std::unique_ptr<DbSession> s = Session();
    s->Prepare("CREATE TABLE BIG (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(20))")->Step();
    s->Prepare("INSERT INTO BIG WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
               "SELECT i, 'N' || i FROM n")
        ->Step();
    SetEmbeddedKeyRanges(*s, {4, 50, 1, {}});  // ranges of 50 rows: the readers soon wait for room
    std::unique_ptr<DbCursor> open = s->Prepare("SELECT * FROM BIG ORDER BY 1");
    ASSERT_TRUE(open->Step());
    ASSERT_EQ(EmbeddedKeyRangeReads(*s), 1);

    QProcess p;
    StartTool(p, SilentLogon(), "update BIG set NAME = 'changed' where ID = 19999;\ncommit;\nexit\n");
    ASSERT_TRUE(p.waitForFinished(90000));
    const std::string out = p.readAll().toStdString();
    EXPECT_EQ(out.find("ORA-00054"), std::string::npos) << out;
    EXPECT_NE(out.find("コミットが完了しました。"), std::string::npos) << out;

    int rows = 1;
    std::u16string name;
    while (open->Step()) {
        if (++rows == 19999) {
            name.clear();
            open->AppendText(1, name);
        }
    }
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(name, u"N19999");
    EXPECT_EQ(Scalar("SELECT NAME FROM BIG WHERE ID = 19999"), "changed");
}

TEST_F(SqlPlusTest, RowsAreLaidOutInColumnsAsWideAsTheirTypes) {
    const std::string script = root_ + "/g.sql";
    Write(script,
          "create table G (ID number(4), AMOUNT_IN_YEN_TOTAL number, V varchar2(12 char), FLAG char(1), D date);\n"
          "insert into G values (1, 1/3, '日本語テキスト', 'Y', to_date('2024/02/29 23:59:58', 'YYYY/MM/DD HH24:MI:SS'));\n"
          "insert into G values (2, -12345678901234567890, 'a' || chr(10) || 'b', null, null);\n"
          "insert into G (ID) values (3);\n"
          "select G.*, V || '!' \"V!\" from G order by ID;\n"
          "select * from G where ID > 9;\n");
    const Run run = RunTool({QStringLiteral("-S"), QString::fromStdString("DEMO/\"" + std::string(kPassword) + "\"@TESTDB"),
                             QString::fromStdString("@" + script)});
    // Numbers right-aligned in 10 columns or their heading's, rounded or with
    // an exponent to fit; a text wider than its column, or holding a line
    // end, goes on in its column; CHAR(1) cuts its heading; the expression
    // is as wide as its values.
    const std::string expected =
        "\n"
        "        ID AMOUNT_IN_YEN_TOTAL V            F D                   V!\n"
        "---------- ------------------- ------------ - ------------------- ---------------\n"
        "         1 .333333333333333333 日本語テキス Y 2024/02/29 23:59:58 日本語テキスト!\n"
        "                               ト\n"
        "         2 -1.234567890123E+19 a                                  a\n"
        "                               b                                  b!\n"
        "         3                                                        !\n"
        "\n"
        "3行が選択されました。\n"
        "\n"
        "レコードが選択されませんでした。\n";
    const std::size_t at = run.out.find("\n\n        ID");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_EQ(run.out.substr(at + 1), expected);
}

// A result is printed a row at a time: the tool's peak memory over a big
// result stays near its peak over a one-row result, far below the rows' size.
TEST_F(SqlPlusTest, ABigResultIsPrintedInTheMemoryOfASmallOne) {
    constexpr int kRows = 200'000;
    {
        std::unique_ptr<DbSession> s = Session();
        s->Prepare("CREATE TABLE BIG (ID NUMBER(10), A VARCHAR2(40), B NUMBER, D DATE)")->Step();
        s->Prepare("INSERT INTO BIG SELECT LEVEL, 'text ' || LEVEL, LEVEL / 3, SYSDATE + LEVEL / 1440 FROM DUAL "
                   "CONNECT BY LEVEL <= " + std::to_string(kRows))
            ->Step();
    }
    const std::vector<std::string> env{"XDG_CONFIG_HOME=" + root_ + "/config"};
    const std::vector<std::string> logon{"-S", "DEMO/\"" + std::string(kPassword) + "\"@TESTDB"};
    const MeasuredRun small = RunMeasured(VELMO_SQLPLUS, logon, env, "select ID, A, B, D from BIG where ID = 1;\nexit\n");
    const MeasuredRun big = RunMeasured(VELMO_SQLPLUS, logon, env, "select ID, A, B, D from BIG order by A;\nexit\n");
    ASSERT_TRUE(WIFEXITED(big.status) && WEXITSTATUS(big.status) == 0) << big.status;
    EXPECT_NE(small.out.find("1行が選択されました。"), std::string::npos) << small.out;
    EXPECT_NE(big.out.find(std::to_string(kRows) + "行が選択されました。"), std::string::npos);
    EXPECT_NE(big.out.find("\n         1 text 1      "), std::string::npos);
    ASSERT_GT(big.out.size(), 15'000'000u);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator holds freed blocks back: its peak says nothing
    EXPECT_LT(big.peakBytes - small.peakBytes, static_cast<long>(big.out.size() / 4))
        << "peaks " << small.peakBytes << " and " << big.peakBytes << " for " << big.out.size() << " bytes printed";
#endif
}

}  // namespace

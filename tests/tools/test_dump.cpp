// The embedded store's table export and import, run as the program starts
// them (a parameter file with the logon) and by hand: every value comes back
// exactly, the import never starts on a dump that is not whole, and wrong
// parameters or users are refused without a change.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dbclient/NetServices.h"
#include "dbclient/TableDump.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraStore.h"
#include "platform/Text.h"
#include "support/QueryRows.h"
#include "support/TestFiles.h"
#include "support/ToolRun.h"

namespace {

constexpr char kPassword[] = "tiger;pw'1 x";

class DumpToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-dump-XXXXXX").string();
        root_ = mkdtemp(tmpl.data());
        store_ = root_ + "/store";
        CreateStore(store_);
        AddStoreUser(store_, "DEMO", kPassword, false, PasswordCost::Minimal);
        AddStoreUser(store_, "OTHER", "other", false, PasswordCost::Minimal);
        std::filesystem::create_directories(root_ + "/config/Mirtal/Velmo");
        ASSERT_TRUE(RegisterNetService(Utf8ToU16(root_ + "/config/Mirtal/Velmo/netservices.ini"), u"TESTDB",
                                       NetService{"embedded", store_}));
        session_ = OpenEmbeddedSession(store_, "DEMO", kPassword);
        Exec("CREATE TABLE \"Mixed T\" (ID NUMBER(4) PRIMARY KEY, N NUMBER, D BINARY_DOUBLE, F BINARY_FLOAT, "
             "DT DATE, TS TIMESTAMP(6), TX VARCHAR2(40), CL CLOB, RW RAW(8))");
        Exec("INSERT INTO \"Mixed T\" VALUES (1, 12345678901234567890.123456789, 1/7, 1.1, "
             "TO_DATE('2024/02/29 23:59:58', 'YYYY/MM/DD HH24:MI:SS'), "
             "TO_TIMESTAMP('2024/03/31 23:59:59.000001', 'YYYY/MM/DD HH24:MI:SS.FF'), '全角''引用\"', "
             "'一行目' || CHR(13) || CHR(10) || '\\N' || CHR(9) || '\\\\ 終わり', '00FF7A')");
        Exec("INSERT INTO \"Mixed T\" (ID, N) VALUES (2, -0.000001)");
        Exec("INSERT INTO \"Mixed T\" (ID) VALUES (3)");
    }
    void TearDown() override {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    void Exec(const std::string& sql) {
        std::unique_ptr<DbCursor> c = session_->Prepare(sql);
        while (c->Step()) {
        }
    }

    // Every value of the table as text, the binary floating types with every digit.
    std::vector<std::string> Rows() {
        return SessionRows(*session_, "SELECT ID, N, TO_CHAR(D), TO_CHAR(F), DT, TS, TX, CL, RW FROM \"Mixed T\" ORDER BY ID");
    }

    struct Run {
        int code = -1;
        std::string out;
    };
    Run RunTool(const char* tool, const std::vector<std::string>& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ + "/config"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        QStringList list;
        for (const std::string& a : args) list << QString::fromStdString(a);
        p.start(QString::fromUtf8(tool), list);
        EXPECT_TRUE(p.waitForStarted());
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), p.readAll().toStdString()};
    }

    // A parameter file as the program writes it: the logon first, then the run's lines.
    std::string ParFile(const std::string& name, const std::string& lines) {
        const std::string path = root_ + "/" + name;
        std::ofstream(path) << "userid=DEMO/\"" << kPassword << "\"@TESTDB\n" << lines;
        return "parfile=" + path;
    }
    Run Export(const std::string& dump) {
        return RunTool(VELMO_EXP, {ParFile("exp.par", "file=\"" + dump + "\"\nrows=y\ntables=(\"Mixed T\")\nlog=\"" +
                                                          root_ + "/T.log\"\n")});
    }
    Run Import(const std::string& dump, const std::string& more = "fromuser=demo\ntouser=demo\nignore=y\n") {
        return RunTool(VELMO_IMP, {ParFile("imp.par", "file=\"" + dump + "\"\n" + more + "tables=(\"Mixed T\")\nlog=\"" +
                                                          root_ + "/T.log\"\n")});
    }

    static std::string Read(const std::string& path) { return ReadFileBytes(path); }

    // Starts the tool in a pseudo-terminal, as in the window Velmo opens for
    // it; terminal: the terminal's side of it. -1 when it cannot start.
    pid_t StartInTerminal(const char* tool, const std::vector<std::string>& args, int& terminal) {
        std::vector<std::string> env{"XDG_CONFIG_HOME=" + root_ + "/config"};
        for (char** e = environ; *e; ++e)
            if (std::string_view(*e).rfind("XDG_CONFIG_HOME=", 0) != 0) env.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore{tool};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid == 0) {
            execve(tool, argv.data(), envp.data());
            _exit(127);
        }
        return pid;
    }

    // What the terminal shows until text (or its end, or a minute of silence).
    static std::string ReadUntil(int terminal, std::string_view text) {
        std::string out;
        char buf[4096];
        while (out.find(text) == std::string::npos) {
            pollfd p{terminal, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) break;
            const ssize_t n = read(terminal, buf, sizeof buf);
            if (n <= 0) break;
            out.append(buf, static_cast<std::size_t>(n));
        }
        return out;
    }

    std::string root_, store_;
    std::unique_ptr<DbSession> session_;
};

TEST_F(DumpToolTest, ExportedTableComesBackValueByValue) {
    const std::vector<std::string> before = Rows();
    ASSERT_EQ(before.size(), 3u);
    const std::string dump = root_ + "/with blank/T20240101000000.dmp";
    std::filesystem::create_directories(root_ + "/with blank");
    const Run exp = Export(dump);
    ASSERT_EQ(exp.code, 0) << exp.out;
    EXPECT_NE(Read(root_ + "/T.log").find("をエクスポートしました: 3 行"), std::string::npos);
    EXPECT_TRUE(IsCompleteTableDump(dump));

    Exec("TRUNCATE TABLE \"Mixed T\"");
    const Run imp = Import(dump);
    ASSERT_EQ(imp.code, 0) << imp.out;
    EXPECT_EQ(Rows(), before);
    EXPECT_NE(Read(root_ + "/T.log").find("インポートは正常に終了しました"), std::string::npos);

    // A dump of the restored table is the same file.
    const std::string again = root_ + "/again.dmp";
    ASSERT_EQ(Export(again).code, 0);
    EXPECT_EQ(Read(again), Read(dump));

    // A dropped table is made again from its definition, key and all.
    Exec("DROP TABLE \"Mixed T\"");
    ASSERT_EQ(Import(dump, "").code, 0);
    EXPECT_EQ(Rows(), before);
    EXPECT_NE(Import(dump, "ignore=n\n").code, 0);  // it exists now
    EXPECT_EQ(Rows(), before);
}

TEST_F(DumpToolTest, ImportRefusesBrokenDumpsAndWrongParametersWithoutAChange) {
    const std::string dump = root_ + "/T.dmp";
    ASSERT_EQ(Export(dump).code, 0);
    const std::string text = Read(dump);
    std::ofstream(root_ + "/cut.dmp", std::ios::binary) << text.substr(0, text.rfind("ROW\t") + 6);
    std::ofstream(root_ + "/nomarker.dmp", std::ios::binary) << text.substr(0, text.rfind("END\t"));
    std::ofstream(root_ + "/other.dmp", std::ios::binary) << "EXPORT:V11.02.00\nbinary";
    Exec("DELETE FROM \"Mixed T\" WHERE ID = 3");
    const std::vector<std::string> before = Rows();
    struct Case {
        std::string file;
        std::string more;
        std::string why;
    };
    const Case cases[] = {
        {"cut.dmp", "", "最後の行が途中で切れています"},
        {"nomarker.dmp", "", "終了マークがありません"},
        {"other.dmp", "", "このツールのダンプ・ファイルではありません"},
        {"missing.dmp", "", "missing.dmp を開けません"},
        {"T.dmp", "fromuser=other\n", "ダンプはユーザー DEMO のもので、OTHER のものではありません"},
        {"T.dmp", "touser=other\n", "TOUSER にはログオン・ユーザー(DEMO)を指定してください"},
        {"T.dmp", "commit=y\n", "不明またはサポートされていないパラメータです: COMMIT"},
        {"T.dmp", "ignore=maybe\n", "IGNORE には Y か N を指定してください"},
    };
    for (const Case& c : cases) {
        const Run run = Import(root_ + "/" + c.file, c.more);
        EXPECT_NE(run.code, 0) << c.file << c.more;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << c.why << " in\n" << run.out;
        EXPECT_EQ(Rows(), before) << c.file << c.more;
    }
    EXPECT_FALSE(IsCompleteTableDump(root_ + "/cut.dmp"));
    EXPECT_FALSE(IsCompleteTableDump(root_ + "/nomarker.dmp"));

    // A row that the table refuses (its key is there) rolls back every row before it.
    Exec("DELETE FROM \"Mixed T\" WHERE ID = 1");
    const std::vector<std::string> one = Rows();
    const Run dup = Import(dump);
    EXPECT_NE(dup.code, 0);
    EXPECT_NE(dup.out.find("ORA-00001"), std::string::npos) << dup.out;
    EXPECT_EQ(Rows(), one);
}

TEST_F(DumpToolTest, ImportThatReplacesTheRowsChangesNothingUnlessItCompletes) {
    const std::string dump = root_ + "/T.dmp";
    ASSERT_EQ(Export(dump).code, 0);
    const std::vector<std::string> exported = Rows();
    Exec("DELETE FROM \"Mixed T\" WHERE ID = 3");
    Exec("INSERT INTO \"Mixed T\" (ID, TX) VALUES (9, 'after the export')");
    const std::vector<std::string> before = Rows();
    const std::string text = Read(dump);
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = text;
        const std::size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
        std::ofstream(root_ + "/edited.dmp", std::ios::binary) << t;
    };
    struct Case {
        std::string from, to, why;
    };
    const Case cases[] = {
        {"\t-0.000001\t", "\t5-3\t", "列 N の値 \"5-3\" は数値ではありません"},
        {"\t-0.000001\t", "\t1e400\t", "ORA-01426: numeric overflow"},  // a number no NUMBER holds
        {"ROW\t3\t", "ROW\t1--\t", "列 ID の値 \"1--\" は数値ではありません"},
        {"ROW\t3\t", "ROW\t1\t", "ORA-00001"},                       // a row the table refuses
        {"COLUMN\tTX\t", "COLUMN\tTX_OLD\t", "表 Mixed T にダンプの列 TX_OLD がありません"},
    };
    for (const Case& c : cases) {
        edited(c.from, c.to);
        const Run run = Import(root_ + "/edited.dmp", "table_exists_action=truncate\n");
        EXPECT_NE(run.code, 0) << c.why;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << c.why << " in\n" << run.out;
        EXPECT_NE(run.out.find("インポートは正常に終了しませんでした。表のデータは変更されていません。"), std::string::npos);
        EXPECT_EQ(Rows(), before) << c.why;
    }
    const Run run = Import(dump, "table_exists_action=truncate\n");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(Rows(), exported);
}

// The load stores its rows in batches: whole batches and a last short one
// come back value by value, and a row the table refuses in the middle of a
// batch takes back every row.
TEST_F(DumpToolTest, RowsLoadedInBatchesComeBackValueByValue) {
    Exec("INSERT INTO \"Mixed T\" (ID, N, D, F, DT, TS, TX, CL, RW) SELECT t.ID + 10 * n.I, t.N * n.I, t.D * n.I, "
         "t.F, t.DT + n.I, t.TS, t.TX || n.I, t.CL, t.RW FROM \"Mixed T\" t, "
         "(SELECT LEVEL I FROM DUAL CONNECT BY LEVEL <= 83) n");
    const std::vector<std::string> before = Rows();
    ASSERT_EQ(before.size(), 252u);
    const std::string dump = root_ + "/T.dmp";
    ASSERT_EQ(Export(dump).code, 0);
    Exec("UPDATE \"Mixed T\" SET N = 0, TX = 'changed'");
    const Run run = Import(dump, "table_exists_action=truncate\n");
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find(". . 表 Mixed T の行を入れ替え中: 252 行"), std::string::npos) << run.out;
    EXPECT_EQ(Rows(), before);

    std::string text = Read(dump);
    const std::string row150 = "ROW\t" + std::to_string(3 + 10 * 50) + "\t";
    ASSERT_NE(text.find(row150), std::string::npos);
    text.replace(text.find(row150), row150.size(), "ROW\t1\t");  // the key of the first row
    std::ofstream(root_ + "/dup.dmp", std::ios::binary) << text;
    Exec("UPDATE \"Mixed T\" SET N = 0, TX = 'changed'");
    const std::vector<std::string> changed = Rows();
    const Run dup = Import(root_ + "/dup.dmp", "table_exists_action=truncate\n");
    EXPECT_NE(dup.code, 0);
    EXPECT_NE(dup.out.find("ORA-00001"), std::string::npos) << dup.out;
    EXPECT_EQ(Rows(), changed);
}

// A dump far bigger than the tool's own memory is checked and loaded a row at
// a time: the tool's peak memory stays below the dump's size, and every row
// comes back.
TEST_F(DumpToolTest, ImportOfABigDumpKeepsOneRowInMemory) {
    Exec("CREATE TABLE BIG (ID NUMBER(6) PRIMARY KEY, CL CLOB)");
    Exec("INSERT INTO BIG VALUES (1, 'x')");
    const std::string dump = root_ + "/BIG.dmp";
    ASSERT_EQ(RunTool(VELMO_EXP, {ParFile("big.par", "file=" + dump + "\ntables=(BIG)\n")}).code, 0);
    const std::string exported = Read(dump);
    constexpr int kRows = 12'000;
    const std::string text(5'000, 'x');
    {
        std::ofstream out(dump, std::ios::binary);
        out << exported.substr(0, exported.find("ROW\t"));
        for (int id = 1; id <= kRows; ++id) out << "ROW\t" << id << '\t' << text << id << '\n';
        out << "ROWS\t" << kRows << "\nEND\t1\t" << kRows << '\n';
    }
    const auto size = static_cast<long>(std::filesystem::file_size(dump));
    ASSERT_GT(size, 60'000'000);
    const Run run = RunTool(VELMO_IMP, {ParFile("imp.par", "file=" + dump + "\ntables=(BIG)\n"
                                                            "table_exists_action=truncate\n")});
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(run.out.find(". . 表 BIG の行を入れ替え中: 12000 行"), std::string::npos) << run.out;
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator holds freed blocks back: its peak says nothing
    rusage children{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &children), 0);
    EXPECT_LT(children.ru_maxrss * 1024L, size / 2) << "peak of the tools run, against a dump of " << size;
#endif
    std::unique_ptr<DbCursor> c = session_->Prepare("SELECT (SELECT COUNT(*) FROM BIG), CL FROM BIG WHERE ID = 12000");
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(c->Integer(0), kRows);
    std::u16string last;
    c->AppendText(1, last);
    EXPECT_EQ(U16ToUtf8(last), text + "12000");
}

// A table is written once however often it is named, and a dump that names
// a table twice (edited, or joined from two) is refused before any change:
// replacing the rows block by block would keep only the last block's rows.
TEST_F(DumpToolTest, ATableIsDumpedOnceAndADumpNamingOneTwiceIsRefused) {
    const std::string dump = root_ + "/T.dmp";
    const Run exp = RunTool(VELMO_EXP, {ParFile("exp.par", "file=" + dump + "\ntables=(\"Mixed T\",\"Mixed T\")\n")});
    ASSERT_EQ(exp.code, 0) << exp.out;
    EXPECT_NE(exp.out.find("エクスポートは正常に終了しました: 表 1 個、3 行"), std::string::npos) << exp.out;
    const std::string text = Read(dump);
    EXPECT_EQ(text.find("TABLE\tMixed T\n"), text.rfind("TABLE\tMixed T\n"));

    // The table's block twice, the end marker counting both.
    const std::size_t head = text.find("TABLE\t"), end = text.find("END\t");
    const std::string block = text.substr(head, end - head);
    std::ofstream(root_ + "/twice.dmp", std::ios::binary)
        << text.substr(0, head) << block << block << "END\t2\t6\n";
    Exec("DELETE FROM \"Mixed T\" WHERE ID = 2");
    const std::vector<std::string> before = Rows();
    const Run imp = Import(root_ + "/twice.dmp", "table_exists_action=truncate\n");
    EXPECT_NE(imp.code, 0) << imp.out;
    EXPECT_NE(imp.out.find("表 Mixed T がダンプに2回あります"), std::string::npos) << imp.out;
    EXPECT_EQ(imp.out.find("入れ替え中"), std::string::npos) << imp.out;
    EXPECT_EQ(Rows(), before);
    EXPECT_FALSE(IsCompleteTableDump(root_ + "/twice.dmp"));
}

// The export writes the dump as it reads the rows: its peak memory stays far
// below the dump's size.
TEST_F(DumpToolTest, ExportOfABigTableWritesAsItReads) {
    Exec("CREATE TABLE BIG (ID NUMBER(6) PRIMARY KEY, TX VARCHAR2(4000))");
    constexpr int kRows = 15'000;
    Exec("INSERT INTO BIG SELECT LEVEL, RPAD('x', 3990, 'y') || LEVEL FROM DUAL CONNECT BY LEVEL <= " +
         std::to_string(kRows));
    const std::string dump = root_ + "/BIG.dmp";
    const MeasuredRun run = RunMeasured(VELMO_EXP, {ParFile("big.par", "file=" + dump + "\ntables=(BIG)\n")},
                                        {"XDG_CONFIG_HOME=" + root_ + "/config"});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
    EXPECT_NE(run.out.find(". . 表 BIG をエクスポートしました: 15000 行"), std::string::npos) << run.out;
    EXPECT_TRUE(IsCompleteTableDump(dump));
    const auto size = static_cast<long>(std::filesystem::file_size(dump));
    ASSERT_GT(size, 55'000'000);
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer's allocator holds freed blocks back: its peak says nothing
    EXPECT_LT(run.peakBytes, size / 2) << "peak of the export, against a dump of " << size;
#endif
}

TEST_F(DumpToolTest, ExportRefusesUnknownParametersAndMissingTablesAndWritesNoDump) {
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    const std::string logon = "DEMO/\"" + std::string(kPassword) + "\"@TESTDB";
    const std::string file = "file=" + root_ + "/x.dmp";
    // An infinity that no literal gives back is refused rather than dumped as another value.
    Exec("CREATE TABLE ODD (D BINARY_DOUBLE)");
    Exec("INSERT INTO ODD VALUES (CAST('1e308' AS BINARY_DOUBLE) * 10)");
    const Case cases[] = {
        {{logon, file, "tables=(\"Mixed T\")", "direct=y"}, "不明またはサポートされていないパラメータです: DIRECT"},
        {{logon, file, "tables=(ODD)"}, "列 D の値 Inf はインポートで正確に戻せません"},
        {{logon, file}, "TABLES に表が指定されていません"},
        {{logon, file, "tables=(NO_SUCH)"}, "ORA-"},
        {{file, "tables=(X)"}, "USERID が指定されていません"},
        {{"DEMO/wrong@TESTDB", file, "tables=(\"Mixed T\")"}, "ORA-01017"},
    };
    for (const Case& c : cases) {
        const Run run = RunTool(VELMO_EXP, c.args);
        EXPECT_NE(run.code, 0) << c.why;
        EXPECT_NE(run.out.find(c.why), std::string::npos) << c.why << " in\n" << run.out;
        EXPECT_FALSE(std::filesystem::exists(root_ + "/x.dmp")) << c.why;
    }
    // The logon may also come first, the table bare (upper-cased).
    Exec("CREATE TABLE SMALL (A NUMBER)");
    const Run run = RunTool(VELMO_EXP, {logon, file, "tables=small"});
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(IsCompleteTableDump(root_ + "/x.dmp"));
}

TEST_F(DumpToolTest, ImportWaitsWhileAnotherSessionHoldsTheStore) {
    const std::string dump = root_ + "/T.dmp";
    ASSERT_EQ(Export(dump).code, 0);
    const std::vector<std::string> before = Rows();
    Exec("TRUNCATE TABLE \"Mixed T\"");
    // The program's connection holds the store's write lock.
    Exec("CREATE TABLE HELD (N NUMBER)");
    session_->Begin();
    Exec("INSERT INTO HELD VALUES (1)");

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(root_ + "/config"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(VELMO_IMP), {QString::fromStdString(ParFile("imp.par", "file=" + dump + "\nignore=y\n"))});
    ASSERT_TRUE(p.waitForStarted());
    p.closeWriteChannel();
    std::string out;
    while (out.find("として接続されました") == std::string::npos && p.waitForReadyRead(30000)) out += p.readAll().toStdString();
    session_->Commit();
    ASSERT_TRUE(p.waitForFinished(60000));
    out += p.readAll().toStdString();
    EXPECT_EQ(p.exitCode(), 0) << out;
    EXPECT_EQ(Rows(), before);
}

TEST_F(DumpToolTest, InATerminalTheResultStaysUntilEnter) {
    const std::string par = ParFile("exp.par", "file=" + root_ + "/T.dmp\ntables=(\"Mixed T\")\n");
    int terminal = -1;
    const pid_t pid = StartInTerminal(VELMO_EXP, {par}, terminal);
    ASSERT_GE(pid, 0);
    constexpr std::string_view kPrompt = "Enterキーを押すと終了します。";
    const std::string out = ReadUntil(terminal, kPrompt);
    const std::size_t result = out.find("エクスポートは正常に終了しました: 表 1 個、3 行");
    EXPECT_NE(result, std::string::npos) << out;
    EXPECT_GT(out.find(kPrompt), result) << out;
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);  // waiting for Enter
    ASSERT_EQ(write(terminal, "\r", 1), 1);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(terminal);
}

// Ctrl+C at the password prompt stops either tool there: its log says so, no
// dump is written and no row changes, and the terminal waits for Enter.
TEST_F(DumpToolTest, CtrlCStopsAToolAndItsLogSaysWhatBecameOfTheData) {
    const std::string dump = root_ + "/T.dmp";
    ASSERT_EQ(Export(dump).code, 0);
    Exec("DELETE FROM \"Mixed T\" WHERE ID = 2");
    const std::vector<std::string> before = Rows();
    const std::string log = root_ + "/stopped.log";
    struct Case {
        const char* tool;
        std::vector<std::string> args;
        std::string said;
    };
    const Case cases[] = {
        {VELMO_EXP, {"file=" + root_ + "/new.dmp"},
         "エクスポートは中断されました: Ctrl+C (SIGINT) を受けました。ダンプ・ファイルは書き込まれていません。"},
        {VELMO_IMP, {"file=" + dump, "table_exists_action=truncate"},
         "インポートは中断されました: Ctrl+C (SIGINT) を受けました。表のデータは変更されていません。"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"DEMO@TESTDB", "tables=(\"Mixed T\")", "log=" + log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        int terminal = -1;
        const pid_t pid = StartInTerminal(c.tool, args, terminal);
        ASSERT_GE(pid, 0);
        std::string out = ReadUntil(terminal, "パスワード:");
        ASSERT_EQ(kill(pid, SIGINT), 0);
        // An Enter too: a signal that came just before the tool began to read
        // does not end the read, and the empty line then ends it.
        ASSERT_EQ(write(terminal, "\r", 1), 1);
        out += ReadUntil(terminal, "Enterキーを押すと終了します。");
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        if (write(terminal, "\r", 1) != 1) {
            // The first Enter was read at the end: the tool has ended.
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGINT) << status;
        close(terminal);
        EXPECT_NE(Read(log).find(c.said), std::string::npos) << Read(log);
    }
    EXPECT_FALSE(std::filesystem::exists(root_ + "/new.dmp"));
    EXPECT_EQ(Rows(), before);
}

TEST(DumpFormat, ValuesAndNullSurviveEscaping) {
    const std::optional<std::string> cases[] = {std::nullopt, std::string(), std::string("\\N"),
                                                std::string("a\tb\r\nc\\"), std::string("日本語"),
                                                std::string("\t\\\\\n"), std::string("\rend"), std::string("a\\nb")};
    for (const auto& v : cases) {
        std::string text;
        AppendDumpValue(text, v);
        EXPECT_EQ(text.find_first_of("\t\r\n"), std::string::npos);
        const auto back = UnescapeDumpValue(text);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(*back, v) << text;
    }
    EXPECT_FALSE(UnescapeDumpValue("bad\\x").has_value());
}

TEST(DumpFormat, OnlyNumericLiteralsPassAsNumbers) {
    for (const char* number : {"0", "-12.5", "+3", ".5", "5.", "12345678901234567890.123456789", "1E+40", "-2.5e-3"})
        EXPECT_TRUE(IsDumpNumber(number)) << number;
    for (const char* other : {"", "-", ".", "5-3", "1--", "1 ", " 1", "1e", "1e+", "--1", "1.2.3", "0x10", "1,5", "1;"})
        EXPECT_FALSE(IsDumpNumber(other)) << other;
    EXPECT_EQ(DumpValueLiteral(DumpValueKind::Number, std::string("-0.25")), "-0.25");
    EXPECT_FALSE(DumpValueLiteral(DumpValueKind::Number, std::string("1--")).has_value());
    EXPECT_EQ(DumpValueLiteral(DumpValueKind::Number, std::nullopt), "NULL");
    EXPECT_FALSE(UnescapeDumpValue("end\\").has_value());
}

}  // namespace

// Connecting through the services file to the SQLite ODBC driver, the texts
// of connections that cannot be made, and the user and password reaching the
// driver as one attribute each.
#include "OdbcFixture.h"

#include "db/DbFixture.h"
#include "dbclient/OdbcHandle.h"
#include "dbclient/OdbcProvider.h"
#include "support/TestFiles.h"

#include <sqlite3.h>

#include <QTimer>
#include <QWidget>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

std::string FileText(const std::string& path) { return ReadFileBytes(path); }

// Every file under the folder that holds the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && FileText(entry.path().string()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    return found;
}

}  // namespace

TEST_F(OdbcTest, ConnectsThroughTheServicesFileByDriverAndByDataSource) {
    for (const std::u16string service : {u"ODBCDB", u"odbcdsn"}) {
        DbConnection c;
        Connect(c, service);
        EXPECT_TRUE(c.Connected());
        EXPECT_EQ(c.Provider(), "odbc");
        Exec(c, u"create table T (A integer)");
        Exec(c, u"insert into T values (7)");
        EXPECT_EQ(Value(c, u"select A from T"), u"7");
        c.Close();
        EXPECT_EQ(c.Provider(), "");
    }
    // Each went to the database its section names.
    EXPECT_TRUE(std::filesystem::exists(database_));
    EXPECT_TRUE(std::filesystem::exists(OdbcTestSetup::Get().DsnDatabase()));
    std::filesystem::remove(OdbcTestSetup::Get().DsnDatabase());
}

TEST_F(OdbcTest, ConnectionsThatCannotBeMadeSayWhy) {
    ASSERT_TRUE(Register(u"NOODBC", NetService{"odbc", "", ""}));
    ASSERT_TRUE(Register(u"WITHPWD", NetService{"odbc", "", "Driver=SQLite3;Database=x.db;PWD={secret}"}));
    ASSERT_TRUE(Register(u"WRONGDSN", NetService{"odbc", "", "DSN=NOSUCHDSN"}));
    ASSERT_TRUE(Register(u"NOLIB", NetService{"odbc", "", "Driver=Missing;Database=x.db"}));
    ASSERT_TRUE(Register(u"OTHER", NetService{"postgres", "", ""}));
    const struct {
        std::u16string service;
        std::u16string text;  // a part of the description
    } cases[] = {
        {u"NOODBC", u"net service \"NOODBC\" has provider=odbc but no odbc= connection string"},
        {u"WITHPWD", u"must not hold UID or PWD"},
        {u"WRONGDSN", u"Data source name not found"},
        {u"NOLIB", u"libmissingodbc.so"},
        {u"OTHER", u"ORA-12538: TNS:no such protocol adapter (net service \"OTHER\" names provider \"postgres\""},
    };
    for (const auto& c : cases) {
        const std::u16string error = ConnectError(c.service);
        EXPECT_NE(error.find(c.text), std::u16string::npos) << U16ToUtf8(c.service) << ": " << U16ToUtf8(error);
        // The driver manager's tags are no part of what the user reads.
        EXPECT_EQ(error.find(u"[unixODBC]"), std::u16string::npos) << U16ToUtf8(error);
    }
}

// A value goes in braces only when it needs them: drivers take the braces off
// some attributes only, so a braced plain user would reach the server as
// "{SCOTT}".
TEST(OdbcConnString, UserAndPasswordAreBracedOnlyWhereTheyNeedIt) {
    const struct {
        std::u16string odbc, user, password, expected;
    } cases[] = {
        {u"DSN=PROD", u"SCOTT", u"tiger", u"DSN=PROD;UID=SCOTT;PWD=tiger;"},
        {u" Driver=X;DBQ=h:1521/s; ", u"u", u"a;b}c=d{e", u"Driver=X;DBQ=h:1521/s;UID=u;PWD={a;b}}c=d{e};"},
        {u"DSN=PROD", u"u", u"}", u"DSN=PROD;UID=u;PWD={}}};"},
        {u"DSN=PROD", u"u", u"{", u"DSN=PROD;UID=u;PWD={{};"},
        {u"DSN=PROD", u"u", u"a=b", u"DSN=PROD;UID=u;PWD={a=b};"},
        {u"DSN=PROD", u" u", u"pw ", u"DSN=PROD;UID={ u};PWD={pw };"},
        {u"DSN=PROD", u"a;b", u"in side", u"DSN=PROD;UID={a;b};PWD=in side;"},
        {u"DSN=PROD", u"\u30e6\u30fc\u30b6", u"", u"DSN=PROD;UID=\u30e6\u30fc\u30b6;PWD=;"},
        {u"DSN=PROD", u"", u"ignored", u"DSN=PROD"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeOdbcConnString(c.odbc, c.user, c.password), c.expected);

    EXPECT_TRUE(OdbcConnStringHasLogin(u"DSN=A;pwd=x"));
    EXPECT_TRUE(OdbcConnStringHasLogin(u"DSN=A; UID = x"));
    EXPECT_FALSE(OdbcConnStringHasLogin(u"DSN=A;Extra={a;PWD=b}"));
    EXPECT_FALSE(OdbcConnStringHasLogin(u"DSN=A;Extra={x}};PWD=b}"));
}

// The recording driver shows what the driver receives from the driver
// manager: a data source alone gets user and password as arguments of their
// own; any other string holds each as one attribute, unchanged, braced only
// where it needs it. Its refusal comes back as the server's own text.
TEST_F(OdbcTest, TheDriverReceivesUserAndPasswordAsOneAttributeEach) {
    const std::string record = temp_.Path() + "/record.txt";
    setenv("VELMO_ODBC_RECORD", record.c_str(), 1);
    ASSERT_TRUE(Register(u"RECDSN", NetService{"odbc", "", "DSN=RECORDER"}));
    ASSERT_TRUE(Register(u"RECDRV", NetService{"odbc", "", "Driver=Recorder;Extra=1"}));
    // The server's text reaches the error list without the driver's tags.
    EXPECT_EQ(ConnectError(u"RECDSN"), u"ORA-12541: TNS:no listener (recorded)");
    EXPECT_EQ(FileText(record), "DSN=RECORDER\nUID=SCOTT\nPWD=pw;x}=y{");
    EXPECT_EQ(ConnectError(u"RECDRV"), u"ORA-12541: TNS:no listener (recorded)");
    EXPECT_EQ(FileText(record), "Driver=Recorder;Extra=1;UID=SCOTT;PWD={pw;x}}=y{};");
    // A user that needs braces gets them, a password that does not goes bare.
    {
        DbConnection c;
        c.SetServicesFile(services_);
        c.SetConnectionString(MakeOracleConnString(u"tiger", u" odd;user", u"RECDRV"));
        EXPECT_THROW(c.Open(), DbError);
    }
    EXPECT_EQ(FileText(record), "Driver=Recorder;Extra=1;UID={ odd;user};PWD=tiger;");
    unsetenv("VELMO_ODBC_RECORD");
}

// Every ODBC login is bounded: the driver gets the service's login_timeout
// (15 seconds when the services file gives none) before its connect, on both
// ways of connecting; a value that is no whole number of seconds is refused
// before any driver is reached. The recording driver here stands for a server
// that takes the connection and never answers.
TEST_F(OdbcTest, EveryLoginReachesTheDriverWithItsTimeout) {
    const std::string record = temp_.Path() + "/record.txt";
    SetEnv("VELMO_ODBC_RECORD", record);
    SetEnv("VELMO_ODBC_HANG", "1");
    const struct {
        std::string odbc, timeout;
        std::string recorded;  // empty: refused before the driver
    } cases[] = {
        {"Driver=Recorder", "", "login timeout=15"},
        {"DSN=RECORDER", "", "login timeout=15"},
        {"DSN=RECORDER", "1", "login timeout=1"},
        {"Driver=Recorder;Extra=1", "120", "login timeout=120"},
        {"Driver=Recorder", "2147483647", "login timeout=2147483647"},
        {"Driver=Recorder", "abc", ""},
        {"Driver=Recorder", "-1", ""},
        {"Driver=Recorder", "1.5", ""},
        {"DSN=RECORDER", "15s", ""},
        {"Driver=Recorder", "2147483648", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.odbc + " login_timeout=" + c.timeout);
        ASSERT_TRUE(Register(u"HUNG", NetService{"odbc", "", c.odbc, c.timeout}));
        std::filesystem::remove(record);
        const std::u16string error = ConnectError(u"HUNG");
        if (c.recorded.empty()) {
            EXPECT_EQ(error, u"ORA-12154: TNS:could not resolve the connect identifier specified (the login_timeout= "
                             u"of net service \"HUNG\" must be a whole number of seconds, 0 for no bound)");
            EXPECT_FALSE(std::filesystem::exists(record));
        } else {
            // The driver's own text, as any refused login gives it.
            EXPECT_EQ(error, u"Login timeout expired");
            EXPECT_EQ(FileText(record), c.recorded);
        }
    }
    // 0 asks for no bound, which ODBC reads as waiting for ever.
    ASSERT_TRUE(Register(u"HUNG", NetService{"odbc", "", "Driver=Recorder", "0"}));
    EXPECT_EQ(ConnectError(u"HUNG"), u"No login timeout: this login would never end");
    EXPECT_EQ(FileText(record), "login timeout=0");
}

// The data module's login (what the login window's connect runs) to a server
// that never answers ends as a refused login does: the same notice, and the
// driver's own text in "VelmoErr.log" for the user to look up.
class OdbcLoginTest : public DbModuleTest {
protected:
    void TearDown() override {
        for (const char* name : {"VELMO_ODBC_HANG", "VELMO_ODBC_STALL", "VELMO_ODBC_RECORD"}) unsetenv(name);
        DbModuleTest::TearDown();
    }
};

TEST_F(OdbcLoginTest, ATimedOutLoginEndsAsARefusedLoginDoes) {
    OdbcTestSetup::Get();
    ASSERT_TRUE(RegisterNetService(services_, u"HUNG", NetService{"odbc", "", "Driver=Recorder", "1"}));
    auto failedLogin = [&](std::u16string_view reason) {
        boxes_.Clear();
        EXPECT_EQ(db_.Connect(u"HUNG", u"SCOTT", u"tiger"), 0);
        EXPECT_FALSE(db_.IsConnected());
        EXPECT_NE(ReadBytes(WorkFile(u"VelmoErr.log")).find(Utf16Le(reason)), std::string::npos) << U16ToUtf8(reason);
        EXPECT_EQ(boxes_.Count(), 1u);
        return boxes_.Last();
    };
    const MsgRequest refused = failedLogin(u"ORA-12541: TNS:no listener (recorded)");
    setenv("VELMO_ODBC_HANG", "1", 1);
    const MsgRequest timedOut = failedLogin(u"Login timeout expired");
    EXPECT_EQ(timedOut.caption, refused.caption);
    EXPECT_EQ(timedOut.text, refused.text);
    EXPECT_EQ(timedOut.style, refused.style);
}

// A driver that takes the login timeout and ignores it, before a server that
// never answers: the login still ends at the service's login_timeout, as a
// refused login does, while the windows keep painting; the connect left in
// the driver keeps its handles until it returns, and another login meanwhile
// is not held up by it.
TEST_F(OdbcLoginTest, ALoginEndsOnTimeWhenTheDriverIgnoresItsTimeout) {
    OdbcTestSetup::Get();
    const std::string record = temp_.Path() + "/record.txt";
    const std::string release = temp_.Path() + "/release";
    ASSERT_TRUE(RegisterNetService(services_, u"DEAF", NetService{"odbc", "", "Driver=Recorder", "1"}));
    setenv("VELMO_ODBC_RECORD", record.c_str(), 1);
    const MsgRequest refused = [&] {
        EXPECT_EQ(db_.Connect(u"DEAF", u"SCOTT", u"tiger"), 0);
        return boxes_.Last();
    }();
    std::filesystem::remove(record);
    boxes_.Clear();

    // A window that asks to be painted while the login waits.
    struct PaintCounter : QWidget {
        int paintsDuringLogin = 0;
        bool loggingIn = false;
        void paintEvent(QPaintEvent*) override { paintsDuringLogin += loggingIn ? 1 : 0; }
    } window;
    window.resize(100, 40);
    window.show();
    QTimer::singleShot(0, &window, [&] { window.update(); });
    setenv("VELMO_ODBC_STALL", release.c_str(), 1);
    window.loggingIn = true;
    EXPECT_EQ(db_.Connect(u"DEAF", u"SCOTT", u"tiger"), 0);
    window.loggingIn = false;
    EXPECT_GT(window.paintsDuringLogin, 0);
    EXPECT_FALSE(db_.IsConnected());
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, refused.caption);
    EXPECT_EQ(boxes_.Last().text, refused.text);
    EXPECT_NE(ReadBytes(WorkFile(u"VelmoErr.log"))
                  .find(Utf16Le(u"ORA-12170: TNS:Connect timeout occurred (the driver did not end the login to net "
                                u"service \"DEAF\" within its login_timeout of 1 s)")),
              std::string::npos);
    EXPECT_EQ(FileText(record), "connect begins\n");

    // Another login while the first still waits in the driver.
    unsetenv("VELMO_ODBC_STALL");
    ASSERT_TRUE(RegisterNetService(services_, u"SQLITE", NetService{"odbc", "", "Driver=SQLite3;Database=" + temp_.Path() + "/x.db"}));
    {
        DbConnection other;
        other.SetServicesFile(services_);
        other.SetConnectionString(MakeOracleConnString(u"pw", u"SCOTT", u"SQLITE"));
        EXPECT_NO_THROW(other.Open());
    }

    // Once the server answers, the connect returns and only then are its
    // handles freed, by the connect's own thread.
    setenv("VELMO_ODBC_STALL", release.c_str(), 1);
    std::ofstream(release) << "go";
    for (int i = 0; i < 3000 && FileText(record).find("freed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(FileText(record), "connect begins\nconnect returns\nconnection freed\n");
}

// A server's long text reaches the user whole, in every language, from a
// driver that cuts it without saying so (after so many bytes of its UTF-8
// text, or leaving a placeholder when the cut falls inside a character); of
// several records only those that describe the error are shown, each without
// the tags of the layers that passed it on.
TEST_F(OdbcTest, TheServersMessageArrivesWholeWithoutFollowUpLines) {
    const std::string record = temp_.Path() + "/record.txt";
    setenv("VELMO_ODBC_RECORD", record.c_str(), 1);
    ASSERT_TRUE(Register(u"RECDRV", NetService{"odbc", "", "Driver=Recorder"}));
    setenv("VELMO_ODBC_ACCEPT", "1", 1);
    DbConnection c;
    Connect(c, u"RECDRV");
    auto statementError = [&] {
        try {
            Exec(c, u"select 1 from DUAL");
        } catch (const DbError& e) {
            return e.Description();
        }
        return std::u16string();
    };
    for (const int chars : {511, 512, 1000, 5000}) {
        setenv("VELMO_ODBC_LONG", std::to_string(chars).c_str(), 1);
        const std::u16string error = statementError();
        EXPECT_EQ(error.size(), static_cast<std::size_t>(chars)) << chars;
        EXPECT_EQ(error.substr(0, 11), u"ORA-20000: ");
        EXPECT_EQ(error.back(), static_cast<char16_t>(u'a' + (chars - 12) % 26)) << chars;
    }
    const struct {
        std::u16string character;
        int count;  // after "ORA-20000: "
    } multibyte[] = {
        {u"長", 1000},         // 3 bytes each: cut between characters
        {u"東", 10000},        // 30,000 bytes
        {u"é", 400},           // 2 bytes each: cut inside a character
        {u"\U0001F600", 300},  // 4 bytes, two UTF-16 units each
    };
    for (const auto& m : multibyte) {
        SCOPED_TRACE(U16ToUtf8(m.character));
        setenv("VELMO_ODBC_CHAR", U16ToUtf8(m.character).c_str(), 1);
        setenv("VELMO_ODBC_LONG", std::to_string(11 + m.count).c_str(), 1);
        std::u16string expected = u"ORA-20000: ";
        for (int i = 0; i < m.count; ++i) expected += m.character;
        const std::u16string error = statementError();
        EXPECT_EQ(error.size(), expected.size());
        EXPECT_TRUE(error == expected) << U16ToUtf8(error.substr(0, 40));
    }
    unsetenv("VELMO_ODBC_CHAR");
    unsetenv("VELMO_ODBC_LONG");

    // A driver that cut the server's text away leaves its tags alone, the
    // last perhaps unclosed: what it did give is shown, and that it gave no text.
    for (const char* tags : {"[ma-3.1.15][10.11.19-MariaDB-0+deb12u1]", "[ma-3.1.15][10.11.19-Mari"}) {
        SetEnv("VELMO_ODBC_TAGS_ONLY", tags);
        EXPECT_EQ(statementError(), u"SQLSTATE 42000, native error 1064: the driver gave no message text") << tags;
    }
    unsetenv("VELMO_ODBC_TAGS_ONLY");

    setenv("VELMO_ODBC_FOLLOWUP", "1", 1);
    EXPECT_EQ(statementError(), u"ORA-12541: TNS:no listener (recorded)\nCommunication link failure");
    c.Close();
    unsetenv("VELMO_ODBC_ACCEPT");
    unsetenv("VELMO_ODBC_FOLLOWUP");
    unsetenv("VELMO_ODBC_RECORD");
}

// The SQLite driver takes NoCreat=1 from a connection string and then refuses
// a database file that is not there yet. Through a data source the password
// is no part of any string, so it cannot set it.
TEST_F(OdbcTest, APasswordCannotSetAnotherAttribute) {
    const std::string& file = OdbcTestSetup::Get().DsnDatabase();
    std::filesystem::remove(file);
    DbConnection c;
    Connect(c, u"ODBCDSN", u"x;NoCreat=1;y");
    EXPECT_TRUE(c.Connected());
    EXPECT_TRUE(std::filesystem::exists(file));
    c.Close();
    std::filesystem::remove(file);
}

// The driver manager's trace writes a connection string with most of a braced
// password in the clear; the provider turns the trace off while it connects,
// so that the password reaches neither the trace nor any other file.
TEST_F(OdbcTest, ThePasswordNeverReachesTheDriverManagersTrace) {
    const std::string trace = temp_.Path() + "/trace.log";
    // The trace is one switch of the whole process, set here through a
    // connection handle of the test's own.
    OdbcHandle env(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    ASSERT_TRUE(SQL_SUCCEEDED(
        SQLSetEnvAttr(env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)));
    OdbcHandle dbc(SQL_HANDLE_DBC, env.Get());
    auto setTrace = [&](bool on) {
        if (on) {
            ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(dbc.Get(), SQL_ATTR_TRACEFILE,
                                                        const_cast<char*>(trace.c_str()), SQL_NTS)));
        }
        ASSERT_TRUE(SQL_SUCCEEDED(SQLSetConnectAttr(
            dbc.Get(), SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(on ? SQL_OPT_TRACE_ON : SQL_OPT_TRACE_OFF), 0)));
    };

    {
        DbConnection c;
        Connect(c);
        Exec(c, u"create table T (A integer)");
    }
    EXPECT_FALSE(std::filesystem::exists(trace));

    setTrace(true);
    {
        DbConnection c;
        Connect(c);
        EXPECT_EQ(Value(c, u"select count(*) from T"), u"0");
        // The trace was on for the statements.
        EXPECT_NE(FileText(trace).find("SQLExecDirectW"), std::string::npos);
    }
    // As a control, a connection string handed over with the trace on.
    OdbcHandle plain(SQL_HANDLE_DBC, env.Get());
    std::string control = "Driver=SQLite3;Database=" + database_ + ";PWD={ab;visible-part};";
    SQLDriverConnect(plain.Get(), nullptr, reinterpret_cast<SQLCHAR*>(control.data()), SQL_NTS, nullptr, 0, nullptr,
                     SQL_DRIVER_NOPROMPT);
    plain.SetConnected();
    plain.Reset();
    setTrace(false);

    EXPECT_NE(FileText(trace).find("visible-part"), std::string::npos);
    EXPECT_TRUE(FilesHolding(temp_.Path(), "x}=y{").empty());
    EXPECT_TRUE(FilesHolding(OdbcTestSetup::Get().Folder(), "x}=y{").empty());
}

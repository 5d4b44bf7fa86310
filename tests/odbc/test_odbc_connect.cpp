// Connecting through the services file to the SQLite ODBC driver, the texts
// of connections that cannot be made, and the user and password reaching the
// driver as one attribute each.
#include "OdbcFixture.h"

#include "dbclient/OdbcHandle.h"
#include "dbclient/OdbcProvider.h"

#include <sqlite3.h>

#include <fstream>
#include <iterator>

namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
    }
}

TEST(OdbcConnString, UserAndPasswordAreBracedWithTheirClosingBracesDoubled) {
    const struct {
        std::u16string odbc, user, password, expected;
    } cases[] = {
        {u"DSN=PROD", u"SCOTT", u"tiger", u"DSN=PROD;UID={SCOTT};PWD={tiger};"},
        {u" Driver=X;DBQ=h:1521/s; ", u"u", u"a;b}c=d{e", u"Driver=X;DBQ=h:1521/s;UID={u};PWD={a;b}}c=d{e};"},
        {u"DSN=PROD", u"u", u"}", u"DSN=PROD;UID={u};PWD={}}};"},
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
// own; any other string holds each as one braced attribute, unchanged. Its
// refusal comes back as the server's own text.
TEST_F(OdbcTest, TheDriverReceivesUserAndPasswordAsOneAttributeEach) {
    const std::string record = temp_.Path() + "/record.txt";
    setenv("VELMO_ODBC_RECORD", record.c_str(), 1);
    ASSERT_TRUE(Register(u"RECDSN", NetService{"odbc", "", "DSN=RECORDER"}));
    ASSERT_TRUE(Register(u"RECDRV", NetService{"odbc", "", "Driver=Recorder;Extra=1"}));
    // The server's text reaches the error list without the driver's tags.
    EXPECT_EQ(ConnectError(u"RECDSN"), u"ORA-12541: TNS:no listener (recorded)");
    EXPECT_EQ(FileText(record), "DSN=RECORDER\nUID=SCOTT\nPWD=pw;x}=y{");
    EXPECT_EQ(ConnectError(u"RECDRV"), u"ORA-12541: TNS:no listener (recorded)");
    EXPECT_EQ(FileText(record), "Driver=Recorder;Extra=1;UID={SCOTT};PWD={pw;x}}=y{};");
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
        EXPECT_NE(FileText(trace).find("SQLPrepareW"), std::string::npos);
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

#include "orastore/StoreFixture.h"
#include "support/TestFiles.h"

#include <fstream>
#include <iterator>

using ConnectTest = StoreTest;

TEST_F(ConnectTest, GoodLoginOpensAndFirstQueryOpensTheConnection) {
    DbConnection c;
    c.SetServicesFile(services_);
    c.SetConnectionString(ConnText("DEMO", kDemoPassword));
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(Value(c, u"select * from USER_OBJECTS"), u"<no row>");  // the probe of the login
    EXPECT_TRUE(c.Connected());
}

TEST_F(ConnectTest, UserIdInLowerCaseIsTheSameUser) {
    DbConnection c;
    Connect(c, "demo");
    Exec(c, u"create table T (A number)");
    EXPECT_EQ(Value(c, u"select OBJECT_NAME from USER_OBJECTS"), u"T");
    EXPECT_EQ(Value(c, u"select count(*) from DBA_OBJECTS where OWNER = 'demo' and ROWNUM = 1"), u"0");
}

TEST_F(ConnectTest, FailuresGiveOracleTextsAndLeaveTheConnectionClosed) {
    struct Case {
        std::string user, password;
        std::u16string service;
        std::u16string text;
    };
    const Case cases[] = {
        {"DEMO", "wrong", u"TESTDB", u"ORA-01017: invalid username/password; logon denied"},
        {"NOBODY", kDemoPassword, u"TESTDB", u"ORA-01017: invalid username/password; logon denied"},
        {"DEMO", "", u"TESTDB", u"ORA-01017: invalid username/password; logon denied"},
        {"../DEMO", kDemoPassword, u"TESTDB", u"ORA-01017: invalid username/password; logon denied"},
        {"DEMO", kDemoPassword, u"NOSUCH", u"ORA-12154: TNS:could not resolve the connect identifier specified"},
        {"DEMO", kDemoPassword, u"", u"ORA-12154: TNS:could not resolve the connect identifier specified"},
    };
    for (const Case& k : cases) {
        DbConnection c;
        c.SetServicesFile(services_);
        c.SetConnectionString(ConnText(k.user, k.password, k.service));
        try {
            c.Open();
            ADD_FAILURE() << k.user << " connected";
        } catch (const DbError& e) {
            EXPECT_EQ(e.Description(), k.text) << k.user;
        }
        EXPECT_FALSE(c.Connected());
        ASSERT_EQ(c.Errors().size(), 1u);
        EXPECT_EQ(c.Errors().back().Description, k.text);
        // a second attempt with good values connects
        c.SetConnectionString(ConnText("DEMO", kDemoPassword));
        EXPECT_NO_THROW(c.Open());
    }
}

TEST_F(ConnectTest, StoreFolderMissingFailsTheConnect) {
    ASSERT_TRUE(RegisterNetService(services_, u"GONE", NetService{"embedded", temp_.Path() + "/nowhere"}));
    DbConnection c;
    c.SetServicesFile(services_);
    c.SetConnectionString(ConnText("DEMO", kDemoPassword, u"GONE"));
    EXPECT_THROW(c.Open(), DbError);
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(std::filesystem::exists(temp_.Path() + "/nowhere"));
}

TEST_F(ConnectTest, MalformedConnectionStringIsRefusedWithoutGuessing) {
    DbConnection c;
    c.SetServicesFile(services_);
    // A password with ';' written without quotes would set another key.
    c.SetConnectionString(u"Provider=OraOLEDB.Oracle.1;Password=x;User ID=DEMO2;Persist Security Info=True;User ID=DEMO;Data Source=TESTDB");
    EXPECT_THROW(c.Open(), DbError);
    c.SetConnectionString(u"Provider=Other;Password=a;User ID=DEMO;Data Source=TESTDB");
    EXPECT_THROW(c.Open(), DbError);
    EXPECT_FALSE(c.Connected());
}

TEST_F(ConnectTest, PasswordNeverAppearsInStoreFilesOrErrorTexts) {
    {
        DbConnection c;
        Connect(c);
        Exec(c, u"create table T (A varchar2(10))");
        EXPECT_FALSE(ErrorOf(c, u"insert into T values ('01234567890')").empty());
        for (const DbErrorItem& item : c.Errors()) EXPECT_EQ(U16ToUtf8(item.Description).find("s3cret"), std::string::npos);
    }
    DbConnection bad;
    bad.SetServicesFile(services_);
    bad.SetConnectionString(ConnText("DEMO", "s3cret-wrong"));
    try {
        bad.Open();
    } catch (const DbError& e) {
        EXPECT_EQ(U16ToUtf8(e.Description()).find("s3cret"), std::string::npos);
        EXPECT_EQ(std::string(e.what()).find("s3cret"), std::string::npos);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(temp_.Path())) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = ReadFileBytes(entry.path());
        EXPECT_EQ(bytes.find("s3cret"), std::string::npos) << entry.path();
        EXPECT_EQ(bytes.find(kDemo2Password), std::string::npos) << entry.path();
    }
}

TEST_F(ConnectTest, PasswordEndingInALineFeedIsNotTheShorterPassword) {
    AddStoreUser(store_, "OTHERU", "other", false, PasswordCost::Minimal);
    DbConnection c;
    c.SetServicesFile(services_);
    for (const char* typed : {"other\n", " other", "other\t", "\r\nother"}) {
        c.SetConnectionString(ConnText("OTHERU", typed));
        EXPECT_THROW(c.Open(), DbError) << typed;
        EXPECT_FALSE(c.Connected());
    }
    c.SetConnectionString(ConnText("OTHERU", "other"));
    EXPECT_NO_THROW(c.Open());
    EXPECT_TRUE(c.Connected());
}

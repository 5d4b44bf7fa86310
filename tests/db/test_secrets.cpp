// No password of a failing statement reaches a file, the trace or a notice,
// whichever way the statement was run.
#include "JobsFixture.h"

#include "files/SecretMask.h"
#include "platform/FileIo.h"
#include "sql/CMySqlAnalyze.h"

#include <cctype>
#include <filesystem>

namespace {

// LogOpen(1) in SetUp is paired with LogOpen(0) in TearDown, before the base teardown runs.
class SecretTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        JobLogin();
        Login();
        LogOpen(1);
    }
    void TearDown() override {
        LogOpen(0);
        JobTest::TearDown();
    }

    static std::string Lower(std::string s) {
        // The cast to unsigned char keeps std::tolower defined for bytes above 127, as in CP932
        // text.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

    // Every file below the test's folder that holds the secret in UTF-8,
    // UTF-16LE or CP932 (letter case ignored).
    std::vector<std::string> FilesHolding(std::u16string_view secret) {
        // The secret is searched in three encodings, each lowercased like the file bytes, so
        // letter case never hides a match. A file matching several forms is listed once per form.
        const std::string forms[] = {Lower(U16ToUtf8(secret)), Lower(Utf16Le(secret)), Lower(U16ToAnsi(secret))};
        std::vector<std::string> found;
        for (const auto& e : std::filesystem::recursive_directory_iterator(temp_.Path())) {
            if (!e.is_regular_file()) continue;
            const std::string bytes = Lower(ReadBytes(Utf8ToU16(e.path().string())));
            for (const std::string& f : forms)
                if (bytes.find(f) != std::string::npos) found.push_back(e.path().string());
        }
        return found;
    }
};

}  // namespace

TEST_F(SecretTest, FailingStatementsLeaveNoPasswordAnywhere) {
    struct Case {
        std::vector<std::u16string> secrets;
        std::u16string logged;  // a piece of the statement as "VelmoErr.log" shows it
        std::function<int()> run;
    };
    // Each case reaches a failing statement by another path: direct ExecSQL, ExecSQLs over an
    // analyser, RunSqlFile of a saved file, a sheet load into slot 4, and a syntax error.
    const std::vector<Case> cases = {
        {{u"Tiger#One"}, u"IDENTIFIED BY \"********\" QUOTA",
         [&] { return db_.ExecSQL(u"CREATE USER SCOTT IDENTIFIED BY \"Tiger#One\" QUOTA nonsense"); }},
        {{u"Tiger2Two", u"OldThree3"}, u"BY ******** REPLACE ********",
         [&] {
             CMySqlAnalyze a;
             a.SetText(u"ALTER USER NOBODY IDENTIFIED BY Tiger2Two REPLACE OldThree3;", 0);
             return db_.ExecSQLs(a);
         }},
        {{u"LinkFour4"}, u"IDENTIFIED BY ******** USING 42",
         [&] {
             SaveSql(u"link", SqlHead::AnaAc, {u"CREATE DATABASE LINK L1 CONNECT TO SCOTT", u"IDENTIFIED BY LinkFour4 USING 42"});
             return db_.RunSqlFile(u"link");
         }},
        {{u"SheetFive5"}, u"where PASSWORD = '********'",
         [&] {
             SaveSql(u"sheet", SqlHead::None, {u"select * from APP_USERS", u" where PASSWORD = 'SheetFive5'"});
             return LoadSaved(4, u"sheet");
         }},
        {{u"Syntax6six"}, u"by ******** ******** (",
         [&] { return db_.ExecSQL(u"alter user X identified by Syntax6six Syntax6six ("); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.logged));
        boxes_.Clear();
        // Every case must fail with at least one box and leave its masked text in VelmoErr.log,
        // searched as UTF-16LE bytes.
        EXPECT_EQ(c.run(), -1);
        EXPECT_GE(boxes_.Count(), 1u);
        EXPECT_NE(ReadBytes(WorkFile(u"VelmoErr.log")).find(Utf16Le(c.logged)), std::string::npos);
        // The user's own saved SQL keeps what the user wrote; nothing else may.
        RemoveFile(ProjectFile(u"MY_link.sql"));
        RemoveFile(ProjectFile(u"MY_sheet.sql"));
        for (const std::u16string& secret : c.secrets) EXPECT_EQ(FilesHolding(secret), std::vector<std::string>{});
    }
    EXPECT_TRUE(Exists(WorkFile(u"err.log")));
    EXPECT_TRUE(Exists(WorkFile(u"Velmo.log")));
}

TEST_F(SecretTest, NoticesAndTheTraceHideThePassword) {
    // The same failing statement runs twice, and neither box may show the password.
    EXPECT_EQ(db_.ExecSQL(u"CREATE DATABASE LINK L2 CONNECT TO A IDENTIFIED BY \"Pw7Seven\" USING 5"), -1);
    EXPECT_EQ(db_.ExecSQL(u"CREATE DATABASE LINK L2 CONNECT TO A IDENTIFIED BY \"Pw7Seven\" USING 5"), -1);
    for (const MsgRequest& box : boxes_.Boxes()) EXPECT_EQ(box.text.find(u"Pw7Seven"), std::u16string::npos);
    LogWrite(u"create user u identified by Pw8Eight");
    // LogOpen(0) comes before the scan, so the trace line of LogWrite is on disk and must show
    // only the masked form.
    LogOpen(0);
    EXPECT_EQ(FilesHolding(u"Pw7Seven"), std::vector<std::string>{});
    EXPECT_EQ(FilesHolding(u"Pw8Eight"), std::vector<std::string>{});
    EXPECT_NE(ReadBytes(WorkFile(u"Velmo.log")).find(Utf16Le(u"identified by ********")), std::string::npos);
}

/*
 * Tests for the data module's Connect. Every failed login must return 0 and leave the module
 * disconnected with its error flag at 0. It must show exactly one notice box and write the
 * database's own error code to VelmoErr.log, without the password. A good login afterwards records
 * the service, user and password, and sets the DBA flag from a probe made during the connect. A
 * substitute message-box handler checks whether the override cursor is still set at the moment a
 * notice appears.
 */
#include "DbFixture.h"

namespace {

constexpr std::u16string_view kCannotConnect = u"接続できません。\nまたは参照権限がありません。";

using ConnectTest = DbModuleTest;

TEST_F(ConnectTest, FailedLoginsShowTheConnectNoticeLogTheReasonAndAGoodOneThenConnects) {
    struct Case {
        std::u16string service, user, password;
        std::u16string_view reason;  // the database's own error, in "VelmoErr.log"
    };
    // The fourth password holds a connection-string key list. Passed through unquoted, it could
    // name another user and password. Expecting ORA-01017 shows that the whole text reaches the
    // server as one password for DEMO2.
    const Case cases[] = {
        {u"TESTDB", u"DEMO", u"wrong", u"ORA-01017"},
        {u"NOSUCH", u"DEMO", Utf8ToU16(kDemoPassword), u"ORA-12154"},  // a name the client cannot resolve
        {u"TESTDB", u"NOBODY", Utf8ToU16(kDemoPassword), u"ORA-01017"},
        // A password that would set another key if it were not quoted.
        {u"TESTDB", u"DEMO2", u"x;User ID=DEMO;Password=" + Utf8ToU16(kDemoPassword), u"ORA-01017"},
    };
    for (const Case& c : cases) {
        boxes_.Clear();
        // The password is streamed into the failure message so the output shows which case broke.
        EXPECT_EQ(db_.Connect(c.service, c.user, c.password), 0) << U16ToUtf8(c.password);
        EXPECT_FALSE(db_.IsConnected());
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
        EXPECT_EQ(boxes_.Last().text, kCannotConnect);
        EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
        // A failed login reports only through the notice and VelmoErr.log: err.log must not
        // appear, and the error flag stays 0.
        EXPECT_EQ(db_.GetErrFlag(), 0);
        EXPECT_FALSE(Exists(WorkFile(u"err.log")));
        const std::string log = ReadBytes(WorkFile(u"VelmoErr.log"));
        // The log is read as raw bytes, so the reason and the password are both searched as
        // UTF-16LE byte strings.
        EXPECT_NE(log.find(Utf16Le(c.reason)), std::string::npos) << U16ToUtf8(c.reason);
        EXPECT_EQ(log.find(Utf16Le(c.password)), std::string::npos);
    }
    boxes_.Clear();
    EXPECT_EQ(db_.Connect(u"TESTDB", u"DEMO", Utf8ToU16(kDemoPassword)), 1);
    EXPECT_TRUE(db_.IsConnected());
    EXPECT_TRUE(db_.IsDbaOn());
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetDataSource(), u"TESTDB");
    EXPECT_EQ(db_.GetUserId(), u"DEMO");
    EXPECT_EQ(db_.GetPassword(), Utf8ToU16(kDemoPassword));
}

TEST_F(ConnectTest, UserWithoutDbaViewsConnectsSilentlyWithTheDbaFlagOff) {
    EXPECT_EQ(db_.Connect(u"TESTDB", u"DEMO2", Utf8ToU16(kDemo2Password)), 1);
    EXPECT_TRUE(db_.IsConnected());
    EXPECT_FALSE(db_.IsDbaOn());
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

// The user id is stored exactly as typed, in lower case, yet the DBA flag still turns on.
TEST_F(ConnectTest, LowerCaseUserIdFindsNoDbaRowButTheProbeSucceeds) {
    EXPECT_EQ(db_.Connect(u"TESTDB", u"demo", Utf8ToU16(kDemoPassword)), 1);
    EXPECT_TRUE(db_.IsDbaOn());
    EXPECT_EQ(db_.GetUserId(), u"demo");  // kept as typed
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The flag is set again by every Connect rather than kept from an earlier one, so DEMO's true
// becomes DEMO2's false.
TEST_F(ConnectTest, DbaFlagFollowsTheLastConnect) {
    Login();
    EXPECT_TRUE(db_.IsDbaOn());
    EXPECT_EQ(db_.Connect(u"TESTDB", u"DEMO2", Utf8ToU16(kDemo2Password)), 1);
    EXPECT_FALSE(db_.IsDbaOn());
    EXPECT_EQ(db_.GetUserId(), u"DEMO2");
}

// The password passes through a failed login, a failed statement and a missing SQL file. Every box
// text and all three logs are then searched for it, as UTF-16LE and as the plain bytes of the
// constant.
TEST_F(ConnectTest, PasswordStaysOutOfEveryLogAndNotice) {
    const std::u16string password = Utf8ToU16(kDemoPassword);
    db_.Connect(u"TESTDB", u"DEMO", u"bad-" + password);
    Login();
    LogOpen(1);
    db_.ExecSQL(u"insert into NO_TABLE values (1)");
    db_.RunSqlFile(u"none");
    LogOpen(0);
    for (const MsgRequest& box : boxes_.Boxes()) EXPECT_EQ(box.text.find(password), std::u16string::npos);
    for (std::u16string_view name : {u"err.log", u"VelmoErr.log", u"Velmo.log"}) {
        const std::string bytes = ReadBytes(WorkFile(name));
        EXPECT_EQ(bytes.find(Utf16Le(password)), std::string::npos) << U16ToUtf8(name);
        EXPECT_EQ(bytes.find(kDemoPassword), std::string::npos) << U16ToUtf8(name);
    }
}

}  // namespace

#include <QApplication>

namespace {

// Records whether the hourglass was up while a box was shown.
class CursorAtBox : public MsgBoxHandler {
public:
    // Installs itself as the box handler and remembers the one it replaced, which the destructor
    // puts back. It must therefore live in a narrower scope than anything installed before it.
    CursorAtBox() : previous_(SetMsgBoxHandler(this)) {}
    ~CursorAtBox() override { SetMsgBoxHandler(previous_); }
    int Show(const MsgRequest& request) override {
        // A non-null override cursor means the hourglass set during the connect is still up while
        // the notice is shown.
        hourglassAtBox = QApplication::overrideCursor() != nullptr;
        return DefaultAnswer(request.style);
    }
    // Starts true, so a run in which no box is ever shown fails the check for false.
    bool hourglassAtBox = true;

private:
    MsgBoxHandler* previous_;
};

TEST_F(ConnectTest, HourglassIsGoneBeforeTheNoticeAndAfterTheConnect) {
    {
        // The handler lives in an inner block, so the fixture's recording handler is back in place
        // before Login runs.
        CursorAtBox handler;
        EXPECT_EQ(db_.Connect(u"TESTDB", u"DEMO", u"wrong"), 0);
        EXPECT_FALSE(handler.hourglassAtBox);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Login();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace

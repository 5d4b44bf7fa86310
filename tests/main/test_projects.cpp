// The login dialog's commands and the "projct.lst" they keep.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <thread>

#include "MainFixture.h"
#include "odbc/OdbcFixture.h"
#include "files/ProjectList.h"
#include "files/ProjectListItems.h"
#include "main/F_Login.h"
#include "model/CMyLine.h"
#include "platform/Secret.h"

namespace {

class LoginTest : public MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        UseWorkFolder();
        std::filesystem::create_directories(WorkPath("Project"));
    }
    void TearDown() override {
        for (const char* name : {"VELMO_ODBC_STALL", "VELMO_ODBC_RECORD"}) unsetenv(name);
        MainTest::TearDown();
    }
    std::u16string ListPath() const { return Work() + u"/Project/projct.lst"; }
    static void Select(TfrmLogin& d, int row) {
        d.lst_Project->setCurrentRow(row);
        d.lst_ProjectClick();
    }
    static void Fill(TfrmLogin& d, const char16_t* project, const char* password) {
        d.txt_Project->setText(QStr(project));
        d.txt_DB->setText(QStringLiteral("TESTDB"));
        d.txt_User->setText(QStringLiteral("DEMO"));
        d.txt_Password->setText(QString::fromUtf8(password));
    }
    std::vector<std::u16string> Names() const {
        ProjectList list;
        list.Load(ListPath());
        std::vector<std::u16string> names;
        for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.Get(i).projectName);
        return names;
    }
    void Seed(std::initializer_list<std::u16string_view> names) {
        std::vector<std::string> items;
        for (auto n : names) items.push_back(OldProjectItem(n, u"TESTDB", u"DEMO", u""));
        WriteProjectList(ListPath(), items);
    }
};

TEST_F(LoginTest, NewProjectIsAppendedWithItsFolderAndPasswordOnlyWhenAsked) {
    Seed({u"first"});
    TfrmLogin d;
    EXPECT_EQ(d.lst_Project->currentRow(), 0);  // no current project
    Fill(d, u"second", kUserPassword);
    d.chk_PasswordSave->setChecked(false);
    d.cmd_ConnectClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(U16(d.lbl_Msg->text()), u"接続に完了しました。");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"first", u"second"}));
    EXPECT_TRUE(std::filesystem::is_directory(WorkPath("Project/second")));
    EXPECT_EQ(GetProjectPath(), Work() + u"/Project/second/");
    EXPECT_EQ(MyGlobal->GetProjectName(), u"second");
    ProjectList list;
    list.Load(ListPath());
    EXPECT_EQ(list.Get(1).password, u"");
}

TEST_F(LoginTest, OldRecordWithClearPasswordLogsInAndIsWrittenBackSealed) {
    WriteProjectList(ListPath(), {OldProjectItem(u"old", u"TESTDB", u"DEMO", Utf8ToU16(kUserPassword))});
    MyGlobal->SetProjectName(u"old");
    TfrmLogin d;
    EXPECT_EQ(d.lst_Project->currentRow(), 1);
    EXPECT_TRUE(d.chk_PasswordSave->isChecked());
    d.cmd_ConnectClick();
    ASSERT_EQ(d.GetResult(), 1);
    const std::string bytes = ReadBytes(U16ToUtf8(ListPath()));
    EXPECT_EQ(bytes.find(Utf16Bytes(Utf8ToU16(kUserPassword))), std::string::npos);
    ProjectList list;
    list.Load(ListPath());
    EXPECT_EQ(list.Get(0).password, Utf8ToU16(kUserPassword));
}

TEST_F(LoginTest, RequiredFieldsInOrderDuplicatesAndBadNamesStopBeforeConnecting) {
    Seed({u"Alpha"});
    TfrmLogin d;
    struct Case {
        const char16_t* project;
        const char16_t* service;
        const char* password;
        std::u16string_view notice;
    };
    for (const Case& c : {Case{u"", u"", "", u"プロジェクト名を入力してください。"},
                          Case{u"p", u"", "", u"ネットサービス名を入力してください。"},
                          Case{u"p", u"TESTDB", "", u"パスワードを入力してください。"},
                          Case{u"Alpha", u"TESTDB", "x", u"既に登録されたプロジェクト名です。"},
                          Case{u"..", u"TESTDB", "x", u"不正なプロジェクト名です。"},
                          Case{u"../up", u"TESTDB", "x", u"不正なプロジェクト名です。"}}) {
        d.txt_Project->setText(QStr(c.project));
        d.txt_DB->setText(QStr(c.service));
        d.txt_User->setText(QStringLiteral("DEMO"));
        d.txt_Password->setText(QString::fromUtf8(c.password));
        boxes_.Clear();
        d.cmd_ConnectClick();
        ASSERT_EQ(boxes_.Count(), 1u) << U16ToUtf8(c.notice);
        EXPECT_EQ(boxes_.Last().text, c.notice);
        EXPECT_EQ(d.GetResult(), 0);
        EXPECT_FALSE(DB->IsConnected());
    }
    EXPECT_FALSE(std::filesystem::exists(WorkPath("up")));
    // Only an exact match is a duplicate.
    Fill(d, u"alpha", kUserPassword);
    boxes_.Clear();
    d.cmd_ConnectClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"Alpha", u"alpha"}));
}

TEST_F(LoginTest, RenameMovesTheFolderAndAFailedConnectMovesItBack) {
    Seed({u"a"});
    std::filesystem::create_directories(WorkPath("Project/a"));
    std::ofstream(WorkPath("Project/a/ini.prj")) << "x";
    {
        TfrmLogin d;
        Select(d, 1);
        EXPECT_FALSE(d.txt_Project->isEnabled());
        d.cmd_NameChgClick();
        EXPECT_TRUE(d.txt_Project->isEnabled());
        EXPECT_FALSE(d.cmd_NameChg->isEnabled());
        Fill(d, u"b", "wrong");
        d.cmd_ConnectClick();
        EXPECT_EQ(d.GetResult(), 0);
        EXPECT_EQ(U16(d.lbl_Msg->text()), u"接続に失敗しました。");
        EXPECT_TRUE(std::filesystem::is_regular_file(WorkPath("Project/a/ini.prj")));
        EXPECT_FALSE(std::filesystem::exists(WorkPath("Project/b")));
        EXPECT_EQ(Names(), std::vector<std::u16string>{u"a"});

        d.txt_Password->setText(QString::fromUtf8(kUserPassword));
        d.cmd_ConnectClick();
        EXPECT_EQ(d.GetResult(), 1);
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkPath("Project/b/ini.prj")));
    EXPECT_FALSE(std::filesystem::exists(WorkPath("Project/a")));
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"b"});
}

TEST_F(LoginTest, RenameOntoAnExistingFolderStops) {
    Seed({u"a"});
    std::filesystem::create_directories(WorkPath("Project/a"));
    std::filesystem::create_directories(WorkPath("Project/b"));
    TfrmLogin d;
    Select(d, 1);
    d.cmd_NameChgClick();
    Fill(d, u"b", kUserPassword);
    d.cmd_ConnectClick();
    EXPECT_EQ(boxes_.Last().text, u"変更先のプロジェクト名と同じフォルダが既に存在します。");
    EXPECT_FALSE(DB->IsConnected());
    EXPECT_TRUE(std::filesystem::is_directory(WorkPath("Project/a")));
}

TEST_F(LoginTest, PreselectsTheCurrentProjectAndMovesAndRemovesProjects) {
    Seed({u"one", u"two", u"three"});
    std::filesystem::create_directories(WorkPath("Project/two"));
    MyGlobal->SetProjectName(u"two");
    TfrmLogin d;
    EXPECT_EQ(d.lst_Project->currentRow(), 2);
    EXPECT_EQ(U16(d.txt_Project->text()), u"two");
    EXPECT_FALSE(d.chk_PasswordSave->isChecked());
    EXPECT_EQ(U16(d.lbl_NewUp->text()), u"更新");

    d.mnu_UpClick(-1);
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"two", u"one", u"three"}));
    EXPECT_EQ(d.lst_Project->currentRow(), 1);
    EXPECT_EQ(U16(d.lst_Project->item(1)->text()), u"two");
    boxes_.Clear();
    d.mnu_UpClick(-1);
    EXPECT_EQ(boxes_.Last().text, u"上に移動できません。");
    Select(d, 3);
    d.mnu_UpClick(1);
    EXPECT_EQ(boxes_.Last().text, u"下に移動できません。");
    Select(d, 0);
    EXPECT_FALSE(d.mnu_Del->isEnabled());
    d.mnu_UpClick(1);
    EXPECT_EQ(boxes_.Last().text, u"移動できない項目です。");
    d.mnu_DelClick();
    EXPECT_EQ(boxes_.Last().text, u"新規プロジェクトは削除できません。");
    EXPECT_EQ(Names().size(), 3u);

    Select(d, 1);
    boxes_.Queue(IDNO);
    d.mnu_DelClick();
    EXPECT_EQ(Names().size(), 3u);
    d.mnu_DelClick();  // answered Yes
    EXPECT_EQ(boxes_.Last().text, u"削除します。よろしいですか？");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"one", u"three"}));
    EXPECT_EQ(d.lst_Project->count(), 3);
    EXPECT_EQ(d.lst_Project->currentRow(), 0);
    EXPECT_TRUE(d.txt_Project->text().isEmpty());
    // The folder stays on disk.
    EXPECT_TRUE(std::filesystem::is_directory(WorkPath("Project/two")));
}

TEST_F(LoginTest, FocusStartsWhereTheUserTypesFirst) {
    WriteProjectList(ListPath(), {OldProjectItem(u"bare", u"TESTDB", u"DEMO", u""),
                           OldProjectItem(u"kept", u"TESTDB", u"DEMO", Utf8ToU16(kUserPassword))});
    struct Case {
        std::u16string_view current;
        QWidget* (*focus)(TfrmLogin&);
    };
    const Case cases[] = {
        {u"", [](TfrmLogin& d) -> QWidget* { return d.txt_Project; }},       // a new project: its name
        {u"bare", [](TfrmLogin& d) -> QWidget* { return d.txt_Password; }},  // no kept password
        {u"kept", [](TfrmLogin& d) -> QWidget* { return d.cmd_Connect; }},   // nothing to type
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.current));
        MyGlobal->SetProjectName(c.current);
        TfrmLogin d;
        d.show();
        EXPECT_EQ(d.focusWidget(), c.focus(d));
        d.close();
    }
}

TEST_F(LoginTest, AClickOnTheSelectedRowRefillsTheEdits) {
    Seed({u"one"});
    MyGlobal->SetProjectName(u"one");
    TfrmLogin d;
    d.show();
    ASSERT_EQ(d.lst_Project->currentRow(), 1);
    d.txt_DB->setText(QStringLiteral("CHANGED"));
    d.txt_Password->setText(QStringLiteral("typed"));
    const QPoint at = d.lst_Project->visualItemRect(d.lst_Project->item(1)).center();
    QWidget* view = d.lst_Project->viewport();
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &up);
    EXPECT_EQ(d.lst_Project->currentRow(), 1);
    EXPECT_EQ(U16(d.txt_DB->text()), u"TESTDB");
    EXPECT_TRUE(d.txt_Password->text().isEmpty());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(LoginTest, NewButtonKeepsTheConnectionFieldsAndOpenConnectionDisablesConnect) {
    Seed({u"one"});
    MyGlobal->SetProjectName(u"one");
    {
        TfrmLogin d;
        boxes_.Queue(IDNO);
        d.Button1Click();
        EXPECT_EQ(d.lst_Project->currentRow(), 1);
        d.Button1Click();
        EXPECT_EQ(boxes_.Last().text, u"新規プロジェクトを作成します。\nよろしいですか？");
        EXPECT_EQ(d.lst_Project->currentRow(), 0);
        EXPECT_TRUE(d.txt_Project->text().isEmpty());
        EXPECT_EQ(U16(d.txt_DB->text()), u"TESTDB");
        EXPECT_TRUE(d.txt_Project->isEnabled());
    }
    ASSERT_TRUE(DB->Connect(u"TESTDB", u"DEMO", Utf8ToU16(kUserPassword)));
    TfrmLogin d;
    EXPECT_FALSE(d.cmd_Connect->isEnabled());
    EXPECT_EQ(U16(d.lbl_Msg->text()), u"接続の変更は一度閉じてください。");
}

// A kept password whose key file is away cannot be shown: the login asks for
// it as when none is kept, every save of the list in the meantime keeps it
// sealed as it was, and it opens again once the key is back.
TEST_F(LoginTest, AKeptPasswordOutlivesItsKeyBeingAway) {
    Seed({u"one", u"two"});
    auto logIn = [&](std::u16string_view project, bool keep) {
        NewRun();
        MyGlobal->SetProjectName(project);
        TfrmLogin d;
        d.txt_Password->setText(QString::fromUtf8(kUserPassword));
        d.chk_PasswordSave->setChecked(keep);
        d.cmd_ConnectClick();
        EXPECT_EQ(d.GetResult(), 1);
    };
    logIn(u"two", true);
    const std::string key = U16ToUtf8(DefaultSecretKeyFolder()) + "/Velmo.key";
    ASSERT_TRUE(std::filesystem::is_regular_file(key));
    std::filesystem::rename(key, key + ".away");
    {
        NewRun();
        MyGlobal->SetProjectName(u"two");
        TfrmLogin d;
        d.show();
        ASSERT_EQ(d.lst_Project->currentRow(), 2);
        EXPECT_TRUE(d.txt_Password->text().isEmpty());
        EXPECT_FALSE(d.chk_PasswordSave->isChecked());
        EXPECT_EQ(d.focusWidget(), d.txt_Password);
        d.mnu_UpClick(-1);  // saves the list
        EXPECT_EQ(Names(), (std::vector<std::u16string>{u"two", u"one"}));
    }
    logIn(u"two", false);  // typed, the box left unticked
    logIn(u"one", false);
    EXPECT_FALSE(std::filesystem::exists(key));  // no new key was made meanwhile
    std::filesystem::rename(key + ".away", key);

    NewRun();
    MyGlobal->SetProjectName(u"two");
    TfrmLogin d;
    EXPECT_EQ(d.txt_Password->text().toStdString(), kUserPassword);
    EXPECT_TRUE(d.chk_PasswordSave->isChecked());
}

// The password box masks what is typed with "*", on any platform's style.
TEST_F(LoginTest, ThePasswordShowsAsAsterisks) {
    TfrmLogin d;
    d.show();
    d.txt_Password->setFocus();
    QTest::keyClicks(d.txt_Password, QStringLiteral("pw;1"));
    EXPECT_EQ(d.txt_Password->text(), QStringLiteral("pw;1"));
    EXPECT_EQ(d.txt_Password->displayText(), QStringLiteral("****"));
}

// A connect to a server that never answers, through a driver that ignores
// its login timeout: while it waits, the dialog says that it connects and its
// controls, Enter, Esc and its close do nothing; then it shows the failure
// and is as it was, ready for another try.
TEST_F(LoginTest, TheDialogStaysStillWhileItsConnectWaits) {
    UseWorkFolder();
    OdbcTestSetup::Get();
    const std::string record = root_ + "/record.txt";
    const std::string release = root_ + "/release";
    ASSERT_TRUE(RegisterNetService(DefaultNetServicesPath(), u"DEAF", NetService{"odbc", "", "Driver=Recorder", "1"}));
    setenv("VELMO_ODBC_RECORD", record.c_str(), 1);
    setenv("VELMO_ODBC_STALL", release.c_str(), 1);
    TfrmLogin d;
    d.show();
    Fill(d, u"deaf", kUserPassword);
    d.txt_DB->setText(QStringLiteral("DEAF"));
    bool sawWait = false;
    QTimer::singleShot(0, &d, [&] {
        sawWait = U16(d.lbl_Msg->text()) == u"接続中です・・・　　　　" && d.lbl_Msg->isVisible();
        QTest::mouseClick(d.cmd_Connect, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
        QTest::mouseClick(d.cmd_Cancel, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Escape);
        d.close();
    });
    QTest::mouseClick(d.cmd_Connect, Qt::LeftButton);
    EXPECT_TRUE(sawWait);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.GetResult(), 0);
    EXPECT_EQ(U16(d.lbl_Msg->text()), u"接続に失敗しました。");
    EXPECT_EQ(boxes_.Count(), 1u);  // the failed login's notice, once
    for (QWidget* w : std::initializer_list<QWidget*>{d.lst_Project, d.txt_Project, d.txt_DB, d.txt_Password,
                                                      d.cmd_Connect, d.cmd_Cancel})
        EXPECT_TRUE(w->isEnabled()) << w->metaObject()->className();
    EXPECT_EQ(ReadBytes(record), "connect begins\n");  // one connect

    std::ofstream(release) << "go";
    for (int i = 0; i < 3000 && ReadBytes(record).find("freed") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadBytes(record), "connect begins\nconnect returns\nconnection freed\n");
}

}  // namespace

// A whole start of the program: working folder, login, caption, shutdown
// saves, and the next start.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "MainFixture.h"
#include "main/F_BasePath.h"
#include "main/F_Login.h"
#include "main/F_Main.h"
#include "platform/IniFile.h"

namespace {

void Fill(TfrmLogin& d, const char16_t* project, const char16_t* service, const char16_t* user, const char* password,
          bool keep) {
    d.txt_Project->setText(QStr(project));
    d.txt_DB->setText(QStr(service));
    d.txt_User->setText(QStr(user));
    d.txt_Password->setText(QString::fromUtf8(password));
    d.chk_PasswordSave->setChecked(keep);
}

class StartupTest : public MainTest {
protected:
    // Shows a main window and waits until its start has run through (logged
    // in, or closed).
    std::unique_ptr<TfrmMain> Start(ModalDriver& driver) {
        auto window = std::make_unique<TfrmMain>(nullptr, ExePath());
        driver.Start();
        window->show();
        TfrmMain* w = window.get();
        EXPECT_TRUE(WaitFor([w] { return w->IsLoggedIn() || !w->isVisible(); }));
        driver.Stop();
        EXPECT_TRUE(driver.Unexpected().empty()) << driver.Unexpected().front();
        return window;
    }
};

TEST_F(StartupTest, FirstStartChoosesFolderLogsInSavesAndNextStartSkipsTheFolderDialog) {
    {
        ModalDriver driver;
        driver.Then<TfrmBasePath>([this](TfrmBasePath& d) {
            EXPECT_TRUE(d.rdo_PosExe->isChecked());
            EXPECT_FALSE(d.txt_PosPath->isEnabled());
            d.rdo_PosEtc->setChecked(true);
            d.txt_PosPath->setText(QStr(Work()));
            d.cmd_OkClick();
        });
        driver.Then<TfrmLogin>([](TfrmLogin& d) {
            ASSERT_EQ(d.lst_Project->count(), 1);
            EXPECT_EQ(U16(d.lst_Project->item(0)->text()), u"（新規プロジェクト）");
            EXPECT_EQ(d.lst_Project->currentRow(), 0);
            EXPECT_EQ(U16(d.lbl_NewUp->text()), u"新規");
            Fill(d, u"proj", u"TESTDB", u"DEMO", kUserPassword, true);
            d.cmd_ConnectClick();
        });
        auto window = Start(driver);
        ASSERT_EQ(driver.Done(), 2u);
        ASSERT_TRUE(window->IsLoggedIn());
        EXPECT_EQ(U16(window->windowTitle()), u"DEMO@TESTDB - proj");
        EXPECT_TRUE(std::filesystem::is_directory(WorkPath("Project/proj")));
        EXPECT_TRUE(std::filesystem::is_regular_file(WorkPath("Project/projct.lst")));
        // The kept password is sealed, never in the list in the clear.
        EXPECT_EQ(ReadBytes(WorkPath("Project/projct.lst")).find(Utf16Bytes(u"tiger")), std::string::npos);
        EXPECT_EQ(boxes_.Count(), 0u);

        OBJ_REC own;
        std::u16string_view name = u"一覧";
        std::copy(name.begin(), name.end(), own.name);
        std::u16string_view comment = u"売上";
        std::copy(comment.begin(), comment.end(), own.comment);
        own.type = OBJ_MYSQL;
        own.sqlKind = 1;
        ASSERT_TRUE(window->AddObj(own));
        window->FileExit1Execute();
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(MyGlobal, nullptr);
    }
    // Shutdown writes.
    IniFile ini(Utf8ToU16(root_ + "/bin/Velmo.ini"));
    EXPECT_EQ(ini.ReadInteger(u"APL", u"BASE_POS", -1), 2);
    EXPECT_EQ(ini.ReadString(u"APL", u"BASE", u""), Work() + u"/");
    EXPECT_TRUE(std::filesystem::is_regular_file(WorkPath("Project/proj/ini.prj")));
    EXPECT_EQ(ReadBytes(WorkPath("Project/proj/mylist.lst")), Utf16Bytes(u"9\t一覧\t売上\t1\r\n"));

    // The next start goes straight to the login, with the project chosen
    // and its kept password filled in.
    NewRun();
    ModalDriver driver;
    driver.Then<TfrmLogin>([](TfrmLogin& d) {
        EXPECT_EQ(d.lst_Project->currentRow(), 1);
        EXPECT_EQ(U16(d.lbl_NewUp->text()), u"更新");
        EXPECT_EQ(d.txt_Password->text().toStdString(), kUserPassword);
        EXPECT_TRUE(d.chk_PasswordSave->isChecked());
        d.cmd_ConnectClick();
    });
    auto window = Start(driver);
    ASSERT_TRUE(window->IsLoggedIn());
    EXPECT_EQ(U16(window->windowTitle()), u"DEMO@TESTDB - proj");
    ASSERT_EQ(window->GetObjCount(), 1);
    EXPECT_EQ(std::u16string_view(window->GetObj(0)->name), u"一覧");
    EXPECT_EQ(std::u16string_view(window->GetObj(0)->comment), u"売上");
    EXPECT_EQ(window->GetObj(0)->sqlKind, 1);
    window->close();
}

TEST_F(StartupTest, WrongPasswordKeepsTheLoginOpenAndCancelEndsWithoutSaving) {
    std::filesystem::create_directories(root_ + "/bin");
    {
        std::ofstream(root_ + "/bin/Velmo.ini") << "[APL]\nBASE_POS=1\n";
    }
    ModalDriver driver;
    driver.Then<TfrmLogin>([this](TfrmLogin& d) {
        Fill(d, u"proj", u"TESTDB", u"DEMO", "wrong", false);
        d.cmd_ConnectClick();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(U16(d.lbl_Msg->text()), u"接続に失敗しました。");
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
        EXPECT_EQ(boxes_.Last().text, u"接続できません。\nまたは参照権限がありません。");
        EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
        d.cmd_CancelClick();
    });
    auto window = Start(driver);
    EXPECT_EQ(driver.Done(), 1u);
    EXPECT_FALSE(window->IsLoggedIn());
    EXPECT_FALSE(window->isVisible());
    // Nothing of the run is saved: the ini keeps its old contents, no list is written.
    EXPECT_EQ(ReadBytes(root_ + "/bin/Velmo.ini"), "[APL]\nBASE_POS=1\n");
    EXPECT_FALSE(std::filesystem::exists(root_ + "/bin/Project/proj/mylist.lst"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/bin/Project/proj/ini.prj"));
}

TEST_F(StartupTest, StoredFolderThatIsGoneAsksAgainAndCancelEndsTheProgram) {
    {
        std::ofstream(root_ + "/bin/Velmo.ini") << "[APL]\nBASE_POS=2\nBASE=" << root_ << "/gone/\n";
    }
    ModalDriver driver;
    driver.Then<TfrmBasePath>([](TfrmBasePath& d) { d.cmd_CancelClick(); });
    auto window = Start(driver);
    EXPECT_EQ(driver.Done(), 1u);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->IsLoggedIn());
    EXPECT_EQ(ReadBytes(root_ + "/bin/Velmo.ini"), "[APL]\nBASE_POS=2\nBASE=" + root_ + "/gone/\n");
}

}  // namespace

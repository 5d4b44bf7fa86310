// A whole start of the program: working folder, login, caption, shutdown
// saves, the next start, and the windows' first size.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLayout>
#include <QListWidget>
#include <QMenuBar>
#include <QRadioButton>

#include "MainFixture.h"
#include "main/F_BasePath.h"
#include "main/F_Login.h"
#include "main/F_Main.h"
#include "sheet/F_Data.h"
#include "sqlwin/F_Sql.h"
#include "platform/IniFile.h"
#include "files/MyLog.h"

#include <QMenu>
#include <QPointer>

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
        own.sqlKind = SqlKind::Select;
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
    EXPECT_EQ(window->GetObj(0)->sqlKind, SqlKind::Select);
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

TEST_F(StartupTest, ShutdownKeepsTheFirstUsedDataWindowFreesTheUsedOnesAndDeletesTheRunsTemporarySql) {
    {
        std::ofstream(root_ + "/bin/Velmo.ini") << "[APL]\nBASE_POS=1\n";
    }
    ModalDriver driver;
    driver.Then<TfrmLogin>([](TfrmLogin& d) {
        Fill(d, u"p", u"TESTDB", u"DEMO", kUserPassword, false);
        d.cmd_ConnectClick();
    });
    auto window = Start(driver);
    ASSERT_TRUE(window->IsLoggedIn());

    // Data windows in slots 1, 2 and 4; slot 3 holds one that is no longer in use.
    std::array<QPointer<QWidget>, 5> forms;
    for (int slot : {1, 2, 3, 4}) {
        auto* form = new QWidget(window.get(), Qt::Window);
        form->setGeometry(100 + slot, 200 + slot, 300 + slot, 400 + slot);
        window->SetDataForm(slot, form);
        MyGlobal->SetWinUse(slot, slot != 3);
        forms[static_cast<std::size_t>(slot)] = form;
    }
    // Two temporary SQL names handed out in this run; a third file is not this run's.
    const std::u16string stamp = MyGlobal->GetStartTime();
    EXPECT_EQ(MyGlobal->TmpCount(1), 1);
    EXPECT_EQ(MyGlobal->TmpCount(1), 2);
    std::vector<std::u16string> tmp;
    for (int i = 1; i <= 3; ++i) {
        tmp.push_back(MakeFileName(FK_SQL, OBJ_MYSQL, u"_TMP" + stamp + u"_" + IntToU16(i)));
        std::ofstream(U16ToUtf8(tmp.back())) << "select 1 from dual";
    }
    window->close();

    EXPECT_EQ(CheckPath(tmp[0]), 0);
    EXPECT_EQ(CheckPath(tmp[1]), 0);
    EXPECT_EQ(CheckPath(tmp[2]), 1);
    EXPECT_TRUE(forms[1].isNull());
    EXPECT_TRUE(forms[2].isNull());
    EXPECT_FALSE(forms[3].isNull());
    EXPECT_TRUE(forms[4].isNull());
    InitExePathFrom(ExePath());
    CMyGlobal saved;
    saved.LoadIni();
    const FormRect r = saved.GetFormPos(3);
    EXPECT_EQ(r.left, 101);
    EXPECT_EQ(r.top, 201);
    EXPECT_EQ(r.width, 301);
    EXPECT_EQ(r.height, 401);
    EXPECT_EQ(saved.GetProjectName(), u"p");
}

TEST_F(StartupTest, LogMenuFollowsTheTraceAndStartAsksFirst) {
    InitExePathFrom(ExePath());
    TfrmMain window(nullptr, ExePath());
    SetBasePath(Work());
    window.mnuHelpLogClick();
    EXPECT_TRUE(window.mnuHelpLogStart->isEnabled());
    EXPECT_FALSE(window.mnuHelpLogStop->isEnabled());
    boxes_.Queue(IDNO);
    window.mnuHelpLogStartClick();
    EXPECT_EQ(boxes_.Last().caption, u"確認");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
    EXPECT_FALSE(IsLogOpen());
    window.mnuHelpLogStartClick();
    EXPECT_TRUE(IsLogOpen());
    window.mnuHelpLogClick();
    EXPECT_FALSE(window.mnuHelpLogStart->isEnabled());
    EXPECT_TRUE(window.mnuHelpLogStop->isEnabled());
    window.mnuHelpLogStopClick();
    EXPECT_FALSE(IsLogOpen());
}

TEST_F(StartupTest, HelpWithoutItsFileSaysSoAndKeepsTheHelpFileNameEmpty) {
    TfrmMain window(nullptr, ExePath());
    SetAppHelpFile(u"");
    window.mnuHelpHelpClick();
    // The notice names the file it looked for beside the program.
    EXPECT_EQ(boxes_.Last().text, u"ファイルが見付かりません。\n" + Utf8ToU16(root_ + "/bin/Velmo.chm"));
    EXPECT_EQ(GetAppHelpFile(), u"");
}

TEST_F(StartupTest, ProjectFolderGoesToTheShellWithoutTrailingSeparator) {
    UseWorkFolder();
    SetProjectPath(Work() + u"/Project/p");
    EXPECT_EQ(ProjectFolderForShell(), Work() + u"/Project/p");
}

TEST_F(StartupTest, BrokenOwnSqlListLinesAreSkippedLongNamesCutAndUnknownKindsNotRun) {
    UseWorkFolder();
    std::filesystem::create_directories(WorkPath("Project/p"));
    SetProjectPath(Work() + u"/Project/p");
    const std::u16string longName(80, u'名');
    std::ofstream(WorkPath("Project/p/mylist.lst"), std::ios::binary)
        << Utf16Bytes(u"9\tq1\t\t2\r\n\r\n9\t" + longName + u"\tc\r\n9\tq3\t\t7");
    TfrmMain window(nullptr, ExePath());
    SetBasePath(Work());
    SetProjectPath(Work() + u"/Project/p");
    EXPECT_EQ(window.LoadMyList(), 3);
    ASSERT_EQ(window.GetObjCount(), 3);
    EXPECT_EQ(std::u16string_view(window.GetObj(0)->name), u"q1");
    EXPECT_EQ(window.GetObj(0)->sqlKind, SqlKind::Action);
    EXPECT_EQ(window.GetObj(0)->fdLast, -1);
    EXPECT_EQ(std::u16string_view(window.GetObj(1)->name), longName.substr(0, 61));
    EXPECT_EQ(window.GetObj(1)->sqlKind, SqlKind::NotRun);
    EXPECT_EQ(std::u16string_view(window.GetObj(2)->name), u"q3");
    EXPECT_EQ(window.GetObj(2)->sqlKind, SqlKind::NotRun);
}

}  // namespace

TEST_F(StartupTest, WindowsWithAMenuBarHaveTheirDesignClientAreaBelowIt) {
    TfrmMain main(nullptr, ExePath());
    TfrmData data(&main);
    TfrmSql sql;
    struct Case {
        const char* name;
        QWidget& window;
        const QWidget& menu;
        int width, height;  // the design's client size
    };
    const Case cases[] = {
        {"main window", main, *main.menuBar(), 354, 635},
        {"data window", data, *data.menuBar(), TfrmData::kClientWidth, TfrmData::kClientHeight},
        {"SQL window", sql, *sql.MainMenu1, TfrmSql::kClientWidth, TfrmSql::kClientHeight},
    };
    for (const Case& c : cases) {
        c.window.layout()->activate();
        EXPECT_EQ(c.window.width(), c.width) << c.name;
        EXPECT_EQ(c.window.height() - c.menu.height(), c.height) << c.name;
    }
    EXPECT_EQ(data.Client->height(), TfrmData::kClientHeight);  // the sheet keeps all its rows
}

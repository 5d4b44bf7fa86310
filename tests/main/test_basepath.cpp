// The working-folder dialog and the about box.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "MainFixture.h"
#include "main/F_About.h"
#include "main/F_BasePath.h"

namespace {

TEST(ProgramFilesTest, PrefixTestWithoutLetterCaseAndEmptyMeansNotUnderIt) {
    struct Case {
        std::u16string_view path;
        std::u16string_view programFiles;
        bool under;
    };
    for (const Case& c : {Case{u"/usr/lib/velmo/", u"/usr", true}, Case{u"/USR/x", u"/usr", true},
                          Case{u"/usrdata/", u"/usr", true},  // a name that merely continues it
                          Case{u"/us", u"/usr", false}, Case{u"/opt/velmo/", u"/usr", false},
                          Case{u"/opt/velmo/", u"", false}}) {
        EXPECT_EQ(IsUnderProgramFiles(c.path, c.programFiles), c.under) << U16ToUtf8(c.path);
    }
}

class BasePathTest : public MainTest {
protected:
    void SetUp() override {
        MainTest::SetUp();
        UseWorkFolder();
        InitExePathFrom(ExePath());  // working folder = program folder, as at a first start
    }
    // Shows the dialog without its modal loop, as the start would.
    static void Show(TfrmBasePath& d) {
        d.show();
        QCoreApplication::processEvents();
    }
};

TEST_F(BasePathTest, ProgramFolderOutsideTheSystemFolderIsStoredAsMode1) {
    TfrmBasePath d;
    d.SetProgramFilesPath(u"/usr");
    Show(d);
    EXPECT_FALSE(d.IsProgramFiles());
    EXPECT_TRUE(d.rdo_PosExe->isChecked());
    EXPECT_FALSE(d.txt_PosPath->isEnabled());
    EXPECT_FALSE(d.cmd_Folder->isEnabled());
    d.cmd_OkClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(MyGlobal->GetBasePos(), 1);
    EXPECT_FALSE(MyGlobal->GetAppDataIni());
}

TEST_F(BasePathTest, ChosenFolderIsCheckedBeforeItIsStored) {
    TfrmBasePath d;
    d.SetProgramFilesPath(u"/usr");
    Show(d);
    d.rdo_PosEtc->setChecked(true);
    EXPECT_TRUE(d.txt_PosPath->isEnabled());
    struct Case {
        std::u16string path;
        std::u16string_view notice;
    };
    for (const Case& c : {Case{u"", u"フォルダを指定してください。"},
                          Case{Work() + u"/missing", u"不正なフォルダが指定されました。"},
                          Case{u"/usr", u"「Program Files」フォルダにデータは作成できません。"}}) {
        d.txt_PosPath->setText(QStr(c.path));
        boxes_.Clear();
        d.cmd_OkClick();
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, c.notice);
        EXPECT_EQ(d.GetResult(), 0);
        EXPECT_TRUE(d.isVisible());
    }
    d.txt_PosPath->setText(QStr(Work()));
    d.cmd_OkClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_EQ(MyGlobal->GetBasePos(), 2);
    EXPECT_EQ(GetBasePath(), Work() + u"/");
}

TEST_F(BasePathTest, UnderTheSystemFolderAnotherFolderIsRequiredAndTheIniMovesToTheUser) {
    // The program's folder lies under the system folder.
    const std::u16string system = Utf8ToU16(root_ + "/bin");
    TfrmBasePath d;
    d.SetProgramFilesPath(system);
    Show(d);
    EXPECT_TRUE(d.IsProgramFiles());
    EXPECT_TRUE(d.rdo_PosEtc->isChecked());
    EXPECT_TRUE(d.txt_PosPath->isEnabled());
    d.rdo_PosExe->setChecked(true);
    d.cmd_OkClick();
    EXPECT_EQ(boxes_.Last().text, u"「Program Files」フォルダにデータは作成できません。");
    EXPECT_EQ(d.GetResult(), 0);

    const std::string userIni = root_ + "/home/.config/Mirtal/Velmo/Velmo.ini";
    std::filesystem::create_directories(root_ + "/home/.config/Mirtal/Velmo");
    std::ofstream(userIni) << "[APL]\nBASE_POS=0\n";
    d.rdo_PosEtc->setChecked(true);
    d.txt_PosPath->setText(QStr(Work()));
    d.cmd_OkClick();
    EXPECT_EQ(d.GetResult(), 1);
    EXPECT_TRUE(MyGlobal->GetAppDataIni());
    EXPECT_EQ(ReadBytes(userIni), "");
    EXPECT_EQ(MyGlobal->IniPath(), Utf8ToU16(userIni));
}

TEST_F(BasePathTest, AboutBoxShowsTheWorkingFolderAndAsksForANewOneNextTime) {
    SetBasePath(Work());
    MyGlobal->SetBasePos(2);
    TfrmAbout about;
    about.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(U16(about.txt_ProjPath->text()), Work() + u"/");
    EXPECT_TRUE(about.txt_ProjPath->isReadOnly());

    boxes_.Queue(IDNO);
    about.cmd_ProjChgClick();
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation);
    EXPECT_EQ(boxes_.Last().text, u"次回起動時に作業フォルダを変更します。\nよろしいですか？");
    EXPECT_EQ(MyGlobal->GetBasePos(), 2);
    EXPECT_TRUE(about.cmd_ProjChg->isEnabled());
    boxes_.Queue(IDYES);
    about.cmd_ProjChgClick();
    EXPECT_EQ(MyGlobal->GetBasePos(), 0);
    EXPECT_FALSE(about.cmd_ProjChg->isEnabled());
    EXPECT_EQ(GetBasePath(), Work() + u"/");  // this run keeps its folder
}

}  // namespace

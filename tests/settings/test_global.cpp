#include <gtest/gtest.h>

#include <filesystem>

#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"

namespace {

// A program folder and a home folder of their own, so that "Velmo.ini" and
// its per-user copy are the test's.
class GlobalIniTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(U16ToUtf8(exe.Path()) + "bin");
        InitExePathFrom(exe.File(u"bin/Velmo"));
        std::string h = U16ToUtf8(home.Path());
        h.pop_back();
        setHome_ = std::make_unique<EnvVar>("HOME", h.c_str());
        noConfig_ = std::make_unique<EnvVar>("XDG_CONFIG_HOME", nullptr);
    }
    std::u16string ExeIni() const { return exe.File(u"bin/Velmo.ini"); }
    std::u16string UserIni() const { return home.File(u".config/Mirtal/Velmo/Velmo.ini"); }
    void MakeUserIni(std::string_view bytes) {
        std::filesystem::create_directories(U16ToUtf8(home.Path()) + ".config/Mirtal/Velmo");
        WriteBytes(UserIni(), bytes);
    }

    TestFolder exe;
    TestFolder home;
    ScriptedAnswerer boxes;

private:
    std::unique_ptr<EnvVar> setHome_;
    std::unique_ptr<EnvVar> noConfig_;
};

}  // namespace

TEST(CMyGlobal, ConstructorValues) {
    CMyGlobal g;
    EXPECT_EQ(g.GetBasePos(), 0);
    EXPECT_FALSE(g.GetAppDataIni());
    EXPECT_EQ(g.GetStartTime(), u"");
    EXPECT_EQ(g.TmpCount(0), 0);
    EXPECT_EQ(g.TmpCount(1), 1);
    EXPECT_EQ(g.TmpCount(0), 1);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(g.GetWinUse(i));
    EXPECT_EQ(g.GetFormPos(0).width, 0);
    EXPECT_EQ(g.GetWhereHeight(), 0);
    EXPECT_EQ(g.GetProjectName(), u"");
    EXPECT_EQ(g.GetViewFlags(), u"");  // the project file gives its own default
    EXPECT_TRUE(g.GetFilterObjCom() && g.GetFilterFdCom() && g.GetFilterFdAlias());
    EXPECT_EQ(g.GetLimitCu(), 15000);
    EXPECT_EQ(g.GetLimitView(), 1000);
    EXPECT_TRUE(g.GetLineCursor());
    EXPECT_EQ(g.GetEditModeKB(), 0);
    EXPECT_FALSE(g.GetEditModeOff());
    EXPECT_EQ(g.GetEditMoveRet(), 0);
    EXPECT_TRUE(g.GetEditHTextRet());
    EXPECT_EQ(g.GetExpMoziCode(), 10);
    EXPECT_EQ(g.GetEditHAliasCopy(), 1);
    EXPECT_EQ(g.GetTabSpcSu(), 4);
    EXPECT_EQ(g.GetToolOn(), 0);
    EXPECT_EQ(g.GetToolPath(), u"");
    EXPECT_TRUE(g.GetToolFmtUser() && g.GetToolFmtFdDbl() && g.GetToolFmtDdlView());
    EXPECT_FALSE(g.GetToolFmtDdlTable() || g.GetToolFmtDdlEtc());
    EXPECT_EQ(g.GetToolFmtKanmaPos(), 0);
    const std::uint32_t colors[] = {13158600, 13172735, 16777060, 47360, 15132390};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(g.GetFmtColor(i), colors[i]);
    EXPECT_EQ(g.GetFmtColor(5), 0u);
    EXPECT_EQ(g.GetFindText(), u"");
    EXPECT_TRUE(g.GetFindInSel());
    EXPECT_EQ(g.GetFindMode(), 3);
}

TEST(CMyGlobal, WidthsFlagsSlotsAndCapacities) {
    ScriptedAnswerer boxes;
    CMyGlobal g;
    g.SetFdWidth(0, 1, 3);
    EXPECT_EQ(g.GetFdWidth(0, 1), 5);
    g.SetFdWidth(1, 4, 2000);
    EXPECT_EQ(g.GetFdWidth(1, 4), 1000);
    EXPECT_EQ(g.GetFdWidth(2, 0), 64);
    EXPECT_EQ(g.GetFdWidth(0, 5), 64);
    EXPECT_EQ(g.GetFdWidth(-1, 0), 64);
    EXPECT_EQ(boxes.Count(), 0u);
    g.SetFdWidth(2, 0, 50);
    EXPECT_EQ(boxes.Last().text, u"SetFdWidth:kbが不正");
    g.SetFdWidth(0, 5, 50);
    EXPECT_EQ(boxes.Last().text, u"SetFdWidth:posが不正");
    EXPECT_EQ(boxes.Last().caption, u"注意");
    EXPECT_EQ(boxes.Count(), 2u);

    g.SetViewFlag(u"11100000001011000");
    EXPECT_TRUE(g.GetViewFlag(0));
    EXPECT_FALSE(g.GetViewFlag(3));
    EXPECT_TRUE(g.GetViewFlag(10));
    EXPECT_FALSE(g.GetViewFlag(20));
    EXPECT_FALSE(g.GetViewFlag(-1));

    g.SetWinUse(4, true);
    g.SetWinUse(5, true);  // no such slot
    EXPECT_TRUE(g.GetWinUse(4));
    EXPECT_FALSE(g.GetWinUse(5));

    g.SetFormPos(4, 1, 2, 3, 4);  // ignored
    EXPECT_EQ(g.GetFormPos(4).width, 0);

    // Texts longer than their fields are cut.
    g.SetProjectName(std::u16string(40, u'p'));
    EXPECT_EQ(g.GetProjectName().size(), 31u);
    g.SetFindText(std::u16string(100, u'f'));
    EXPECT_EQ(g.GetFindText().size(), 63u);
    g.SetStartTime(u"123456789");
    EXPECT_EQ(g.GetStartTime(), u"12345678");
    g.SetToolPath(std::u16string(300, u't'));
    EXPECT_EQ(g.GetToolPath().size(), 260u);
    g.SetViewFlag(std::u16string(50, u'1'));
    EXPECT_EQ(g.GetViewFlags().size(), 41u);
}

TEST(CMyGlobal, MoveFormOnlyWithAStoredSize) {
    CMyGlobal g;
    int moves = 0;
    FormRect got;
    auto window = [&](const FormRect& r) {
        ++moves;
        got = r;
    };
    g.MoveForm(0, window);  // nothing stored
    g.SetFormPos(1, 10, 20, 0, 300);
    g.MoveForm(1, window);  // no width
    g.SetFormPos(2, 10, 20, 400, 300);
    g.MoveForm(2, nullptr);  // no window
    g.MoveForm(7, window);   // no such slot
    EXPECT_EQ(moves, 0);
    g.MoveForm(2, window);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(got.left, 10);
    EXPECT_EQ(got.top, 20);
    EXPECT_EQ(got.width, 400);
    EXPECT_EQ(got.height, 300);
}

TEST_F(GlobalIniTest, NoIniAnywhereGivesDefaultsAndIsWrittenBesideTheProgram) {
    CMyGlobal g;
    g.LoadIni();
    EXPECT_FALSE(g.GetAppDataIni());
    EXPECT_EQ(g.GetBasePos(), 0);
    EXPECT_EQ(g.GetFdWidth(0, 0), 32);
    EXPECT_EQ(g.GetFdWidth(1, 4), 250);
    EXPECT_EQ(boxes.Count(), 0u);
    ASSERT_TRUE(g.SaveIni());
    EXPECT_EQ(CheckPath(ExeIni()), 1);
    EXPECT_EQ(CheckPath(UserIni()), 0);
}

TEST_F(GlobalIniTest, SavedValuesLoadBack) {
    TestFolder work;
    {
        CMyGlobal g;
        g.SetProjectName(u"開発");
        g.SetBasePos(2);
        ASSERT_EQ(SetBasePath(work.Path()), 0);
        g.SetWhereHeight(120);
        g.SetFormPos(0, 1, 2, 800, 600);
        g.SetFormPos(3, 5, 6, 700, 500);
        g.SetFdWidth(0, 1, 150);
        g.SetFdWidth(1, 4, 300);
        ASSERT_TRUE(g.SaveIni());
    }
    SetBasePath(u"/elsewhere");
    IniFile file(ExeIni());
    EXPECT_EQ(file.ReadString(u"APL", u"BASE", u""), work.Path());  // with its trailing '/'

    CMyGlobal g;
    g.LoadIni();
    EXPECT_EQ(g.GetProjectName(), u"開発");
    EXPECT_EQ(g.GetBasePos(), 2);
    EXPECT_EQ(GetBasePath(), work.Path());
    EXPECT_EQ(g.GetWhereHeight(), 120);
    EXPECT_EQ(g.GetFormPos(0).width, 800);
    EXPECT_EQ(g.GetFormPos(3).left, 5);
    EXPECT_EQ(g.GetFdWidth(0, 1), 150);
    EXPECT_EQ(g.GetFdWidth(1, 4), 300);
    EXPECT_EQ(g.GetFdWidth(0, 0), 32);
}

TEST_F(GlobalIniTest, StoredFolderOnlyInModeTwo) {
    CMyGlobal g;
    ASSERT_EQ(SetBasePath(u"/some/where"), 0);
    g.SetBasePos(1);
    ASSERT_TRUE(g.SaveIni());
    IniFile file(ExeIni());
    EXPECT_TRUE(file.ValueExists(u"APL", u"BASE"));
    EXPECT_EQ(file.ReadString(u"APL", u"BASE", u"x"), u"");

    // BASE is read only in mode 2.
    WriteBytes(ExeIni(), "[APL]\nBASE_POS=1\nBASE=/from/ini\n");
    InitExePathFrom(exe.File(u"bin/Velmo"));
    g.LoadIni();
    EXPECT_EQ(GetBasePath(), exe.File(u"bin/"));
    WriteBytes(ExeIni(), "[APL]\nBASE_POS=2\nBASE=/from/ini\n");
    g.LoadIni();
    EXPECT_EQ(GetBasePath(), u"/from/ini/");
    // An empty stored folder: the notice of the folder setter, folder unchanged.
    WriteBytes(ExeIni(), "[APL]\nBASE_POS=2\n");
    g.LoadIni();
    EXPECT_EQ(GetBasePath(), u"/from/ini/");
    EXPECT_EQ(boxes.Last().text, u"パス名を指定してください。");
}

TEST_F(GlobalIniTest, NegativeRectanglesAndSplitBecomeZero) {
    WriteBytes(ExeIni(),
               "[FORM]\r\nSPLIT=-3\r\n[FORM0]\r\nLEFT=-8\r\nTOP=-8\r\nWIDTH=1040\r\nHEIGHT=778\r\n"
               "[FD_WIDTH0]\r\nNO=3\r\nNAME=2000\r\n");
    CMyGlobal g;
    g.LoadIni();
    EXPECT_EQ(g.GetWhereHeight(), 0);
    FormRect r = g.GetFormPos(0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.width, 1040);
    EXPECT_EQ(r.height, 778);
    EXPECT_EQ(g.GetFdWidth(0, 0), 5);
    EXPECT_EQ(g.GetFdWidth(0, 1), 1000);
    // Widths are kept as read and written back unchanged.
    ASSERT_TRUE(g.SaveIni());
    EXPECT_EQ(IniFile(ExeIni()).ReadInteger(u"FD_WIDTH0", u"NO", 0), 3);
}

TEST_F(GlobalIniTest, PerUserCopyIsReadOnlyWithoutOneBesideTheProgram) {
    MakeUserIni("[APL]\nPROJECT_NAME=user\n");
    CMyGlobal g;
    g.LoadIni();
    EXPECT_TRUE(g.GetAppDataIni());
    EXPECT_EQ(g.GetProjectName(), u"user");
    EXPECT_EQ(g.IniPath(), UserIni());
    g.SetProjectName(u"changed");
    ASSERT_TRUE(g.SaveIni());
    EXPECT_EQ(CheckPath(ExeIni()), 0);  // saved where it was read
    EXPECT_EQ(IniFile(UserIni()).ReadString(u"APL", u"PROJECT_NAME", u""), u"changed");

    WriteBytes(ExeIni(), "[APL]\nPROJECT_NAME=beside\n");
    g.LoadIni();
    EXPECT_FALSE(g.GetAppDataIni());
    EXPECT_EQ(g.GetProjectName(), u"beside");
}

TEST_F(GlobalIniTest, FileOfTheWindowsProgramReads) {
    // ANSI code page, CR LF, any letter case.
    WriteBytes(ExeIni(), U16ToAnsi(u"[apl]\r\nproject_name=販売管理\r\nBase_Pos=1\r\n[form2]\r\nleft=100\r\n"));
    CMyGlobal g;
    g.LoadIni();
    EXPECT_EQ(g.GetProjectName(), u"販売管理");
    EXPECT_EQ(g.GetBasePos(), 1);
    EXPECT_EQ(g.GetFormPos(2).left, 100);
}

TEST_F(GlobalIniTest, FailedSaveKeepsTheOldFileAndReportsNothing) {
    WriteBytes(ExeIni(), "[APL]\nPROJECT_NAME=old\n");
    CMyGlobal g;
    g.LoadIni();
    {
        FileSizeLimit limit(40);
        EXPECT_FALSE(g.SaveIni());
    }
    EXPECT_EQ(ReadBytes(ExeIni()), "[APL]\nPROJECT_NAME=old\n");
    EXPECT_EQ(boxes.Count(), 0u);
}

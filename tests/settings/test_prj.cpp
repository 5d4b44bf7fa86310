#include <gtest/gtest.h>

#include <functional>

#include "files/CMyIni.h"
#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"
#include "platform/GccWarnings.h"

namespace {

// "ini.prj" of the default options, record by record.
const std::u16string kDefaultRecords =
    u"VIEW-VIEW_FLAG\t11100000001011000\r\n"
    u"FILTER-OBJ_COM\tT\r\n"
    u"FILTER-FD_COM\tT\r\n"
    u"FILTER-FD_ALIAS\tT\r\n"
    u"LIMIT-CU\t15000\r\n"
    u"LIMIT-VIEW\t1000\r\n"
    u"EDIT-LINE_CUR\tT\r\n"
    u"EDIT-MODE_KB\t0\r\n"
    u"EDIT-MODE_OFF\tF\r\n"
    u"EDIT-MOVE_RET\t0\r\n"
    u"EDIT-H_TEXTRET\tT\r\n"
    u"EDIT-H_ALIAS_COPY\t1\r\n"
    u"EXP-MOZI_CODE\t10\r\n"
    u"TOOL-ON\t0\r\n"
    u"TOOL-PATH\t\r\n"
    u"TOOL-FMT_USER\tT\r\n"
    u"TOOL-FMT_FD_DBL\tT\r\n"
    u"TOOL-FMT_DDL_TABLE\tF\r\n"
    u"TOOL-FMT_DDL_VIEW\tT\r\n"
    u"TOOL-FMT_DDL_ETC\tF\r\n"
    u"TOOL-FMT_KANMA_POS\t0\r\n"
    u"FMT-CR1\t13158600\r\n"
    u"FMT-CR2\t13172735\r\n"
    u"FMT-CR3\t16777060\r\n"
    u"FMT-CR4\t47360\r\n"
    u"FMT-CR5\t15132390\r\n"
    u"TAB_SPC_SU\t4\r\n";

const std::string kBom = "\xFF\xFE";

class PrjTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SetProjectPath(dir.Path()), 0); }
    std::u16string Prj() const { return dir.File(u"ini.prj"); }
    void WritePrj(std::u16string_view records, bool bom = true) {
        WriteBytes(Prj(), (bom ? kBom : std::string()) + Utf16Le(records));
    }
    // The default records with one record replaced (or removed with an empty replacement).
    static std::u16string With(std::u16string_view from, std::u16string_view to) {
        std::u16string s = kDefaultRecords;
        std::size_t p = s.find(from);
        if (p != std::u16string::npos) s.replace(p, from.size(), to);
        return s;
    }
    TestFolder dir;
    ScriptedAnswerer boxes;
};

}  // namespace

TEST_F(PrjTest, DefaultsAreWrittenByteForByte) {
    CMyGlobal g;
    g.LoadPrj();  // no file: every option its default, silently
    ASSERT_TRUE(g.SavePrj());
    EXPECT_EQ(ReadBytes(Prj()), kBom + Utf16Le(kDefaultRecords));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(PrjTest, SavedOptionsReadBack) {
    CMyGlobal g;
    g.SetViewFlag(u"10101");
    g.SetFilterObjCom(false);
    g.SetFilterFdAlias(false);
    g.SetLimitCu(0);
    g.SetLimitView(-5);
    g.SetLineCursor(false);
    g.SetEditModeKB(1);
    g.SetEditModeOff(true);
    g.SetEditMoveRet(1);
    g.SetEditHTextRet(false);
    g.SetEditHAliasCopy(0);
    g.SetExpMoziCode(0);
    g.SetToolOn(9);
    g.SetToolPath(u"/usr/bin/エディタ");
    g.SetToolFmtUser(false);
    g.SetToolFmtFdDbl(false);
    g.SetToolFmtDdlTable(true);
    g.SetToolFmtDdlView(false);
    g.SetToolFmtDdlEtc(true);
    g.SetToolFmtKanmaPos(3);
    for (int i = 0; i < 5; ++i) g.SetFmtColor(i, 0x00FF0000u + static_cast<std::uint32_t>(i));
    g.SetTabSpcSu(8);
    ASSERT_TRUE(g.SavePrj());

    CMyGlobal r;
    r.LoadPrj();
    EXPECT_EQ(r.GetViewFlags(), u"10101");
    EXPECT_FALSE(r.GetFilterObjCom());
    EXPECT_TRUE(r.GetFilterFdCom());
    EXPECT_FALSE(r.GetFilterFdAlias());
    EXPECT_EQ(r.GetLimitCu(), 0);
    EXPECT_EQ(r.GetLimitView(), -5);
    EXPECT_FALSE(r.GetLineCursor());
    EXPECT_EQ(r.GetEditModeKB(), 1);
    EXPECT_TRUE(r.GetEditModeOff());
    EXPECT_EQ(r.GetEditMoveRet(), 1);
    EXPECT_FALSE(r.GetEditHTextRet());
    EXPECT_EQ(r.GetEditHAliasCopy(), 0);
    EXPECT_EQ(r.GetExpMoziCode(), 0);
    EXPECT_EQ(r.GetToolOn(), 9);
    EXPECT_EQ(r.GetToolPath(), u"/usr/bin/エディタ");
    EXPECT_FALSE(r.GetToolFmtUser());
    EXPECT_FALSE(r.GetToolFmtFdDbl());
    EXPECT_TRUE(r.GetToolFmtDdlTable());
    EXPECT_FALSE(r.GetToolFmtDdlView());
    EXPECT_TRUE(r.GetToolFmtDdlEtc());
    EXPECT_EQ(r.GetToolFmtKanmaPos(), 3);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.GetFmtColor(i), 0x00FF0000u + static_cast<std::uint32_t>(i));
    EXPECT_EQ(r.GetTabSpcSu(), 8);
}

VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
TEST_F(PrjTest, ReadingIsForgiving) {
    struct Case {
        const char* what;
        std::u16string records;
        bool bom;
        std::function<void(const CMyGlobal&)> check;
    } cases[] = {
        {"missing LIMIT-CU: its default, later keys still read",
         With(u"LIMIT-CU\t15000\r\n", u""), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetLimitCu(), 15000); }},
        {"swapped keys: the waiting record blocks every later key",
         With(u"FILTER-OBJ_COM\tT\r\nFILTER-FD_COM\tT\r\n", u"FILTER-FD_COM\tF\r\nFILTER-OBJ_COM\tF\r\n"),
         true,
         [](const CMyGlobal& g) {
             EXPECT_TRUE(g.GetFilterObjCom());  // default
             EXPECT_FALSE(g.GetFilterFdCom());  // read
             EXPECT_TRUE(g.GetFilterFdAlias());
         }},
        {"empty values: empty text for a text, default for numbers and flags",
         With(u"VIEW-VIEW_FLAG\t11100000001011000", u"VIEW-VIEW_FLAG\t"), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetViewFlags(), u""); }},
        {"flags T, F and anything else",
         With(u"FILTER-OBJ_COM\tT", u"FILTER-OBJ_COM\tF"), true,
         [](const CMyGlobal& g) { EXPECT_FALSE(g.GetFilterObjCom()); }},
        {"an empty line ends the reading",
         With(u"LIMIT-VIEW\t1000\r\n", u"\r\nLIMIT-VIEW\t1\r\n"), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetLimitView(), 1000); }},
        {"a value holding a TAB ends the reading",
         With(u"TOOL-PATH\t\r\n", u"TOOL-PATH\ta\tb\r\n"), true,
         [](const CMyGlobal& g) {
             EXPECT_EQ(g.GetToolPath(), u"");
             EXPECT_EQ(g.GetLimitCu(), 15000);
         }},
        {"no byte-order mark", With(u"TAB_SPC_SU\t4", u"TAB_SPC_SU\t2"), false,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetTabSpcSu(), 2); }},
        {"two byte-order marks: both skipped, the first key read",
         u"\uFEFF" + With(u"VIEW-VIEW_FLAG\t11100000001011000", u"VIEW-VIEW_FLAG\t1"), true,
         [](const CMyGlobal& g) {
             EXPECT_EQ(g.GetViewFlags(), u"1");
             EXPECT_EQ(g.GetTabSpcSu(), 4);
         }},
        {"numbers stop at the first other character",
         With(u"LIMIT-CU\t15000", u"LIMIT-CU\t  -12abc"), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetLimitCu(), -12); }},
        {"a number without digits is 0", With(u"LIMIT-CU\t15000", u"LIMIT-CU\tabc"), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetLimitCu(), 0); }},
        {"a value beyond the field is cut",
         With(u"VIEW-VIEW_FLAG\t11100000001011000", u"VIEW-VIEW_FLAG\t" + std::u16string(60, u'1')), true,
         [](const CMyGlobal& g) { EXPECT_EQ(g.GetViewFlags().size(), 41u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WritePrj(c.records, c.bom);
        CMyGlobal g;
        g.SetLimitCu(-1);  // loading replaces every option
        g.LoadPrj();
        c.check(g);
    }
    // The rest of the table: the key after the missing one is still read.
    WritePrj(With(u"LIMIT-CU\t15000\r\nLIMIT-VIEW\t1000", u"LIMIT-VIEW\t7"));
    CMyGlobal g;
    g.LoadPrj();
    EXPECT_EQ(g.GetLimitView(), 7);

    // Flag "x" gives the default; the ones after it are still read.
    WritePrj(With(u"EDIT-MODE_OFF\tF", u"EDIT-MODE_OFF\tx").replace(kDefaultRecords.find(u"EDIT-H_TEXTRET\tT"),
                                                                       16, u"EDIT-H_TEXTRET\tF"));
    g.LoadPrj();
    EXPECT_FALSE(g.GetEditModeOff());
    EXPECT_FALSE(g.GetEditHTextRet());
    EXPECT_EQ(boxes.Count(), 0u);
}
VELMO_STRING_COPY_WARNINGS_ON

TEST_F(PrjTest, CMyIniStates) {
    CMyIni ini;
    EXPECT_EQ(ini.State(), 0);
    EXPECT_NE(ini.OpenRead(dir.File(u"none.prj")), 0);
    EXPECT_EQ(ini.State(), -1);
    EXPECT_EQ(ini.ReadString(u"A", u"d"), u"d");
    ini.Close();

    WritePrj(u"A\t1\r\nX\t2\r\nB\t3\r\n");
    CMyIni r;
    ASSERT_EQ(r.OpenRead(Prj()), 0);
    EXPECT_EQ(r.State(), 1);
    EXPECT_EQ(r.ReadInt(u"A", 0), 1);
    EXPECT_EQ(r.State(), 1);
    EXPECT_EQ(r.ReadInt(u"B", 0), 0);  // X waits
    EXPECT_EQ(r.State(), 2);
    EXPECT_EQ(r.ReadInt(u"X", 0), 2);  // the waiting record answers its own key
    EXPECT_EQ(r.ReadInt(u"B", 0), 3);
    EXPECT_EQ(r.ReadInt(u"C", 9), 9);  // end of file
    EXPECT_EQ(r.State(), 0);
    r.Close();
}

TEST_F(PrjTest, ValuesCannotSplitARecord) {
    CMyGlobal g;
    g.SetToolPath(u"/opt/ed\titor\r\nLIMIT-CU\t1");
    g.SetLimitCu(77);
    ASSERT_TRUE(g.SavePrj());
    CMyGlobal r;
    r.LoadPrj();
    EXPECT_EQ(r.GetToolPath(), u"/opt/ed");
    EXPECT_EQ(r.GetLimitCu(), 77);
    EXPECT_EQ(r.GetFmtColor(4), 15132390u);  // every later key still read
}

TEST_F(PrjTest, FailedSaveKeepsTheOldFile) {
    CMyGlobal g;
    ASSERT_TRUE(g.SavePrj());
    std::string before = ReadBytes(Prj());
    g.SetLimitCu(1);
    {
        FileSizeLimit limit(100);
        EXPECT_FALSE(g.SavePrj());
    }
    EXPECT_EQ(ReadBytes(Prj()), before);

    // A project folder that is gone: nothing written, nothing reported.
    ASSERT_EQ(SetProjectPath(dir.File(u"gone")), 0);
    EXPECT_FALSE(g.SavePrj());
    EXPECT_EQ(boxes.Count(), 0u);
}

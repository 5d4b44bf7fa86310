#include <gtest/gtest.h>

#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "platform/CMyFile.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GccWarnings.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

const std::u16string kTooLong = u"名前が長すぎます。";

std::string Show(std::u16string_view s) { return U16ToUtf8(s); }

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitExePathFrom(u"/opt/velmo/Velmo");
        ASSERT_EQ(SetProjectPath(u"/p"), 0);
    }
    ScriptedAnswerer boxes;
    FixedClock clock{LocalTime{2010, 5, 3, 14, 5, 9, 0}};
};

}  // namespace

TEST_F(PathsTest, MakeFileNameTable) {
    const std::u16string longFolder = u"/" + std::u16string(238, u'd');  // 240 units with its '/'
    const std::u16string n130(130, u'a');
    const std::u16string pair = u"\U0001F600";
    const std::u16string kanji81(81, u'表');
    const std::u16string folder150 = u"/" + std::u16string(149, u'f');
    const std::u16string name60(60, u'T');
    struct Case {
        int kind;
        OBJ_TYPE type;
        std::u16string name;
        std::u16string path;     // expected result
        std::u16string notice = {};  // expected notice ("" for none)
        std::u16string folder = {};  // project folder ("" for "/p")
    } cases[] = {
        // Prefix by object kind for kind 0.
        {0, 0, u"EMP", u"/p/TABLE_EMP.sql"},
        {0, 1, u"V", u"/p/VIEW_V.sql"},
        {0, 2, u"S", u"/p/SYNONYM_S.sql"},
        {0, 9, u"q", u"/p/MY_q.sql"},
        {0, 30, u"K", u"/p/PACKAGE_K.sql"},
        {0, 31, u"a/b", u"/p/PACKAGEBODY_a／b.sql"},
        {0, 32, u"K", u"/p/PROCEDURE_K.sql"},
        {0, 33, u"K", u"/p/FUNCTION_K.sql"},
        {0, 39, u"K", u"/p/PKG_K.sql"},
        {0, 40, u"K", u"/p/INDEX_K.sql"},
        {0, 41, u"K", u"/p/CLUSTER_K.sql"},
        {0, 42, u"K", u"/p/SEQUENCE_K.sql"},
        {0, 43, u"K", u"/p/DBLINK_K.sql"},
        {0, 44, u"K", u"/p/TRIGGER_K.sql"},
        {0, 70, u"K", u"/p/CTL_K.sql"},
        {0, 71, u"K", u"/p/TB_SQL_K.sql"},
        {0, 72, u"K", u"/p/VI_SQL_K.sql"},
        {0, 99, u"K", u"/p/_ETC_K.sql"},
        {0, 5, u"K", u"/p/_ETC_K.sql"},
        {0, -1, u"K", u"/p/_ETC_K.sql"},
        {0, 9, u"*依存情報", u"/p/MY_＊依存情報.sql"},
        // Prefix and suffix by file kind.
        {1, 0, u"EMP", u"/p/_FD_EMP.fd"},
        {2, 0, u"TAB1", u"/p/_OD_TAB1.od"},
        {3, 0, u"EMP", u"/p/_FD_EMP.fd2"},
        {4, 0, u"SQL_SAVE", u"/p/_TMP_SQL_SAVE.tmp"},
        {5, 0, u"", u"/p/databak"},
        {5, 1, u"", u"/p/simple_dmp"},
        {5, 2, u"X", u"/p/X"},
        {6, 0, u"EMP", u"/p/databak/EMP20100503.txt"},
        {7, 0, u"EMP", u"/p/databak/EMP20100503140509.txt"},
        {8, 0, u"ini.prj", u"/p/ini.prj"},
        {9, 0, u"EMP", u"/p/simple_dmp/EMP.lst"},
        {10, 0, u"EMP", u"/p/simple_dmp/EMP.log"},
        {11, 0, u"EMP", u"/p/simple_dmp/EMP20100503140509.dmp"},
        {12, 0, u"EMP.dmp", u"/p/simple_dmp/EMP.dmp"},
        {13, 0, u"EMP", u"/p/EMP", u"CMyFileエラー未定義の処理です。"},
        // Every character a file name cannot hold becomes its full-width form.
        {8, 0, u"a\\b/c:d*e?f\"g<h>i|j,k;l", u"/p/a￥b／c：d＊e？f”g＜h＞i｜j，k；l"},
        {8, 0, u"表 .x", u"/p/表 .x"},
        // The safe name holds at most 130 units; a surrogate pair is not split.
        {8, 0, n130, u"/p/" + n130},
        {8, 0, n130 + u"b", u"/p/" + n130, kTooLong},
        {8, 0, std::u16string(85, u'/'), u"/p/" + std::u16string(85, u'／')},  // 255 bytes
        {8, 0, n130.substr(1) + pair, u"/p/" + n130.substr(1), kTooLong},
        // The file's own name takes at most 255 UTF-8 bytes ("TABLE_" 6 + 81 x 3 + ".sql" 4 = 253);
        // a folder in the prefix does not count; both cuts give one notice.
        {0, 0, std::u16string(100, u'表'), u"/p/TABLE_" + kanji81 + u".sql", kTooLong},
        {6, 0, std::u16string(100, u'表'), u"/p/databak/" + kanji81 + u"20100503.txt", kTooLong},
        {0, 0, std::u16string(131, u'表'), u"/p/TABLE_" + kanji81 + u".sql", kTooLong},
        // The whole path + 2 must stay below 260 units, else no path at all: the
        // bare name would land in the process's current folder.
        {0, 0, u"nnnnnnn", longFolder + u"/TABLE_nnnnnnn.sql", u"", longFolder},   // 257 + 2
        {0, 0, u"nnnnnnnn", u"", kTooLong, longFolder},                           // 258 + 2
        {0, 0, u"nnnnnnn:", u"", kTooLong, longFolder},
        {0, 0, name60, folder150 + u"/TABLE_" + name60 + u".sql", u"", folder150},
        {11, 0, name60, folder150 + u"/simple_dmp/" + name60 + u"20100503140509.dmp", u"", folder150},
        {7, 0, name60 + name60, u"", kTooLong, folder150},
        // A saved SQL's key of 84 CJK characters: "MY_" + 82 x 3 + ".sql" = 253 bytes.
        {0, 9, std::u16string(84, u'表'), u"/p/MY_" + std::u16string(82, u'表') + u".sql", kTooLong},
        // Names that would reach above the folder or cut the path short.
        {8, 0, u"../x", u"/p/..／x"},
        {0, 0, u"..", u"/p/TABLE_...sql"},
        {8, 0, u"..", u""},
        {5, 2, u".", u""},
        {12, 0, u"..", u""},
        {8, 0, u"a\x01b", u""},
        {0, 0, std::u16string(u"a\0/b", 4), u""},
        {1, 0, u"line\nbreak", u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.type) + " " + Show(c.name));
        ASSERT_EQ(SetProjectPath(c.folder.empty() ? u"/p" : c.folder), 0);
        boxes.Clear();
        EXPECT_EQ(MakeFileName(c.kind, c.type, c.name), c.path);
        if (c.notice.empty()) {
            EXPECT_EQ(boxes.Count(), 0u);
        } else {
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Last().text, c.notice);
            EXPECT_EQ(boxes.Last().caption, u"注意");
            EXPECT_EQ(boxes.Last().style, MsgStyle::OkExclamation);
        }
    }
}

TEST_F(PathsTest, SettingFolders) {
    EXPECT_EQ(GetExePath(), u"/opt/velmo/");
    EXPECT_EQ(SetBasePath(u"/work"), 0);
    EXPECT_EQ(GetBasePath(), u"/work/");
    EXPECT_EQ(SetBasePath(u"/work/"), 0);
    EXPECT_EQ(GetBasePath(), u"/work/");
    EXPECT_EQ(boxes.Count(), 0u);

    struct Bad {
        std::u16string path;
        std::u16string text;
    } bad[] = {
        {u"", u"パス名を指定してください。"},
        {u"/" + std::u16string(249, u'x'), u"パス名が長すぎます。"},  // 250 + 10 reaches 260
    };
    for (const Bad& b : bad) {
        boxes.Clear();
        EXPECT_EQ(SetBasePath(b.path), -1);
        EXPECT_EQ(SetProjectPath(b.path), -1);
        EXPECT_EQ(GetBasePath(), u"/work/");
        EXPECT_EQ(GetProjectPath(), u"/p/");
        ASSERT_EQ(boxes.Count(), 2u);
        EXPECT_EQ(boxes.Last().text, b.text);
        EXPECT_EQ(boxes.Last().caption, u"注意");
    }
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    std::u16string longest = u"/" + std::u16string(248, u'x');  // 249 + 10 = 259
    EXPECT_EQ(SetBasePath(longest), 0);
    EXPECT_EQ(GetBasePath(), longest + u"/");
}
    VELMO_STRING_COPY_WARNINGS_ON

TEST_F(PathsTest, InitExePathSetsAllThreeFolders) {
    EXPECT_EQ(InitExePathFrom(u"/opt/ベルモ/Velmo"), u"/opt/ベルモ/");
    EXPECT_EQ(GetExePath(), u"/opt/ベルモ/");
    EXPECT_EQ(GetBasePath(), u"/opt/ベルモ/");
    EXPECT_EQ(GetProjectPath(), u"/opt/ベルモ/");
    // The real executable: this test program's own folder.
    std::u16string project = InitExePath();
    EXPECT_FALSE(project.empty());
    EXPECT_EQ(project.back(), u'/');
    EXPECT_EQ(CheckPath(project), 2);
}

TEST_F(PathsTest, JoiningAFolderAndAName) {
    ASSERT_EQ(SetBasePath(u"/b"), 0);
    EXPECT_EQ(GetExeFilePath(u"Velmo.ini"), u"/opt/velmo/Velmo.ini");
    EXPECT_EQ(GetBaseFilePath(u""), u"/b/");
    EXPECT_EQ(GetBaseFilePath(u"Velmo.log"), u"/b/Velmo.log");
    EXPECT_EQ(boxes.Count(), 0u);

    std::u16string name(257, u'n');  // "/b/" + 257 = 260: too long, refused
    EXPECT_EQ(GetBaseFilePath(name), u"");
    EXPECT_EQ(boxes.Last().text, u"ファイル名が長すぎます。");
    EXPECT_EQ(GetBaseFilePath(std::u16string(260, u'n')), u"");
    EXPECT_EQ(boxes.Count(), 2u);
}

TEST(Paths, SetFileExt) {
    struct Case {
        std::u16string path;
        int replace;
        std::u16string result;
    } cases[] = {
        {u"report", 0, u"report.txt"},
        {u"report.csv", 0, u"report.csv"},
        {u"report.csv", 1, u"report.txt"},
        {u"/home/my.dir/report", 0, u"/home/my.dir/report.txt"},
        {u"/home/my.dir/report.a.b", 1, u"/home/my.dir/report.a.txt"},
        {u".profile", 0, u".profile.txt"},  // the first character is not looked at
        {u"", 0, u".txt"},
    };
    for (Case c : cases) {
        SetFileExt(c.path, u".txt", c.replace);
        EXPECT_EQ(c.path, c.result);
    }
}

TEST(Paths, GetFileName) {
    EXPECT_EQ(CMyFile::GetFileName(u"/a/b.txt"), u"b.txt");
    EXPECT_EQ(CMyFile::GetFileName(u"C:b.txt"), u"b.txt");
    EXPECT_EQ(CMyFile::GetFileName(u"b.txt"), u"b.txt");
    EXPECT_EQ(CMyFile::GetFileName(u"/a/"), u"");
}

TEST(Paths, CheckPath) {
    TestFolder dir;
    WriteBytes(dir.File(u"f"), "x");
    EXPECT_EQ(CheckPath(u""), 0);
    EXPECT_EQ(CheckPath(dir.File(u"missing")), 0);
    EXPECT_EQ(CheckPath(dir.File(u"f")), 1);
    EXPECT_EQ(CheckPath(dir.Path()), 2);
}

TEST(Paths, SpecialFolders) {
    TestFolder home;
    std::string h = U16ToUtf8(home.Path());
    h.pop_back();
    EnvVar setHome("HOME", h.c_str());
    EnvVar noConfig("XDG_CONFIG_HOME", nullptr);
    std::u16string hu = Utf8ToU16(h);

    // Without a user-dirs file the usual folders of the home folder.
    EXPECT_EQ(GetSpecialPath(0), hu + u"/Desktop");
    EXPECT_EQ(GetSpecialPath(4), hu + u"/Documents");
    EXPECT_EQ(GetSpecialPath(5), u"/usr");
    EXPECT_EQ(GetSpecialPath(6), hu + u"/.config");
    EXPECT_EQ(GetSpecialPath(7), hu + u"/.config/Mirtal/Velmo");
    EXPECT_EQ(GetSpecialPath(7, u"Velmo.ini"), hu + u"/.config/Mirtal/Velmo/Velmo.ini");
    EXPECT_EQ(GetSpecialPath(2), u"");
    EXPECT_EQ(GetSpecialPath(8), u"");
    EXPECT_EQ(GetSpecialPath(-1), u"");

    std::filesystem::create_directories(h + "/.config");
    WriteBytes(hu + u"/.config/user-dirs.dirs",
               "# comment\nXDG_DESKTOP_DIR=\"$HOME/デスクトップ\"\nXDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
    EXPECT_EQ(GetSpecialPath(0), hu + u"/デスクトップ");
    EXPECT_EQ(GetSpecialPath(4, u"a.txt"), u"/srv/docs/a.txt");  // one trailing '/' removed

    EnvVar config("XDG_CONFIG_HOME", "/cfg/");
    EXPECT_EQ(GetSpecialPath(6), u"/cfg");
    EXPECT_EQ(GetSpecialPath(7), u"/cfg/Mirtal/Velmo");
    // Relative config homes are ignored, as XDG says.
    EnvVar relative("XDG_CONFIG_HOME", "cfg");
    EXPECT_EQ(GetSpecialPath(6), hu + u"/.config");
}

TEST_F(PathsTest, LongestSafeNamesCanBeSaved) {
    TestFolder dir;
    ASSERT_EQ(SetProjectPath(dir.Path()), 0);
    ASSERT_TRUE(MakeFolder(dir.File(u"databak")));
    const std::u16string name(kMaxSafeName, u'表');
    for (int kind : {FK_SQL, FK_LAYOUT, FK_BACKUP_TIME}) {
        SCOPED_TRACE(kind);
        const std::u16string path = MakeFileName(kind, OBJ_MYSQL, name);
        ASSERT_FALSE(path.empty());
        CMyFile out;
        ASSERT_EQ(out.Open(path, CMyFile::kWrite, CMyFile::kCodeUnicode), 0);
        out.WriteText(u"保存");
        ASSERT_TRUE(out.Close());
        CMyFile in;
        ASSERT_EQ(in.Open(path, CMyFile::kRead, CMyFile::kCodeUnicode), 0);
        ASSERT_EQ(in.ReadLine(0), 1);
        EXPECT_EQ(in.GetField(0), u"保存");
    }
}

#include <gtest/gtest.h>

#include "files/TestFolder.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

namespace {

const char kWindowsIni[] =
    "; written by hand\r\n"
    "[apl]\r\n"
    "Project_Name = 開発 \r\n"
    "BASE_POS=2\r\n"
    "BASE=\"C:\\Work\\ \"\r\n"
    "base_pos=1\r\n"
    "\r\n"
    "[FORM0]\r\n"
    "LEFT=-8\r\n"
    "junk line\r\n"
    "TOP= 12 \r\n"
    "[APL]\r\n"
    "OTHER=x\r\n";

}  // namespace

TEST(IniFile, WindowsRulesForReading) {
    TestFolder dir;
    // The same file as the Windows program writes it (CP932), as UTF-16LE with
    // its mark, and as UTF-8 with and without a mark: all read alike.
    std::u16string text = Utf8ToU16(kWindowsIni);
    std::string encodings[] = {
        U16ToAnsi(text),
        std::string("\xFF\xFE") + Utf16Le(text),
        U16ToUtf8(text),
        std::string("\xEF\xBB\xBF") + U16ToUtf8(text),
        // Marks added twice by an editor.
        std::string("\xFF\xFE\xFF\xFE") + Utf16Le(text),
        std::string("\xEF\xBB\xBF\xEF\xBB\xBF") + U16ToUtf8(text),
        std::string("\xEF\xBB\xBF\xFF\xFE") + Utf16Le(u"\uFEFF" + text),
    };
    for (const std::string& bytes : encodings) {
        WriteBytes(dir.File(u"Velmo.ini"), bytes);
        IniFile ini(dir.File(u"Velmo.ini"));
        EXPECT_EQ(ini.ReadString(u"APL", u"PROJECT_NAME", u"d"), u"開発");  // case, blanks
        EXPECT_EQ(ini.ReadInteger(u"APL", u"BASE_POS", 0), 2);               // the first one wins
        EXPECT_EQ(ini.ReadString(u"APL", u"BASE", u""), u"C:\\Work\\ ");     // quotes dropped
        EXPECT_EQ(ini.ReadString(u"APL", u"OTHER", u"d"), u"d");            // second [APL] unseen
        EXPECT_EQ(ini.ReadInteger(u"form0", u"left", 0), -8);
        EXPECT_EQ(ini.ReadInteger(u"FORM0", u"TOP", 0), 12);
        EXPECT_EQ(ini.ReadInteger(u"FORM0", u"WIDTH", 7), 7);
        EXPECT_EQ(ini.ReadString(u"NONE", u"X", u"def"), u"def");
        EXPECT_TRUE(ini.SectionExists(u"Form0"));
        EXPECT_FALSE(ini.ValueExists(u"FORM0", u"junk line"));
    }
}

TEST(IniFile, MissingFileGivesDefaults) {
    TestFolder dir;
    IniFile ini(dir.File(u"none.ini"));
    EXPECT_EQ(ini.ReadString(u"APL", u"PROJECT_NAME", u"p"), u"p");
    EXPECT_EQ(ini.ReadInteger(u"APL", u"BASE_POS", 3), 3);
    EXPECT_FALSE(ini.SectionExists(u"APL"));
}

TEST(IniFile, IntegersOrTheDefault) {
    TestFolder dir;
    WriteBytes(dir.File(u"a.ini"),
               "[S]\na=12\nb= -8 \nc=0x10\nd=$FF\ne=abc\nf=99999999999\ng=\nh=12px\ni=-2147483648\nj=+7\n");
    IniFile ini(dir.File(u"a.ini"));
    struct Case {
        const char16_t* key;
        int value;
    } cases[] = {{u"a", 12}, {u"b", -8}, {u"c", 16}, {u"d", 255}, {u"e", 5}, {u"f", 5},
                 {u"g", 5},  {u"h", 5},  {u"i", -2147483647 - 1}, {u"j", 7}, {u"z", 5}};
    for (const Case& c : cases) EXPECT_EQ(ini.ReadInteger(u"S", c.key, 5), c.value) << U16ToUtf8(c.key);
}

TEST(IniFile, WritingKeepsWhatItDoesNotChange) {
    TestFolder dir;
    std::u16string path = dir.File(u"Velmo.ini");
    WriteBytes(path, "; note\r\n[APL]\r\nproject_name=old\r\nUNKNOWN=1\r\n\r\n[FORM]\r\nSPLIT=3\r\n");
    IniFile ini(path);
    ini.WriteString(u"APL", u"PROJECT_NAME", u"新");   // the existing key, whatever its case
    ini.WriteInteger(u"APL", u"BASE_POS", 2);          // a new key after the section's last key
    ini.WriteInteger(u"FD_WIDTH0", u"NO", 32);         // a new section at the end
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadBytes(path),
              "; note\n[APL]\nPROJECT_NAME=新\nUNKNOWN=1\nBASE_POS=2\n\n[FORM]\nSPLIT=3\n[FD_WIDTH0]\nNO=32\n");

    IniFile again(path);
    EXPECT_EQ(again.ReadString(u"APL", u"PROJECT_NAME", u""), u"新");
    EXPECT_EQ(again.ReadInteger(u"APL", u"BASE_POS", 0), 2);
    EXPECT_EQ(again.ReadInteger(u"FD_WIDTH0", u"NO", 0), 32);
}

TEST(IniFile, ValuesRoundTrip) {
    TestFolder dir;
    std::u16string path = dir.File(u"v.ini");
    const std::u16string values[] = {u"", u" lead", u"trail ", u"\"quoted\"", u"'q'", u"a=b;c", u"/home/u/作業/"};
    {
        IniFile ini(path);
        for (std::size_t i = 0; i < std::size(values); ++i) ini.WriteString(u"S", IntToU16(static_cast<long long>(i)), values[i]);
        ASSERT_TRUE(ini.UpdateFile());
    }
    IniFile ini(path);
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(ini.ReadString(u"S", IntToU16(static_cast<long long>(i)), u"?"), values[i]) << i;
}

TEST(IniFile, LineBreakCannotAddKeys) {
    TestFolder dir;
    std::u16string path = dir.File(u"v.ini");
    {
        IniFile ini(path);
        ini.WriteString(u"APL", u"BASE", u"/tmp/x\n[APL]\nBASE_POS=1");
        ini.WriteInteger(u"APL", u"BASE_POS", 2);
        ASSERT_TRUE(ini.UpdateFile());
    }
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString(u"APL", u"BASE", u""), u"/tmp/x");
    EXPECT_EQ(ini.ReadInteger(u"APL", u"BASE_POS", 0), 2);
}

TEST(IniFile, FailedSaveKeepsTheOldFile) {
    TestFolder dir;
    std::u16string path = dir.File(u"Velmo.ini");
    WriteBytes(path, "[APL]\nBASE_POS=1\n");
    IniFile ini(path);
    ini.WriteString(u"APL", u"PROJECT_NAME", std::u16string(100, u'p'));
    {
        FileSizeLimit limit(32);
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(ReadBytes(path), "[APL]\nBASE_POS=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(U16ToUtf8(dir.Path())),
                            std::filesystem::directory_iterator()),
              1);  // no temporary file left behind
}

TEST(IniFile, FileWithTwoMarksKeepsWhatWasWritten) {
    TestFolder dir;
    const std::u16string path = dir.File(u"Velmo.ini");
    WriteBytes(path, "\xEF\xBB\xBF\xEF\xBB\xBF[APL]\r\nBASE_POS=1\r\n[FORM0]\r\nLEFT=3\r\n[APL]\r\nBASE_POS=0\r\n");
    {
        IniFile ini(path);
        ini.WriteInteger(u"APL", u"BASE_POS", 2);
        ASSERT_TRUE(ini.UpdateFile());
    }
    IniFile again(path);
    EXPECT_EQ(again.ReadInteger(u"APL", u"BASE_POS", -1), 2);
    EXPECT_EQ(again.ReadInteger(u"FORM0", u"LEFT", -1), 3);
    EXPECT_EQ(again.Text().find(u'\uFEFF'), std::u16string::npos);
}

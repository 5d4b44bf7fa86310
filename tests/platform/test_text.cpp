#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

TEST(Text, Utf8RoundTripAndInvalidInput) {
    std::u16string s = u"表ソースA\U0001F600";
    EXPECT_EQ(Utf8ToU16(U16ToUtf8(s)), s);
    EXPECT_EQ(Utf8ToU16("\xE3\x81"), u"\uFFFD\uFFFD");  // truncated sequence
    EXPECT_EQ(Utf8ToU16("\xC0\xAF"), u"\uFFFD\uFFFD");  // overlong form
}

TEST(Text, Cp932ConvertsAndMarksUnmappable) {
    EXPECT_EQ(U16ToAnsi(u"ab"), "ab");
    EXPECT_EQ(U16ToAnsi(u"表"), "\x95\x5C");
    EXPECT_EQ(U16ToAnsi(u"ｱ"), "\xB1");
    // One '?' per character CP932 cannot hold, also for a surrogate pair.
    EXPECT_EQ(U16ToAnsi(u"a\u00E9b\U0001F600c"), "a?b?c");
    // Lone surrogates and runs longer than the converter's buffer.
    EXPECT_EQ(U16ToAnsi(std::u16string(u"表\xD800x\xDC00")), "\x95\x5C?x?");
    std::u16string longText(5000, u'表');
    longText += u"\u00E9z";
    std::string longAnsi = U16ToAnsi(longText);
    ASSERT_EQ(longAnsi.size(), 10002u);
    EXPECT_EQ(longAnsi.substr(9998), "\x95\x5C?z");
    EXPECT_EQ(AnsiToU16("\x95\x5C" "a\xB1"), u"表aｱ");
    EXPECT_EQ(AnsiLength(u"表a"), 3u);
}

TEST(Text, ColumnsByEastAsianWidth) {
    struct Case {
        std::u16string text;
        int columns;
    } cases[] = {{u"abc", 3}, {u"表", 2}, {u"ｱ", 1}, {u"Ａ", 2}, {u"○", 2}, {u"", 0}, {u"\U00020000", 2}};
    for (const auto& c : cases) EXPECT_EQ(TextColumns(c.text), c.columns) << U16ToUtf8(c.text);
}

TEST(Text, UpperCasingKeepsLength) {
    EXPECT_EQ(UpperStr(u"abcß表ａ"), u"ABCß表Ａ");
    EXPECT_EQ(CompareNoCase(u"user_tables", u"USER_TABLES"), 0);
    EXPECT_LT(CompareNoCase(u"A", u"b"), 0);
}

TEST(Text, IntegerParsingNeverOverflows) {
    EXPECT_EQ(U16ToInt(u"  -42x"), -42);
    EXPECT_EQ(U16ToInt(u""), 0);
    EXPECT_EQ(U16ToInt(u"99999999999999999999"), 2147483647);
    EXPECT_EQ(U16ToInt(u"-99999999999999999999"), -2147483647 - 1);
}

TEST(MsgBoxEntry, ScriptedAnswererRecordsAndAnswers) {
    ScriptedAnswerer answers;
    answers.Queue(IDNO);
    EXPECT_EQ(MsgBox(u"確認", u"よろしいですか？", MsgStyle::YesNoQuestion), IDNO);
    EXPECT_EQ(MsgBox(u"確認", u"本当に？", MsgStyle::YesNoExclamation), IDNO);  // default of that style
    EXPECT_EQ(MsgBox(u"確認", u"続けますか？", MsgStyle::YesNoQuestion), IDYES);
    ASSERT_EQ(answers.Count(), 3u);
    EXPECT_EQ(answers.Boxes()[0].text, u"よろしいですか？");
    EXPECT_EQ(answers.Last().style, MsgStyle::YesNoQuestion);
}

TEST(ClockStamp, FixedFormats) {
    FixedClock clock({2026, 3, 4, 5, 6, 7, 0});
    LocalTime t = Now();
    EXPECT_EQ(StampDateTime(t), u"2026/03/04 05:06:07");
    EXPECT_EQ(StampDate(t), u"20260304");
    EXPECT_EQ(StampTime(t), u"050607");
}

TEST(SaveFileTest, FailedSaveLeavesOldFileWhole) {
    std::string dir = testing::TempDir() + "savefile";
    MakeFolder(Utf8ToU16(dir));
    std::u16string path = Utf8ToU16(dir + "/a.txt");
    {
        SaveFile f;
        ASSERT_TRUE(f.Open(path));
        f.Write("old", 3);
        ASSERT_TRUE(f.Commit());
    }
    {
        SaveFile f;
        ASSERT_TRUE(f.Open(path));
        f.Write("new but abandoned", 17);
    }  // not committed
    FILE* fp = fopen((dir + "/a.txt").c_str(), "rb");
    ASSERT_NE(fp, nullptr);
    char buf[32] = {};
    size_t n = fread(buf, 1, sizeof buf, fp);
    fclose(fp);
    EXPECT_EQ(std::string(buf, n), "old");
    EXPECT_EQ(PathKind(Utf8ToU16(dir)), 2);
    EXPECT_EQ(PathKind(path), 1);
}

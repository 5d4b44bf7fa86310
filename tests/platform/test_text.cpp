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

// ASCII runs of every length before and after each kind of sequence, so that
// every way a run ends (a whole word, a short tail, a tail read again as the
// last word) meets every kind of character; the letters vary so a unit
// written one place off shows. Appended after a prefix that stays.
TEST(Text, Utf8ToU16AroundAsciiRuns) {
    struct Case {
        const char* utf8;
        std::u16string_view utf16;
    };
    const Case middles[] = {
        {"", u""},
        {"\xC3\xA9", u"\u00E9"},                        // two bytes
        {"\xE6\x97\xA5\xE6\x9C\xAC", u"日本"},          // three bytes each
        {"\xF0\x9F\x98\x80", u"\U0001F600"},             // four bytes: a surrogate pair
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},             // the last code point
        {"\xFF", u"\uFFFD"},                             // never a lead byte
        {"\x80\xBF", u"\uFFFD\uFFFD"},                  // continuation bytes alone
        {"\xE3\x81", u"\uFFFD\uFFFD"},                  // cut short (then ASCII follows, or the end)
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},       // a surrogate's code point
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},       // overlong in three bytes
        {"\xF0\x82\x82\xAC", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong
    };
    const auto letters = [](std::size_t n, char from) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(from + i % 26);
        return s;
    };
    for (const Case& m : middles) {
        for (std::size_t before = 0; before <= 40; ++before) {
            for (std::size_t after = 0; after <= 40; ++after) {
                const std::string a = letters(before, 'a'), b = letters(after, 'A');
                std::u16string want = u"前" + AsciiToU16(a);
                want += m.utf16;
                want += AsciiToU16(b);
                std::u16string got = u"前";
                AppendUtf8ToU16(got, a + m.utf8 + b);
                ASSERT_EQ(got, want) << m.utf8 << " between " << before << " and " << after;
            }
        }
    }
    // Texts longer than the stack's room, with a character at every offset of a word.
    for (std::size_t at = 250; at <= 270; ++at) {
        const std::string head = letters(at, 'a');
        EXPECT_EQ(Utf8ToU16(head + "\xE6\x97\xA5" + letters(300, 'A')),
                  AsciiToU16(head) + u"日" + AsciiToU16(letters(300, 'A')));
    }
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

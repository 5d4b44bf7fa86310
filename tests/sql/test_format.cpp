#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "SqlTestUtil.h"
#include "support/TestFiles.h"

namespace {

std::string Replace(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

// The formatted text, one output line per "\n"; line breaks inside a comment
// or quoted text come out as "\n" too.
std::string Format(const std::string& utf8) {
    std::string out;
    for (const auto& line : FormatLines(Utf8ToU16(utf8))) out += line + "\n";
    return Replace(out, "\r\n", "\n");
}

}  // namespace

// Golden pairs: tests/sql/data/format/NAME.sql formats to NAME.out, whether
// its lines end with CR LF (as the editor gives them) or LF.
TEST(SqlFormat, GoldenFiles) {
    const std::filesystem::path dir = std::filesystem::path(VELMO_TEST_DATA) / "format";
    int pairs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".sql") continue;
        std::filesystem::path expectedPath = entry.path();
        expectedPath.replace_extension(".out");
        const std::string input = ReadFileBytes(entry.path());
        const std::string expected = ReadFileBytes(expectedPath);
        EXPECT_EQ(Format(Replace(input, "\n", "\r\n")), expected) << entry.path();
        EXPECT_EQ(Format(input), expected) << entry.path() << " (LF)";
        ++pairs;
    }
    EXPECT_GE(pairs, 1);
}

TEST(SqlFormat, CountsStatementsAsItMeetsThem) {
    CMySqlAnalyze a;
    a.SetText(u"select 1 from dual; insert into t values (1); update t set a = 1; delete from t;",
              CMyWord::kKeepComments);
    a.Reset();
    while (a.NextFormatLine()) {
    }
    EXPECT_EQ(a.GetCount(1), 1);
    EXPECT_EQ(a.GetCount(2), 1);
    EXPECT_EQ(a.GetCount(3), 1);
    EXPECT_EQ(a.GetCount(4), 1);
    EXPECT_EQ(a.GetErrCode(), 0);
}

// The formatter keeps every word: the formatted text splits into the same
// words and, blanks and line breaks aside, holds the same characters.
TEST(SqlFormat, KeepsEveryWord) {
    const std::u16string texts[] = {
        u"select a.b, v$x, :x, &y, 'it''s', q'[a']', N'n', 1.5e-3 from t where a != 1 and x in (1, f(2, g(3)), -- c\r\n"
        u"4) or y = (select max(z) from u); insert into t (a) values (sysdate); /* end */",
        // '#' in a name after a VAR date value, closed or left open on its line
        u"VAR X = #2024/01/01#;\r\nselect emp#no from t where emp#no = &X;",
        u"VAR X = #2024/01/01;\r\nselect emp#no from t",
        u"VAR X = #2024/01/01\r\nselect emp#no, a#b#c from t",
        u"VAR X = #\r\nselect emp#no from t",
    };
    auto noBlanks = [](std::u16string_view s) {
        std::u16string out;
        for (char16_t c : s)
            if (c != u' ' && c != u'\r' && c != u'\n') out += c;
        return out;
    };
    for (const std::u16string& text : texts) {
        CMyWord before;
        before.Split(text);
        std::u16string formatted;
        for (const auto& line : FormatLines(text)) formatted += Utf8ToU16(line) + u"\r\n";
        CMyWord after;
        after.Split(formatted);
        EXPECT_EQ(WordsOf(after), WordsOf(before)) << U16ToUtf8(formatted);
        EXPECT_EQ(noBlanks(formatted), noBlanks(text)) << U16ToUtf8(formatted);
        if (text.find(u"emp#no") != std::u16string::npos) {
            EXPECT_NE(formatted.find(u"emp#no"), std::u16string::npos) << U16ToUtf8(formatted);
        }
    }
}

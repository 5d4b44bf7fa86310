// The data window's command texts: how a clipboard text is pasted, and the
// column lists and statements of the information queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DataCmdText.h"
#include "platform/Text.h"

namespace {

TEST(DataCmdText, ThePasteScanDecidesBetweenACellAJobAndRecords) {
    struct Case {
        std::u16string text;
        PasteKind kind;
        std::u16string after;  // the text as pasted
    };
    const std::u16string s200(200, u'a'), s201(201, u'a');
    const Case cases[] = {
        {u"abc", PasteKind::Value, u"abc"},
        {u"abc\r\n", PasteKind::Value, u"abc"},
        {u"abc\r", PasteKind::Value, u"abc"},
        {u"a\tb", PasteKind::Values, u"a\tb"},
        {u"12\" pipe\r\n", PasteKind::Value, u"12\" pipe"},     // a quote inside a value opens nothing
        {u"5\" disk\r\n6\" tape", PasteKind::Records, u"5\" disk\r\n6\" tape"},
        {u"a\tb\r\n", PasteKind::Values, u"a\tb\r\n"},
        {u"a\r\nb", PasteKind::Records, u"a\r\nb"},
        {u"\"x\r\ny\"", PasteKind::Values, u"\"x\r\ny\""},       // a line end inside quotes is no record end
        {u"\"a\"\"\r\nb\"\r\nc", PasteKind::Records, u"\"a\"\"\r\nb\"\r\nc"},
        {s200 + u"\r\n", PasteKind::Value, s200},
        {s201, PasteKind::Values, s201},
    };
    for (const Case& c : cases) {
        std::u16string text = c.text;
        EXPECT_EQ(ScanPasteText(text), c.kind) << U16ToUtf8(c.text);
        EXPECT_EQ(text, c.after) << U16ToUtf8(c.text);
    }
}

TEST(DataCmdText, InformationQueriesListTheColumnsWithin200Characters) {
    const std::vector<std::u16string> one{u"DEPT_CD"};
    const InfoColumnList single = MakeInfoColumnList(one);
    EXPECT_FALSE(single.cut);
    EXPECT_EQ(MakeGroupSql(u"EMP", single.text, false),
              u"select DEPT_CD, count(*) as cu\r\n from EMP\r\n group by DEPT_CD\r\n order by DEPT_CD\r\n");
    EXPECT_EQ(MakeGroupSql(u"EMP", single.text, true),
              u"select DEPT_CD, count(*) as cu\r\n from EMP\r\n group by DEPT_CD\r\n having count(*) > 1 "
              u"\r\n order by DEPT_CD\r\n");
    const std::vector<std::u16string> items{MakeMinMaxItem(u"min", u"A"), MakeMinMaxItem(u"min", u"B")};
    EXPECT_EQ(MakeMinMaxSql(u"T", MakeInfoColumnList(items).text), u"select min(A) as minA,min(B) as minB \r\n from T\r\n");

    // Three names of 90 characters: the first two fit (90 + 90), the third does not.
    const std::vector<std::u16string> wide{std::u16string(90, u'A'), std::u16string(90, u'B'), std::u16string(90, u'C')};
    const InfoColumnList list = MakeInfoColumnList(wide);
    EXPECT_TRUE(list.cut);
    EXPECT_EQ(list.text, wide[0] + u"," + wide[1]);
}

}  // namespace

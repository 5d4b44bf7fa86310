// Filter lines: when a condition applies, the ORDER BY text, sort keys read
// back, and the list as the filter window writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/ConditionList.h"

namespace {

void Fill(ConditionList& list, std::initializer_list<std::u16string_view> lines) {
    list.Clear();
    for (auto l : lines) list.SetStr(list.GetCount(), l);
}

TEST(ConditionList, WhenAConditionApplies) {
    struct Case {
        std::vector<std::u16string_view> lines;
        bool applies;
    };
    const Case cases[] = {
        {{}, false},
        {{u"DEPTNO = 10"}, true},
        {{u"--&&SQLSORT,1"}, false},
        {{u"--&&SQLSORT,2 desc", u"  and X = 1"}, true},
        {{u"-- a comment", u"   -- another"}, false},
        {{u"--&&SQLFULLDATA", u"DEPTNO = 10"}, false},
        {{u"DEPTNO = 10", u"--&&SQLFULLDATA"}, false},
        {{u"  --&&SQLFULLDATA", u"DEPTNO = 10"}, true},  // the switch counts only at the line start
        {{u"--&&SQLFULLDATAX", u"DEPTNO = 10"}, true},
        {{u"", u"   "}, false},                           // blank lines hold no condition
        {{u"", u"A = 1", u""}, true},
    };
    for (const Case& c : cases) {
        ConditionList list;
        for (auto l : c.lines) list.SetStr(list.GetCount(), l);
        EXPECT_EQ(ConditionApplies(&list), c.applies) << c.lines.size() << " lines";
    }
    EXPECT_FALSE(ConditionApplies(nullptr));
}

TEST(ConditionList, OrderByText) {
    EXPECT_EQ(OrderByText(nullptr), u"");
    ConditionList none, one, bare;
    Fill(none, {u"A = 1"});
    EXPECT_EQ(OrderByText(&none), u"");
    Fill(one, {u"--&&SQLFULLDATA", u"--&&SQLSORT,2,1 desc", u"A = 1"});
    EXPECT_EQ(OrderByText(&one), u"2,1 desc");  // whether or not the condition applies
    Fill(bare, {u"--&&SQLSORT"});
    EXPECT_EQ(OrderByText(&bare), u"");
}

TEST(ConditionList, SortKeysReadBack) {
    struct Case {
        std::u16string_view line;
        int columns;
        std::vector<SqlSortKey> keys;
    };
    const Case cases[] = {
        {u"--&&SQLSORT,3,1 desc", 3, {{3, false}, {1, true}}},
        {u"--&&SQLSORT,2 desc,5", 3, {{2, true}}},   // 5 is beyond the columns
        {u"--&&SQLSORT,1", 3, {{1, false}}},
        {u"--&&SQLSORT,2 , 1", 3, {{2, false}, {1, false}}},
        {u"--&&SQLSORT,0,1", 3, {}},
        {u"--&&SQLSORT,x", 3, {}},
        {u"--&&SQLSORT", 3, {}},
        {u"--&&SQLSORT,99999999999999999999", 3, {}},
        {u"A = 1", 3, {}},
        {u"--&&SQLSORT,1,1,1,1,1,1,1,1,1,1,1,1", 3,
         std::vector<SqlSortKey>(10, SqlSortKey{1, false})},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadSortKeys(c.line, c.columns), c.keys) << c.line.size();
}

TEST(ConditionList, WrittenListReadsBack) {
    const std::vector<SqlSortKey> keys = {{3, false}, {1, true}};
    EXPECT_EQ(MakeSortLine(keys), u"--&&SQLSORT,3,1 desc");
    const std::vector<std::u16string> where = {u"    \"A\" = 1", u"", u"and B = 'x'"};
    ConditionList list;
    Fill(list, {u"old line"});
    ASSERT_EQ(WriteConditionList(list, true, keys, where), 0);
    ASSERT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetStr(0), u"--&&SQLFULLDATA");
    EXPECT_EQ(list.GetStr(1), u"--&&SQLSORT,3,1 desc");
    EXPECT_EQ(list.GetStr(4), u"and B = 'x'");
    EXPECT_FALSE(ConditionApplies(&list));
    EXPECT_EQ(ReadSortKeys(&list, 3), keys);
    EXPECT_EQ(ConditionTextLines(&list), where);

    ASSERT_EQ(WriteConditionList(list, false, {}, where), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_TRUE(ConditionApplies(&list));
    EXPECT_TRUE(ReadSortKeys(&list, 3).empty());
    EXPECT_TRUE(IsDirectiveLine(u"  --&&SQLSORT,1"));
    EXPECT_FALSE(IsDirectiveLine(u"-- note"));
}

}  // namespace

// The Japanese locale's text order: letter case ignored, hyphens and
// apostrophes set aside, and one order from comparisons and from sort keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Collation.h"
#include "platform/Text.h"

namespace {

std::string Key(std::u16string_view t) {
    std::string k;
    AppendLocaleSortKey(k, t);
    return k;
}

// Each group holds texts that compare equal; the groups stand in ascending order.
const std::vector<std::vector<std::u16string>> kOrder = {
    {u""},
    {u"1"},
    {u"10"},  // no numeric order: "10" before "2"
    {u"2"},
    {u"a", u"A"},
    {u"A_B", u"a_b"},  // the underscore counts, below every letter
    {u"AB", u"ab", u"ＡＢ"},  // full-width letters with their half-width forms
    {u"A-B", u"a-b"},  // the hyphen is set aside: after "AB", before "AC"
    {u"AC"},
    {u"b", u"B", u"ｂ"},
    {u"x"},
    {u"-x"},
    {u"x'"},
    {u"y"},
    {u"あ", u"ア"},
    {u"い"},
    {u"漢"},
};

TEST(Collation, TableOfCasesFixesTheOrder) {
    std::vector<std::u16string> all;
    for (const auto& group : kOrder) all.insert(all.end(), group.begin(), group.end());
    for (std::size_t gi = 0; gi < kOrder.size(); ++gi) {
        for (std::size_t gj = 0; gj < kOrder.size(); ++gj) {
            for (const std::u16string& a : kOrder[gi]) {
                for (const std::u16string& b : kOrder[gj]) {
                    const int want = (gi > gj) - (gi < gj);
                    const int got = CompareLocaleNoCase(a, b);
                    EXPECT_EQ((got > 0) - (got < 0), want) << U16ToUtf8(a) << " / " << U16ToUtf8(b);
                    const int byKey = Key(a).compare(Key(b));
                    EXPECT_EQ((byKey > 0) - (byKey < 0), want) << "keys " << U16ToUtf8(a) << " / " << U16ToUtf8(b);
                }
            }
        }
    }
    EXPECT_TRUE(EqualsLocaleNoCase(u"Name", u"NAME"));
    EXPECT_FALSE(EqualsLocaleNoCase(u"NAME", u"NAME_"));
}

TEST(Collation, WithLetterCaseLowerCaseComesFirst) {
    const std::u16string_view order[] = {u"a", u"A", u"A_B", u"a-b", u"b", u"B", u"x", u"-x"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i)
        EXPECT_LT(CompareLocale(order[i], order[i + 1]), 0) << U16ToUtf8(order[i]) << " / " << U16ToUtf8(order[i + 1]);
    EXPECT_EQ(CompareLocale(u"名前", u"名前"), 0);
}

TEST(Collation, KeysStandBackToBackAndInvertToDescending) {
    // Two columns' keys one after the other: the first column decides, then the second.
    auto row = [](std::u16string_view c1, std::u16string_view c2, bool desc1) {
        std::string k = Key(c1);
        if (desc1)
            for (char& ch : k) ch = static_cast<char>(~ch);
        return k + Key(c2);
    };
    EXPECT_LT(row(u"a", u"z", false), row(u"ab", u"a", false));
    EXPECT_LT(row(u"x", u"b", false), row(u"-x", u"a", false));  // "-x" after "x" whatever follows
    EXPECT_LT(row(u"ab", u"z", true), row(u"a", u"a", true));
    EXPECT_LT(row(u"B", u"a", true), row(u"b", u"b", true));  // equal first keys: the second decides
}

}  // namespace

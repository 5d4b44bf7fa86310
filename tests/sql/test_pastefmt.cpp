// The formatted paste's items: one per clipboard line, cut at the item
// length, quoted or bare.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Text.h"
#include "sql/PasteFmt.h"

TEST(PasteFmtText, ItemsPerLineWithCutsQuotesAndLineEnds) {
    const std::u16string x1200(1200, u'x');
    const std::u16string x498(498, u'x');
    struct Case {
        std::u16string text;
        bool quote;
        std::u16string items;
    };
    const std::vector<Case> cases = {
        {u"a\r\nb", true, u"  'a'\r\n, 'b'\r\n"},
        {u"a\r\nb", false, u"  a\r\n, b\r\n"},
        {u"a\rb\nc\r\nd", false, u"  a\r\n, b\r\n, c\r\n, d\r\n"},
        {u"a\r\n\r\nb", true, u"  'a'\r\n, ''\r\n, 'b'\r\n"},
        {u"a\r\n", true, u"  'a'\r\n"},
        {u"\n", false, u"  \r\n"},
        {u"O'Brien", true, u"  'O''Brien'\r\n"},
        {u"O'Brien", false, u"  O'Brien\r\n"},
        {x1200, true,
         u"  '" + x498 + u"'\r\n, '" + x498 + u"'\r\n, '" + std::u16string(204, u'x') + u"'\r\n"},
        {x1200, false,
         u"  " + x498 + u"x\r\n, " + x498 + u"x\r\n, " + std::u16string(202, u'x') + u"\r\n"},
        // A line of exactly one item takes its line end along.
        {x498 + u"\r\nb", true, u"  '" + x498 + u"'\r\n, 'b'\r\n"},
        // The cut counts the line's characters; the doubled quote stays inside.
        {std::u16string(497, u'x') + u"'yy", true,
         u"  '" + std::u16string(497, u'x') + u"'''\r\n, 'yy'\r\n"},
        // A surrogate pair whose second half would pass the cut goes whole
        // into the next item.
        {std::u16string(497, u'a') + u"\U00020BB7", true,
         u"  '" + std::u16string(497, u'a') + u"'\r\n, '\U00020BB7'\r\n"},
        {std::u16string(498, u'a') + u"\U00020BB7b", false,
         u"  " + std::u16string(498, u'a') + u"\r\n, \U00020BB7b\r\n"},
        {std::u16string(496, u'a') + u"\U00020BB7", true,
         u"  '" + std::u16string(496, u'a') + u"\U00020BB7'\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakePasteFmtText(c.text, c.quote), c.items) << U16ToUtf8(c.text.substr(0, 20)) << " " << c.quote;
}

// The detail pane's cache apart from the window: records pointing into the
// text pool, aliases rewritten in place, the filter, the size column and the
// copied names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FdCache.h"
#include "model/CMyLine.h"
#include "platform/Text.h"

namespace {

// A cache of three columns after the preview records: name, comment, alias.
struct Cache {
    CMyLine cache, pool;
    Cache() {
        EXPECT_TRUE(ResetFdCache(cache, pool));
        Add(u"EMP_NO", u"社員番号", u"");
        Add(u"EMP_NAME", u"", u"full");
        Add(u"DEPT_CD", u"部署", u"");
    }
    void Add(std::u16string_view name, std::u16string_view comment, std::u16string_view alias) {
        FD_REC rec;
        rec.name = AddPoolText(pool, name);
        rec.comment = comment.empty() ? 0 : AddPoolText(pool, comment);
        SetPoolAlias(pool, rec, alias);
        cache.Add(&rec, static_cast<int>(sizeof rec));
    }
    std::vector<int> Filter(std::u16string_view text, bool byComment, bool byAlias) const {
        std::vector<int> visible;
        FilterFd(cache, pool, kFdPreviewRows, cache.GetCount() - 1,
                 FdFilter{UpperStr(text), byComment, byAlias}, visible);
        return visible;
    }
};

TEST(FdCache, RecordsPointIntoThePoolAndAnAliasIsRewrittenInPlace) {
    Cache c;
    ASSERT_EQ(c.cache.GetCount(), kFdPreviewRows + 3);
    EXPECT_EQ(FdAt(c.cache, 0)->comment, 1);  // a preview record shows pool entry 1
    const FD_REC* first = FdAt(c.cache, kFdPreviewRows);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c.pool.GetStr(first->name), u"EMP_NO");
    EXPECT_EQ(first->name, kFdFirstPoolText);
    EXPECT_EQ(FdAt(c.cache, c.cache.GetCount()), nullptr);
    c.cache.Add("x", 1);  // an item too short for a record
    EXPECT_EQ(FdAt(c.cache, c.cache.GetCount() - 1), nullptr);

    FD_REC* named = FdAt(c.cache, kFdPreviewRows + 1);
    const int aliasIndex = named->alias;
    const int poolSize = c.pool.GetCount();
    SetPoolAlias(c.pool, *named, u"new\talias\r\n");
    EXPECT_EQ(named->alias, aliasIndex);  // rewritten, not appended
    EXPECT_EQ(c.pool.GetCount(), poolSize);
    EXPECT_EQ(c.pool.GetStr(aliasIndex), u"newalias");
    SetPoolAlias(c.pool, *named, u"\r\n");  // nothing left: cleared
    EXPECT_EQ(named->alias, 0);
    EXPECT_EQ(CleanAlias(std::u16string(250, u'a')).size(), kFdAliasChars);
}

TEST(FdCache, TheFilterMatchesNamesAndWhenAskedCommentsAndAliases) {
    Cache c;
    const int first = kFdPreviewRows;
    struct Case {
        const char* what;
        std::u16string_view text;
        bool byComment, byAlias;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {"no text: all", u"", false, false, {first, first + 1, first + 2}},
        {"a name, typed in lower case", u"emp", false, false, {first, first + 1}},
        {"a comment, not asked", u"部署", false, false, {}},
        {"a comment, asked", u"部署", true, false, {first + 2}},
        {"an alias, not asked", u"full", false, false, {}},
        {"an alias, asked", u"full", false, true, {first + 1}},
        {"no record has it", u"ZZZ", true, true, {}},
    };
    for (const Case& t : cases) EXPECT_EQ(c.Filter(t.text, t.byComment, t.byAlias), t.rows) << t.what;
}

TEST(FdCache, SizeColumnAndCopiedNames) {
    struct Size {
        std::u16string_view type;
        int length, scale;
        std::u16string_view text;
    };
    for (const Size& s : {Size{u"NUMBER", 10, 2, u"10,2"}, Size{u"NUMBER", 10, 0, u"10"},
                          Size{u"VARCHAR2", 40, 0, u"40"}, Size{u"NUMBER", 0, 0, u""},
                          Size{u"DATE", 7, 0, u""}, Size{u"TIMESTAMP(6)", 11, 6, u""}})
        EXPECT_EQ(FdSizeText(s.type, s.length, s.scale), s.text) << U16ToUtf8(s.type);

    struct Copy {
        int mode;
        std::u16string_view alias, text;
    };
    for (const Copy& c : {Copy{0, u"no", u"EMP_NO"}, Copy{1, u"no", u"EMP_NO_no"}, Copy{1, u"", u"EMP_NO"},
                          Copy{2, u"no", u", EMP_NO as EMP_NO_no"}, Copy{2, u"", u", EMP_NO"}})
        EXPECT_EQ(FdCopyText(c.mode, u"EMP_NO", c.alias), c.text) << c.mode << U16ToUtf8(c.alias);
}

}  // namespace

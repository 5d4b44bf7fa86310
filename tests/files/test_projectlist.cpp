// "projct.lst": project names, kept passwords, damaged files.
#include <gtest/gtest.h>

#include "files/ProjectList.h"
#include "files/ProjectListItems.h"
#include "files/TestFolder.h"
#include "platform/Text.h"

namespace {

TEST(ProjectNameTest, NamesThatWouldLeaveTheProjectFolderAreRefused) {
    struct Case {
        std::u16string_view name;
        bool valid;
    };
    for (const Case& c : {Case{u"demo", true}, Case{u"日本語 名前", true}, Case{u"a.b", true}, Case{u"..a", true},
                          Case{u"", false}, Case{u".", false}, Case{u"..", false}, Case{u"../x", false},
                          Case{u"a/b", false}, Case{u"a\\b", false}, Case{u"a\tb", false}, Case{u"a\x7f", false}}) {
        EXPECT_EQ(IsValidProjectName(c.name), c.valid) << U16ToUtf8(c.name);
    }
}

class ProjectListTest : public ::testing::Test {
protected:
    TestFolder folder_;
    // The sealing key lives here, not in the user's own folder.
    const std::u16string keys_ = folder_.File(u"keys");
};

TEST_F(ProjectListTest, KeptPasswordIsSealedAndReadBackOldClearTextIsReadAndWrittenSealed) {
    const std::u16string path = folder_.File(u"projct.lst");
    const std::string foreign =
        OldProjectItem(u"win", u"ORCL", u"SCOTT", u"") + Utf16Le(u"AQAAANCMnd8BFdERjHoAwE") + std::string(2, '\0');
    WriteProjectList(path, {OldProjectItem(u"old", u"ORCL", u"SCOTT", u"clearpw"), foreign});

    ProjectList list(keys_);
    list.Load(path);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0).password, u"clearpw");
    EXPECT_EQ(list.Get(0).userId, u"SCOTT");
    // A password protected some other way reads as none kept.
    EXPECT_EQ(list.Get(1).projectName, u"win");
    EXPECT_EQ(list.Get(1).password, u"");

    ASSERT_TRUE(list.Save(path));
    const std::string bytes = ReadBytes(path);
    EXPECT_EQ(bytes.find(Utf16Le(u"clearpw")), std::string::npos);
    // and is written back as it was.
    EXPECT_NE(bytes.find(Utf16Le(u"AQAAANCMnd8BFdERjHoAwE")), std::string::npos);
    ProjectList again(keys_);
    again.Load(path);
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.Get(0).password, u"clearpw");
    EXPECT_EQ(again.Get(0).netService, u"ORCL");
    // The first three fields keep their places for older readers.
    EXPECT_EQ(bytes.substr(10, 6), Utf16Le(u"old"));
}

TEST_F(ProjectListTest, MissingOrBrokenFileIsAnEmptyList) {
    ProjectList list(keys_);
    list.Load(folder_.File(u"none.lst"));
    EXPECT_EQ(list.GetCount(), 0);
    WriteBytes(folder_.File(u"bad.lst"), std::string_view("LI\x01\0\0\0\xff\xff\xff\x7f", 10));
    list.Load(folder_.File(u"bad.lst"));
    EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace

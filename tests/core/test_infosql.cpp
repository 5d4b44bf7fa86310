// The main window's ready-made dictionary queries, byte for byte against the
// files in data/infosql; a name is a literal with its quotes doubled.
#include <gtest/gtest.h>

#include <string>

#include "core/InfoSql.h"
#include "platform/Text.h"
#include "support/TestFiles.h"

namespace {

std::u16string Expected(const std::string& name) {
    return Utf8ToU16(ReadFileBytes(std::string(VELMO_TEST_DATA) + "/infosql/" + name));
}

TEST(InfoSqlText, EveryInformationItemHasItsText) {
    for (int tag : {50, 40, 0, 52, 53, 54, 55, 56, 100, 42, 41})
        EXPECT_EQ(MakeInfoSql(tag), Expected("tag" + std::to_string(tag) + ".sql")) << tag;
    EXPECT_EQ(MakeInfoSql(1), u"");
}

TEST(InfoSqlText, DependencyAndColumnListTextsQuoteTheName) {
    EXPECT_EQ(MakeDependSql(u"EMP_PKG"), Expected("depend_EMP_PKG.sql"));
    EXPECT_EQ(MakeFieldListSql(u"EMP", false), Expected("fields_EMP.sql"));
    EXPECT_EQ(MakeFieldListSql(u"ITEM", false), Expected("fields_ITEM.sql"));
    EXPECT_EQ(MakeFieldListSql(u"ITEM", true), Expected("fields_synonym_ITEM.sql"));
    EXPECT_NE(MakeDependSql(u"O'X").find(u" where NAME = 'O''X'\r\n"), std::u16string::npos);
    EXPECT_NE(MakeDependSql(u"O'X").find(u" where REFERENCED_NAME = 'O''X'\r\n"), std::u16string::npos);
    EXPECT_NE(MakeFieldListSql(u"O'X", false).find(u"TABLE_NAME = 'O''X'\r\n"), std::u16string::npos);
    EXPECT_NE(MakeFieldListSql(u"O'X", true).find(u"SYNONYM_NAME = 'O''X'\r\n"), std::u16string::npos);
}

}  // namespace

#include "orastore/OraScript.h"

#include <gtest/gtest.h>

TEST(OraScript, SplitsAtLineEndSemicolonsAndSlashLines) {
    const char* script =
        "REM demo\r\n"
        "set echo off\n"
        "create table T (\n"
        "  A varchar2(10) -- a ; in a comment\n"
        ");\n"
        "insert into T values ('x;\n"
        "y');\n"
        "insert into T values ('/'); -- trailing comment\n"
        "create or replace procedure P is\n"
        "begin\n"
        "  null;\n"
        "end;\n"
        "/\n"
        "select * from T\n"
        "/\n"
        "\n"
        "delete from T";
    const std::vector<OraScriptStatement> s = SplitOraScript(script);
    ASSERT_EQ(s.size(), 6u);
    EXPECT_EQ(s[0].line, 3);
    EXPECT_EQ(s[0].text, "create table T (\n  A varchar2(10) -- a ; in a comment\n)");
    EXPECT_EQ(s[1].text, "insert into T values ('x;\ny')");
    EXPECT_EQ(s[2].text, "insert into T values ('/')");
    EXPECT_EQ(s[3].line, 9);
    EXPECT_EQ(s[3].text, "create or replace procedure P is\nbegin\n  null;\nend;\n");
    EXPECT_EQ(s[4].text, "select * from T\n");
    EXPECT_EQ(s[5].line, 17);
    EXPECT_EQ(s[5].text, "delete from T\n");
}

TEST(OraScript, JunkNeverBreaksTheSplitter) {
    for (const char* junk : {"", ";", "/", "'", "'/\n/\n", "/*\n/\n", "begin", ";;;\n;\n", "\"a;\n"}) {
        const std::vector<OraScriptStatement> s = SplitOraScript(junk);
        for (const OraScriptStatement& st : s) EXPECT_FALSE(st.text.empty());
    }
}

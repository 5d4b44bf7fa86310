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

TEST(OraScript, SqlPlusLinesBetweenStatementsAreSkippedWithANote) {
    const char* script =
        "SET DEFINE OFF\n"
        "PROMPT loading\n"
        "WHENEVER SQLERROR EXIT FAILURE\n"
        "COLUMN name FORMAT a20\n"
        "begin\n"
        "  insert into T values ('set x;');\n"
        "  insert into T values (q'[;\n"
        "]');\n"
        "end;\n"
        "/\n"
        "define x = 1\n"
        "insert into T values (/* set\n"
        "   ; */ 2);\n"
        "spool off\n"
        "exit\n";
    std::vector<OraScriptNote> notes;
    const std::vector<OraScriptStatement> s = SplitOraScript(script, &notes);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].line, 5);
    EXPECT_EQ(s[0].text, "begin\n  insert into T values ('set x;');\n  insert into T values (q'[;\n]');\nend;\n");
    EXPECT_EQ(s[1].line, 12);
    EXPECT_EQ(s[1].text, "insert into T values (/* set\n   ; */ 2)");
    std::string lines;
    for (const OraScriptNote& n : notes) lines += std::to_string(n.line) + ":" + n.text + "|";
    EXPECT_EQ(lines, "1:SET DEFINE OFF|2:PROMPT loading|3:WHENEVER SQLERROR EXIT FAILURE|4:COLUMN name FORMAT a20|"
                     "11:define x = 1|14:spool off|15:exit|");
}

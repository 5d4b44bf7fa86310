// The console tools' launch: the program by provider, the arguments, and the
// private script that carries the login.
#include "dbclient/ToolLaunch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Text.h"
#include "support/TestFiles.h"

namespace {

std::string Read(const std::u16string& path) { return ReadFileBytes(U16ToUtf8(path)); }

TEST(ToolLaunch, SqlPlusStartsWithNologAndAPrivateScript) {
    ToolScratch scratch;
    struct Case {
        std::string_view provider;
        std::u16string_view password, file;
        std::u16string program;
        std::string script;
    };
    const Case cases[] = {
        {"embedded", u"tiger;pw'1", u"/p/proj/PROCEDURE_P.sql", u"/opt/velmo/velmo_sqlplus",
         "CONNECT DEMO/\"tiger;pw'1\"@DEMO\n@/p/proj/PROCEDURE_P.sql\n"},
        // A blank in the file name: quoted for the client.
        {"odbc", u"p@s/s w", u"/p/my proj/TB_EMP.sql", u"sqlplus",
         "CONNECT DEMO/\"p@s/s w\"@DEMO\n@\"/p/my proj/TB_EMP.sql\"\n"},
        // A password the client cannot quote is left to its prompt.
        {"embedded", u"a\"b", u"/p/x.sql", u"/opt/velmo/velmo_sqlplus", "CONNECT DEMO@DEMO\n@/p/x.sql\n"},
    };
    for (const Case& c : cases) {
        const std::optional<ToolLaunch> launch =
            SqlPlusLaunch(c.provider, u"/opt/velmo/", scratch, u"DEMO", c.password, u"DEMO", c.file);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->program, c.program);
        ASSERT_EQ(launch->arguments.size(), 2u);
        EXPECT_EQ(launch->arguments[0], u"/nolog");
        EXPECT_EQ(launch->arguments[1], u"@" + launch->credentialsFile);
        EXPECT_EQ(Read(launch->credentialsFile), c.script);
        struct stat st {};
        ASSERT_EQ(stat(U16ToUtf8(launch->credentialsFile).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    struct stat folder {};
    ASSERT_EQ(stat(U16ToUtf8(scratch.Folder()).c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    const std::string path = U16ToUtf8(scratch.Folder());
    scratch.Clear();
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ToolLaunch, ExportAndImportTakeAPrivateParameterFile) {
    ToolScratch scratch;
    const std::optional<std::vector<std::u16string>> exp =
        ExportParameters(u"/p/my proj/simple_dmp/T20240101000000.dmp", u"T", u"/p/my proj/simple_dmp/T.log");
    const std::optional<std::vector<std::u16string>> imp =
        ImportParameters(u"/p/simple_dmp/T20240101000000.dmp", u"demo", u"T", u"/p/simple_dmp/T.log");
    ASSERT_TRUE(exp && imp);
    struct Case {
        std::string_view provider;
        ConsoleTool tool;
        std::vector<std::u16string> parameters;
        std::u16string program;
        std::string file;
    };
    const Case cases[] = {
        {"embedded", ConsoleTool::Export, *exp, u"/opt/velmo/velmo_exp",
         "userid=DEMO/\"tiger;pw'1 x\"@DEMO\nfile=\"/p/my proj/simple_dmp/T20240101000000.dmp\"\nrows=y\n"
         "tables=(\"T\")\nlog=\"/p/my proj/simple_dmp/T.log\"\n"},
        {"odbc", ConsoleTool::Import, *imp, u"imp",
         "userid=DEMO/\"tiger;pw'1 x\"@DEMO\nfile=\"/p/simple_dmp/T20240101000000.dmp\"\nfromuser=demo\n"
         "touser=demo\nignore=y\ntables=(\"T\")\nlog=\"/p/simple_dmp/T.log\"\n"},
    };
    for (const Case& c : cases) {
        const std::optional<ToolLaunch> launch = DumpToolLaunch(c.provider, u"/opt/velmo", scratch, c.tool, u"DEMO",
                                                                u"tiger;pw'1 x", u"DEMO", c.parameters);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->program, c.program);
        EXPECT_EQ(launch->arguments, std::vector<std::u16string>{u"parfile=" + launch->credentialsFile});
        EXPECT_EQ(Read(launch->credentialsFile), c.file);
        struct stat st {};
        ASSERT_EQ(stat(U16ToUtf8(launch->credentialsFile).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // A value that a parameter file cannot hold is not written at all.
    EXPECT_FALSE(ExportParameters(u"/p/a\"b.dmp", u"T", u"/p/T.log"));
    EXPECT_FALSE(ImportParameters(u"/p/T.dmp", u"demo\nrows=n", u"T", u"/p/T.log"));
}

}  // namespace

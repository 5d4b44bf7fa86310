// The console tools' launch: the program by provider, the arguments, and the
// private script that carries the login.
#include "dbclient/ToolLaunch.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/Text.h"

namespace {

std::string Read(const std::u16string& path) {
    std::ifstream in(U16ToUtf8(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

}  // namespace

// The console tools follow the provider of the open connection.
#include "OdbcFixture.h"

#include "dbclient/ConsoleTools.h"

TEST_F(OdbcTest, ConsoleToolsFollowTheConnectionsProvider) {
    DbConnection odbc;
    Connect(odbc);
    const struct {
        std::string provider;
        ConsoleTool tool;
        std::u16string program;
    } cases[] = {
        {odbc.Provider(), ConsoleTool::SqlPlus, u"sqlplus"},
        {"odbc", ConsoleTool::Export, u"exp"},
        {"odbc", ConsoleTool::Import, u"imp"},
        {"embedded", ConsoleTool::SqlPlus, u"/opt/velmo/bin/velmo_sqlplus"},
        {"embedded", ConsoleTool::Export, u"/opt/velmo/bin/velmo_exp"},
        {"embedded", ConsoleTool::Import, u"/opt/velmo/bin/velmo_imp"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ConsoleToolProgram(c.provider, c.tool, u"/opt/velmo/bin/") == c.program) << U16ToUtf8(c.program);
    EXPECT_TRUE(ConsoleToolProgram("embedded", ConsoleTool::SqlPlus, u"/opt/velmo/bin") ==
                u"/opt/velmo/bin/velmo_sqlplus");
}

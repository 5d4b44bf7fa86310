// The console tools' shared base: the logon text and key=value arguments with
// their parameter files.
#include "base/ConsoleToolBase.h"
#include "base/DumpToolBase.h"
#include "base/QueryPrinter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

TEST(ToolBase, LogonTextsSplitIntoUserPasswordAndService) {
    struct Case {
        const char* text;
        bool ok;
        const char* user;
        bool hasPassword;
        const char* password;
        const char* service;
    };
    const Case cases[] = {
        {"demo", true, "demo", false, "", ""},
        {"demo/pw", true, "demo", true, "pw", ""},
        {"demo@DEMO", true, "demo", false, "", "DEMO"},
        {"demo/pw@DEMO", true, "demo", true, "pw", "DEMO"},
        {"demo/\"p@s/s w\"@DEMO", true, "demo", true, "p@s/s w", "DEMO"},  // quoted password keeps '@', '/', blanks
        {"demo/\"tiger;pw'1\"@TESTDB", true, "demo", true, "tiger;pw'1", "TESTDB"},
        {"\"Demo User\"/x", true, "Demo User", true, "x", ""},
        {"demo/\"open", false, "", false, "", ""},
        {"", false, "", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<ToolLogon> logon = ParseLogon(c.text);
        ASSERT_EQ(logon.has_value(), c.ok) << c.text;
        if (!logon) continue;
        EXPECT_EQ(logon->user, c.user) << c.text;
        EXPECT_EQ(logon->hasPassword, c.hasPassword) << c.text;
        EXPECT_EQ(logon->password.Text(), c.password) << c.text;
        EXPECT_EQ(logon->service, c.service) << c.text;
    }
}

TEST(ToolBase, ArgumentsAndParameterFilesReadInOrder) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmo-toolbase-params";
    std::filesystem::create_directories(dir);
    const std::string par = (dir / "exp.par").string();
    std::ofstream(par) << "# a comment line\nuserid=demo/\"a b\"@DEMO tables=(EMP)\r\nfile=\"/tmp/with blank.dmp\"\n";
    const std::string loop = (dir / "loop.par").string();
    std::ofstream(loop) << "parfile=" << loop << "\n";

    const ToolParams p = ParseToolParams({"log=x.log", "parfile=" + par, "rows=N", "demo/pw"});
    EXPECT_TRUE(p.error.empty()) << p.error;
    EXPECT_EQ(p.Value("USERID"), "demo/\"a b\"@DEMO");
    EXPECT_EQ(p.Value("TABLES"), "(EMP)");
    EXPECT_EQ(p.Value("FILE"), "/tmp/with blank.dmp");
    EXPECT_EQ(p.Value("LOG"), "x.log");
    EXPECT_EQ(p.Value("ROWS"), "N");
    EXPECT_FALSE(p.Value("PARFILE"));
    ASSERT_EQ(p.bare.size(), 1u);
    EXPECT_EQ(p.bare[0], "demo/pw");

    // A missing file and a file that names itself end with a reason, never a hang.
    EXPECT_FALSE(ParseToolParams({"parfile=" + (dir / "missing.par").string()}).error.empty());
    EXPECT_FALSE(ParseToolParams({"parfile=" + loop}).error.empty());
    std::filesystem::remove_all(dir);
}

// A transaction that reads before it writes is refused another session's
// write lock at once (ORA-00054 with no wait of the store's own): the run is
// tried again for as long as a lock is waited for, not a number of times
// that a refusal at once uses up in no time. Other errors end it at once.
TEST(ToolBase, ALockRefusedAtOnceIsWaitedForAndOtherErrorsAreNot) {
    const auto start = std::chrono::steady_clock::now();
    int tries = 0;
    WhileStoreLocked([&] {
        ++tries;
        if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(700))
            throw DbProviderError("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
    });
    EXPECT_GT(tries, 1);

    tries = 0;
    EXPECT_THROW(WhileStoreLocked([&] {
                     ++tries;
                     throw DbProviderError("ORA-00942: table or view does not exist");
                 }),
                 DbProviderError);
    EXPECT_EQ(tries, 1);
}

TEST(QueryPrinter, NumbersFitTheirColumnRoundedOrWithAnExponent) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* shown;
    };
    const Case cases[] = {
        {"0", 10, "0"},
        {"123.45", 10, "123.45"},
        {"-0.5", 10, "-.5"},                          // no zero before the point
        {"1234567890", 10, "1234567890"},             // exactly fits
        {"0.3333333333333333333333333333", 10, ".333333333"},
        {"-0.3333333333333333333333333333", 10, "-.33333333"},
        {"0.99999999999", 10, "1"},                   // rounded up a place
        {"123456789.123", 10, "123456789"},
        {"9999999999.6", 10, "1.0000E+10"},           // rounding would need 11 places
        {"12345678901234", 10, "1.2346E+13"},
        {"-12345678901234567890", 10, "-1.235E+19"},
        {"0.000000333333", 10, "3.3333E-07"},         // the exponent keeps more digits
        {"0.003333333333", 10, ".003333333"},
        {"1E+100", 10, "1E+100"},                     // not a plain decimal: kept as it is
        {"Inf", 10, "Inf"},
        {"12345678901234", 3, "###"},                 // nothing fits
        {"-12345", 19, "-12345"},
    };
    for (const Case& c : cases) EXPECT_EQ(FitNumber(c.text, c.width), c.shown) << c.text << " in " << c.width;
    EXPECT_EQ(FitNumber("1" + std::string(100, '0'), 10), "1.000E+100");
}

#include <gtest/gtest.h>

#include "files/MyLog.h"
#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"

namespace {

const std::string kBom = "\xFF\xFE";

class LogsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SetBasePath(dir.Path()), 0); }
    void TearDown() override { LogOpen(0); }
    TestFolder dir;
    ScriptedAnswerer boxes;
    FixedClock clock{LocalTime{2010, 5, 3, 14, 5, 9, 0}};
};

}  // namespace

TEST_F(LogsTest, TraceNumbersEntriesFromZeroOnEachStart) {
    std::u16string path = dir.File(u"Velmo.log");
    EXPECT_FALSE(IsLogOpen());
    LogWrite(u"lost");  // trace off: nothing
    EXPECT_EQ(CheckPath(path), 0);

    LogOpen(1);
    EXPECT_TRUE(IsLogOpen());
    LogWrite(u"OpenB");
    LogWrite(u"表");
    // Each entry is in the file at once, before the log is closed.
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"0:OpenB\r\n1:表\r\n"));

    LogOpen(0);
    EXPECT_FALSE(IsLogOpen());
    LogWrite(u"after");
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"0:OpenB\r\n1:表\r\n"));

    LogOpen(1);  // a new start empties the file and counts from 0 again
    LogWrite(u"Read");
    LogOpen(1);
    LogWrite(u"Close");
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"0:Close\r\n"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(LogsTest, TraceThatCannotBeCreatedStaysClosedSilently) {
    ASSERT_EQ(SetBasePath(dir.File(u"missing")), 0);
    LogOpen(1);
    EXPECT_FALSE(IsLogOpen());
    LogWrite(u"x");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(LogsTest, LastErrorLogWithAndWithoutSql) {
    std::u16string path = dir.File(u"VelmoErr.log");
    ErrLogWrite(u"ORA-00942: table or view does not exist", u"select *\r\nfrom nothing");
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"-- 2010/05/03 14:05:09\r\n"
                                              u"-- ORA-00942: table or view does not exist\r\n"
                                              u"\r\n"
                                              u"select *\r\nfrom nothing\r\n"));
    // Rewritten for every error; an empty SQL text is still an SQL text.
    ErrLogWrite(u"予期しないエラーの発生(11)");
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"-- 2010/05/03 14:05:09\r\n予期しないエラーの発生(11)\r\n"));
    ErrLogWrite(u"m", u"");
    EXPECT_EQ(ReadBytes(path), kBom + Utf16Le(u"-- 2010/05/03 14:05:09\r\n-- m\r\n\r\n\r\n"));
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(LogsTest, FailedErrorLogKeepsTheOldOne) {
    std::u16string path = dir.File(u"VelmoErr.log");
    ErrLogWrite(u"first");
    std::string before = ReadBytes(path);
    {
        FileSizeLimit limit(16);
        ErrLogWrite(u"a message long enough to pass the limit");
    }
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(boxes.Count(), 0u);
}

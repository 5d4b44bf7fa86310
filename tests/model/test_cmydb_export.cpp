// Record set export: tab-separated records in UTF-16LE or the ANSI code page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "RecordSetFixture.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "support/TestFiles.h"
#include "platform/GccWarnings.h"

namespace {

namespace fs = std::filesystem;

class ExportTest : public testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test runs in parallel processes apart, and SetUp
        // and TearDown run around every test, so each test starts with an empty folder.
        dir_ = fs::temp_directory_path() / ("velmo_export_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    // remove_all deletes the folder together with every file the test wrote into it.
    void TearDown() override { fs::remove_all(dir_); }

    // SaveToFile takes a UTF-16 path, so the filesystem path is converted from its UTF-8 form.
    std::u16string PathOf(const char* name) const { return Utf8ToU16((dir_ / name).string()); }
    std::string Read(const char* name) const { return ReadFileBytes(dir_ / name); }

    fs::path dir_;
};

TEST_F(ExportTest, AnsiWithHeader) {
    CMyDB db;
    SetColumns(db, {{u"ID", FIELD_NUMBER}, {u"名前"}});
    // The alias is set only to show that the header line uses the field name, not the alias.
    db.GetField(1)->SetAlias(u"alias is not written");
    AddRow(db, {u"1", u"日本"});
    AddRow(db, {u"2", u"a\"b,c"});  // no quoting, no escaping
    // Characters the code page lacks become one '?' each, a surrogate pair included.
    const std::u16string mixed = u"①ß\U0001F600x\xD800y日本日本ｶﾅ";
    AddRow(db, {u"3", mixed});
    // As the expected bytes show, 1 then 10 writes a header line of field names and the records in
    // the ANSI code page. The other tests show that 0 as the first argument drops the header and 0
    // as the second gives UTF-16LE. The result is 0 on success.
    ASSERT_EQ(db.SaveToFile(PathOf("a.txt"), 1, 10), 0);
    // Fields are joined by TAB and each record ends with CR LF, the header included; quotes and
    // commas pass through untouched.
    EXPECT_EQ(Read("a.txt"), "ID\t" + U16ToAnsi(u"名前") + "\r\n1\t" + U16ToAnsi(u"日本") + "\r\n2\ta\"b,c\r\n3\t" +
                                 U16ToAnsi(mixed) + "\r\n");
    // The emoji is a surrogate pair of two units, yet it becomes one '?', not two.
    EXPECT_EQ(U16ToAnsi(u"\U0001F600"), "?");
}

TEST_F(ExportTest, Utf16WithoutHeaderOrMark) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    AddRow(db, {u"x", u"\U0001F600"});
    ASSERT_EQ(db.SaveToFile(PathOf("u.txt"), 0, 0), 0);
    // Neither a byte-order mark nor a header is written, and the surrogate pair is kept whole in
    // UTF-16LE.
    EXPECT_EQ(Read("u.txt"), Utf16LeBytes(u"x\t\U0001F600\r\n"));
}

TEST_F(ExportTest, EmptySheetAndLargeSheet) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    // A sheet without rows writes only the header line, or an empty file when no header is asked
    // for.
    ASSERT_EQ(db.SaveToFile(PathOf("h.txt"), 1, 10), 0);
    EXPECT_EQ(Read("h.txt"), "A\tB\r\n");
    ASSERT_EQ(db.SaveToFile(PathOf("e.txt"), 0, 10), 0);
    EXPECT_EQ(Read("e.txt"), "");

    // Enough rows to be written in several pieces; no character is split.
    std::string expect;
    // Each of the 20000 rows holds a multibyte character and is converted on its own. A character
    // split where the writer breaks its output into pieces would therefore show up as a mismatch.
    for (int i = 0; i < 20000; ++i) {
        std::u16string v = IntToU16(i) + u"あ";
        AddRow(db, {v, u"z"});
        expect += U16ToAnsi(v) + "\tz\r\n";
    }
    ASSERT_EQ(db.SaveToFile(PathOf("big.txt"), 0, 10), 0);
    EXPECT_EQ(Read("big.txt"), expect);
}

// A multi-select sheet writes each section's own columns.
VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
TEST_F(ExportTest, MultiSelectSectionsCutTheirRows) {
    CMyDB db;
    CMyField f;
    for (int i = 1; i <= 10; ++i) f.Add(MakeField({u"F" + IntToU16(i)}));
    db.SetFields(f);
    AddRow(db, {u"before", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"});
    // The section heading row is marked as a status row. It is written with six fields, so "t6"
    // and "t7" are dropped.
    AddRow(db, {u"■選択(1)", u"", u"", u"", u"開始：x", u"終了：y", u"t6", u"t7"});
    db.SetStatusRow(1, true);
    // This row is marked as a short row. It and the rows after it in the section come out with
    // three fields, as the expected text shows, even the empty row as two TABs.
    AddRow(db, {u"A", u"B", u"C", u"", u"E"});
    db.SetShortRow(2, true);
    AddRow(db, {u"a", u"b", u"c", u"d", u"e"});
    AddRow(db, {});
    // Sections are cut only while the sheet is marked as an SQL sheet. The "before" row above the
    // heading is still written with all ten fields.
    db.SetSqlSheet(true);

    ASSERT_EQ(db.SaveToFile(PathOf("m.txt"), 0, 0), 0);
    std::u16string expect = u"before\t1\t2\t3\t4\t5\t6\t7\t8\t9\r\n"
                            u"■選択(1)\t\t\t\t開始：x\t終了：y\r\n"
                            u"A\tB\tC\r\n"
                            u"a\tb\tc\r\n"
                            u"\t\t\r\n";
    EXPECT_EQ(Read("m.txt"), Utf16LeBytes(expect));

    // The same rows in a plain sheet are written whole.
    db.SetSqlSheet(false);
    ASSERT_EQ(db.SaveToFile(PathOf("p.txt"), 0, 0), 0);
    const std::string plain = Read("p.txt");
    // Unmarked, every row, short and empty ones included, carries all ten fields: 9 TABs times 5
    // rows gives 45.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), '\t'), 9 * 5);  // 9 TABs in each of 5 rows
}
VELMO_STRING_COPY_WARNINGS_ON

TEST_F(ExportTest, FileThatCannotBeCreatedIsReported) {
    // The answerer records each message box the code raises, so the notice can be checked below.
    ScriptedAnswerer answers;
    CMyDB db;
    SetColumns(db, {{u"A"}});
    AddRow(db, {u"x"});
    // Creating a file inside a missing folder fails. SaveToFile then returns -1 and raises one
    // notice.
    EXPECT_EQ(db.SaveToFile(PathOf("no_such_folder/x.txt"), 1, 10), -1);
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().caption, u"注意");
    EXPECT_EQ(answers.Last().text, u"書き込みに失敗しました。");
}

}  // namespace

/*
 * Tests a class that reads and writes files of TAB-separated records: reading UTF-16LE text into
 * fields split on TAB and CR, a field cursor, writing in the ANSI code page or UTF-16 with an
 * optional byte-order mark, lookup of a record by its first field, and the open, close and abandon
 * rules. The fixture gives each test its own temporary directory and removes it afterwards.
 * OpenBytes puts raw bytes in a file there and opens it for reading, and Records drains ReadLine
 * into field lists. Tests check the message boxes shown through boxes_, by their count and the
 * last one.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/CMyFile.h"
#include "platform/GccWarnings.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

// Open takes UTF-16 names, so the path goes through its UTF-8 string and is converted.
std::u16string U16(const fs::path& p) { return Utf8ToU16(p.string()); }

class CMyFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place, so the template must end in
        // those six characters and tmpl must stay writable.
        std::string tmpl = (fs::temp_directory_path() / "cmyfile_XXXXXX").string();
        // A failed ASSERT in SetUp stops the test before its body runs, and dir_ stays empty.
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    // remove_all takes the directory with every file a test left in it, including files put in
    // place by Close.
    void TearDown() override { fs::remove_all(dir_); }

    // Writes the bytes and opens them for reading.
    void OpenBytes(CMyFile& f, const std::string& bytes) {
        // Every call uses the same name, so a second call rewrites the file while an earlier
        // object may still have it open.
        const fs::path p = dir_ / "in.txt";
        WriteFileBytes(p, bytes);
        ASSERT_EQ(f.Open(U16(p), CMyFile::kRead, CMyFile::kCodeUnicode), 0);
    }

    // Every record of a file as its fields.
    static std::vector<std::vector<std::u16string>> Records(CMyFile& f, int split = 1) {
        // Blank lines stay in the result as one empty field, because ReadLine returns 1 for them.
        // Only the end of the file or a failure returns 0 and ends the loop.
        std::vector<std::vector<std::u16string>> all;
        int n;
        while ((n = f.ReadLine(split)) >= 1) {
            std::vector<std::u16string> fields;
            // GetField takes the field index within the record that ReadLine just read.
            for (int i = 0; i < n; ++i) fields.emplace_back(f.GetField(i));
            all.push_back(fields);
        }
        return all;
    }

    // Fresh for each test, made by SetUp.
    fs::path dir_;
    // Holds the message boxes shown during the test, read back through Count and Last.
    ScriptedAnswerer boxes_;
};

using Fields = std::vector<std::u16string>;

}  // namespace

TEST_F(CMyFileTest, ReadLineSplitsFieldsAndRecords) {
    CMyFile f;
    // Trace: "A\tB" ends at the first CR and gives 2 fields. The next CR LF is a blank record with
    // one empty field. "C" has no CR but is still returned at the end of the file. After that
    // ReadLine returns 0 and leaves no field.
    OpenBytes(f, Utf16LeBytes(u"A\tB\r\n\r\nC"));
    EXPECT_EQ(f.ReadLine(1), 2);
    EXPECT_EQ(f.GetField(0), u"A");
    EXPECT_EQ(f.GetField(1), u"B");
    EXPECT_EQ(f.ReadLine(1), 1);
    EXPECT_EQ(f.GetField(0), u"");
    EXPECT_EQ(f.ReadLine(1), 1);
    EXPECT_EQ(f.GetField(0), u"C");
    EXPECT_EQ(f.ReadLine(1), 0);
    EXPECT_EQ(f.GetField(0), u"");
    EXPECT_EQ(f.ReadLine(1), 0);

    CMyFile g;
    OpenBytes(g, Utf16LeBytes(u"A\tB\r\n"));
    // Split 0 turns off TAB splitting, so the whole line is one field with its TAB kept.
    EXPECT_EQ(g.ReadLine(0), 1);
    EXPECT_EQ(g.GetField(0), u"A\tB");
    EXPECT_EQ(g.ReadLine(0), 0);
}

TEST_F(CMyFileTest, ReadLineCases) {
    // 3000 UTF-16 units are 6000 bytes, so one record is far longer than a single read chunk.
    const std::u16string longField(3000, u'x');
    // name labels a failure, bytes are the raw file content, and records are the fields expected
    // from Records.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Fields> records;
    } cases[] = {
        {"empty file", "", {}},
        {"LF alone is dropped", Utf16LeBytes(u"a\nb\r\n"), {{u"ab"}}},
        {"bare CR ends a record", Utf16LeBytes(u"a\rb"), {{u"a"}, {u"b"}}},
        {"trailing TAB gives an empty last field", Utf16LeBytes(u"a\t\r\n"), {{u"a", u""}}},
        {"TAB at the end of the file", Utf16LeBytes(u"x\r\n\t"), {{u"x"}, {u"", u""}}},
        {"record across read chunks", Utf16LeBytes(u"k\t" + longField + u"\r\nz"), {{u"k", longField}, {u"z"}}},
        {"CR LF across read chunks", Utf16LeBytes(std::u16string(1023, u'q') + u"\r\nz"),
         {{std::u16string(1023, u'q')}, {u"z"}}},
        {"odd last byte ignored", Utf16LeBytes(u"ab") + "c", {{u"ab"}}},
        {"byte-order mark is read as text", Utf16LeBytes(u"\uFEFFa"), {{u"\uFEFFa"}}},
        {"Japanese text", Utf16LeBytes(u"表\tソース\r\n"), {{u"表", u"ソース"}}},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE puts the case name on every failure inside this loop iteration.
        SCOPED_TRACE(c.name);
        // A new object for each case, since Open on an object that is already open returns -2.
        CMyFile f;
        OpenBytes(f, c.bytes);
        EXPECT_EQ(Records(f), c.records);
    }
    // No case, not even the odd trailing byte or the empty file, shows a notice.
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(CMyFileTest, FieldsOfTheCurrentRecord) {
    CMyFile f;
    // An object that was never opened reads no record and has no fields.
    EXPECT_EQ(f.ReadLine(1), 0);  // no file: no record
    EXPECT_EQ(f.GetField(0), u"");
    EXPECT_EQ(f.NextField(), u"");
    // The record "one", "  -12x", "" and "7" ends at the CR, so ReadLine reports 4 fields.
    OpenBytes(f, Utf16LeBytes(u"one\t  -12x\t\t7\r\n"));
    ASSERT_EQ(f.ReadLine(1), 4);
    EXPECT_EQ(f.NextField(), u"one");
    // Leading blanks are skipped and the number stops at the first non-digit, so "  -12x" gives
    // -12.
    EXPECT_EQ(f.NextFieldInt(), -12);
    EXPECT_EQ(f.NextFieldInt(), 0);  // empty field
    EXPECT_EQ(f.NextField(), u"7");
    EXPECT_EQ(f.NextField(), u"");  // after the last field
    EXPECT_EQ(f.NextField(), u"");
    EXPECT_EQ(f.GetField(5), u"");
    EXPECT_EQ(f.GetField(-1), u"");
    // GetField moves the cursor: NextField goes on after it.
    EXPECT_EQ(f.GetField(1), u"  -12x");
    // GetField(1) left the cursor on index 2, so NextField returns the empty field 2 and then "7".
    EXPECT_EQ(f.NextField(), u"");
    EXPECT_EQ(f.NextField(), u"7");
}

TEST_F(CMyFileTest, WritesAnsiBytes) {
    const fs::path p = dir_ / "ansi.txt";
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, CMyFile::kCodeAnsi), 0);
    EXPECT_EQ(f.WriteBom(), 0);  // no mark in the ANSI code page
    // The return value is bytes written. "ab" is the first field of the line, so it gets no TAB.
    EXPECT_EQ(f.WriteField(u"ab"), 2);
    // Returns 1 although "\tc" is written: the TAB put in front of a later field is not counted.
    EXPECT_EQ(f.WriteField(u"c"), 1);
    // CR LF, one byte each in the ANSI code page.
    EXPECT_EQ(f.WriteEol(), 2);
    // After WriteEol the next field is again first in its line and gets no TAB. This character
    // takes two bytes here.
    EXPECT_EQ(f.WriteField(u"表"), 2);
    // The U+1F600 surrogate pair counts as one character and becomes one '?'.
    EXPECT_EQ(f.WriteField(u"a\u00E9\U0001F600"), 3);  // one '?' per character CP932 lacks
    // "-5" is 2 bytes, and its leading TAB is again not counted.
    EXPECT_EQ(f.WriteFieldInt(-5), 2);
    // WriteText writes exactly the given text, adding no separator of its own.
    EXPECT_EQ(f.WriteText(u"\t-"), 2);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFileBytes(p), std::string("ab\tc\r\n\x95\x5C\ta??\t-5\t-"));
}

TEST_F(CMyFileTest, WritesUtf16Bytes) {
    const fs::path p = dir_ / "uni.txt";
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, CMyFile::kCodeUnicode), 0);
    EXPECT_EQ(f.WriteField(u"x"), 2);
    // The mark is written where the file stands, after "x", not moved to the start of the file.
    EXPECT_EQ(f.WriteBom(), 2);  // and the next field is the first of its line
    EXPECT_EQ(f.WriteField(u"表"), 2);
    // "42" is two UTF-16 units, 4 bytes, and its TAB is left out of the count.
    EXPECT_EQ(f.WriteFieldInt(42), 4);
    EXPECT_EQ(f.WriteEol(), 4);
    // An empty field writes nothing but still counts as the first field. That is why "b" after it
    // gets a TAB, giving "\tb".
    EXPECT_EQ(f.WriteField(u""), 0);
    EXPECT_EQ(f.WriteField(u"b"), 2);
    // WriteW writes the UTF-16 units as they are, 2 bytes each, with no TAB.
    EXPECT_EQ(f.WriteW(u"zz"), 4);
    // Write copies raw bytes unchanged, whatever the text code.
    EXPECT_EQ(f.Write("\x01\x02\x03", 3), 3);
    ASSERT_TRUE(f.Close());
    EXPECT_EQ(ReadFileBytes(p), Utf16LeBytes(u"x") + "\xFF\xFE" + Utf16LeBytes(u"表\t42\r\n\tbzz") + "\x01\x02\x03");

    // Another UTF-16 code writes the text alike but never the mark.
    CMyFile g;
    ASSERT_EQ(g.Open(U16(p), CMyFile::kWrite, 5), 0);
    EXPECT_EQ(g.WriteBom(), 0);
    EXPECT_EQ(g.WriteText(u"a"), 2);
    ASSERT_TRUE(g.Close());
    // Opening for writing replaced the earlier file as a whole, so only "a" remains.
    EXPECT_EQ(ReadFileBytes(p), Utf16LeBytes(u"a"));
}

TEST_F(CMyFileTest, WrittenRecordsReadBack) {
    const fs::path p = dir_ / "round.txt";
    {
        CMyFile f;
        ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, CMyFile::kCodeUnicode), 0);
        f.WriteBom();
        // 6000 records of "鍵"+i, TAB, i*7 and CR LF. Summed over i this comes to 75301 UTF-16
        // units, 150602 bytes, or 150604 with the mark.
        for (int i = 0; i < 6000; ++i) {
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            f.WriteField(u"鍵" + IntToU16(i));
            VELMO_STRING_COPY_WARNINGS_ON
            f.WriteFieldInt(i * 7);
            f.WriteEol();
        }
        // Seek with offset 0 from kCurrent reports the position without moving. About 150604 bytes
        // is well over 131072.
        EXPECT_GT(f.Seek(0, CMyFile::kCurrent), 128 * 1024);  // past several write buffers
    }  // the destructor completes the file
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kRead, CMyFile::kCodeUnicode), 0);
    // Returns the number of bytes skipped, here the 2-byte mark.
    ASSERT_EQ(f.SkipBom(), 2);
    for (int i = 0; i < 6000; ++i) {
        // Streaming i names the failing record.
        ASSERT_EQ(f.ReadLine(1), 2) << i;
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        ASSERT_EQ(f.NextField(), u"鍵" + IntToU16(i));
        VELMO_STRING_COPY_WARNINGS_ON
        ASSERT_EQ(f.NextFieldInt(), i * 7);
    }
    // After the last of the 6000 records there is nothing more to read.
    EXPECT_EQ(f.ReadLine(1), 0);
}

TEST_F(CMyFileTest, SkipBom) {
    CMyFile none;
    // Unopened: nothing is skipped and nothing fails.
    EXPECT_EQ(none.SkipBom(), 0);
    struct Case {
        std::string bytes;
        int result;
        const char16_t* first;
    } cases[] = {
        {Utf16LeBytes(u"AB\r\n"), 0, u"AB"},
        {"\xFF\xFE" + Utf16LeBytes(u"AB\r\n"), 2, u"AB"},
        {"", 0, u""},
        {"\xFF", 0, u""},
    };
    for (const Case& c : cases) {
        CMyFile f;
        OpenBytes(f, c.bytes);
        EXPECT_EQ(f.SkipBom(), c.result);
        // The position after SkipBom equals the bytes skipped: 2 past a mark, 0 otherwise. A lone
        // FF byte is not a full mark and is not skipped.
        EXPECT_EQ(f.Seek(0, CMyFile::kCurrent), c.result);
        // For the empty and one-byte files no record is read, so field 0 is empty. The odd byte is
        // ignored.
        f.ReadLine(1);
        EXPECT_EQ(f.GetField(0), c.first);
    }
}

TEST_F(CMyFileTest, FindLineWrapsAroundOnce) {
    CMyFile f;
    OpenBytes(f, "\xFF\xFE" + Utf16LeBytes(u"k1\tv1\r\nk2\tv2\tw2\r\nk3\r\nK2\tupper\r\n"));
    // Without this, the first field of the first record would start with U+FEFF.
    f.SkipBom();
    // The result is the field count of the found record. Its first field has been taken, so
    // NextField starts at the second.
    EXPECT_EQ(f.FindLine(u"k2"), 3);
    EXPECT_EQ(f.NextField(), u"v2");
    EXPECT_EQ(f.FindLine(u"K2"), 2);  // case counts
    EXPECT_EQ(f.NextField(), u"upper");
    // Behind the current position: found after going back to the start.
    EXPECT_EQ(f.FindLine(u"k3"), 1);
    EXPECT_EQ(f.FindLine(u"k2"), 3);
    EXPECT_EQ(f.FindLine(u"k"), 0);   // the whole field must match
    EXPECT_EQ(f.FindLine(u"v1"), 0);  // only the first field counts
    // After going back, the mark belongs to the first record.
    EXPECT_EQ(f.FindLine(u"k1"), 0);
    EXPECT_EQ(f.FindLine(u"\uFEFFk1"), 2);
    // GetField works on the record that FindLine found.
    EXPECT_EQ(f.GetField(1), u"v1");

    CMyFile closed;
    // A closed object finds nothing and returns 0.
    EXPECT_EQ(closed.FindLine(u"k1"), 0);
}

TEST_F(CMyFileTest, OpenFailuresAndReopening) {
    CMyFile f;
    // -1 means the open failed, and GetErrMsg gives the message text.
    EXPECT_EQ(f.Open(U16(dir_ / "missing.txt"), CMyFile::kRead, 0), -1);
    EXPECT_EQ(f.GetErrMsg(), u"ファイルオープンに失敗しました。");
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.Open(U16(dir_), CMyFile::kRead, 0), -1);  // a folder is no file
    // Writing needs the folder to exist, and "no" does not.
    EXPECT_EQ(f.Open(U16(dir_ / "no" / "x.txt"), CMyFile::kWrite, 0), -1);
    EXPECT_EQ(f.Open(U16(dir_ / "x.txt"), 3, 0), -1);
    EXPECT_EQ(f.Open(u"", CMyFile::kWrite, 0), -1);

    const fs::path p = dir_ / "a.txt";
    WriteFileBytes(p, Utf16LeBytes(u"first\r\n"));
    // A successful open clears the earlier error message.
    ASSERT_EQ(f.Open(U16(p), CMyFile::kRead, 0), 0);
    EXPECT_EQ(f.GetErrMsg(), u"");
    // -2 means the object is already open. The earlier file stays open and readable, as the next
    // lines show.
    EXPECT_EQ(f.Open(U16(dir_ / "b.txt"), CMyFile::kWrite, 0), -2);
    EXPECT_EQ(f.GetErrMsg(), u"既に開かれています。");
    EXPECT_EQ(f.ReadLine(1), 1);  // the first file is still open
    EXPECT_EQ(f.GetField(0), u"first");
    // A file opened for reading writes nothing and returns 0.
    EXPECT_EQ(f.Write("x", 1), 0);  // opened for reading only
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    // Closing drops the record that was read.
    EXPECT_EQ(f.GetField(0), u"");
    // Calls on a closed object fail quietly: -1 from Seek, 0 from the writers.
    EXPECT_EQ(f.Seek(0, CMyFile::kBegin), -1);
    EXPECT_EQ(f.WriteText(u"x"), 0);
    // After Close the same object can be opened again.
    ASSERT_EQ(f.Open(U16(p), CMyFile::kRead, 0), 0);
    EXPECT_EQ(f.ReadLine(1), 1);
    EXPECT_EQ(ReadFileBytes(p), Utf16LeBytes(u"first\r\n"));
    // None of these failures shows a message box. They are reported only through return values and
    // GetErrMsg.
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(CMyFileTest, WriteReplacesTheFileOnlyWhenClosed) {
    const fs::path p = dir_ / "keep.txt";
    WriteFileBytes(p, "old");
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, CMyFile::kCodeAnsi), 0);
    // 100000 units become 100000 bytes in the ANSI code page, which is enough to pass the write
    // buffer, yet the target is not touched until Close.
    f.WriteText(std::u16string(100000, u'n'));
    EXPECT_EQ(ReadFileBytes(p), "old");  // a write cut short leaves the old file whole
    EXPECT_TRUE(f.Close());
    // Close puts the new content in place of the old file.
    EXPECT_EQ(ReadFileBytes(p), std::string(100000, 'n'));
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // A written file cannot be read through the same object.
    ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, 0), 0);
    // Reading from a file opened for writing fails, shows the read-failure notice and returns 0.
    EXPECT_EQ(f.ReadLine(1), 0);
    EXPECT_EQ(boxes_.Last().text, u"読込失敗");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    // -1 from SkipBom reports the failed read.
    EXPECT_EQ(f.SkipBom(), -1);
    EXPECT_TRUE(f.Close());
    // Opening for writing and closing with nothing written still replaces the file, leaving it
    // empty.
    EXPECT_EQ(ReadFileBytes(p), "");
}

TEST_F(CMyFileTest, AbandonedWriteLeavesTheOldFile) {
    const fs::path p = dir_ / "keep.txt";
    WriteFileBytes(p, "old");
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kWrite, CMyFile::kCodeAnsi), 0);
    f.WriteText(u"new");
    // The output is dropped and the object closed. The target keeps its old content.
    f.Abandon();
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(ReadFileBytes(p), "old");
    // Only keep.txt remains, so no temporary output is left in the directory.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
    // The object can be opened again.
    ASSERT_EQ(f.Open(U16(p), CMyFile::kRead, 0), 0);
    f.Abandon();  // a file opened for reading is simply closed
    EXPECT_FALSE(f.IsOpen());
}

TEST_F(CMyFileTest, ReadAndWriteOnANewFile) {
    const fs::path p = dir_ / "rw.txt";
    WriteFileBytes(p, "previous");
    CMyFile f;
    ASSERT_EQ(f.Open(U16(p), CMyFile::kReadWrite, CMyFile::kCodeUnicode), 0);
    // kReadWrite starts the file empty, so "previous" is gone and there is nothing to read.
    EXPECT_EQ(f.ReadLine(1), 0);  // created anew: nothing to read
    f.WriteBom();
    f.WriteField(u"a");
    f.WriteField(u"b");
    f.WriteEol();
    f.WriteField(u"c");
    f.WriteEol();
    // The mark (2 bytes) plus "a\tb\r\nc\r\n", 8 units or 16 bytes, gives 18.
    EXPECT_EQ(f.Seek(0, CMyFile::kCurrent), 2 + 16);
    // Seek returns the new position, here the start of the file.
    EXPECT_EQ(f.Seek(0, CMyFile::kBegin), 0);
    EXPECT_EQ(f.SkipBom(), 2);
    EXPECT_EQ(f.ReadLine(1), 2);
    EXPECT_EQ(f.GetField(1), u"b");
    // Writing after reading continues where the reading stopped (after the CR).
    f.WriteText(u"\nX");
    // "X" took the place of "c": the CR after it ends an empty record here.
    EXPECT_EQ(f.ReadLine(1), 1);
    EXPECT_EQ(f.GetField(0), u"");
    // No match lies ahead of the position, so the search starts over from byte 0. The LF before X
    // is dropped, so "X" stands alone as a one-field record.
    EXPECT_EQ(f.FindLine(u"X"), 1);
    // Overwriting did not change the length, so the end is still 18.
    EXPECT_EQ(f.Seek(0, CMyFile::kEnd), 2 + 16);
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadFileBytes(p), "\xFF\xFE" + Utf16LeBytes(u"a\tb\r\nX\r\n"));
}

TEST_F(CMyFileTest, FailedReadShowsItsNoticeAndEndsTheFile) {
    // Reading the start of a process's memory file fails with an I/O error.
    CMyFile f;
    // Opening may be refused on some systems. Then the test is skipped rather than failed.
    if (f.Open(u"/proc/self/mem", CMyFile::kRead, 0) != 0) GTEST_SKIP() << "no process memory file here";
    // A failed read shows one notice and ends the file, so ReadLine returns 0.
    EXPECT_EQ(f.ReadLine(1), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text, u"読込失敗");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
    // Once a read has failed, SkipBom reports -1 and FindLine finds nothing.
    EXPECT_EQ(f.SkipBom(), -1);
    EXPECT_EQ(f.FindLine(u"x"), 0);
}

TEST_F(CMyFileTest, GarbageBytesReadCleanly) {
    // A fixed seed makes every round repeat the same bytes.
    std::mt19937 rng(99);
    for (int round = 0; round < 100; ++round) {
        std::string bytes;
        // Up to 5999 bytes, so an odd length with an ignored last byte comes up often.
        const std::size_t n = rng() % 6000;
        for (std::size_t i = 0; i < n; ++i) {
            // Plenty of TAB, CR and LF bytes among the rest.
            const unsigned r = rng() % 8;
            // r from 0 to 3 gives TAB, CR, LF or NUL. r from 4 to 7 gives a random byte, so about
            // half the bytes are separators.
            bytes.push_back(static_cast<char>(r == 0 ? 9 : r == 1 ? 13 : r == 2 ? 10 : r == 3 ? 0 : rng() & 0xFF));
        }
        CMyFile f;
        OpenBytes(f, bytes);
        std::size_t chars = 0;
        int n2;
        while ((n2 = f.ReadLine(1)) >= 1) {
            for (int i = 0; i < n2; ++i) chars += f.GetField(i).size();
            // Each returned unit comes from two input bytes, so the units read can never exceed
            // half the byte count.
            ASSERT_LE(chars, n / 2) << round;
        }
        // Reading ends with 0, not with a failure value, whatever the bytes were.
        EXPECT_EQ(n2, 0);
        EXPECT_EQ(f.FindLine(u"no such key"), 0);
    }
    // Garbage alone shows no read-failure notice.
    EXPECT_EQ(boxes_.Count(), 0u);
}

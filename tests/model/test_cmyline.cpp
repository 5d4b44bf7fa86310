#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "model/CMyLine.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int c : b) s.push_back(static_cast<char>(c));
    return s;
}

std::u16string U16(const fs::path& p) { return Utf8ToU16(p.string()); }

std::u16string Fixture(const char* name) { return Utf8ToU16(std::string(VELMO_TEST_DATA) + "/" + name); }

class CMyLineFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "cmyline_XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    ScriptedAnswerer boxes_;
};

}  // namespace

TEST(CMyLine, SetBeyondCountCreatesEmptyItems) {
    CMyLine list;
    ASSERT_EQ(list.SetStr(5, u"five"), 1);
    EXPECT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(list.GetPtr(i), nullptr) << i;
        EXPECT_EQ(list.GetStr(i), u"") << i;
        ASSERT_NE(list.GetEntry(i), nullptr);
        EXPECT_EQ(list.GetEntry(i)->len, 0);
    }
    EXPECT_EQ(list.GetStr(5), u"five");
    EXPECT_EQ(list.GetEntry(5)->len, 10);  // (4 characters + 1) * 2
    // Outside the list: nothing, and the empty text.
    EXPECT_EQ(list.GetPtr(6), nullptr);
    EXPECT_EQ(list.GetPtr(-1), nullptr);
    EXPECT_EQ(list.GetStr(99), u"");
    EXPECT_EQ(list.GetEntry(6), nullptr);
    EXPECT_EQ(list.GetEntry(-1), nullptr);
    EXPECT_EQ(list.Set(-1, "x", 1), 0);
    EXPECT_EQ(list.Set(0, "x", -1), 0);
    EXPECT_EQ(list.GetCount(), 6);
}

TEST(CMyLine, ItemsAreZeroTerminatedAlignedAndNeverMove) {
    CMyLine list(64);
    std::vector<const unsigned char*> where;
    for (int i = 0; i < 2000; ++i) {
        std::string rec(static_cast<std::size_t>(1 + i % 37), static_cast<char>('a' + i % 26));
        ASSERT_EQ(list.Add(rec.data(), static_cast<int>(rec.size())), 1);
        const unsigned char* p = list.GetPtr(i);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u) << i;
        EXPECT_EQ(p[rec.size()], 0);
        EXPECT_EQ(p[rec.size() + 1], 0);
        where.push_back(p);
    }
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(list.GetPtr(i), where[static_cast<std::size_t>(i)]) << i;
        std::string rec(static_cast<std::size_t>(1 + i % 37), static_cast<char>('a' + i % 26));
        EXPECT_EQ(std::memcmp(list.GetPtr(i), rec.data(), rec.size()), 0) << i;
    }
    // Reserved room without data is there and zero-filled.
    ASSERT_EQ(list.Add(nullptr, 24), 1);
    const unsigned char* fresh = list.GetPtr(2000);
    ASSERT_NE(fresh, nullptr);
    for (int i = 0; i < 26; ++i) EXPECT_EQ(fresh[i], 0);
}

TEST(CMyLine, RewriteInPlaceWhileItFitsElseMove) {
    CMyLine list;
    ASSERT_EQ(list.Add("0123456789", 10), 1);
    const LINE_ENTRY first = *list.GetEntry(0);
    EXPECT_EQ(first.cap, 20);
    // 16 + 3 < 20: same place, new length.
    ASSERT_EQ(list.Set(0, "ABCDEFGHIJKLMNOP", 16), 1);
    EXPECT_EQ(list.GetEntry(0)->ptr, first.ptr);
    EXPECT_EQ(list.GetEntry(0)->len, 16);
    EXPECT_EQ(list.GetEntry(0)->cap, 20);
    EXPECT_EQ(list.GetPtr(0)[16], 0);
    EXPECT_EQ(list.GetPtr(0)[17], 0);
    // 17 + 3 is not below 20: new space of 27 bytes.
    ASSERT_EQ(list.Set(0, "ABCDEFGHIJKLMNOPQ", 17), 1);
    EXPECT_NE(list.GetEntry(0)->ptr, first.ptr);
    EXPECT_EQ(list.GetEntry(0)->cap, 27);
    EXPECT_EQ(std::memcmp(list.GetPtr(0), "ABCDEFGHIJKLMNOPQ", 17), 0);
    // A shorter rewrite in place cuts the text at its new terminator.
    ASSERT_EQ(list.SetStr(0, u"long enough text"), 1);
    ASSERT_EQ(list.SetStr(0, u"ab"), 1);
    EXPECT_EQ(list.GetStr(0), u"ab");
}

TEST(CMyLine, StoringFromItsOwnBytesIsSafe) {
    CMyLine list(52);
    std::string rec(42, 'k');
    for (int i = 0; i < 3; ++i) ASSERT_EQ(list.Add(rec.data(), 42), 1);  // blocks 0, 1, 2
    ASSERT_EQ(list.GetEntry(1)->block, 1);
    // In place from a part of itself.
    ASSERT_EQ(list.SetStr(0, u"abcdefghij"), 1);
    ASSERT_EQ(list.SetStr(0, list.GetStr(0).substr(4)), 1);
    EXPECT_EQ(list.GetStr(0), u"efghij");
    // Shrunk in place, then grown from its own room: it moves to a new block
    // and its old block (holding only this item) is released in the same step.
    ASSERT_EQ(list.Set(1, "0123456789", 10), 1);
    ASSERT_EQ(list.Set(1, list.GetPtr(1), 49), 1);
    EXPECT_EQ(list.GetEntry(1)->block, 3);
    EXPECT_EQ(list.GetBlockSize(1), 0);
    EXPECT_EQ(std::memcmp(list.GetPtr(1), "0123456789", 10), 0);
    EXPECT_EQ(std::memcmp(list.GetPtr(1) + 10, "\0\0kkkkkk", 8), 0);
}

TEST(CMyLine, GetStrStopsAtTheFirstZeroWithinTheItem) {
    CMyLine list;
    const char16_t inner[] = u"ab\0cd";
    ASSERT_EQ(list.Set(0, inner, sizeof inner), 1);
    EXPECT_EQ(list.GetStr(0), u"ab");
    // An odd-length record rewritten in place over a longer text: the text
    // ends with the item's own bytes, not in what the old text left behind.
    ASSERT_EQ(list.SetStr(1, u"表表表表表表"), 1);
    ASSERT_EQ(list.Set(1, "A\0B", 3), 1);
    EXPECT_EQ(list.GetStr(1), u"AB");
    ASSERT_EQ(list.Set(2, "", 0), 1);
    EXPECT_NE(list.GetPtr(2), nullptr);
    EXPECT_EQ(list.GetStr(2), u"");
    // A text with a zero inside ends there.
    ASSERT_EQ(list.SetStr(3, std::u16string(u"ab\0cd", 5)), 1);
    EXPECT_EQ(list.GetStr(3), u"ab");
    EXPECT_EQ(list.GetEntry(3)->len, 12);
    // Bytes changed through GetPtr are what the text reads afterwards.
    ASSERT_EQ(list.SetStr(4, u"abcdef"), 1);
    EXPECT_EQ(list.GetStr(4), u"abcdef");
    auto* w = reinterpret_cast<char16_t*>(list.GetPtr(4));
    w[3] = 0;
    EXPECT_EQ(list.GetStr(4), u"abc");
    w[3] = u'X';
    EXPECT_EQ(list.GetStr(4), u"abcXef");
    // Stored again: known again, and swapped or moved along with the item.
    ASSERT_EQ(list.SetStr(4, u"xyz"), 1);
    list.InsertLines(0, 1);
    ASSERT_EQ(list.Swap(0, 5), 1);
    EXPECT_EQ(list.GetStr(0), u"xyz");
}

TEST(CMyLine, BigListKeepsTheBlockRulesInItsLargeRegions) {
    // 300-byte items in blocks of 5000: 15 to a block; 30,000 items take
    // about 10 MB, most of it carved from the list's large regions.
    CMyLine list(CMyLine::kRowsBlock);
    constexpr int kItems = 30000;
    auto item = [](int i) { return std::string(300, static_cast<char>('a' + i % 26)) + std::to_string(i); };
    for (int i = 0; i < kItems; ++i) {
        const std::string rec = item(i);
        ASSERT_EQ(list.Add(rec.data(), static_cast<int>(rec.size())), 1) << i;
    }
    for (int i = 0; i < kItems; ++i) {
        const std::string rec = item(i);
        const unsigned char* p = list.GetPtr(i);
        ASSERT_EQ(std::memcmp(p, rec.data(), rec.size()), 0) << i;
        ASSERT_EQ(p[rec.size()] | p[rec.size() + 1], 0) << i;
    }
    // Room reserved without data is zero-filled there as well.
    ASSERT_EQ(list.Add(nullptr, 4000), 1);
    const unsigned char* room = list.GetPtr(kItems);
    EXPECT_TRUE(std::all_of(room, room + 4002, [](unsigned char b) { return b == 0; }));
    // A block in the middle is given back once its items are gone; its
    // neighbours keep theirs.
    const int block = list.GetEntry(kItems / 2)->block;
    ASSERT_GT(list.GetBlockSize(block), 0);
    int first = kItems / 2, last = kItems / 2;
    while (list.GetEntry(first - 1)->block == block) --first;
    while (list.GetEntry(last + 1)->block == block) ++last;
    for (int i = first; i <= last; ++i) list.Delete(first);
    EXPECT_EQ(list.GetBlockSize(block), 0);
    EXPECT_GT(list.GetBlockSize(block - 1), 0);
    EXPECT_GT(list.GetBlockSize(block + 1), 0);
    EXPECT_EQ(std::memcmp(list.GetPtr(first), item(last + 1).data(), 300), 0);
    EXPECT_EQ(std::memcmp(list.GetPtr(first - 1), item(first - 1).data(), 300), 0);
    // Emptied and filled again, it still reads back what it stores.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    for (int i = 0; i < kItems; ++i) ASSERT_EQ(list.SetStr(i, u"再び"), 1);
    EXPECT_EQ(list.GetStr(kItems - 1), u"再び");
}

TEST(CMyLine, LargeItemGetsItsOwnBlock) {
    CMyLine list(2048);
    ASSERT_EQ(list.SetStr(0, u"small"), 1);
    ASSERT_EQ(list.Add(nullptr, 6000), 1);
    const LINE_ENTRY* big = list.GetEntry(1);
    EXPECT_EQ(big->block, 1);
    EXPECT_EQ(list.GetBlockSize(1), 6010);
    EXPECT_EQ(list.GetBlockSize(0), 2048);
    ASSERT_EQ(list.SetStr(2, u"next"), 1);
    EXPECT_EQ(list.GetEntry(2)->block, 2);
    EXPECT_EQ(list.GetBlockSize(2), 2048);
}

TEST(CMyLine, EmptiedBlockIsReleasedExceptBlockZeroAndCurrent) {
    CMyLine list(100);
    // 95-byte items need 105 bytes: each gets a block of its own.
    std::string rec(95, 'r');
    for (int i = 0; i < 4; ++i) ASSERT_EQ(list.Add(rec.data(), 95), 1);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list.GetEntry(i)->block, i + 1) << i;
    ASSERT_EQ(list.GetBlockCount(), 5);
    EXPECT_EQ(list.GetBlockSize(1), 105);
    // Deleting the item of block 1 frees it; the slot stays.
    list.Delete(0);
    EXPECT_EQ(list.GetBlockSize(1), 0);
    EXPECT_EQ(list.GetBlockCount(), 5);
    // Moving the item of block 2 elsewhere frees block 2.
    ASSERT_EQ(list.Set(0, nullptr, 102), 1);
    EXPECT_EQ(list.GetEntry(0)->block, 5);
    EXPECT_EQ(list.GetBlockSize(2), 0);
    // The current block stays while empty; block 0 always stays.
    list.Delete(0);
    EXPECT_EQ(list.GetBlockSize(5), 112);
    EXPECT_EQ(list.GetBlockSize(0), 100);
    EXPECT_EQ(list.GetBlockSize(3), 105);
    EXPECT_EQ(list.GetBlockSize(4), 105);
    // Swapping moves no bytes: blocks keep their items.
    ASSERT_EQ(list.Swap(0, 1), 1);
    EXPECT_EQ(list.GetBlockSize(3), 105);
    // A block that stops being current while empty is given back too.
    list.Delete(0);
    list.Delete(0);
    EXPECT_EQ(list.GetBlockSize(3), 0);
    EXPECT_EQ(list.GetBlockSize(4), 0);
    ASSERT_EQ(list.Add(rec.data(), 95), 1);
    EXPECT_EQ(list.GetEntry(0)->block, 6);
    EXPECT_EQ(list.GetBlockSize(5), 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetBlockCount(), 1);
    EXPECT_EQ(list.GetBlockSize(0), 100);
}

TEST(CMyLine, InsertDeleteSwapAndMakeRoom) {
    auto texts = [](const CMyLine& l) {
        std::u16string all;
        for (int i = 0; i < l.GetCount(); ++i) {
            all += l.GetPtr(i) ? l.GetStr(i) : u"-";
            all += u"|";
        }
        return all;
    };
    CMyLine list;
    for (auto t : {u"a", u"b", u"c"}) list.Add(t, 4);
    list.InsertLines(1, 2);
    EXPECT_EQ(texts(list), u"a|-|-|b|c|");
    list.InsertLines(7, 1);  // beyond the end: appended until index + n items
    EXPECT_EQ(texts(list), u"a|-|-|b|c|-|-|-|");
    list.InsertLines(0, 0);
    list.InsertLines(0, -3);
    EXPECT_EQ(list.GetCount(), 8);
    list.Delete(1);
    list.Delete(1);
    list.Delete(8);
    list.Delete(-1);
    EXPECT_EQ(texts(list), u"a|b|c|-|-|-|");
    list.MakeRoom(1);
    EXPECT_EQ(texts(list), u"a|-|b|c|-|-|-|");
    list.MakeRoom(9);
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(list.Swap(0, 3), 1);
    EXPECT_EQ(list.Swap(2, 2), 1);
    EXPECT_EQ(list.Swap(0, 10), 0);
    EXPECT_EQ(list.Swap(-1, 0), 0);
    EXPECT_EQ(texts(list).substr(0, 8), u"c|-|b|a|");
    // Delete everything one by one from the middle.
    while (list.GetCount() > 0) list.Delete(list.GetCount() / 2);
    EXPECT_EQ(list.GetStr(0), u"");
}

TEST(CMyLine, ManyItemsThroughManyBlocks) {
    CMyLine list(CMyLine::kRowsBlock);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(list.SetStr(i, u"row " + IntToU16(i)), 1);
    for (int i = 19999; i >= 0; i -= 2) list.Delete(i);
    ASSERT_EQ(list.GetCount(), 10000);
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(list.GetStr(i), u"row " + IntToU16(2 * i)) << i;
    // Rewriting every item moves it; emptied blocks are given back.
    for (int i = 0; i < 10000; ++i) ASSERT_EQ(list.SetStr(i, u"a longer row text " + IntToU16(i)), 1);
    int live = 0;
    for (int b = 0; b < list.GetBlockCount(); ++b) live += list.GetBlockSize(b) > 0;
    int used = 0;
    for (int i = 0; i < list.GetCount(); ++i) used += list.GetEntry(i)->cap;
    EXPECT_LE(live * CMyLine::kRowsBlock, used + 3 * CMyLine::kRowsBlock);
}

// ---- text files ------------------------------------------------------------

TEST_F(CMyLineFiles, SaveTextWritesUtf16LinesWithCrLf) {
    CMyLine list;
    list.SetStr(0, u"AB");
    list.SetStr(1, u"");
    const fs::path p = dir_ / "out.txt";
    ASSERT_EQ(list.SaveText(U16(p)), 2);
    EXPECT_EQ(ReadFileBytes(p), Bytes({0x41, 0, 0x42, 0, 0x0D, 0, 0x0A, 0, 0x0D, 0, 0x0A, 0}));
    // An item without data is an empty line; Japanese text as its UTF-16 units.
    CMyLine other;
    other.SetStr(1, u"表");
    ASSERT_EQ(other.SaveText(U16(p)), 2);
    EXPECT_EQ(ReadFileBytes(p), Utf16LeBytes(u"\r\n表\r\n"));
    // A folder that does not exist: -1, nothing written.
    EXPECT_EQ(list.SaveText(U16(dir_ / "missing" / "x.txt")), -1);
}

TEST_F(CMyLineFiles, LoadTextCases) {
    const std::u16string line1024(1024, u'x');
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        std::vector<std::u16string> items;
    } cases[] = {
        {"last line without CR", Utf16LeBytes(u"AB\r\nC"), 2, {u"AB", u"C"}},
        {"empty file", "", 0, {}},
        {"empty lines", Utf16LeBytes(u"\r\n\r\n"), 2, {u"", u""}},
        {"1024 characters then CR LF", Utf16LeBytes(line1024 + u"\r\n"), 2, {line1024, u""}},
        {"1025 characters", Utf16LeBytes(line1024 + u"yz"), 2, {line1024, u"yz"}},
        {"LF alone is dropped", Utf16LeBytes(u"a\nb\r\n"), 1, {u"ab"}},
        // A bare CR ends the line; the character after it is kept.
        {"bare CR", Utf16LeBytes(u"a\rb\r\rc"), 4, {u"a", u"b", u"", u"c"}},
        // CR at the end of one 2048-byte chunk, its LF at the start of the next.
        {"CR LF across chunks", Utf16LeBytes(std::u16string(1023, u'q') + u"\r\nz"), 2, {std::u16string(1023, u'q'), u"z"}},
        {"byte-order mark kept", Utf16LeBytes(u"\uFEFFa"), 1, {u"\uFEFFa"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = dir_ / "in.txt";
        WriteFileBytes(p, c.bytes);
        CMyLine list;
        list.SetStr(0, u"old");
        ASSERT_EQ(list.LoadText(U16(p)), c.result);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.items.size()));
        for (std::size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(list.GetStr(static_cast<int>(i)), c.items[i]) << i;
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(CMyLineFiles, LoadTextOddByteAndMissingFile) {
    CMyLine list;
    EXPECT_EQ(list.LoadText(Fixture("cmyline_odd.txt")), 3);
    EXPECT_EQ(list.GetStr(0), u"\uFEFFAB");
    EXPECT_EQ(list.GetStr(1), u"C");
    EXPECT_EQ(list.GetStr(2), u"D");  // the odd last byte is ignored
    EXPECT_EQ(list.LoadText(U16(dir_ / "none.txt")), -1);
    EXPECT_EQ(list.GetCount(), 0);
    // A folder cannot be read as a file: no crash, nothing loaded.
    EXPECT_LE(list.LoadText(U16(dir_)), 0);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(CMyLineFiles, FailedReadShowsItsNotice) {
    // Reading the start of a process's memory file fails with an I/O error.
    std::FILE* probe = std::fopen("/proc/self/mem", "rb");
    if (!probe) GTEST_SKIP() << "no process memory file here";
    std::fclose(probe);
    CMyLine list;
    list.SetStr(0, u"old");
    EXPECT_EQ(list.LoadText(u"/proc/self/mem"), 0);
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text, u"読込失敗");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::OkExclamation);
}

TEST_F(CMyLineFiles, TextRoundTrip) {
    CMyLine list;
    for (int i = 0; i < 3000; ++i) list.SetStr(i, u"行 " + IntToU16(i) + u"\tタブ");
    const fs::path p = dir_ / "round.txt";
    ASSERT_EQ(list.SaveText(U16(p)), 3000);
    CMyLine back;
    ASSERT_EQ(back.LoadText(U16(p)), 3000);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(back.GetStr(i), list.GetStr(i)) << i;
}

// ---- list files ------------------------------------------------------------

TEST_F(CMyLineFiles, SaveBinLayout) {
    const fs::path p = dir_ / "a.lst";
    CMyLine list;
    ASSERT_EQ(list.SaveBinFile(U16(p)), 0);
    EXPECT_EQ(ReadFileBytes(p), Bytes({'L', 'I', 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

    list.SetStr(0, u"A");
    list.MakeRoom(1);                 // no data: length 0
    list.Add("\x01\x00\x02", 3);      // a record holding a zero byte
    ASSERT_EQ(list.SaveBinFile(U16(p)), 3);
    EXPECT_EQ(ReadFileBytes(p), Bytes({'L', 'I', 1, 0, 0, 0,     //
                                 4, 0, 0, 0, 0x41, 0, 0, 0,  // "A" with its terminating zero
                                 0, 0, 0, 0,                 //
                                 3, 0, 0, 0, 1, 0, 2,        //
                                 0xFF, 0xFF, 0xFF, 0xFF}));

    // The same bytes through an open handle.
    const fs::path q = dir_ / "b.lst";
    std::FILE* f = std::fopen(q.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(list.SaveBin(f), 3);
    std::fclose(f);
    EXPECT_EQ(ReadFileBytes(q), ReadFileBytes(p));

    EXPECT_EQ(list.SaveBinFile(U16(dir_ / "missing" / "x.lst")), -1);
}

TEST_F(CMyLineFiles, BinRoundTripWithLargeItems) {
    CMyLine list;
    for (int i = 0; i < 300; ++i) {
        if (i % 50 == 7) {
            std::string big(static_cast<std::size_t>(5000 + i), 'B');  // beyond the first read buffer
            big[static_cast<std::size_t>(i)] = static_cast<char>(i);
            list.Add(big.data(), static_cast<int>(big.size()));
        } else {
            list.SetStr(i, u"項目" + IntToU16(i));
        }
    }
    list.Add(nullptr, 0);
    const fs::path p = dir_ / "round.lst";
    ASSERT_EQ(list.SaveBinFile(U16(p)), 301);
    CMyLine back;
    back.SetStr(0, u"old");
    ASSERT_EQ(back.LoadBinFile(U16(p)), 301);
    ASSERT_EQ(back.GetCount(), 301);
    for (int i = 0; i < 301; ++i) {
        ASSERT_EQ(back.GetEntry(i)->len, list.GetEntry(i)->len) << i;
        if (list.GetEntry(i)->len > 0) {
            ASSERT_EQ(std::memcmp(back.GetPtr(i), list.GetPtr(i), static_cast<std::size_t>(list.GetEntry(i)->len)), 0) << i;
        }
    }
}

TEST_F(CMyLineFiles, LoadBinFixtures) {
    struct Case {
        const char* file;
        int result;
        std::vector<std::string> items;
    } cases[] = {
        {"cmyline_version7.lst", 2, {std::string("a\0b\0\0\0", 6), ""}},
        {"cmyline_truncated.lst", 1, {std::string("x\0\0\0", 4)}},  // cut off inside item 2
        {"cmyline_negative_len.lst", 1, {"ok"}},                   // a length below -1 ends the list
        {"cmyline_huge_len.lst", 1, {"ok"}},                       // a length beyond the file ends it
        {"cmyline_no_end.lst", 2, {"one", "two"}},
        {"cmyline_bad_head.lst", -3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CMyLine list;
        list.SetStr(0, u"old");
        ASSERT_EQ(list.LoadBinFile(Fixture(c.file)), c.result);
        ASSERT_EQ(list.GetCount(), static_cast<int>(c.items.size()));
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            const LINE_ENTRY* e = list.GetEntry(static_cast<int>(i));
            ASSERT_EQ(e->len, static_cast<int>(c.items[i].size()));
            EXPECT_EQ(std::memcmp(e->ptr, c.items[i].data(), c.items[i].size()), 0);
        }
    }
    CMyLine list;
    list.SetStr(0, u"old");
    EXPECT_EQ(list.LoadBinFile(U16(dir_ / "none.lst")), -1);
    EXPECT_EQ(list.GetCount(), 0);
    WriteFileBytes(dir_ / "short.lst", "L");
    EXPECT_EQ(list.LoadBinFile(U16(dir_ / "short.lst")), -3);
    WriteFileBytes(dir_ / "head_only.lst", "LI");
    EXPECT_EQ(list.LoadBinFile(U16(dir_ / "head_only.lst")), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(CMyLineFiles, LoadBinFromAPipeNeverTrustsTheLength) {
    // A stream whose size is unknown, announcing 256 MB but holding 6 bytes.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string data = Bytes({'L', 'I', 1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0, 0, 0, 0x10}) + "tail..";
    ASSERT_EQ(::write(fds[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
    ::close(fds[1]);
    std::FILE* f = ::fdopen(fds[0], "rb");
    ASSERT_NE(f, nullptr);
    CMyLine list;
    EXPECT_EQ(list.LoadBin(f), 1);
    std::fclose(f);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(std::memcmp(list.GetPtr(0), "hi", 2), 0);
}

TEST_F(CMyLineFiles, GarbageFilesEndCleanly) {
    // Random lengths and bytes after a valid head: every load ends with the
    // items it could read, never reading or allocating past the file.
    std::mt19937 rng(2024);
    const fs::path p = dir_ / "garbage.lst";
    for (int round = 0; round < 100; ++round) {
        std::string bytes = "LI";
        const int n = static_cast<int>(rng() % 64);
        for (int i = 0; i < n; ++i) {
            const unsigned r = rng();
            // Mostly small lengths, some negative or huge ones.
            const std::uint32_t v = (r % 4 == 0) ? rng() : (r % 24);
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        }
        WriteFileBytes(p, bytes);
        CMyLine list;
        const int result = list.LoadBinFile(U16(p));
        ASSERT_GE(result, 0) << round;
        ASSERT_EQ(list.GetCount(), result);
        int total = 0;
        for (int i = 0; i < result; ++i) total += list.GetEntry(i)->len;
        EXPECT_LE(total, static_cast<int>(bytes.size()));
        // And the same bytes read as a text file.
        EXPECT_GE(list.LoadText(U16(p)), 0);
    }
}

// Record set: local sort keys, the row sort and row comparison.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "RecordSetFixture.h"
#include "model/CMyDB.h"
#include "platform/Collation.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "platform/GccWarnings.h"

namespace {

// Encodes each key as its column number, negated when descending. Column 0 therefore reads as 0 in
// either direction, as in the PushSortKey(0, 1) check.
std::vector<int> Keys(const CMyDB& db) {
    std::vector<int> out;
    for (int i = 0; i < db.GetSortKeyCount(); ++i) out.push_back(db.GetSortKeyCol(i) * (db.IsSortKeyDesc(i) ? -1 : 1));
    return out;
}

VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
CMyDB& TwelveColumns(CMyDB& db) {
    CMyField f;
    for (int i = 0; i < 12; ++i) f.Add(MakeField({u"C" + IntToU16(i)}));
    db.SetFields(f);
    return db;
}
VELMO_STRING_COPY_WARNINGS_ON

TEST(CMyDBSortKeys, AddAndPush) {
    CMyDB db;
    TwelveColumns(db);
    // Columns 12 and -1 are out of range. Both give -2 and leave the layout unchanged.
    EXPECT_EQ(db.AddSortKey(12, 0), -2);
    EXPECT_EQ(db.AddSortKey(-1, 0), -2);
    EXPECT_FALSE(db.IsLayoutChanged());
    // Ten keys are accepted, and only column 3 is descending, because c == 3 passes 1.
    for (int c = 1; c <= 10; ++c) ASSERT_EQ(db.AddSortKey(c, c == 3), 0);
    EXPECT_TRUE(db.IsLayoutChanged());
    // An eleventh key gives -1: the list holds at most ten.
    EXPECT_EQ(db.AddSortKey(11, 0), -1);
    EXPECT_EQ(Keys(db), (std::vector<int>{1, 2, -3, 4, 5, 6, 7, 8, 9, 10}));

    // A column already a key moves to the front; the count stays.
    ASSERT_EQ(db.PushSortKey(3, 0), 0);
    EXPECT_EQ(Keys(db), (std::vector<int>{3, 1, 2, 4, 5, 6, 7, 8, 9, 10}));
    // A new column on a full list drops the tenth.
    ASSERT_EQ(db.PushSortKey(0, 1), 0);
    EXPECT_EQ(Keys(db), (std::vector<int>{0, 3, 1, 2, 4, 5, 6, 7, 8, 9}));
    // An out-of-range push gives -2 and keeps the list of ten as it was.
    EXPECT_EQ(db.PushSortKey(12, 0), -2);
    EXPECT_EQ(db.GetSortKeyCount(), 10);

    db.ClearSortKeys();
    EXPECT_EQ(db.GetSortKeyCount(), 0);
    // An index with no key reads as column -1.
    EXPECT_EQ(db.GetSortKeyCol(0), -1);
    ASSERT_EQ(db.PushSortKey(4, 0), 0);
    EXPECT_EQ(Keys(db), (std::vector<int>{4}));
}

TEST(CMyDBSort, NoKeyIsRefusedWithANotice) {
    ScriptedAnswerer answers;
    CMyDB db;
    SetColumns(db, {{u"A"}});
    AddRow(db, {u"b"});
    AddRow(db, {u"a"});
    // With no sort key, Sort returns false, shows one notice and leaves the rows in their order.
    EXPECT_FALSE(db.Sort());
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().caption, u"注意");
    EXPECT_EQ(answers.Last().text, u"ソートする項目を指定してください。");
    EXPECT_EQ(answers.Last().style, MsgStyle::OkExclamation);
    EXPECT_EQ(Column(db, 0), (std::vector<std::u16string>{u"b", u"a"}));
}

// Number comparison is exact: fractions and values beyond 32 bits or beyond
// double precision keep their order.
TEST(CMyDBSort, CompareNumberTextIsExact) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sign;
    };
    // Besides exact digits, these cases show the rules for edge inputs. Empty and non-numeric text
    // read as zero. Leading spaces, a plus sign and leading zeros are accepted. Trailing
    // non-digits are ignored, and exponents in either letter case are read.
    const Case cases[] = {
        {u"9.5", u"10", -1},
        {u"9", u"9.5", -1},
        {u"1.25", u"1.5", -1},
        {u"4294967297", u"1", 1},
        {u"2147483648", u"-2147483648", 1},
        {u"12345678901234567890", u"12345678901234567891", -1},
        {u"0.1000000000000000001", u"0.1", 1},
        {u"-1.5", u"-1.25", -1},
        {u"-0.5", u"0", -1},
        {u".5", u"0.49", 1},
        {u"", u"0", 0},
        {u"abc", u"0", 0},
        {u"-0", u"0.000", 0},
        {u"  +7", u"7.0", 0},
        {u"007", u"7", 0},
        {u"12abc", u"12", 0},
        {u"1e3", u"999", 1},
        {u"1.5E+10", u"15000000000", 0},
        {u"2.5e-3", u"0.0025", 0},
        {u"100", u"99.999", 1},
        {u"-100", u"-99.999", -1},
        {u"0.05", u"0.5", -1},
    };
    // Each pair is also checked reversed, so the sign must flip exactly.
    for (const Case& c : cases) {
        std::u16string a(c.a), b(c.b);
        EXPECT_EQ(CompareNumberText(a, b), c.sign) << std::string(a.begin(), a.end()) << " vs "
                                                   << std::string(b.begin(), b.end());
        EXPECT_EQ(CompareNumberText(b, a), -c.sign);
    }
}

TEST(CMyDBSort, NumbersTextsAndDescendingKeys) {
    CMyDB db;
    SetColumns(db, {{u"N", FIELD_NUMBER}, {u"T"}});
    AddRow(db, {u"10", u"b"});
    AddRow(db, {u"9", u"A"});
    AddRow(db, {u"9.5", u""});
    db.AddSortKey(0, 0);
    // A number column sorts by value: 9.5 falls between 9 and 10, unlike text order, where "10"
    // would come first.
    ASSERT_TRUE(db.Sort());
    EXPECT_EQ(Column(db, 0), (std::vector<std::u16string>{u"9", u"9.5", u"10"}));

    db.ClearSortKeys();
    db.AddSortKey(1, 0);
    ASSERT_TRUE(db.Sort());
    // A text column puts the empty text first and ignores letter case, so "A" comes before "b".
    EXPECT_EQ(Column(db, 1), (std::vector<std::u16string>{u"", u"A", u"b"}));

    db.ClearSortKeys();
    db.AddSortKey(1, 1);
    ASSERT_TRUE(db.Sort());
    EXPECT_EQ(Column(db, 1), (std::vector<std::u16string>{u"b", u"A", u""}));
}

// Completed dates and times order correctly as texts.
TEST(CMyDBSort, DatesAndTimestamps) {
    CMyDB db;
    // SetYear supplies the year for dates that lack one, so "1/2" is stored as "2010/01/02".
    // Stored values are zero-padded, as the expected columns show.
    SetColumns(db, {{u"D", FIELD_DATE, 24}, {u"S", FIELD_TIMESTAMP, 32}});
    db.SetYear(u"2010");
    AddRow(db, {u"2010/1/2 0:0:1", u"2010/1/2 12:30:00.5"});
    AddRow(db, {u"2009/12/31 23:59", u"2010/1/2 12:30:05"});
    AddRow(db, {u"1/2", u"2010/1/2 12:30:00.12"});
    AddRow(db, {u"", u"2010/1/2 12:30"});
    db.AddSortKey(0, 0);
    ASSERT_TRUE(db.Sort());
    EXPECT_EQ(Column(db, 0),
              (std::vector<std::u16string>{u"", u"2009/12/31 23:59", u"2010/01/02", u"2010/01/02 00:00:01"}));
    db.ClearSortKeys();
    db.AddSortKey(1, 0);
    ASSERT_TRUE(db.Sort());
    // In the completed form, text order is time order: "12:30" sorts first as the shortest, and
    // ".12" comes before ".5" character by character.
    EXPECT_EQ(Column(db, 1), (std::vector<std::u16string>{u"2010/01/02 12:30", u"2010/01/02 12:30:00.12",
                                                          u"2010/01/02 12:30:00.5", u"2010/01/02 12:30:05"}));
}

TEST(CMyDBSort, StableAndCarriesFlagsAndTheEditRow) {
    CMyDB db;
    SetColumns(db, {{u"K"}, {u"SEQ"}});
    // SEQ keeps each row's input position, so the sorted order can be traced back.
    const char16_t* keys[] = {u"b", u"a", u"B", u"a", u"A", u"b"};
    for (int i = 0; i < 6; ++i) AddRow(db, {keys[i], IntToU16(i)});
    // Row 2 holds "B", 2. After the sort it sits at index 4, and the status flag moves with it.
    db.SetStatusRow(2, true);
    // Row 4 is loaded for editing and changed only in the edit buffer. After the sort, that row is
    // at index 2, and GetEditRow and StoreRow follow it there.
    ASSERT_EQ(db.LoadRow(4), 0);  // "A", 4
    db.SetValue(1, u"edited");

    db.AddSortKey(0, 0);
    ASSERT_TRUE(db.Sort());
    // Equal keys (letter case ignored) keep their order.
    EXPECT_EQ(Column(db, 1), (std::vector<std::u16string>{u"1", u"3", u"4", u"0", u"2", u"5"}));
    EXPECT_TRUE(db.IsStatusRow(4));
    EXPECT_EQ(db.GetEditRow(), 2);
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_EQ(RowValues(db, 2), (std::vector<std::u16string>{u"A", u"edited"}));
}

TEST(CMyDBSort, TwoKeysAndCompareRow) {
    CMyDB db;
    SetColumns(db, {{u"DEPT"}, {u"SAL", FIELD_NUMBER}, {u"NAME"}});
    AddRow(db, {u"x", u"100", u"p"});
    AddRow(db, {u"y", u"300", u"q"});
    AddRow(db, {u"x", u"2000", u"r"});
    AddRow(db, {u"y", u"300.5", u"s"});
    db.AddSortKey(0, 0);
    db.AddSortKey(1, 1);
    ASSERT_TRUE(db.Sort());
    // DEPT rises, and SAL falls within each DEPT: x gives 2000 r then 100 p; y gives 300.5 s then
    // 300 q.
    EXPECT_EQ(Column(db, 2), (std::vector<std::u16string>{u"r", u"p", u"s", u"q"}));

    // CompareRow weighs a row against key values under the current keys and directions. "X" equals
    // "x" because letter case is ignored.
    std::vector<std::u16string> key = {u"X", u"100"};
    EXPECT_EQ(db.CompareRow(1, key), 0);
    EXPECT_LT(db.CompareRow(0, key), 0);  // 2000 comes first in descending order
    // Row 2 is (y, 300.5), whose first key y comes after x.
    EXPECT_GT(db.CompareRow(2, key), 0);
    // A key list shorter than the sort keys is compared on its first key only.
    std::vector<std::u16string> firstOnly = {u"y"};
    EXPECT_EQ(db.CompareRow(3, firstOnly), 0);
    EXPECT_LT(db.CompareRow(1, firstOnly), 0);
    // Row 9 lies past the four rows, so its empty DEPT sorts before "y".
    EXPECT_LT(db.CompareRow(9, firstOnly), 0);  // a missing row reads as empty texts
}

// A larger shuffled sheet sorts into the order that a plain stable sort of
// the same values gives, texts in the Japanese locale's order.
TEST(CMyDBSort, MatchesAReferenceStableSort) {
    // The fixed seed makes the shuffled data the same on every run.
    std::mt19937 rng(7);
    CMyDB db;
    SetColumns(db, {{u"T"}, {u"N", FIELD_NUMBER}, {u"ID"}});
    struct Row {
        std::u16string t, n, id;
    };
    std::vector<Row> ref;
    // Some keys run past the 16 bytes that most comparisons look at.
    const std::u16string texts[] = {u"", u"a", u"A", u"ab", u"b", u"日本", u"にほん", u"Z", u"zz~",
                                    u"a long shared prefix, then 1", u"A LONG SHARED PREFIX, THEN 2",
                                    u"a long shared prefix, then 1 more", u"A_B", u"a-b", u"ニホン", u"ＡＢ"};
    constexpr int kTexts = static_cast<int>(std::size(texts));
    for (int i = 0; i < 3000; ++i) {
        // Numbers run from -20 to 20, a quarter get ".5" added, and about one in seven is replaced
        // by a value far beyond 32 bits.
        Row r{texts[rng() % kTexts], IntToU16(static_cast<int>(rng() % 41) - 20), IntToU16(i)};
        if (rng() % 4 == 0) r.n += u".5";
        if (rng() % 7 == 0) r.n = IntToU16(static_cast<long long>(rng()) * 1000003LL);
        ref.push_back(r);
        ASSERT_EQ(AddRow(db, {r.t, r.n, r.id}), 0);
    }
    // T is descending and N ascending.
    db.AddSortKey(0, 1);
    db.AddSortKey(1, 0);
    ASSERT_TRUE(db.Sort());
    // The reference negates the locale comparison for the descending key. Because std::stable_sort
    // keeps input order on ties, matching IDs also proves that Sort is stable.
    std::stable_sort(ref.begin(), ref.end(), [](const Row& a, const Row& b) {
        int c = -CompareLocaleNoCase(a.t, b.t);
        if (c == 0) c = CompareNumberText(a.n, b.n);
        return c < 0;
    });
    for (int r = 0; r < static_cast<int>(ref.size()); ++r) ASSERT_EQ(db.GetValue(2, r), ref[r].id) << "row " << r;
}

}  // namespace

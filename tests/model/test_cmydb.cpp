// Record set: columns, packed rows, the edit buffer and completed dates.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "RecordSetFixture.h"
#include "model/CMyDB.h"
#include "platform/Text.h"

namespace {

std::vector<unsigned char> Bytes(const CMyDB& db, int r) {
    auto s = db.GetRowData(r);
    return {s.begin(), s.end()};
}

TEST(CMyDB, StartsEmpty) {
    CMyDB db;
    EXPECT_EQ(db.GetFieldCount(), 0);
    EXPECT_EQ(db.GetRecordCount(), 0);
    EXPECT_EQ(db.GetEditRow(), -1);
    EXPECT_FALSE(db.IsEditing());
    EXPECT_EQ(db.GetHeadHeight(), 20);
    EXPECT_EQ(db.GetYear(), u"2000");
    EXPECT_EQ(db.GetKeyMode(), 0);
    EXPECT_EQ(db.GetFixCol(), 0);
    EXPECT_FALSE(db.IsLayoutChanged());
    EXPECT_FALSE(db.IsSqlSheet());
    EXPECT_EQ(db.GetSortKeyCount(), 0);
    EXPECT_EQ(db.GetWhere(), nullptr);
    EXPECT_EQ(db.GetValue(0, 0), u"");
    EXPECT_EQ(db.GetNextValue(), u"");
    EXPECT_EQ(db.GetLimit() + db.GetTotalCount() + db.GetBreakRow() + db.GetObjListKind(), 0);
}

TEST(CMyDB, SetFieldsCopiesColumnsAndResetsTheSheet) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    AddRow(db, {u"1", u"2"});
    db.AddSortKey(1, 0);
    db.SetFdWidth(0, 50);
    ASSERT_TRUE(db.IsLayoutChanged());

    CMyField none;
    EXPECT_EQ(db.SetFields(none), CMyDB::kNoColumn);
    EXPECT_EQ(db.GetFieldCount(), 2);  // nothing changed
    EXPECT_EQ(db.GetRecordCount(), 1);

    CMyField three;
    three.Add(MakeField({u"ID", FIELD_NUMBER, 20, 1}));
    three.Add(MakeField({u"CODE", FIELD_TEXT, 20, 2}));
    three.Add(MakeField({u"NOTE"}));
    ASSERT_EQ(db.SetFields(three), CMyDB::kDone);
    EXPECT_EQ(db.GetFieldCount(), 3);
    EXPECT_EQ(db.GetRecordCount(), 0);
    EXPECT_EQ(db.GetSortKeyCount(), 0);
    EXPECT_FALSE(db.IsLayoutChanged());
    EXPECT_EQ(db.GetKeyMode(), 2);  // the key flag of the last keyed column
    EXPECT_EQ(db.GetField(1)->Name(), u"CODE");
    EXPECT_EQ(db.GetField(3), nullptr);
    EXPECT_EQ(db.GetField(-1), nullptr);
    EXPECT_EQ(db.GetFields().size(), 3u);
    EXPECT_EQ(db.FindField(u"note"), 2);
    EXPECT_EQ(db.FindField(u"NOTES"), -1);
}

TEST(CMyDB, FieldNameFilledToTheBrimStillEndsInsideTheRecord) {
    FIELD_REC rec{};
    for (char16_t& ch : rec.name) ch = u'X';  // no terminator
    rec.inputMax = 10;
    CMyField list;
    list.Add(rec);
    CMyDB db;
    ASSERT_EQ(db.SetFields(list), 0);
    EXPECT_EQ(db.GetField(0)->Name().size(), 60u);
    FIELD_REC named;
    EXPECT_EQ(named.Name(), u"");
    EXPECT_EQ(named.inputMax + named.key + named.dataLen + named.width + named.mark + named.type, 0);
    named.SetName(std::u16string(80, u'N'));
    EXPECT_EQ(named.Name().size(), 60u);
}

// Each value is stored in its short or wide form and reads back unchanged,
// at the start of a row and behind values of odd byte lengths.
TEST(CMyDB, ValuesReadBackExactlyInBothStoredForms) {
    struct Case {
        std::u16string value;
        unsigned char tag;
    };
    const std::u16string ascii48(48, u'a');
    const std::vector<Case> cases = {
        {u"", 1},
        {u"abc 123", 1},
        {ascii48, 1},
        {ascii48 + u"a", 3},               // 49 characters
        {u"x~y", 3},                       // '~' is 0x7E
        {u"}", 1},                         // 0x7D is the last short character
        {std::u16string(1, 0x14), 1},      // the short range starts at 20
        {std::u16string(1, 0x13), 3},
        {u"\t", 3},
        {u"日本語テキスト", 3},
        {u"a\U0001F600b", 3},              // surrogate pair
        {u"é", 3},
    };
    CMyDB db;
    SetColumns(db, {{u"LEAD"}, {u"V"}, {u"TAIL"}});
    for (const Case& c : cases) {
        for (std::u16string lead : {u"", u"x", u"xy"}) {
            SCOPED_TRACE(std::string(c.value.begin(), c.value.end()) + " after " + std::to_string(lead.size()));
            ASSERT_EQ(AddRow(db, {c.value, c.value, u"end"}), 0);
            const int r = db.GetRecordCount() - 1;
            auto raw = Bytes(db, r);
            ASSERT_GE(raw.size(), 2u);
            EXPECT_EQ(raw[1], c.tag);
            EXPECT_EQ(db.GetValue(1, r), c.value);
            EXPECT_EQ(db.GetNextValue(), u"end");
            EXPECT_EQ(db.GetNextValue(), u"");  // after the last value
            EXPECT_EQ(RowValues(db, r), (std::vector<std::u16string>{c.value, c.value, u"end"}));
            ASSERT_EQ(AddRow(db, {lead, c.value, c.value}), 0);
            EXPECT_EQ(RowValues(db, r + 1), (std::vector<std::u16string>{lead, c.value, c.value}));
        }
    }
}

// Every UTF-16 unit but zero (lone surrogates included) comes back as stored.
TEST(CMyDB, EveryCodeUnitRoundTrips) {
    CMyDB db;
    SetColumns(db, {{u"A", FIELD_TEXT, 200}, {u"B", FIELD_TEXT, 200}});
    for (char32_t first = 1; first <= 0xFFFF; first += 97) {
        std::u16string a, b;
        for (char32_t u = first; u < first + 97 && u <= 0xFFFF; ++u) (u % 2 ? a : b) += static_cast<char16_t>(u);
        ASSERT_EQ(AddRow(db, {a.substr(0, 40), b}), 0);
        const int r = db.GetRecordCount() - 1;
        ASSERT_EQ(db.GetValue(0, r), a.substr(0, 40));
        ASSERT_EQ(db.GetNextValue(), b);
    }
    // A row holds text up to its first zero character.
    db.NewRow();
    ASSERT_EQ(db.SetValue(0, std::u16string(u"ab\0cd", 5)), 0);
    EXPECT_EQ(db.GetEditValue(0), u"ab");
}

TEST(CMyDB, LongValueRoundTrips) {
    CMyDB db;
    SetColumns(db, {{u"A", FIELD_TEXT, 8000}, {u"B", FIELD_TEXT, 8000}});
    std::u16string big;
    for (int i = 0; i < 6000; ++i) big += static_cast<char16_t>(u'ぁ' + i % 80);
    ASSERT_EQ(AddRow(db, {big, std::u16string(7000, u'z')}), 0);
    EXPECT_EQ(db.GetValue(0, 0), big);
    EXPECT_EQ(db.GetValue(1, 0), std::u16string(7000, u'z'));
}

TEST(CMyDB, MissingColumnRowOrValueReadsEmpty) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    AddRow(db, {u"a", u"b"});
    EXPECT_EQ(db.GetValue(2, 0), u"");
    EXPECT_EQ(db.GetValue(-1, 0), u"");
    EXPECT_EQ(db.GetValue(0, 1), u"");
    EXPECT_EQ(db.GetValue(0, -1), u"");
    EXPECT_EQ(db.GetNextValue(), u"");  // the cursor went with the failed read
    EXPECT_FALSE(db.GetValueByName(u"C", 0).has_value());
    EXPECT_EQ(db.GetValueByName(u"b", 0).value(), u"b");
}

TEST(CMyDB, ValueCursorSurvivesARowChange) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}, {u"C"}});
    AddRow(db, {u"a0", u"b0", u"c0"});
    AddRow(db, {u"a1", u"b1", u"c1"});
    EXPECT_EQ(db.GetValue(0, 1), u"a1");
    db.DeleteRow(0);  // the row under the cursor is now row 0
    EXPECT_EQ(db.GetNextValue(), u"");
    EXPECT_EQ(db.GetValue(0, 0), u"a1");
    db.LoadRow(0);
    db.SetValue(0, std::u16string(40, u'日'));  // the row moves to new space
    db.StoreRow();
    EXPECT_EQ(db.GetValue(1, 0), u"b1");
    db.ClearRows();
    EXPECT_EQ(db.GetNextValue(), u"");
}

TEST(CMyDB, EditBufferLoadStoreAndCancel) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    AddRow(db, {u"a0", u"b0"});
    AddRow(db, {u"a1", u"b1"});

    for (int r : {-1, 2}) {
        db.SetValue(0, u"left over");
        EXPECT_EQ(db.LoadRow(r), CMyDB::kNoRow);
        EXPECT_TRUE(db.IsEditing());
        EXPECT_EQ(db.GetEditRow(), -1);
        EXPECT_EQ(db.GetEditValue(0), u"");
    }

    ASSERT_EQ(db.LoadRow(1), 0);
    EXPECT_EQ(db.GetEditRow(), 1);
    EXPECT_EQ(db.GetEditValue(1), u"b1");
    db.SetValue(1, u"changed");
    db.CancelEdit();
    EXPECT_FALSE(db.IsEditing());
    EXPECT_EQ(db.GetValue(1, 1), u"b1");

    ASSERT_EQ(db.LoadRow(1), 0);
    db.SetValueByName(u"b", u"changed");
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_FALSE(db.IsEditing());
    EXPECT_EQ(db.GetRecordCount(), 2);
    EXPECT_EQ(RowValues(db, 1), (std::vector<std::u16string>{u"a1", u"changed"}));

    db.NewRow();
    db.SetValue(0, u"new");
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_EQ(db.GetRecordCount(), 3);
    EXPECT_EQ(RowValues(db, 2), (std::vector<std::u16string>{u"new", u""}));
}

// A refused value changes neither the edit buffer nor, once stored, the row.
TEST(CMyDB, RefusedValuesLeaveBufferAndRowUntouched) {
    CMyDB db;
    SetColumns(db, {{u"T", FIELD_TEXT, 5}, {u"D", FIELD_DATE, 24}, {u"S", FIELD_TIMESTAMP, 32}});
    db.SetYear(u"2010");
    ASSERT_EQ(AddRow(db, {u"abc", u"2010/01/02", u"2010/01/02 03:04:05.6"}), 0);
    const auto before = Bytes(db, 0);

    ASSERT_EQ(db.LoadRow(0), 0);
    EXPECT_EQ(db.SetValue(-1, u"x"), CMyDB::kNoColumnGiven);
    EXPECT_EQ(db.SetValue(3, u"x"), CMyDB::kNoColumn);
    EXPECT_EQ(db.SetValue(-7, u"x"), CMyDB::kNoColumn);
    EXPECT_EQ(db.SetValueByName(u"nope", u"x"), CMyDB::kNoColumn);
    EXPECT_EQ(db.SetValue(0, u"abcdef"), CMyDB::kTooLong);
    EXPECT_EQ(db.SetValue(1, u"2010/13"), CMyDB::kBadDate);
    EXPECT_EQ(db.SetValue(1, u"1/2/3/4"), CMyDB::kBadDate);
    EXPECT_EQ(db.SetValue(2, u"2010/1/2 12"), CMyDB::kBadDate);
    EXPECT_EQ(db.SetValue(2, u"2010/1/2 12:00:00.5 "), CMyDB::kBadDate);
    EXPECT_EQ(db.GetEditValue(0), u"abc");
    EXPECT_EQ(db.GetEditValue(1), u"2010/01/02");
    EXPECT_EQ(db.GetEditValue(2), u"2010/01/02 03:04:05.6");
    EXPECT_EQ(Bytes(db, 0), before);
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_EQ(Bytes(db, 0), before);

    // The limit counts the text as typed; exactly at the limit is accepted.
    ASSERT_EQ(db.LoadRow(0), 0);
    EXPECT_EQ(db.SetValue(0, u"abcde"), 0);
}

// What the database gives is kept whole: beyond the input limit, and a text
// in a date column that does not read as a date; a date is completed as typed.
TEST(CMyDB, ReadValuesAreKeptWhole) {
    CMyDB db;
    SetColumns(db, {{u"T", FIELD_TEXT, 5}, {u"D", FIELD_DATE, 24}});
    db.SetYear(u"2010");
    db.NewRow();
    EXPECT_EQ(db.SetReadValue(-1, u"x"), CMyDB::kNoColumnGiven);
    EXPECT_EQ(db.SetReadValue(2, u"x"), CMyDB::kNoColumn);
    const std::u16string longText(300, u'z');
    EXPECT_EQ(db.SetReadValue(0, longText), 0);
    EXPECT_EQ(db.SetReadValue(1, u"-4712/01/01 00:00:00 BC"), 0);
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_EQ(db.GetValue(0, 0), longText);
    EXPECT_EQ(db.GetValue(1, 0), u"-4712/01/01 00:00:00 BC");
    db.NewRow();
    EXPECT_EQ(db.SetReadValue(1, u"2024/03/31 00:00:00"), 0);
    EXPECT_EQ(db.GetEditValue(1), u"2024/03/31");
}

// A load appends each value straight into the read buffers and finishes the
// row once, or has the store's readers pack its UTF-8 texts; every kind of
// value must pack to the same bytes as SetReadValue.
TEST(CMyDB, RowReadIntoTheBuffersPacksAsSetReadValue) {
    const std::vector<std::vector<std::u16string>> rows = {
        // text, number, date, timestamp, other
        {u"plain ascii", u"12345.67", u"2024/03/31 00:00:00", u"2024/03/31 12:34:56.123456", u"0A0B"},
        {u"日本語のテキスト", u"-0.5", u"2024/03/31 12:34:00", u"2024/03/31 00:00:00.000000", u""},
        {u"", u"", u"", u"", u""},  // NULLs and empty texts read alike
        {std::u16string(u"cut\0here", 8), u"1e5", u"not a date", u"2024/13/45", u"~tilde"},
        {u"zero\u200Bwidth", u"\x01" u"ctl", u"2024/3/1", u"1999/12/31 23:59:59", u"tab\there"},
        {std::u16string(48, u'x'), std::u16string(49, u'y'), u"-4712/01/01 00:00:00 BC", u"12/25", u"\x13\x14\x7D\x7E"},
        {std::u16string(47, u'x') + u"é", u"\x14\x7D", u"2024/03/31 12:00:00", u"2024/03/31 00:00:05", u"\x7E"},
        {u"2024/03/31 00:00:05", u"é", u"2024/03/31 00:00:05", u"2024/03/31 12:00:00", u"2024/03/31 00:00:00"},
        {u"x", u"1", u"2024/03/3x 00:00:00", u"2024-03-31 00:00:00", u"2024/03/31 00:00:00"},
        {u"x", u"1", std::u16string(u"2024/03/31\0 00:00:0", 19), u"2024/03/31 10:11:12", u"0"},
    };
    auto makeDb = [](CMyDB& db) {
        SetColumns(db, {{u"T", FIELD_TEXT, 60}, {u"N", FIELD_NUMBER, 60}, {u"D", FIELD_DATE, 24},
                        {u"S", FIELD_TIMESTAMP, 30}, {u"O", FIELD_OTHER, 60}});
        db.SetYear(u"2010");
    };
    CMyDB one;
    CMyDB whole;
    CMyDB packed;
    makeDb(one);
    makeDb(whole);
    makeDb(packed);
    CMyDBReadPacker packer(packed);
    std::vector<unsigned char> form;
    // Every width of row, as a statement with fewer columns than the sheet reads.
    for (int n : {5, 3}) {
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << "columns " << n << ", first value of " << row[0].size() << " chars");
            ASSERT_EQ(one.NewRow(), 0);
            for (int c = 0; c < n; ++c) ASSERT_EQ(one.SetReadValue(c, row[c]), 0);
            ASSERT_EQ(one.StoreRow(), 0);

            ASSERT_EQ(whole.NewRow(), 0);
            const std::span<std::u16string> buffers = whole.ReadBuffers();
            ASSERT_EQ(buffers.size(), 5u);
            for (int c = 0; c < n; ++c) buffers[c].append(row[c]);
            whole.FinishReadRow(n);
            ASSERT_EQ(whole.StoreRow(), 0);

            const int r = one.GetRecordCount() - 1;
            EXPECT_EQ(Bytes(whole, r), Bytes(one, r));
            if (n != packer.Columns()) continue;
            std::vector<std::string> texts;
            for (const std::u16string& v : row) texts.push_back(U16ToUtf8(v));
            const std::vector<std::string_view> views(texts.begin(), texts.end());
            form.clear();
            packer.Pack(views, form);
            ASSERT_EQ(packed.StorePackedRow(form), 0);
            EXPECT_EQ(Bytes(packed, packed.GetRecordCount() - 1), Bytes(one, r));
        }
    }
}

// The readers' packer checks a text's bytes a word at a time: a character at
// each end of the one-byte form's range, and just beyond it, at every place
// of texts of every length around a word's, packs as SetReadValue keeps it.
TEST(CMyDB, ReadPackerKeepsEveryCharacterAtEveryPlaceAsSetReadValue) {
    CMyDB one;
    CMyDB packed;
    for (CMyDB* db : {&one, &packed}) SetColumns(*db, {{u"T", FIELD_TEXT, 60}});
    CMyDBReadPacker packer(packed);
    std::vector<unsigned char> form;
    for (const char16_t odd : {u'\x13', u'\x14', u'\x7D', u'\x7E', u'\x7F', u'\u00E9'}) {
        for (std::size_t size = 1; size <= 24; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                std::u16string text;
                for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(u'!' + i % 90);
                text[at] = odd;
                ASSERT_EQ(one.NewRow(), 0);
                ASSERT_EQ(one.SetReadValue(0, text), 0);
                ASSERT_EQ(one.StoreRow(), 0);
                const std::string utf8 = U16ToUtf8(text);
                const std::string_view view = utf8;
                form.clear();
                packer.Pack(std::span<const std::string_view>(&view, 1), form);
                ASSERT_EQ(packed.StorePackedRow(form), 0);
                ASSERT_EQ(Bytes(packed, packed.GetRecordCount() - 1), Bytes(one, one.GetRecordCount() - 1))
                    << static_cast<int>(odd) << " at " << at << " of " << size;
            }
        }
    }
}

TEST(CMyDB, StoreRowToAVanishedRowFailsAndKeepsEditing) {
    CMyDB db;
    SetColumns(db, {{u"A"}});
    AddRow(db, {u"a0"});
    AddRow(db, {u"a1"});
    ASSERT_EQ(db.LoadRow(1), 0);
    db.SetValue(0, u"edited");
    db.ClearRows();
    AddRow(db, {u"z"});  // through the buffer: the edit is gone with it
    ASSERT_EQ(db.LoadRow(0), 0);
    db.ClearRows();
    EXPECT_EQ(db.StoreRow(), -1);
    EXPECT_TRUE(db.IsEditing());
    EXPECT_EQ(db.GetRecordCount(), 0);
}

TEST(CMyDB, DeleteRowReportsOnlyARemovedRow) {
    CMyDB db;
    SetColumns(db, {{u"A"}});
    for (auto v : {u"r0", u"r1", u"r2", u"r3"}) AddRow(db, {v});
    EXPECT_EQ(db.DeleteRow(-1), 0);
    EXPECT_EQ(db.DeleteRow(4), 0);
    EXPECT_EQ(db.GetRecordCount(), 4);

    ASSERT_EQ(db.LoadRow(3), 0);
    db.SetValue(0, u"R3");
    EXPECT_EQ(db.DeleteRow(1), 1);
    EXPECT_EQ(Column(db, 0), (std::vector<std::u16string>{u"r0", u"r2", u"r3"}));
    // The pending edit still belongs to its own row.
    EXPECT_EQ(db.GetEditRow(), 2);
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_EQ(Column(db, 0), (std::vector<std::u16string>{u"r0", u"r2", u"R3"}));

    // Deleting the row being edited ends the edit instead of writing elsewhere.
    ASSERT_EQ(db.LoadRow(1), 0);
    EXPECT_EQ(db.DeleteRow(1), 1);
    EXPECT_FALSE(db.IsEditing());
    EXPECT_EQ(db.GetEditRow(), -1);
    EXPECT_EQ(db.ClearRows(), 1);
    EXPECT_EQ(db.GetRecordCount(), 0);
}

TEST(CMyDB, RowFlags) {
    CMyDB db;
    SetColumns(db, {{u"A"}});
    AddRow(db, {u"a"});
    AddRow(db, {u"b"});
    db.SetStatusRow(0, true);
    db.SetShortRow(1, true);
    EXPECT_TRUE(db.IsStatusRow(0));
    EXPECT_FALSE(db.IsShortRow(0));
    EXPECT_TRUE(db.IsShortRow(1));
    db.SetRowFlag(1, 0x01, 1);
    EXPECT_TRUE(db.TestRowFlag(1, 0x03));
    db.SetShortRow(1, false);
    EXPECT_FALSE(db.IsShortRow(1));
    EXPECT_TRUE(db.TestRowFlag(1, 0x01));  // other bits stay
    db.SetRowFlag(1, 0x00, 0);
    EXPECT_FALSE(db.TestRowFlag(1, 0xFF));
    EXPECT_EQ(db.GetValue(0, 1), u"b");    // flags never touch values

    // Missing rows: nothing happens.
    db.SetStatusRow(5, true);
    EXPECT_FALSE(db.IsStatusRow(5));
    EXPECT_FALSE(db.IsStatusRow(-1));

    // Writing a title row back through the edit buffer clears its flags.
    ASSERT_EQ(db.LoadRow(0), 0);
    ASSERT_EQ(db.StoreRow(), 0);
    EXPECT_FALSE(db.IsStatusRow(0));
}

TEST(CMyDB, LayoutValues) {
    CMyDB db;
    SetColumns(db, {{u"A"}, {u"B"}});
    EXPECT_EQ(db.GetFdWidth(0), 70);
    EXPECT_EQ(db.GetFdWidth(5), 32);
    db.GetField(1)->width = 0;
    EXPECT_EQ(db.GetFdWidth(1), 32);

    db.SetKeyMode(2);
    EXPECT_FALSE(db.IsLayoutChanged());
    db.SetFdWidth(5, 100);
    EXPECT_FALSE(db.IsLayoutChanged());
    db.SetFdWidth(0, 3);
    EXPECT_EQ(db.GetFdWidth(0), 10);
    EXPECT_TRUE(db.IsLayoutChanged());

    db.SetLayoutChanged(false);
    db.SetHeadHeight(5);
    EXPECT_EQ(db.GetHeadHeight(), 10);
    EXPECT_TRUE(db.IsLayoutChanged());
    db.SetHeadHeight(500);
    EXPECT_EQ(db.GetHeadHeight(), 100);
    db.SetFixCol(1);
    EXPECT_EQ(db.GetFixCol(), 1);
    db.SetFixCol(9);
    EXPECT_EQ(db.GetFixCol(), 2);
    db.SetFixCol(-3);
    EXPECT_EQ(db.GetFixCol(), 0);
}

TEST(CMyDB, IdentityTextsAndCounters) {
    CMyDB db;
    db.SetOwner(std::u16string(100, u'O'));
    db.SetName(u"EMP");
    db.SetAlias(std::u16string(100, u'A'));
    EXPECT_EQ(db.GetOwner().size(), 64u);
    EXPECT_EQ(db.GetName(), u"EMP");
    EXPECT_EQ(db.GetAlias().size(), 65u);
    db.SetType(OBJ_VIEW);
    EXPECT_EQ(db.GetType(), OBJ_VIEW);

    db.SetYear(u"1999");
    EXPECT_EQ(db.GetYear(), u"1999");
    for (auto bad : {u"", u"99", u"19990", u"19a9"}) {
        db.SetYear(bad);
        EXPECT_EQ(db.GetYear(), u"1999");
    }

    SetColumns(db, {{u"A"}});
    AddRow(db, {u"1"});
    AddRow(db, {u"2"});
    db.SetBreakRow();
    EXPECT_EQ(db.GetBreakRow(), 2);
    db.SetLimit(1000);
    db.SetTotalCount(15000);
    EXPECT_EQ(db.GetLimit(), 1000);
    EXPECT_EQ(db.GetTotalCount(), 15000);
    EXPECT_EQ(db.GetWhere(0), nullptr);
    ConditionList* where = db.GetWhere(1);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(where->GetCount(), 0);
    EXPECT_EQ(db.GetWhere(0), where);
}

// Typed dates and times, completed with the year text 2010.
TEST(CMyDB, NormalizeDateForms) {
    struct Case {
        const char16_t* typed;
        int mode;  // -1: both modes
        const char16_t* result;  // nullptr: refused
    };
    const Case cases[] = {
        {u"", -1, u""},
        {u"5/3", -1, u"2010/05/03"},
        {u"12-25", -1, u"2010/12/25"},
        {u"2/30", -1, u"2010/02/30"},              // no range check
        {u"95-1-2", -1, u"1995/01/02"},
        {u"05-1-2", -1, u"2005/01/02"},
        {u"9-1-2", -1, u"2009/01/02"},             // one digit: 09
        {u"10.1.2 9:5", -1, u"2010/01/02 09:05"},
        {u"2010/1/2", -1, u"2010/01/02"},
        {u"2010年1月2", -1, u"2010/01/02"},          // any non-digit separates
        {u"2010/1/2 ", -1, u"2010/01/02"},         // blanks after the date alone
        {u"2010/1/2   1:2", -1, u"2010/01/02 01:02"},
        {u"2010/1/2 0:0:0", -1, u"2010/01/02"},
        {u"2010/1/2 0:0", -1, u"2010/01/02"},
        {u"2010/1/2 12:30:00", -1, u"2010/01/02 12:30"},
        {u"2010/1/2 0:0:1", -1, u"2010/01/02 00:00:01"},
        // The full form every date read from the database has.
        {u"2024/03/04 00:00:00", -1, u"2024/03/04"},
        {u"2024/03/04 00:30:00", -1, u"2024/03/04 00:30"},
        {u"2024/03/04 12:00:00", -1, u"2024/03/04 12:00"},
        {u"2024/03/04 00:00:07", -1, u"2024/03/04 00:00:07"},
        {u"2024/03/04 23:59:59", -1, u"2024/03/04 23:59:59"},
        {u"2010/1/2 12-30-45", -1, u"2010/01/02 12:30:45"},
        {u"2010/1/1 24:00", -1, u"2010/01/01 24:00"},
        {u"2010/1/2 12:30:00.120", 1, u"2010/01/02 12:30:00.120"},
        {u"2010/1/2 12:30:00.120", 0, u"2010/01/02 12:30"},
        {u"2010/1/2 12:30:00.", 1, u"2010/01/02 12:30:00"},
        {u"2010/1/2 0:0:0.000", 1, u"2010/01/02 00:00:00.000"},
        {u"2010/1/2 1:2:3.1234567890", 1, u"2010/01/02 01:02:03.1234567890"},
        {u"2010/1/2 1:2:3.12345678901", 1, nullptr},
        {u"2010/1/2 1:2:3.12x", 1, nullptr},
        {u"2010/1/2 1:2:3.12x", 0, u"2010/01/02 01:02:03"},
        {u"2010/1/2 1:2:3.5 ", 1, nullptr},        // blank after a kept fraction
        {u"2010/1", -1, nullptr},
        {u"123/1/2", -1, nullptr},
        {u"2010/123/2", -1, nullptr},
        {u"2010/1/2 12", -1, nullptr},
        {u"2010/1/2 12:30 ", -1, nullptr},         // blank after the time
        {u"2010/1/2 12:30.5", -1, nullptr},        // '.' after two parts
        {u"2010/1/2 1:2:3:4", -1, nullptr},
        {u"2010/1/2 123:4", -1, nullptr},
        {u"2010/1/2 :4", -1, nullptr},
        {u" 2010/1/2", -1, nullptr},
        {u"2010//2", -1, nullptr},
        {u"/1/2", -1, nullptr},
        {u"1/2/", -1, nullptr},
        {u"20100102", -1, nullptr},
        {u"1/2/3/4", -1, nullptr},
        {u"abc", -1, nullptr},
        {u"１/２", -1, nullptr},                    // full-width digits are not digits
    };
    for (const Case& c : cases) {
        for (int mode : {0, 1}) {
            if (c.mode >= 0 && c.mode != mode) continue;
            SCOPED_TRACE(std::u16string(c.typed).size());
            auto got = NormalizeDateText(mode, c.typed, u"2010");
            std::string typed;
            for (char16_t ch : std::u16string(c.typed)) typed += ch < 0x80 ? static_cast<char>(ch) : '?';
            if (c.result) {
                ASSERT_TRUE(got.has_value()) << typed << " mode " << mode;
                EXPECT_EQ(*got, std::u16string(c.result)) << typed << " mode " << mode;
            } else {
                EXPECT_FALSE(got.has_value()) << typed << " mode " << mode;
            }
        }
    }
}

TEST(CMyDB, SetValueCompletesDatesWithTheYearText) {
    CMyDB db;
    SetColumns(db, {{u"D", FIELD_DATE, 24}, {u"S", FIELD_TIMESTAMP, 32}, {u"N", FIELD_NUMBER, 10}});
    EXPECT_EQ(db.NormalizeDate(0, u"2/30").value(), u"2000/02/30");
    db.SetYear(u"2024");
    db.NewRow();
    EXPECT_EQ(db.SetValue(0, u"2/30"), 0);
    EXPECT_EQ(db.SetValue(1, u"2010/1/1 24:00"), 0);
    EXPECT_EQ(db.SetValue(2, u"2/30"), 0);  // numbers are stored as typed
    EXPECT_EQ(db.GetEditValue(0), u"2024/02/30");
    EXPECT_EQ(db.GetEditValue(1), u"2010/01/01 24:00");
    EXPECT_EQ(db.GetEditValue(2), u"2/30");
    EXPECT_EQ(db.SetValue(0, u"98-7-6 5:4:3.21"), 0);
    EXPECT_EQ(db.GetEditValue(0), u"1998/07/06 05:04:03");
    EXPECT_EQ(db.SetValue(0, u"88-7-6"), 0);  // the century of the year text
    EXPECT_EQ(db.GetEditValue(0), u"2088/07/06");
}

}  // namespace

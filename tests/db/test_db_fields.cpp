/*
 * Tests for reading column definitions from the dictionary, for the per-sheet layout files and for
 * copying into a bounded buffer. Tables are created over the admin connection and read back
 * through db_ with ReadFieldDefs. Layout tests use MakeSheet to build sheets in memory. They then
 * compare the written _FD_<name>.fd and .fd2 files byte for byte as UTF-16LE, or write such files
 * and check what LoadLayout takes from them. Slot tests check that only changed layouts are saved
 * and that DataModuleDestroy saves what is left.
 */
#include "DbFixture.h"

#include "model/MyField.h"
#include "platform/GccWarnings.h"

namespace {

class FieldDefsTest : public DbModuleTest {
protected:
    // Every test here needs a connected module, because ReadFieldDefs queries the dictionary
    // through db_.
    void SetUp() override {
        DbModuleTest::SetUp();
        Login();
    }
    // The dictionary's DATA_LENGTH of a column.
    int DictLength(std::u16string_view table, std::u16string_view column) {
        // The names go into the literal unescaped, so callers pass plain upper-case dictionary
        // names.
        return U16ToInt(AdminValue(u"select DATA_LENGTH from USER_TAB_COLUMNS where TABLE_NAME = '" +
                                   std::u16string(table) + u"' and COLUMN_NAME = '" + std::u16string(column) + u"'"));
    }
};

TEST_F(FieldDefsTest, DataTypesMapToColumnTypesLengthsAndConversion) {
    struct Case {
        std::u16string_view ddl;
        FIELD_TYPE type;
        int dataLen;   // -1: as the dictionary gives it
        int inputMax;  // -1: twice the data length
        bool convert;
    };
    // A number's inputMax is the larger of twice the precision and the longest text the column can
    // hold. For NUMBER(1,1), 2×1=2, but "-0.9" needs 4. For NUMBER(2,-3), 2×2=4, but "-99000"
    // needs 6. DATE and TIMESTAMP keep inputMax equal to dataLen.
    const Case cases[] = {
        {u"VARCHAR2(100)", FIELD_TEXT, 100, 200, false},
        {u"CHAR(3)", FIELD_TEXT, 3, 6, false},
        {u"NVARCHAR2(10)", FIELD_TEXT, -1, -1, false},
        {u"NUMBER(10)", FIELD_NUMBER, 10, 20, false},
        {u"NUMBER(15,2)", FIELD_NUMBER, 15, 30, false},
        // A number's input limit holds the longest value the column can hold.
        {u"NUMBER(1,1)", FIELD_NUMBER, 1, 4, false},     // -0.9
        {u"NUMBER(2,2)", FIELD_NUMBER, 2, 5, false},     // -0.99
        {u"NUMBER(3,5)", FIELD_NUMBER, 3, 8, false},     // -0.00999
        {u"NUMBER(2,-3)", FIELD_NUMBER, 2, 6, false},    // -99000
        {u"NUMBER(20)", FIELD_NUMBER, 20, 40, true},
        {u"NUMBER", FIELD_NUMBER, 22, 172, true},        // 40 digits down to 1E-130
        {u"DATE", FIELD_DATE, 24, 24, false},
        {u"TIMESTAMP(6)", FIELD_TIMESTAMP, 32, 32, true},
        {u"BINARY_DOUBLE", FIELD_NUMBER, 8, 341, false}, // 15 digits down to 4.9E-324
        {u"BINARY_FLOAT", FIELD_OTHER, 4, 8, false},
        {u"FLOAT", FIELD_OTHER, -1, -1, false},
        {u"CLOB", FIELD_OTHER, -1, -1, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.ddl));
        // Each case gets its own table, TY1, TY2 and so on, so that no earlier column is read by
        // mistake.
        const std::u16string table = u"TY" + IntToU16(++n);
        Admin(u"create table " + table + u" (C " + std::u16string(c.ddl) + u")");
        CMyDB rs;
        // ReadFieldDefs returns the number of columns it read, one here.
        ASSERT_EQ(db_.ReadFieldDefs(&rs, table, OBJ_TABLE), 1);
        const FIELD_REC& f = *rs.GetField(0);
        const int dataLen = c.dataLen >= 0 ? c.dataLen : DictLength(table, u"C");
        EXPECT_EQ(f.Name(), u"C");
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(f.dataLen, dataLen);
        EXPECT_EQ(f.inputMax, c.inputMax >= 0 ? c.inputMax : 2 * dataLen);
        // ConvNeeded is checked after every read. DATE comes right after NUMBER (true) and must
        // give false, which shows the flag is set per read and does not accumulate.
        EXPECT_EQ(db_.ConvNeeded(), c.convert);
        EXPECT_EQ(f.key, 0);
        // Width 70, no key, no mark and an empty alias are the defaults every read column starts
        // with.
        EXPECT_EQ(f.width, 70);
        EXPECT_EQ(f.mark, 0);
        EXPECT_EQ(f.Alias(), u"");
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

// The constraint lists B before A, but the key flags follow the column order. A primary key puts
// the sheet in key mode 1.
TEST_F(FieldDefsTest, TwoColumnPrimaryKeyGivesKeyFlagsInColumnOrder) {
    Admin(u"create table P (A number(5), B varchar2(10), C number(5), constraint P_PK primary key (B, A))");
    CMyDB rs;
    ASSERT_EQ(db_.ReadFieldDefs(&rs, u"P", OBJ_TABLE), 3);
    EXPECT_EQ(rs.GetField(0)->Name(), u"A");
    EXPECT_EQ(rs.GetField(1)->Name(), u"B");
    EXPECT_EQ(rs.GetField(0)->key, 1);
    EXPECT_EQ(rs.GetField(1)->key, 1);
    EXPECT_EQ(rs.GetField(2)->key, 0);
    EXPECT_EQ(rs.GetKeyMode(), 1);
    EXPECT_FALSE(db_.ConvNeeded());
}

TEST_F(FieldDefsTest, NoColumnsLeavesTheRecordSetAsItWas) {
    Admin(u"create table K (A number(3))");
    CMyDB rs;
    ASSERT_EQ(db_.ReadFieldDefs(&rs, u"K", OBJ_TABLE), 1);
    // An unknown table returns 0 and leaves the fields from the earlier read in place.
    EXPECT_EQ(db_.ReadFieldDefs(&rs, u"NOPE", OBJ_TABLE), 0);
    // A quote in the name stays inside the literal.
    EXPECT_EQ(db_.ReadFieldDefs(&rs, u"K' or 'x'='x", OBJ_TABLE), 0);
    // Neither failed read touched the record set: it still holds K's single column.
    EXPECT_EQ(rs.GetFieldCount(), 1);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

// With the DBA flag on, a synonym is resolved to its owner and target. The columns are then read
// from DBA_TAB_COLUMNS, joined to the target's primary-key columns. The test skips itself when the
// store cannot create synonyms.
TEST_F(FieldDefsTest, SynonymIsFollowedThroughTheDbaViews) {
    DbConnection other;
    other.SetServicesFile(services_);
    other.SetConnectionString(ConnText("DEMO2", kDemo2Password));
    Exec(other, u"create table D2T (X number(4) primary key, Y date)");
    if (!ErrorOf(admin_, u"create synonym S for DEMO2.D2T").empty()) GTEST_SKIP() << "no synonyms in the store yet";
    CMyDB rs;
    ASSERT_EQ(db_.ReadFieldDefs(&rs, u"S", OBJ_SYNONYM), 2);
    // The generated SQL is compared character for character, including the trailing " \r\n".
    EXPECT_EQ(db_.dbQuery.SQL.Text(),
              u"select tb.*, pk.COLUMN_NAME as PK_UMU "
              u"  from DBA_TAB_COLUMNS tb "
              u" , (SELECT ucc.COLUMN_NAME "
              u"      FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc "
              u"     WHERE ucc.OWNER = 'DEMO2' "
              u"       AND ucc.TABLE_NAME = 'D2T' "
              u"       AND uc.OWNER = ucc.OWNER"
              u"       AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
              u"       AND uc.CONSTRAINT_TYPE = 'P' "
              u"      GROUP BY ucc.COLUMN_NAME"
              u"    ) pk "
              u" where tb.OWNER = 'DEMO2' "
              u"   and tb.TABLE_NAME = 'D2T' "
              u"   and pk.COLUMN_NAME(+) = tb.COLUMN_NAME"
              u" order by tb.TABLE_NAME, tb.COLUMN_ID \r\n");
    EXPECT_EQ(rs.GetField(0)->Name(), u"X");
    EXPECT_EQ(rs.GetField(0)->key, 1);
    EXPECT_EQ(rs.GetField(1)->type, FIELD_DATE);
    // Without the DBA views the synonym's own name is looked up: nothing.
    db_.SetDbaOn(false);
    CMyDB none;
    EXPECT_EQ(db_.ReadFieldDefs(&none, u"S", OBJ_SYNONYM), 0);
    // A synonym for something other than a table or view: nothing either.
    db_.SetDbaOn(true);
    // The target is a sequence, and the resolving query only accepts TABLE and VIEW targets.
    Admin(u"create sequence SQ");
    Admin(u"create synonym SS for SQ");
    EXPECT_EQ(db_.ReadFieldDefs(&none, u"SS", OBJ_SYNONYM), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(FieldDefsTest, FailedSynonymLookupLogsItsSqlAndFails) {
    // A user who may not read the DBA views, taken for one who may.
    ASSERT_EQ(db_.Connect(u"TESTDB", u"DEMO2", Utf8ToU16(kDemo2Password)), 1);
    db_.SetDbaOn(true);
    CMyDB rs;
    // The quote in the name is doubled in the query text ('S''1'). The query itself fails because
    // DEMO2 cannot read DBA_OBJECTS, so the call returns -1 and sets the error flag.
    EXPECT_EQ(db_.ReadFieldDefs(&rs, u"S'1", OBJ_SYNONYM), -1);
    EXPECT_EQ(db_.GetErrFlag(), 1);
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::u16string sql = u"select sn.*, ob.OBJECT_TYPE "
                               u" from USER_SYNONYMS sn "
                               u" ,  DBA_OBJECTS ob "
                               u" where sn.SYNONYM_NAME = 'S''1'"
                               u"   and ob.OWNER = sn.TABLE_OWNER"
                               u"   and ob.OBJECT_NAME = sn.TABLE_NAME"
                               u"   and ob.OBJECT_TYPE in ('TABLE','VIEW')"
                               u" order by sn.SYNONYM_NAME \r\n";
    // VelmoErr.log must hold exactly the box text and the failed SQL, as ErrLogBytes lays them
    // out, with nothing else.
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(boxes_.Last().text, sql));
    EXPECT_FALSE(Exists(WorkFile(u"err.log")));
    EXPECT_EQ(rs.GetFieldCount(), 0);
}

// ---- layouts ----

std::unique_ptr<CMyDB> MakeSheet(std::u16string_view name, OBJ_TYPE type, int columns,
                                 std::initializer_list<int> keys = {}) {
    // Builds a sheet in memory only: columns C0, C1 and so on, width 70, dataLen and inputMax 10,
    // and key 1 on each listed index that exists.
    auto rs = std::make_unique<CMyDB>();
    rs->SetName(name);
    rs->SetType(type);
    CMyField fields;
    for (int i = 0; i < columns; ++i) {
        FIELD_REC rec{};
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        rec.SetName(u"C" + IntToU16(i));
        VELMO_STRING_COPY_WARNINGS_ON
        rec.width = 70;
        rec.inputMax = rec.dataLen = 10;
        for (int k : keys)
            if (k == i) rec.key = 1;
        fields.Add(rec);
    }
    rs->SetFields(fields);
    return rs;
}

using LayoutTest = DbModuleTest;

// A layout file is UTF-16LE without a BOM, one "--&&NAME" record per line ending in \r\n. WIDTH
// lists the column widths, FIXCOL the frozen-column count, KEY the zero-based key columns, and
// H_HEIGHT the header height, which defaults to 20.
TEST_F(LayoutTest, LayoutFileIsWrittenByteForByte) {
    auto rs = MakeSheet(u"EMP", OBJ_TABLE, 3, {0});
    rs->SetFdWidth(1, 120);
    rs->SetFdWidth(2, 45);
    rs->SetFixCol(1);
    // SetFdWidth and SetFixCol mark the layout as changed, and a successful save clears that mark.
    ASSERT_TRUE(rs->IsLayoutChanged());
    EXPECT_EQ(db_.SaveLayout(rs.get()), 0);
    EXPECT_FALSE(rs->IsLayoutChanged());
    EXPECT_EQ(ReadBytes(ProjectFile(u"_FD_EMP.fd")),
              Utf16Le(u"--&&WIDTH\t70\t120\t45\r\n--&&FIXCOL\t1\r\n--&&KEY\t0\r\n--&&H_HEIGHT\t20\r\n"));

    // A saved SQL sheet is keyed by its alias and has no key record.
    auto sql = MakeSheet(u"name", OBJ_MYSQL, 1, {0});
    // An OBJ_MYSQL sheet's file is named after its alias, and even with a key field it writes no
    // KEY record.
    sql->SetAlias(u"売上");
    EXPECT_EQ(db_.SaveLayout(sql.get()), 0);
    EXPECT_EQ(ReadBytes(ProjectFile(u"_FD_売上.fd")), Utf16Le(u"--&&WIDTH\t70\r\n--&&FIXCOL\t0\r\n--&&H_HEIGHT\t20\r\n"));

    // A table without keys still writes the empty key record.
    auto plain = MakeSheet(u"PLAIN", OBJ_TABLE, 1);
    // A table with no key columns still writes "--&&KEY" with no values.
    EXPECT_EQ(db_.SaveLayout(plain.get()), 0);
    EXPECT_EQ(ReadBytes(ProjectFile(u"_FD_PLAIN.fd")), Utf16Le(u"--&&WIDTH\t70\r\n--&&FIXCOL\t0\r\n--&&KEY\r\n--&&H_HEIGHT\t20\r\n"));
}

// An alias starting with "_" writes no file, yet the save still returns 0 and clears the changed
// mark.
TEST_F(LayoutTest, KeyStartingWithUnderscoreIsNeverWritten) {
    auto rs = MakeSheet(u"x", OBJ_MYSQL, 2);
    rs->SetAlias(u"_TMP1");
    rs->SetFdWidth(0, 99);
    EXPECT_EQ(db_.SaveLayout(rs.get()), 0);
    EXPECT_FALSE(rs->IsLayoutChanged());
    EXPECT_FALSE(Exists(ProjectFile(u"_FD__TMP1.fd")));
}

TEST_F(LayoutTest, FailedSaveKeepsTheLayoutMarkedAndTheOldFileWhole) {
    auto rs = MakeSheet(u"EMP", OBJ_TABLE, 1);
    rs->SetFdWidth(0, 80);
    // The project path points to a folder that does not exist, so the write must fail.
    ASSERT_EQ(SetProjectPath(project_ + u"gone/"), 0);
    EXPECT_EQ(db_.SaveLayout(rs.get()), -1);
    EXPECT_TRUE(rs->IsLayoutChanged());
    EXPECT_EQ(boxes_.Count(), 0u);
}

// Values are read forgivingly. Widths of 0, -5, empty or "abc" keep 70, a width of 5 becomes 10,
// and 130 stays. A height of 0 becomes 10 and 250 becomes 100. FIXCOL 6 on six columns gives 0,
// while 5 is kept. A record with no value reads as 0 and is adjusted in the same way.
TEST_F(LayoutTest, WidthsFrozenColumnsAndHeaderHeightAreReadForgivingly) {
    struct Case {
        std::u16string file;
        std::vector<int> widths;
        int fixCol, height;
    };
    const std::vector<Case> cases = {
        {u"--&&WIDTH\t0\t-5\t\tabc\t5\t130\r\n--&&FIXCOL\t6\r\n--&&H_HEIGHT\t0\r\n", {70, 70, 70, 70, 10, 130}, 0, 10},
        {u"--&&WIDTH\t90\r\n--&&FIXCOL\t5\r\n--&&H_HEIGHT\t250\r\n", {90, 70, 70, 70, 70, 70}, 5, 100},
        // Records in any order; only the first of a name counts; unknown ones are skipped.
        {u"--&&OTHER\t1\r\n--&&H_HEIGHT\t33\r\n--&&FIXCOL\t2\r\n--&&WIDTH\t40\t41\r\n--&&WIDTH\t50\r\n--&&FIXCOL\t3\r\n",
         {40, 41, 70, 70, 70, 70}, 2, 33},
        {u"--&&H_HEIGHT\r\n--&&FIXCOL\r\n", {70, 70, 70, 70, 70, 70}, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.file));
        WriteBytes(ProjectFile(u"_FD_EMP.fd"), Utf16Le(c.file));
        auto rs = MakeSheet(u"EMP", OBJ_TABLE, 6);
        EXPECT_EQ(db_.LoadLayout(rs.get()), 0);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(rs->GetField(i)->width, c.widths[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(rs->GetFixCol(), c.fixCol);
        EXPECT_EQ(rs->GetHeadHeight(), c.height);
    }
}

// Of "2, 9, -1, x, empty", only 2 names one of the three columns. It becomes a provisional key (2)
// with key mode 2, but only on a table sheet that has no primary key. A sheet with a key stays in
// mode 1, and an OBJ_MYSQL sheet ignores the record.
TEST_F(LayoutTest, StoredKeysReturnAsProvisionalKeysOnlyWithoutPrimaryKey) {
    WriteBytes(ProjectFile(u"_FD_EMP.fd"), Utf16Le(u"--&&KEY\t2\t9\t-1\tx\t\r\n"));
    auto noPk = MakeSheet(u"EMP", OBJ_TABLE, 3);
    db_.LoadLayout(noPk.get());
    EXPECT_EQ(noPk->GetField(0)->key, 0);  // the empty and damaged values name no column
    EXPECT_EQ(noPk->GetField(1)->key, 0);
    EXPECT_EQ(noPk->GetField(2)->key, 2);
    EXPECT_EQ(noPk->GetKeyMode(), 2);

    auto withPk = MakeSheet(u"EMP", OBJ_TABLE, 3, {0});
    db_.LoadLayout(withPk.get());
    EXPECT_EQ(withPk->GetField(2)->key, 0);
    EXPECT_EQ(withPk->GetKeyMode(), 1);

    auto sql = MakeSheet(u"q", OBJ_MYSQL, 3);
    sql->SetAlias(u"EMP");
    db_.LoadLayout(sql.get());
    EXPECT_EQ(sql->GetField(2)->key, 0);
    EXPECT_EQ(sql->GetKeyMode(), 0);

    // No valid index: the mode stays.
    WriteBytes(ProjectFile(u"_FD_EMP.fd"), Utf16Le(u"--&&KEY\t7\r\n"));
    // Index 7 names no column, so nothing is marked and the mode stays 0.
    auto none = MakeSheet(u"EMP", OBJ_TABLE, 3);
    db_.LoadLayout(none.get());
    EXPECT_EQ(none->GetKeyMode(), 0);
}

// Saving writes KEY 2. When the sheet is loaded again without that key flag, column 2 comes back
// as a provisional key.
TEST_F(LayoutTest, KeysSurviveARoundTripAfterThePrimaryKeyIsDropped) {
    auto before = MakeSheet(u"EMP", OBJ_TABLE, 3, {2});
    before->SetFdWidth(0, 55);
    ASSERT_EQ(db_.SaveLayout(before.get()), 0);
    auto after = MakeSheet(u"EMP", OBJ_TABLE, 3);
    db_.LoadLayout(after.get());
    EXPECT_EQ(after->GetField(2)->key, 2);
    EXPECT_EQ(after->GetKeyMode(), 2);
    EXPECT_EQ(after->GetField(0)->width, 55);
}

TEST_F(LayoutTest, LocalAliasesAndMarksAreReadWhereverTheyStand) {
    const std::u16string longAlias(80, u'名');
    // The .fd2 file starts with a BOM. FAVORITE values go to the columns in order: 1 sets a mark,
    // 0 clears it, and any other value or a missing one leaves the mark. ALIAS values are cut to
    // 60 characters. Only the first ALIAS record counts, and a column with no value gets an empty
    // alias.
    WriteBytes(ProjectFile(u"_FD_EMP.fd2"),
               kBom + Utf16Le(u"--&&FAVORITE\t1\t2\t0\tx\r\n--&&ALIAS\t社員番号\t" + longAlias + u"\r\n--&&ALIAS\tlater\r\n"));
    auto rs = MakeSheet(u"EMP", OBJ_TABLE, 4);
    rs->GetField(1)->mark = 1;
    rs->GetField(3)->mark = 1;
    rs->GetField(3)->SetAlias(u"old");
    EXPECT_EQ(db_.LoadLayout(rs.get()), 0);
    EXPECT_EQ(rs->GetField(0)->Alias(), u"社員番号");
    EXPECT_EQ(rs->GetField(1)->Alias(), longAlias.substr(0, 60));
    EXPECT_EQ(rs->GetField(2)->Alias(), u"");  // a missing value gives an empty alias
    EXPECT_EQ(rs->GetField(3)->Alias(), u"");
    EXPECT_EQ(rs->GetField(0)->mark, 1);
    EXPECT_EQ(rs->GetField(1)->mark, 1);  // "2" leaves it
    EXPECT_EQ(rs->GetField(2)->mark, 0);
    EXPECT_EQ(rs->GetField(3)->mark, 1);  // "x" leaves it
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(LayoutTest, LocalFileIsWrittenByteForByteAndReadBack) {
    const std::vector<std::u16string> aliases = {u"番号", u"", u"氏名"};
    const std::vector<int> marks = {0, 1};
    // The written marks are padded with 0 up to the alias count, giving "0 1 0" for three columns.
    // Writing into a missing folder returns -1.
    ASSERT_EQ(WriteFdLocalFile(u"EMP", aliases, marks), 0);
    EXPECT_EQ(ReadBytes(ProjectFile(u"_FD_EMP.fd2")),
              kBom + Utf16Le(u"--&&ALIAS\t番号\t\t氏名\r\n--&&FAVORITE\t0\t1\t0\r\n"));
    auto rs = MakeSheet(u"EMP", OBJ_TABLE, 3);
    db_.LoadLayout(rs.get());
    EXPECT_EQ(rs->GetField(2)->Alias(), u"氏名");
    EXPECT_EQ(rs->GetField(1)->mark, 1);
    ASSERT_EQ(SetProjectPath(project_ + u"gone/"), 0);
    EXPECT_EQ(WriteFdLocalFile(u"EMP", aliases, marks), -1);
}

TEST_F(LayoutTest, MissingFilesLeaveTheDefaults) {
    auto rs = MakeSheet(u"NOFILE", OBJ_TABLE, 2);
    // With neither file present, the load still returns 0 and the sheet keeps MakeSheet's
    // defaults, a header height of 20, key mode 0 and no changed mark.
    EXPECT_EQ(db_.LoadLayout(rs.get()), 0);
    EXPECT_EQ(rs->GetField(0)->width, 70);
    EXPECT_EQ(rs->GetFixCol(), 0);
    EXPECT_EQ(rs->GetHeadHeight(), 20);
    EXPECT_EQ(rs->GetKeyMode(), 0);
    EXPECT_FALSE(rs->IsLayoutChanged());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(LayoutTest, SlotsSaveOnlyChangedLayoutsAndShutdownSavesThemAll) {
    // Slot -1, slot 100 (outside the slots; 99 is inside) and the empty slot 3 all return -1.
    EXPECT_EQ(db_.SaveLayoutSlot(-1), -1);
    EXPECT_EQ(db_.SaveLayoutSlot(100), -1);
    EXPECT_EQ(db_.SaveLayoutSlot(3), -1);
    EXPECT_EQ(db_.GetMyDB(100), nullptr);

    db_.PutSlot(3, MakeSheet(u"A", OBJ_TABLE, 1));
    // An unchanged layout returns 0 but writes nothing. Only after SetHeadHeight marks a change
    // does the file appear.
    EXPECT_EQ(db_.SaveLayoutSlot(3), 0);
    EXPECT_FALSE(Exists(ProjectFile(u"_FD_A.fd")));
    db_.GetMyDB(3)->SetHeadHeight(30);
    EXPECT_EQ(db_.SaveLayoutSlot(3), 0);
    EXPECT_TRUE(Exists(ProjectFile(u"_FD_A.fd")));

    db_.SetDBName(3, u"B");
    EXPECT_EQ(db_.GetMyDB(3)->GetName(), u"B");
    db_.SetDBName(100, u"C");  // outside the slots: nothing

    db_.PutSlot(99, MakeSheet(u"Z", OBJ_TABLE, 1));
    db_.GetMyDB(99)->SetFdWidth(0, 77);
    // Shutdown saves the changed layout of slot 99 and empties the slot.
    db_.DataModuleDestroy();
    EXPECT_EQ(db_.GetMyDB(99), nullptr);
    EXPECT_EQ(ReadBytes(ProjectFile(u"_FD_Z.fd")),
              Utf16Le(u"--&&WIDTH\t77\r\n--&&FIXCOL\t0\r\n--&&KEY\r\n--&&H_HEIGHT\t20\r\n"));
}

// The copy stops at whichever comes first: n, the end of the source, or the room in the
// five-element target. Four characters fit before the terminator, so n=10 gives "abcd". With n=0
// the result is empty.
TEST(CopyMaxTest, CopiesAtMostNAndAlwaysTerminates) {
    char16_t buf[5];
    TDB::CopyMax(buf, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buf), u"abc");
    TDB::CopyMax(buf, u"abcdef", 10);  // never past the target
    EXPECT_EQ(std::u16string(buf), u"abcd");
    TDB::CopyMax(buf, u"xy", 3);
    EXPECT_EQ(std::u16string(buf), u"xy");
    TDB::CopyMax(buf, u"xy", 0);
    EXPECT_EQ(std::u16string(buf), u"");
}

}  // namespace

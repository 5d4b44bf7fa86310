/*
 * Checks that values written to every column type of one table come back exactly, that numbers
 * return as exact decimal text, that empty text is stored as null, and that bad statements fail
 * with fixed ORA- texts. Before each test, the fixture connects c_ and creates ALLTYPES. Each test
 * then writes with Exec and reads back through Value, ErrorOf or the fields of an opened DbQuery.
 */
#include "StoreFixture.h"

class TypesTest : public StoreTest {
protected:
    // Runs the base setup before connecting and creating the table, so every test starts on c_
    // with a freshly created ALLTYPES. The CR LF breaks inside the statement must be accepted as
    // whitespace.
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
        Exec(c_, u"create table ALLTYPES (\r\n"
                 u"  ID number(10) primary key,\r\n"
                 u"  V varchar2(10), NV nvarchar2(5), C char(3),\r\n"
                 u"  N number, NP number(5,2), D date, TS timestamp(6),\r\n"
                 u"  BD binary_double, BF binary_float, CL clob, BL blob, R raw(8), L long)");
    }
    // The one connection shared by SetUp and all the tests. It also collects the errors counted in
    // BadValuesFailWithOracleTexts.
    DbConnection c_;
};

TEST_F(TypesTest, EveryTypeRoundTripsExactly) {
    // BL is left out of the column list, so it reads back as null. The doubled quote in 'ab''c'
    // stores ab'c. The dates are written with hyphens but read back with slashes.
    Exec(c_, u"insert into ALLTYPES (ID, V, NV, C, N, NP, D, TS, BD, BF, CL, R, L) values (1, 'ab''c', '日本語', 'xyz', "
             u"12345678901234567890123.45, -123.45, '2024-01-05 12:34:56', '2024-01-05 12:34:56.123456', 1.5, 0.25, "
             u"'long text', '0A1B', 'long')");
    DbQuery q(c_);
    q.SQL.Add(u"select * from ALLTYPES");
    q.Open();
    ASSERT_FALSE(q.Eof());
    // The expected AsText of each column. A null BLOB reads as empty text, and the long N value
    // comes back with every digit and no exponent.
    const std::pair<const char16_t*, const char16_t*> expected[] = {
        {u"ID", u"1"}, {u"V", u"ab'c"}, {u"NV", u"日本語"}, {u"C", u"xyz"}, {u"N", u"12345678901234567890123.45"},
        {u"NP", u"-123.45"}, {u"D", u"2024/01/05 12:34:56"}, {u"TS", u"2024/01/05 12:34:56.123456"},
        {u"BD", u"1.5"}, {u"BF", u"0.25"}, {u"CL", u"long text"}, {u"BL", u""}, {u"R", u"0A1B"}, {u"L", u"long"},
    };
    for (const auto& [name, text] : expected) EXPECT_EQ(q.FieldByName(name).AsText(), text) << U16ToUtf8(name);
    // Field lookup ignores case: "bl" and "id" find BL and ID.
    EXPECT_TRUE(q.FieldByName(u"bl").IsNull());
    EXPECT_EQ(q.FieldByName(u"id").AsInteger(), 1);
    // AsInteger on non-numeric text such as ab'c gives 0 instead of failing.
    EXPECT_EQ(q.FieldByName(u"V").AsInteger(), 0);
    // BINARY_DOUBLE counts as Number, CLOB as Text, and BLOB and RAW as Other.
    const std::pair<const char16_t*, DbFieldKind> kinds[] = {
        {u"ID", DbFieldKind::Number}, {u"V", DbFieldKind::Text}, {u"N", DbFieldKind::Number},
        {u"D", DbFieldKind::Date}, {u"TS", DbFieldKind::Timestamp}, {u"BD", DbFieldKind::Number},
        {u"CL", DbFieldKind::Text}, {u"BL", DbFieldKind::Other}, {u"R", DbFieldKind::Other},
    };
    for (const auto& [name, kind] : kinds) EXPECT_EQ(q.FieldByName(name).Kind(), kind) << U16ToUtf8(name);
    // TypeName keeps the declared precision and scale, such as NUMBER(5,2), while an unconstrained
    // column is just NUMBER.
    const std::pair<const char16_t*, const char16_t*> types[] = {
        {u"ID", u"NUMBER(10)"}, {u"V", u"VARCHAR2(10)"}, {u"N", u"NUMBER"}, {u"NP", u"NUMBER(5,2)"}, {u"D", u"DATE"},
        {u"TS", u"TIMESTAMP(6)"}, {u"BD", u"BINARY_DOUBLE"}, {u"R", u"RAW(8)"}, {u"L", u"LONG"},
    };
    for (const auto& [name, type] : types) EXPECT_EQ(q.FieldByName(name).TypeName(), type) << U16ToUtf8(name);
    // the long number also matches as a key
    EXPECT_EQ(Value(c_, u"select ID from ALLTYPES where N = 12345678901234567890123.45"), u"1");
}

TEST_F(TypesTest, NumbersComeBackAsExactDecimalText) {
    // These include both 64-bit integer limits, a 38-digit integer and a value with 21 decimal
    // places. Each must come back as the same text, so no step may pass through a binary float.
    const char16_t* values[] = {u"0", u"-1", u"9223372036854775807", u"-9223372036854775808", u"0.1", u"1234567890.12345",
                                u"99999999999999999999999999999999999999", u"0.000000000000000000001",
                                u"-12345678901234567890123.45", u"100"};
    int id = 0;
    for (const char16_t* v : values) {
        // ++id gives the rows IDs 1 to 10, so the later insert with ID 100 does not clash.
        Exec(c_, u"insert into ALLTYPES (ID, N) values (" + IntToU16(++id) + u", " + v + u")");
        EXPECT_EQ(Value(c_, u"select N from ALLTYPES where ID = " + IntToU16(id)), v);
    }
    // a number written as 1.50 or 1e3 comes back in its plain form
    Exec(c_, u"insert into ALLTYPES (ID, N, NP) values (100, 1e3, 1.50)");
    EXPECT_EQ(Value(c_, u"select N from ALLTYPES where ID = 100"), u"1000");
    EXPECT_EQ(Value(c_, u"select NP from ALLTYPES where ID = 100"), u"1.5");
}

TEST_F(TypesTest, EmptyTextIsStoredAsNull) {
    Exec(c_, u"insert into ALLTYPES (ID, V) values (1, '')");
    DbQuery q(c_);
    q.SQL.Add(u"select V, N from ALLTYPES");
    q.Open();
    EXPECT_TRUE(q.Field(0).IsNull());
    // A null reads as empty text and as integer 0.
    EXPECT_EQ(q.Field(0).AsText(), u"");
    EXPECT_EQ(q.Field(0).AsInteger(), 0);
    // N was never set, so it is null as well.
    EXPECT_TRUE(q.Field(1).IsNull());
    // The row is found with "is null", not with = '', which shows the empty string really was
    // stored as null.
    EXPECT_EQ(Value(c_, u"select count(*) from ALLTYPES where V is null"), u"1");
}

TEST_F(TypesTest, BadValuesFailWithOracleTexts) {
    // Row 1 must exist for the duplicate-key case to fail. The final count of 1 then shows that
    // none of the failing statements changed the data.
    Exec(c_, u"insert into ALLTYPES (ID) values (1)");
    // Each statement is paired with its exact error text. NV counts characters, so six of them
    // exceed 5. For NP, 999.996 rounds to 1000.00 at scale 2, which needs more than 3 integer
    // digits. The primary key, having no name, is reported as SYS_C0000001. Two statements joined
    // by a semicolon are rejected outright.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"insert into ALLTYPES (ID, V) values (2, '12345678901')",
         u"ORA-12899: value too large for column \"DEMO\".\"ALLTYPES\".\"V\" (actual: 11, maximum: 10)"},
        {u"insert into ALLTYPES (ID, NV) values (2, '日本語日本語')",
         u"ORA-12899: value too large for column \"DEMO\".\"ALLTYPES\".\"NV\" (actual: 6, maximum: 5)"},
        {u"insert into ALLTYPES (ID, N) values (2, 'abc')", u"ORA-01722: invalid number"},
        {u"insert into ALLTYPES (ID, NP) values (2, 1000)",
         u"ORA-01438: value larger than specified precision allowed for this column"},
        {u"insert into ALLTYPES (ID, NP) values (2, 999.996)",
         u"ORA-01438: value larger than specified precision allowed for this column"},
        {u"insert into ALLTYPES (ID, D) values (2, '2024/13/05')", u"ORA-01843: not a valid month"},
        {u"insert into ALLTYPES (ID) values (1)", u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated"},
        {u"insert into ALLTYPES (ID) values (NULL)", u"ORA-01400: cannot insert NULL into (\"DEMO\".\"ALLTYPES\".\"ID\")"},
        {u"update ALLTYPES set ID = NULL", u"ORA-01407: cannot update (\"DEMO\".\"ALLTYPES\".\"ID\") to NULL"},
        {u"select * from NOSUCH", u"ORA-00942: table or view does not exist"},
        {u"select NOCOL from ALLTYPES", u"ORA-00904: \"NOCOL\": invalid identifier"},
        {u"insert into ALLTYPES (ID, V) values (3)", u"ORA-00947: not enough values"},
        {u"insert into ALLTYPES (ID) values (3, 4)", u"ORA-00913: too many values"},
        {u"selec * from ALLTYPES", u"ORA-00900: invalid SQL statement"},
        {u"select * from ALLTYPES; delete from ALLTYPES", u"ORA-00911: invalid character"},
        {u"pragma writable_schema = 1", u"ORA-00900: invalid SQL statement"},
        {u"delete from VELMO$CAT.VELMO$USERS", u"ORA-01031: insufficient privileges"},
        {u"select PASSWORD_HASH from VELMO$CAT.VELMO$USERS", u"ORA-01031: insufficient privileges"},
    };
    // ErrorOf returns the error text of the failed statement, so each case is compared whole.
    for (const auto& [sql, text] : cases) EXPECT_EQ(ErrorOf(c_, sql), text) << U16ToUtf8(sql);
    EXPECT_EQ(Value(c_, u"select count(*) from ALLTYPES"), u"1");
    // Every failure is appended to c_.Errors(), while the inserts and count queries add none. So
    // the list has one entry per case, and the last entry is the last case; std::end(cases)[-1] is
    // that last pair.
    EXPECT_EQ(c_.Errors().size(), std::size(cases));
    EXPECT_EQ(c_.Errors().back().Description, std::u16string(std::end(cases)[-1].second));
}

TEST_F(TypesTest, NamedUniqueConstraintIsNamedInTheError) {
    // A constraint given a name is reported under that name, unlike the generated SYS_C name of an
    // unnamed key.
    Exec(c_, u"create table U1 (A number, B varchar2(5), constraint U1_AB unique (A, B))");
    Exec(c_, u"insert into U1 values (1, 'x')");
    EXPECT_EQ(ErrorOf(c_, u"insert into U1 values (1, 'x')"), u"ORA-00001: unique constraint (DEMO.U1_AB) violated");
}

#include "dbclient/ConnString.h"
#include "dbclient/NetServices.h"
#include "orastore/OraValues.h"
#include "platform/Text.h"

#include "orastore/StoreFixture.h"

#include <gtest/gtest.h>

TEST(CanonicalDecimal, WritesExactDecimalText) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0"}, {"000", "0"}, {"-0.0", "0"}, {"00123", "123"}, {"1.50", "1.5"}, {".5", "0.5"},
        {"-.5", "-0.5"}, {"1e3", "1000"}, {"1.5E-3", "0.0015"}, {"+7", "7"},
        {"12345678901234567890123.45", "12345678901234567890123.45"},
        {"99999999999999999999999999999999999999", "99999999999999999999999999999999999999"},
    };
    for (const auto& [in, out] : cases) {
        auto c = CanonicalDecimal(in);
        ASSERT_TRUE(c) << in;
        EXPECT_EQ(*c, out) << in;
    }
    for (const char* bad : {"", "-", ".", "1e", "1.2.3", "abc", "1e999", "12a"}) EXPECT_FALSE(CanonicalDecimal(bad)) << bad;
}

TEST(PrepareLiterals, KeepsWhatSqliteHoldsAndWrapsTheRest) {
    const std::pair<const char*, const char*> cases[] = {
        {"select 1, 1.5, 123456789012345 from t", "select 1, 1.5, 123456789012345 from t"},
        {"insert into t values (12345678901234567890123.45)",
         "insert into t values (x'31323334353637383930313233343536373839303132332E3435')"},
        {"insert into t values (-12345678901234567890)", "insert into t values (x'2D3132333435363738393031323334353637383930')"},
        {"insert into t values (1, - 12345678901234567890)", "insert into t values (1, x'2D3132333435363738393031323334353637383930')"},
        {"select -9223372036854775808 from t", "select (-9223372036854775807-1) from t"},
        {"select a-12345678901234567890 from t", "select a-x'3132333435363738393031323334353637383930' from t"},
        {"update t set a = '' where b = 'it''s'", "update t set a = NULL where b = 'it''s'"},
        {"select '12345678901234567890' from t -- 12345678901234567890\n", "select '12345678901234567890' from t -- 12345678901234567890\n"},
        {"select \"C12345678901234567890\" from t", "select \"C12345678901234567890\" from t"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PrepareLiterals(in), out) << in;
}

TEST(ConnString, ParsesQuotedValuesAndRefusesAmbiguousOnes) {
    auto items = ParseConnString(u"Provider=OraOLEDB.Oracle.1;Password=\"a;b=c\"\"d\";Persist Security Info=True;"
                                 u"User ID=scott ; Data Source='X''Y'");
    ASSERT_TRUE(items);
    EXPECT_EQ(ConnStringValue(*items, u"password"), u"a;b=c\"d");
    EXPECT_EQ(ConnStringValue(*items, u"USER ID"), u"scott");
    EXPECT_EQ(ConnStringValue(*items, u"Data Source"), u"X'Y");
    EXPECT_EQ(ConnStringValue(*items, u"Password=x"), std::nullopt);
    auto eq = ParseConnString(u"Password=a=b;User ID=u");
    ASSERT_TRUE(eq);
    EXPECT_EQ(ConnStringValue(*eq, u"Password"), u"a=b");
    for (const char16_t* bad : {u"Password=a;b;User ID=u", u"User ID=a;user id=b", u"Password=\"abc;User ID=u",
                                u"Password=\"a\"b;User ID=u", u"=x"})
        EXPECT_FALSE(ParseConnString(bad)) << U16ToUtf8(bad);
}

TEST(ConnString, EveryValueComesBackUnchanged) {
    const std::u16string values[] = {u"plain", u"a;User ID=SYS", u"x=y", u"q\"uote", u"'single", u" blank ", u"",
                                     u"日本語", u"other\n", u"\rlead", u"tab\t", u"\t", u"\r\n", u" \"both\" ",
                                     u"in side", u"semi;", u"=", u"'", u"\"\"", u"a\nb"};
    for (const std::u16string& v : values) {
        // The same value as password, user and data source at once.
        const std::u16string text = MakeOracleConnString(v, v, v);
        auto items = ParseConnString(text);
        ASSERT_TRUE(items) << U16ToUtf8(text);
        EXPECT_EQ(ConnStringValue(*items, u"Password"), v) << U16ToUtf8(text);
        EXPECT_EQ(ConnStringValue(*items, u"User ID"), v);
        EXPECT_EQ(ConnStringValue(*items, u"Data Source"), v);
        EXPECT_EQ(ConnStringValue(*items, u"Persist Security Info"), u"True");
        EXPECT_EQ(items->size(), 5u);
    }
}

TEST(NetServices, ResolvesByNameWithoutLetterCaseFirstEntryWins) {
    TempFolder temp;
    const std::u16string file = Utf8ToU16(temp.Path() + "/a/b/netservices.ini");
    EXPECT_FALSE(ResolveNetService(file, u"DEMO"));
    ASSERT_TRUE(RegisterNetService(file, u"DEMO", NetService{"embedded", "/stores/one"}));
    ASSERT_TRUE(RegisterNetService(file, u"Other", NetService{"embedded", "/stores/two"}));
    ASSERT_TRUE(RegisterNetService(file, u"demo", NetService{"embedded", "/stores/three"}));  // replaces
    auto demo = ResolveNetService(file, u"Demo");
    ASSERT_TRUE(demo);
    EXPECT_EQ(demo->store, "/stores/three");
    EXPECT_EQ(demo->provider, "embedded");
    EXPECT_EQ(ResolveNetService(file, u"OTHER")->store, "/stores/two");
    EXPECT_FALSE(ResolveNetService(file, u"MISSING"));
    EXPECT_FALSE(RegisterNetService(file, u"BAD]NAME", NetService{"embedded", "/x"}));
    EXPECT_FALSE(RegisterNetService(file, u"X", NetService{"embedded", "/x\n[DEMO]"}));
}

TEST(ValueText, RealsAndDatesAsTheClientShowsThem) {
    const std::pair<double, const char16_t*> reals[] = {
        // the fewest digits that read back as the same double
        {0.1 + 0.2, u"0.30000000000000004"}, {1.0 / 3, u"0.3333333333333333"}, {12345678901234567.0, u"12345678901234568"},
        {0.1, u"0.1"}, {1e20, u"100000000000000000000"}, {1.5e-7, u"0.00000015"}, {-2.5, u"-2.5"},
        {123456789.125, u"123456789.125"}, {3.0, u"3"}, {-0.0, u"0"},
    };
    for (const auto& [value, text] : reals) {
        std::u16string out = u"x";
        AppendReal(out, value);
        EXPECT_EQ(out, u"x" + std::u16string(text)) << value;
    }
    const std::pair<const char*, const char16_t*> dates[] = {
        {"2024-01-05 12:34:56", u"2024/01/05 12:34:56"},
        {"2024-01-05 12:34:56.5", u"2024/01/05 12:34:56"},
        {"not a date", u"not a date"},
    };
    for (const auto& [stored, text] : dates) {
        std::u16string out;
        AppendDateText(out, stored);
        EXPECT_EQ(out, text) << stored;
    }
    const std::pair<const char*, const char16_t*> stamps[] = {
        {"2024-01-05 12:34:56.123456", u"2024/01/05 12:34:56.123456"},
        {"2024-01-05 12:34:56.5", u"2024/01/05 12:34:56.500000"},
        {"2024-01-05 12:34:56", u"2024/01/05 12:34:56.000000"},
    };
    for (const auto& [stored, text] : stamps) {
        std::u16string out;
        AppendTimestampText(out, stored);
        EXPECT_EQ(out, text) << stored;
    }
    EXPECT_EQ(TextToInt64("99999999999999999999"), INT64_MAX);
    EXPECT_EQ(TextToInt64("-12.7"), -12);
    EXPECT_EQ(TextToInt64("abc"), 0);
}

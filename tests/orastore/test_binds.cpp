// Bind variables of the store's sessions: one prepared statement run again
// and again, each value given as text by its number and converted as the
// statement says. A row stored so must equal the row the same statement with
// the values written as literals stores.
#include "StoreFixture.h"

#include "orastore/EmbeddedProvider.h"
#include "support/QueryRows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class BindTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        session_ = OpenEmbeddedSession(store_, "DEMO", kDemoPassword);
        for (const char* table : {"BOUND", "LITERAL"})
            Run(std::string("CREATE TABLE ") + table +
                " (ID NUMBER(4) PRIMARY KEY, N NUMBER, A NUMBER(12,2), D DATE, TS TIMESTAMP(3), "
                "BD BINARY_DOUBLE, TX VARCHAR2(6), RW RAW(4))");
    }

    void Run(const std::string& sql) {
        std::unique_ptr<DbCursor> c = session_->Prepare(sql);
        while (c->Step()) {
        }
    }

    std::vector<std::string> Rows(const std::string& table) {
        return SessionRows(*session_, "SELECT ID, N, A, D, TS, TO_CHAR(BD), TX, RW FROM " + table + " ORDER BY ID");
    }

    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const DbProviderError& e) {
            return e.what();
        }
        return {};
    }

    std::unique_ptr<DbSession> session_;
};

TEST_F(BindTest, BoundValuesAreStoredAsTheirLiteralsAre) {
    using V = std::optional<std::string>;
    struct Row {
        V id, n, a, d, ts, mask, bd, tx, rw;
    };
    const Row rows[] = {
        {"1", "12345678901234567890.123456789", "1234.565", "2024/02/29 23:59:58", "2024/03/31 23:59:59.9996",
         "YYYY/MM/DD HH24:MI:SS.FF", "0.1", "全角", "00FF7A"},
        {"2", "-0.000001", "-5", "1999/12/31 00:00:00", "2000/01/01 00:00:00", "YYYY/MM/DD HH24:MI:SS", "1e300",
         "a'b", "0a"},
        {"3", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, std::nullopt, "", std::nullopt},
    };
    std::unique_ptr<DbCursor> insert = session_->Prepare(
        "INSERT INTO BOUND (ID, N, A, D, TS, BD, TX, RW) VALUES (TO_NUMBER(:1), TO_NUMBER(:2), TO_NUMBER(:3), "
        "TO_DATE(:4, 'YYYY/MM/DD HH24:MI:SS'), TO_TIMESTAMP(:5, :6), CAST(:7 AS BINARY_DOUBLE), :8, :9)");
    auto literal = [](const V& v) { return v ? "'" + *v + "'" : std::string("NULL"); };
    for (const Row& r : rows) {
        const V values[] = {r.id, r.n, r.a, r.d, r.ts, r.mask, r.bd, r.tx, r.rw};
        for (int i = 0; i < 9; ++i)
            insert->BindText(i + 1, values[i] ? std::optional<std::string_view>(*values[i]) : std::nullopt);
        EXPECT_FALSE(insert->Step());
        EXPECT_EQ(insert->RowsAffected(), 1);
        std::string text = r.tx ? *r.tx : std::string();
        for (std::size_t at = text.find('\''); at != std::string::npos; at = text.find('\'', at + 2)) text.insert(at, "'");
        Run("INSERT INTO LITERAL (ID, N, A, D, TS, BD, TX, RW) VALUES (" + *r.id + ", " + (r.n ? *r.n : "NULL") +
            ", " + (r.a && !r.a->empty() ? *r.a : "NULL") + ", " +
            (r.d ? "TO_DATE(" + literal(r.d) + ", 'YYYY/MM/DD HH24:MI:SS')" : "NULL") + ", " +
            (r.ts ? "TO_TIMESTAMP(" + literal(r.ts) + ", " + literal(r.mask) + ")" : "NULL") + ", " +
            (r.bd ? "CAST(" + literal(r.bd) + " AS BINARY_DOUBLE)" : "NULL") + ", '" + text + "', " + literal(r.rw) +
            ")");
    }
    const std::vector<std::string> bound = Rows("BOUND");
    ASSERT_EQ(bound.size(), 3u);
    EXPECT_EQ(bound, Rows("LITERAL"));
    // Exact past 15 digits; empty texts are NULL.
    EXPECT_NE(bound[0].find("|12345678901234567890.123456789|"), std::string::npos) << bound[0];
    EXPECT_EQ(bound[2], "3|<null>|<null>|<null>|<null>|<null>|<null>|<null>|") << bound[2];

    // A row the table refuses ends its step only: the statement takes the next values.
    insert->BindText(1, "1");
    EXPECT_EQ(ErrorOf([&] { insert->Step(); }).rfind("ORA-00001", 0), 0u);
    insert->BindText(1, "4");
    insert->BindText(8, "too long");
    EXPECT_EQ(ErrorOf([&] { insert->Step(); }).rfind("ORA-12899", 0), 0u);
    insert->BindText(8, "ok");
    EXPECT_FALSE(insert->Step());
    EXPECT_EQ(Rows("BOUND").size(), 4u);
}

// A text bound straight into a numeric column is read as the literal of it
// is, with all its digits, and then takes the column's shape.
TEST_F(BindTest, ATextBoundIntoANumericColumnKeepsItsDigits) {
    const std::string columns = "N NUMBER, I INTEGER, P NUMBER(25,2), F FLOAT, R REAL";
    for (const char* table : {"WIDE", "WIDE_LITERAL"}) Run(std::string("CREATE TABLE ") + table + " (ID NUMBER(4), " + columns + ")");
    const char* const values[] = {"12345678901234567890", "-98765432109876543210.555", "0.30000000000000004"};
    std::unique_ptr<DbCursor> insert = session_->Prepare("INSERT INTO WIDE VALUES (:1, :2, :3, :4, :5, :6)");
    std::unique_ptr<DbCursor> update = session_->Prepare("UPDATE WIDE SET N = :1, I = :2, P = :3, F = :4, R = :5 WHERE ID = :6");
    int id = 0;
    for (const char* v : values) {
        const std::string key = std::to_string(++id);
        insert->BindText(1, key);
        for (int k = 2; k <= 6; ++k) insert->BindText(k, "1");
        EXPECT_FALSE(insert->Step());
        for (int k = 1; k <= 5; ++k) update->BindText(k, v);
        update->BindText(6, key);
        EXPECT_FALSE(update->Step());
        EXPECT_EQ(update->RowsAffected(), 1);
        const std::string lit = std::string("'") + v + "'";
        Run("INSERT INTO WIDE_LITERAL VALUES (" + key + ", " + lit + ", " + lit + ", " + lit + ", " + lit + ", " + lit + ")");
    }
    // and straight into the row as it is made
    insert->BindText(1, "9");
    for (int k = 2; k <= 6; ++k) insert->BindText(k, values[0]);
    EXPECT_FALSE(insert->Step());
    Run(std::string("INSERT INTO WIDE_LITERAL VALUES (9, '") + values[0] + "', '" + values[0] + "', '" + values[0] + "', '" +
        values[0] + "', '" + values[0] + "')");
    const std::string select = "SELECT ID, N, I, P, F, R FROM ";
    const std::vector<std::string> bound = SessionRows(*session_, select + "WIDE ORDER BY ID");
    EXPECT_EQ(bound, SessionRows(*session_, select + "WIDE_LITERAL ORDER BY ID"));
    ASSERT_EQ(bound.size(), 4u);
    EXPECT_EQ(bound[0], "1|12345678901234567890|12345678901234567890|12345678901234567890|12345678901234567890|"
                        "12345678901234567890|");
    EXPECT_EQ(SessionRows(*session_, "SELECT COUNT(*) FROM WIDE WHERE N = 12345678901234567890 AND F = 12345678901234567890 "
                                     "AND I = 12345678901234567890 AND P = 12345678901234567890"),
              std::vector<std::string>{"2|"});
    // a text that is no number is refused as the literal is
    update->BindText(1, "12a");
    update->BindText(6, "1");
    EXPECT_EQ(ErrorOf([&] { update->Step(); }), "ORA-01722: invalid number");
    // a date's text is read as its literal is too
    std::unique_ptr<DbCursor> dated = session_->Prepare("INSERT INTO BOUND (ID, D) VALUES (:1, :2)");
    dated->BindText(1, "7");
    dated->BindText(2, "2024-02-29 10:11:12");
    EXPECT_FALSE(dated->Step());
    Run("INSERT INTO LITERAL (ID, D) VALUES (7, '2024-02-29 10:11:12')");
    EXPECT_EQ(Rows("BOUND"), Rows("LITERAL"));
}

// An n CHAR column counts characters and also holds no more bytes than its
// type does: 4000 for a VARCHAR2, 2000 for a CHAR (after its padding).
TEST_F(BindTest, ACharacterLengthColumnKeepsItsTypesByteLimit) {
    Run("CREATE TABLE WIDE_TEXT (V VARCHAR2(4000 CHAR), C CHAR(1000 CHAR), S VARCHAR2(1000 CHAR))");
    auto times = [](std::string_view piece, int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += piece;
        return text;
    };
    const std::string tooLarge = "ORA-12899: value too large for column \"DEMO\".\"WIDE_TEXT\".";
    struct Case {
        const char* column;
        std::string value;
        std::string error;
    };
    const Case cases[] = {
        {"V", times("\xc3\xa9", 2000), ""},
        {"V", times("\xc3\xa9", 2001), tooLarge + "\"V\" (actual: 4002, maximum: 4000)"},
        {"V", times("a", 4001), tooLarge + "\"V\" (actual: 4001, maximum: 4000)"},
        {"C", times("\xe2\x82\xac", 500), ""},  // 1500 bytes, padded with 500 blanks
        {"C", times("\xe2\x82\xac", 501), tooLarge + "\"C\" (actual: 2002, maximum: 2000)"},
        {"S", times("\xf0\x9f\x98\x80", 1000), ""},  // four bytes each: within 4000
        {"S", times("a", 1001), tooLarge + "\"S\" (actual: 1001, maximum: 1000)"},
    };
    for (const Case& k : cases) {
        std::unique_ptr<DbCursor> insert = session_->Prepare(std::string("INSERT INTO WIDE_TEXT (") + k.column + ") VALUES (:1)");
        insert->BindText(1, k.value);
        EXPECT_EQ(ErrorOf([&] { insert->Step(); }), k.error) << k.column << " " << k.value.size();
    }
    EXPECT_EQ(SessionRows(*session_, "SELECT COUNT(*) FROM WIDE_TEXT"), std::vector<std::string>{"3|"});
}

// A text bound where the caller keeps it is stored as a copied one is, each
// run with the values of its own binding; a text with a NUL inside keeps it.
TEST_F(BindTest, KeptTextsAreStoredAsCopiedOnesAre) {
    Run("CREATE TABLE KEPT AS SELECT * FROM BOUND WHERE 1 = 0");
    const std::string insert = "INSERT INTO %s (ID, N, A, D, TS, BD, TX, RW) VALUES (TO_NUMBER(:1), TO_NUMBER(:2), "
                               "TO_NUMBER(:3), TO_DATE(:4, 'YYYY/MM/DD HH24:MI:SS'), TO_TIMESTAMP(:5, 'YYYY/MM/DD "
                               "HH24:MI:SS.FF'), CAST(:6 AS BINARY_DOUBLE), :7, :8)";
    auto into = [&](const char* table) { return session_->Prepare(std::string(insert).replace(insert.find("%s"), 2, table)); };
    std::unique_ptr<DbCursor> copied = into("BOUND"), kept = into("KEPT");
    using V = std::optional<std::string>;
    const std::vector<V> rows[] = {
        {"1", "12345678901234567890.123456789", "1234.565", "2024/02/29 23:59:58", "2024/03/31 23:59:59.9996", "0.1",
         "全角", "00FF7A"},
        {"2", "-0.000001", "", std::nullopt, "2000/01/01 00:00:00", "1e300", std::string("a\0b", 3), std::nullopt},
    };
    // The kept values live in one place, changed between the runs.
    std::vector<V> values(8);
    for (const std::vector<V>& row : rows) {
        for (int i = 0; i < 8; ++i) {
            copied->BindText(i + 1, row[i] ? std::optional<std::string_view>(*row[i]) : std::nullopt);
            values[i] = row[i];
            kept->BindKeptText(i + 1, values[i]);
        }
        EXPECT_FALSE(copied->Step());
        EXPECT_FALSE(kept->Step());
    }
    EXPECT_EQ(Rows("KEPT"), Rows("BOUND"));
    EXPECT_EQ(SessionRows(*session_, "SELECT TX FROM KEPT WHERE ID = 2"), std::vector<std::string>{std::string("a\0b|", 4)});
}

TEST_F(BindTest, AVariableTheStatementLacksIsRefused) {
    std::unique_ptr<DbCursor> insert = session_->Prepare("INSERT INTO BOUND (ID) VALUES (:1)");
    for (int number : {0, 2})
        EXPECT_EQ(ErrorOf([&] { insert->BindText(number, "5"); }), "ORA-01036: illegal variable name/number") << number;
    // Statements the session runs itself take no variables.
    std::unique_ptr<DbCursor> ddl = session_->Prepare("CREATE TABLE LATER (X NUMBER)");
    EXPECT_EQ(ErrorOf([&] { ddl->BindText(1, "5"); }), "ORA-01036: illegal variable name/number");
}

}  // namespace

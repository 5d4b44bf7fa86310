// A store session as DEMO for tables of statements and their Oracle answers:
// each case is a statement and either its rows ("a|b;c|d;") or its error text.
#pragma once

#include "StoreFixture.h"
#include "support/QueryRows.h"

#include <string>
#include <vector>

struct SqlCase {
    std::u16string sql;
    std::u16string answer;  // rows as "a|b;c|d;", NULL as <null>, or the ORA- text
};

class OracleSqlTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
    }

    // Every row, fields joined by '|', each row ended by ';'; or the error text.
    // A statement other than a query answers "ok N" with the rows it changed.
    std::u16string Answer(std::u16string_view sql) {
        std::u16string head(sql.substr(0, 6));
        for (char16_t& ch : head) ch = static_cast<char16_t>(ch >= u'a' && ch <= u'z' ? ch - 32 : ch);
        if (head != u"SELECT" && head.substr(0, 4) != u"WITH" && head[0] != u'(') {
            try {
                return u"ok " + Utf8ToU16(std::to_string(Exec(c_, sql)));
            } catch (const DbError& e) {
                return e.Description();
            }
        }
        try {
            return QueryRows(c_, sql, u"<null>");
        } catch (const DbError& e) {
            return e.Description();
        }
    }

    void Run(std::initializer_list<std::u16string_view> statements) {
        for (std::u16string_view s : statements) Exec(c_, s);
    }

    void Check(std::initializer_list<SqlCase> cases) {
        for (const SqlCase& k : cases) EXPECT_EQ(U16ToUtf8(Answer(k.sql)), U16ToUtf8(k.answer)) << U16ToUtf8(k.sql);
    }

    DbConnection c_;
};

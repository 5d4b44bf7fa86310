#include "OracleSqlFixture.h"

#include "SchemaFileState.h"
#include "orastore/OraLexer.h"

#include <regex>

// NUMBER values compare, sort, group and key by their value wherever SQLite
// would compare them itself, including values kept as a BLOB (more than 15
// significant digits and no 64-bit integer). The answers are a server's.
class NumberOrder : public OracleSqlTest {
protected:
    void SetUp() override {
        OracleSqlTest::SetUp();
        // In order of value: 12 2 15 6 7 9 4 14 5 3 13 8 1 10 11.
        Run({u"create table N (ID number(2) primary key, V number)",
             u"insert into N values (1, 12345678901234567.5)",
             u"insert into N values (2, -12345678901234567.5)",
             u"insert into N values (3, 1)",
             u"insert into N values (4, 1/3)",
             u"insert into N values (5, 2/3)",
             u"insert into N values (6, 0)",
             u"insert into N values (7, 0.000000000000000000001)",
             u"insert into N values (8, 123456789012345)",
             u"insert into N values (9, 0.123456789012345)",
             u"insert into N values (10, 9223372036854775807)",
             u"insert into N values (11, 9223372036854775808)",
             u"insert into N values (12, -99999999999999999999999999999999999999)",
             u"insert into N values (13, 1.0000000000000000000001)",
             u"insert into N values (14, 0.50)",
             u"insert into N values (15, -0.0000000000000000000000000000000000012345678901234567)",
             // the same values written in other ways
             u"create table G (V number)",
             u"insert into G values (1)", u"insert into G values (1.0)", u"insert into G values (1.00)",
             u"insert into G values (.5)", u"insert into G values (0.50)",
             u"insert into G values (12345678901234567.50)", u"insert into G values (12345678901234567.5)"});
    }
};

TEST_F(NumberOrder, ComparisonsAndRangesGoByValue) {
    Check({
        {u"select ID from N where V > 0.5 order by ID", u"1;3;5;8;10;11;13;"},
        {u"select ID from N where V between 0 and 0.5 order by ID", u"4;6;7;9;14;"},
        {u"select ID from N where V not between 0 and 0.5 order by ID", u"1;2;3;5;8;10;11;12;13;15;"},
        {u"select ID from N where V < 0 order by ID", u"2;12;15;"},
        {u"select ID from N where 1 <= V and V <= 9223372036854775807 order by ID", u"1;3;8;10;13;"},
        // a bound of more digits than a REAL holds, and a column against a column
        {u"select ID from N where V < 1.00000000000000000000001 order by ID", u"2;3;4;5;6;7;9;12;14;15;"},
        {u"select count(*) from N a join N b on a.V < b.V", u"105;"},
        {u"select ID from N where case when V >= 2/3 then 1 end = 1 order by ID", u"1;3;5;8;10;11;13;"},
        // equality and IN need nothing: one stored form per value
        {u"select ID from N where V in (0.5, 1, 12345678901234567.50) order by ID", u"1;3;14;"},
        {u"select ID from N where V in (select V from G) order by ID", u"1;3;14;"},
        {u"select count(*) from G join N on N.V = G.V", u"7;"},
    });
}

TEST_F(NumberOrder, SortingAndExtremesGoByValue) {
    Check({
        {u"select ID from N order by V", u"12;2;15;6;7;9;4;14;5;3;13;8;1;10;11;"},
        {u"select ID from N order by V desc", u"11;10;1;8;13;3;5;14;4;9;7;6;15;2;12;"},
        {u"select ID, V v2 from N where ID in (1, 2, 3) order by 2", u"2|-12345678901234567.5;3|1;1|12345678901234567.5;"},
        {u"select min(V), max(V) from N", u"-99999999999999999999999999999999999999|9223372036854775808;"},
        {u"select max(V) from N where ID in (1, 10, 3)", u"9223372036854775807;"},
        {u"select greatest(V, 0.5), least(V, 0.5) from N where ID = 13", u"1.0000000000000000000001|0.5;"},
        {u"select ID, rank() over (order by V), max(V) over (order by ID rows between 1 preceding and current row) "
         u"from N where ID in (1, 2, 4, 11) order by ID",
         u"1|3|12345678901234567.5;2|1|12345678901234567.5;4|2|0.3333333333333333333333333333333333333333;"
         u"11|4|9223372036854775808;"},
        {u"select listagg(ID, ',') within group (order by V) from N where ID in (1, 2, 11, 13)", u"2,13,1,11;"},
        {u"select listagg(ID, ',') within group (order by V desc) from N where ID in (3, 13, 10, 11)", u"11,10,13,3;"},
        // a compound query sorts on the value of its column
        {u"select V from N where ID = 11 union select V from N where ID in (2, 3) order by 1",
         u"-12345678901234567.5;1;9223372036854775808;"},
        {u"select ID from (select ID, V from N where ID in (1, 2, 3, 4)) order by V", u"2;4;3;1;"},
        // a position of * over one table, a join, a subquery
        {u"select * from N where ID in (1, 2, 3) order by 2", u"2|-12345678901234567.5;3|1;1|12345678901234567.5;"},
        {u"select * from G, N where G.V = 1 and N.ID in (1, 2, 3) order by 3, 2 desc",
         u"1|2|-12345678901234567.5;1|2|-12345678901234567.5;1|2|-12345678901234567.5;1|3|1;1|3|1;1|3|1;"
         u"1|1|12345678901234567.5;1|1|12345678901234567.5;1|1|12345678901234567.5;"},
        {u"select n.*, 0 from (select V from N where ID in (1, 2)) n order by 1", u"-12345678901234567.5|0;12345678901234567.5|0;"},
    });
}

TEST_F(NumberOrder, GroupsDistinctAndKeysTakeEqualValuesAsOne) {
    Check({
        {u"select V, count(*) from G group by V order by V", u"0.5|2;1|3;12345678901234567.5|2;"},
        {u"select count(distinct V) from G", u"3;"},
        {u"select V from G union select V from N where ID in (3, 14) order by 1", u"0.5;1;12345678901234567.5;"},
        {u"select V from G intersect select V from N order by V", u"0.5;1;12345678901234567.5;"},
        {u"select count(*) from (select V from N minus select V from G)", u"12;"},
        {u"create table K (V number primary key, W number unique)", u"ok 0"},
        {u"insert into K values (1, 12345678901234567.5)", u"ok 1"},
        {u"insert into K values (1.00, null)", u"ORA-00001: unique constraint (DEMO.SYS_C0000002) violated"},
        {u"insert into K values (.5, 12345678901234567.50)", u"ORA-00001: unique constraint (DEMO.SYS_C0000003) violated"},
        {u"insert into K values (0.50, 0.33333333333333333333333333333333333333333)", u"ok 1"},
        {u"insert into K values (2, 1/3)", u"ORA-00001: unique constraint (DEMO.SYS_C0000003) violated"},
        {u"select V from K where V < 1 order by V", u"0.5;"},
    });
}

// A change reaches the rows a server's comparison picks, no more.
TEST_F(NumberOrder, UpdatesAndDeletesPickTheirRowsByValue) {
    Check({
        {u"update N set V = V * -1 where V > 12345678901234567", u"ok 3"},
        {u"select ID from N where V < -12345678901234567 order by V, ID", u"12;11;10;1;2;"},
        {u"delete from N where V < 0", u"ok 6"},
        {u"select count(*) from N where V >= 0", u"9;"},
    });
}

// A CHECK compares the row's values as the columns keep them.
TEST_F(NumberOrder, CheckConstraintsCompareByValue) {
    Check({
        {u"create table P (V number check (V > 0))", u"ok 0"},
        {u"insert into P values (-12345678901234567.5)", u"ORA-02290: check constraint (DEMO.SYS_C0000002) violated"},
        {u"insert into P values (12345678901234567.5)", u"ok 1"},
        {u"insert into P values (-1/3)", u"ORA-02290: check constraint (DEMO.SYS_C0000002) violated"},
    });
}

// A NUMBER(p,s) column takes every value that, rounded to its scale, keeps p
// digits, and refuses one digit more.
TEST_F(NumberOrder, PrecisionChecksAreExact) {
    Run({u"create table PR (A number(38), B number(20), C number(18,2), D number(19), E number(5,-2))"});
    const char16_t* tooLarge = u"ORA-01438: value larger than specified precision allowed for this column";
    Check({
        {u"insert into PR (A) values (99999999999999999999999999999999999999)", u"ok 1"},
        {u"insert into PR (A) values (-99999999999999999999999999999999999999.4)", u"ok 1"},
        {u"insert into PR (A) values (999999999999999999999999999999999999999)", tooLarge},
        {u"insert into PR (A) values (99999999999999999999999999999999999999.5)", tooLarge},
        {u"insert into PR (B) values (99999999999999999999)", u"ok 1"},
        {u"insert into PR (B) values (-100000000000000000000)", tooLarge},
        {u"insert into PR (C) values (9999999999999999.99)", u"ok 1"},
        {u"insert into PR (C) values (9999999999999999.994999999999)", u"ok 1"},
        {u"insert into PR (C) values (9999999999999999.995)", tooLarge},
        {u"insert into PR (C) values (99999999999999999.99)", tooLarge},
        {u"insert into PR (D) values (9223372036854775807)", u"ok 1"},
        {u"insert into PR (D) values (9999999999999999999)", u"ok 1"},
        {u"insert into PR (D) values (10000000000000000000)", tooLarge},
        // the ends of the 64-bit range and the 19-digit values past them
        {u"insert into PR (D) values (-9223372036854775808)", u"ok 1"},
        {u"insert into PR (D) values (-9223372036854775809)", u"ok 1"},
        {u"insert into PR (D) values (-9999999999999999999)", u"ok 1"},
        {u"insert into PR (D) values (-10000000000000000000)", tooLarge},
        {u"insert into PR (D) values (-9999999999999999999.5)", tooLarge},
        {u"update PR set D = D - 1 where D = -9223372036854775808", u"ok 1"},
        {u"update PR set D = D + 1 where D = 9999999999999999999", tooLarge},
        {u"select D from PR where D is not null order by D",
         u"-9999999999999999999;-9223372036854775809;-9223372036854775809;9223372036854775807;9999999999999999999;"},
        {u"insert into PR (E) values (9999949)", u"ok 1"},
        {u"insert into PR (E) values (9999950)", tooLarge},
        {u"select A, B, C, D, E from PR where C is not null or E is not null order by C",
         u"<null>|<null>|9999999999999999.99|<null>|<null>;<null>|<null>|9999999999999999.99|<null>|<null>;"
         u"<null>|<null>|<null>|<null>|9999900;"},
        {u"update PR set B = B * 10 where B is not null", tooLarge},
    });
}

// CHAR compares blank-padded against a text literal or another CHAR: a value
// kept as 'ab ' equals 'ab'. Against a VARCHAR2 it compares as stored.
TEST_F(NumberOrder, CharComparesBlankPadded) {
    Run({u"create table CH (ID number(2), C char(3), D char(3 char), E varchar2(3), F char(5), H nchar(2))",
         u"insert into CH values (1, 'ab', 'é', 'ab', 'ab', 'é')",
         u"insert into CH values (2, 'x', 'x', 'x ', 'x', 'x')"});
    Check({
        {u"select ID from CH where C = 'ab'", u"1;"},
        {u"select ID from CH where C = 'ab      '", u"1;"},
        {u"select ID from CH where 'é' = D and H = 'é'", u"1;"},
        {u"select ID from CH where C in ('zz', 'x') or D in ('é')", u"1;2;"},
        {u"select ID from CH where C > 'ab' and C between 'a' and 'x'", u"2;"},
        {u"select ID from CH where C <> 'ab'", u"2;"},
        {u"select ID from CH where E = 'ab '", u""},
        {u"select ID from CH where E = 'x'", u""},
        {u"select count(*) from CH where C = E", u"0;"},
        {u"select count(*) from CH a join CH b on a.C = b.F", u"2;"},
        {u"select count(*) from dual where 'a' = 'a  '", u"1;"},
        {u"update CH set E = 'y' where D = 'x'", u"ok 1"},
        {u"delete from CH where C = 'ab'", u"ok 1"},
        {u"select count(*) from CH", u"1;"},
        {u"create table CK (C char(3) check (C in ('A', 'B')))", u"ok 0"},
        {u"insert into CK values ('A')", u"ok 1"},
        {u"insert into CK values ('C')", u"ORA-02290: check constraint (DEMO.SYS_C0000002) violated"},
    });
}

// A schema file of the make before compared NUMBER values as SQLite does in
// its CHECK triggers and views, and checked precision in binary; its user's
// next logon makes them compare by value, once, keeping every row.
class OlderNumberFile : public OracleSqlTest {
protected:
    SqliteHandle RawFile() const { return RawSchemaFile(store_); }
    std::string State() const { return SchemaFileState(store_); }

    // W's schema and rows as the make before left them.
    void MakeItOlder() {
        SqliteHandle db = RawFile();
        std::string table;
        {
            SqlStmt s(db.get(), "SELECT sql FROM sqlite_schema WHERE name = 'W'");
            ASSERT_TRUE(s.Step());
            table = s.Text(0);
        }
        // precision checked as abs(x) < 10^(p-s) - 0.5 * 10^-s
        const std::regex fits(R"re(ora_number_fits\("(\w+)", (\d+), (\d+)\))re");
        std::string older;
        auto at = table.cbegin();
        for (std::sregex_iterator m(table.begin(), table.end(), fits), end; m != end; ++m) {
            older.append(at, (*m)[0].first);
            const std::string q = "\"" + (*m)[1].str() + "\"";
            const int p = std::stoi((*m)[2].str()), sc = std::stoi((*m)[3].str());
            older += q + " IS NULL OR abs(" + q + ") < 1" + std::string(static_cast<std::size_t>(p - sc), '0') + ".0 - 0.5 * 1e" +
                     std::to_string(-sc);
            at = (*m)[0].second;
        }
        older.append(at, table.cend());
        ASSERT_NE(older, table);
        SqlExec(db.get(), "PRAGMA writable_schema = ON");
        SqlStmt put(db.get(), "UPDATE sqlite_schema SET sql = ?1 WHERE name = 'W'");
        put.Bind(1, older);
        put.Run();
        SqlExec(db.get(), "PRAGMA writable_schema = OFF");
        db.reset();
        db = RawFile();
        // CHECK triggers and the view compare as SQLite does; Q got a value before values were shaped
        std::vector<std::string> triggers;
        {
            SqlStmt s(db.get(), "SELECT name FROM sqlite_schema WHERE type = 'trigger' AND "
                                "(name LIKE 'VELMO$CK$%' OR name LIKE 'VELMO$FIT$W$Q$%')");
            while (s.Step()) triggers.push_back(s.Text(0));
        }
        for (const std::string& name : triggers) {
            SqlExec(db.get(), "DROP TRIGGER " + SqlQuoteName(name));
            if (name.rfind("VELMO$CK$", 0) != 0) continue;
            const bool insert = name.size() > 6 && name.substr(name.size() - 6) == "INSERT";
            SqlExec(db.get(), "CREATE TRIGGER " + SqlQuoteName(name) + (insert ? " BEFORE INSERT" : " BEFORE UPDATE") +
                                  " ON W WHEN EXISTS (SELECT 1 FROM (SELECT NEW.\"V\" \"V\") WHERE NOT (\"V\" > 0)) BEGIN "
                                  "SELECT RAISE(ABORT, 'ORA-02290: check constraint (DEMO.W_V_POSITIVE) violated'); END");
        }
        SqlExec(db.get(), "DROP VIEW WV");
        SqlExec(db.get(), "CREATE VIEW \"WV\" AS select ID AS \"ID\" FROM W WHERE V > 0.5");
        SqlExec(db.get(), "DROP VIEW WV2");
        SqlExec(db.get(), "CREATE VIEW \"WV2\" (\"K\") AS select ID AS \"ID\" FROM W WHERE V < 1");
        SqlExec(db.get(), "UPDATE W SET Q = CAST('1.23456789012345678' AS BLOB) WHERE ID = 1");
        SqlExec(db.get(), "PRAGMA user_version = 3");
    }
};

TEST_F(OlderNumberFile, OpeningItComparesAndChecksNumbersByValueOnce) {
    Run({u"create table W (ID number(3) primary key, V number constraint W_V_POSITIVE check (V > 0), P number(38), "
         u"Q number(10,2))",
         u"create index W_V on W (V)",
         u"insert into W values (1, 12345678901234567.5, 1, 1.5)",
         u"insert into W values (2, 1/3, 2, 2.5)",
         u"create view WV as select ID from W where V > 0.5",
         u"create view WV2 (K) as select ID from W where V < 1"});
    c_.Close();
    const std::string made = State();
    MakeItOlder();
    ASSERT_NE(State(), made);

    Connect(c_);
    EXPECT_EQ(State(), made);  // as CREATE makes them now, W's rows and index kept
    Check({
        {u"select ID, V, P, Q from W order by ID",
         u"1|12345678901234567.5|1|1.23;2|0.3333333333333333333333333333333333333333|2|2.5;"},
        {u"select ID from WV order by ID", u"1;"},
        {u"select K from WV2", u"2;"},
        {u"insert into W (ID, V) values (3, -12345678901234567.5)",
         u"ORA-02290: check constraint (DEMO.W_V_POSITIVE) violated"},
        {u"insert into W (ID, V, P) values (3, 5, 99999999999999999999999999999999999999)", u"ok 1"},
        {u"select ID from WV order by ID", u"1;3;"},
    });
    c_.Close();
    const std::string remade = State();
    Connect(c_);
    c_.Close();
    EXPECT_EQ(State(), remade);
}

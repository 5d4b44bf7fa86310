#include "orastore/StoreFixture.h"

#include <thread>

class QueryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
        Exec(c_, u"create table EMP (EMPNO number(4) primary key, ENAME varchar2(10), SAL number(7,2))");
        for (int i = 1; i <= 5; ++i)
            Exec(c_, u"insert into EMP values (" + IntToU16(i) + u", 'E" + IntToU16(i) + u"', " + IntToU16(i * 100) + u")");
    }
    DbConnection c_;
};

TEST_F(QueryTest, LinesAreSentEachFollowedByCrLf) {
    DbQuery q(c_);
    q.SQL.Add(u"select ENAME");
    q.SQL.Add(u"  from EMP -- a comment ends at the line end");
    q.SQL.Add(u" where EMPNO = 2");
    EXPECT_EQ(q.SQL.Text(), u"select ENAME\r\n  from EMP -- a comment ends at the line end\r\n where EMPNO = 2\r\n");
    q.Open();
    EXPECT_EQ(q.Field(0).AsText(), u"E2");
}

TEST_F(QueryTest, ReadsRowsRewindsAndFindsFieldsWithoutLetterCase) {
    DbQuery q(c_);
    q.SQL.Add(u"select EMPNO, ENAME as Name from EMP order by EMPNO");
    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(q.FieldCount(), 2);
    EXPECT_TRUE(EqualsNoCase(q.Field(1).Name(), u"NAME"));
    std::u16string seen;
    for (; !q.Eof(); q.Next()) seen += q.FieldByName(u"NAME").AsText() + u",";
    EXPECT_EQ(seen, u"E1,E2,E3,E4,E5,");
    EXPECT_THROW(q.Next(), DbError);
    q.First();
    EXPECT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName(u"empno").AsInteger(), 1);
    EXPECT_THROW(q.FieldByName(u"NOPE"), DbError);
    bool found = true;
    DbField missing = q.FindField(u"NOPE", found);
    EXPECT_FALSE(found);
    EXPECT_THROW(missing.AsText(), DbError);
    EXPECT_THROW(q.Field(2), DbError);
    q.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(q.Eof());
    EXPECT_EQ(q.FieldCount(), 0);
}

TEST_F(QueryTest, TwoQueriesOpenAtOnceWhileAThirdWrites) {
    DbQuery outer(c_), inner(c_), run(c_);
    outer.SQL.Add(u"select EMPNO from EMP order by EMPNO");
    outer.Open();
    std::int64_t total = 0;
    for (; !outer.Eof(); outer.Next()) {
        inner.Close();
        inner.SQL.Clear();
        inner.SQL.Add(u"select SAL from EMP where EMPNO = " + outer.Field(0).AsText());
        inner.Open();
        total += inner.Field(0).AsInteger();
        run.SQL.Clear();
        run.SQL.Add(u"update EMP set SAL = SAL + 1 where EMPNO = " + outer.Field(0).AsText());
        EXPECT_EQ(run.ExecSQL(), 1);
    }
    EXPECT_EQ(total, 1500);
    EXPECT_EQ(Value(c_, u"select sum(SAL) from EMP"), u"1505");
}

TEST_F(QueryTest, OpenOfAStatementWithoutRowsRunsItAndFails) {
    DbQuery q(c_);
    q.SQL.Add(u"delete from EMP where EMPNO = 5");
    EXPECT_THROW(q.Open(), DbError);
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(Value(c_, u"select count(*) from EMP"), u"4");
}

TEST_F(QueryTest, UsableFromAWorkerThreadWhileTheOpenerWaits) {
    DbQuery q(c_);
    q.SQL.Add(u"select ENAME from EMP order by EMPNO");
    q.Open();
    std::u16string first = q.Field(0).AsText();
    std::u16string rest;
    bool failed = false;
    std::thread worker([&] {
        try {
            c_.BeginTrans();
            for (q.Next(); !q.Eof(); q.Next()) rest += q.Field(0).AsText();
            Exec(c_, u"insert into EMP values (6, 'W', 1)");
            c_.CommitTrans();
        } catch (const DbError&) {
            failed = true;
        }
    });
    worker.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(first + rest, u"E1E2E3E4E5");
    EXPECT_EQ(Value(c_, u"select ENAME from EMP where EMPNO = 6"), u"W");
}

TEST_F(QueryTest, ClosingTheConnectionClosesItsQueries) {
    DbQuery q(c_);
    q.SQL.Add(u"select * from EMP");
    q.Open();
    c_.Close();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(c_.Connected());
    q.Open();  // opens the connection again
    EXPECT_TRUE(c_.Connected());
    EXPECT_FALSE(q.Eof());
}

TEST_F(QueryTest, OtherSchemaIsReachedByOwnerOnly) {
    DbConnection other;
    Connect(other, "DEMO2", kDemo2Password);
    Exec(other, u"create table ONLY2 (X number)");
    Exec(other, u"insert into ONLY2 values (42)");
    EXPECT_EQ(Value(c_, u"select X from DEMO2.ONLY2"), u"42");
    EXPECT_EQ(Value(c_, u"select X from \"DEMO2\".\"ONLY2\""), u"42");
    EXPECT_EQ(ErrorOf(c_, u"select X from ONLY2"), u"ORA-00942: table or view does not exist");
    // DEMO2 may not read the DBA views; DEMO may
    EXPECT_EQ(ErrorOf(other, u"select * from DBA_OBJECTS"), u"ORA-00942: table or view does not exist");
    EXPECT_EQ(Value(c_, u"select OWNER from DBA_OBJECTS where OBJECT_NAME = 'ONLY2'"), u"DEMO2");
}

TEST_F(QueryTest, AQueryOutlivingItsConnectionFailsCleanly) {
    auto connection = std::make_unique<DbConnection>();
    Connect(*connection);
    DbQuery q(*connection);
    q.SQL.Add(u"select * from EMP");
    q.Open();
    connection.reset();
    EXPECT_FALSE(q.Active());
    EXPECT_THROW(q.Open(), DbError);
    EXPECT_THROW(q.Next(), DbError);
}

TEST_F(QueryTest, AUserMadeAfterTheSessionOpenedIsReachedByOwner) {
    AddStoreUser(store_, "LATER", "later-pw", false, PasswordCost::Minimal);
    DbConnection later;
    Connect(later, "LATER", "later-pw");
    Exec(later, u"create table L (X number)");
    Exec(later, u"insert into L values (3)");
    EXPECT_EQ(Value(c_, u"select X from LATER.L"), u"3");
    EXPECT_EQ(ErrorOf(c_, u"select X from NOBODY.L"), u"ORA-00942: table or view does not exist");
}

TEST_F(QueryTest, DefinitionInTheSchemaOfAUserMadeLater) {
    AddStoreUser(store_, "LATER2", "later-pw", false, PasswordCost::Minimal);
    Exec(c_, u"create table LATER2.M (X number)");
    c_.BeginTrans();
    Exec(c_, u"insert into LATER2.M values (1)");
    c_.CommitTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from LATER2.M"), u"1");
}

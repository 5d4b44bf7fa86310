#include "orastore/StoreFixture.h"

class TransactionTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Connect(c_);
        Exec(c_, u"create table T (ID number primary key, V varchar2(5))");
    }
    std::u16string CountSeenByOther() {
        DbConnection other;
        Connect(other);
        return Value(other, u"select count(*) from T");
    }
    DbConnection c_;
};

TEST_F(TransactionTest, OutsideATransactionEveryStatementCommits) {
    Exec(c_, u"insert into T values (1, 'a')");
    EXPECT_FALSE(c_.InTransaction());
    EXPECT_EQ(CountSeenByOther(), u"1");
}

TEST_F(TransactionTest, CommitKeepsAndRollbackDrops) {
    c_.BeginTrans();
    EXPECT_TRUE(c_.InTransaction());
    Exec(c_, u"insert into T values (1, 'a')");
    c_.CommitTrans();
    EXPECT_FALSE(c_.InTransaction());
    c_.BeginTrans();
    Exec(c_, u"insert into T values (2, 'b')");
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"2");
    c_.RollbackTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"1");
    EXPECT_EQ(CountSeenByOther(), u"1");
}

TEST_F(TransactionTest, AFailureInTheMiddleKeepsEarlierWorkUntilRollback) {
    c_.BeginTrans();
    Exec(c_, u"insert into T values (1, 'a')");
    EXPECT_EQ(ErrorOf(c_, u"insert into T values (1, 'dup')"), u"ORA-00001: unique constraint (DEMO.SYS_C0000001) violated");
    EXPECT_TRUE(c_.InTransaction());
    Exec(c_, u"insert into T values (2, 'b')");
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"2");
    c_.RollbackTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"0");
}

TEST_F(TransactionTest, DefinitionCommitsPendingWorkAsOracleDoes) {
    c_.BeginTrans();
    Exec(c_, u"insert into T values (1, 'a')");
    Exec(c_, u"create table T2 (A number)");
    EXPECT_TRUE(c_.InTransaction());
    Exec(c_, u"insert into T values (2, 'b')");
    c_.RollbackTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"1");
    EXPECT_EQ(Value(c_, u"select count(*) from T2"), u"0");
}

TEST_F(TransactionTest, CommitAndRollbackSentAsSql) {
    Exec(c_, u"insert into T values (1, 'a')");
    c_.BeginTrans();
    Exec(c_, u"delete from T");
    Exec(c_, u"rollback");
    EXPECT_TRUE(c_.InTransaction());
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"1");
    Exec(c_, u"delete from T");
    Exec(c_, u"commit work");
    c_.RollbackTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"0");
}

TEST_F(TransactionTest, ASecondBeginFailsAndKeepsTheFirst) {
    c_.BeginTrans();
    Exec(c_, u"insert into T values (1, 'a')");
    EXPECT_THROW(c_.BeginTrans(), DbError);
    EXPECT_TRUE(c_.InTransaction());
    c_.RollbackTrans();
    EXPECT_EQ(Value(c_, u"select count(*) from T"), u"0");
}

// Dependency analysis over the demo schema: the objects each listed object
// references, and per referenced table the INSERT, UPDATE and DELETE
// statements of its stored source.
#include "JobsFixture.h"

// Loads the demo schema and logs the job in before every test.
class DepTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        LoadDemo();
        JobLogin();
    }
    // Writes the names into the object-list SQL file and loads it as saved SQL at index 0; the
    // result is LoadSaved's return value.
    int RunList(const std::vector<std::u16string>& names) {
        EXPECT_EQ(WriteObjListSqlFile(OwnSqlFilePath(kObjListSqlName), names), 0);
        return LoadSaved(0, kObjListSqlName);
    }
};

TEST_F(DepTest, DemoPackagesProceduresAndFunctions) {
    ASSERT_EQ(RunList({u"EMP_PKG", u"RAISE_SALARY", u"DEPT_TOTAL", u"EMP_SEQ"}), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    const CMyDB* rs = jdb_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->GetObjListKind(), 1);
    // Each row holds a number, the object, the owner, the referenced object, its type, then the
    // INSERT, UPDATE and DELETE counts, left empty when zero. EMP_SEQ references nothing, so its
    // row keeps only the name.
    EXPECT_EQ(Rows(0),
              u"1|EMP_PKG|DEMO|EMP|TABLE||1|;"
              u"2|EMP_PKG|DEMO|EMP_HISTORY|TABLE|2||;"
              u"3|EMP_PKG|DEMO|SALES|TABLE|||1;"
              u"4|RAISE_SALARY|DEMO|EMP|TABLE||1|;"
              u"5|RAISE_SALARY|DEMO|EMP_HISTORY|TABLE|1||;"
              u"6|DEPT_TOTAL|DEMO|SALES|TABLE|||;"
              u"7|EMP_SEQ||||||;");
    // processed counts the four listed objects, not the seven rows.
    EXPECT_EQ(end_.processed, 4);
}

class DepSourceTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        // Only the tables are created here; each test creates its procedures before JobLogin.
        Admin(u"CREATE TABLE T (A NUMBER(6))");
        Admin(u"CREATE TABLE U (A NUMBER(6))");
    }
    int RunList(const std::vector<std::u16string>& names) {
        EXPECT_EQ(WriteObjListSqlFile(OwnSqlFilePath(kObjListSqlName), names), 0);
        return LoadSaved(0, kObjListSqlName);
    }
};

TEST_F(DepSourceTest, CountsPerTableIgnoringLetterCase) {
    Admin(u"CREATE OR REPLACE PROCEDURE P1 IS\nBEGIN\n  INSERT INTO T VALUES (1);\n  insert into t values (2);\n"
          u"  DELETE FROM t WHERE A = 1;\n  UPDATE U SET A = 2;\n  DELETE FROM NOT_REFERENCED;\nEND;");
    JobLogin();
    ASSERT_EQ(RunList({u"P1"}), 0);
    // Lower-case t counts as T: two inserts and one delete. U gets its one update, and
    // NOT_REFERENCED adds no row.
    EXPECT_EQ(Rows(0), u"1|P1|DEMO|T|TABLE|2||1;2|P1|DEMO|U|TABLE||1|;");
}

TEST_F(DepSourceTest, RefusedSourceKeepsTheCountsBeforeAndTheRunGoesOn) {
    // The label line makes the source refused after its first insert, so P2 keeps an insert count
    // of 1, one caution notice is shown, and P3 is still processed.
    Admin(u"CREATE OR REPLACE PROCEDURE P2 IS\nBEGIN\n  INSERT INTO T VALUES (1);\n  <<outer>>\n"
          u"  INSERT INTO T VALUES (2);\nEND;");
    Admin(u"CREATE OR REPLACE PROCEDURE P3 IS\nBEGIN\n  UPDATE U SET A = 1;\nEND;");
    JobLogin();
    ASSERT_EQ(RunList({u"P2", u"P3"}), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(Rows(0), u"1|P2|DEMO|T|TABLE|1||;2|P3|DEMO|U|TABLE||1|;");
}

TEST_F(DepSourceTest, NameWithAQuoteStaysALiteral) {
    JobLogin();
    // A name containing quotes is looked up as a literal: it gives one row holding only the name,
    // and no notice.
    ASSERT_EQ(RunList({u"X' OR '1'='1"}), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(Rows(0), u"1|X' OR '1'='1||||||;");
}

TEST_F(DepSourceTest, ReadDepStates) {
    // ReadDep returns -1 for index 100, -2 for index 0 with nothing open, -3 for an open query
    // that is not an object list, then 1 for each list row and 0 once the list is used up.
    JobLogin();
    EXPECT_EQ(jdb_.ReadDep(100), -1);
    EXPECT_EQ(jdb_.ReadDep(0), -2);
    SaveSql(u"Q", SqlHead::None, {u"select * from T"});
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"Q", u"Q", OBJ_MYSQL), 0);
    EXPECT_EQ(jdb_.ReadDep(0), -3);
    jdb_.Close();
    ASSERT_EQ(WriteObjListSqlFile(OwnSqlFilePath(u"L"), std::vector<std::u16string>{u"T"}), 0);
    ASSERT_EQ(jdb_.OpenB(0, u"DEMO", u"L", u"L", OBJ_MYSQL), 0);
    EXPECT_EQ(jdb_.ReadDep(0), 1);
    EXPECT_EQ(jdb_.ReadDep(0), 0);  // the list is used up
    jdb_.Close();
}

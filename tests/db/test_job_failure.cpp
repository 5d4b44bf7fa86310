// A job that ends by an exception no step caught is a failed job: its
// transaction is rolled back, the progress window says so, and the opener
// sees a failure, never a finished job.
#include "JobsFixture.h"

#include <new>

namespace {

constexpr std::u16string_view kUnexpected = u"予期しないエラーが発生しました。";

class JobFailureTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        MakeTable(u"JF", 0);
        JobLogin();
    }
};

}  // namespace

TEST_F(JobFailureTest, PasteEndedByBadAllocIsRolledBackAndReported) {
    ASSERT_EQ(LoadTable(0, u"JF"), 0);
    std::u16string text;
    for (int i = 1; i <= 10; ++i) text += IntToU16(i) + u"\tP\r\n";
    TfrmRunSql window(nullptr, &jdb_);
    window.SetPasteJob(0, 0, &text, 0, 0);
    int inTransaction = 0;
    RunWindow(window, [&](TfrmRunSql&, int n) {
        if (n == 5) {
            inTransaction = jdb_.dbConnection.InTransaction() ? 1 : 0;
            throw std::bad_alloc();
        }
    });
    EXPECT_EQ(inTransaction, 1);  // the rows were written, uncommitted, when it broke
    EXPECT_EQ(window.IsFailed(), 1);
    EXPECT_EQ(end_.rolledBack, 1);  // so the opener re-reads the sheet
    EXPECT_EQ(Count(u"JF"), 0);
    EXPECT_FALSE(jdb_.dbConnection.InTransaction());
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kUnexpected);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().owner, &window);
}

TEST_F(JobFailureTest, FetchEndedByAnExceptionFailsTheLoad) {
    Admin(u"INSERT INTO JF (ID, NAME) WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
          u" SELECT i, 'N' || i FROM n");
    ASSERT_EQ(LoadTable(2, u"JF"), 0);
    ASSERT_EQ(jdb_.GetMyDB(2)->GetRecordCount(), 100);
    const int loaded = LoadTable(2, u"JF", [](TfrmRunSql&, int n) {
        if (n == 50) throw std::runtime_error("broken");
    });
    EXPECT_EQ(loaded, -1);
    // The sheet before the failed load stays as it was; nothing half-read replaces it.
    ASSERT_NE(jdb_.GetMyDB(2), nullptr);
    EXPECT_EQ(jdb_.GetMyDB(2)->GetRecordCount(), 100);
    EXPECT_EQ(jdb_.Work(), nullptr);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kUnexpected);
    // The next load runs normally.
    EXPECT_EQ(LoadTable(2, u"JF"), 0);
    EXPECT_EQ(jdb_.GetMyDB(2)->GetRecordCount(), 100);
}

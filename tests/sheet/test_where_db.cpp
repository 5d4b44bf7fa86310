// The filter and sort builder on the demo store: the lines it writes are the
// ones the next read of the sheet applies.
#include "WhereFixture.h"
#include "db/LoadFixture.h"

namespace {

class WhereDbTest : public LoadTest {
protected:
    void SetUp() override {
        LoadTest::SetUp();
        LoadDemo();
        Login();
        MyGlobal->SetLimitCu(0);
        ASSERT_EQ(Load(0, u"EMP"), 0);
        emp_ = db_.GetMyDB(0);
        ASSERT_NE(emp_, nullptr);
    }

    // The 1-based grid row of a column (the slot's record set is new after each read).
    int Row(std::u16string_view name) const { return db_.GetMyDB(0)->FindField(name) + 1; }

    // One column of the slot's rows, in order.
    std::vector<std::u16string> Column(std::u16string_view name) {
        const CMyDB* rs = db_.GetMyDB(0);
        std::vector<std::u16string> out;
        const int c = rs->FindField(name);
        for (int r = 0; r < rs->GetRecordCount(); ++r) out.emplace_back(rs->GetValue(c, r));
        return out;
    }

    CMyDB* emp_ = nullptr;  // the record set of the first read
};

TEST_F(WhereDbTest, ReadAfterTheBuilderGivesExactlyTheMatchingRowsInKeyOrder) {
    ASSERT_EQ(Column(u"EMP_NO"), (std::vector<std::u16string>{u"1001", u"1002", u"1003", u"1004"}));
    TfrmWhere d;
    d.SetData(emp_, 0);
    Show(d);
    d.SetCondition(Row(u"DEPT_CD"), u"D020");
    d.cmd_UpWhereClick(0);
    d.gri_MakeWhereDblClick(Row(u"DEPT_CD"), TfrmWhere::kColAsc);
    d.gri_MakeWhereDblClick(Row(u"SALARY"), TfrmWhere::kColAsc);
    d.cmd_OkClick();
    ASSERT_EQ(d.GetResult(), 1);
    EXPECT_EQ(ListLines(emp_->GetWhere()),
              (std::vector<std::u16string>{u"--&&SQLSORT,5,7", u"    \"DEPT_CD\" = 'D020'"}));

    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(Column(u"EMP_NO"), (std::vector<std::u16string>{u"1003", u"1002"}));  // salary 300000, 420000.5
    EXPECT_EQ(boxes_.Count(), 0u);

    // A date condition and a descending key on the sheet read again.
    TfrmWhere again;
    again.SetData(db_.GetMyDB(0), 0);
    Show(again);
    again.cmd_SortClrClick();
    again.gri_MakeWhereDblClick(Row(u"EMP_NO"), TfrmWhere::kColDesc);
    again.SetCondition(Row(u"DEPT_CD"), u"");
    again.SetCondition(Row(u"HIRE_DATE"), u"2020/4/1 10:00");
    again.cmd_UpWhereClick(1);
    again.cmd_OkClick();
    EXPECT_EQ(ListLines(db_.GetMyDB(0)->GetWhere()),
              (std::vector<std::u16string>{u"--&&SQLSORT,1 desc", u"    \"DEPT_CD\" = 'D020'",
                                           u"and \"HIRE_DATE\" = to_date('2020/04/01 10:00','YYYY/MM/DD HH24:MI')"}));
    ASSERT_EQ(Reload(0), 0);
    EXPECT_EQ(Column(u"EMP_NO"), std::vector<std::u16string>{u"1003"});
}

TEST_F(WhereDbTest, ConditionTheDatabaseRefusesStaysForTheNextBuilder) {
    TfrmWhere d;
    d.SetData(emp_, 0);
    Show(d);
    d.SetCondition(Row(u"SALARY"), u"no_such_column");
    d.cmd_UpWhereClick(0);
    d.cmd_OkClick();
    ASSERT_EQ(d.GetResult(), 1);

    EXPECT_LT(Reload(0), 0);
    ASSERT_GE(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text.substr(0, 4), u"ORA-");
    // Without a row count first, the SELECT's notice points at the condition too.
    const std::u16string hint = u"\n抽出条件を確認してください。";
    ASSERT_GT(boxes_.Last().text.size(), hint.size());
    EXPECT_EQ(boxes_.Last().text.substr(boxes_.Last().text.size() - hint.size()), hint);
    // The builder opens again on the lines as it left them.
    CMyDB* rs = db_.GetMyDB(0);
    ASSERT_NE(rs, nullptr);
    TfrmWhere again;
    again.SetData(rs, 0);
    Show(again);
    EXPECT_EQ(again.GetMemoLines(), std::vector<std::u16string>{u"    \"SALARY\" = no_such_column"});
}

}  // namespace

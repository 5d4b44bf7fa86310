// Writing an edited row back when the cursor leaves it, on the demo store's
// SALES table (key SALE_YM, DEPT_CD, SEQ_NO): one UPDATE or INSERT through
// the data module, a failed write that keeps the cursor and the typed values,
// and Escape.
#include <QWidget>

#include "db/LoadFixture.h"
#include "platform/Input.h"
#include "platform/PaintBox.h"
#include "sheet/CMyDBDraw.h"

namespace {

class SheetCommitTest : public LoadTest {
protected:
    static constexpr int kQuantity = 4, kItem = 3;

    void SetUp() override {
        LoadTest::SetUp();
        LoadDemo();
        Login();
        MyGlobal->SetLimitCu(0);
        // The sheet writes through the program's data module: this test's one.
        DB.reset(&db_);
        frm_ = std::make_unique<QWidget>();
        pane_ = new PaintBox(frm_.get());
        pane_->resize(600, 390);
        pane_->OnPaint = [this](Canvas& dc) { sheet_.Paint(dc, sheet_.GetLeftCol(), sheet_.GetTopRow(), 1); };
        sheet_.Init(pane_, 0, 30, 600, 390);
        ASSERT_EQ(Load(0, u"SALES"), 0);
        rs_ = db_.GetMyDB(0);
        sheet_.SetDB(0, rs_, 1, 1);
        pane_->Repaint();
        boxes_.Clear();
    }
    void TearDown() override {
        (void)DB.release();  // owned by the fixture
        LoadTest::TearDown();
    }

    // Edits one cell of a row as the data window does: start, store the text, end.
    void EditCell(int col, int row, std::u16string_view text) {
        ASSERT_GE(sheet_.MoveCursor(col, row).result, 0);
        ASSERT_GE(sheet_.BeginEdit(0).result, 0);
        ASSERT_EQ(rs_->SetValue(col, text), 0);
        sheet_.EndEdit();
    }
    std::u16string Quantity(std::u16string_view seq) {
        return DbRows(u"select QUANTITY from SALES where SALE_YM = '202401' and DEPT_CD = 'D020' and SEQ_NO = " +
                      std::u16string(seq));
    }
    std::uint32_t Px(int x, int y) const { return ColorToRef(pane_->Image().pixelColor(x, y - 30)); }
    // A pixel inside the row's first cell, right of its text.
    std::uint32_t RowBack(int row) const {
        int x = 0, w = 0;
        EXPECT_TRUE(sheet_.GetColPos(0, x, w));
        return Px(x + w - 3, 30 + rs_->GetHeadHeight() + row * 18 + 15);
    }

    std::unique_ptr<QWidget> frm_;  // the data window
    PaintBox* pane_ = nullptr;      // owned by frm_
    CMyDBDraw sheet_;
    CMyDB* rs_ = nullptr;
};

TEST_F(SheetCommitTest, LeavingAnEditedRowSendsOneUpdate) {
    EditCell(kQuantity, 1, u"7");
    EXPECT_EQ(RowBack(1), 0xC8FFFFu);  // "2E" in the edit-row colour
    const MOVE_REC m = sheet_.KeyDown(VK_DOWN, 0);
    EXPECT_EQ(m.moved, 1);
    EXPECT_EQ(sheet_.GetCurRow(), 2);
    EXPECT_FALSE(rs_->IsEditing());
    EXPECT_EQ(Quantity(u"2"), u"7;");
    EXPECT_EQ(rs_->GetValue(kQuantity, 1), u"7");
    EXPECT_EQ(RowBack(1), 0xFFFFFFu);
    const std::vector<std::u16string> sent = SqlLines(db_.dbRun);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], u"update \"SALES\" set ");
    EXPECT_EQ(boxes_.Count(), 0u);

    // Nothing pending: the next move sends nothing.
    db_.dbRun.SQL.Clear();
    sheet_.KeyDown(VK_DOWN, 0);
    EXPECT_TRUE(SqlLines(db_.dbRun).empty());
    EXPECT_EQ(sheet_.CommitRow(), 0);
}

TEST_F(SheetCommitTest, FailedUpdateKeepsTheCursorAndTheTypedValues) {
    const std::u16string before = DbRows(u"select * from SALES order by 1, 2, 3");
    EditCell(kItem, 1, u"");  // ITEM_CD is NOT NULL
    EXPECT_EQ(sheet_.KeyDown(VK_DOWN, 0).moved, 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(sheet_.GetCurRow(), 1);
    EXPECT_TRUE(rs_->IsEditing());
    EXPECT_EQ(rs_->GetEditRow(), 1);
    EXPECT_EQ(rs_->GetEditValue(kItem), u"");
    EXPECT_EQ(RowBack(1), 0xC8FFFFu);

    // A click on another row and a cursor move are blocked the same way.
    int x = 0, w = 0;
    ASSERT_TRUE(sheet_.GetColPos(1, x, w));
    EXPECT_EQ(sheet_.MouseDown(pane_, x + 5, 30 + rs_->GetHeadHeight() + 3 * 18 + 5), 0);
    EXPECT_EQ(sheet_.GetCurRow(), 1);
    EXPECT_EQ(sheet_.MoveCursor(0, 3).result, -1);
    EXPECT_TRUE(rs_->IsEditing());
    EXPECT_EQ(DbRows(u"select * from SALES order by 1, 2, 3"), before);

    // A number that is no number: refused before any SQL, owned by the data window.
    boxes_.Clear();
    ASSERT_EQ(rs_->SetValue(kQuantity, u"abc"), 0);
    EXPECT_EQ(sheet_.CommitRow(), -1);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().owner, frm_.get());

    // Escape drops the row; the stored values show again.
    const MOVE_REC m = sheet_.KeyDown(VK_ESCAPE, 0);
    EXPECT_EQ(m.kind, kScrollBoth);
    EXPECT_FALSE(rs_->IsEditing());
    EXPECT_EQ(rs_->GetValue(kItem, 1), u"B0002");
    EXPECT_EQ(DbRows(u"select * from SALES order by 1, 2, 3"), before);
}

TEST_F(SheetCommitTest, TheAppendRowIsInsertedAndUpdatesReportOne) {
    ASSERT_EQ(sheet_.GetRowCount(), 5);  // four rows and the append row
    ASSERT_EQ(sheet_.MoveCursor(0, 4).result, 0);
    ASSERT_EQ(sheet_.BeginEdit(0).result, 0);
    EXPECT_EQ(sheet_.GetRowCount(), 6);
    const std::u16string_view values[] = {u"202405", u"D010", u"1", u"Z1", u"2", u"10"};
    for (int c = 0; c < 6; ++c) ASSERT_EQ(rs_->SetValue(c, values[c]), 0);
    sheet_.EndEdit();
    EXPECT_EQ(sheet_.CommitRow(), 2);
    EXPECT_EQ(rs_->GetRecordCount(), 5);
    EXPECT_EQ(sheet_.GetRowCount(), 6);
    EXPECT_EQ(DbRows(u"select ITEM_CD, QUANTITY from SALES where SALE_YM = '202405'"), u"Z1|2;");

    EditCell(kQuantity, 0, u"9");
    EXPECT_EQ(sheet_.CommitRow(), 1);
    EXPECT_EQ(Quantity(u"1"), u"9;");
    EXPECT_EQ(boxes_.Count(), 0u);
}

}  // namespace

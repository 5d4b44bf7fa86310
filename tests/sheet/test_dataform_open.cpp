// Opening objects of the main window's list in data windows: the question
// for a sheet already shown, replacing, the window that shows a table first,
// the data module's slots running out, kinds that open no data window, and a
// cell being typed while the main window changes the sheet under it.
#include <QCheckBox>
#include <QComboBox>
#include <QMenuBar>

#include "DataFormFixture.h"
#include "orastore/EmbeddedProvider.h"

namespace {

constexpr int kNameCol = 1, kHireDateCol = 5;  // EMP's name and hire date; DEPT's name is column 1 too

class OpenObjTest : public DataFormTest {
protected:
    void SetUp() override {
        DataFormTest::SetUp();
        SwitchTab(*main_, 1);  // tables, views and synonyms
    }
    // The visible row of an object.
    int Row(std::u16string_view name) {
        const std::vector<std::u16string> names = Names(*main_);
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return static_cast<int>(i);
        ADD_FAILURE() << "no row " << U16ToUtf8(name);
        return -1;
    }
    void DoubleClick(std::u16string_view name) {
        main_->SelectObj(Row(name));
        main_->pai_ObjDblClick();
    }
};

}  // namespace

TEST_F(OpenObjTest, AnOpenTableAsksOnceYesReReadsInPlaceAndNoOnlySelects) {
    DoubleClick(u"DEPT");
    DoubleClick(u"EMP");
    TfrmData* f = Form();
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->TabCount(), 2);
    const int deptSlot = f->GetTabDB(0);
    ASSERT_EQ(DB->ExecSQL(u"UPDATE DEPT SET DEPT_NAME = '総務部2' WHERE DEPT_CD = '" +
                          std::u16string(DB->GetMyDB(deptSlot)->GetValue(0, 0)) + u"'"),
              0);
    boxes_.Clear();

    boxes_.Queue(IDNO);
    DoubleClick(u"DEPT");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"既に開かれています。ＤＢの読み直しをしますか？");
    EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNo);
    EXPECT_EQ(boxes_.Last().owner, main_.get());
    EXPECT_EQ(f->tab_Main->currentIndex(), 0);
    EXPECT_NE(DB->GetMyDB(deptSlot)->GetValue(1, 0), u"総務部2");

    // Yes re-reads that sheet in place although "新規シート" is checked.
    ASSERT_TRUE(main_->chk_NewSheet->isChecked());
    ASSERT_TRUE(f->SelectTab(1));
    boxes_.Queue(IDYES);
    DoubleClick(u"DEPT");
    EXPECT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(f->TabCount(), 2);
    EXPECT_EQ(f->tab_Main->currentIndex(), 0);
    EXPECT_EQ(f->GetTabDB(0), deptSlot);
    EXPECT_EQ(DB->GetMyDB(deptSlot)->GetValue(1, 0), u"総務部2");
}

TEST_F(OpenObjTest, UncheckedNewSheetReplacesAndTheFirstSlotShowingATableWins) {
    main_->chk_NewSheet->setChecked(false);
    DoubleClick(u"DEPT");
    DoubleClick(u"EMP");
    TfrmData* f0 = Form(0);
    EXPECT_EQ(Captions(*f0), (std::vector<std::u16string>{u"EMP"}));
    // Slot 2 has no window: a new one is made whatever the box says.
    main_->cbo_FormNo->setCurrentIndex(2);
    DoubleClick(u"SALES");
    ASSERT_NE(Form(2), nullptr);
    EXPECT_EQ(Captions(*Form(2)), (std::vector<std::u16string>{u"SALES"}));
    main_->chk_NewSheet->setChecked(true);
    DoubleClick(u"EMP");
    const std::optional<SheetPlace> sales = main_->FindDataSheet(u"SALES", OBJ_TABLE);
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->slot, 2);
    // EMP is now shown in slots 2 and 0; slot 0 is found first.
    const std::optional<SheetPlace> emp = main_->FindDataSheet(u"EMP", OBJ_TABLE);
    ASSERT_TRUE(emp);
    EXPECT_EQ(emp->slot, 0);
    EXPECT_EQ(emp->tab, 0);
    EXPECT_FALSE(main_->FindDataSheet(u"EMP", OBJ_VIEW));
}

TEST_F(OpenObjTest, WithEveryDataSlotTakenANewSheetIsRefusedButAReReadWorks) {
    DoubleClick(u"DEPT");
    for (int slot = DB->FindDB(u"", u"", 1); slot >= 0; slot = DB->FindDB(u"", u"", 1))
        ASSERT_GE(DB->MakeDB(slot, u"DEMO", u"DEPT", u"DEPT", OBJ_TABLE), 0);
    boxes_.Clear();
    DoubleClick(u"EMP");
    EXPECT_EQ(boxes_.Last().text, u"これ以上、取得できません。");
    EXPECT_EQ(Form()->TabCount(), 1);
    boxes_.Queue(IDYES);
    DoubleClick(u"DEPT");
    EXPECT_EQ(boxes_.Count(), 2u);  // the question, nothing after it
    EXPECT_EQ(Form()->CurrentDB()->GetName(), u"DEPT");
}

TEST_F(OpenObjTest, OtherKindsOpenNoDataWindow) {
    // An index, a sequence, a trigger ...: nothing is processed.
    SwitchTab(*main_, 3);
    ChooseKind(*main_, 3);
    ASSERT_EQ(Names(*main_), (std::vector<std::u16string>{u"EMP_SEQ"}));
    main_->OpenObj(0, true);
    EXPECT_EQ(boxes_.Last().text, u"処理しません。");
    main_->OpenObj(100000, true);
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    EXPECT_EQ(Form(), nullptr);
}

TEST_F(OpenObjTest, ATypedCellGoesToItsOwnRowBeforeTheMainWindowShowsAnotherSheet) {
    DoubleClick(u"EMP");
    TfrmData* f = Form();
    ASSERT_NE(f, nullptr);
    EditModeOn(*f);
    const std::u16string deptName = DbValue(u"DEPT", kNameCol, 0);

    // A new sheet beside the edited one ("新規シート" checked).
    MoveTo(*f, kNameCol, 0);
    Type(*f, QStringLiteral("Tanaka"));
    ASSERT_TRUE(f->Editor()->IsEditing());
    DoubleClick(u"DEPT");
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"EMP", u"DEPT"}));
    EXPECT_EQ(DbValue(u"EMP", kNameCol, 0), u"Tanaka");
    EXPECT_EQ(DbValue(u"DEPT", kNameCol, 0), deptName);
    EXPECT_FALSE(DB->GetMyDB(f->GetTabDB(0))->IsEditing());
    // Nothing of the editing is left on: strip, menus, tool buttons.
    EXPECT_TRUE(f->tab_Main->isEnabled());
    EXPECT_TRUE(f->menuBar()->isEnabled());
    EXPECT_TRUE(f->tbtn_Where->isEnabled());

    // An open table selected again (No: only its tab is shown).
    EditModeOn(*f);
    MoveTo(*f, kNameCol, 0);
    Type(*f, QStringLiteral("総務X"));
    boxes_.Queue(IDNO);
    DoubleClick(u"EMP");
    EXPECT_FALSE(f->Editor()->IsEditing());
    EXPECT_EQ(f->tab_Main->currentIndex(), 0);
    EXPECT_EQ(DbValue(u"DEPT", kNameCol, 0), u"総務X");
    EXPECT_EQ(DbValue(u"EMP", kNameCol, 0), u"Tanaka");
    EXPECT_EQ(f->CurrentDB()->GetValue(kNameCol, 0), u"Tanaka");

    // A pending row (Enter stores the cell and stays in the row) goes with a click on the strip.
    MoveTo(*f, kNameCol, 1);
    Type(*f, QStringLiteral("Sato"));
    Key(*f, Qt::Key_Return);
    ASSERT_TRUE(f->CurrentDB()->IsEditing());
    ASSERT_TRUE(f->tab_Main->UserSelect(1));
    EXPECT_EQ(DbValue(u"EMP", kNameCol, 1), u"Sato");
    ASSERT_TRUE(f->tab_Main->UserSelect(0));

    // A value the column refuses stops the open and keeps the editor and its text.
    MoveTo(*f, kHireDateCol, 0);
    Type(*f, QStringLiteral("abc"));
    boxes_.Clear();
    DoubleClick(u"SALES");
    EXPECT_EQ(boxes_.Last().text, u"データが不正です。");
    EXPECT_TRUE(f->Editor()->IsEditing());
    EXPECT_EQ(f->Editor()->GetText(), u"abc");
    EXPECT_EQ(f->TabCount(), 2);
    EXPECT_EQ(f->CurrentDB()->GetName(), u"EMP");
    EXPECT_FALSE(f->tbtn_Where->isEnabled());  // the tool buttons rest while the editor is open
    Key(*f, Qt::Key_Escape);
    Key(*f, Qt::Key_Escape);  // drops the row loaded for the edit
    DoubleClick(u"SALES");
    EXPECT_EQ(f->TabCount(), 3);
}

// A table of plain NUMBER columns (read through to_char of every column) opens
// in a data window in key ranges, its sheet holding every value as a read by
// one cursor gives it: long numbers, fractions, NULLs, dates, texts.
TEST_F(OpenObjTest, APlainNumberTableOpensInKeyRangesAsOneCursorShowsIt) {
    ASSERT_EQ(DB->ExecSQL(u"CREATE TABLE PLAIN_NUMS (ID NUMBER PRIMARY KEY, R NUMBER, BIG NUMBER, D DATE, TX VARCHAR2(30))"), 0);
    ASSERT_EQ(DB->ExecSQL(u"INSERT INTO PLAIN_NUMS WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                          u"SELECT i, CASE WHEN MOD(i, 4) > 0 THEN i / 7 END, 98765432109876543210987654321 * i, "
                          u"DATE '2026-03-01' + i / 5, CASE MOD(i, 2) WHEN 0 THEN '値' || i ELSE 'v' || i END FROM n"),
              0);
    ASSERT_EQ(DB->ExecSQL(u"COMMIT"), 0);
    // The sheet's values row by row, read with the given readers.
    auto sheet = [&](KeyRangeOptions readers) {
        SetEmbeddedKeyRanges(DB->dbConnection.Session(), std::move(readers));
        std::u16string values;
        if (Open(u"PLAIN_NUMS") != RunResult::Done || !Form()) return values;
        const CMyDB* rs = Form()->CurrentDB();
        for (int r = 0; rs && r < rs->GetRecordCount(); ++r) {
            for (int c = 0; c < rs->GetFieldCount(); ++c) {
                values += rs->GetValue(c, r);
                values += c + 1 < rs->GetFieldCount() ? u"|" : u";";
            }
        }
        TfrmData* form = Form();
        form->close();
        main_->SetDataForm(0, nullptr);
        delete form;
        return values;
    };
    const std::u16string one = sheet({1, 0, 0, {}});
    const std::int64_t before = EmbeddedKeyRangeReads(DB->dbConnection.Session());
    EXPECT_EQ(sheet({4, 7, 1, {}}), one);
    EXPECT_EQ(EmbeddedKeyRangeReads(DB->dbConnection.Session()) - before, 1);
    EXPECT_NE(one.find(u"1|.1428571428571428571428571428571428571429|98765432109876543210987654321|2026/03/01 04:48|v1;"),
              std::u16string::npos);
    EXPECT_NE(one.find(u"4||395061728439506172843950617284|2026/03/01 19:12|値4;"), std::u16string::npos);
}

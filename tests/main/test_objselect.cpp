// The column list window: the grid of the detail pane's visible columns,
// copying cells and column lists, pasting and deleting aliases, saving them
// into the column cache and the local file, and the question before unsaved
// aliases are dropped.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "FdFixture.h"
#include "main/F_ObjSelect.h"
#include "main/StringGrid.h"
#include "platform/Paint.h"
#include "platform/Services.h"

namespace {

class ObjSelectTest : public FdTest {
protected:
    // Opens the column list of the shown object and runs the step in it; the
    // step must close the window.
    static void RunList(TfrmMain& w, const std::function<void(TfrmObjSelect&)>& step) {
        ModalDriver driver;
        driver.Then<TfrmObjSelect>([&](TfrmObjSelect& d) { step(d); });
        driver.Start();
        w.cmd_ColSelectClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
        EXPECT_TRUE(driver.Unexpected().empty());
    }

    static std::vector<std::u16string> RowTexts(TfrmObjSelect& d, int row) {
        std::vector<std::u16string> texts;
        for (int c = 0; c < TfrmObjSelect::kCols; ++c) texts.push_back(d.gri_Main->Cell(c, row));
        return texts;
    }

    static std::vector<std::u16string> Aliases(TfrmObjSelect& d) {
        std::vector<std::u16string> aliases;
        for (int r = 1; r < d.gri_Main->rowCount(); ++r) aliases.push_back(d.gri_Main->Cell(TfrmObjSelect::kColAlias, r));
        return aliases;
    }

    static void ClickCell(StringGrid& grid, int col, int row) {
        const QRect cell = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    static void EditMode(TfrmObjSelect& d, bool on) { d.chk_EditMode->setChecked(on); }
};

TEST_F(ObjSelectTest, ListsTheFilteredColumnsNumberedInTheFullList) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    w->txt_FilterField->setText(QStringLiteral("DATE"));
    ASSERT_EQ(w->GetFdVisibleCount(), 2);
    RunList(*w, [](TfrmObjSelect& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Velmo"));
        ASSERT_EQ(d.gri_Main->rowCount(), 3);
        EXPECT_EQ(RowTexts(d, 0), (std::vector<std::u16string>{u"NO", u"名前", u"別名(ローカルデータ)", u"種類", u"サイズ",
                                                               u"コメント"}));
        // A DATE column shows its dictionary length here.
        EXPECT_EQ(RowTexts(d, 1), (std::vector<std::u16string>{u"6", u"HIRE_DATE", u"", u"DATE", u"7", u"入社日"}));
        EXPECT_EQ(RowTexts(d, 2)[0], u"9");
        EXPECT_EQ(RowTexts(d, 2)[1], u"UPDATED_AT");
        EXPECT_EQ(RowTexts(d, 2)[4], u"11");
        const int widths[] = {39, 148, 125, 64, 62, 165};
        for (int c = 0; c < TfrmObjSelect::kCols; ++c) EXPECT_EQ(d.gri_Main->columnWidth(c), widths[c]);
        EXPECT_FALSE(d.cmd_Save->isEnabled());
        d.mnuFileCloseClick();
    });
    EXPECT_EQ(boxes_.Count(), 0u);

    // No column passes the filter; no object of the tab is selected.
    w->txt_FilterField->setText(QStringLiteral("ZZZ"));
    w->cmd_ColSelectClick();
    EXPECT_EQ(boxes_.Last().text, u"フィールド情報が存在しません。");
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    w->txt_Filter->setText(QStringLiteral("NO_SUCH_OBJECT"));
    w->cmd_ColSelectClick();
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    EXPECT_EQ(boxes_.Count(), 2u);
    w->close();
}

TEST_F(ObjSelectTest, TypeNamesAreDrawnInTheFixedPitchGothicAndFitTheirColumnWhenItHoldsThem) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    w->txt_Filter->setText(QStringLiteral("TYPE_SAMPLE"));  // its row on screen, so that a click can select it
    SelectNamed(*w, u"TYPE_SAMPLE");
    RunList(*w, [](TfrmObjSelect& d) {
        StringGrid& grid = *d.gri_Main;
        const QFontMetrics mapped(MapFont(u"ＭＳ ゴシック", 12));
        const QImage shot = grid.viewport()->grab().toImage();
        const int room = grid.columnWidth(TfrmObjSelect::kColType) - 2;  // the text starts 2 in
        int checked = 0;
        for (int r = 1; r < grid.rowCount(); ++r) {
            const std::u16string type = grid.Cell(TfrmObjSelect::kColType, r);
            const QRect cell = grid.visualRect(grid.model()->index(r, TfrmObjSelect::kColType));
            if (cell.bottom() >= shot.height()) break;  // rows below the shown part of the grid
            // The last pixel column of dark ink in the cell, from its left edge.
            int last = -1;
            for (int x = cell.left(); x < cell.right(); ++x)
                for (int y = cell.top() + 1; y < cell.bottom(); ++y)
                    if (shot.pixelColor(x, y).lightness() < 100) last = x - cell.left();
            ASSERT_GE(last, 0) << U16ToUtf8(type);
            const int width = mapped.horizontalAdvance(QStr(type));
            if (width > room) continue;  // BINARY_DOUBLE, TIMESTAMP(6): wider than the column in any font here
            // The whole text is drawn: its ink ends inside the mapped font's
            // width, clear of the cell's right edge.
            EXPECT_LE(last, 2 + width) << U16ToUtf8(type);
            EXPECT_LT(last, cell.width() - 2) << U16ToUtf8(type);
            ++checked;
        }
        EXPECT_GE(checked, 10);  // NVARCHAR2, VARCHAR2, NUMBER, ... of the sample table
        d.mnuFileCloseClick();
    });
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(ObjSelectTest, CopiesCellsAndColumnListsOfTheSelection) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    RunList(*w, [&](TfrmObjSelect& d) {
        StringGrid& grid = *d.gri_Main;
        grid.SetCell(TfrmObjSelect::kColAlias, 2, u"氏名");
        grid.SetSelection({1, 2, 1, 2});
        d.CopySelection();
        EXPECT_EQ(ClipboardText(), u"EMP_NAME");
        grid.SetSelection({1, 1, 2, 2});
        d.CopySelection();
        EXPECT_EQ(ClipboardText(), u"EMP_NO\t\r\nEMP_NAME\t氏名\r\n");
        // The column list takes names and aliases, whatever columns are selected.
        grid.SetSelection({4, 1, 5, 3});
        d.mnuEditCopyFmtAClick();
        EXPECT_EQ(ClipboardText(), u"  EMP_NO\r\n, EMP_NAME as 氏名\r\n, KANA_NAME\r\n");
        // A copy measured above 640,000 characters is refused.
        const std::u16string big(640000, u'x');
        grid.SetCell(TfrmObjSelect::kColComment, 1, big);
        grid.SetSelection({5, 1, 5, 1});
        d.CopySelection();
        EXPECT_EQ(boxes_.Last().text, u"サイズをオーバーしました。64Kバイト以上のコピーはできません。");
        EXPECT_EQ(ClipboardText(), u"  EMP_NO\r\n, EMP_NAME as 氏名\r\n, KANA_NAME\r\n");
        grid.SetCell(TfrmObjSelect::kColComment, 1, u"");

        // Clicks on the fixed cells select everything, a row, a column.
        grid.setFocus();
        ClickCell(grid, 0, 0);
        EXPECT_EQ(grid.Selection().right, 5);
        EXPECT_EQ(grid.Selection().bottom, 9);
        ClickCell(grid, 0, 4);
        GridRect sel = grid.Selection();
        EXPECT_EQ((std::vector<int>{sel.left, sel.top, sel.right, sel.bottom}), (std::vector<int>{1, 4, 5, 4}));
        ClickCell(grid, 3, 0);
        sel = grid.Selection();
        EXPECT_EQ((std::vector<int>{sel.left, sel.top, sel.right, sel.bottom}), (std::vector<int>{3, 1, 3, 9}));

        // Ctrl+C copies the grid's selection; with a cell editor open it copies
        // within the editor.
        grid.SetSelection({1, 3, 2, 3});
        QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ClipboardText(), u"KANA_NAME\t");
        EditMode(d, true);
        grid.SetCurrent(TfrmObjSelect::kColAlias, 3);
        QTest::keyClick(&grid, Qt::Key_K);  // the first key opens the editor and goes into it
        ASSERT_TRUE(grid.EditorOpen());
        QWidget* editor = grid.indexWidget(grid.currentIndex());
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("ana"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(ClipboardText(), u"kana");
        grid.CommitEdit();
        EXPECT_EQ(grid.Cell(TfrmObjSelect::kColAlias, 3), u"kana");
        EXPECT_TRUE(d.IsModified());
        d.cmd_Save->click();  // the question's default answer is Yes
    });
    EXPECT_EQ(Text(*w, Row(*w, 1)->alias), u"氏名");
    EXPECT_EQ(Text(*w, Row(*w, 2)->alias), u"kana");
    w->close();
}

TEST_F(ObjSelectTest, PastesLinesIntoTheAliasColumn) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    const std::u16string line101(101, u'x');
    struct Case {
        const char* what;
        GridRect sel;
        std::u16string clip;
        std::vector<std::u16string> aliases;  // rows 1-5 afterwards
        std::u16string box;                   // the notice, if any
    };
    const std::vector<Case> cases = {
        {"one row takes lines to the end", {2, 2, 2, 2}, u"A\r\nB\r\nC", {u"", u"A", u"B", u"C", u""}, u""},
        {"a two-row selection takes two", {2, 2, 2, 3}, u"A\r\nB\r\nC\r\n", {u"", u"A", u"B", u"", u""}, u""},
        {"lone CR ends lines too", {2, 2, 2, 2}, u"A\rB\rC\r", {u"", u"A", u"B", u"C", u""}, u""},
        {"a TAB is dropped, an empty line empties", {2, 1, 2, 1}, u"X\tY\r\n\r\nZ", {u"XY", u"", u"Z", u"", u""}, u""},
        {"a long line stops the paste", {2, 1, 2, 1}, u"A\r\n" + line101 + u"\r\nC", {u"A", u"", u"", u"", u""},
         u"設定サイズが長すぎます。"},
        {"the selection must start in the alias column", {1, 1, 2, 1}, u"A", {u"", u"", u"", u"", u""},
         u"別名を選択してください。"},
    };
    RunList(*w, [&](TfrmObjSelect& d) {
        StringGrid& grid = *d.gri_Main;
        EditMode(d, true);
        for (const Case& c : cases) {
            for (int r = 1; r < grid.rowCount(); ++r) grid.SetCell(TfrmObjSelect::kColAlias, r, u"");
            boxes_.Clear();
            grid.SetSelection(c.sel);
            SetClipboardText(c.clip);
            d.mnuEditPasteClick();
            std::vector<std::u16string> got = Aliases(d);
            got.resize(5);
            EXPECT_EQ(got, c.aliases) << c.what;
            EXPECT_EQ(boxes_.Count() == 0 ? std::u16string() : boxes_.Last().text, c.box) << c.what;
        }
        // An empty clipboard beeps.
        const int beeps = BeepCount();
        SetClipboardText(u"");
        grid.SetSelection({2, 1, 2, 1});
        d.mnuEditPasteClick();
        EXPECT_EQ(BeepCount(), beeps + 1);
        boxes_.Queue(IDYES);
        d.close();
    });
    w->close();
}

TEST_F(ObjSelectTest, SaveChecksEveryAliasThenWritesTheCacheAndTheLocalFile) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    w->txt_FilterField->setText(QStringLiteral("NAME"));  // EMP_NAME and KANA_NAME
    const std::u16string alias30(30, u'名');
    RunList(*w, [&](TfrmObjSelect& d) {
        StringGrid& grid = *d.gri_Main;
        EditMode(d, true);
        grid.SetCell(TfrmObjSelect::kColAlias, 1, alias30);
        grid.SetCell(TfrmObjSelect::kColAlias, 2, alias30 + u"x");
        d.cmd_SaveClick();
        EXPECT_EQ(boxes_.Last().text, u"サイズが長すぎます。");
        EXPECT_EQ(grid.Row(), 2);
        EXPECT_EQ(d.GetResult(), 0);
        ASSERT_TRUE(d.isVisible());
        // No: nothing is saved and the window stays.
        grid.SetCell(TfrmObjSelect::kColAlias, 2, u"カナ");
        boxes_.Queue(IDNO);
        d.cmd_SaveClick();
        EXPECT_EQ(boxes_.Last().text, u"別名を更新します。よろしいですか？");
        EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
        ASSERT_TRUE(d.isVisible());
        d.cmd_SaveClick();
    });
    EXPECT_EQ(Text(*w, Row(*w, 0)->alias), alias30);
    EXPECT_EQ(Text(*w, Row(*w, 1)->alias), u"カナ");
    EXPECT_EQ(ReadBytes(ProjectFile("_FD_EMP.fd2")),
              "\xFF\xFE" + Utf16Bytes(u"--&&ALIAS\t\t" + alias30 + u"\tカナ\t\t\t\t\t\t\r\n"
                                      u"--&&FAVORITE\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n"));
    w->close();
}

TEST_F(ObjSelectTest, ClosingAsksOnlyAfterTheAliasesChanged) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"DEPT");
    struct Case {
        const char* what;
        std::function<void(TfrmObjSelect&)> change;
        bool asks;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TfrmObjSelect&) {}, false},
        {"typing",
         [](TfrmObjSelect& d) {
             d.gri_Main->SetCurrent(TfrmObjSelect::kColAlias, 1);
             QTest::keyClicks(d.gri_Main, QStringLiteral("a"));
         },
         true},
        {"pasting",
         [](TfrmObjSelect& d) {
             SetClipboardText(u"b");
             d.gri_Main->SetSelection({2, 1, 2, 1});
             QTest::keyClick(d.gri_Main, Qt::Key_V, Qt::ControlModifier);
             EXPECT_EQ(d.gri_Main->Cell(TfrmObjSelect::kColAlias, 1), u"b");
         },
         true},
        {"Delete",
         [](TfrmObjSelect& d) {
             d.gri_Main->SetSelection({1, 1, 5, 2});
             QTest::keyClick(d.gri_Main, Qt::Key_Delete);
             EXPECT_EQ(d.gri_Main->Cell(TfrmObjSelect::kColAlias, 1), u"");
         },
         true},
    };
    // DEPT's first column has a saved alias, which Delete empties.
    SelectNamed(*w, u"DEPT");
    ASSERT_TRUE(w->SetFdAlias(0, u"部門"));
    for (const Case& c : cases) {
        boxes_.Clear();
        RunList(*w, [&](TfrmObjSelect& d) {
            EditMode(d, true);
            d.gri_Main->setFocus();
            c.change(d);
            // Leaving edit mode keeps the grid's aliases and disables the save.
            EditMode(d, false);
            EXPECT_FALSE(d.cmd_Save->isEnabled());
            if (c.asks) {
                boxes_.Queue(IDNO);
                d.close();
                EXPECT_TRUE(d.isVisible()) << c.what;
                EXPECT_EQ(boxes_.Last().text, u"更新を破棄します。よろしいですか？") << c.what;
                EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation) << c.what;
                boxes_.Queue(IDYES);
            }
            d.close();
        });
        EXPECT_EQ(boxes_.Count(), c.asks ? 2u : 0u) << c.what;
        EXPECT_EQ(Text(*w, Row(*w, 0)->alias), u"部門") << c.what;  // nothing reached the cache
    }
    w->close();
}

}  // namespace

// The detail pane: painted pixels, the filter and its numbers, selection by
// mouse and keys, header column resizing, and copying a column name to the
// clipboard or into the SQL window, and a pane that shows nothing once the
// object list has lost its selection.
#include <QKeyEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>

#include "FdFixture.h"
#include "support/Pixels.h"
#include "main/F_Option.h"
#include "platform/Services.h"
#include "sqlwin/F_Sql.h"

namespace {

class FdPaneTest : public FdTest {
protected:
    static QRgb Pixel(TfrmMain& w, int x, int y) { return w.pai_Field->Image().pixel(x, y) & 0xFFFFFF; }
    static QRgb Rgb(int r, int g, int b) { return static_cast<QRgb>((r << 16) | (g << 8) | b); }
    static int RowY(int row) { return 16 + 16 * row; }

    // Pixels of a rectangle that pass a test.
    static int Count(TfrmMain& w, int x1, int y1, int x2, int y2, const std::function<bool(QRgb)>& test) {
        int n = 0;
        for (int x = x1; x < x2; ++x)
            for (int y = y1; y < y2; ++y) n += test(Pixel(w, x, y));
        return n;
    }
    static void Key(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // The main window on the table tab with EMP shown.
    std::unique_ptr<TfrmMain> ShowEmp() {
        auto w = StartLoggedIn();
        SwitchTab(*w, 1);
        SelectNamed(*w, u"EMP");
        return w;
    }
};

TEST_F(FdPaneTest, PaintedGridHeaderMarkAliasAndTheAreaBelow) {
    auto w = StartLoggedIn();
    // No object selected: the empty framed pane.
    w->pai_Field->Repaint();
    EXPECT_EQ(Pixel(*w, 0, 20), Rgb(125, 125, 125));
    EXPECT_EQ(Pixel(*w, 20, 20), Rgb(255, 255, 255));

    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    ASSERT_TRUE(w->SetFdAlias(0, u"ABC"));
    ClickRow(*w, 2);
    w->msnusSetFdFavoriteClick();  // KANA_NAME marked
    ClickRow(*w, 4);
    w->pai_Field->Repaint();

    int edges[5];
    int x = 0;
    for (int c = 0; c < 5; ++c) edges[c] = x += w->GetFdWidth(c);
    const int columns = edges[4];
    ASSERT_LT(columns + 40, w->pai_Field->width());
    EXPECT_EQ(w->GetFdColCount(), 5);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Pixel(*w, edges[c] - 2, RowY(2) + 1), Rgb(200, 255, 255)) << c;  // marked row
    ExpectPixels([&](int px, int py) { return Pixel(*w, px, py); }, {
        {"header cell", edges[0] - 2, 8, Rgb(200, 200, 200)},
        {"header closed to the right edge", columns + 30, 8, Rgb(200, 200, 200)},
        {"header frame", edges[0] - 2, 0, Rgb(125, 125, 125)},
        {"marked row: right of the grid", columns + 30, RowY(2) + 1, Rgb(255, 255, 255)},
        {"unmarked row", edges[0] - 2, RowY(3) + 1, Rgb(255, 255, 255)},
        {"column line", edges[1], RowY(3) + 8, Rgb(125, 125, 125)},
        {"below the nine rows", 10, RowY(9) + 2, Rgb(220, 220, 220)},
        {"the selection, inverted", columns + 30, RowY(4) + 8, Rgb(0, 0, 0)},
    });
    // The alias in green behind the name of EMP_NO, none behind EMP_NAME.
    auto green = [](QRgb p) { return qGreen(p) > 120 && qRed(p) < 100 && qBlue(p) < 100; };
    EXPECT_GT(Count(*w, edges[0], RowY(0), edges[1], RowY(1), green), 10);
    EXPECT_EQ(Count(*w, edges[0], RowY(1), edges[1], RowY(2), green), 0);

    // The MY tab's preview lines have no header and no grid.
    SwitchTab(*w, 0);
    w->pai_Field->Repaint();
    EXPECT_EQ(w->GetFdColCount(), 0);
    EXPECT_FALSE(w->scr_BottomField->isEnabled());
    w->close();
}

TEST_F(FdPaneTest, FilterKeepsTheNumbersOfTheFullList) {
    auto w = ShowEmp();
    ASSERT_TRUE(w->SetFdAlias(1, u"shimei"));
    struct Case {
        const char* filter;
        bool byComment, byAlias;
        std::vector<int> numbers;  // the No column of the rows shown
    };
    const Case cases[] = {
        {"date", false, false, {6, 9}},  // upper-cased; UPDATED_AT holds it too
        {"給与", false, true, {}},
        {"給与", true, false, {7}},
        {"SHIMEI", false, true, {2}},
        {"SHIMEI", true, false, {}},
        {"", false, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        MyGlobal->SetFilterFdCom(c.byComment);
        MyGlobal->SetFilterFdAlias(c.byAlias);
        w->txt_FilterField->setText(QString::fromUtf8(c.filter));
        w->txt_FilterFieldChange();
        std::vector<int> numbers;
        for (int row = 0; row < w->GetFdVisibleCount(); ++row)
            numbers.push_back(U16ToInt(w->FdCellText(w->GetFdVisibleIndex(row), 0)));
        EXPECT_EQ(numbers, c.numbers) << c.filter << c.byComment << c.byAlias;
        EXPECT_EQ(w->GetFdSelRow(), -1);
    }
    w->close();
}

TEST_F(FdPaneTest, ClicksAndArrowKeysMoveTheSelectionAndScroll) {
    auto w = StartLoggedIn();
    // The object pane keeps the height it is given, the detail pane takes the rest: 150 px.
    w->Splitter1->setSizes({w->Splitter1->height() - w->Splitter1->handleWidth() - 150, 150});
    QCoreApplication::processEvents();
    w->Splitter1CanResize();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"TYPE_SAMPLE");
    const int fit = (w->pai_Field->height() - 16) / 16;
    ASSERT_GT(fit, 2);
    ASSERT_LT(fit, 13);
    EXPECT_TRUE(w->scr_RightField->isEnabled());
    EXPECT_FALSE(w->scr_BottomField->isEnabled());

    ClickRow(*w, 0);
    EXPECT_EQ(w->GetFdSelRow(), 0);
    EXPECT_NE(QApplication::focusWidget(), w->pai_Field);  // the pane never keeps the focus
    for (int i = 1; i < fit; ++i) Key(w->txt_FilterField, Qt::Key_Down);
    EXPECT_EQ(w->GetFdSelRow(), fit - 1);  // the last row shown whole
    EXPECT_EQ(w->scr_RightField->value(), 0);
    Key(w->txt_FilterField, Qt::Key_Down);  // past it: scrolls one row
    EXPECT_EQ(w->GetFdSelRow(), fit);
    EXPECT_EQ(w->scr_RightField->value(), 1);
    for (int i = 0; i < 30; ++i) Key(w->txt_FilterField, Qt::Key_Down);
    EXPECT_EQ(w->GetFdSelRow(), 14);  // stops on the last column
    Key(w->txt_FilterField, Qt::Key_Up);
    EXPECT_EQ(w->GetFdSelRow(), 13);

    // A typed character ends the routing until the next click on a row.
    Key(w->txt_FilterField, Qt::Key_C, QStringLiteral("c"));
    EXPECT_EQ(w->GetFdSelRow(), -1);
    Key(w->txt_FilterField, Qt::Key_Down);
    EXPECT_EQ(w->GetFdSelRow(), -1);
    ClickRow(*w, 1);
    Key(w->txt_FilterField, Qt::Key_Up);
    EXPECT_EQ(w->GetFdSelRow(), 0);

    // On the source tab a click selects nothing and the arrows do nothing.
    SwitchTab(*w, 2);
    SelectNamed(*w, u"EMP_PKG", OBJ_PACKAGE);
    Click(w->pai_Field, 20, 5);
    EXPECT_EQ(w->GetFdSelRow(), -1);
    EXPECT_FALSE(w->MoveFdSel(1));
    w->close();
}

TEST_F(FdPaneTest, HeaderEdgeDragResizesAColumnToAtLeastTen) {
    auto w = ShowEmp();
    const int c0 = w->GetFdWidth(0);
    w->pai_FieldMouseMove(0, c0 + 1, 8);
    EXPECT_EQ(w->pai_Field->cursor().shape(), Qt::SplitHCursor);
    w->Panel6MouseMove();
    EXPECT_EQ(w->pai_Field->cursor().shape(), Qt::ArrowCursor);

    w->pai_FieldMouseDown(Qt::LeftButton, 0, c0 + 2, 8);
    w->pai_FieldMouseUp(Qt::LeftButton, 0, 40 + 2, 8);
    EXPECT_EQ(w->GetFdWidth(0), 40);
    w->pai_FieldMouseDown(Qt::LeftButton, 0, 40, 8);
    w->pai_FieldMouseUp(Qt::LeftButton, 0, -30, 8);
    EXPECT_EQ(w->GetFdWidth(0), 10);
    // Away from an edge the header neither resizes nor selects.
    w->pai_FieldMouseDown(Qt::LeftButton, 0, 30, 8);
    w->pai_FieldMouseUp(Qt::LeftButton, 0, 200, 8);
    EXPECT_EQ(w->GetFdWidth(0), 10);
    EXPECT_EQ(w->GetFdSelRow(), -1);
    // Wider than the pane: the horizontal bar comes on.
    w->pai_FieldMouseDown(Qt::LeftButton, 0, 10, 8);
    w->pai_FieldMouseUp(Qt::LeftButton, 0, 10 + w->pai_Field->width(), 8);
    EXPECT_TRUE(w->scr_BottomField->isEnabled());
    w->close();
}

TEST_F(FdPaneTest, CopyModesAndTheDoubleClickIntoTheSqlWindow) {
    auto w = ShowEmp();
    EXPECT_EQ(w->CopyFdName(0, false), u"");
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    ASSERT_TRUE(w->SetFdAlias(0, u"ABC"));
    struct Case {
        int row, mode;
        std::u16string_view text;
    };
    const Case cases[] = {{0, 0, u"EMP_NO"},   {0, 1, u"EMP_NO_ABC"}, {0, 2, u", EMP_NO as EMP_NO_ABC"},
                          {1, 0, u"EMP_NAME"}, {1, 1, u"EMP_NAME"},   {1, 2, u", EMP_NAME"}};
    for (const Case& c : cases) {
        ClickRow(*w, c.row);
        EXPECT_EQ(w->CopyFdName(c.mode, false), c.text) << c.row << " " << c.mode;
    }
    SetClipboardText(u"before");
    ClickRow(*w, 0);
    w->msnusCopyFieldName->trigger();
    EXPECT_EQ(ClipboardText(), u"EMP_NO");

    TfrmSql sql;
    frmSql = &sql;
    const int beeps = BeepCount();
    ClickRow(*w, 1, true);  // hidden: a beep, nothing inserted
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_EQ(sql.txt_Sql->toPlainText(), QString());
    sql.show();
    sql.txt_Sql->setPlainText(QStringLiteral("select\n from EMP"));
    QTextCursor caret = sql.txt_Sql->textCursor();
    caret.setPosition(6);
    sql.txt_Sql->setTextCursor(caret);
    ClickRow(*w, 0, true);
    EXPECT_EQ(sql.txt_Sql->toPlainText(), QStringLiteral("select, EMP_NO as EMP_NO_ABC\n from EMP"));
    EXPECT_EQ(BeepCount(), beeps + 1);
    frmSql = nullptr;
    w->close();
}

TEST_F(FdPaneTest, OnceTheObjectListLosesItsSelectionThePaneActsOnNothing) {
    auto w = ShowEmp();
    ClickRow(*w, 1);
    ASSERT_EQ(w->GetFdSelRow(), 1);
    // Each way the object list is filtered again: a letter typed into its
    // filter, and "Ok" in the options.
    const std::vector<std::function<void()>> refilters = {
        [&] {
            w->txt_Filter->setFocus();
            Key(w->txt_Filter, Qt::Key_E, QStringLiteral("E"));
        },
        [&] {
            ModalDriver driver;
            driver.Then<TfrmOption>([](TfrmOption& d) { d.cmd_Ok->click(); });
            driver.Start();
            w->mnuFileOptionClick();
            driver.Stop();
            ASSERT_EQ(driver.Done(), 1u);
        },
    };
    for (std::size_t i = 0; i < refilters.size(); ++i) {
        SelectNamed(*w, u"EMP");
        ClickRow(*w, 1);
        refilters[i]();
        ASSERT_LT(w->GetObjSelRow(), 0) << i;
        w->pai_Field->Repaint();
        EXPECT_EQ(Pixel(*w, 20, RowY(1) + 8), Rgb(255, 255, 255)) << i;  // the empty pane: no row drawn
        SetClipboardText(u"before");
        ClickRow(*w, 1);
        EXPECT_EQ(w->GetFdSelRow(), -1) << i;
        boxes_.Clear();
        w->msnusCopyFieldName->trigger();
        EXPECT_EQ(ClipboardText(), u"before") << i;
        EXPECT_EQ(boxes_.Last().text, u"選択してください。") << i;
        EXPECT_EQ(w->GetFd(1, false), nullptr) << i;
        // Selecting the object again shows and acts on its columns.
        SelectNamed(*w, u"EMP");
        ClickRow(*w, 1);
        w->msnusCopyFieldName->trigger();
        EXPECT_EQ(ClipboardText(), u"EMP_NAME") << i;
    }
    w->close();
}

}  // namespace

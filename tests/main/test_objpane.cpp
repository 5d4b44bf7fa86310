// The object pane: painted pixels, scroll bars, selection by mouse, keys and
// wheel, header column resizing and copying the selected name.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSplitter>
#include <QTest>
#include <QWheelEvent>

#include "ObjListFixture.h"
#include "support/Pixels.h"
#include "platform/GccWarnings.h"
#include "platform/Services.h"

namespace {

class ObjPaneTest : public ObjListTest {
protected:
    // Own SQL entries Q100, Q101, ... shown on the "MY" tab.
    static void AddOwnSql(TfrmMain& w, int n, SqlKind kind = SqlKind::NotRun) {
        for (int i = 0; i < n; ++i) {
            OBJ_REC own;
            own.type = OBJ_MYSQL;
            own.sqlKind = kind;
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            SetRecText(own.name, u"Q" + IntToU16(100 + w.GetObjCount()));
            VELMO_STRING_COPY_WARNINGS_ON
            ASSERT_TRUE(w.AddObj(own));
        }
        w.txt_FilterChange();
    }
    static int RowsFit(TfrmMain& w) { return (w.pai_Obj->height() - 16) / 16; }
    static QRgb Pixel(TfrmMain& w, int x, int y) { return w.pai_Obj->Image().pixel(x, y) & 0xFFFFFF; }
    static QRgb Rgb(int r, int g, int b) { return static_cast<QRgb>((r << 16) | (g << 8) | b); }

    static void Press(QWidget* target, int x, int y) {
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, y), target->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &up);
    }
    static void Key(QWidget* target, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Qt passes only the system's own wheel events on to the parents, so a
    // made-up one goes to the window, where a wheel over the pane ends up.
    static void Wheel(QWidget* target, int delta) {
        QWheelEvent e(QPointF(20, 40), target->mapToGlobal(QPointF(20, 40)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    }
};

TEST_F(ObjPaneTest, PaintedRowsHeaderMarksSelectionAndTheAreaBelow) {
    auto w = StartLoggedIn();
    w->Splitter1->setSizes({260, 300});
    QCoreApplication::processEvents();
    w->Splitter1CanResize();
    SwitchTab(*w, 1);
    ASSERT_EQ(w->GetObjVisibleCount(), 9);
    ASSERT_GT(w->pai_Obj->height(), 16 + 9 * 16 + 4);
    w->SelectObj(2);  // EMP
    w->mnusTbFavoriteClick();
    w->SelectObj(0);
    w->pai_Obj->Repaint();

    const int c0 = w->GetObjWidth(0), c1 = w->GetObjWidth(1), c2 = w->GetObjWidth(2);
    const int columns = c0 + c1 + c2;
    const int empY = 16 + 2 * 16;
    EXPECT_EQ(w->GetObjColCount(), 3);
    const int belowY = 16 + 9 * 16;
    ExpectPixels([&](int x, int y) { return Pixel(*w, x, y); }, {
        {"header fill", c0 - 4, 8, Rgb(200, 200, 200)},
        {"header beyond the columns", columns + 30, 8, Rgb(200, 200, 200)},
        {"header border", c0 - 4, 0, Rgb(125, 125, 125)},
        {"marked row, first cell", c0 - 4, empY + 1, Rgb(200, 255, 255)},
        {"marked row, second cell", c0 + c1 - 4, empY + 1, Rgb(200, 255, 255)},
        {"marked row, third cell", columns - 4, empY + 1, Rgb(200, 255, 255)},
        {"marked row: the strip keeps the plain background", columns + 30, empY + 1, Rgb(255, 255, 255)},
        {"column separator", c0, empY + 8, Rgb(125, 125, 125)},
        {"the next row is not marked", c0 - 4, empY + 16 + 1, Rgb(255, 255, 255)},
        // The selection: an exclusive-or frame over row 0, white inside turns black.
        {"selection: inside, white turned black", columns + 30, 24, Rgb(0, 0, 0)},
        {"selection: its top edge", columns + 30, 17, Rgb(130, 130, 130)},
        {"selection: left of it", 1, 24, Rgb(255, 255, 255)},
        {"below the last row", 10, belowY + 2, Rgb(220, 220, 220)},
        {"the pane's bottom line", 10, w->pai_Obj->height() - 1, Rgb(220, 220, 220)},
    });
    // Some text was written in the first cell of EMP.
    int dark = 0;
    for (int x = 0; x < c0; ++x)
        for (int y = empY; y < empY + 16; ++y) dark += qGray(Pixel(*w, x, y)) < 100;
    EXPECT_GT(dark, 10);

    // Moving the selection repaints nothing: two frames move it.
    w->SelectObj(1);
    EXPECT_EQ(Pixel(*w, columns + 30, 24), Rgb(255, 255, 255));
    EXPECT_EQ(Pixel(*w, columns + 30, 40), Rgb(0, 0, 0));
    w->close();
}

TEST_F(ObjPaneTest, OwnSqlActionIsRedAndTheMyTabHasTwoColumns) {
    auto w = StartLoggedIn();
    AddOwnSql(*w, 1, SqlKind::Action);
    AddOwnSql(*w, 1, SqlKind::Select);
    ASSERT_EQ(w->GetObjVisibleCount(), 2);
    EXPECT_EQ(w->GetObjColCount(), 2);
    w->pai_Obj->Repaint();
    auto redPixels = [&](int row) {
        int red = 0;
        for (int x = 0; x < w->GetObjWidth(0) + w->GetObjWidth(1); ++x)
            for (int y = 16 + 16 * row; y < 32 + 16 * row; ++y) {
                const QRgb p = Pixel(*w, x, y);
                red += qRed(p) > 180 && qGreen(p) < 90 && qBlue(p) < 90;
            }
        return red;
    };
    EXPECT_GT(redPixels(0), 10);
    EXPECT_EQ(redPixels(1), 0);
    const int twoColumns = w->GetObjWidth(0) + w->GetObjWidth(1);
    EXPECT_EQ(Pixel(*w, twoColumns, 24), Rgb(125, 125, 125));
    EXPECT_EQ(Pixel(*w, twoColumns + w->GetObjWidth(2), 24), Rgb(255, 255, 255));  // no third column
    w->close();
}

TEST_F(ObjPaneTest, ScrollBarIsOnOnlyWhenRowsDoNotFit) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 3);  // "(未選択)": an empty tab
    w->pai_Obj->Repaint();
    EXPECT_FALSE(w->scr_Right->isEnabled());
    EXPECT_EQ(Pixel(*w, w->GetObjWidth(0) - 4, 8), Rgb(200, 200, 200));
    EXPECT_EQ(Pixel(*w, 10, 30), Rgb(220, 220, 220));

    SwitchTab(*w, 0);
    const int fit = RowsFit(*w);
    ASSERT_GT(fit, 2);
    AddOwnSql(*w, fit);
    EXPECT_FALSE(w->scr_Right->isEnabled());
    AddOwnSql(*w, 1);
    EXPECT_TRUE(w->scr_Right->isEnabled());
    EXPECT_EQ(w->scr_Right->maximum(), 2);  // n - page + 1
    // Refiltering scrolls back to the first row.
    w->scr_Right->setValue(2);
    w->txt_Filter->setText(QStringLiteral("Q"));
    EXPECT_EQ(w->scr_Right->value(), 0);
    w->close();
}

TEST_F(ObjPaneTest, MouseKeysAndWheelMoveTheSelection) {
    auto w = StartLoggedIn();
    AddOwnSql(*w, 40);
    const int fit = RowsFit(*w);
    ASSERT_GT(fit, 3);

    Press(w->pai_Obj, 10, 20);  // row 0
    ASSERT_EQ(w->GetObjSelRow(), 0);
    for (int i = 1; i < fit; ++i) Key(w->txt_Filter, Qt::Key_Down);
    EXPECT_EQ(w->GetObjSelRow(), fit - 1);  // the last row shown whole
    EXPECT_EQ(w->scr_Right->value(), 0);
    Key(w->txt_Filter, Qt::Key_Down);  // scrolls by one row
    EXPECT_EQ(w->GetObjSelRow(), fit);
    EXPECT_EQ(w->scr_Right->value(), 1);
    Key(w->txt_Filter, Qt::Key_Up);
    EXPECT_EQ(w->GetObjSelRow(), fit - 1);
    EXPECT_EQ(w->scr_Right->value(), 1);
    for (int i = 0; i < 60; ++i) Key(w->txt_Filter, Qt::Key_Down);
    EXPECT_EQ(w->GetObjSelRow(), 39);  // Down on the last row does nothing
    EXPECT_EQ(RecText(w->GetSelObj(false)->name), u"Q139");

    // The wheel scrolls the list, not the selection.
    const int pos = w->scr_Right->value();
    Wheel(w.get(), 120);
    EXPECT_EQ(w->scr_Right->value(), pos - 1);
    Wheel(w.get(), -120);
    EXPECT_EQ(w->scr_Right->value(), pos);
    Wheel(w.get(), -120);
    EXPECT_EQ(w->scr_Right->value(), pos + 1);
    ASSERT_EQ(w->scr_Right->value(), w->scr_Right->maximum());
    Wheel(w.get(), -120);
    EXPECT_EQ(w->scr_Right->value(), pos + 1);  // stays at its maximum
    w->scr_Right->setValue(0);
    Wheel(w.get(), 120);
    EXPECT_EQ(w->scr_Right->value(), 0);
    Wheel(w.get(), -120);
    EXPECT_EQ(w->scr_Right->value(), 1);

    // A click below the header selects the row under the mouse.
    Press(w->pai_Obj, 10, 16 + 16 * 2 + 5);
    EXPECT_EQ(w->GetObjSelRow(), 3);

    // Typing in the filter stops the arrows until the next click on a row.
    Key(w->txt_Filter, Qt::Key_Q, QStringLiteral("q"));
    Key(w->txt_Filter, Qt::Key_Backspace, QStringLiteral("\b"));
    ASSERT_EQ(w->txt_Filter->text(), QString());
    EXPECT_EQ(w->GetObjSelRow(), -1);
    Key(w->txt_Filter, Qt::Key_Down);
    EXPECT_EQ(w->GetObjSelRow(), -1);
    Press(w->pai_Obj, 10, 20);
    Key(w->txt_Filter, Qt::Key_Down);
    EXPECT_EQ(w->GetObjSelRow(), 1);
    w->close();
}

TEST_F(ObjPaneTest, ClicksOnRowsLeaveTheTypingInTheFilterEdit) {
    auto w = StartLoggedIn();
    AddOwnSql(*w, 12);
    // Two clicks on rows, delivered as the window system delivers a user's:
    // the pane never takes the focus, as a paint box cannot.
    QTest::mouseClick(w->pai_Obj, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QTest::mouseClick(w->pai_Obj, Qt::LeftButton, Qt::NoModifier, QPoint(10, 16 + 16 + 5));
    ASSERT_EQ(w->GetObjSelRow(), 1);
    QWidget* focus = w->focusWidget();
    ASSERT_EQ(focus, w->txt_Filter);
    Key(focus, Qt::Key_Down);
    EXPECT_EQ(w->GetObjSelRow(), 2);
    Key(focus, Qt::Key_1, QStringLiteral("1"));
    Key(focus, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(w->txt_Filter->text(), QStringLiteral("11"));
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"Q110", u"Q111"}));
    w->close();
}

TEST_F(ObjPaneTest, ObjectPaneKeepsItsHeightAndTheDetailPaneTakesTheRest) {
    auto w = StartLoggedIn();
    int detail = 0;
    for (int height : {640, 900, 480}) {
        SCOPED_TRACE(height);
        w->resize(800, height);
        QCoreApplication::processEvents();
        EXPECT_EQ(w->Panel2->height(), 152);
        if (detail == 0) {
            detail = w->Panel3->height();
        } else {
            EXPECT_EQ(w->Panel3->height() - detail, height - 640);
        }
    }
    w->close();
}

TEST_F(ObjPaneTest, HeaderEdgeDragResizesAColumnToAtLeastTen) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    const int c0 = w->GetObjWidth(0);
    const int c1 = w->GetObjWidth(1);
    w->pai_ObjMouseMove(0, c0 + 1, 8);
    EXPECT_EQ(w->pai_Obj->cursor().shape(), Qt::SplitHCursor);
    w->Panel1MouseMove();
    EXPECT_EQ(w->pai_Obj->cursor().shape(), Qt::ArrowCursor);

    w->pai_ObjMouseDown(Qt::LeftButton, 0, c0 + 2, 8);
    w->pai_ObjMouseUp(Qt::LeftButton, 0, 40 + 2, 8);
    ASSERT_EQ(w->GetObjWidth(0), 40);
    w->pai_ObjMouseDown(Qt::LeftButton, 0, 40, 8);
    w->pai_ObjMouseUp(Qt::LeftButton, 0, -10, 8);
    EXPECT_EQ(w->GetObjWidth(0), 10);
    // A press on the header away from any edge resizes and selects nothing.
    w->pai_ObjMouseDown(Qt::LeftButton, 0, 10 + 30, 8);
    w->pai_ObjMouseUp(Qt::LeftButton, 0, 200, 8);
    EXPECT_EQ(w->GetObjWidth(0), 10);
    EXPECT_EQ(w->GetObjWidth(1), c1);
    EXPECT_EQ(w->GetObjSelRow(), -1);
    // Wider columns than the pane turn the horizontal bar on; the shutdown keeps the widths.
    w->pai_ObjMouseDown(Qt::LeftButton, 0, 10, 8);
    w->pai_ObjMouseUp(Qt::LeftButton, 0, 10 + w->pai_Obj->width(), 8);
    EXPECT_TRUE(w->scr_Bottom->isEnabled());
    w->close();
}

TEST_F(ObjPaneTest, CopyNamePutsTheSelectedNameOnTheClipboard) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SetClipboardText(u"before");
    EXPECT_EQ(w->CopyObjName(true), u"");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    EXPECT_EQ(ClipboardText(), u"before");
    w->SelectObj(3);
    w->MenuItem1->trigger();
    EXPECT_EQ(ClipboardText(), u"EMP_HISTORY");
    EXPECT_EQ(boxes_.Count(), 1u);
    w->close();
}

}  // namespace

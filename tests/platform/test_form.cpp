// Forms: modal results, Esc and the close box, the main window's first show,
// the tab bar's changing step and which changes raise handlers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "platform/Form.h"
#include "platform/Input.h"

namespace {

// Only the OK button has a modal result at first. The Cancel button does nothing on Esc until a
// test makes it the cancel button.
class TfrmTest : public VelmoDialog {
public:
    TfrmTest() {
        cmd_Ok = new QPushButton("OK", this);
        cmd_Cancel = new QPushButton("キャンセル", this);
        // Only OK is placed, and its geometry is checked later.
        Place(*cmd_Ok, 10, 10, 80, 25);
        // The client size is fixed, and the dialog's size() reports exactly 200 by 100.
        SetFixedClientSize(*this, 200, 100);
        // Clicking OK ends ShowModal with mrOk.
        SetButtonResult(cmd_Ok, mrOk);
        SetScreenCenter();
    }
    QPushButton* cmd_Ok;
    QPushButton* cmd_Cancel;
    // Counts FormShow calls, to check that a show runs it once.
    int shows = 0;
    // While true, FormCloseQuery refuses every close.
    bool refuseClose = false;
    // Runs from the event loop just after FormShow, so it acts while ShowModal's loop is running.
    std::function<void()> onShow;

protected:
    void FormShow() override {
        ++shows;
        // Posted with a zero delay rather than called here, so the action happens after FormShow
        // returns and inside the modal loop.
        if (onShow) QTimer::singleShot(0, this, onShow);
    }
    void FormCloseQuery(bool& canClose) override { canClose = !refuseClose; }
};

// sendEvent delivers the key press at once, without the event queue.
void Key(QWidget& w, int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

}  // namespace

TEST(VelmoDialog, ButtonResultEndsShowModal) {
    TfrmTest f;
    f.onShow = [&] { f.cmd_Ok->click(); };
    // The OK click from onShow ends the modal loop.
    EXPECT_EQ(f.ShowModal(), mrOk);
    EXPECT_EQ(f.shows, 1);
    EXPECT_EQ(f.size(), QSize(200, 100));
    EXPECT_EQ(f.cmd_Ok->geometry(), QRect(10, 10, 80, 25));
}

TEST(VelmoDialog, EscClicksOnlyTheCancelButtonAndTheCloseBoxCancels) {
    TfrmTest f;
    bool escStayedOpen = false;
    f.onShow = [&] {
        Key(f, Qt::Key_Escape);  // no cancel button yet: nothing happens
        escStayedOpen = f.isVisible();
        f.close();  // the close box
    };
    // Closing through the close box gives mrCancel although no button was clicked.
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_TRUE(escStayedOpen);

    int cancelClicks = 0;
    // Connected before SetCancelButton, so the count shows that Esc clicks the button rather than
    // closing the dialog directly.
    QObject::connect(f.cmd_Cancel, &QPushButton::clicked, [&] { ++cancelClicks; });
    f.SetCancelButton(f.cmd_Cancel);
    f.SetButtonResult(f.cmd_Cancel, mrCancel);
    f.onShow = [&] { Key(f, Qt::Key_Escape); };
    // Esc clicks Cancel, whose result mrCancel ends ShowModal.
    EXPECT_EQ(f.ShowModal(), mrCancel);
    EXPECT_EQ(cancelClicks, 1);
}

TEST(VelmoDialog, CloseQueryCanRefuse) {
    TfrmTest f;
    f.refuseClose = true;
    bool stayed = false;
    f.onShow = [&] {
        // With closing refused, neither the OK click nor close() ends the dialog. The modal result
        // goes back to mrNone.
        f.cmd_Ok->click();
        f.close();
        stayed = f.isVisible() && f.ModalResult() == mrNone;
        f.refuseClose = false;
        // Once closing is allowed, setting a result ends the loop with that value.
        f.SetModalResult(mrYes);
    };
    EXPECT_EQ(f.ShowModal(), mrYes);
    EXPECT_TRUE(stayed);
}

namespace {
class TfrmMainTest : public VelmoMainWindow {
public:
    int shows = 0;
    bool visibleAtShow = false;

protected:
    void FormShow() override {
        ++shows;
        // Records whether the window was already visible when FormShow ran.
        visibleAtShow = isVisible();
    }
};
}  // namespace

TEST(VelmoMainWindow, FormShowRunsOnceAfterTheWindowFirstAppears) {
    TfrmMainTest w;
    w.show();
    EXPECT_EQ(w.shows, 0);  // not inside show()
    // FormShow is queued by show() and runs only when events are processed.
    QApplication::processEvents();
    EXPECT_EQ(w.shows, 1);
    EXPECT_TRUE(w.visibleAtShow);
    w.hide();
    w.show();
    QApplication::processEvents();
    // Hiding and showing again does not run FormShow a second time.
    EXPECT_EQ(w.shows, 1);
}

TEST(TabControl, UserSwitchAsksChangingFirstAndCodeSwitchRaisesNothing) {
    TabControl tab;
    for (const char* t : {"表", "ビュー", "MY"}) tab.addTab(t);
    tab.resize(300, 30);
    tab.show();
    std::vector<std::string> log;
    bool allow = true;
    // Logs the index before the switch. Setting ok to false keeps the current tab.
    tab.OnChanging = [&](bool& ok) {
        log.push_back("changing from " + std::to_string(tab.TabIndex()));
        ok = allow;
    };
    tab.OnChange = [&] { log.push_back("change to " + std::to_string(tab.TabIndex())); };

    const QPoint p = tab.tabRect(1).center();
    QMouseEvent press(QEvent::MouseButtonPress, p, tab.mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&tab, &press);
    // A mouse press on tab 1 asks OnChanging from 0 and then raises OnChange to 1.
    EXPECT_EQ(tab.TabIndex(), 1);

    allow = false;
    // The switch is refused: OnChanging is logged but the tab stays at 1 and OnChange is not
    // raised.
    Key(tab, Qt::Key_Right);
    EXPECT_EQ(tab.TabIndex(), 1);

    allow = true;
    // A switch from code raises neither handler, so nothing is logged.
    tab.SetTabIndex(0);
    EXPECT_EQ(tab.TabIndex(), 0);
    QWheelEvent wheel(QPointF(p), QPointF(tab.mapToGlobal(p)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel does not change tabs and logs nothing.
    QApplication::sendEvent(&tab, &wheel);
    EXPECT_EQ(tab.TabIndex(), 0);
    Key(tab, Qt::Key_Right);
    EXPECT_EQ(tab.TabIndex(), 1);

    // One entry for each user switch attempt, plus "change to" for the allowed ones. The code
    // switch and the wheel add nothing.
    const std::vector<std::string> expected = {"changing from 0", "change to 1", "changing from 1", "changing from 0",
                                               "change to 1"};
    EXPECT_EQ(log, expected);
}

TEST(ChangeHandlers, CodeChangesRaiseEditCheckAndScrollButNotComboOrList) {
    QLineEdit edit;
    QCheckBox check;
    QScrollBar bar;
    QComboBox combo;
    combo.addItems({"0", "1", "2"});
    QListWidget list;
    list.addItems({"a", "b", "c"});
    int edits = 0, checks = 0, scrolls = 0, combos = 0, lists = 0;
    OnChange(&edit, [&] { ++edits; });
    OnClick(&check, [&] { ++checks; });
    OnChange(&bar, [&] { ++scrolls; });
    OnChange(&combo, [&] { ++combos; });
    OnClick(&list, [&] { ++lists; });

    edit.setText("x");
    check.setChecked(true);
    bar.setValue(5);
    combo.setCurrentIndex(2);
    // Selects the row without raising the OnClick handler, unlike a key move.
    SetItemIndex(list, 1);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(combos, 0);
    EXPECT_EQ(lists, 0);
    EXPECT_EQ(list.currentRow(), 1);

    // activated counts as a user choice and raises the OnChange handler once.
    emit combo.activated(1);  // the user's choice
    // The Down key moves the row from 1 to 2 and raises OnClick.
    Key(list, Qt::Key_Down);  // the user's move
    EXPECT_EQ(combos, 1);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(list.currentRow(), 2);
}

TEST(GuardFlag, SetsForAScopeAndRestores) {
    bool guard = false;
    {
        GuardFlag g(guard);
        EXPECT_TRUE(guard);
        {
            // The inner guard sets the flag again and, on leaving, puts back the value it found,
            // which is true.
            GuardFlag inner(guard);
        }
        EXPECT_TRUE(guard);  // the outer scope still holds it
    }
    EXPECT_FALSE(guard);
}

TEST(KeyHandlers, KeyDownThenKeyPressCanStopOrChangeWhatTheEditGets) {
    QLineEdit edit;
    std::vector<std::string> log;
    OnKeyDown(&edit, [&](int& key, int shift) {
        log.push_back("down " + std::to_string(key) + "/" + std::to_string(shift));
        // Setting key to 0 drops the key's own action, for example Home's caret move, but not the
        // character it types.
        if (key == 'C' || key == VK_HOME) key = 0;
    });
    OnKeyPress(&edit, [&](char16_t& ch) {
        log.push_back("press " + std::to_string(int(ch)));
        // OnKeyPress can replace the character, 'a' becoming 'A', or drop it by setting it to 0,
        // as for 'x'.
        if (ch == u'a') ch = u'A';
        if (ch == u'x') ch = 0;
    });
    auto type = [&](int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(&edit, &e);
    };
    type(Qt::Key_A, "a");
    type(Qt::Key_X, "x");
    type(Qt::Key_B, "b");
    type(Qt::Key_C, "c");  // key-down zeroed: the character still comes through
    type(Qt::Key_Home, "");  // zeroed: the caret stays at the end
    type(Qt::Key_D, "d");
    // 'a' became 'A' and 'x' was dropped. Home was cancelled, so 'd' is added at the end.
    EXPECT_EQ(edit.text(), QString("Abcd"));
    EXPECT_EQ(log.front(), "down 65/0");
    // The logged value is the character before the handler changes it.
    EXPECT_EQ(log[1], "press 97");
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"表"));
    // Text from an input method also goes through OnKeyPress, one unit at a time.
    QApplication::sendEvent(&edit, &commit);
    EXPECT_EQ(log.back(), "press " + std::to_string(int(u'表')));
    EXPECT_EQ(edit.text(), QString::fromUtf16(u"Abcd表"));
}

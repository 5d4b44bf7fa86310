// Key strokes as virtual keys, shift state and typed characters; wheel notches.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/Input.h"
#include "platform/PaintBox.h"

TEST(KeyStroke, TableOfKeys) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers mods;
        QString text;
        int vk;
        int shift;
        std::u16string chars;
    };
    // The keypad modifier turns digits into numpad keys. With Ctrl, a letter gives its control
    // character whatever text the platform gives. Ctrl+Return gives LF. Alt gives no character.
    // Delete's text gives no character. Keys with no virtual key report 0 but keep their text.
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'A', 0, u"a"},
        {Qt::Key_Z, Qt::ShiftModifier, "Z", 'Z', ssShift, u"Z"},
        {Qt::Key_5, Qt::NoModifier, "5", '5', 0, u"5"},
        {Qt::Key_5, Qt::KeypadModifier, "5", VK_NUMPAD0 + 5, 0, u"5"},
        {Qt::Key_F1, Qt::NoModifier, "", VK_F1, 0, u""},
        {Qt::Key_F2, Qt::NoModifier, "", VK_F2, 0, u""},
        {Qt::Key_F12, Qt::NoModifier, "", VK_F12, 0, u""},
        {Qt::Key_Left, Qt::ShiftModifier, "", VK_LEFT, ssShift, u""},
        {Qt::Key_Up, Qt::NoModifier, "", VK_UP, 0, u""},
        {Qt::Key_Right, Qt::NoModifier, "", VK_RIGHT, 0, u""},
        {Qt::Key_Down, Qt::NoModifier, "", VK_DOWN, 0, u""},
        {Qt::Key_Home, Qt::ControlModifier, "", VK_HOME, ssCtrl, u""},
        {Qt::Key_End, Qt::ControlModifier, "", VK_END, ssCtrl, u""},
        {Qt::Key_PageUp, Qt::NoModifier, "", VK_PRIOR, 0, u""},
        {Qt::Key_PageDown, Qt::NoModifier, "", VK_NEXT, 0, u""},
        {Qt::Key_Insert, Qt::NoModifier, "", VK_INSERT, 0, u""},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", VK_DELETE, 0, u""},
        {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, 0, u"\r"},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, 0, u"\r"},
        {Qt::Key_Return, Qt::ControlModifier, "", VK_RETURN, ssCtrl, u"\n"},
        {Qt::Key_Return, Qt::AltModifier, "", VK_RETURN, ssAlt, u""},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, 0, u"\x1b"},
        {Qt::Key_Tab, Qt::NoModifier, "\t", VK_TAB, 0, u"\t"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, ssShift, u"\t"},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", VK_BACK, 0, u"\b"},
        {Qt::Key_Space, Qt::NoModifier, " ", VK_SPACE, 0, u" "},
        // Ctrl combinations come from the key, whatever text the platform gives.
        {Qt::Key_C, Qt::ControlModifier, "", 'C', ssCtrl, u"\x03"},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 'V', ssCtrl, u"\x16"},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, "", 'X', ssCtrl | ssShift, u"\x18"},
        {Qt::Key_A, Qt::AltModifier, "a", 'A', ssAlt, u""},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", 0, ssShift, u"!"},
        {Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"ア"), 0, 0, u"ア"},
    };
    // Each case builds a key event from key, modifiers and text, and checks the virtual key, shift
    // bits and characters that ToKeyStroke returns.
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.qtKey, c.mods, c.text);
        KeyStroke k = ToKeyStroke(e);
        // The Qt key in hex names the failing case.
        EXPECT_EQ(k.key, c.vk) << "Qt key " << std::hex << c.qtKey;
        EXPECT_EQ(k.shift, c.shift) << "Qt key " << std::hex << c.qtKey;
        EXPECT_EQ(k.chars, c.chars) << "Qt key " << std::hex << c.qtKey;
    }
}

TEST(KeyStroke, PaneRunsKeyDownBeforeTypedCharactersAndKeepsTab) {
    PaintBox pane;
    std::vector<std::string> log;
    pane.OnKeyDown = [&](int key, int shift) { log.push_back("down " + std::to_string(key) + "/" + std::to_string(shift)); };
    pane.OnKeyPress = [&](char16_t ch) { log.push_back("press " + std::to_string(int(ch))); };
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, "A");
    QApplication::sendEvent(&pane, &a);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, "\t");
    QApplication::sendEvent(&pane, &tab);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&pane, &right);
    // Shift+A raises key-down with shift bit 1, then the character. Tab reaches the pane as a key
    // and a character. Right raises only a key-down.
    const std::vector<std::string> expected = {"down 65/1", "press 65", "down 9/0", "press 9", "down 39/0"};
    EXPECT_EQ(log, expected);
}

TEST(WheelSteps, DeltasAddUpToWholeNotches) {
    WheelSteps w;
    // 120 units are one notch.
    EXPECT_EQ(w.Add(120), 1);
    EXPECT_EQ(w.Add(-240), -2);
    EXPECT_EQ(w.Add(40), 0);
    EXPECT_EQ(w.Add(40), 0);
    // Remainders carry over: 40, 40 and 40 reach 120 on the third call and give one notch.
    EXPECT_EQ(w.Add(40), 1);
    EXPECT_EQ(w.Add(-60), 0);
    // Negative deltas add up the same way: -60 twice is -1.
    EXPECT_EQ(w.Add(-60), -1);
    EXPECT_EQ(w.Add(0), 0);
}

TEST(WheelSteps, PaneReportsNotchesWithPosition) {
    PaintBox pane;
    pane.resize(50, 50);
    std::vector<int> notches;
    pane.OnMouseWheel = [&](int n, int, int x, int y) {
        notches.push_back(n);
        EXPECT_EQ(QPoint(x, y), QPoint(10, 20));
    };
    // 60 and 60 give one notch on the second event, -120 gives -1 and 360 gives 3. The first event
    // reports nothing, so 3 entries come from 4 events.
    for (int delta : {60, 60, -120, 360}) {
        QWheelEvent e(QPointF(10, 20), QPointF(10, 20), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&pane, &e);
    }
    EXPECT_EQ(notches, (std::vector<int>{1, -1, 3}));
}

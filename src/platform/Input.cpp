/*
 * Turns Qt key and mouse events into Windows-style virtual keys, shift bits and typed characters.
 * ToKeyStroke combines VirtualKeyOf and ShiftOf into one KeyStroke, and DispatchKey delivers it:
 * the key-down call first, then one call per typed character. WheelSteps carries the remainder of
 * wheel deltas from one call to the next.
 */
#include "platform/Input.h"

#include <QKeyEvent>
#include <QMouseEvent>

int VirtualKeyOf(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
    // Example: Qt::Key_5 with the keypad flag gives VK_NUMPAD0 + 5 = 0x65, and '5' without it.
    // Key_F3 gives VK_F1 + 2 = 0x72.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return VK_F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace: return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter: return VK_RETURN;
        case Qt::Key_Shift: return VK_SHIFT;
        case Qt::Key_Control: return VK_CONTROL;
        case Qt::Key_Alt: return VK_MENU;
        case Qt::Key_Pause: return VK_PAUSE;
        case Qt::Key_Escape: return VK_ESCAPE;
        case Qt::Key_Space: return VK_SPACE;
        case Qt::Key_PageUp: return VK_PRIOR;
        case Qt::Key_PageDown: return VK_NEXT;
        case Qt::Key_End: return VK_END;
        case Qt::Key_Home: return VK_HOME;
        case Qt::Key_Left: return VK_LEFT;
        case Qt::Key_Up: return VK_UP;
        case Qt::Key_Right: return VK_RIGHT;
        case Qt::Key_Down: return VK_DOWN;
        case Qt::Key_Insert: return VK_INSERT;
        case Qt::Key_Delete: return VK_DELETE;
        case Qt::Key_Menu: return VK_APPS;
        // Operator keys get a code only from the keypad; the same keys on the main keyboard give
        // 0.
        case Qt::Key_Asterisk: return keypad ? VK_MULTIPLY : 0;
        case Qt::Key_Plus: return keypad ? VK_ADD : 0;
        case Qt::Key_Minus: return keypad ? VK_SUBTRACT : 0;
        case Qt::Key_Period: return keypad ? VK_DECIMAL : 0;
        case Qt::Key_Slash: return keypad ? VK_DIVIDE : 0;
        default: return 0;
    }
}

int ShiftOf(Qt::KeyboardModifiers modifiers) {
    int s = 0;
    if (modifiers & Qt::ShiftModifier) s |= ssShift;
    if (modifiers & Qt::AltModifier) s |= ssAlt;
    if (modifiers & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

int MouseShift(const QMouseEvent& event) {
    int s = ShiftOf(event.modifiers());
    // On a release, buttons() no longer holds the released button, so button() is added to report
    // it.
    const Qt::MouseButtons b = event.buttons() | event.button();
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    if (event.type() == QEvent::MouseButtonDblClick) s |= ssDouble;
    return s;
}

KeyStroke ToKeyStroke(const QKeyEvent& event) {
    KeyStroke k;
    const int qtKey = event.key();
    k.key = VirtualKeyOf(qtKey, (event.modifiers() & Qt::KeypadModifier) != 0);
    k.shift = ShiftOf(event.modifiers());
    const bool ctrl = k.shift & ssCtrl, alt = k.shift & ssAlt;
    // Ctrl together with Alt continues past this point, so such strokes still type the Enter, Esc
    // and Backspace codes.
    if (alt && !ctrl) return k;  // system keys type nothing
    switch (k.key) {
        case VK_RETURN: k.chars = ctrl ? u"\n" : u"\r"; return k;
        case VK_ESCAPE: k.chars = u"\x1b"; return k;
        case VK_TAB: if (!ctrl) k.chars = u"\t"; return k;
        case VK_BACK: k.chars = ctrl ? u"\x7f" : u"\b"; return k;
        case VK_DELETE: return k;
        default: break;
    }
    if (ctrl) {
        // Example: Ctrl+C gives 'C' - 'A' + 1 = 3. Ctrl with any other key, or Ctrl+Alt with a
        // letter, types nothing.
        if (k.key >= 'A' && k.key <= 'Z' && !alt) k.chars.push_back(static_cast<char16_t>(k.key - 'A' + 1));
        return k;
    }
    // Only printable units of the event text are kept; units below 0x20 and 0x7F are dropped.
    for (QChar c : event.text())
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F) k.chars.push_back(c.unicode());
    return k;
}

void DispatchKey(const QKeyEvent& event, const std::function<void(int, int)>& keyDown,
                 const std::function<void(char16_t)>& keyPress) {
    const KeyStroke k = ToKeyStroke(event);
    // An empty handler is skipped, so either of the two calls may be left out.
    if (keyDown) keyDown(k.key, k.shift);
    if (keyPress)
        for (char16_t c : k.chars) keyPress(c);
}

int WheelSteps::Add(int delta) {
    rest_ += delta;
    // Example: 60 then 90 make rest 150, which is one notch with rest 30. A later -150 makes -120,
    // which is minus one notch with rest 0.
    int notches = rest_ / 120;  // toward zero, the rest keeps its sign
    rest_ -= notches * 120;
    return notches;
}

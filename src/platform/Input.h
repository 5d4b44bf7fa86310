// Keyboard and mouse input in the terms of the Windows design: virtual key
// codes, a shift state, typed characters (the WM_CHAR units) and wheel notches.
// A key stroke runs the key-down handling first, then the typed-character
// handling of each character it types, in that order.
#pragma once

#include <QtCore/qnamespace.h>

#include <functional>
#include <string>

class QKeyEvent;
class QMouseEvent;

// Virtual key codes (the Windows values).
enum VirtualKey : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12,
    VK_PAUSE = 0x13, VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23,
    VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_APPS = 0x5D, VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9,
    VK_F10, VK_F11, VK_F12,
    // Letters and digits are their upper-case ASCII codes: 'A'..'Z', '0'..'9'.
};

// Shift state bits, as the class library passes them to handlers.
enum ShiftBits : int { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

// One key stroke: its virtual key (0 for a key the design has no code for),
// the shift state, and the characters it types (empty for most keys).
struct KeyStroke {
    int key = 0;
    int shift = 0;
    std::u16string chars;
};

// Qt key to virtual key; keypad digits and operators give the VK_NUMPAD codes.
int VirtualKeyOf(int qtKey, bool keypad = false);
int ShiftOf(Qt::KeyboardModifiers modifiers);
// Shift state of a mouse event: keys and buttons held (ssDouble for a double click).
int MouseShift(const QMouseEvent& event);

// What a key press means to the design. Typed characters as Windows makes
// them: Enter CR, Ctrl+Enter LF, Esc 0x1B, Tab 0x09, Backspace 0x08,
// Ctrl+letter its control code (Ctrl+C 3, Ctrl+V 22, Ctrl+X 24), Delete and
// keys with Alt held (without Ctrl) none, other keys their text.
KeyStroke ToKeyStroke(const QKeyEvent& event);

// Runs keyDown(key, shift), then keyPress(ch) for each typed character.
void DispatchKey(const QKeyEvent& event, const std::function<void(int key, int shift)>& keyDown,
                 const std::function<void(char16_t ch)>& keyPress);

// Sums wheel deltas; every 120 units make one notch (positive away from the
// user, "up"). Smooth-scrolling devices send smaller deltas that add up here.
class WheelSteps {
public:
    // Adds a delta and returns the whole notches it completes.
    int Add(int delta);
    void Reset() { rest_ = 0; }

private:
    int rest_ = 0;
};

// The message boxes of the program on Qt. The program entry makes one
// QtMsgBoxHandler; from then on every MsgBox() call shows a real box:
//
//   QApplication app(argc, argv);
//   QtMsgBoxHandler boxes;          // installed while it lives
//   ...
//   if (MsgBox(u"確認", u"削除しますか？", MsgStyle::YesNoExclamation) == IDYES) ...
//
// A box asked for from a worker thread is shown by the GUI thread while the
// worker waits for the answer; without an owner of its own it is owned by the
// modal window the worker runs behind, so it opens above it. A box of the GUI
// thread without an owner is owned by the window the user acts in: the active
// window, and right after a box or the progress window has closed (when the
// window manager has not yet made any window active again) the window that
// was active last and is still shown.
#pragma once

#include <memory>

#include "platform/MsgBox.h"

class QMessageBox;
class QWidget;

class QtMsgBoxHandler : public MsgBoxHandler {
public:
    QtMsgBoxHandler();
    ~QtMsgBoxHandler() override;
    QtMsgBoxHandler(const QtMsgBoxHandler&) = delete;
    QtMsgBoxHandler& operator=(const QtMsgBoxHandler&) = delete;

    int Show(const MsgRequest& request) override;
    void Beep() override;  // QApplication::beep() in the GUI thread

private:
    class ActiveTrail;

    // The owner of a GUI thread's box asked for without one.
    QWidget* ActingWindow() const;

    std::unique_ptr<ActiveTrail> trail_;  // the windows activated while the handler lives
    MsgBoxHandler* previous_;
};

// The box of a request, not yet shown: caption, text, the style's icon, the
// buttons "OK" or "はい" and "いいえ" with the style's default button, modal
// for the whole program and placed over the owner window when one is named.
// GUI thread only.
std::unique_ptr<QMessageBox> MakeMsgBox(const MsgRequest& request);

// Shows the box modally in the GUI thread and returns IDOK, IDYES or IDNO
// (a Yes/No box closed without a button answers IDNO).
int ExecMsgBox(const MsgRequest& request);

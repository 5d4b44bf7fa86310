#include "platform/QtMsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>
#include <vector>

#include "platform/GuiThread.h"

namespace {

bool IsYesNo(MsgStyle style) {
    return style == MsgStyle::YesNoQuestion || style == MsgStyle::YesNoExclamation || style == MsgStyle::YesNo;
}

QMessageBox::Icon IconOf(MsgStyle style) {
    switch (style) {
        case MsgStyle::OkExclamation:
        case MsgStyle::YesNoExclamation:
            return QMessageBox::Warning;
        case MsgStyle::OkInformation:
            return QMessageBox::Information;
        case MsgStyle::YesNoQuestion:
            return QMessageBox::Question;
        default:
            return QMessageBox::NoIcon;
    }
}

}  // namespace

// The windows of the program that were made active, the latest last (boxes
// among them). Right after a box or the progress window closes, no window is
// active until the window manager hands the activation back; the latest one
// still shown is then the window the user is acting in.
class QtMsgBoxHandler::ActiveTrail {
public:
    ActiveTrail() {
        if (!qApp) return;
        Note(QApplication::activeWindow());
        // The active window is already set when the focus window's change is announced.
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, &receiver_,
                         [this](QWindow*) { Note(QApplication::activeWindow()); });
    }

    QWidget* LatestShown() const {
        for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
            if (*it && (*it)->isVisible()) return *it;
        return nullptr;
    }

private:
    static constexpr std::size_t kKept = 16;  // enough for the windows stacked over each other

    void Note(QWidget* window) {
        if (!window) return;
        std::erase_if(windows_, [window](const QPointer<QWidget>& w) { return !w || w == window; });
        if (windows_.size() >= kKept) windows_.erase(windows_.begin());
        windows_.emplace_back(window);
    }

    QObject receiver_;                        // ends the connection with the trail
    std::vector<QPointer<QWidget>> windows_;  // a destroyed window reads as null
};

std::unique_ptr<QMessageBox> MakeMsgBox(const MsgRequest& request) {
    auto box = std::make_unique<QMessageBox>(request.owner);
    box->setWindowTitle(QString::fromStdU16String(request.caption));
    box->setText(QString::fromStdU16String(request.text));
    box->setTextFormat(Qt::PlainText);
    box->setIcon(IconOf(request.style));
    box->setWindowModality(Qt::ApplicationModal);
    if (IsYesNo(request.style)) {
        QPushButton* yes = box->addButton(QStringLiteral("はい"), QMessageBox::YesRole);
        QPushButton* no = box->addButton(QStringLiteral("いいえ"), QMessageBox::NoRole);
        box->setDefaultButton(request.style == MsgStyle::YesNoExclamation ? no : yes);
        box->setEscapeButton(no);  // closing the box abandons, as No does
    } else {
        QPushButton* ok = box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
    }
    // Over an owner that stays on top (the progress window) the box stays on top too.
    if (request.owner && request.owner->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    return box;
}

int ExecMsgBox(const MsgRequest& request) {
    std::unique_ptr<QMessageBox> box = MakeMsgBox(request);
    const QPointer<QMessageBox> alive(box.get());
    box->exec();
    if (!alive) {
        // Its owner was destroyed while the box was open, and took the box along.
        (void)box.release();
        return IsYesNo(request.style) ? IDNO : IDOK;
    }
    if (!IsYesNo(request.style)) return IDOK;
    QAbstractButton* clicked = box->clickedButton();
    return clicked && box->buttonRole(clicked) == QMessageBox::YesRole ? IDYES : IDNO;
}

QtMsgBoxHandler::QtMsgBoxHandler() : trail_(std::make_unique<ActiveTrail>()), previous_(SetMsgBoxHandler(this)) {}

QtMsgBoxHandler::~QtMsgBoxHandler() { SetMsgBoxHandler(previous_); }

void QtMsgBoxHandler::Beep() {
    PostToGuiThread([] { QApplication::beep(); });
}

QWidget* QtMsgBoxHandler::ActingWindow() const {
    if (QWidget* active = QApplication::activeWindow()) return active;
    // A modal window that runs while the program is not active.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return trail_->LatestShown();
}

int QtMsgBoxHandler::Show(const MsgRequest& request) {
    int answer = DefaultAnswer(request.style);
    const bool fromWorker = !IsGuiThread();
    RunInGuiThread([&] {
        // A box without an owner of its own would open wherever the window
        // manager puts a window without a parent: beneath a window that stays
        // on top (the SQL window, the progress window), out of sight, while
        // that window waits for the answer. A worker runs only behind the
        // modal progress window, so its boxes (its own or the data module's)
        // belong to that window; any other box belongs to the window the user
        // is acting in.
        MsgRequest shown = request;
        if (!shown.owner) shown.owner = fromWorker ? QApplication::activeModalWidget() : ActingWindow();
        answer = ExecMsgBox(shown);
    });
    return answer;
}

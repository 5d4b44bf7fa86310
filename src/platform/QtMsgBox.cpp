#include "platform/QtMsgBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
    box->exec();
    if (!IsYesNo(request.style)) return IDOK;
    QAbstractButton* clicked = box->clickedButton();
    return clicked && box->buttonRole(clicked) == QMessageBox::YesRole ? IDYES : IDNO;
}

QtMsgBoxHandler::QtMsgBoxHandler() : previous_(SetMsgBoxHandler(this)) {}

QtMsgBoxHandler::~QtMsgBoxHandler() { SetMsgBoxHandler(previous_); }

void QtMsgBoxHandler::Beep() {
    PostToGuiThread([] { QApplication::beep(); });
}

int QtMsgBoxHandler::Show(const MsgRequest& request) {
    int answer = DefaultAnswer(request.style);
    const bool fromWorker = !IsGuiThread();
    RunInGuiThread([&] {
        // A worker runs only behind a modal window that stays on top (the
        // progress window): a notice of its own, or of the data module it
        // calls, belongs to that window; without an owner it would open
        // beneath it, out of sight, while the job waits for its answer.
        MsgRequest shown = request;
        if (!shown.owner && fromWorker) shown.owner = QApplication::activeModalWidget();
        answer = ExecMsgBox(shown);
    });
    return answer;
}

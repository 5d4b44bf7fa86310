// Message boxes on Qt and the worker behind a modal dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/QtMsgBox.h"
#include "platform/Worker.h"

namespace {

struct SeenBox {
    QString title, text;
    QStringList buttons;
    QString defaultButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget* parent = nullptr;
    bool inGuiThread = false;
};

// Waits in the GUI thread for the next modal message box, records it and
// presses the button with the given text.
class BoxPresser : public QObject {
public:
    explicit BoxPresser(QString press) : press_(std::move(press)) {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    std::vector<SeenBox> seen;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        SeenBox s;
        s.title = box->windowTitle();
        s.text = box->text();
        for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
        s.defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        s.icon = box->icon();
        s.parent = box->parentWidget();
        s.inGuiThread = box->thread() == qApp->thread();
        seen.push_back(s);
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press_) b->click();
    }
    QString press_;
    QTimer timer_;
};

}  // namespace

TEST(QtMsgBox, StylesGiveIconsButtonsAndDefaults) {
    struct Case {
        MsgStyle style;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString defaultButton;
    };
    const Case cases[] = {
        {MsgStyle::OkExclamation, QMessageBox::Warning, {"OK"}, "OK"},
        {MsgStyle::OkInformation, QMessageBox::Information, {"OK"}, "OK"},
        {MsgStyle::Ok, QMessageBox::NoIcon, {"OK"}, "OK"},
        {MsgStyle::YesNoQuestion, QMessageBox::Question, {"はい", "いいえ"}, "はい"},
        {MsgStyle::YesNoExclamation, QMessageBox::Warning, {"はい", "いいえ"}, "いいえ"},
    };
    for (const Case& c : cases) {
        auto box = MakeMsgBox({u"注意", u"a\nb", c.style, nullptr});
        QStringList texts;
        for (QAbstractButton* b : box->buttons()) texts << b->text();
        texts.sort();
        QStringList expected = c.buttons;
        expected.sort();
        EXPECT_EQ(texts, expected);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->defaultButton()->text(), c.defaultButton);
        EXPECT_EQ(box->windowTitle(), QString("注意"));
        EXPECT_EQ(box->text(), QString("a\nb"));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    }
}

TEST(QtMsgBox, GuiThreadBoxReturnsPressedButton) {
    QtMsgBoxHandler handler;
    BoxPresser presser("いいえ");
    EXPECT_EQ(MsgBox(u"確認", u"削除しますか？", MsgStyle::YesNoQuestion), IDNO);
    ASSERT_EQ(presser.seen.size(), 1u);
    EXPECT_EQ(presser.seen[0].text, QString("削除しますか？"));
}

TEST(ModalJob, WorkerQuestionIsShownByGuiThreadAndAnswerArrives) {
    QtMsgBoxHandler handler;
    QDialog dialog;
    QLabel label("0", &dialog);
    std::atomic<int> answer{0};
    ModalJob job([&](ModalJob& self) {
        for (int i = 1; i <= 3; ++i) self.Queue([&label, i] { label.setText(QString::number(i)); });
        answer = MsgBox(u"確認", u"処理を取り消しますか？", MsgStyle::YesNoExclamation, &dialog);
        self.Synchronize([&] { label.setText(label.text() + "!"); });
    });
    BoxPresser presser("はい");
    EXPECT_EQ(job.RunIn(dialog, 5), 5);
    EXPECT_EQ(answer.load(), IDYES);
    EXPECT_EQ(label.text(), QString("3!"));  // queued calls ran in order, before the end
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_EQ(presser.seen.size(), 1u);
    const SeenBox& box = presser.seen[0];
    EXPECT_EQ(box.title, QString("確認"));
    EXPECT_EQ(box.defaultButton, QString("いいえ"));
    EXPECT_EQ(box.icon, QMessageBox::Warning);
    EXPECT_EQ(box.parent, &dialog);  // owned by the progress window
    EXPECT_TRUE(box.inGuiThread);
}

TEST(ModalJob, StopFlagEndsJobAndDialogCannotBeClosedMeanwhile) {
    QDialog dialog;
    QPushButton cancel("キャンセル(&C)", &dialog);
    std::atomic<int> steps{0};
    ModalJob job([&](ModalJob& self) {
        while (!self.Terminated()) self.Synchronize([&] { ++steps; });
    });
    QObject::connect(&cancel, &QPushButton::clicked, [&] { job.Terminate(); });
    bool stayedOpen = false;
    QTimer poke;
    QObject::connect(&poke, &QTimer::timeout, [&] {
        if (steps < 5) return;
        dialog.close();  // the close box while the job runs
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &esc);
        stayedOpen = dialog.isVisible();
        cancel.click();
        poke.stop();
    });
    poke.start(5);
    job.RunIn(dialog);
    EXPECT_TRUE(stayedOpen);
    EXPECT_GE(steps.load(), 5);
    EXPECT_TRUE(job.Terminated());
    EXPECT_TRUE(job.Finished());
}

namespace {
class ThrowingThread : public WorkerThread {
protected:
    void Execute() override { throw std::runtime_error("lost connection"); }
};

class WaitingThread : public WorkerThread {
public:
    explicit WaitingThread(std::atomic<int>& result) : result_(result) {}
    ~WaitingThread() override { Shutdown(); }
    std::atomic<bool> asking{false};

protected:
    void Execute() override {
        asking = true;
        result_ = Synchronize([] {}) ? 1 : 0;
    }
    std::atomic<int>& result_;
};
}  // namespace

TEST(WorkerThread, ExceptionEndsJobQuietlyAndEndEventStillRuns) {
    ThrowingThread t;
    bool ended = false;
    QEventLoop loop;
    t.OnTerminate = [&] {
        ended = true;
        loop.quit();
    };
    t.Start();
    loop.exec();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(t.Failed());
}

TEST(WorkerThread, DestroyingReleasesAWorkerWaitingForTheGuiThread) {
    std::atomic<int> result{-1};
    {
        WaitingThread t(result);
        t.Start();
        while (!t.asking) std::this_thread::yield();
        QThread::msleep(20);  // let it block in Synchronize; the GUI thread serves no events here
    }  // leaving the scope must not hang
    EXPECT_EQ(result.load(), 0);  // the call was not run
}

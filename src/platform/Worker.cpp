#include "platform/Worker.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include "platform/GuiThread.h"

WorkerThread::WorkerThread() : context_(std::make_unique<QObject>()) {}

WorkerThread::~WorkerThread() {
    Shutdown();
    // context_ goes last: its destruction drops calls still queued for it.
}

void WorkerThread::Shutdown() {
    Terminate();
    {
        std::lock_guard lock(mutex_);
        abandoned_ = true;
    }
    cv_.notify_all();
    if (thread_) thread_->wait();
}

void WorkerThread::Start() {
    if (started_.exchange(true)) return;
    thread_.reset(QThread::create([this] { ThreadBody(); }));
    QObject::connect(
        thread_.get(), &QThread::finished, context_.get(),
        [this] {
            if (OnTerminate) OnTerminate();
        },
        Qt::QueuedConnection);
    thread_->start();
}

void WorkerThread::ThreadBody() {
    try {
        Execute();
    } catch (...) {
        failed_ = true;  // a job's failure must not end the program
    }
    finished_ = true;
}

bool WorkerThread::Synchronize(const std::function<void()>& fn) {
    if (IsGuiThread()) {
        fn();
        return true;
    }
    auto done = std::make_shared<bool>(false);  // under mutex_
    QMetaObject::invokeMethod(
        context_.get(),
        [this, done, &fn] {
            fn();
            {
                std::lock_guard lock(mutex_);
                *done = true;
            }
            cv_.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return *done || abandoned_; });
    return *done;
}

void WorkerThread::Queue(std::function<void()> fn) {
    QMetaObject::invokeMethod(context_.get(), std::move(fn), Qt::QueuedConnection);
}

void WorkerThread::WaitFor() {
    if (thread_) thread_->wait();
}

namespace {

// Keeps a dialog open while its job runs: Esc and the close box do nothing.
class CloseBlocker : public QObject {
public:
    bool active = true;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (active) {
            if (event->type() == QEvent::Close) {
                event->ignore();
                return true;
            }
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

ModalJob::ModalJob(std::function<void(ModalJob&)> body) : body_(std::move(body)) {}

ModalJob::~ModalJob() { Shutdown(); }  // while body_ still exists

void ModalJob::Execute() {
    if (body_) body_(*this);
}

int ModalJob::RunIn(QDialog& dialog, int result) {
    CloseBlocker blocker;
    dialog.installEventFilter(&blocker);
    OnTerminate = [&dialog, &blocker, result] {
        blocker.active = false;
        dialog.done(result);
    };
    // Started from the dialog's own event loop, so the end event always finds it running.
    QTimer::singleShot(0, &dialog, [this] { Start(); });
    int r = dialog.exec();
    dialog.removeEventFilter(&blocker);
    if (!Finished()) {
        // The dialog was closed by other means: stop the job and keep serving
        // its calls into the GUI thread until it has ended.
        Terminate();
        QEventLoop loop;
        OnTerminate = [&loop] { loop.quit(); };
        if (!Finished()) loop.exec();
    }
    OnTerminate = nullptr;
    WaitFor();
    return r;
}

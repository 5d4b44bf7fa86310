// Background work. One worker at a time runs a job while the GUI thread stays
// in the event loop of a modal progress dialog (exec()); the job reports
// through calls queued into the GUI thread, tests a stop flag after each step
// and may ask questions with MsgBox(), which the GUI thread shows.
//
// Either subclass WorkerThread and override Execute() (the thread-class way):
//
//   class CMyThread : public WorkerThread {
//       void Execute() override { ... if (Terminated()) break; Synchronize([&] { ShowProgress(); }); ... }
//   };
//   thread->OnTerminate = [this] { ThreadEnd(); };   // runs in the GUI thread
//   thread->Start();
//
// or hand a body to ModalJob, which also runs the dialog:
//
//   ModalJob job([&](ModalJob& self) { for (...) { ...; self.Queue([=] { label->setText(...); });
//                                                   if (self.Terminated()) break; } });
//   QObject::connect(cancelButton, &QPushButton::clicked, [&] { job.Terminate(); });
//   job.RunIn(dialog);    // returns when the body has returned and the dialog closed
//
// In place of a thread that frees itself after its end event, the progress
// window owns its worker (std::unique_ptr) and destroys it after that event.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QDialog;
class QThread;

class WorkerThread {
public:
    WorkerThread();
    // Sets the stop request and waits for the thread to end. Destroy a worker
    // only after its end event (the GUI thread must not wait for a worker that
    // is waiting for the GUI thread).
    virtual ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts Execute() in a new thread; a second call does nothing.
    void Start();
    // Stop request, from any thread; the job tests it with Terminated().
    void Terminate() { terminated_ = true; }
    bool Terminated() const { return terminated_; }
    bool Started() const { return started_; }
    // True once Execute() has returned (or ended by an exception).
    bool Finished() const { return finished_; }
    // True when Execute() ended by an exception (which goes no further).
    bool Failed() const { return failed_; }

    // From the worker: runs fn in the GUI thread and waits for it. Returns
    // false, without running fn, when the worker is being destroyed.
    bool Synchronize(const std::function<void()>& fn);
    // From the worker: queues fn to run in the GUI thread; returns at once.
    void Queue(std::function<void()> fn);

    // End event: runs in the GUI thread after Execute() has returned.
    std::function<void()> OnTerminate;

    // Waits for the thread to end (GUI thread, outside a job's questions).
    void WaitFor();

protected:
    virtual void Execute() = 0;
    // Stop request, releases a pending Synchronize() and waits for the end.
    // A subclass whose Execute() uses its own members calls it in its destructor.
    void Shutdown();

private:
    void ThreadBody();

    std::unique_ptr<QObject> context_;  // lives in the GUI thread; receives queued calls
    std::unique_ptr<QThread> thread_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> failed_{false};
    std::mutex mutex_;
    std::condition_variable cv_;
    bool abandoned_ = false;  // under mutex_: no Synchronize call will run any more
};

// A worker whose job is a function, run behind a modal dialog.
class ModalJob : public WorkerThread {
public:
    explicit ModalJob(std::function<void(ModalJob&)> body);
    ~ModalJob() override;

    // Starts the job when the dialog's event loop runs, keeps the dialog from
    // being closed (Esc, close box) while the job runs, closes it with the
    // given result when the job has ended, and returns exec()'s result.
    int RunIn(QDialog& dialog, int result = 1);

protected:
    void Execute() override;

private:
    std::function<void(ModalJob&)> body_;
};

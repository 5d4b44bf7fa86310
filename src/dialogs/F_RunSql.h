// The progress window of a background job: "処理中です。 n 件" and a cancel
// button, modal and on top while the job runs. The opener makes it, gives it
// one job, shows it modally (ShowModal returns when the job has ended), reads
// IsRolledBack (and IsFailed) where it needs it and deletes it.
//
// While a paste, clear or delete job changes a sheet's record set, no other
// window of the program paints (the sheets behind would read that record
// set); they are repainted when the job has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "db/CMyThread.h"
#include "db/UserSinks.h"
#include "dialogs/WindowNotices.h"
#include "platform/Form.h"

class CMySqlAnalyze;
class QLabel;
class QPushButton;
class TDB;

class TfrmRunSql : public VelmoDialog, private ProgressSink {
public:
    // db null means the global data module.
    explicit TfrmRunSql(QWidget* owner = nullptr, TDB* db = nullptr);
    ~TfrmRunSql() override;

    // The job this window runs (CMyThread::Job says what each field is for).
    void SetFetchJob(int slot, CMySqlAnalyze* analyzer) { job_ = CMyThread::Job::Fetch(slot, analyzer); }
    // text must live until ShowModal has returned.
    void SetPasteJob(int slot, int csv, const std::u16string* text, int startCol, int startRow) {
        job_ = CMyThread::Job::Paste(slot, csv, text, startCol, startRow);
    }
    void SetClearJob(int slot, int firstCol, int firstRow, int lastCol, int lastRow) {
        job_ = CMyThread::Job::Clear(slot, firstCol, firstRow, lastCol, lastRow);
    }
    void SetDeleteJob(int slot, int firstRow, int lastRow) { job_ = CMyThread::Job::Delete(slot, firstRow, lastRow); }
    // A job of the opener's own, counted by its steps (CMyThread::Job::Work).
    void SetWorkJob(std::function<void(const std::function<bool()>& step)> work) {
        job_ = CMyThread::Job::Work(std::move(work));
    }

    int IsRolledBack() const { return rolledBack_; }
    int IsInterrupted() const { return interrupted_; }
    // 1 when the job ended by an unexpected error (after the notice): the job
    // failed; a paste, clear or delete was rolled back (IsRolledBack is 1).
    int IsFailed() const { return failed_; }
    // The rows the job counted (read, written or deleted).
    int GetProcessed() const { return processed_; }

    // Handed to the job's worker: runs there after each counted step.
    std::function<void(int processed)> OnStep;

    void cmd_CancelClick();
    void ThreadEnd();

    QLabel* Label1 = nullptr;
    QLabel* lbl_Count = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* cmd_Cancel = nullptr;

protected:
    void FormCreate();
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    class PaintHold;

    // The job's counter, in lbl_Count.
    void ShowCount(std::u16string_view text) override;

    TDB* db_;
    WindowNotices notices_{this};  // the job's questions and notices are this window's
    std::unique_ptr<CMyThread> thread_;
    std::unique_ptr<PaintHold> paintHold_;
    CMyThread::Job job_;                  // handed to the worker when the window shows
    int interrupted_ = 0;
    int rolledBack_ = 0;
    int failed_ = 0;
    int processed_ = 0;
    bool running_ = false;
};

// Makes the data module fetch the rest of every load behind this window.
void InstallFetchWindow(TDB& db);

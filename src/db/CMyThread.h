// The background job behind the progress window: fetch the rest of a load,
// paste text into a sheet, clear a rectangle of cells, delete rows, or a
// job of the opener's own. The last
// three run in one transaction that the job begins and ends exactly once;
// when the user stops them, or a write fails, the user chooses between
// rolling everything back and keeping what was done.
//
// The worker touches no window: the counter reaches its progress sink
// through calls queued into the GUI thread, and its notices and questions go
// to its notice sink (the progress window's boxes, shown by the GUI thread).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Worker.h"

class CMyDB;
class CMySqlAnalyze;
class NoticeSink;
class ProgressSink;
class TDB;

class CMyThread : public WorkerThread {
public:
    static constexpr int kJobFetch = 0;
    static constexpr int kJobPaste = 1;
    static constexpr int kJobClear = 2;
    static constexpr int kJobDelete = 3;
    static constexpr int kJobWork = 4;
    static constexpr int kHeadRows = 20;  // rows a plain load reads before the job

    // Made suspended; db null means the global data module.
    explicit CMyThread(TDB* db = nullptr);
    ~CMyThread() override;

    // What one job does, given once by its opener: the progress window keeps
    // it and hands it whole to its worker. Each job reads only its own fields.
    struct Job {
        int kind = kJobFetch;
        int slot = 0;                           // the record set the job works on
        CMySqlAnalyze* analyzer = nullptr;      // fetch: the multi-select run, or null
        int csv = 0;                            // paste: 1 comma-separated, else tab-separated
        const std::u16string* text = nullptr;   // paste: not owned, lives until the job has ended; null: no text
        int startCol = 0;                       // paste: the first cell written
        int startRow = 0;
        int firstCol = 0;                       // clear: the rectangle; delete: firstRow..lastRow
        int firstRow = 0;
        int lastCol = 0;
        int lastRow = 0;
        // work: a job of the opener's own that touches no record set (reading a
        // file, say); it calls step after each counted step and ends when
        // step returns false (the user stopped it).
        std::function<void(const std::function<bool()>& step)> work;

        static Job Fetch(int slot, CMySqlAnalyze* analyzer);
        static Job Paste(int slot, int csv, const std::u16string* text, int startCol, int startRow);
        static Job Clear(int slot, int firstCol, int firstRow, int lastCol, int lastRow);
        static Job Delete(int slot, int firstRow, int lastRow);
        static Job Work(std::function<void(const std::function<bool()>& step)> work);
    };

    // Where the job's counter goes (only in the GUI thread) and where its
    // questions and the row writers' notices go; either may be null (no
    // counter shown; boxes of no window).
    void SetSinks(ProgressSink* progress, NoticeSink* notices);
    void SetJob(const Job& job) { job_ = job; }

    bool IsRolledBack() const { return rolledBack_; }
    bool IsInterrupted() const { return interrupted_; }
    int GetProcessed() const { return processed_; }
    // Runs in the worker after each counted step, before the stop request is
    // tested (a watcher of the job; it reaches windows only through the GUI thread).
    std::function<void(int processed)> OnStep;

    // Reads one pasted field from pos into target; returns where it stopped
    // (a separator, a CR or the end of the text). Quoted fields may hold the
    // separator, line ends (kept as they are: LF, CR or CR LF) and doubled
    // quotes. The field is kept whole, however long.
    static std::size_t ParseField(int csv, std::u16string_view text, std::size_t pos, std::u16string& target);

    // The job bodies (run by Execute in the worker; tests may run them in place).
    int DoPaste();
    int DoClear();
    int DoDelete();
    void DoFetch();

protected:
    void Execute() override;

private:
    class JobTransaction;

    TDB& Db() const;
    // processed + 1 and the counter shown.
    void Step();
    // The counter shown: at most one queued call at a time and about 20 a
    // second, each carrying the latest count.
    void ShowProgress();
    // Writes the edit buffer (insert for the new row, else update) and stores
    // it; a refused column (>= 0) or a failed write drops the buffer and asks
    // the error question. False when the job must end.
    bool WriteEdit(CMyDB& rs, JobTransaction& trans, int refusedCol);
    // The error question or the cancel question; ends the transaction.
    void AskRollback(JobTransaction& trans, bool afterError);

    TDB* db_;
    Job job_;
    bool interrupted_ = false;
    bool rolledBack_ = false;
    int processed_ = 0;
    ProgressSink* progress_ = nullptr;
    NoticeSink* notices_ = nullptr;

    std::chrono::steady_clock::time_point lastShown_{};  // worker only
    std::atomic<int> shownCount_{0};
    std::atomic<bool> showPending_{false};
};

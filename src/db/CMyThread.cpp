#include "db/CMyThread.h"

#include <algorithm>
#include <utility>

#include "db/DB_Main.h"
#include "db/UserSinks.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kConfirm = u"確認";
constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kErrorQuestion =
    u"エラーが発生しました。処理を取り消しますか？\n「はい」：処理を取り消します。\n「いいえ」：中断するまでの内容を反映します。";
constexpr std::u16string_view kCancelQuestion =
    u"処理を取り消しますか？\n「はい」：処理を取り消します。\n「いいえ」：中断するまでの内容を反映します。";

// A pasted value that its column refuses (too long for it, or not a date).
void RefusedValueNotice(NoticeSink* notices, const CMyDB& rs, int col, int row) {
    const FIELD_REC* f = rs.GetField(col);
    ShowNotice(notices, kCaution,
               u"値が項目に入らないため書き込みませんでした。\n項目：" + std::u16string(f ? f->Name() : u"") +
                   u"\n行：" + IntToU16(row + 1),
               MsgStyle::OkExclamation);
}

// A value that would have gone into a column the sheet cannot edit: the
// column keeps its own, and the job says so once, as typing there does.
void ReadOnlyKept(NoticeSink* notices, bool& told) {
    if (std::exchange(told, true)) return;
    ShowNotice(notices, kCaution, u"編集できない項目です。", MsgStyle::OkExclamation);
}

}  // namespace

// The job's transaction: begun on first use, ended exactly once (commit or
// rollback); one still open when the job ends by an exception is rolled back.
class CMyThread::JobTransaction {
public:
    explicit JobTransaction(TDB& db) : db_(db) {}
    ~JobTransaction() {
        if (open_) Rollback();
    }
    JobTransaction(const JobTransaction&) = delete;
    JobTransaction& operator=(const JobTransaction&) = delete;

    void Begin() {
        if (open_ || ended_) return;
        db_.BeginTrans();
        open_ = true;
    }
    bool IsOpen() const { return open_; }
    // False when the commit failed: the database's text was shown and the
    // work rolled back.
    bool Commit() {
        if (!open_) return true;
        open_ = false;
        ended_ = true;
        try {
            db_.CommitTrans();
            return true;
        } catch (const DbError& e) {
            MsgBox(kCaution, e.Description(), MsgStyle::OkExclamation);
        }
        RollbackQuietly();
        return false;
    }
    void Rollback() {
        if (!open_) return;
        open_ = false;
        ended_ = true;
        RollbackQuietly();
    }

private:
    void RollbackQuietly() {
        try {
            db_.RollbackTrans();
        } catch (...) {
            // Nothing more can be done; the connection's error list keeps the reason.
        }
    }

    TDB& db_;
    bool open_ = false;
    bool ended_ = false;
};

CMyThread::CMyThread(TDB* db) : db_(db) {}

CMyThread::~CMyThread() { Shutdown(); }

TDB& CMyThread::Db() const { return db_ ? *db_ : *DB; }

void CMyThread::SetSinks(ProgressSink* progress, NoticeSink* notices) {
    progress_ = progress;
    notices_ = notices;
}

CMyThread::Job CMyThread::Job::Fetch(int slot, CMySqlAnalyze* analyzer) {
    Job job;
    job.kind = kJobFetch;
    job.slot = slot;
    job.analyzer = analyzer;
    return job;
}

CMyThread::Job CMyThread::Job::Paste(int slot, int csv, const std::u16string* text, int startCol, int startRow) {
    Job job;
    job.kind = kJobPaste;
    job.slot = slot;
    job.csv = csv;
    job.text = text;
    job.startCol = startCol;
    job.startRow = startRow;
    return job;
}

CMyThread::Job CMyThread::Job::Clear(int slot, int firstCol, int firstRow, int lastCol, int lastRow) {
    Job job;
    job.kind = kJobClear;
    job.slot = slot;
    job.firstCol = firstCol;
    job.firstRow = firstRow;
    job.lastCol = lastCol;
    job.lastRow = lastRow;
    return job;
}

CMyThread::Job CMyThread::Job::Delete(int slot, int firstRow, int lastRow) {
    Job job;
    job.kind = kJobDelete;
    job.slot = slot;
    job.firstRow = firstRow;
    job.lastRow = lastRow;
    return job;
}

CMyThread::Job CMyThread::Job::Work(std::function<void(const std::function<bool()>& step)> work) {
    Job job;
    job.kind = kJobWork;
    job.work = std::move(work);
    return job;
}

void CMyThread::Execute() {
    const TDB::WorkerUse use(db_ ? db_ : DB.get());  // a job of the opener's own may run without a module
    interrupted_ = false;
    rolledBack_ = false;
    try {
        switch (job_.kind) {
        case kJobPaste: DoPaste(); break;
        case kJobClear: DoClear(); break;
        case kJobDelete: DoDelete(); break;
        case kJobWork:
            job_.work([this] {
                Step();
                interrupted_ = Terminated();
                return !interrupted_;
            });
            break;
        default: DoFetch(); break;
        }
    } catch (const DbError& e) {
        // A transaction call failed (its work is rolled back on the way out).
        MsgBox(kCaution, e.Description(), MsgStyle::OkExclamation);
    }
}

void CMyThread::Step() {
    ++processed_;
    ShowProgress();
    if (OnStep) OnStep(processed_);
}

void CMyThread::ShowProgress() {
    shownCount_.store(processed_, std::memory_order_relaxed);
    if (!progress_) return;
    // Rows come much faster than anyone reads a counter: a repaint per row
    // would cost the GUI thread more than the fetch. Later counts only
    // replace the number the next update shows; the end shows the last one.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastShown_ < std::chrono::milliseconds(50)) return;
    lastShown_ = now;
    if (showPending_.exchange(true)) return;
    Queue([this] {
        showPending_.store(false);
        progress_->ShowCount(IntToU16(shownCount_.load(std::memory_order_relaxed)));
    });
}

void CMyThread::AskRollback(JobTransaction& trans, bool afterError) {
    const int answer = afterError ? ShowNotice(notices_, kConfirm, kErrorQuestion, MsgStyle::YesNoExclamation)
                                  : ShowNotice(notices_, kConfirm, kCancelQuestion, MsgStyle::YesNoQuestion);
    if (answer == IDYES) {
        trans.Rollback();
        rolledBack_ = true;
    } else if (!trans.Commit()) {
        rolledBack_ = true;
    }
}

// ---- fetch -----------------------------------------------------------------

void CMyThread::DoFetch() {
    TDB& db = Db();
    auto stopped = [&] {
        if (!Terminated()) return false;
        db.ReadBreak(job_.slot);
        interrupted_ = true;
        return true;
    };
    if (job_.analyzer) {
        // A multi-select run: each statement's head rows, then its rows.
        processed_ = 0;
        db.ReadField(job_.slot);
        Step();
        if (stopped()) return;
        for (;;) {
            if (db.Read(job_.slot) < 1) {
                if (db.MakeDB_OpenNextSel() < 1) return;
                db.ReadField(job_.slot);
            }
            Step();
            if (stopped()) return;
        }
    }
    if (db.GetObjListKind() >= 1) {
        processed_ = 0;
        while (db.ReadDep(job_.slot) >= 1) {
            Step();
            if (stopped()) return;
        }
        return;
    }
    processed_ = kHeadRows;
    const int result = db.FetchRest(
        job_.slot, [this] { return Terminated(); },
        [this](int processed) {
            processed_ = processed;
            ShowProgress();
            if (OnStep) OnStep(processed_);
        });
    if (result == 1) interrupted_ = true;
}

// ---- paste -----------------------------------------------------------------

bool CMyThread::WriteEdit(CMyDB& rs, JobTransaction& trans, int refusedCol) {
    TDB& db = Db();
    int result = -1;
    if (refusedCol >= 0) {
        RefusedValueNotice(notices_, rs, refusedCol, rs.GetEditRow() < 0 ? rs.GetRecordCount() : rs.GetEditRow());
    } else {
        trans.Begin();
        result = rs.GetEditRow() == -1 ? db.InsertRow(notices_, job_.slot) : db.UpdateRow(notices_, job_.slot);
        if (result == 0 && rs.StoreRow() != 0) result = -1;
    }
    if (result != 0) {
        rs.CancelEdit();
        trans.Begin();
        AskRollback(trans, true);
        return false;
    }
    return true;
}

std::size_t CMyThread::ParseField(int csv, std::u16string_view text, std::size_t pos, std::u16string& target) {
    const char16_t sep = csv == 1 ? u',' : u'\t';
    target.clear();
    bool quoted = false;
    const std::size_t n = text.size();
    const std::size_t start = pos;
    while (pos < n) {
        const char16_t c = text[pos];
        if (!quoted) {
            // Only a quote that opens the field quotes it; one inside a
            // value (5" disk) is the value's own.
            if (c == u'"' && pos == start) {
                quoted = true;
                ++pos;
                continue;
            }
            if (c == u'\r' || c == sep) return pos;
            target += c;
            ++pos;
            continue;
        }
        if (c == u'"') {
            if (pos + 1 < n && text[pos + 1] == u'"') {
                target += u'"';
                pos += 2;
            } else {
                quoted = false;
                ++pos;
            }
            continue;
        }
        target += c;  // a quoted value keeps its own line ends
        ++pos;
    }
    return pos;
}

int CMyThread::DoPaste() {
    if (!job_.text) return -1;
    const std::u16string_view text = *job_.text;
    if (text.empty()) return 0;
    TDB& db = Db();
    CMyDB* rs = db.GetMyDB(job_.slot);
    if (!rs) return -1;
    JobTransaction trans(db);

    int row = job_.startRow;
    int refused = -1;  // first column of the current line that refused its value
    bool toldReadOnly = false;
    auto writeRow = [&] { return WriteEdit(*rs, trans, refused); };

    // A pending edit of another row is that row's, not the first line's:
    // it is written first, as the sheet would when the cursor leaves it.
    if (rs->IsEditing()) {
        const int editRow = rs->GetEditRow();
        const bool sameRow = editRow == row || (editRow == -1 && row >= rs->GetRecordCount());
        if (!sameRow && !writeRow()) return 0;
    }

    const int cols = rs->GetFieldCount();
    const int rows = rs->GetRecordCount();
    const char16_t sep = job_.csv == 1 ? u',' : u'\t';
    int col = job_.startCol;
    auto loadRow = [&] {
        refused = -1;
        if (row >= 0 && row < rows) {
            rs->LoadRow(row);
        } else {
            rs->NewRow();
        }
    };
    if (!rs->IsEditing()) loadRow();

    bool lineDone = false;
    std::size_t pos = 0;
    std::u16string field;
    while (pos < text.size()) {
        pos = ParseField(job_.csv, text, pos, field);
        if (col >= 0 && col < cols) {
            if (!rs->IsEditable(col)) {
                ReadOnlyKept(notices_, toldReadOnly);
            } else if (rs->SetValue(col, field) != 0 && refused < 0) {
                refused = col;
            }
        }
        if (pos >= text.size()) break;
        if (text[pos] == sep) {
            ++pos;
            ++col;
            continue;
        }
        ++pos;  // the CR
        if (pos < text.size() && text[pos] == u'\n') ++pos;
        if (pos >= text.size()) break;
        lineDone = true;
        if (!writeRow()) return 0;
        Step();
        if (Terminated()) {
            interrupted_ = true;
            AskRollback(trans, false);
            return 0;
        }
        col = job_.startCol;
        ++row;
        loadRow();
    }
    if (lineDone) {
        if (!writeRow()) return 0;
    } else if (refused >= 0) {
        // A single line stays in the edit buffer; say which value it lacks.
        RefusedValueNotice(notices_, *rs, refused, rs->GetEditRow() < 0 ? rs->GetRecordCount() : rs->GetEditRow());
    }
    if (!trans.Commit()) rolledBack_ = true;
    return 0;
}

// ---- clear -----------------------------------------------------------------

int CMyThread::DoClear() {
    TDB& db = Db();
    CMyDB* rs = db.GetMyDB(job_.slot);
    if (!rs) return -1;
    const int lastRow = std::min(rs->GetRecordCount() - 1, job_.lastRow);
    bool toldReadOnly = false;
    processed_ = 0;
    JobTransaction trans(db);
    trans.Begin();
    // A pending edit is its row's: written first, not dropped by the loads below.
    if (rs->IsEditing() && !WriteEdit(*rs, trans, -1)) return 0;
    for (int r = std::max(0, job_.firstRow); r <= lastRow; ++r) {
        rs->LoadRow(r);
        if (rs->ClearEditValues(job_.firstCol, job_.lastCol) > 0) ReadOnlyKept(notices_, toldReadOnly);
        if (db.UpdateRow(notices_, job_.slot) != 0 || rs->StoreRow() != 0) {
            rs->CancelEdit();
            AskRollback(trans, true);
            return 0;
        }
        Step();
        if (Terminated()) {
            interrupted_ = true;
            AskRollback(trans, false);
            return 0;
        }
    }
    if (!trans.Commit()) rolledBack_ = true;
    return 0;
}

// ---- delete ----------------------------------------------------------------

int CMyThread::DoDelete() {
    TDB& db = Db();
    CMyDB* rs = db.GetMyDB(job_.slot);
    if (!rs) return -1;
    const int lastRow = std::min(rs->GetRecordCount() - 1, job_.lastRow);
    processed_ = 0;
    JobTransaction trans(db);
    trans.Begin();
    // The rows move up after each deletion: the first row's index names the next one.
    for (int i = job_.firstRow; i <= lastRow; ++i) {
        if (db.DeleteRow(job_.slot, job_.firstRow) != 0) break;  // its notice is shown; the rows before stay deleted
        rs->DeleteRow(job_.firstRow);
        Step();
        if (Terminated()) {
            interrupted_ = true;
            AskRollback(trans, false);
            return 0;
        }
    }
    if (!trans.Commit()) rolledBack_ = true;
    return 0;
}

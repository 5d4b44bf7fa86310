#include "dialogs/F_RunSql.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <vector>

#include "db/CMyThread.h"
#include "db/DB_Main.h"
#include "files/MyLog.h"
#include "platform/MsgBox.h"

// Holds back the painting of every window but the progress window and the
// message boxes while the job runs, and repaints what it held back when it ends.
class TfrmRunSql::PaintHold : public QObject {
public:
    explicit PaintHold(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintHold() override {
        qApp->removeEventFilter(this);
        for (const QPointer<QWidget>& w : held_)
            if (w) w->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
        QWidget* widget = static_cast<QWidget*>(watched);
        QWidget* top = widget->window();
        if (top == window_ || qobject_cast<QMessageBox*>(top)) return false;
        for (const QPointer<QWidget>& w : held_)
            if (w == widget) return true;
        held_.emplace_back(widget);
        return true;
    }

private:
    QWidget* window_;
    std::vector<QPointer<QWidget>> held_;
};

TfrmRunSql::TfrmRunSql(QWidget* owner, TDB* db) : VelmoDialog(owner), db_(db) {
    setObjectName(QStringLiteral("frmRunSql"));
    setWindowTitle(QStringLiteral("処理中・・・"));
    SetFormFont(*this, u"Tahoma", -11);
    SetFixedClientSize(*this, 305, 145);
    SetBorderIcons(*this, false);
    SetStayOnTop(*this);
    SetScreenCenter(true);

    Label1 = new QLabel(QStringLiteral("処理中です。"), this);
    Place(*Label1, 48, 40, 72, 13);
    lbl_Count = new QLabel(QStringLiteral("0"), this);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
    Place(*lbl_Count, 136, 40, 49, 13);
    Label2 = new QLabel(QStringLiteral("件"), this);
    Place(*Label2, 191, 40, 12, 13);
    cmd_Cancel = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
    cmd_Cancel->setObjectName(QStringLiteral("cmd_Cancel"));
    Place(*cmd_Cancel, 96, 72, 113, 33);
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    FormCreate();
}

TfrmRunSql::~TfrmRunSql() {
    // A job still running (the window was never shown modally to its end) is
    // stopped and waited for before its window goes.
    thread_.reset();
    paintHold_.reset();
}

void TfrmRunSql::FormCreate() {
    job_ = {};
    interrupted_ = 0;
    rolledBack_ = 0;
}

void TfrmRunSql::FormShow() {
    if (thread_) return;  // one job per window
    LogWrite(u"RunSql:Show");
    lbl_Count->setText(QStringLiteral("1"));
    thread_ = std::make_unique<CMyThread>(db_);
    thread_->SetSinks(this, &notices_);
    thread_->SetJob(job_);
    if (job_.kind == CMyThread::kJobPaste || job_.kind == CMyThread::kJobClear || job_.kind == CMyThread::kJobDelete)
        paintHold_ = std::make_unique<PaintHold>(this);
    thread_->OnStep = OnStep;
    thread_->OnTerminate = [this] { ThreadEnd(); };
    running_ = true;
    thread_->Start();
}

void TfrmRunSql::ShowCount(std::u16string_view text) {
    lbl_Count->setText(QString::fromStdU16String(std::u16string(text)));
}

void TfrmRunSql::cmd_CancelClick() {
    if (thread_) thread_->Terminate();
}

void TfrmRunSql::ThreadEnd() {
    LogWrite(u"RunSql:End");
    thread_->WaitFor();
    rolledBack_ = thread_->IsRolledBack() ? 1 : 0;
    interrupted_ = thread_->IsInterrupted() ? 1 : 0;
    processed_ = thread_->GetProcessed();
    if (thread_->Failed()) {
        // An exception no step caught ended the job: its transaction was
        // rolled back on the way out, so a sheet it changed must be re-read.
        failed_ = 1;
        if (job_.kind != CMyThread::kJobFetch) rolledBack_ = 1;
        MsgBox(u"注意", u"予期しないエラーが発生しました。", MsgStyle::OkExclamation, this);
    }
    lbl_Count->setText(QString::number(processed_));
    running_ = false;
    paintHold_.reset();
    SetModalResult(mrOk);
}

void TfrmRunSql::FormCloseQuery(bool& canClose) {
    // Only the end of the job closes the window.
    canClose = !running_;
}

void InstallFetchWindow(TDB& db) {
    db.SetFetchJob([&db](int slot, CMySqlAnalyze* analyzer) {
        TfrmRunSql window(nullptr, &db);
        window.SetFetchJob(slot, analyzer);
        window.ShowModal();
        return window.IsFailed() == 0;
    });
}

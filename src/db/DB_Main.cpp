#include "db/DB_Main.h"

#include "dbclient/ConnString.h"
#include "files/MyLog.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "files/SecretMask.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Quoting.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"

#include <sodium.h>

#include <cassert>

std::unique_ptr<TDB> DB;

namespace {

constexpr std::u16string_view kCaution = u"注意";
// When an exception carries no error of the provider (the text is ours to choose).
constexpr std::u16string_view kUnexpected = u"予期しないエラーが発生しました。";

void WipeText(std::u16string& text) {
    if (!text.empty()) sodium_memzero(text.data(), text.size() * sizeof(char16_t));
    text.clear();
}

}  // namespace

std::u16string SqlLiteralText(std::u16string_view name) { return DoubledQuotes(name, u'\''); }

std::u16string QuotedName(std::u16string_view name) { return Enclosed(name, u'"', u'"'); }

// ---- life cycle ----

TDB::TDB() = default;

TDB::~TDB() {
    DataModuleDestroy();
    WipeText(password_);
}

void TDB::DataModuleDestroy() {
    workDB_.reset();
    for (std::unique_ptr<CMyDB>& slot : slots_) {
        if (!slot) continue;
        if (slot->IsLayoutChanged()) SaveLayout(slot.get());
        slot.reset();
    }
}

// ---- failure handling ----

std::u16string TDB::FailureText(std::size_t errorsBefore, const std::exception* e) const {
    const auto& errors = dbConnection.Errors();
    // The last item of the error list, when this failure added one.
    if (errors.size() > errorsBefore) return errors.back().Description;
    if (const auto* db = dynamic_cast<const DbError*>(e)) return db->Description();
    return std::u16string(kUnexpected);
}

void TDB::HandleDbError(const DbFailPolicy& policy, const DbQuery& query, const DbFailure& failure) {
    const std::u16string sql = query.SQL.Text();
    if (policy.notice) {
        // The database may quote the statement back, password included.
        std::u16string text =
            policy.fixedText.empty() ? MaskMessage(failure.text, sql) : std::u16string(policy.fixedText);
        if (!policy.hint.empty()) text.append(u"\n").append(policy.hint);
        MsgBox(kCaution, text, MsgStyle::OkExclamation);
    }
    if (policy.errLog) WriteErrLog(sql);
    if (policy.velmoErrLog && ErrLogWrite(failure.text, sql)) ++errLogCount_;
    if (policy.setErrFlag) errFlag_ = 1;
    if (policy.rollback) {
        try {
            dbConnection.RollbackTrans();
        } catch (...) {
            // The error list holds the reason; the statement's error was shown.
        }
    }
}

// ---- connection and accessors ----

int TDB::Connect(std::u16string_view dataSource, std::u16string_view userId, std::u16string_view password) {
    connected_ = false;
    dataSource_ = std::u16string(dataSource);
    userId_ = std::u16string(userId);
    WipeText(password_);
    password_ = std::u16string(password);

    std::optional<HourglassCursor> busy(std::in_place);
    // Each value quoted as the connection string needs it, so that no value
    // can set another key.
    dbConnection.SetConnectionString(MakeOracleConnString(password_, userId_, dataSource_));

    DbFailure failure;
    dbQuery.Close();
    dbQuery.SQL.Clear();
    dbQuery.SQL.Add(u"select * from USER_OBJECTS");
    if (!TryDb([&] {
            dbQuery.Open();
            dbQuery.Close();
        }, failure)) {
        dbQuery.Close();
        busy.reset();
        HandleDbError(DbFail::AccessProbe, dbQuery, failure);
        return 0;
    }

    dbQuery.SQL.Clear();
    dbQuery.SQL.Add(u"select * from DBA_OBJECTS" u" where OWNER = '" + SqlLiteralText(userId_) + u"' " +
                    u"   and ROWNUM = 1");
    dbaOn_ = Guarded(DbFail::DbaProbe, dbQuery, [&] {
        dbQuery.Open();
        dbQuery.Close();
    });
    dbQuery.Close();

    busy.reset();
    connected_ = true;
    return 1;
}

TDB::WorkerUse::WorkerUse(TDB* db) : db_(db) {
    if (db_ == nullptr) return;
    [[maybe_unused]] const bool busy = db_->workerBusy_.exchange(true);
    assert(!busy && "a second worker on the data module");
}

TDB::WorkerUse::~WorkerUse() {
    if (db_ != nullptr) db_->workerBusy_.store(false);
}

CMyDB* TDB::GetMyDB(int slot) const {
    if (slot < 0 || slot >= kSlots) return nullptr;
    return slots_[static_cast<std::size_t>(slot)].get();
}

void TDB::BeginTrans() { dbConnection.BeginTrans(); }
void TDB::CommitTrans() { dbConnection.CommitTrans(); }
void TDB::RollbackTrans() { dbConnection.RollbackTrans(); }

void TDB::SetDBName(int slot, std::u16string_view name) {
    if (CMyDB* db = GetMyDB(slot)) db->SetName(name);
}

// ---- statements ----

int TDB::ExecSQL(std::u16string_view text) {
    errFlag_ = 0;
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::ExecSQL, dbRun, [&] {
        dbRun.Close();
        dbRun.SQL.Clear();
        dbRun.SQL.Add(text);
        dbRun.ExecSQL();
    });
    return done ? 0 : -1;
}

int TDB::ExecSQLs(CMySqlAnalyze& analyzer) {
    errFlag_ = 0;
    int result = 0;
    const QueryCloser closer(dbRun);
    const bool ran = Guarded(DbFail::ExecSQLs, dbRun, [&] {
        dbRun.Close();
        dbRun.SQL.Clear();  // a failed begin logs no statement of an earlier call
        dbConnection.BeginTrans();
        analyzer.Reset();
        for (;;) {
            const std::optional<std::u16string_view> statement = analyzer.NextStatement();
            if (!statement) {
                dbConnection.RollbackTrans();
                MsgBox(kCaution, MaskSecrets(analyzer.GetErrMsg()).text, MsgStyle::OkExclamation);
                result = -1;
                return;
            }
            if (statement->empty()) {
                dbConnection.CommitTrans();
                return;
            }
            dbRun.SQL.Clear();
            dbRun.SQL.Add(*statement);
            dbRun.ExecSQL();
            dbRun.Close();
        }
    });
    return ran ? result : -1;
}

int TDB::RunSqlFile(std::u16string_view name) {
    errFlag_ = 0;
    dbRun.Close();
    dbRun.SQL.Clear();
    OwnSqlContent content;
    if (ReadOwnSqlFile(MakeFileName(FK_SQL, OBJ_MYSQL, name), OwnSqlReader::RunFile, content) != 0) {
        MsgBox(kCaution, u"ファイルのオープンに失敗しました。", MsgStyle::OkExclamation);
        return -1;
    }
    for (const std::u16string& line : content.lines) dbRun.SQL.Add(line);
    const QueryCloser closer(dbRun);
    const bool done = Guarded(DbFail::RunSqlFile, dbRun, [&] { dbRun.ExecSQL(); });
    return done ? 0 : -1;
}

void TDB::WriteErrLog(std::u16string_view text) {
    const std::u16string path = GetBaseFilePath(u"err.log");
    if (path.empty()) return;
    CMyFile file;
    if (file.Open(path, CMyFile::kWrite, CMyFile::kCodeUnicode) != 0) return;
    file.WriteW(MaskSecrets(text).text);
    file.Close();
}

bool TDB::IsHead(std::u16string_view line, std::u16string_view head) { return IsSqlHead(line, head, true); }

// The data module TDB (one instance, the global DB): the one door to the
// database. It owns the connection and the three queries every statement goes
// through, the 100 sheet slots holding the record sets of all open sheets, the
// login strings and the flags the windows read.
//
// Its operations live in several units:
//   DB_Main.cpp      life cycle, connect, accessors, statements, failure handling
//   DB_Field.cpp     column dictionary and sheet layouts
//   DB_Load.cpp      loading a sheet                          (FindDB ... DeleteDB)
//   DB_Write.cpp     row writes                               (MakeValueText ... SaveToFile)
//   DB_OpenB.cpp     saved SQL sheets and multi-select runs   (OpenB, MakeDB_OpenNextSel, ReadField)
//   DB_Dep.cpp       dependency analysis                      (ReadDep)
//   DB_Ddl.cpp       definition SQL files                     (MakeSourceSql ... GetDDL)
//
// Every operation that sends SQL runs its work through Guarded() with the
// DbFailPolicy of its row in DbFail: one handler shows the notice, writes the
// logs, sets the error flag and rolls back, as the policy says.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dbclient/DbClient.h"
#include "model/ObjType.h"
#include "model/MyField.h"

class CMyDB;
class CMyField;
class CMyFile;
class CMyLine;
class CMySqlAnalyze;
class ConditionList;
class NoticeSink;
struct OwnSqlContent;

// What the data module does after a database error. The notice (caption
// "注意", OK, exclamation, no owner) shows the error text, or the fixed text
// when one is given; then the logs, the flag and the rollback as marked.
struct DbFailPolicy {
    bool notice = true;              // show a notice at all
    std::u16string_view fixedText;   // shown instead of the error text when not empty
    bool errLog = false;             // "err.log" gets the failing SQL
    bool velmoErrLog = false;        // "VelmoErr.log" gets the error text and the SQL
    bool setErrFlag = false;         // the error flag becomes 1
    bool rollback = false;           // the transaction is rolled back
    std::u16string_view hint;        // a line of its own after the error text, when not empty
};

// The policy of every operation, one row each.
namespace DbFail {
// The connect's notice says only that it failed; the database's own reason
// (never a login string) goes to "VelmoErr.log" for the user to look up.
inline constexpr DbFailPolicy AccessProbe{true, u"接続できません。\nまたは参照権限がありません。", false, true, false, false, {}};
inline constexpr DbFailPolicy DbaProbe{false, {}, false, false, false, false, {}};
inline constexpr DbFailPolicy ExecSQL{true, {}, false, true, true, false, {}};
inline constexpr DbFailPolicy ExecSQLs{true, {}, false, true, true, true, {}};
inline constexpr DbFailPolicy RunSqlFile{true, {}, true, true, true, false, {}};
inline constexpr DbFailPolicy ReadFieldDefs{true, {}, false, true, true, false, {}};
inline constexpr DbFailPolicy Open{true, {}, true, true, true, false, {}};
inline constexpr DbFailPolicy RowCount{true, {}, false, true, true, false, {}};
inline constexpr DbFailPolicy Read{true, {}, false, false, false, false, {}};
inline constexpr DbFailPolicy Close{true, {}, false, false, false, false, {}};
inline constexpr DbFailPolicy RowWrite{true, {}, true, true, true, false, {}};   // InsertRow, UpdateRow, DeleteRow, DeleteRows
inline constexpr DbFailPolicy OpenB{true, {}, true, true, true, false, {}};
inline constexpr DbFailPolicy OpenNextSel{true, {}, false, true, true, false, {}};
inline constexpr DbFailPolicy ReadField{true, {}, false, false, false, false, {}};
inline constexpr DbFailPolicy ReadDep{true, {}, false, false, false, false, {}};
inline constexpr DbFailPolicy Definition{true, {}, true, true, true, false, {}};  // MakeSourceSql ... MakeSynonymSql

// A sheet read whose SQL carries the filter's condition: the notice points
// the user at the condition, which the filter window builds from typed text.
inline constexpr std::u16string_view kConditionHint = u"抽出条件を確認してください。";
constexpr DbFailPolicy WithConditionHint(DbFailPolicy policy, bool condition) {
    if (condition) policy.hint = kConditionHint;
    return policy;
}
}  // namespace DbFail

// The entries the data module writes to the SQL trace ("Velmo.log") at the
// start of these operations; never an SQL text or a login string.
namespace DbTrace {
inline constexpr std::u16string_view Close = u"Close";
inline constexpr std::u16string_view Read = u"Read";
inline constexpr std::u16string_view ReadBreak = u"ReadBreak";
inline constexpr std::u16string_view OpenB = u"OpenB";
inline constexpr std::u16string_view ReadDep = u"ReadDep";
inline constexpr std::u16string_view MakeDB_OpenNextSel = u"MakeDB_OpenNextSel";
inline constexpr std::u16string_view ReadField = u"ReadField";
}  // namespace DbTrace

// A name inside an SQL text literal: every single quote doubled (the quotes
// around it are the caller's).
std::u16string SqlLiteralText(std::u16string_view name);
// A quoted identifier: the name in double quotes, inner double quotes doubled.
std::u16string QuotedName(std::u16string_view name);
// Adds a sheet's filter lines as a WHERE: " where (", every line unchanged,
// then ")" on a line of its own, so that a condition such as "A = 1 or B = 2"
// (or a trailing comment line) cannot reach what follows.
void AddFilterLines(DbSqlLines& sql, const CMyLine& lines);

// Writes a table's FdLocalFile ("_FD_" + table + ".fd2"): the byte-order
// mark, then "--&&ALIAS" with one alias per column and "--&&FAVORITE" with
// each column's mark as held, in column order (marks missing at the end
// count as 0). 0 written; -1 when the file cannot be written (the old one stays
// whole; the caller reports it).
int WriteFdLocalFile(std::u16string_view table, std::span<const std::u16string> aliases, std::span<const int> marks);

class TDB {
public:
    static constexpr int kSlots = 100;
    static constexpr int kFieldMaxDefault = 100;  // multi-select column count at start
    static constexpr int kAliasChars = 60;        // local alias kept from the FdLocalFile

    TDB();
    ~TDB();  // runs DataModuleDestroy
    TDB(const TDB&) = delete;
    TDB& operator=(const TDB&) = delete;

    // ---- components ----
    DbConnection dbConnection;
    DbQuery dbQuery{dbConnection};      // every SELECT of the module; stays open while a sheet is fetched
    DbQuery dbRun{dbConnection};        // every statement that is executed
    DbQuery dbQueryWork{dbConnection};  // dependency analysis and the main window's dictionary queries

    // OnDestroy: saves changed layouts and frees every record set.
    void DataModuleDestroy();

    // ---- connection and accessors ----
    // 1 connected, 0 failed (after the notice).
    int Connect(std::u16string_view dataSource, std::u16string_view userId, std::u16string_view password);
    bool IsConnected() const { return connected_; }
    int GetErrFlag() const { return errFlag_; }
    // How often this module has rewritten "VelmoErr.log": a window compares the
    // count across a step to tell whether the log is that step's own.
    int GetErrLogCount() const { return errLogCount_; }
    const std::u16string& GetUserId() const { return userId_; }
    const std::u16string& GetDataSource() const { return dataSource_; }
    // For the external tools' parameter files only; never logged.
    const std::u16string& GetPassword() const { return password_; }
    bool IsDbaOn() const { return dbaOn_; }
    bool GetSelFieldOn() const { return selFieldOn_; }
    void SetSelFieldOn(bool on) { selFieldOn_ = on; }
    // The slot's record set; nullptr for an empty slot or one outside 0-99.
    CMyDB* GetMyDB(int slot) const;
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int GetObjListKind() const { return objListKind_; }
    void SetDBName(int slot, std::u16string_view name);

    // ---- statements ----
    // 0 done, -1 after a database error.
    int ExecSQL(std::u16string_view text);
    // The analysed script in one transaction: 0 all done and committed, -1
    // failed and rolled back.
    int ExecSQLs(CMySqlAnalyze& analyzer);
    // The body of the saved SQL of that name: 0 done, -1 failed.
    int RunSqlFile(std::u16string_view name);
    // Rewrites "err.log" of the working folder with the text (UTF-16LE, no
    // byte-order mark, no line end); silent when it cannot be written.
    void WriteErrLog(std::u16string_view text);
    // The line starts with head after leading spaces (code 32 only).
    static bool IsHead(std::u16string_view line, std::u16string_view head);

    // ---- column dictionary and sheet layouts (DB_Field.cpp) ----
    // Columns read, 0 when the dictionary has none, -1 after a database error.
    int ReadFieldDefs(CMyDB* db, std::u16string_view name, OBJ_TYPE type);
    int LoadLayout(CMyDB* db);  // 0
    // 0 saved or nothing to save, -1 when the file cannot be written.
    int SaveLayout(CMyDB* db);
    // -1 bad or empty slot, 0 layout unchanged, else SaveLayout.
    int SaveLayoutSlot(int slot);
    // At most n characters of source, always terminated within target.
    static void CopyMax(std::span<char16_t> target, std::u16string_view source, int n);

    // ---- loading a sheet (DB_Load.cpp) ----
    int FindDB(std::u16string_view owner, std::u16string_view name, int mayTakeFree);
    // Null owner or name: re-load the slot as it is.
    int MakeDB(int slot, std::optional<std::u16string_view> owner, std::optional<std::u16string_view> name,
               std::u16string_view alias, OBJ_TYPE type, int unused = 0);
    int Open(int slot, std::u16string_view owner, std::u16string_view name, OBJ_TYPE type, int limit, int total);
    std::u16string MakeSelectColumn(int index, FIELD_TYPE type, int dataLen, std::u16string_view name) const;
    int Read(int slot);
    void ReadBreak(int slot);
    int Close();
    static bool HasWhere(const ConditionList* lines);
    void DeleteDB(int slot);
    // The fetch of the rows after the first 20 of a plain load: Read until no
    // row or an error; after each row progress(rows processed, counted from
    // 20) and then stop() is asked; a stop records the break row (ReadBreak).
    // 1 stopped, 0 all rows read, -1 a read failed. Either function may be empty.
    int FetchRest(int slot, const std::function<bool()>& stop, const std::function<void(int)>& progress);
    // The job that fetches the rest of a load behind the progress window
    // (slot, analyser of a multi-select run or null); false when the job
    // failed unexpectedly, and the load fails with it. Without one, MakeDB
    // runs FetchRest itself.
    using FetchJob = std::function<bool(int slot, CMySqlAnalyze* analyzer)>;
    void SetFetchJob(FetchJob job) { fetchJob_ = std::move(job); }

    // ---- row writes (DB_Write.cpp) ----
    static std::u16string MakeValueText(FIELD_TYPE type, std::u16string_view text);
    // The row writers' notices go to notices (null: boxes of no window).
    int InsertRow(NoticeSink* notices, int slot);
    int UpdateRow(NoticeSink* notices, int slot);
    int DeleteRow(int slot, int row);
    int DeleteRows(int slot, int useFilter);
    int SaveToFile(int slot, std::u16string_view path, int code);
    // The written row of the slot's edit buffer read back by its key: the
    // buffer then holds the values as the table stores them.
    void RereadWrittenRow(CMyDB& db);
    // Rows of the table that the key lines (" where ...") match, through dbRun.
    std::int64_t CountKeyRows(std::u16string_view table, std::span<const std::u16string> where);

    // ---- saved SQL sheets (DB_OpenB.cpp) ----
    int OpenB(int slot, std::u16string_view owner, std::u16string_view name, std::u16string_view fileKey,
              OBJ_TYPE type);
    int MakeDB_OpenNextSel();
    int ReadField(int slot);

    // ---- dependency analysis (DB_Dep.cpp) ----
    int ReadDep(int slot);

    // ---- definition SQL files (DB_Ddl.cpp); the path written, or empty ----
    std::u16string MakeSourceSql(OBJ_TYPE type, std::u16string_view name, int bothParts);
    std::u16string MakeTableSql(std::u16string_view name, int userFlag, int lineWidth, int quoteFlag);
    std::u16string MakeViewSql(std::u16string_view name, int userFlag, int lineWidth, int quoteFlag);
    std::u16string MakeSynonymSql(std::u16string_view name, int userFlag, int lineWidth, int quoteFlag);
    // True when a line had to be broken by force.
    bool GetDDL(CMyFile& file, std::u16string_view kind, std::u16string_view name);

    // Held by a background job for as long as it works on the module: the
    // module serves one worker at a time (asserted where assertions are on).
    class WorkerUse {
    public:
        explicit WorkerUse(TDB* db);  // none: nothing to hold
        ~WorkerUse();
        WorkerUse(const WorkerUse&) = delete;
        WorkerUse& operator=(const WorkerUse&) = delete;

    private:
        TDB* db_;
    };

protected:
    // ---- failure handling ----
    struct DbFailure {
        std::u16string text;  // the error text shown and logged
    };
    // Runs work; on any exception fills failure and returns false.
    template <class Work>
    bool TryDb(Work&& work, DbFailure& failure);
    // The one failure handler: the steps of the policy for the failing query.
    void HandleDbError(const DbFailPolicy& policy, const DbQuery& query, const DbFailure& failure);
    // TryDb, then HandleDbError on failure. True when the work ran through.
    template <class Work>
    bool Guarded(const DbFailPolicy& policy, const DbQuery& query, Work&& work);

    // The texts of one failure from the connection's error list.
    std::u16string FailureText(std::size_t errorsBefore, const std::exception* e) const;

    // Ends the run state of a saved SQL load (analyser, current statement's
    // columns, object-list kind and names), so that no later load reads on
    // from it.
    void DropRun();

    // The start of every load (Open, OpenB): a work record set left by a load
    // that broke off is reported and dropped, the slot checked, the run state
    // dropped, and a new work record set made for the object. Null (its notice
    // shown) when the slot is out of range.
    CMyDB* StartLoad(int slot, std::u16string_view owner, std::u16string_view name, OBJ_TYPE type);

    // ---- the steps of a saved SQL's load (DB_OpenB.cpp) ----
    // The saved SQL's file; false (its notice shown, the work record set
    // dropped) when it cannot be read.
    bool ReadSavedSql(std::u16string_view fileKey, OwnSqlContent& content);
    void TakeSavedSqlBody(const OwnSqlContent& content);
    // The analysed body's first statement becomes the query. A body of one
    // statement is a plain sheet; with more, the analyser stands before the
    // first again for the run. False (notice shown, nothing of the load left)
    // when the analyser refuses the text.
    bool StartSections();
    // Opens the query and defines the sheet's columns into fields: 0; -1 when
    // the database failed (its policy handled it), -2 when a column could not
    // be added; on failure nothing of the load is left. step follows the
    // columns for the notice of an unexpected failure.
    int OpenSavedSqlQuery(CMyField& fields, int& step);
    // The columns of the saved SQL's kind: F1..Fn of a multi-select sheet, the
    // query's own, or the dependency list's. False when one could not be added.
    bool DefineSavedSqlColumns(CMyField& fields, int& step);
    // Anything but the database stopped the load at step: its notice, the
    // error log, the run state dropped.
    void NoticeUnexpectedStop(int step);

    // ---- fields ----
    std::array<std::unique_ptr<CMyDB>, kSlots> slots_;
    int loadSlot_ = 0;                    // the slot of the load in progress
    std::unique_ptr<CMyDB> workDB_;       // the record set a load is building
    std::u16string startTime_;            // "yyyy/MM/dd HH:mm:ss" of the load
    std::u16string endTime_;
    std::u16string stmtTime_;             // start of the current multi-select statement
    int errFlag_ = 0;
    int errLogCount_ = 0;                 // rewrites of "VelmoErr.log"
    bool connected_ = false;
    std::u16string dataSource_;
    std::u16string userId_;
    std::u16string password_;
    bool dbaOn_ = false;                  // the DBA_ views may be read
    bool selFieldOn_ = false;             // a sheet's SELECT names every column
    bool convNeeded_ = false;             // a column must be read through to_char
    int selFieldMax_ = kFieldMaxDefault;  // columns of a multi-select sheet
    int curFieldCount_ = 0;               // columns of the statement being read
    std::unique_ptr<CMySqlAnalyze> analyzer_;  // the analyser of a multi-select run
    int sectionNo_ = 0;
    int objListFieldCount_ = 0;
    int objListKind_ = 0;
    int objListNext_ = 0;
    std::unique_ptr<CMyLine> objNames_;
    FetchJob fetchJob_;                   // set by the job layer; empty: fetch in this thread
    std::atomic<bool> workerBusy_{false};  // a WorkerUse is held
};

template <class Work>
bool TDB::TryDb(Work&& work, DbFailure& failure) {
    const std::size_t before = dbConnection.Errors().size();
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        failure.text = FailureText(before, &e);
    } catch (...) {
        failure.text = FailureText(before, nullptr);
    }
    return false;
}

template <class Work>
bool TDB::Guarded(const DbFailPolicy& policy, const DbQuery& query, Work&& work) {
    DbFailure failure;
    if (TryDb(work, failure)) return true;
    HandleDbError(policy, query, failure);
    return false;
}

// The data module of the run; made by the program entry before the login and
// reset by it before main returns (its shutdown saves layouts through the
// folder functions, which must still be alive).
extern std::unique_ptr<TDB> DB;

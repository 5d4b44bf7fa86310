// velmo_imp: the table import of the embedded store, started by Velmo (in a
// terminal) to restore a table from a dump of velmo_exp, and usable by hand.
//
//   velmo_imp [LOGON] [KEY=VALUE ...]      (or PARFILE=FILE holding them)
//
//   USERID    user[/password][@service]; a missing password is asked for
//   FILE      the dump file (default expdat.dmp)
//   LOG       a copy of the messages (rewritten)
//   ROWS      Y (default) or N: the rows, or the definitions only
//   TABLES    ("NAME", NAME, ...): the dump's tables to import (default: all)
//   FROMUSER  the user whose dump it is (checked)
//   TOUSER    the schema to import into: the logon user
//   IGNORE    Y: a table that exists already is no error (its rows are added)
//   TABLE_EXISTS_ACTION  APPEND (default) or TRUNCATE: an existing table
//             is no error, and its rows are replaced by the dump's
//
// Anything else is refused. The dump is read through once before anything is
// changed: it must be complete, its NUMBER values numbers, and an existing
// table must still have every column of the dump. It is then read a second
// time to load the rows, one at a time (the memory used does not grow with
// the dump), each table's rows through one prepared INSERT whose values are
// bound. The tables are made from their definitions; the emptying of TRUNCATE
// and all rows go in within one transaction, so a failure, or the tool killed
// on the way, leaves every table's rows as they were; Ctrl+C, a closed
// terminal or SIGTERM stop it at its next row, and its log then says that
// it stopped and changed no table's rows. A line every few
// seconds shows how far the check and the load have come. The tool waits
// while another session (Velmo's) holds the store, and ends with a non-zero
// code after any failure; in a terminal it waits for Enter first.
#include "base/DumpToolBase.h"
#include "dbclient/OdbcProvider.h"
#include "dbclient/TableDump.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/SqliteUtil.h"
#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "velmo_imp: %s\n"
                 "使い方: velmo_imp [user[/password][@service]] [USERID=logon] [FILE=file] [LOG=file] [ROWS=Y|N]\n"
                 "                  [TABLES=(name, ...)] [FROMUSER=user] [TOUSER=user] [IGNORE=Y|N]\n"
                 "                  [TABLE_EXISTS_ACTION=APPEND|TRUNCATE] [PARFILE=file]\n",
                 why.c_str());
    return 2;
}

void Run(DbSession& session, const std::string& sql) {
    std::unique_ptr<DbCursor> cursor = session.Prepare(sql);
    while (cursor->Step()) {
    }
}

std::vector<DumpValueKind> KindsOf(const DumpTableHead& t) {
    std::vector<DumpValueKind> kinds;
    for (const DumpColumn& c : t.columns) kinds.push_back(DumpKindOfType(c.type));
    return kinds;
}

// A line in the terminal at most every few seconds while a long step runs
// (not in the log: it holds the results).
class Progress {
public:
    explicit Progress(std::string what) : what_(std::move(what)) {}
    // total 0: not known yet.
    void Rows(std::int64_t done, std::int64_t total = 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < std::chrono::seconds(2)) return;
        last_ = now;
        std::string line = what_ + ": " + std::to_string(done);
        if (total > 0) line += " / " + std::to_string(total);
        std::printf("%s 行\n", line.c_str());
        std::fflush(stdout);
    }

private:
    std::string what_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// A dump's tables to import, as the check found them.
struct DumpPlan {
    std::string user;
    std::vector<DumpTableHead> tables;  // in the dump's order, each with its row count
    std::int64_t rows = 0;              // all rows of the dump
};

bool Chosen(const DumpToolArgs& args, const std::string& table) {
    return args.tables.empty() || std::find(args.tables.begin(), args.tables.end(), table) != args.tables.end();
}

// Reads the dump through: whole and complete, every NUMBER value of the
// chosen tables a number (an edited value could otherwise be an expression,
// "5-3"), every table asked for in it.
DumpPlan CheckDump(const DumpToolArgs& args) {
    TableDumpReader reader(args.file);
    DumpPlan plan;
    std::vector<DumpValueKind> kinds;
    DumpTableHead* table = nullptr;  // the chosen table being read
    Progress progress("ダンプを確認中");
    for (;;) {
        StopPoint();
        switch (reader.Next()) {
            case TableDumpReader::Part::Table:
                table = Chosen(args, reader.Table().name) ? &plan.tables.emplace_back(reader.Table()) : nullptr;
                if (table) kinds = KindsOf(*table);
                continue;
            case TableDumpReader::Part::Row:
                progress.Rows(reader.RowsRead());
                if (!table) continue;
                ++table->rows;
                if (!args.rows) continue;
                for (std::size_t i = 0; i < kinds.size(); ++i) {
                    const std::optional<std::string>& v = reader.Row()[i];
                    if (kinds[i] == DumpValueKind::Number && v && !IsDumpNumber(*v))
                        throw DbProviderError("表 " + table->name + " の " + std::to_string(table->rows) + " 行目、列 " +
                                              table->columns[i].name + " の値 \"" + *v + "\" は数値ではありません");
                }
                continue;
            case TableDumpReader::Part::End:
                plan.user = reader.User();
                plan.rows = reader.RowsRead();
                break;
            case TableDumpReader::Part::Broken:
                throw DbProviderError("ダンプ・ファイルを使用できません: " + reader.Error());
        }
        break;
    }
    for (const std::string& name : args.tables)
        if (std::none_of(plan.tables.begin(), plan.tables.end(), [&](const DumpTableHead& t) { return t.name == name; }))
            throw DbProviderError("表 " + name + " はダンプにありません");
    return plan;
}

// Writes one table's rows through prepared INSERTs whose values are bound: a
// statement, with its conversions and the table's checks and triggers, is
// compiled once, and each run of it stores a batch of rows (the work of a
// statement's start and end and its journal is done once a batch). The rows
// of a last batch that is not full go in one by one.
class RowInserter {
public:
    // Compiling the batch statement grows faster than its rows (100 took four
    // times the instructions of 50): at 100,000 rows a batch of 50 costs less
    // in all, at 1,000,000 about 1% more.
    static constexpr std::size_t kBatch = 50;

    RowInserter(DbSession& session, const std::string& target, const DumpTableHead& t) : kinds_(KindsOf(t)) {
        std::string columns;
        for (std::size_t i = 0; i < t.columns.size(); ++i) columns += (i ? ", " : "") + DumpQuotedName(t.columns[i].name);
        for (DumpValueKind kind : kinds_) {
            binds_.push_back(perRow_ + 1);
            perRow_ += kind == DumpValueKind::Timestamp ? 2 : 1;
        }
        const std::string head = "INSERT INTO " + target + " (" + columns + ") ";
        one_ = session.Prepare(head + "VALUES (" + Values(0) + ")");
        std::string sql = head;
        for (std::size_t r = 0; r < kBatch; ++r) sql += (r ? " UNION ALL SELECT " : "SELECT ") + Values(r) + " FROM DUAL";
        batch_ = session.Prepare(sql);
        pending_.reserve(kBatch);
    }

    void Insert(const DumpRow& row) {
        if (pending_.size() < kBatch) pending_.emplace_back();
        // The row's storage is kept from batch to batch.
        DumpRow& copy = pending_[count_++];
        copy.resize(row.size());
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (!row[i]) copy[i].reset();
            else if (copy[i]) copy[i]->assign(*row[i]);
            else copy[i].emplace(*row[i]);
        }
        if (count_ < kBatch) return;
        for (std::size_t r = 0; r < kBatch; ++r) Bind(*batch_, r, pending_[r]);
        Run(*batch_);
        count_ = 0;
    }

    // The rows of a last batch that is not full.
    void Finish() {
        for (std::size_t r = 0; r < count_; ++r) {
            Bind(*one_, 0, pending_[r]);
            Run(*one_);
        }
        count_ = 0;
    }

private:
    // The values of the row-th row of a statement.
    std::string Values(std::size_t row) const {
        std::string values;
        for (std::size_t i = 0; i < kinds_.size(); ++i)
            values += (i ? ", " : "") + DumpValueExpression(kinds_[i], static_cast<int>(row * perRow_) + binds_[i]);
        return values;
    }

    // The values stay in pending_ until the statement has run with them.
    void Bind(DbCursor& cursor, std::size_t row, const DumpRow& values) const {
        const int base = static_cast<int>(row * perRow_);
        for (std::size_t i = 0; i < kinds_.size(); ++i) {
            const std::optional<std::string>& v = values[i];
            cursor.BindKeptText(base + binds_[i], v);
            if (kinds_[i] == DumpValueKind::Timestamp)
                cursor.BindText(base + binds_[i] + 1, v ? std::optional<std::string_view>(DumpTimestampMask(*v)) : std::nullopt);
        }
    }

    static void Run(DbCursor& cursor) {
        while (cursor.Step()) {
        }
    }

    std::vector<DumpValueKind> kinds_;
    std::vector<int> binds_;  // each column's first bind variable within a row
    int perRow_ = 0;          // bind variables per row
    std::vector<DumpRow> pending_;  // the batch being gathered; bound in place, so it outlives the statements
    std::unique_ptr<DbCursor> one_, batch_;
    std::size_t count_ = 0;         // its rows
};

class Importer {
public:
    Importer(DbSession& session, const DumpToolArgs& args, const DumpPlan& plan, const std::string& schema, ToolLog& log)
        : session_(session), args_(args), plan_(plan), schema_(schema), log_(log) {}

    // Makes the tables that are missing (once, also across the attempts).
    void CreateTables() {
        for (const DumpTableHead& t : plan_.tables) {
            if (created_.count(t.name)) continue;
            StopPoint();
            try {
                Run(session_, "CREATE TABLE " + Target(t) + t.ddlBody);
                log_.Line("  表 " + t.name + " を作成しました。");
            } catch (const DbProviderError& e) {
                if (std::string_view(e.what()).rfind("ORA-00955", 0) != 0) throw;
                if (!args_.ignore && !args_.emptyFirst)
                    throw DbProviderError(std::string(e.what()) + " (表 " + t.name + "。IGNORE=Y で行を追加します)");
            }
            created_.insert(t.name);
        }
    }

    // The table must still have every column of the dump.
    void CheckColumns() {
        for (const DumpTableHead& t : plan_.tables) {
            std::unique_ptr<DbCursor> shape = session_.Prepare("SELECT * FROM " + Target(t) + " WHERE 1 = 0");
            std::set<std::string> has;
            for (int i = 0; i < shape->ColumnCount(); ++i) has.insert(U16ToUtf8(shape->ColumnName(i)));
            for (const DumpColumn& c : t.columns)
                if (!has.count(c.name)) throw DbProviderError("表 " + t.name + " にダンプの列 " + c.name + " がありません");
        }
    }

    // The emptying (TRUNCATE) and every row of the chosen tables in one
    // transaction, read from the dump a second time.
    void InsertRows() {
        session_.Begin();
        try {
            TableDumpReader reader(args_.file);
            std::optional<RowInserter> inserter;
            const DumpTableHead* table = nullptr;
            std::int64_t done = 0;
            std::optional<Progress> progress;
            for (;;) {
                StopPoint();
                const TableDumpReader::Part part = reader.Next();
                if (part == TableDumpReader::Part::Row) {
                    if (!inserter) continue;
                    inserter->Insert(reader.Row());
                    progress->Rows(++done, table->rows);
                    continue;
                }
                // The dump was read whole before: it changed since.
                if (part == TableDumpReader::Part::Broken)
                    throw DbProviderError("ダンプ・ファイルを使用できません: " + reader.Error());
                if (inserter) inserter->Finish();
                EndTable(table, done);
                inserter.reset();
                table = nullptr;
                if (part == TableDumpReader::Part::End) break;
                if (!Chosen(args_, reader.Table().name)) continue;
                table = &*std::find_if(plan_.tables.begin(), plan_.tables.end(),
                                       [&](const DumpTableHead& t) { return t.name == reader.Table().name; });
                if (args_.emptyFirst) Run(session_, "DELETE FROM " + Target(*table));
                inserter.emplace(session_, Target(*table), reader.Table());
                done = 0;
                progress.emplace(". . 表 " + table->name + (args_.emptyFirst ? " の行を入れ替え中" : " に追加中"));
            }
            StopPoint();
            session_.Commit();
        } catch (...) {
            // The failure is reported by the caller; the rollback only ends the transaction.
            try {
                if (session_.InTransaction()) session_.Rollback();
            } catch (const DbProviderError&) {
            }
            throw;
        }
    }

private:
    std::string Target(const DumpTableHead& t) const { return DumpQuotedName(schema_) + "." + DumpQuotedName(t.name); }

    // Said before the commit: a tool stopped after this line has changed nothing.
    void EndTable(const DumpTableHead* table, std::int64_t done) {
        if (!table) return;
        log_.Line(". . 表 " + table->name + (args_.emptyFirst ? " の行を入れ替え中: " : " に追加中: ") +
                  std::to_string(done) + " 行");
    }

    DbSession& session_;
    const DumpToolArgs& args_;
    const DumpPlan& plan_;
    const std::string& schema_;
    ToolLog& log_;
    std::set<std::string> created_;
};

int Import(DumpToolArgs& args, ToolLog& log) {
    const DumpPlan plan = CheckDump(args);
    if (!args.fromUser.empty() && args.fromUser != plan.user)
        throw DbProviderError("ダンプはユーザー " + plan.user + " のもので、" + args.fromUser + " のものではありません");

    std::unique_ptr<DbSession> session = ConnectDumpTool(args);
    const std::string schema = QueryText(*session, "SELECT USER FROM DUAL");
    log.Line("ユーザー " + schema + " として接続されました。ダンプの作成者: " + plan.user);
    if (!args.toUser.empty() && args.toUser != schema)
        throw DbProviderError("TOUSER にはログオン・ユーザー(" + schema + ")を指定してください");

    Importer importer(*session, args, plan, schema, log);
    WhileStoreLocked([&] {
        importer.CreateTables();
        importer.CheckColumns();
        if (args.rows) importer.InsertRows();
    });
    std::int64_t total = 0;
    for (const DumpTableHead& t : plan.tables) total += args.rows ? t.rows : 0;
    log.Line("インポートは正常に終了しました: 表 " + std::to_string(plan.tables.size()) + " 個、" + std::to_string(total) +
             " 行。");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureSqlite();  // before any store is opened, as the program does
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    std::string error;
    std::optional<DumpToolArgs> args =
        ReadDumpToolArgs(std::vector<std::string>(argv + 1, argv + argc),
                         {"FILE", "LOG", "ROWS", "TABLES", "FROMUSER", "TOUSER", "IGNORE", "TABLE_EXISTS_ACTION"}, error);
    if (!args) return EndOfRun(Usage(error));
    ToolLog log;
    if (!args->log.empty() && !log.Open(args->log)) return EndOfRun(Usage("ログ・ファイル " + args->log + " を書き込めません"));
    log.Line("velmo_imp: 組込みストアの表インポート");
    StopSignals stops;
    try {
        return EndOfRun(Import(*args, log));
    } catch (const DbProviderError& e) {
        // The stop is reported whatever failed after it: nothing was committed.
        if (const int signal = StopSignals::Caught()) {
            log.Line("インポートは中断されました: " + StopSignals::Reason(signal) + "。表のデータは変更されていません。");
            return EndOfRun(128 + signal);
        }
        log.Line(std::string("エラー: ") + e.what());
        log.Line("インポートは正常に終了しませんでした。表のデータは変更されていません。");
        return EndOfRun(1);
    }
}

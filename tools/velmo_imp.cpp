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
// Anything else is refused. The dump is read whole and must be complete, its
// NUMBER values numbers, and an existing table must still have every column
// of the dump, before anything is changed. The tables are made from their
// definitions; the emptying of TRUNCATE and all rows go in within one
// transaction, so a failure, or the tool killed on the way, leaves every
// table's rows as they were. The tool waits while another session (Velmo's)
// holds the store, and ends with a non-zero code after any failure; in a
// terminal it waits for Enter first.
#include "base/DumpToolBase.h"
#include "dbclient/OdbcProvider.h"
#include "dbclient/TableDump.h"
#include "orastore/EmbeddedProvider.h"
#include "platform/Text.h"

#include <algorithm>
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

std::vector<DumpValueKind> KindsOf(const DumpTable& t) {
    std::vector<DumpValueKind> kinds;
    for (const DumpColumn& c : t.columns) kinds.push_back(DumpKindOfType(c.type));
    return kinds;
}

// Every value must give a literal before anything is changed: a NUMBER value
// of an edited dump could otherwise be an expression ("5-3") or end the
// statement early ("1--").
void CheckValues(const DumpTable& t) {
    const std::vector<DumpValueKind> kinds = KindsOf(t);
    for (std::size_t r = 0; r < t.rows.size(); ++r)
        for (std::size_t i = 0; i < kinds.size(); ++i)
            if (!DumpValueLiteral(kinds[i], t.rows[r][i]))
                throw DbProviderError("表 " + t.name + " の " + std::to_string(r + 1) + " 行目、列 " + t.columns[i].name +
                                      " の値 \"" + *t.rows[r][i] + "\" は数値ではありません");
}

class Importer {
public:
    Importer(DbSession& session, const DumpToolArgs& args, const std::string& schema, ToolLog& log)
        : session_(session), args_(args), schema_(schema), log_(log) {}

    // Makes the tables that are missing (once, also across the attempts).
    void CreateTables(const std::vector<const DumpTable*>& tables) {
        for (const DumpTable* t : tables) {
            if (created_.count(t->name)) continue;
            try {
                Run(session_, "CREATE TABLE " + Target(*t) + t->ddlBody);
                log_.Line("  表 " + t->name + " を作成しました。");
            } catch (const DbProviderError& e) {
                if (std::string_view(e.what()).rfind("ORA-00955", 0) != 0) throw;
                if (!args_.ignore && !args_.emptyFirst)
                    throw DbProviderError(std::string(e.what()) + " (表 " + t->name + "。IGNORE=Y で行を追加します)");
            }
            created_.insert(t->name);
        }
    }

    // The table must still have every column of the dump.
    void CheckColumns(const std::vector<const DumpTable*>& tables) {
        for (const DumpTable* t : tables) {
            std::unique_ptr<DbCursor> shape = session_.Prepare("SELECT * FROM " + Target(*t) + " WHERE 1 = 0");
            std::set<std::string> has;
            for (int i = 0; i < shape->ColumnCount(); ++i) has.insert(U16ToUtf8(shape->ColumnName(i)));
            for (const DumpColumn& c : t->columns)
                if (!has.count(c.name)) throw DbProviderError("表 " + t->name + " にダンプの列 " + c.name + " がありません");
        }
    }

    // The emptying (TRUNCATE) and every row of the tables in one transaction.
    void InsertRows(const std::vector<const DumpTable*>& tables) {
        session_.Begin();
        try {
            for (const DumpTable* t : tables) {
                if (args_.emptyFirst) Run(session_, "DELETE FROM " + Target(*t));
                std::string head = "INSERT INTO " + Target(*t) + " (";
                for (std::size_t i = 0; i < t->columns.size(); ++i)
                    head += (i ? ", " : "") + DumpQuotedName(t->columns[i].name);
                head += ") VALUES (";
                const std::vector<DumpValueKind> kinds = KindsOf(*t);
                std::string sql;
                for (const auto& row : t->rows) {
                    sql = head;
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        if (i) sql += ", ";
                        const std::optional<std::string> literal = DumpValueLiteral(kinds[i], row[i]);
                        if (!literal) throw DbProviderError("表 " + t->name + " に数値でない値があります");
                        sql += *literal;
                    }
                    sql += ")";
                    Run(session_, sql);
                }
                // Said before the commit: a tool stopped after this line has changed nothing.
                log_.Line(". . 表 " + t->name + (args_.emptyFirst ? " の行を入れ替え中: " : " に追加中: ") +
                          std::to_string(t->rows.size()) + " 行");
            }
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
    std::string Target(const DumpTable& t) const { return DumpQuotedName(schema_) + "." + DumpQuotedName(t.name); }

    DbSession& session_;
    const DumpToolArgs& args_;
    const std::string& schema_;
    ToolLog& log_;
    std::set<std::string> created_;
};

int Import(DumpToolArgs& args, ToolLog& log) {
    std::string error;
    std::optional<DumpContent> dump = ReadTableDump(args.file, error);
    if (!dump) throw DbProviderError("ダンプ・ファイルを使用できません: " + error);
    if (!args.fromUser.empty() && args.fromUser != dump->user)
        throw DbProviderError("ダンプはユーザー " + dump->user + " のもので、" + args.fromUser + " のものではありません");
    std::vector<const DumpTable*> tables;
    for (const DumpTable& t : dump->tables)
        if (args.tables.empty() || std::find(args.tables.begin(), args.tables.end(), t.name) != args.tables.end())
            tables.push_back(&t);
    for (const std::string& name : args.tables)
        if (std::none_of(tables.begin(), tables.end(), [&](const DumpTable* t) { return t->name == name; }))
            throw DbProviderError("表 " + name + " はダンプにありません");
    if (args.rows)
        for (const DumpTable* t : tables) CheckValues(*t);

    std::unique_ptr<DbSession> session = ConnectDumpTool(args);
    const std::string schema = QueryText(*session, "SELECT USER FROM DUAL");
    log.Line("ユーザー " + schema + " として接続されました。ダンプの作成者: " + dump->user);
    if (!args.toUser.empty() && args.toUser != schema)
        throw DbProviderError("TOUSER にはログオン・ユーザー(" + schema + ")を指定してください");

    Importer importer(*session, args, schema, log);
    WhileStoreLocked([&] {
        importer.CreateTables(tables);
        importer.CheckColumns(tables);
        if (args.rows) importer.InsertRows(tables);
    });
    std::int64_t total = 0;
    for (const DumpTable* t : tables) total += args.rows ? static_cast<std::int64_t>(t->rows.size()) : 0;
    log.Line("インポートは正常に終了しました: 表 " + std::to_string(tables.size()) + " 個、" + std::to_string(total) +
             " 行。");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    try {
        return EndOfRun(Import(*args, log));
    } catch (const DbProviderError& e) {
        log.Line(std::string("エラー: ") + e.what());
        log.Line("インポートは正常に終了しませんでした。表のデータは変更されていません。");
        return EndOfRun(1);
    }
}

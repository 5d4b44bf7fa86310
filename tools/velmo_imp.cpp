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
//
// Anything else is refused. The dump is read whole and must be complete
// before anything is changed; the tables are made from their definitions and
// all rows go in within one transaction, so a failure leaves no row behind.
// The tool waits while another session (Velmo's) holds the store, and ends
// with a non-zero code after any failure.
#include "base/DumpToolBase.h"
#include "dbclient/TableDump.h"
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
                 "usage: velmo_imp [user[/password][@service]] [USERID=logon] [FILE=file] [LOG=file] [ROWS=Y|N]\n"
                 "                 [TABLES=(name, ...)] [FROMUSER=user] [TOUSER=user] [IGNORE=Y|N] [PARFILE=file]\n",
                 why.c_str());
    return 2;
}

void Run(DbSession& session, const std::string& sql) {
    std::unique_ptr<DbCursor> cursor = session.Prepare(sql);
    while (cursor->Step()) {
    }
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
                log_.Line("  created table " + t->name);
            } catch (const DbProviderError& e) {
                if (std::string_view(e.what()).rfind("ORA-00955", 0) != 0) throw;
                if (!args_.ignore) throw DbProviderError(std::string(e.what()) + " (table " + t->name + "; IGNORE=Y adds its rows)");
            }
            created_.insert(t->name);
        }
    }

    // Every row of the tables in one transaction.
    void InsertRows(const std::vector<const DumpTable*>& tables) {
        session_.Begin();
        try {
            for (const DumpTable* t : tables) {
                std::string head = "INSERT INTO " + Target(*t) + " (";
                std::vector<DumpValueKind> kinds;
                for (std::size_t i = 0; i < t->columns.size(); ++i) {
                    head += (i ? ", " : "") + DumpQuotedName(t->columns[i].name);
                    kinds.push_back(DumpKindOfType(t->columns[i].type));
                }
                head += ") VALUES (";
                std::string sql;
                for (const auto& row : t->rows) {
                    sql = head;
                    for (std::size_t i = 0; i < row.size(); ++i) {
                        if (i) sql += ", ";
                        sql += DumpValueLiteral(kinds[i], row[i]);
                    }
                    sql += ")";
                    Run(session_, sql);
                }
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

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<DumpToolArgs> args = ReadDumpToolArgs(
        std::vector<std::string>(argv + 1, argv + argc),
        {"FILE", "LOG", "ROWS", "TABLES", "FROMUSER", "TOUSER", "IGNORE"}, error);
    if (!args) return Usage(error);
    ToolLog log;
    if (!args->log.empty() && !log.Open(args->log)) return Usage("cannot write the log " + args->log);
    log.Line("velmo_imp: table import of the embedded store");

    try {
        std::optional<DumpContent> dump = ReadTableDump(args->file, error);
        if (!dump) throw DbProviderError("the dump cannot be used: " + error);
        if (!args->fromUser.empty() && args->fromUser != dump->user)
            throw DbProviderError("the dump holds the tables of " + dump->user + ", not of " + args->fromUser);
        std::vector<const DumpTable*> tables;
        for (const DumpTable& t : dump->tables)
            if (args->tables.empty() || std::find(args->tables.begin(), args->tables.end(), t.name) != args->tables.end())
                tables.push_back(&t);
        for (const std::string& name : args->tables)
            if (std::none_of(tables.begin(), tables.end(), [&](const DumpTable* t) { return t->name == name; }))
                throw DbProviderError("table " + name + " is not in the dump");

        std::unique_ptr<DbSession> session = ConnectDumpTool(*args);
        const std::string schema = QueryText(*session, "SELECT USER FROM DUAL");
        log.Line("Connected as " + schema + "; the dump was made by " + dump->user + ".");
        if (!args->toUser.empty() && args->toUser != schema)
            throw DbProviderError("TOUSER must be the logon user (" + schema + ")");

        Importer importer(*session, *args, schema, log);
        std::int64_t total = 0;
        WhileStoreLocked([&] {
            importer.CreateTables(tables);
            if (args->rows) importer.InsertRows(tables);
        });
        for (const DumpTable* t : tables) {
            const std::int64_t n = args->rows ? static_cast<std::int64_t>(t->rows.size()) : 0;
            log.Line("  imported table " + t->name + ": " + std::to_string(n) + " rows");
            total += n;
        }
        log.Line("Import ended successfully: " + std::to_string(tables.size()) + " table(s), " + std::to_string(total) +
                 " rows.");
        return 0;
    } catch (const DbProviderError& e) {
        log.Line(std::string("ERROR: ") + e.what());
        log.Line("Import failed; no row was imported.");
        return 1;
    }
}

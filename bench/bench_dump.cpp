// A table dump and its restore through the embedded store's export and import
// tools, process starts included: velmo_exp writes BIG_TABLE (100,000 rows)
// to a dump, the table is emptied, velmo_imp puts the rows back. Against it:
// a plain copy of the same rows into an empty table of the same shape through
// the client layer in one transaction (read with a query, each row written
// with one INSERT of the same literals). One run prints both times, their
// ratio (goal: at most 2.5) and the dump's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchStore.h"
#include "dbclient/OdbcProvider.h"
#include "dbclient/TableDump.h"
#include "orastore/EmbeddedProvider.h"

extern char** environ;

namespace {

constexpr int kRows = 100'000;
constexpr char kShape[] =
    " (ID NUMBER(10) CONSTRAINT PK_%s PRIMARY KEY, CODE VARCHAR2(10) NOT NULL, NAME VARCHAR2(40), "
    "AMOUNT NUMBER(12,2), RATE BINARY_DOUBLE, MADE_ON DATE)";

class DumpStore : public BenchStoreFolder {
public:
    DumpStore() : BenchStoreFolder("velmo-benchdump") {
        // The tools read the services file of the user's configuration folder.
        const std::string config = Folder() + "/config";
        std::filesystem::create_directories(config + "/Mirtal/Velmo");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        RegisterNetService(DefaultNetServicesPath(), u"BENCH", NetService{"embedded", StorePath()});
        Connect(db_);
        for (const char* name : {"BIG_TABLE", "BIG_COPY"}) {
            char sql[512];
            std::snprintf(sql, sizeof sql, kShape, name);
            Exec(u"create table " + Utf8ToU16(name) + Utf8ToU16(sql));
        }
        FillRows("INSERT INTO BIG_TABLE VALUES (?1, ?2, ?3, ?4, ?5, ?6)", kRows, BindSheetRow);
        std::ofstream(Folder() + "/exp.par") << "userid=BENCH/\"" << kPassword << "\"@BENCH\nfile=" << Dump()
                                              << "\nrows=y\ntables=(\"BIG_TABLE\")\nlog=" << Folder() << "/exp.log\n";
        std::ofstream(Folder() + "/imp.par") << "userid=BENCH/\"" << kPassword << "\"@BENCH\nfile=" << Dump()
                                              << "\nfromuser=BENCH\ntouser=BENCH\nignore=y\ntables=(\"BIG_TABLE\")\nlog="
                                              << Folder() << "/imp.log\n";
    }

    void Exec(const std::u16string& sql) {
        DbQuery q(db_);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    std::int64_t Count(const std::u16string& table) {
        DbQuery q(db_);
        q.SQL.Add(u"select count(*) from " + table);
        q.Open();
        return q.Field(0).AsInteger();
    }
    std::string Dump() const { return Folder() + "/BIG_TABLE.dmp"; }
    DbConnection& Db() { return db_; }

private:
    DbConnection db_;
};

DumpStore& Store() {
    static DumpStore store;
    return store;
}

// Runs a tool with one argument to its end; false unless it ended with 0.
bool RunTool(const char* tool, const std::string& arg) {
    std::vector<char*> argv{const_cast<char*>(tool), const_cast<char*>(arg.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, tool, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_DumpRestore(benchmark::State& state) {
    DumpStore& s = Store();
    for (auto _ : state) {
        if (!RunTool(VELMO_EXP, "parfile=" + s.Folder() + "/exp.par")) state.SkipWithError("export failed");
        s.Exec(u"truncate table BIG_TABLE");
        if (!RunTool(VELMO_IMP, "parfile=" + s.Folder() + "/imp.par")) state.SkipWithError("import failed");
    }
    if (s.Count(u"BIG_TABLE") != kRows) state.SkipWithError("rows lost");
    state.counters["dump_MB"] = static_cast<double>(std::filesystem::file_size(s.Dump())) / 1e6;
}

void BM_PlainCopy(benchmark::State& state) {
    DumpStore& s = Store();
    const DumpValueKind kinds[] = {DumpValueKind::Number, DumpValueKind::Text,         DumpValueKind::Text,
                                   DumpValueKind::Number, DumpValueKind::BinaryDouble, DumpValueKind::Date};
    for (auto _ : state) {
        s.Exec(u"truncate table BIG_COPY");
        DbConnection& db = s.Db();
        db.BeginTrans();
        // The rows are read first, so the writes run alone as the import's do.
        std::vector<std::string> rows;
        {
            DbQuery read(db);
            read.SQL.Add(u"select ID, CODE, NAME, AMOUNT, TO_CHAR(RATE), MADE_ON from BIG_TABLE");
            read.Open();
            std::u16string text;
            std::string sql;
            while (!read.Eof()) {
                sql = "insert into BIG_COPY (ID, CODE, NAME, AMOUNT, RATE, MADE_ON) values (";
                for (int i = 0; i < 6; ++i) {
                    const DbField f = read.Field(i);
                    std::optional<std::string> v;
                    if (!f.IsNull()) {
                        f.TextInto(text);
                        v = U16ToUtf8(text);
                    }
                    if (i) sql += ", ";
                    sql += DumpValueLiteral(kinds[i], v).value_or("NULL");
                }
                rows.push_back(sql + ")");
                read.Next();
            }
        }
        DbQuery write(db);
        for (const std::string& sql : rows) {
            write.SQL.Clear();
            write.SQL.Add(Utf8ToU16(sql));
            write.ExecSQL();
        }
        db.CommitTrans();
    }
    if (s.Count(u"BIG_COPY") != kRows) state.SkipWithError("rows lost");
}

BENCHMARK(BM_DumpRestore)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Store();
    RatioReporter reporter({{"dump and restore / plain copy, 100,000 rows", "BM_DumpRestore/iterations:3",
                             "BM_PlainCopy/iterations:3", 2.5}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

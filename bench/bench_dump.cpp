// A table's dump and its restore through the embedded store's export and
// import tools, each timed on its own with its process start, at 100,000 and
// 1,000,000 rows: velmo_exp writes the table to a dump, velmo_imp replaces the
// table's rows with the dump's (table_exists_action=truncate, as the program
// starts it). One run prints, per size, the restore over the dump (goal: at
// most 3), and the 1,000,000-row restore over the 100,000-row one (linear:
// about 10, goal at most 12). Beside them, a plain copy of the 100,000 rows
// through the client layer in one transaction (each row one INSERT of its
// literals), the cost of the obvious way.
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

constexpr int kSmall = 100'000;
constexpr int kLarge = 1'000'000;
constexpr char kShape[] =
    " (ID NUMBER(10) CONSTRAINT PK_%s PRIMARY KEY, CODE VARCHAR2(10) NOT NULL, NAME VARCHAR2(40), "
    "AMOUNT NUMBER(12,2), RATE BINARY_DOUBLE, MADE_ON DATE)";

std::string TableOf(int rows) { return "ROWS_" + std::to_string(rows); }

class DumpStore : public BenchStoreFolder {
public:
    DumpStore() : BenchStoreFolder("velmo-benchdump") {
        // The tools read the services file of the user's configuration folder.
        const std::string config = Folder() + "/config";
        std::filesystem::create_directories(config + "/Mirtal/Velmo");
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        RegisterNetService(DefaultNetServicesPath(), u"BENCH", NetService{"embedded", StorePath()});
        Connect(db_);
        for (const std::string& name : {TableOf(kSmall), TableOf(kLarge), std::string("PLAIN_COPY")}) {
            char sql[512];
            std::snprintf(sql, sizeof sql, kShape, name.c_str());
            Exec(u"create table " + Utf8ToU16(name) + Utf8ToU16(sql));
        }
        for (int rows : {kSmall, kLarge}) {
            const std::string insert = "INSERT INTO " + TableOf(rows) + " VALUES (?1, ?2, ?3, ?4, ?5, ?6)";
            FillRows(insert.c_str(), rows, BindSheetRow);
            const std::string logon = "userid=BENCH/\"" + std::string(kPassword) + "\"@BENCH\nfile=" + Dump(rows) +
                                      "\ntables=(\"" + TableOf(rows) + "\")\n";
            std::ofstream(ParFile("exp", rows)) << logon << "rows=y\nlog=" << Folder() << "/exp.log\n";
            std::ofstream(ParFile("imp", rows)) << logon << "fromuser=BENCH\ntouser=BENCH\nignore=y\n"
                                                << "table_exists_action=truncate\nlog=" << Folder() << "/imp.log\n";
        }
    }

    void Exec(const std::u16string& sql) {
        DbQuery q(db_);
        q.SQL.Add(sql);
        q.ExecSQL();
    }
    std::int64_t Count(const std::string& table) {
        DbQuery q(db_);
        q.SQL.Add(u"select count(*) from " + Utf8ToU16(table));
        q.Open();
        return q.Field(0).AsInteger();
    }
    std::string Dump(int rows) const { return Folder() + "/" + TableOf(rows) + ".dmp"; }
    std::string ParFile(const char* tool, int rows) const {
        return Folder() + "/" + tool + "_" + std::to_string(rows) + ".par";
    }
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

void BM_Dump(benchmark::State& state) {
    DumpStore& s = Store();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state)
        if (!RunTool(VELMO_EXP, "parfile=" + s.ParFile("exp", rows))) state.SkipWithError("export failed");
    state.counters["dump_MB"] = static_cast<double>(std::filesystem::file_size(s.Dump(rows))) / 1e6;
}

void BM_Restore(benchmark::State& state) {
    DumpStore& s = Store();
    const int rows = static_cast<int>(state.range(0));
    // A restore run alone (a filter) makes its dump first.
    if (!std::filesystem::exists(s.Dump(rows)) && !RunTool(VELMO_EXP, "parfile=" + s.ParFile("exp", rows)))
        state.SkipWithError("export failed");
    for (auto _ : state)
        if (!RunTool(VELMO_IMP, "parfile=" + s.ParFile("imp", rows))) state.SkipWithError("import failed");
    if (s.Count(TableOf(rows)) != rows) state.SkipWithError("rows lost");
}

void BM_PlainCopy(benchmark::State& state) {
    DumpStore& s = Store();
    const DumpValueKind kinds[] = {DumpValueKind::Number, DumpValueKind::Text,         DumpValueKind::Text,
                                   DumpValueKind::Number, DumpValueKind::BinaryDouble, DumpValueKind::Date};
    for (auto _ : state) {
        s.Exec(u"truncate table PLAIN_COPY");
        DbConnection& db = s.Db();
        db.BeginTrans();
        // The rows are read first, so the writes run alone as the import's do.
        std::vector<std::string> rows;
        {
            DbQuery read(db);
            read.SQL.Add(u"select ID, CODE, NAME, AMOUNT, TO_CHAR(RATE), MADE_ON from " + Utf8ToU16(TableOf(kSmall)));
            read.Open();
            std::u16string text;
            std::string sql;
            while (!read.Eof()) {
                sql = "insert into PLAIN_COPY (ID, CODE, NAME, AMOUNT, RATE, MADE_ON) values (";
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
    if (s.Count("PLAIN_COPY") != kSmall) state.SkipWithError("rows lost");
}

BENCHMARK(BM_Dump)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Restore)->Arg(kSmall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Dump)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Restore)->Arg(kLarge)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(1);

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Store();
    RatioReporter reporter({
        {"restore / dump, 100,000 rows", "BM_Restore/100000/iterations:3", "BM_Dump/100000/iterations:3", 3.0},
        {"restore / dump, 1,000,000 rows", "BM_Restore/1000000/iterations:1", "BM_Dump/1000000/iterations:1", 3.0},
        {"restore 1,000,000 / 100,000 rows", "BM_Restore/1000000/iterations:1", "BM_Restore/100000/iterations:3", 12.0},
        {"restore / plain copy, 100,000 rows", "BM_Restore/100000/iterations:3", "BM_PlainCopy/iterations:1", 1.0},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The library prints the load at the start; a long run's load changes.
    std::printf("load average at the end: %s\n", LoadAverage().c_str());
    benchmark::Shutdown();
    return 0;
}

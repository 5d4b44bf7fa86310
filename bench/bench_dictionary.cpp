// Dictionary reads of the embedded store against SQLite's own catalogue, in
// the same run:
//  - the object list of the table tab (decode, USER_OBJECTS and
//    USER_TAB_COMMENTS joined with (+)) on a schema of 20,000 objects, read
//    through the client, against "select name, type, tbl_name from
//    sqlite_schema order by name" on a plain SQLite file of 20,000 tables;
//  - the column dictionary (USER_TAB_COLUMNS with its primary-key subquery)
//    of a 300-column table, against "select * from pragma_table_info(...)"
//    of the same table in plain SQLite.
// The summary at the end gives both times and their ratio (goal: at most 5).
#include "dbclient/ConnString.h"
#include "dbclient/DbClient.h"
#include "dbclient/NetServices.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraCatalog.h"
#include "orastore/OraStore.h"
#include "orastore/SqliteUtil.h"
#include "platform/Text.h"

#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include "BenchStore.h"
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int kObjects = 20'000;
constexpr int kColumns = 300;
constexpr const char* kPassword = BenchStoreFolder::kPassword;

const char16_t* const kObjectList =
    u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'TABLE',0,'VIEW',1,'SYNONYM',2,99) as TYPE_NO  ,cm.COMMENTS  from "
    u"USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('TABLE','VIEW','SYNONYM')   and "
    u"cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ";

const char16_t* const kColumnQuery =
    u"select tb.*, pk.COLUMN_NAME as PK_UMU   from USER_TAB_COLUMNS tb  , (SELECT ucc.COLUMN_NAME       FROM "
    u"USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc      WHERE ucc.TABLE_NAME = 'WIDE'        AND uc.CONSTRAINT_NAME = "
    u"ucc.CONSTRAINT_NAME       AND uc.CONSTRAINT_TYPE = 'P'       GROUP BY ucc.COLUMN_NAME    ) pk  where "
    u"tb.TABLE_NAME = 'WIDE'    and pk.COLUMN_NAME(+) = tb.COLUMN_NAME order by tb.TABLE_NAME, tb.COLUMN_ID ";

// The CREATE TABLE text of the wide table: numbers, texts and dates in turn,
// a two-column primary key.
std::string WideTableSql() {
    std::string sql = "create table WIDE (";
    for (int i = 1; i <= kColumns; ++i) {
        char buf[48];
        const char* type = i % 3 == 0 ? "date" : i % 3 == 1 ? "number(10,2)" : "varchar2(40)";
        std::snprintf(buf, sizeof buf, "%sCOL_%03d %s", i > 1 ? ", " : "", i, type);
        sql += buf;
    }
    return sql + ", constraint PK_WIDE primary key (COL_001, COL_002))";
}

// The store (one user, 20,000 objects and the wide table) and a plain SQLite
// file with 20,000 tables and the same wide table, made once per run in a
// temporary folder and removed at exit.
class BenchStores : public BenchStoreFolder {
public:
    BenchStores() : BenchStoreFolder("velmo-bench") {
        plain_ = Folder() + "/plain.db";
        {
            DbConnection c;
            Connect(c);
            DbQuery q(c);
            q.SQL.Add(Utf8ToU16(WideTableSql()));
            q.ExecSQL();
        }
        FillCatalog();
        FillPlain();
    }
    const std::string& Plain() const { return plain_; }

private:
    // The object list reads only the catalog, so the objects are written
    // there directly: tables (every other one with a comment), views and
    // synonyms, 20,000 in all with the wide table.
    void FillCatalog() const {
        SqliteHandle cat = OpenStoreCatalog(StorePath());
        SqlExec(cat.get(), "BEGIN");
        SqlStmt obj(cat.get(), R"(INSERT INTO "VELMO$CAT"."VELMO$OBJECTS" (OWNER, OBJECT_NAME, OBJECT_TYPE, CREATED, LAST_DDL_TIME)
                                 VALUES ('BENCH', ?1, ?2, '2024-01-01 00:00:00', '2024-01-01 00:00:00'))");
        SqlStmt com(cat.get(), R"(INSERT INTO "VELMO$CAT"."VELMO$TAB_COMMENTS" (OWNER, TABLE_NAME, TABLE_TYPE, COMMENTS)
                                 VALUES ('BENCH', ?1, ?2, ?3))");
        for (int i = 1; i < kObjects; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "OBJ_%05d", i);
            const char* type = i % 10 == 8 ? "VIEW" : i % 10 == 9 ? "SYNONYM" : "TABLE";
            obj.Reset();
            obj.Bind(1, name).Bind(2, type);
            obj.Run();
            if (std::string_view(type) == "SYNONYM") continue;
            // Every table and view has its comment row, as the definitions make it.
            com.Reset();
            com.Bind(1, name).Bind(2, type);
            if (i % 2 == 0) com.Bind(3, std::string("テーブル ") + name); else com.BindNull(3);
            com.Run();
        }
        SqlExec(cat.get(), "COMMIT");
    }

    void FillPlain() const {
        SqliteHandle db = OpenSqliteFile(plain_, true, "cannot make the plain file");
        SqlExec(db.get(), "BEGIN");
        for (int i = 1; i < kObjects; ++i) {
            char sql[80];
            std::snprintf(sql, sizeof sql, "CREATE TABLE OBJ_%05d (A NUMBER)", i);
            SqlExec(db.get(), sql);
        }
        SqlExec(db.get(), WideTableSql());
        SqlExec(db.get(), "COMMIT");
    }

    std::string plain_;
};

BenchStores& Stores() {
    static BenchStores stores;
    return stores;
}

// A query through the client, every field read as text as the program does.
void ClientRead(benchmark::State& state, const char16_t* sql) {
    DbConnection c;
    Stores().Connect(c);
    DbQuery q(c);
    q.SQL.Add(sql);
    for (auto _ : state) {
        std::size_t chars = 0, rows = 0;
        std::u16string text;
        for (q.Open(); !q.Eof(); q.Next()) {
            for (int i = 0; i < q.FieldCount(); ++i) {
                q.Field(i).TextInto(text);
                chars += text.size() + 1;
            }
            ++rows;
        }
        q.Close();
        benchmark::DoNotOptimize(chars);
        state.counters["rows"] = static_cast<double>(rows);
    }
}

void PlainRead(benchmark::State& state, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Stores().Plain().c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        std::size_t bytes = 0, rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const unsigned char* text = sqlite3_column_text(stmt, i);
                bytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)) + (text ? 1 : 0);
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
        state.counters["rows"] = static_cast<double>(rows);
    }
    sqlite3_close(db);
}

void BM_ObjectList(benchmark::State& state) { ClientRead(state, kObjectList); }
void BM_SqliteSchema(benchmark::State& state) {
    PlainRead(state, "select name, type, tbl_name from sqlite_schema order by name");
}
void BM_ColumnDictionary(benchmark::State& state) { ClientRead(state, kColumnQuery); }
void BM_PragmaTableInfo(benchmark::State& state) { PlainRead(state, "select * from pragma_table_info('WIDE')"); }

BENCHMARK(BM_ObjectList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteSchema)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnDictionary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PragmaTableInfo)->Unit(benchmark::kMicrosecond);

// Console output plus a summary of the two ratios.
class SummaryReporter : public TimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto line = [&](const char* what, const char* ours, const char* theirs) {
            const double a = seconds_[ours], b = seconds_[theirs];
            if (a <= 0 || b <= 0) return;
            std::printf("%-44s %9.3f ms, SQLite's catalogue %9.3f ms, ratio %.2f (goal <= 5.00)\n", what, a * 1000,
                        b * 1000, a / b);
        };
        std::printf("\n");
        line("object list, 20,000 objects", "BM_ObjectList", "BM_SqliteSchema");
        line("column dictionary, 300 columns", "BM_ColumnDictionary", "BM_PragmaTableInfo");
    }
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    benchmark::Initialize(&argc, argv);
    Stores();  // build both before any timing
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

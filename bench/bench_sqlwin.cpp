// The SQL window's two heavy commands against their floors, in one run:
// - "DB実行" of a script of 10,000 INSERT statements (the whole registration:
//   line checks, analysis, the saved file, the run statement by statement in
//   one transaction) against the same statements sent through the client in
//   one transaction (goal: at most 1.5 times);
// - "SQL整形の実行" of a 10,000-line script (the undo copy, the formatter,
//   the memo refilled) against the formatter alone (goal: at most 2 times).
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "BenchWorkStore.h"
#include "db/DB_Main.h"
#include "dbclient/OdbcProvider.h"
#include "files/MyPath.h"
#include "platform/FormText.h"
#include "orastore/EmbeddedProvider.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sql/CMySqlAnalyze.h"
#include "sqlwin/F_Sql.h"

namespace {

constexpr int kStatements = 10'000;
constexpr int kFormatLines = 10'000;


class SqlWinStore : public BenchWorkStore {
public:
    SqlWinStore() : BenchWorkStore("velmo-sqlwin") {
        DbConnection c;
        Connect(c);
        DbQuery q(c);
        q.SQL.Add(u"create table BENCH_T (ID number(10), NAME varchar2(40))");
        q.ExecSQL();
    }
};

SqlWinStore& Store() {
    static SqlWinStore store;
    return store;
}

std::vector<std::u16string> InsertStatements() {
    std::vector<std::u16string> out;
    out.reserve(kStatements);
    for (int i = 1; i <= kStatements; ++i) {
        const std::u16string n = IntToU16(i);
        out.push_back(u"insert into BENCH_T (ID, NAME) values (" + n + u", 'name " + n + u"')");
    }
    return out;
}

std::u16string InsertScript() {
    std::u16string text;
    for (const std::u16string& s : InsertStatements()) text += s + u";\n";
    return text;
}

// Five-line SELECTs up to 10,000 lines.
std::u16string FormatScript() {
    std::u16string text;
    for (int i = 0; i < kFormatLines / 5; ++i) {
        const std::u16string n = IntToU16(i);
        text += u"select ID, NAME, (select count(*) from BENCH_T b where b.ID < a.ID) CNT\n"
                u"from BENCH_T a\n"
                u"where ID = " + n + u" and NAME in ('x', 'y')\n"
                u"group by ID, NAME having count(*) > 0\n"
                u"order by ID;\n";
    }
    return text;
}

void ClearTable() {
    if (DB->ExecSQL(u"delete from BENCH_T") != 0) std::exit(1);
}

void BM_ClientScript(benchmark::State& state) {
    const std::vector<std::u16string> statements = InsertStatements();
    for (auto _ : state) {
        DbQuery q(DB->dbConnection);
        DB->dbConnection.BeginTrans();
        for (const std::u16string& s : statements) {
            q.SQL.Clear();
            q.SQL.Add(s);
            q.ExecSQL();
            q.Close();
        }
        DB->dbConnection.CommitTrans();
        state.PauseTiming();
        ClearTable();
        state.ResumeTiming();
    }
}

void BM_WindowRun(benchmark::State& state) {
    const QString script = QStr(InsertScript());
    for (auto _ : state) {
        state.PauseTiming();
        frmSql->SetNewFlag(false);
        frmSql->SetKeepText(true);
        frmSql->SetSqlName(u"BENCH");
        frmSql->SetFileName(u"BENCH");
        frmSql->SetSaveFlag(true);
        frmSql->SetSqlKind(SqlKind::NotRun);
        frmSql->txt_Sql->setPlainText(script);
        frmSql->show();
        frmSql->txt_Sql->setPlainText(script);  // the stored copy read by the show is replaced
        state.ResumeTiming();
        frmSql->RegistSql(1);
        state.PauseTiming();
        if (frmSql->isVisible()) state.SkipWithError("the run failed");
        ClearTable();
        state.ResumeTiming();
    }
}

void BM_FormatterAlone(benchmark::State& state) {
    const std::u16string script = FormatScript();
    for (auto _ : state) {
        CMySqlAnalyze analyzer;
        analyzer.SetText(script, 1);
        analyzer.Reset();
        std::vector<std::u16string> lines;
        while (const std::optional<std::u16string_view> line = analyzer.NextFormatLine()) lines.emplace_back(*line);
        benchmark::DoNotOptimize(lines.data());
        state.counters["lines"] = static_cast<double>(lines.size());
    }
}

// The formatter and the memo's own refill with its output: what the window
// cannot do without, to show what the window adds beyond it.
void BM_FormatterAndMemo(benchmark::State& state) {
    const std::u16string script = FormatScript();
    frmSql->show();
    for (auto _ : state) {
        CMySqlAnalyze analyzer;
        analyzer.SetText(script, 1);
        analyzer.Reset();
        std::u16string text;
        while (const std::optional<std::u16string_view> line = analyzer.NextFormatLine()) text.append(*line).push_back(u'\n');
        frmSql->txt_Sql->setPlainText(QStr(text));
    }
    frmSql->hide();
}

void BM_WindowFormat(benchmark::State& state) {
    const QString script = QStr(FormatScript());
    frmSql->SetNewFlag(true);
    frmSql->SetKeepText(true);
    frmSql->show();
    for (auto _ : state) {
        state.PauseTiming();
        frmSql->txt_Sql->setPlainText(script);
        state.ResumeTiming();
        frmSql->mnuEditSeikeiRunClick();
        state.PauseTiming();
        state.counters["lines"] = frmSql->txt_Sql->document()->blockCount();
        state.ResumeTiming();
    }
    frmSql->hide();
}

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ScriptedAnswerer boxes;  // the run's question is answered Yes
    benchmark::Initialize(&argc, argv);
    Store();
    MyGlobal = std::make_unique<CMyGlobal>();
    DB = std::make_unique<TDB>();
    Store().Login(*DB);
    auto sql = std::make_unique<TfrmSql>();
    frmSql = sql.get();

    for (auto* b : {benchmark::RegisterBenchmark("BM_ClientScript", BM_ClientScript),
                    benchmark::RegisterBenchmark("BM_WindowRun", BM_WindowRun),
                    benchmark::RegisterBenchmark("BM_FormatterAlone", BM_FormatterAlone),
                    benchmark::RegisterBenchmark("BM_FormatterAndMemo", BM_FormatterAndMemo),
                    benchmark::RegisterBenchmark("BM_WindowFormat", BM_WindowFormat)})
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
    RatioReporter reporter({
        {"DB実行, 10,000 INSERTs / client", "BM_WindowRun/iterations:3/real_time",
         "BM_ClientScript/iterations:3/real_time", 1.5},
        {"SQL整形の実行, 10,000 lines / formatter", "BM_WindowFormat/iterations:3/real_time",
         "BM_FormatterAlone/iterations:3/real_time", 2.0},
        {"SQL整形の実行 / formatter + memo refill", "BM_WindowFormat/iterations:3/real_time",
         "BM_FormatterAndMemo/iterations:3/real_time", 1.5},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    frmSql = nullptr;
    sql.reset();
    DB.reset();
    MyGlobal.reset();
    return 0;
}

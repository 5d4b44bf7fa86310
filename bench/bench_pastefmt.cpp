// The formatted paste of the SQL and filter windows: TfrmMain::PasteFmt of
// 1,000 and of 100,000 short clipboard lines into an empty memo, from the
// clipboard read to the memo's text. The paste should grow with the text,
// not faster (goal: 100,000 lines at most 120 times 1,000 lines). The items
// go into the memo as one insert; BM_PasteFmtText times the making of the
// items alone, BM_TextDocInsert the same items going into an empty text
// document (the memo's own kind) with nothing of the paste around it: the
// least any insert into a memo can cost. The last summary line divides the
// paste's growth by the document's, so that what the paste adds shows apart
// from what the text document itself costs per line as it grows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdio>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "BenchStore.h"
#include "main/F_Main.h"
#include "platform/FormText.h"
#include "sql/PasteFmt.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

// Lines such as "C00123" (800,000 characters for 100,000 lines, below the
// paste's limit), one per clipboard line.
std::u16string MakeLines(int n) {
    std::u16string text;
    text.reserve(static_cast<std::size_t>(n) * 8);
    for (int i = 0; i < n; ++i) {
        const std::u16string number = IntToU16(i);
        text.push_back(u'C');
        text.append(number.size() < 5 ? 5 - number.size() : 0, u'0');
        text.append(number);
        text.append(u"\r\n");
    }
    return text;
}

class BenchWorld {
public:
    BenchWorld() : folder_("velmo-bench-pastefmt", false) {
        std::filesystem::create_directories(folder_.Folder() + "/bin");
        window_ = std::make_unique<TfrmMain>(nullptr, Utf8ToU16(folder_.Folder() + "/bin/Velmo"));
    }
    ~BenchWorld() {
        window_.reset();
        MyGlobal.reset();
    }
    TfrmMain& Window() { return *window_; }

private:
    BenchStoreFolder folder_;
    std::unique_ptr<TfrmMain> window_;
};

void BM_PasteFmt(benchmark::State& state, BenchWorld* world) {
    const int lines = static_cast<int>(state.range(0));
    SetClipboardText(MakeLines(lines));
    QPlainTextEdit memo;
    memo.setLineWrapMode(QPlainTextEdit::NoWrap);  // as the SQL window's memo
    for (auto _ : state) {
        state.PauseTiming();
        memo.clear();
        state.ResumeTiming();
        world->Window().PasteFmt(&memo, 0);
    }
    if (memo.blockCount() != lines + 1) std::fprintf(stderr, "bench_pastefmt: %d lines pasted\n", memo.blockCount() - 1);
    state.counters["lines"] = lines;
}

void BM_TextDocInsert(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const QString items = QStr(MakePasteFmtText(MakeLines(lines), true));
    int blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<QTextDocument>();
        document->setDocumentLayout(new QPlainTextDocumentLayout(document.get()));
        state.ResumeTiming();
        QTextCursor(document.get()).insertText(items);
        state.PauseTiming();
        blocks = document->blockCount();
        document.reset();
        state.ResumeTiming();
    }
    if (blocks != lines + 1) std::fprintf(stderr, "bench_pastefmt: %d lines inserted\n", blocks - 1);
    state.counters["lines"] = lines;
}

void BM_PasteFmtText(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::u16string text = MakeLines(lines);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::u16string items = MakePasteFmtText(text, true);
        size = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["chars"] = static_cast<double>(size);
}

// The ratio lines, then the paste's growth over the bare document's growth.
class PasteFmtReporter : public RatioReporter {
public:
    using RatioReporter::RatioReporter;
    void Finalize() override {
        RatioReporter::Finalize();
        const double p1 = Time("BM_PasteFmt/1000"), p2 = Time("BM_PasteFmt/100000");
        const double d1 = Time("BM_TextDocInsert/1000"), d2 = Time("BM_TextDocInsert/100000");
        if (p1 <= 0 || p2 <= 0 || d1 <= 0 || d2 <= 0) return;
        const double paste = p2 / p1, document = d2 / d1;
        std::printf("%-44s %10.2f    / %10.2f    = %5.2f (1.0: grows as the document)\n", "paste growth / document growth", paste,
                    document, paste / document);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchWorld world;
    benchmark::RegisterBenchmark("BM_PasteFmt", BM_PasteFmt, &world)
        ->Arg(1'000)
        ->Arg(100'000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_TextDocInsert", BM_TextDocInsert)
        ->Arg(1'000)
        ->Arg(100'000)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PasteFmtText", BM_PasteFmtText)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMicrosecond);
    PasteFmtReporter reporter({{"paste, 100,000 / 1,000 lines", "BM_PasteFmt/100000", "BM_PasteFmt/1000", 120.0},
                               {"bare document, 100,000 / 1,000 lines", "BM_TextDocInsert/100000", "BM_TextDocInsert/1000", 120.0},
                               {"items only, 100,000 / 1,000 lines", "BM_PasteFmtText/100000", "BM_PasteFmtText/1000", 120.0}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

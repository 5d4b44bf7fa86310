// One typed character in the cell editor: CharInput with its redraw of the
// box and the caret step, in the middle of a one-line value of 4,000
// characters against the same in a value of 40. A keystroke should cost by
// what the box shows, not by the value's length (goal: at most 2 times).
#include <benchmark/benchmark.h>

#include "BenchRatio.h"

#include <QApplication>
#include <cstdio>
#include <map>
#include <string>

#include "platform/PaintBox.h"
#include "sheet/CMyEdit.h"

namespace {

constexpr int kCellW = 100, kRowH = 18;
constexpr int kTypedPerStart = 20;  // characters typed before the value is set up again

// A value of half-width and full-width characters.
std::u16string MakeValue(int length) {
    const std::u16string pattern = u"データ0123abc";
    std::u16string text;
    while (static_cast<int>(text.size()) < length) text += pattern;
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// The editor on a pane, wired as the data window wires it.
class EditBench {
public:
    explicit EditBench(int length) : value_(MakeValue(length)) {
        pane_.resize(800, 200);
        pane_.OnPaint = [this](Canvas& dc) {
            dc.FillRect(0, 0, 800, 200, 0xFFFFFF);
            edit_.Paint();
        };
        pane_.OnKeyDown = [this](int key, int shift) { edit_.KeyDown(key, shift); };
        edit_.Model().SendKeyDown = pane_.OnKeyDown;
        edit_.Init(&pane_);
        pane_.grab();
        Start();
    }
    // The value again, with the caret in its middle.
    void Start() {
        edit_.EndEdit();
        edit_.BeginEdit(10, 20, kCellW - 1, kRowH, kCellW - 1, kRowH, value_, 0, 0);
        edit_.Model().PlaceCaret(static_cast<int>(value_.size()) / 2);
    }
    CMyEdit& Edit() { return edit_; }

private:
    std::u16string value_;
    PaintBox pane_;
    CMyEdit edit_;
};

void BM_TypeChar(benchmark::State& state) {
    EditBench bench(static_cast<int>(state.range(0)));
    int typed = 0;
    for (auto _ : state) {
        bench.Edit().CharInput(u'x');
        if (++typed == kTypedPerStart) {
            state.PauseTiming();
            bench.Start();
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["length"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TypeChar)->Arg(40)->Arg(4000)->Unit(benchmark::kMicrosecond);

// Console output plus the ratio of this run against its goal.
class SummaryReporter : public TimesReporter {
public:
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double x = seconds_["BM_TypeChar/4000"], y = seconds_["BM_TypeChar/40"];
        if (x <= 0 || y <= 0) return;
        std::printf("\n%-40s %8.2f us / %8.2f us = %5.2f (goal <= 2.0)\n", "keystroke, 4,000 / 40 characters", x * 1e6,
                    y * 1e6, x / y);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

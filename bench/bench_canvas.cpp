// Painting cost of a self-drawn pane through the GDI-style canvas: one full
// sheet-like paint (header, row labels, cells with fills and text, grid
// lines), and one XOR cursor frame drawn and removed outside the paint.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <string>

#include "platform/Paint.h"

namespace {

constexpr int kWidth = 1280, kHeight = 800, kRowHeight = 18, kColWidth = 80, kHeader = 20;

void PaintSheet(Canvas& dc, const std::u16string& cellText) {
    dc.SetBkMode(BkMode::Transparent);
    dc.SetPen(0x7D7D7D);
    dc.FillRect(0, 0, kWidth, kHeader, 0xC8C8C8);
    for (int x = 40; x < kWidth; x += kColWidth) dc.TextOut(x + 3, 3, u"COLUMN_NAME");
    int rows = 0;
    for (int y = kHeader; y < kHeight; y += kRowHeight, ++rows) {
        dc.FillRect(0, y, 40, kRowHeight, 0xC8C8C8);
        dc.TextOut(3, y + 1, std::u16string(u"12345").substr(0, 1 + rows % 5));
        for (int x = 40; x < kWidth; x += kColWidth) {
            dc.FillRect(x, y, kColWidth - 1, kRowHeight - 1, 0xFFFFFF);
            dc.TextOut(x + 2, y + 1, cellText);
        }
        dc.MoveTo(0, y + kRowHeight - 1);
        dc.LineTo(kWidth, y + kRowHeight - 1);
    }
    for (int x = 40; x < kWidth; x += kColWidth) {
        dc.MoveTo(x - 1, kHeader);
        dc.LineTo(x - 1, kHeight);
    }
}

void BM_PaintSheet(benchmark::State& state) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const std::u16string text = state.range(0) ? u"東京都千代田区" : u"SCOTT.EMP";
    for (auto _ : state) {
        Canvas dc(image);
        PaintSheet(dc, text);
    }
    const int cells = ((kHeight - kHeader + kRowHeight - 1) / kRowHeight) * ((kWidth - 40 + kColWidth - 1) / kColWidth);
    state.counters["cells"] = cells;
    state.counters["time_per_cell"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_PaintSheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_XorCursorFrame(benchmark::State& state) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {  // draw, then remove
            Canvas dc(image);
            dc.SetPenMode(PenMode::Xor);
            dc.SetPen(0x0000FF);
            dc.Polyline({{200, 100}, {280, 100}, {280, 118}, {200, 118}, {200, 100}});
            dc.Polyline({{198, 99}, {278, 99}, {278, 116}, {198, 116}, {198, 99}});
        }
    }
}
BENCHMARK(BM_XorCursorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The data sheet pays for what it shows, not for what the record set holds:
// a full repaint with the header, one page down (the key and the repaint
// that follows it) and a cursor move by XOR, each on generated record sets
// of 1,000 and 1,000,000 rows by 10 columns (no database), on a
// 1280 x 800 pane. The ratios of the large set to the small one end the run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <map>
#include <memory>
#include <string>

#include "BenchRatio.h"
#include "model/CMyDB.h"
#include "model/MyField.h"
#include "platform/Input.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "sheet/CMyDBDraw.h"

namespace {

constexpr int kSmall = 1000, kLarge = 1000000;
constexpr int kCols = 10;
constexpr int kWidth = 1280, kHeight = 800;

// 5 numbers, 4 ASCII texts and 1 Japanese text per row, as bench_recordset.
std::unique_ptr<CMyDB> MakeRecordSet(int rows) {
    auto db = std::make_unique<CMyDB>();
    CMyField fields;
    for (int c = 0; c < kCols; ++c) {
        FIELD_REC f{};
        f.SetName(u"COLUMN_" + IntToU16(c));
        f.type = c < 5 ? FIELD_NUMBER : FIELD_TEXT;
        f.inputMax = 40;
        f.dataLen = 40;
        f.width = 110;
        fields.Add(f);
    }
    db->SetFields(fields);
    for (int r = 0; r < rows; ++r) {
        db->NewRow();
        for (int c = 0; c < 5; ++c) db->SetValue(c, IntToU16(static_cast<long long>(r) * 7 + c));
        for (int c = 5; c < 9; ++c) db->SetValue(c, u"TEXT_" + IntToU16(r % 9973) + u"_" + IntToU16(c));
        db->SetValue(9, u"東京都千代田区" + IntToU16(r % 100));
        db->StoreRow();
    }
    return db;
}

CMyDB& RecordSet(int rows) {
    static std::map<int, std::unique_ptr<CMyDB>> sets;
    std::unique_ptr<CMyDB>& db = sets[rows];
    if (!db) db = MakeRecordSet(rows);
    return *db;
}

// A sheet bound to the record set on a pane of its own, the view in the middle.
struct SheetOnPane {
    explicit SheetOnPane(int rows) {
        pane.resize(kWidth, kHeight);
        sheet.Init(&pane, 0, 0, kWidth, kHeight);
        sheet.SetDB(0, &RecordSet(rows), 0, 1);
        middle = rows / 2;
        View(middle, middle);
    }
    void View(int cursorRow, int topRow) {
        DATA_TAB_REC rec{};
        rec.curRow = cursorRow;
        rec.topRow = topRow;
        sheet.SetState(rec);
        Canvas dc = pane.GetCanvas();
        sheet.Paint(dc, 0, topRow, 1);
    }
    PaintBox pane;
    CMyDBDraw sheet;
    int middle = 0;
};

void BM_FullRepaint(benchmark::State& state) {
    SheetOnPane s(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Canvas dc = s.pane.GetCanvas();
        s.sheet.Paint(dc, 0, s.middle, 1);
    }
}
BENCHMARK(BM_FullRepaint)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// PgDn from the last row of the page scrolls one page; the window then
// repaints. The cursor stays on the page's last row, so every PgDn scrolls;
// after eight pages the view goes back to the middle (the state only, no
// paint), for both sizes alike.
void BM_PageDown(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    SheetOnPane s(rows);
    const int page = s.sheet.GetPageRows();
    auto restart = [&] {
        DATA_TAB_REC rec{};
        rec.curRow = s.middle + page - 1;
        rec.topRow = s.middle;
        s.sheet.SetState(rec);
    };
    restart();
    for (auto _ : state) {
        if (s.sheet.GetCurRow() >= s.middle + 8 * page) restart();
        const MOVE_REC& m = s.sheet.KeyDown(VK_NEXT, 0);
        Canvas dc = s.pane.GetCanvas();
        s.sheet.Paint(dc, m.leftCol, m.topRow, 1);
    }
}
BENCHMARK(BM_PageDown)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMillisecond);

// Down and Up inside the page: the frame moves by XOR, nothing is repainted.
void BM_CursorMove(benchmark::State& state) {
    SheetOnPane s(static_cast<int>(state.range(0)));
    s.View(s.middle + 5, s.middle);
    bool down = true;
    for (auto _ : state) {
        s.sheet.KeyDown(down ? VK_DOWN : VK_UP, 0);
        down = !down;
    }
}
BENCHMARK(BM_CursorMove)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RecordSet(kSmall);  // both record sets made before any timing
    RecordSet(kLarge);
    const std::string small = "/" + std::to_string(kSmall), large = "/" + std::to_string(kLarge);
    RatioReporter reporter({
        {"full repaint, 1,000,000 / 1,000 rows", "BM_FullRepaint" + large, "BM_FullRepaint" + small, 1.2},
        {"page down, 1,000,000 / 1,000 rows", "BM_PageDown" + large, "BM_PageDown" + small, 1.2},
        {"cursor move, 1,000,000 / 1,000 rows", "BM_CursorMove" + large, "BM_CursorMove" + small, 1.2},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

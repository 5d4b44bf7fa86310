// Record set on 1,000,000 rows of 10 text and number columns: fill through
// the edit buffer, read every cell, sort by two keys, export to a file (and,
// for comparison, the same bytes written with one buffered write).
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "model/CMyDB.h"
#include "platform/CMyFile.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace {

constexpr int kRows = 1'000'000;
constexpr int kColumns = 10;

// Scrambles the bits of x so that neighbouring row numbers give unrelated values; the same i
// always gives the same h, so every run and every benchmark builds identical rows.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Writes the decimal digits of v, padded with leading zeros to minDigits. The digits go into buf
// lowest first and are then appended in reverse; for example, v = 7 with minDigits = 2 fills buf
// with "7", "0" and appends "07". Callers here pass at most 8 for minDigits.
void AppendNumber(std::u16string& s, std::uint64_t v, int minDigits = 1) {
    char16_t buf[24];
    int n = 0;
    do {
        buf[n++] = static_cast<char16_t>(u'0' + v % 10);
        v /= 10;
    } while (v || n < minDigits);
    while (n) s += buf[--n];
}

// The ten values of row i: ID, CODE, NAME, NAME_KANA (Japanese), AMOUNT,
// QTY, STATUS, BIG_NO, MAIL, RATE. Columns 0, 4, 5, 7 and 9 are numbers.
class RowMaker {
public:
    // Every value is derived from the one hash h of i, each column from its own shift of h. All
    // ten strings are cleared first because most are built with +=; STATUS and MAIL are assigned
    // whole.
    void Make(int i) {
        std::uint64_t h = Mix(static_cast<std::uint64_t>(i));
        for (auto& v : v_) v.clear();
        AppendNumber(v_[0], i + 1);
        v_[1] += u'C';
        // The CODE is always 'C' and then exactly 8 digits, zero-padded.
        AppendNumber(v_[1], h % 100000000, 8);
        static const char16_t* syll[] = {u"ka", u"to", u"mi", u"ra", u"ne", u"shi", u"yo", u"ku"};
        // NAME has 4 to 8 syllables, and NAME_KANA below has 4 to 10 characters.
        int parts = 4 + static_cast<int>((h >> 8) % 5);
        for (int k = 0; k < parts; ++k) v_[2] += syll[(h >> (12 + 3 * k)) % 8];
        static const char16_t kana[] = u"あいうえおかきくけこさしすせそ田中山川東京都港区";
        int kn = 4 + static_cast<int>((h >> 20) % 7);
        for (int k = 0; k < kn; ++k) v_[3] += kana[(h >> (24 + 2 * k)) % 26];
        // AMOUNT is amt / 100 and amt % 100 written with two fraction digits; amt = 1234567 gives
        // "12345.67".
        std::uint64_t amt = (h >> 16) % 10000000;
        AppendNumber(v_[4], amt / 100);
        v_[4] += u'.';
        AppendNumber(v_[4], amt % 100, 2);
        AppendNumber(v_[5], 1 + (h >> 40) % 999);
        static const char16_t* status[] = {u"OPEN", u"CLOSED", u"PENDING", u"ON HOLD"};
        v_[6] = status[(h >> 50) % 4];
        // BIG_NO always has 13 digits, ranging from 1000000000000 to 9999999999999.
        AppendNumber(v_[7], 1000000000000ULL + h % 9000000000000ULL);
        v_[8] = v_[2];
        v_[8] += u"@example.co.jp";
        // RATE is "0." and two digits, e.g. "0.07".
        v_[9] += u"0.";
        AppendNumber(v_[9], (h >> 33) % 100, 2);
    }
    const std::u16string& operator[](int c) const { return v_[c]; }

private:
    std::u16string v_[kColumns];
};

void SetColumns(CMyDB& db) {
    static const char16_t* names[kColumns] = {u"ID",     u"CODE", u"NAME",   u"NAME_KANA", u"AMOUNT",
                                              u"QTY",    u"STATUS", u"BIG_NO", u"MAIL",      u"RATE"};
    CMyField fields;
    for (int c = 0; c < kColumns; ++c) {
        FIELD_REC rec{};
        rec.SetName(names[c]);
        // The number columns here must match those that RowMaker fills with digits (0, 4, 5, 7 and
        // 9).
        bool number = c == 0 || c == 4 || c == 5 || c == 7 || c == 9;
        rec.type = number ? FIELD_NUMBER : FIELD_TEXT;
        rec.dataLen = 40;
        rec.inputMax = 80;
        rec.width = 70;
        fields.Add(rec);
    }
    db.SetFields(fields);
}

// Fills rows; returns the raw UTF-16 size of the values.
std::size_t Fill(CMyDB& db, int rows) {
    RowMaker maker;
    std::size_t raw = 0;
    // Each row takes NewRow, then one SetValue per column, then StoreRow. raw counts 2 bytes per
    // UTF-16 unit, so it is comparable with the record set's own byte count.
    for (int i = 0; i < rows; ++i) {
        maker.Make(i);
        db.NewRow();
        for (int c = 0; c < kColumns; ++c) {
            db.SetValue(c, maker[c]);
            raw += maker[c].size() * 2;
        }
        db.StoreRow();
    }
    return raw;
}

std::unique_ptr<CMyDB> Filled(int rows) {
    auto db = std::make_unique<CMyDB>();
    SetColumns(*db);
    Fill(*db, rows);
    return db;
}

std::size_t HeapInUse() {
    // These are glibc figures: uordblks is the bytes in allocated chunks and hblkhd the bytes in
    // mmapped blocks. Their sum is the heap in use, freed memory excluded.
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_Fill(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    std::size_t raw = 0, held = 0, heap = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Returns free memory to the system before the baseline is taken, so that the heap
        // difference reflects only the new record set. The setup and the reading of the counters
        // stay outside the timing.
        malloc_trim(0);
        const std::size_t before = HeapInUse();
        auto db = std::make_unique<CMyDB>();
        SetColumns(*db);
        state.ResumeTiming();
        raw = Fill(*db, rows);
        state.PauseTiming();
        held = db->MemoryBytes();
        heap = HeapInUse() - before;
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * rows);
    // The counters come from the last iteration only; every iteration fills the same rows, so any
    // iteration gives the same figures.
    state.counters["raw_utf16_per_row"] = static_cast<double>(raw) / rows;
    state.counters["bytes_per_row"] = static_cast<double>(held) / rows;
    state.counters["heap_per_row"] = static_cast<double>(heap) / rows;
    state.counters["ratio_to_raw"] = static_cast<double>(held) / static_cast<double>(raw);
}
BENCHMARK(BM_Fill)->Arg(kRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The values alone, made as the fill makes them, to tell their cost apart.
void BM_MakeValuesOnly(benchmark::State& state) {
    RowMaker maker;
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) {
            maker.Make(i);
            // Touching the last column's data keeps the whole Make call from being optimised away.
            benchmark::DoNotOptimize(maker[9].data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_MakeValuesOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReadEveryCell(benchmark::State& state) {
    auto db = Filled(kRows);
    for (auto _ : state) {
        std::size_t chars = 0;
        for (int r = 0; r < kRows; ++r) {
            // Each row is read with one GetValue for column 0 and then GetNextValue for columns 1
            // to 9. The characters are summed so that the reads cannot be dropped.
            chars += db->GetValue(0, r).size();
            for (int c = 1; c < kColumns; ++c) chars += db->GetNextValue().size();
        }
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRows) * kColumns);
}
BENCHMARK(BM_ReadEveryCell)->Unit(benchmark::kMillisecond)->Iterations(5);

// Sort by STATUS ascending (text, many equal values) and AMOUNT descending
// (number with a fraction), from the fill order each time.
void BM_SortTwoKeys(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    auto db = std::make_unique<CMyDB>();
    SetColumns(*db);
    for (auto _ : state) {
        state.PauseTiming();
        // The rows are refilled before every sort (untimed), because a sort leaves them in sorted
        // order and the next sort must start from the fill order again.
        db->ClearRows();
        Fill(*db, rows);
        db->ClearSortKeys();
        // Key 6 is STATUS and key 4 is AMOUNT. The second argument is the direction given in the
        // comment above: 0 for ascending, 1 for descending.
        db->AddSortKey(6, 0);
        db->AddSortKey(4, 1);
        state.ResumeTiming();
        if (!db->Sort()) state.SkipWithError("sort refused");
    }
    const double n = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    // With kIsIterationInvariantRate and kInvert, this counter reports time per unit of n log2 n.
    // For n = 1,000,000 that is about 19.9 million units. Equal values across the three sizes mean
    // the sort grows as n log n.
    state.counters["ns_per_n_log2_n"] =
        benchmark::Counter(n * std::log2(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SortTwoKeys)->Arg(250'000)->Arg(500'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

std::filesystem::path OutDir() {
    // The process id in the folder name keeps two runs at the same time from sharing one export
    // file.
    auto dir = std::filesystem::temp_directory_path() / ("velmo_bench_recordset_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Export with header; code 10 (ANSI) or 0 (UTF-16LE).
void BM_Export(benchmark::State& state) {
    const int code = static_cast<int>(state.range(0));
    auto db = Filled(kRows);
    const auto dir = OutDir();
    const std::u16string path = Utf8ToU16((dir / "export.txt").string());
    for (auto _ : state) {
        // The second argument is 1 for the header the comment mentions. Each iteration overwrites
        // the same file.
        if (db->SaveToFile(path, 1, code) != 0) state.SkipWithError("export failed");
    }
    // The size is read from the file the last iteration left, before the folder is removed.
    const auto bytes = std::filesystem::file_size(dir / "export.txt");
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_Export)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

// The bytes of the same export, written with one buffered write (through the
// same temporary-file-and-rename save that the export uses).
void BM_WriteSameBytesOnce(benchmark::State& state) {
    const int code = static_cast<int>(state.range(0));
    const auto dir = OutDir();
    std::string bytes;
    {
        auto db = Filled(kRows);
        const std::u16string path = Utf8ToU16((dir / "export.txt").string());
        db->SaveToFile(path, 1, code);
        std::ifstream in(dir / "export.txt", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::u16string path = Utf8ToU16((dir / "raw.txt").string());
    for (auto _ : state) {
        // A new SaveFile for each iteration does a full open, write and commit, so each pass pays
        // for the whole save, not only the write.
        SaveFile out;
        if (!out.Open(path) || !out.Write(bytes.data(), bytes.size()) || !out.Commit())
            state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteSameBytesOnce)->Arg(10)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();

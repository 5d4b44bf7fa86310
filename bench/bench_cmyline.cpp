// The pooled item list against std::vector<std::u16string>: 1,000,000 texts of
// 50 characters built, read at random, and an item inserted and deleted in the
// middle. The build cases also report the bytes the container holds per item.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model/CMyLine.h"

namespace {

constexpr int kItems = 1'000'000;
constexpr std::size_t kChars = 50;

// 4096 distinct 50-character texts, used in turn.
const std::vector<std::u16string>& Texts() {
    static const std::vector<std::u16string> texts = [] {
        std::vector<std::u16string> t;
        std::mt19937 rng(7);
        for (int i = 0; i < 4096; ++i) {
            std::u16string s(kChars, u' ');
            for (auto& c : s) c = static_cast<char16_t>(u'A' + rng() % 26);
            t.push_back(std::move(s));
        }
        return t;
    }();
    return texts;
}

std::u16string_view Text(int i) { return Texts()[static_cast<std::size_t>(i) & 4095]; }

std::vector<int> RandomIndexes(int n) {
    std::vector<int> idx(static_cast<std::size_t>(n));
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> pick(0, kItems - 1);
    for (auto& i : idx) i = pick(rng);
    return idx;
}

// Bytes the process heap holds in use (small chunks and mapped ones).
std::size_t HeapInUse() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// What glibc's malloc takes for a request: 8 bytes of header, 16-byte steps, 32 at least.
std::size_t MallocChunk(std::size_t request) { return std::max<std::size_t>(32, (request + 8 + 15) & ~std::size_t(15)); }

std::unique_ptr<CMyLine> BuildLine() {
    auto list = std::make_unique<CMyLine>(CMyLine::kRowsBlock);
    for (int i = 0; i < kItems; ++i) list->SetStr(i, Text(i));
    return list;
}

std::unique_ptr<std::vector<std::u16string>> BuildVector() {
    auto v = std::make_unique<std::vector<std::u16string>>();
    for (int i = 0; i < kItems; ++i) v->emplace_back(Text(i));
    return v;
}

// Sum of the blocks and both tables.
double LineBytesPerItem(const CMyLine& list) {
    return static_cast<double>(list.MemoryBytes()) / list.GetCount();
}

// The vector's array plus each string's own heap chunk.
double VectorBytesPerItem(const std::vector<std::u16string>& v) {
    std::size_t n = v.capacity() * sizeof(std::u16string);
    for (const auto& s : v)
        if (s.capacity() > 7) n += MallocChunk((s.capacity() + 1) * sizeof(char16_t));  // beyond the in-place buffer
    return static_cast<double>(n) / static_cast<double>(v.size());
}

void Report(benchmark::State& state, double accounted, std::size_t heapBefore, std::size_t heapAfter, int count) {
    state.counters["bytes_per_item"] = accounted;
    state.counters["heap_bytes_per_item"] =
        heapAfter > heapBefore ? static_cast<double>(heapAfter - heapBefore) / count : 0.0;
    state.counters["items"] = count;
}

void BM_Build_CMyLine(benchmark::State& state) {
    Texts();
    malloc_trim(0);
    double accounted = 0;
    std::size_t before = 0, after = 0;
    for (auto _ : state) {
        before = HeapInUse();
        auto list = BuildLine();
        state.PauseTiming();
        after = HeapInUse();
        accounted = LineBytesPerItem(*list);
        list.reset();
        malloc_trim(0);  // every build starts on memory the process must fault in
        state.ResumeTiming();
    }
    Report(state, accounted, before, after, kItems);
}

void BM_Build_Vector(benchmark::State& state) {
    Texts();
    malloc_trim(0);
    double accounted = 0;
    std::size_t before = 0, after = 0;
    for (auto _ : state) {
        before = HeapInUse();
        auto v = BuildVector();
        state.PauseTiming();
        after = HeapInUse();
        accounted = VectorBytesPerItem(*v);
        v.reset();
        malloc_trim(0);
        state.ResumeTiming();
    }
    Report(state, accounted, before, after, kItems);
}

// A random item's text, every character of it read (as a painter or a
// comparison reads it).
void BM_RandomRead_CMyLine(benchmark::State& state) {
    const auto list = BuildLine();
    const auto idx = RandomIndexes(kItems);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i : idx)
            for (char16_t c : list->GetStr(i)) sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_RandomRead_Vector(benchmark::State& state) {
    const auto v = BuildVector();
    const auto idx = RandomIndexes(kItems);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i : idx)
            for (char16_t c : (*v)[static_cast<std::size_t>(i)]) sum += c;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

// Only a random item's length and its middle character: the string keeps its
// length, the list finds it by the terminating zero.
void BM_RandomLength_CMyLine(benchmark::State& state) {
    const auto list = BuildLine();
    const auto idx = RandomIndexes(kItems);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i : idx) {
            std::u16string_view s = list->GetStr(i);
            sum += s.size() + s[kChars / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_RandomLength_Vector(benchmark::State& state) {
    const auto v = BuildVector();
    const auto idx = RandomIndexes(kItems);
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i : idx) {
            const std::u16string& s = (*v)[static_cast<std::size_t>(i)];
            sum += s.size() + s[kChars / 2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_InsertMiddle_CMyLine(benchmark::State& state) {
    const auto list = BuildLine();
    int i = 0;
    for (auto _ : state) {
        const int mid = list->GetCount() / 2;
        list->InsertLines(mid, 1);
        list->SetStr(mid, Text(i++));
    }
}

void BM_InsertMiddle_Vector(benchmark::State& state) {
    const auto v = BuildVector();
    int i = 0;
    for (auto _ : state) {
        const auto mid = static_cast<std::ptrdiff_t>(v->size() / 2);
        v->emplace(v->begin() + mid, Text(i++));
    }
}

void BM_DeleteMiddle_CMyLine(benchmark::State& state) {
    const auto list = BuildLine();
    for (auto _ : state) {
        list->Delete(list->GetCount() / 2);
        if (list->GetCount() < kItems / 2) {
            state.PauseTiming();
            for (int i = list->GetCount(); i < kItems; ++i) list->SetStr(i, Text(i));
            state.ResumeTiming();
        }
    }
}

void BM_DeleteMiddle_Vector(benchmark::State& state) {
    const auto v = BuildVector();
    for (auto _ : state) {
        v->erase(v->begin() + static_cast<std::ptrdiff_t>(v->size() / 2));
        if (v->size() < static_cast<std::size_t>(kItems / 2)) {
            state.PauseTiming();
            for (int i = static_cast<int>(v->size()); i < kItems; ++i) v->emplace_back(Text(i));
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_Build_CMyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomRead_CMyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomRead_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomLength_CMyLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RandomLength_Vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertMiddle_CMyLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertMiddle_Vector)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteMiddle_CMyLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteMiddle_Vector)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

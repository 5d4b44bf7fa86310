// The readers of the program under arbitrary bytes: one entry per reader,
// shared by the libFuzzer programs (fuzz/fuzz_main.cpp, scripts/fuzz.sh) and
// by the test that replays each reader's corpus (tests/fuzz). An entry never
// throws; it returns 0, and stops the process (FuzzCheck) when the reader
// broke one of its promises, so that the fuzzer keeps the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    std::string_view name;  // also the folder of its corpus: fuzz/corpus/<name>
    FuzzEntry entry;
};

// Every target, in a fixed order.
std::span<const FuzzTarget> FuzzTargets();

int FuzzItemList(const std::uint8_t* data, std::size_t size);     // list files, binary and text
int FuzzTextRecords(const std::uint8_t* data, std::size_t size);  // text record files
int FuzzIniFiles(const std::uint8_t* data, std::size_t size);     // "Velmo.ini" and "ini.prj"
int FuzzSavedSql(const std::uint8_t* data, std::size_t size);     // saved SQL, every reader
int FuzzLayouts(const std::uint8_t* data, std::size_t size);      // sheet layouts and local aliases
int FuzzProjectList(const std::uint8_t* data, std::size_t size);  // "projct.lst"
int FuzzSqlSplit(const std::uint8_t* data, std::size_t size);     // splitter and analyser, whole against line by line
int FuzzConnString(const std::uint8_t* data, std::size_t size);   // connection strings
int FuzzDialect(const std::uint8_t* data, std::size_t size);      // the Oracle dialect rewriter

// Every reader's seed corpus (fuzz/corpus/<target>) runs through the same
// entry the fuzzer calls: an input the fuzzer once found stays fixed. A
// broken promise stops the process, which fails this test.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTargets.h"
#include "platform/MsgBox.h"
#include "support/TestFiles.h"

namespace {

std::vector<std::filesystem::path> SeedsOf(std::string_view target) {
    std::vector<std::filesystem::path> seeds;
    const std::filesystem::path dir = std::filesystem::path(VELMO_SOURCE_DIR) / "fuzz" / "corpus" / target;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file()) seeds.push_back(e.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

}  // namespace

TEST(FuzzCorpus, EveryTargetReplaysItsSeeds) {
    ScriptedAnswerer boxes;  // notices of the readers are recorded, not shown
    for (const FuzzTarget& t : FuzzTargets()) {
        SCOPED_TRACE(std::string(t.name));
        const std::vector<std::filesystem::path> seeds = SeedsOf(t.name);
        EXPECT_FALSE(seeds.empty());
        for (const auto& seed : seeds) {
            const std::string bytes = ReadFileBytes(seed);
            EXPECT_EQ(t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), 0)
                << seed.filename().string();
        }
    }
}

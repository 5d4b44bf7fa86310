// One libFuzzer program per reader: VELMO_FUZZ_ENTRY names its entry.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return VELMO_FUZZ_ENTRY(data, size);
}

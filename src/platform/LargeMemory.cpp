#include "platform/LargeMemory.h"

#include <sys/mman.h>

#include <utility>

namespace {

std::size_t RoundUp(std::size_t bytes) {
    const std::size_t page = LargeRegion::kHugePage;
    if (bytes > static_cast<std::size_t>(-1) - page) return 0;
    return (bytes + page - 1) / page * page;
}

unsigned char* MapZeroed(std::size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    // Only a hint: without huge pages the region works with small ones.
    madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<unsigned char*>(p);
}

}  // namespace

LargeRegion::LargeRegion(std::size_t bytes) {
    const std::size_t size = RoundUp(bytes);
    if (size == 0) return;
    data_ = MapZeroed(size);
    if (data_) size_ = size;
}

LargeRegion::~LargeRegion() {
    if (data_) munmap(data_, size_);
}

LargeRegion::LargeRegion(LargeRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

LargeRegion& LargeRegion::operator=(LargeRegion&& other) noexcept {
    if (this != &other) {
        if (data_) munmap(data_, size_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargeBytes) return ::operator new(bytes);
    const std::size_t size = RoundUp(bytes);
    void* p = size ? MapZeroed(size) : nullptr;
    if (!p) throw std::bad_alloc();
    return p;
}

void FreeLarge(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes < kLargeBytes) {
        ::operator delete(p);
        return;
    }
    munmap(p, RoundUp(bytes));
}

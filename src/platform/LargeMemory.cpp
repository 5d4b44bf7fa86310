#include "platform/LargeMemory.h"

#include <sys/mman.h>

#include <system_error>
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

LargeRegion::LargeRegion(std::size_t bytes, bool prefault) {
    const std::size_t size = RoundUp(bytes);
    if (size == 0) return;
    data_ = MapZeroed(size);
    if (!data_) return;
    size_ = size;
#ifdef MADV_POPULATE_WRITE
    if (prefault) {
        try {
            // The kernel clears each page as it makes it present; done here
            // beside the filling thread, not in its way. A kernel without
            // this advice leaves the pages to the first write, as without it.
            prefault_ = std::thread([p = data_, size] { madvise(p, size, MADV_POPULATE_WRITE); });
        } catch (const std::system_error&) {
            // No thread to be had: the pages come with the first writes.
        }
    }
#else
    (void)prefault;
#endif
}

void LargeRegion::Release() noexcept {
    if (prefault_.joinable()) prefault_.join();
    if (data_) munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}

LargeRegion::~LargeRegion() { Release(); }

LargeRegion::LargeRegion(LargeRegion&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      prefault_(std::move(other.prefault_)) {}

LargeRegion& LargeRegion::operator=(LargeRegion&& other) noexcept {
    if (this != &other) {
        Release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        prefault_ = std::move(other.prefault_);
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

// Memory for the program's large in-memory tables (the rows of a sheet, the
// SQL splitter's word buffers): zero-filled regions taken straight from the
// system in whole 2 MiB pieces and offered to the kernel for huge pages, so
// that filling hundreds of megabytes costs a page fault per 2 MiB instead of
// one per 4 KiB. Small sizes stay with the usual allocator.
#pragma once

#include <cstddef>
#include <new>
#include <thread>

// One zero-filled region of the system's memory, returned when the object goes.
class LargeRegion {
public:
    LargeRegion() = default;
    // bytes rounded up to whole huge pages; an empty region when the system has none.
    // prefault: another thread makes the pages present from the start on, so
    // that whoever fills the region in order rarely waits for a page.
    explicit LargeRegion(std::size_t bytes, bool prefault = false);
    ~LargeRegion();
    LargeRegion(LargeRegion&& other) noexcept;
    LargeRegion& operator=(LargeRegion&& other) noexcept;
    LargeRegion(const LargeRegion&) = delete;
    LargeRegion& operator=(const LargeRegion&) = delete;

    unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }

    static constexpr std::size_t kHugePage = std::size_t{2} << 20;

private:
    void Release() noexcept;

    unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    std::thread prefault_;  // making the pages present; joined before the region goes
};

// Raw memory for a container: from the system in huge-page regions when at
// least kLargeBytes, else from operator new. Throws std::bad_alloc.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes) noexcept;
inline constexpr std::size_t kLargeBytes = std::size_t{1} << 20;

// An allocator for a std::vector that may grow to many megabytes.
template <class T>
struct LargeAllocator {
    using value_type = T;
    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateLarge(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};

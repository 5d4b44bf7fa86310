// Allocator for the splitter's word buffers, which grow to about twice the
// size of a script. Blocks of 1 MB and more are aligned to 2 MB and offered to
// the kernel for huge pages: a 40 MB script then costs a few hundred page
// faults instead of tens of thousands. Smaller blocks come from operator new.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

template <class T>
struct LargeAllocator {
    using value_type = T;

    static constexpr std::size_t kHuge = std::size_t{2} << 20;
    static constexpr std::size_t kLarge = std::size_t{1} << 20;

    LargeAllocator() = default;
    template <class U>
    LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T) - kHuge) throw std::bad_alloc();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kLarge) return static_cast<T*>(::operator new(bytes));
        const std::size_t size = (bytes + kHuge - 1) & ~(kHuge - 1);
        void* p = std::aligned_alloc(kHuge, size);
        if (!p) throw std::bad_alloc();
        ::madvise(p, size, MADV_HUGEPAGE);  // a hint: without huge pages it still works
        return static_cast<T*>(p);
    }

    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kLarge) {
            ::operator delete(p);
        } else {
            std::free(p);
        }
    }

    template <class U>
    bool operator==(const LargeAllocator<U>&) const noexcept {
        return true;
    }
};

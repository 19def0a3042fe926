// Replaces the global operator new and delete of the benchmark program with counting ones on top of
// malloc and free. The game and the toolkit are shared or static libraries of the same process, so
// their allocations are counted too.
#include "AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {

uint64_t gnAllocations = 0; // the benchmark runs on one thread

void* CountedAlloc(std::size_t nSize) {
    ++gnAllocations;
    if (void* p = std::malloc(nSize ? nSize : 1))
        return p;
    throw std::bad_alloc();
}

void* CountedAlignedAlloc(std::size_t nSize, std::align_val_t nAlign) {
    ++gnAllocations;
    const std::size_t nA = static_cast<std::size_t>(nAlign);
    // aligned_alloc wants a size that is a multiple of the alignment.
    const std::size_t nRounded = ((nSize ? nSize : 1) + nA - 1) / nA * nA;
    if (void* p = std::aligned_alloc(nA, nRounded))
        return p;
    throw std::bad_alloc();
}

} // namespace

uint64_t alloccount::Total() {
    return gnAllocations;
}

void* operator new(std::size_t nSize) {
    return CountedAlloc(nSize);
}
void* operator new[](std::size_t nSize) {
    return CountedAlloc(nSize);
}
void* operator new(std::size_t nSize, std::align_val_t nAlign) {
    return CountedAlignedAlloc(nSize, nAlign);
}
void* operator new[](std::size_t nSize, std::align_val_t nAlign) {
    return CountedAlignedAlloc(nSize, nAlign);
}

void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept {
    ++gnAllocations;
    return std::malloc(nSize ? nSize : 1);
}

void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept {
    ++gnAllocations;
    return std::malloc(nSize ? nSize : 1);
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

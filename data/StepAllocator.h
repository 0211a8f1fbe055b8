#pragma once

#include <cstddef>
#include <new>

// Allocates long step lists on huge pages where the system offers them:
// loading the largest setting otherwise spends much of its time taking
// faults on thousands of fresh small pages. Short lists come from the heap
// as usual.
void* AllocateSteps(std::size_t nBytes);
void FreeSteps(void* pMemory, std::size_t nBytes);

template <class T> class StepAllocator
{
public:
    using value_type = T;

    StepAllocator() = default;
    template <class U> StepAllocator(const StepAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(AllocateSteps(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeSteps(p, n * sizeof(T)); }

    template <class U> bool operator==(const StepAllocator<U>&) const noexcept { return true; }
};

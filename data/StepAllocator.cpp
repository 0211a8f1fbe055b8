#include "data/StepAllocator.h"

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = 2 * 1024 * 1024;
// Lists this long are worth huge pages: a few of them at least.
constexpr std::size_t kHugeFrom = 4 * kHugePage;

std::size_t RoundedToHugePages(std::size_t nBytes)
{
    return (nBytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* AllocateSteps(std::size_t nBytes)
{
    if (nBytes < kHugeFrom)
        return ::operator new(nBytes);
    const std::size_t nRounded = RoundedToHugePages(nBytes);
    void* pMemory = ::operator new(nRounded, std::align_val_t(kHugePage));
    ::madvise(pMemory, nRounded, MADV_HUGEPAGE); // a hint: without it, ordinary pages
    return pMemory;
}

void FreeSteps(void* pMemory, std::size_t nBytes)
{
    if (nBytes < kHugeFrom)
        ::operator delete(pMemory);
    else
        ::operator delete(pMemory, std::align_val_t(kHugePage));
}

#include "massage/huge_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace massage {

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t { 1 } << 21;

} // namespace

void adviseHugePages(const std::string& text)
{
#ifdef MADV_HUGEPAGE
    // Only whole huge pages inside the buffer qualify; below a few of them the
    // saving is not worth a system call.
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(kHugePage - 1);
    if (last >= first + 2 * kHugePage)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)text;
#endif
}

} // namespace massage

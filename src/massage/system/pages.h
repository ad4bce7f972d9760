#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace massage {

/// The size of a page of memory.
inline std::uint64_t pageSize()
{
    static const auto size = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

/// n rounded down to a whole number of pages.
inline std::uint64_t wholePages(std::uint64_t n)
{
    return n - n % pageSize();
}

/// n rounded up to a whole number of pages.
inline std::uint64_t pagesAround(std::uint64_t n)
{
    return wholePages(n + pageSize() - 1);
}

/// Frees memory that std::aligned_alloc gave.
struct FreeAligned {
    void operator()(char* p) const { std::free(p); }
};

/// Memory that starts on a page boundary: lent to a pipe, it goes in whole pages.
using PageAlignedBuffer = std::unique_ptr<char, FreeAligned>;

/// At least size bytes on a page boundary. Fails with std::bad_alloc.
inline PageAlignedBuffer pageAlignedBuffer(std::size_t size)
{
    auto* const p = static_cast<char*>(
        std::aligned_alloc(static_cast<std::size_t>(pageSize()), static_cast<std::size_t>(pagesAround(size))));
    if (!p)
        throw std::bad_alloc();
    return PageAlignedBuffer(p);
}

} // namespace massage

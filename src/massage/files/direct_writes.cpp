#include "massage/files/direct_writes.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "massage/errors.h"
#include "massage/system/pages.h"
#include "massage/system/system_calls.h"
#include "massage/system/uninterrupted.h"

namespace massage {

namespace {

// How much is written straight to the disk between two flushes of its cache.
constexpr std::uint64_t kFlushSpacing = std::uint64_t { 256 } << 20;

/// A read-only mapping of part of a file, unmapped when it goes.
class MappedPages {
public:
    MappedPages(int fd, std::uint64_t offset, std::uint64_t length)
        : length_(length)
        , data_(::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset)))
    {
    }
    MappedPages(const MappedPages&) = delete;
    MappedPages& operator=(const MappedPages&) = delete;
    ~MappedPages()
    {
        if (valid())
            ::munmap(data_, length_);
    }

    bool valid() const { return data_ != MAP_FAILED; }
    const char* data() const { return static_cast<const char*>(data_); }

private:
    std::uint64_t length_;
    void* data_;
};

/// Writes to an open file go straight to the disk (O_DIRECT) while this lives;
/// afterwards, for the rest of the save and whatever follows, through the page cache again.
class DirectFlag {
public:
    explicit DirectFlag(int fd)
        : fd_(fd)
        , flags_(systemCalls().fcntl(fd, F_GETFL, 0))
        , on_(flags_ >= 0 && systemCalls().fcntl(fd, F_SETFL, flags_ | O_DIRECT) == 0)
    {
    }
    DirectFlag(const DirectFlag&) = delete;
    DirectFlag& operator=(const DirectFlag&) = delete;
    ~DirectFlag()
    {
        if (on_)
            systemCalls().fcntl(fd_, F_SETFL, flags_);
    }

    bool on() const { return on_; }

private:
    int fd_;
    int flags_;
    bool on_;
};

} // namespace

DirectWrites::DirectWrites(int fd)
    : fd_(fd)
{
}

std::uint64_t DirectWrites::move(const WriteSource& source)
{
    const std::uint64_t pages = wholePages(source.length);
    if (refused_ || pages == 0)
        return 0;
    if (source.inMemory())
        return reinterpret_cast<std::uintptr_t>(source.bytes.data()) % pageSize() == 0
            ? write(source.bytes.data(), pages)
            : 0;
    if (source.offset % pageSize() != 0)
        return 0;
    // Mapped a portion at a time, so that the process never maps more than a portion of the text.
    const MappedPages mapped(source.fd, source.offset, pages);
    if (!mapped.valid()) {
        refused_ = true;
        return 0;
    }
    return write(mapped.data(), pages);
}

std::uint64_t DirectWrites::write(const char* pages, std::uint64_t length)
{
    const DirectFlag direct(fd_);
    if (!direct.on()) {
        refused_ = true;
        return 0;
    }
    const ssize_t n = uninterrupted([&] { return systemCalls().write(fd_, pages, static_cast<std::size_t>(length)); });
    if (n < 0 && errno == EINVAL) {
        // Alignment that this file system does not take, or no direct writes at all.
        refused_ = true;
        return 0;
    }
    if (n <= 0)
        throw EWriteError();
    const auto written = static_cast<std::uint64_t>(n);
    // A short write leaves the file off its page boundary: the rest goes through the cache.
    refused_ = written % pageSize() != 0;
    flushNowAndThen(written);
    return written;
}

/// Direct writes can get far ahead of the disk's own cache (here, a virtual
/// disk's host), and the final fsync then waits for all of it in one call
/// that answers no events for seconds. Flushing as the file grows keeps each
/// wait short, for about the same time in all.
void DirectWrites::flushNowAndThen(std::uint64_t written)
{
    unflushed_ += written;
    if (unflushed_ < kFlushSpacing)
        return;
    // An error is told to one flush only: it must be reported here, not left to the final fsync.
    if (systemCalls().fdatasync(fd_) != 0)
        throw EWriteError();
    unflushed_ = 0;
}

} // namespace massage

#include "massage/files/background_flush.h"

#include <fcntl.h>

#include <system_error>

#include "massage/system/pages.h"
#include "massage/system/quiet_thread.h"
#include "massage/system/system_calls.h"

namespace massage {

BackgroundFlush::BackgroundFlush(int fd)
    : fd_(fd)
{
}

BackgroundFlush::~BackgroundFlush()
{
    finish();
}

void BackgroundFlush::ask(std::uint64_t written)
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        asked_ = true;
        written_ = written;
    }
    if (thread_.joinable()) {
        changed_.notify_one();
        return;
    }
    try {
        thread_ = quietThread([this] { run(); });
    } catch (const std::system_error&) {
        const std::lock_guard lock(mutex_);
        stopping_ = true; // no thread, no flushes: not asked again
    }
}

bool BackgroundFlush::finish()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
    return !failed_;
}

void BackgroundFlush::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return asked_ || stopping_; });
        if (!asked_)
            return; // every flush asked for is made, even one asked just before finish()
        asked_ = false;
        // The page the last byte is in may be written again; the rest are
        // on the disk once the flush is made, and only clean pages go.
        const std::uint64_t flushedPages = wholePages(written_);
        lock.unlock();
        const bool flushed = systemCalls().fdatasync(fd_) == 0;
        if (flushed && flushedPages > dropped_) {
            ::posix_fadvise(fd_, static_cast<off_t>(dropped_), static_cast<off_t>(flushedPages - dropped_),
                POSIX_FADV_DONTNEED);
            dropped_ = flushedPages;
        }
        lock.lock();
        if (!flushed) {
            failed_ = true;
            return;
        }
    }
}

} // namespace massage

#include "massage/files/background_flush.h"

#include <system_error>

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

void BackgroundFlush::ask()
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        asked_ = true;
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
        lock.unlock();
        const bool flushed = systemCalls().fdatasync(fd_) == 0;
        lock.lock();
        if (!flushed) {
            failed_ = true;
            return;
        }
    }
}

} // namespace massage

#include "massage/files/made_buffers.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "massage/system/quiet_thread.h"

namespace massage {

MadeBuffers::MadeBuffers(std::uint64_t length, std::size_t size, Make make)
    : length_(length)
    , size_(static_cast<std::size_t>(std::min<std::uint64_t>(length, size)))
    , count_(size_ == 0 ? 0 : (length + size_ - 1) / size_)
    , make_(std::move(make))
    , buffers_ { count_ > 0 ? pageAlignedBuffer(size_) : nullptr, count_ > 1 ? pageAlignedBuffer(size_) : nullptr }
{
    // One buffer has nothing to be made beside: no thread for it.
    if (count_ <= 1)
        return;
    try {
        thread_ = quietThread([this] { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: next() makes each buffer itself.
    }
}

MadeBuffers::~MadeBuffers()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

std::size_t MadeBuffers::lengthOf(std::uint64_t buffer) const
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(length_ - buffer * size_, size_));
}

std::string_view MadeBuffers::next()
{
    if (taken_ == count_)
        return {};
    const std::uint64_t buffer = taken_;
    if (!thread_.joinable()) {
        make_(buffer * size_, lengthOf(buffer), bufferFor(buffer));
        ++taken_;
        return { bufferFor(buffer), lengthOf(buffer) };
    }
    std::unique_lock lock(mutex_);
    // The buffer handed out before is written: its turn to be made into comes.
    ++taken_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return failure_ || made_ > buffer; });
    if (made_ <= buffer)
        std::rethrow_exception(failure_);
    return { bufferFor(buffer), lengthOf(buffer) };
}

void MadeBuffers::run()
{
    for (std::uint64_t buffer = 0; buffer < count_; ++buffer) {
        {
            // A buffer is free once the one handed out after it has been asked for again.
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || buffer < 2 || buffer <= taken_; });
            if (stopping_)
                return;
        }
        try {
            make_(buffer * size_, lengthOf(buffer), bufferFor(buffer));
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failure_ = std::current_exception();
            changed_.notify_all();
            return;
        }
        {
            const std::lock_guard lock(mutex_);
            made_ = buffer + 1;
        }
        changed_.notify_all();
    }
}

} // namespace massage

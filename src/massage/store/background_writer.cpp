#include "massage/store/background_writer.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "massage/system/system_calls.h"

namespace massage {

namespace {

/// Blocks every signal on the calling thread while it lives, so that a thread
/// started meanwhile is born with all of them blocked.
class AllSignalsBlocked {
public:
    AllSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before_);
    }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;
    ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

private:
    sigset_t before_;
};

} // namespace

BackgroundWriter::BackgroundWriter(int fd)
    : fd_(fd)
{
    // The writer takes no signal: those meant for the process go to the
    // caller's threads, and a SIGXFSZ that its own write past a file-size
    // limit raises stays pending on it, harmless, and ends with it, while the
    // write fails with EFBIG for the caller to deal with.
    const AllSignalsBlocked quiet;
    thread_ = std::thread([this] { run(); });
}

BackgroundWriter::~BackgroundWriter()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

char* BackgroundWriter::buffer(std::size_t size)
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ != 0 || queued_ < kSlots; });
    if (error_ != 0)
        return nullptr;
    // A free slot is the caller's alone until it is queued.
    Slot& slot = slots_[filling_];
    lock.unlock();
    if (slot.capacity < size) {
        slot.bytes.reset();
        slot.capacity = 0;
        slot.bytes.reset(new char[size]);
        slot.capacity = size;
    }
    return slot.bytes.get();
}

void BackgroundWriter::queue(std::size_t length)
{
    if (length == 0)
        return; // the slot stays free for the next fill
    {
        const std::lock_guard lock(mutex_);
        slots_[filling_].length = length;
        filling_ = (filling_ + 1) % kSlots;
        ++queued_;
    }
    changed_.notify_all();
}

bool BackgroundWriter::flush()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return error_ != 0 || queued_ == 0; });
    return error_ == 0;
}

int BackgroundWriter::error() const
{
    const std::lock_guard lock(mutex_);
    return error_;
}

std::string BackgroundWriter::unwritten() const
{
    const std::lock_guard lock(mutex_);
    std::string rest;
    for (std::size_t i = 0; i < queued_; ++i) {
        const Slot& slot = slots_[(writing_ + i) % kSlots];
        const std::size_t from = i == 0 ? writtenOfSlot_ : 0;
        rest.append(slot.bytes.get() + from, slot.length - from);
    }
    return rest;
}

void BackgroundWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || queued_ > 0; });
        if (stopping_)
            return;
        const Slot& slot = slots_[writing_];
        const char* const from = slot.bytes.get() + writtenOfSlot_;
        const std::size_t left = slot.length - writtenOfSlot_;
        lock.unlock();
        const ssize_t n = systemCalls().write(fd_, from, left);
        const int failure = errno;
        lock.lock();
        if (n < 0 && failure == EINTR)
            continue;
        if (n <= 0) {
            error_ = n < 0 ? failure : EIO;
            changed_.notify_all();
            return;
        }
        writtenOfSlot_ += static_cast<std::size_t>(n);
        if (writtenOfSlot_ == slot.length) {
            writtenOfSlot_ = 0;
            writing_ = (writing_ + 1) % kSlots;
            --queued_;
            changed_.notify_all();
        }
    }
}

} // namespace massage
